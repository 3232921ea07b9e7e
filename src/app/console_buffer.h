// The command console's text: ten rows of at most 79 characters drawn over the
// top of the view (_console, app_globals.h). Rows 0 to 8 are the scroll-back,
// row 8 the newest; row 9 is the input row, which begins with the prompt "> ".
// Here: the buffer's operations, the toggle and the line editor (what each
// key does while the console is shown).
//
// Every write into a row is bounded: a text longer than 79 characters is cut
// at the row's end (printed lines, recalled rows), and a character typed into
// a full input row is dropped.
#pragma once

class Fl_Widget;

// Rows 0..8 empty, row 9 "> ", then the banner (three lines and an empty
// one), _console_history = 9.
void console_init();
// Scrolls the scroll-back up by one row and copies text (cut to 79
// characters; null prints an empty row) into row 8. Row 9 is not touched.
void console_printStr(const char* text);
// Appends c to the input row; c = 8 (backspace) removes its last character,
// the prompt included; nothing happens for c = 0 or a full row.
void console_printChar(char c);
// Removes the last character of the input row, never the prompt "> ".
void console_deleteChar();
// Empties rows 0..8; row 9 and _console_history stay.
void console_clear();
// Splits text in place at blanks (runs of blanks are one separator, leading
// blanks skipped): words[0..n-1] point to the words and words[n] is null.
// At most maxWords words are stored (words must hold maxWords + 1 entries);
// returns the number of words, or -1 when text has more than maxWords (the
// words stored so far are then meaningless).
int console_strsplit(char* text, char** words, int maxWords);
// Opens or closes the console: stops a running screenshot series of the spin
// (_saveScreenOnRotate), flips _isConsoleActive, deactivates the menu bar
// while the console is shown (activates it again and writes "\n" to standard
// output when it closes). The buffer is kept.
void cb_console();
// The same as the callback of "Tools/Command line interface... ".
void cb_console(Fl_Widget* w, void* data);

// Up (direction -1) or Down (+1) recall: from _console_history, the next
// older / newer scroll-back row that is neither empty nor a reply (';'),
// wrapping at the ends; after a second wrap without one, row 8 (Up) or row 0
// (Down) whatever it holds. The row found becomes _console_history and the
// input row becomes "> " followed by its text.
void console_recall(int direction);

// The line editor: one key press while the console is shown (key is the
// toolkit's key symbol, text the event's text). '=' and F12 close the
// console, Enter (and keypad Enter) evaluates the input row (console_eval),
// BackSpace is console_deleteChar, Up / Down recall; any other key gives the
// first byte of its text to console_printChar when it is printable ASCII or
// the backspace character 8 (nothing for an empty text, a control character
// or a byte of a non-ASCII character).
void console_key(int key, const char* text);
