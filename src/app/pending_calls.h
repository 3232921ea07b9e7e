// PLACEHOLDERS: stand-ins for the calls that start-up and the exits make into
// parts of the program that are not written yet (the menu rows, the console). Each is replaced by the real call at its call
// site as soon as that part exists, and removed from here; nothing else may
// call them.
#pragma once

class Fl_Menu_Bar;

namespace pending {

// The static rows of the menu bar, in their order. Until the real table
// exists: "File" with its "Missions" submenu and "Exit" (Escape), and the
// empty "View", "Tools" and "Help" menus.
void addStaticMenuRows(Fl_Menu_Bar* bar);
// console_init().
void consoleInit();
// _isConsoleActive.
bool isConsoleActive();

}  // namespace pending
