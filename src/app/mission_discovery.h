// Mission discovery: the mission packages under "missions" and the
// "File/Missions" menu built from them.
//
// A package is a file with the extension "json" (exactly, case-sensitive) in a
// sub-directory of the root, one level down, whose root member "mission" is a
// string (the mission's name). Sub-directories whose names begin with '_',
// regular files directly in the root and anything deeper are not searched.
#pragma once

#include <string>
#include <vector>

class Fl_Menu_;
class Fl_Widget;

struct foundMission {
  std::string name;  // the package's "mission" text
  std::string path;  // root + "/" + sub-directory + "/" + file name
};

// Every package under `root`, in a stable order: sub-directories by name, then
// files by name (byte order), whatever order the file system lists them in.
// A root that cannot be opened, an unreadable or empty file, a file that is
// not JSON or whose "mission" is missing or not a string, and an entry whose
// name or path is too long for the directory listing give nothing.
std::vector<foundMission> findMissionPackages(const char* root);

// Discovery into the menu (start-up): finds the packages under "missions" and,
// for each of the first 32 in the order above, prints
// "Mission: <name> (<path>)", stores the path in _missionPaths[n] and adds the
// item "File/Missions/<name>" (callback cb_loadMission, user data n) to
// `menu`. The name is used unchanged as the last label component, so the
// toolkit's label rules apply ('/' nests a submenu, '&' underlines).
// A package whose path has 256 characters or more, or whose label would, is
// named on standard output and not listed; so is every package past the 32nd.
// Returns the number of items added.
int addMissionMenuItems(Fl_Menu_* menu, const char* root = "missions");

// Callback of every "File/Missions/<name>" item; data is the index into
// _missionPaths. Loads that package and, once it has loaded, rewrites the
// configuration file so that the next start loads it too, then resets the
// view and recolours; a package refused or failing to load changes neither
// the configuration nor the view. An index outside the table or an empty
// entry does nothing.
void cb_loadMission(Fl_Widget* w, void* data);
