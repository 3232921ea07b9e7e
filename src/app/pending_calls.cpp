// PLACEHOLDERS (see pending_calls.h): each does the least that keeps start-up
// running, and goes as soon as the real call exists.
#include "app/pending_calls.h"

#include <FL/Enumerations.H>
#include <FL/Fl_Menu_Bar.H>

#include "app/exits.h"

namespace pending {

void addStaticMenuRows(Fl_Menu_Bar* bar) {
  bar->add("File", 0, nullptr, nullptr, FL_SUBMENU);
  bar->add("File/Missions", 0, nullptr, nullptr, FL_SUBMENU | FL_MENU_DIVIDER);
  bar->add("File/Exit", FL_Escape, cb_quit, nullptr, 0);
  bar->add("View", 0, nullptr, nullptr, FL_SUBMENU);
  bar->add("Tools", 0, nullptr, nullptr, FL_SUBMENU);
  bar->add("Help", 0, nullptr, nullptr, FL_SUBMENU);
}

void consoleInit() {}
bool isConsoleActive() { return false; }

}  // namespace pending
