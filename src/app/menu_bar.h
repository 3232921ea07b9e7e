// The main window's menu bar: its fixed rows, in the order start-up adds
// them, and the helper that ticks or unticks a row by its label path.
//
// Callbacks find rows by their full label path, so the labels (with their
// trailing blanks and '&' marks) are part of the interface.
#pragma once

#include <FL/Fl_Widget.H>

#include <vector>

class Fl_Menu_;
class Fl_Menu_Bar;

// One fixed row: label path, shortcut (key code with modifier bits), callback
// (null for a submenu title), user data word and the toolkit's row flags.
struct menuRow {
  const char* label;
  int shortcut;
  Fl_Callback* callback;
  long data;
  int flags;
};

// The fixed rows in the order start-up adds them. Needs no display.
std::vector<menuRow> staticMenuRows();

// Adds every row of staticMenuRows() to the bar (Fl_Menu_::add) and lets the
// bar call back on every pick, also of an already ticked radio row.
void addStaticMenuRows(Fl_Menu_Bar* bar);

// Finds the row with that label path. Not found: returns -1 and changes
// nothing. Found and state not 0: a radio row becomes the only ticked row of
// its group, any other row gets its tick; state 0: its tick is cleared.
// Returns 0 when found.
int setMenuPathState(Fl_Menu_* bar, const char* path, int state);

// Clears the tick of the row at path; a path that is not found is skipped.
void uncheckMenuPath(Fl_Menu_* bar, const char* path);

// Greys out (inactive true) or enables the row at path; skipped when absent.
void setMenuPathInactive(Fl_Menu_* bar, const char* path, bool inactive);

// Label paths the callbacks use.
extern const char* const kMenuOverlayImage;      // "View/Toggle display... /Overlay &Image "
extern const char* const kMenuOverlayMap;        // "View/Toggle display... /Overlay &Map "
extern const char* const kMenuCoordinatesGrid;   // "View/Toggle display... /&Coordinates grid "
extern const char* const kMenuElevation;
extern const char* const kMenuRoughness;
extern const char* const kMenuGravity;
extern const char* const kMenuSlopes;
extern const char* const kMenuClearSelection;    // "Tools/Clear selection"
