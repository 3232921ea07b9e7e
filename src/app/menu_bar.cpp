/*
 * Defines the program's fixed menu as a table of rows, each holding a slash-separated path, a
 * shortcut, a callback, callback data and FLTK flags, and adds the rows to a menu bar in table
 * order. The kMenu constants name items that are later looked up by path, so they must match the
 * table's labels exactly, trailing blank included. The path helpers find one item and change its
 * check mark or active state, doing nothing when the bar, path or item is missing.
 */
#include "app/menu_bar.h"

#include <FL/Enumerations.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>

#include "app/console_buffer.h"
#include "app/exits.h"
#include "app/help.h"
#include "app/menu_callbacks.h"
#include "render/photometry.h"
#include "render/render_globals.h"
#include "render/screenshot.h"
#include "scene/image_draping.h"
#include "scene/mission_load.h"
#include "scene/movie_mode.h"
#include "scene/sequence.h"
#include "scene/set_time.h"

// These paths keep the '&' of the shortcut letter and the trailing blank, as in the table, because
// an item is found by its full label text.
const char* const kMenuOverlayImage = "View/Toggle display... /Overlay &Image ";
const char* const kMenuOverlayMap = "View/Toggle display... /Overlay &Map ";
const char* const kMenuCoordinatesGrid = "View/Toggle display... /&Coordinates grid ";
const char* const kMenuElevation = "View/Toggle display... /&Elevation ";
const char* const kMenuRoughness = "View/Toggle display... /&Roughness ";
const char* const kMenuGravity = "View/Toggle display... /&Gravity ";
const char* const kMenuSlopes = "View/Toggle display... /&Slopes ";
const char* const kMenuClearSelection = "Tools/Clear selection";

std::vector<menuRow> staticMenuRows() {
  // Short local names for FLTK's menu flags. Rows combine them with |; for example, TOG | VAL is a
  // toggle that starts checked.
  const int SUB = FL_SUBMENU, DIV = FL_MENU_DIVIDER, TOG = FL_MENU_TOGGLE, VAL = FL_MENU_VALUE,
            RAD = FL_MENU_RADIO, HID = FL_MENU_INVISIBLE, OFF = FL_MENU_INACTIVE;
  // The data column reaches the callback as its void* argument. cb_centerView gets 0 to 5 for the
  // six axes, and cb_proj gets 0, 1, 4, 2, 3 in menu order, so each entry's code is not its
  // position. SUB rows with no children here are added empty. The observed-facets and real-colours
  // rows start invisible, and Clear selection starts inactive.
  return {
      // ---- File
      {"File", 0, nullptr, 0, SUB},
      {"File/Missions", 0, nullptr, 0, SUB | DIV},
      {"File/Load &shape... ", FL_CTRL + 's', cb_loadShape, 0, 0},
      {"File/Load SPICE meta &kernel... ", FL_CTRL + 'k', cb_loadSpiceKernel, 0, 0},
      {"File/Load map &overlay... ", FL_CTRL + 'o', cb_loadFullMap, 0, 0},
      {"File/Load &data... ", FL_CTRL + 'd', cb_loadData, 0, 0},
      {"File/Load sequence... ", FL_CTRL + 'x', cb_loadSequence, 0, 0},
      {"File/Project &image... ", FL_CTRL + 'i', cb_loadImage, 0, 0},
      {"File/&Export view... ", FL_CTRL + 'e', cb_exportView, 0, DIV},
      {"File/Exit", FL_Escape, cb_quit, 0, 0},
      // ---- View
      {"View", 0, nullptr, 0, SUB},
      {"View/Set &time ", 't', cb_setTime, 0, 0},
      {"View/&Movie mode ", FL_CTRL + 'm', cb_movieMode, 0, DIV},
      {"View/Active Object... ", 0, nullptr, 0, SUB},
      {"View/Toggle display... ", 0, nullptr, 0, SUB},
      {"View/Toggle display... /&Axes ", 'a', cb_showAxis, 0, TOG},
      {"View/Toggle display... /&Sun ", 's', cb_showSunDir, 0, TOG},
      {"View/Toggle display... /&Observer ", 'o', cb_showSCDir, 0, TOG},
      {"View/Toggle display... /&Coordinates grid ", 'c', cb_showGraticule, 0, TOG},
      {"View/Toggle display... /Overlay &Map ", 'm', cb_overlayMap, 0, TOG},
      {"View/Toggle display... /Overlay &Image ", 'i', cb_overlayImage, 0, TOG},
      {"View/Toggle display... /&Elevation ", 'e', cb_showElevation, 0, TOG},
      {"View/Toggle display... /&Roughness ", 'r', cb_showRoughness, 0, TOG},
      {"View/Toggle display... /&Gravity ", 'g', cb_showGravity, 0, TOG},
      {"View/Toggle display... /&Slopes ", 'h', cb_showSlopes, 0, TOG},
      {"View/Toggle display... /&Labels ", 'l', cb_showLabels, 0, TOG | VAL},
      {"View/Toggle display... /&Observed facets ", 0, cb_showObservedFacets, 0, TOG | HID},
      {"View/Center view, light on... ", 0, nullptr, 0, SUB},
      {"View/Center view, light on... /&X axis ", 'x', cb_centerView, 0, 0},
      {"View/Center view, light on... /&Y axis ", 'y', cb_centerView, 1, 0},
      {"View/Center view, light on... /&Z axis ", 'z', cb_centerView, 2, 0},
      {"View/Center view, light on... /-X axis ", FL_SHIFT + 'x', cb_centerView, 3, 0},
      {"View/Center view, light on... /-Y axis ", FL_SHIFT + 'y', cb_centerView, 4, 0},
      {"View/Center view, light on... /-Z axis ", FL_SHIFT + 'z', cb_centerView, 5, 0},
      {"View/Projection... ", 0, nullptr, 0, SUB},
      {"View/Projection... /3D View ", FL_SHIFT + 'P', cb_proj, 0, RAD | VAL},
      {"View/Projection... /&Equirectangular ", FL_SHIFT + 'E', cb_proj, 1, RAD},
      {"View/Projection... /&Kavrayskiy VII ", FL_SHIFT + 'K', cb_proj, 4, RAD},
      {"View/Projection... /Orthographic &N ", FL_SHIFT + 'N', cb_proj, 2, RAD},
      {"View/Projection... /Orthographic &S ", FL_SHIFT + 'S', cb_proj, 3, RAD},
      {"View/Photometric model... ", 0, nullptr, 0, SUB},
      {"View/Photometric model... /Lambert ", '1', cb_photModel, PHOT_LAMBERT, RAD | VAL},
      {"View/Photometric model... /Lommel-Seeliger ", '2', cb_photModel, PHOT_LOMMEL_SEELIGER, RAD},
      {"View/Photometric model... /Lunar-Lambert ", '3', cb_photModel, PHOT_LUNAR_LAMBERT, RAD},
      {"View/Photometric model... /Minnaert ", '4', cb_photModel, PHOT_MINNAERT, RAD},
      {"View/Photometric model... /Shadows (raytracing) ", '0', cb_raytracing, 0, TOG | VAL},
      {"View/Photometric model... /Real colors ", '9', cb_realColors, 0, TOG | VAL | HID},
      {"View/i, e, phase... ", 0, nullptr, 0, SUB},
      {"View/i, e, phase... /Sun elevation ", FL_F + 1, cb_Angles, ANGLE_NONE, RAD | VAL},
      {"View/i, e, phase... /incidence ", FL_F + 2, cb_Angles, ANGLE_INCIDENCE, RAD},
      {"View/i, e, phase... /emission ", FL_F + 3, cb_Angles, ANGLE_EMISSION, RAD},
      {"View/i, e, phase... /phase ", FL_F + 4, cb_Angles, ANGLE_PHASE, RAD},
      {"View/i, e, phase... /all ", FL_F + 5, cb_Angles, ANGLE_ALL, RAD},
      {"View/Field of View... ", 0, nullptr, 0, SUB},
      {"View/Footprint... ", 0, nullptr, 0, SUB},
      // ---- Tools and Help
      {"Tools", 0, nullptr, 0, SUB},
      {"Tools/Local information ", 0, cb_localInfo, 0, RAD | VAL},
      {"Tools/Clear selection", 'k', cb_clearLocalSelection, 0, DIV | OFF},
      {"Tools/Command line interface... ", 0, cb_console, 0, 0},
      {"Help", 0, nullptr, 0, SUB},
      {"Help/About morlaTessix ", 0, cb_about, 0, 0},
      {"Help/User manual ", 0, cb_manual, 0, 0},
  };
}

void addStaticMenuRows(Fl_Menu_Bar* bar) {
  // A '/' in a label places the item under the submenu of that path, which FLTK creates when it is
  // missing.
  for (const menuRow& r : staticMenuRows())
    bar->add(r.label, r.shortcut, r.callback, (void*)r.data, r.flags);
  bar->when(FL_WHEN_RELEASE_ALWAYS);
}

// Returns -1 when bar or path is null or no item has that path, else 0. For a radio item, a
// nonzero state uses setonly, which turns off the rest of its radio group. A zero state clears
// only this item, so a radio group can end up with none checked.
int setMenuPathState(Fl_Menu_* bar, const char* path, int state) {
  if (!bar || !path) return -1;
  // find_item returns a const item, but set and clear need a mutable one.
  Fl_Menu_Item* item = const_cast<Fl_Menu_Item*>(bar->find_item(path));
  if (!item) return -1;
  if (state != 0) {
    if (item->radio())
      item->setonly();
    else
      item->set();
  } else {
    item->clear();
  }
  return 0;
}

// The -1 for an unknown path is discarded.
void uncheckMenuPath(Fl_Menu_* bar, const char* path) { setMenuPathState(bar, path, 0); }

void setMenuPathInactive(Fl_Menu_* bar, const char* path, bool inactive) {
  if (!bar || !path) return;
  // As in setMenuPathState, a null bar, a null path or an unknown path is ignored.
  Fl_Menu_Item* item = const_cast<Fl_Menu_Item*>(bar->find_item(path));
  if (!item) return;
  if (inactive)
    item->deactivate();
  else
    item->activate();
}
