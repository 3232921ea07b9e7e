// PLACEHOLDERS: the menu rows whose work belongs to parts of the program that
// are not written yet (the console). Each row already exists with its label,
// shortcut and flags and calls the stand-in here; each stand-in is replaced
// by the real function in the row table as soon as that exists, and removed.
#pragma once

#include <FL/Fl_Widget.H>

namespace pending_menu {

// "Tools/Command line interface... ": says on standard output that the
// function is not available yet.
void cb_console(Fl_Widget* w, void* data);

// The console's line editor: takes a key while the console is shown.
void consoleKey(int key, const char* text);

}  // namespace pending_menu
