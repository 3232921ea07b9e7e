/*
 * Turns a name into one level of a menu path and empties a submenu found by its path.
 */
#include "scene/menu_labels.h"

#include <FL/Fl_Menu_.H>

std::string escapeMenuLabel(const char* name) {
  std::string out;
  // A null name is read as empty, giving an empty label.
  for (const char* c = name ? name : ""; *c; c++) {
    if (*c == '/' || *c == '\\') out += '\\';
    if (*c == '&') out += '&';
    out += *c;
  }
  return out;
}

void clearSubmenu(Fl_Menu_* menu, const char* path) {
  if (!menu) return;
  int index = menu->find_index(path);
  // A negative index means no item at path, so nothing is cleared.
  if (index >= 0) menu->clear_submenu(index);
}
