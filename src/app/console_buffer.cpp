/*
 * Keeps the console's rows in _console: printed lines shift the scroll-back rows 0 to 8 upward,
 * and key presses edit row 9. console_key dispatches each key to the toggle, to console_eval on
 * Enter, to the recall or to the character edits. Recall keeps its position across calls in
 * _console_history; console_init writes the prompt that console_deleteChar keeps.
 */
#include "app/console_buffer.h"

#include <FL/Enumerations.H>
#include <FL/Fl_Menu_Bar.H>

#include <cstdio>
#include <cstring>

#include "app/app_globals.h"
#include "app/console_commands.h"
#include "render/render_globals.h"

namespace {

// Row 9 takes input, row 8 the newest printed line, and a row holds 79 characters before its NUL.
const int kInputRow = kConsoleRows - 1;
const int kNewestRow = kConsoleRows - 2;
const size_t kRowChars = kConsoleRowSize - 1;

// Copies text into a row, cut at the row's end.
void setRow(int row, const char* text) {
  // "%s" keeps text from being read as a format; snprintf cuts at 79 characters and always ends
  // the row with a NUL.
  std::snprintf(_console[row], kConsoleRowSize, "%s", text ? text : "");
}

// A row that Up and Down recall: an echoed command line.
bool isRecallable(int row) { return _console[row][0] != '\0' && _console[row][0] != ';'; }

}  // namespace

// ---- Buffer -------------------------------------------------------------------

void console_init() {
  for (int i = 0; i < kInputRow; i++) _console[i][0] = '\0';
  setRow(kInputRow, "> ");
  console_printStr("; morlaTessix Console");
  console_printStr("; Toggle with [F12] or [=], type \"help\" for a list of commands");
  console_printStr("; Menu options and keyboard shortcuts are disabled in console mode");
  console_printStr("");
  // 9 means no row recalled: the first Up then goes to row 8.
  _console_history = 9;
}

void console_printStr(const char* text) {
  // Whole rows shift up one, row 0 dropped, making room in row 8.
  for (int i = 0; i < kNewestRow; i++) std::memcpy(_console[i], _console[i + 1], kConsoleRowSize);
  setRow(kNewestRow, text);
}

void console_printChar(char c) {
  char* row = _console[kInputRow];
  size_t L = strnlen(row, kRowChars);
  if (c == 8) {
    if (L > 0) row[L - 1] = '\0';
    return;
  }
  // A full row (L = 79) takes nothing, so row[L + 1] never passes index 79.
  if (c == '\0' || L >= kRowChars) return;
  row[L] = c;
  row[L + 1] = '\0';
}

void console_deleteChar() {
  char* row = _console[kInputRow];
  size_t L = strnlen(row, kRowChars);
  // L > 2 keeps the prompt: "> ab" becomes "> a", and "> " stays.
  if (L > 2) row[L - 1] = '\0';
}

void console_clear() {
  for (int i = 0; i < kInputRow; i++) _console[i][0] = '\0';
}

int console_strsplit(char* text, char** words, int maxWords) {
  int n = 0;
  char* p = text;
  for (;;) {
    while (*p == ' ') p++;
    if (*p == '\0') break;
    if (n >= maxWords) {
      // With maxWords 2, "a b c" stores "a" and "b", then returns -1 here.
      words[maxWords] = nullptr;
      return -1;
    }
    words[n++] = p;
    while (*p != '\0' && *p != ' ') p++;
    if (*p == ' ') *p++ = '\0';
  }
  words[n] = nullptr;
  return n;
}

// ---- Toggle ---------------------------------------------------------------------

void cb_console() {
  if (_saveScreenOnRotate) _saveScreenOnRotate = false;
  _isConsoleActive = !_isConsoleActive;
  if (_isConsoleActive) {
    if (_mb) _mb->deactivate();
  } else {
    if (_mb) _mb->activate();
    std::printf("\n");
    std::fflush(stdout);
  }
}

void cb_console(Fl_Widget*, void*) { cb_console(); }

// ---- Line editor ------------------------------------------------------------------

void console_recall(int direction) {
  int h = _console_history;
  int wraps = 0;
  // From h = 9, Up visits 8, 7, …, 0, wraps to 8 (first wrap), sweeps again and stops at 8 on the
  // second wrap when no row qualifies.
  for (;;) {
    if (direction < 0) {
      if (h > 0 && h <= kNewestRow + 1) {
        h--;
      } else {
        h = kNewestRow;
        if (++wraps == 2) break;
      }
    } else {
      if (h < kNewestRow && h >= -1) {
        h++;
      } else {
        h = 0;
        if (++wraps == 2) break;
      }
    }
    if (isRecallable(h)) break;
  }
  _console_history = h;
  char recalled[kConsoleRowSize];
  // %.77s keeps "> " plus the text within 79 characters: a 79-character row comes back without its
  // last two.
  std::snprintf(recalled, sizeof recalled, "> %.77s", _console[h]);
  setRow(kInputRow, recalled);
}

void console_key(int key, const char* text) {
  switch (key) {
    case '=':
    case FL_F + 12:
      cb_console();
      break;
    case FL_Enter:
    case FL_KP_Enter:
      // console_eval gets the whole input row, prompt included.
      console_eval(_console[kInputRow]);
      break;
    case FL_BackSpace:
      console_deleteChar();
      break;
    case FL_Up:
      console_recall(-1);
      break;
    case FL_Down:
      console_recall(+1);
      break;
    default: {
      // Printable ASCII and the backspace character; control characters
      // (Tab, keypad keys' "\r") and the bytes of non-ASCII characters
      // would only garble the row.
      const unsigned char c = text ? (unsigned char)text[0] : 0;
      if (c == 8 || (c >= 32 && c < 127)) console_printChar((char)c);
      break;
    }
  }
}
