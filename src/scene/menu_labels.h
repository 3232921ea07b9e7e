// Small helpers for the run-time submenus that the scene rebuilds.
#pragma once

#include <string>

class Fl_Menu_;

// name made safe as one level of a menu path: '/' and '\' are escaped so that
// they do not open a submenu, and '&' is doubled so that it is shown as is.
std::string escapeMenuLabel(const char* name);

// Removes every item of the submenu at path (e.g. "View/Footprint... ");
// nothing when the menu has no such submenu.
void clearSubmenu(Fl_Menu_* menu, const char* path);
