// Giving the keyboard back to a window of the program once a dialog of its
// own has closed. Closing a modal dialog hands the system's input focus to
// whatever the window manager (or, without one, the X server's revert rule)
// chooses, often nothing of ours: keys typed next would be lost until the
// user clicks the window.
#pragma once

class Fl_Widget;

// Makes `widget` the toolkit's focus and, when its top-level window is on
// screen and does not hold the system's input focus, gives that window the
// input focus. Nothing for a null widget or one not in a shown window.
void giveKeyboardFocus(Fl_Widget* widget);
