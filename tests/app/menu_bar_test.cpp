// The menu bar's fixed rows compared with the table of the program's menus,
// row by row (label path, shortcut, flags, callback), both as the plain row
// list and as the toolkit's menu built from it; and setMenuPathState.
#include "app/menu_bar.h"

#include <FL/Enumerations.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One expected row: shortcut as written in the menu table ("-" none, "a",
// "Ctrl+s", "Shift+P", "F1", "Escape"), flags as letters: S submenu, D
// divider, T toggle, V ticked, R radio, H hidden, I inactive; cb: has one.
struct expectedRow {
  // Full path of the row, with '/' between submenu levels and the '&' and trailing blanks exactly
  // as the row carries them. The first test compares it with the row's label, the second with the
  // path that walk rebuilds and with find_item.
  const char* label;
  // Decoded by shortcutOf, so only the forms it understands can be written here.
  const char* shortcut;
  // Decoded by flagsOf. An empty string means no flags at all, so a plain command row is "".
  const char* flags;
  // Only whether a callback is set is checked, not which one.
  bool cb;
  // Expected user data handed to the callback. In radio groups and the centring rows it is a mode
  // or axis index, not the row's position; for example, Kavrayskiy VII carries 4 although it comes
  // before Orthographic N with 2.
  long data;
};

// Both tests compare by index, so the rows must be in menu order. A row added to the menu needs
// its entry here at the same position, or every later row fails and the size assertions stop the
// test.
const expectedRow kTable[] = {
    {"File", "-", "S", false, 0},
    {"File/Missions", "-", "SD", false, 0},
    {"File/Load &shape... ", "Ctrl+s", "", true, 0},
    {"File/Load SPICE meta &kernel... ", "Ctrl+k", "", true, 0},
    {"File/Load map &overlay... ", "Ctrl+o", "", true, 0},
    {"File/Load &data... ", "Ctrl+d", "", true, 0},
    {"File/Load sequence... ", "Ctrl+x", "", true, 0},
    {"File/Project &image... ", "Ctrl+i", "", true, 0},
    {"File/&Export view... ", "Ctrl+e", "D", true, 0},
    {"File/Exit", "Escape", "", true, 0},
    {"View", "-", "S", false, 0},
    {"View/Set &time ", "t", "", true, 0},
    {"View/&Movie mode ", "Ctrl+m", "D", true, 0},
    {"View/Active Object... ", "-", "S", false, 0},
    {"View/Toggle display... ", "-", "S", false, 0},
    {"View/Toggle display... /&Axes ", "a", "T", true, 0},
    {"View/Toggle display... /&Sun ", "s", "T", true, 0},
    {"View/Toggle display... /&Observer ", "o", "T", true, 0},
    {"View/Toggle display... /&Coordinates grid ", "c", "T", true, 0},
    {"View/Toggle display... /Overlay &Map ", "m", "T", true, 0},
    {"View/Toggle display... /Overlay &Image ", "i", "T", true, 0},
    {"View/Toggle display... /&Elevation ", "e", "T", true, 0},
    {"View/Toggle display... /&Roughness ", "r", "T", true, 0},
    {"View/Toggle display... /&Gravity ", "g", "T", true, 0},
    {"View/Toggle display... /&Slopes ", "h", "T", true, 0},
    {"View/Toggle display... /&Labels ", "l", "TV", true, 0},
    {"View/Toggle display... /&Observed facets ", "-", "TH", true, 0},
    {"View/Center view, light on... ", "-", "S", false, 0},
    {"View/Center view, light on... /&X axis ", "x", "", true, 0},
    {"View/Center view, light on... /&Y axis ", "y", "", true, 1},
    {"View/Center view, light on... /&Z axis ", "z", "", true, 2},
    {"View/Center view, light on... /-X axis ", "Shift+x", "", true, 3},
    {"View/Center view, light on... /-Y axis ", "Shift+y", "", true, 4},
    {"View/Center view, light on... /-Z axis ", "Shift+z", "", true, 5},
    {"View/Projection... ", "-", "S", false, 0},
    {"View/Projection... /3D View ", "Shift+P", "RV", true, 0},
    {"View/Projection... /&Equirectangular ", "Shift+E", "R", true, 1},
    {"View/Projection... /&Kavrayskiy VII ", "Shift+K", "R", true, 4},
    {"View/Projection... /Orthographic &N ", "Shift+N", "R", true, 2},
    {"View/Projection... /Orthographic &S ", "Shift+S", "R", true, 3},
    {"View/Photometric model... ", "-", "S", false, 0},
    {"View/Photometric model... /Lambert ", "1", "RV", true, 0},
    {"View/Photometric model... /Lommel-Seeliger ", "2", "R", true, 1},
    {"View/Photometric model... /Lunar-Lambert ", "3", "R", true, 2},
    {"View/Photometric model... /Minnaert ", "4", "R", true, 3},
    {"View/Photometric model... /Shadows (raytracing) ", "0", "TV", true, 0},
    {"View/Photometric model... /Real colors ", "9", "TVH", true, 0},
    {"View/i, e, phase... ", "-", "S", false, 0},
    {"View/i, e, phase... /Sun elevation ", "F1", "RV", true, 0},
    {"View/i, e, phase... /incidence ", "F2", "R", true, 1},
    {"View/i, e, phase... /emission ", "F3", "R", true, 2},
    {"View/i, e, phase... /phase ", "F4", "R", true, 3},
    {"View/i, e, phase... /all ", "F5", "R", true, 4},
    {"View/Field of View... ", "-", "S", false, 0},
    {"View/Footprint... ", "-", "S", false, 0},
    {"Tools", "-", "S", false, 0},
    {"Tools/Local information ", "-", "RV", true, 0},
    {"Tools/Clear selection", "k", "DI", true, 0},
    {"Tools/Command line interface... ", "-", "", true, 0},
    {"Help", "-", "S", false, 0},
    {"Help/About morlaTessix ", "-", "", true, 0},
    {"Help/User manual ", "-", "", true, 0},
};

// Worked cases: "Ctrl+s" gives FL_CTRL + 's', "F4" gives FL_F + 4, "Shift+x" gives FL_SHIFT + 'x'
// with the letter's case kept, and "t" gives 't'. "Escape" is tested before the 'F' prefix; a lone
// "F" needs size > 1 to fail, so it falls through to the plain character.
int shortcutOf(const std::string& s) {
  if (s == "-") return 0;
  if (s == "Escape") return FL_Escape;
  if (s[0] == 'F' && s.size() > 1) return FL_F + std::stoi(s.substr(1));
  if (s.rfind("Ctrl+", 0) == 0) return FL_CTRL + s[5];
  if (s.rfind("Shift+", 0) == 0) return FL_SHIFT + s[6];
  return s[0];
}

// ORs one toolkit flag per letter. Letters outside the switch add nothing, so "TV" gives
// FL_MENU_TOGGLE | FL_MENU_VALUE.
int flagsOf(const std::string& s) {
  int f = 0;
  for (char c : s) {
    switch (c) {
      case 'S': f |= FL_SUBMENU; break;
      case 'D': f |= FL_MENU_DIVIDER; break;
      case 'T': f |= FL_MENU_TOGGLE; break;
      case 'V': f |= FL_MENU_VALUE; break;
      case 'R': f |= FL_MENU_RADIO; break;
      case 'H': f |= FL_MENU_INVISIBLE; break;
      case 'I': f |= FL_MENU_INACTIVE; break;
    }
  }
  return f;
}

// Every item of a built menu with its full path, in menu order.
struct builtRow {
  std::string path;
  // Points into the bar's own item array, so it is valid only while that bar lives and its menu is
  // not rebuilt.
  const Fl_Menu_Item* item;
};
// The toolkit stores the menu as one flat array. A submenu item is followed by its children and
// then by an item with a null label that closes it. stack holds the labels of the open submenus,
// so the child "&Axes " of "View" / "Toggle display... " gets the path "View/Toggle display...
// /&Axes ". A null label with nothing open ends the top level, and the loop leaves only through
// that break.
std::vector<builtRow> walk(const Fl_Menu_Item* m) {
  std::vector<builtRow> out;
  std::vector<std::string> stack;
  int depth = 0;
  for (const Fl_Menu_Item* it = m; depth >= 0; ++it) {
    if (!it->label()) {
      if (stack.empty()) break;
      stack.pop_back();
      continue;
    }
    std::string path;
    for (const std::string& s : stack) path += s + "/";
    path += it->label();
    out.push_back({path, it});
    // Pushed after the row is recorded, so a submenu's own path does not repeat its label.
    if (it->flags & FL_SUBMENU) stack.push_back(it->label());
  }
  return out;
}

}  // namespace

// Checks the plain row list that the menu is built from, before any toolkit menu exists.
TEST(MenuBar, RowsFollowTheTableInOrder) {
  const std::vector<menuRow> rows = staticMenuRows();
  const size_t n = sizeof kTable / sizeof kTable[0];
  // ASSERT, not EXPECT: a length mismatch would make the loop index past the shorter vector.
  ASSERT_EQ(rows.size(), n);
  for (size_t k = 0; k < n; k++) {
    const expectedRow& e = kTable[k];
    SCOPED_TRACE(e.label);
    EXPECT_STREQ(rows[k].label, e.label);
    EXPECT_EQ(rows[k].shortcut, shortcutOf(e.shortcut));
    EXPECT_EQ(rows[k].flags, flagsOf(e.flags));
    EXPECT_EQ(rows[k].callback != nullptr, e.cb);
    EXPECT_EQ(rows[k].data, e.data);
  }
}

TEST(MenuBar, TheBuiltMenuHoldsEveryRowWithItsAttributes) {
  Fl_Menu_Bar bar(0, 0, 800, 20);
  addStaticMenuRows(&bar);
  // Only this bit is checked, through a mask, so other when() bits may be set as well.
  EXPECT_EQ(bar.when() & FL_WHEN_NOT_CHANGED, FL_WHEN_NOT_CHANGED);
  const std::vector<builtRow> built = walk(bar.menu());
  const size_t n = sizeof kTable / sizeof kTable[0];
  // walk skips the submenu terminators, so equal sizes mean the built menu has no rows beyond the
  // table's.
  ASSERT_EQ(built.size(), n);
  for (size_t k = 0; k < n; k++) {
    const expectedRow& e = kTable[k];
    SCOPED_TRACE(e.label);
    EXPECT_EQ(built[k].path, e.label);
    const Fl_Menu_Item* it = built[k].item;
    EXPECT_EQ(it->shortcut(), shortcutOf(e.shortcut));
    EXPECT_EQ(it->flags, flagsOf(e.flags));
    EXPECT_EQ(it->callback() != nullptr, e.cb);
    EXPECT_EQ(it->argument(), e.data);
    // The same pointer back from the path proves that the labels are unique and that callbacks
    // looking a row up by path reach this item.
    EXPECT_EQ(bar.find_item(e.label), it);  // callbacks find it by its path
  }
}

TEST(MenuBar, SetMenuPathStateTicksUnticksAndKeepsRadioGroupsExclusive) {
  Fl_Menu_Bar bar(0, 0, 800, 20);
  addStaticMenuRows(&bar);
  const char* axes = "View/Toggle display... /&Axes ";
  // 0 means the path was found. The toggle is then ticked or unticked by the value passed.
  EXPECT_EQ(setMenuPathState(&bar, axes, 1), 0);
  EXPECT_TRUE(bar.find_item(axes)->value());
  EXPECT_EQ(setMenuPathState(&bar, axes, 0), 0);
  EXPECT_FALSE(bar.find_item(axes)->value());

  const char* lambert = "View/Photometric model... /Lambert ";
  const char* minnaert = "View/Photometric model... /Minnaert ";
  // Any nonzero value ticks the row, as 7 does here. Ticking one radio row clears the others of
  // its group, so Lambert, ticked by default in the table, goes off.
  EXPECT_EQ(setMenuPathState(&bar, minnaert, 7), 0);
  EXPECT_TRUE(bar.find_item(minnaert)->value());
  EXPECT_FALSE(bar.find_item(lambert)->value());
  // The toggle rows after the radio group are not part of it.
  EXPECT_TRUE(bar.find_item("View/Photometric model... /Shadows (raytracing) ")->value());

  // A copy of the item taken before the call, so its flags can be compared afterwards.
  const Fl_Menu_Item before = *bar.find_item(lambert);
  // An unknown path gives -1 and must not disturb the other rows.
  EXPECT_EQ(setMenuPathState(&bar, "View/No such row ", 1), -1);
  EXPECT_EQ(bar.find_item(lambert)->flags, before.flags);

  setMenuPathInactive(&bar, kMenuClearSelection, false);
  EXPECT_TRUE(bar.find_item(kMenuClearSelection)->active());
  setMenuPathInactive(&bar, kMenuClearSelection, true);
  EXPECT_FALSE(bar.find_item(kMenuClearSelection)->active());
}
