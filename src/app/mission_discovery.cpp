/*
 * Discovery lists the root's sub-directories and then each one's json files, both sorted. It reads
 * each file's "mission" member. Each result becomes a "File/Missions" row whose user data is its
 * index in _missionPaths. cb_loadMission reads that table entry back, loads the package, and only
 * after a successful load writes the choice into the configuration file and reframes the view. The
 * path is stored in the table before the row that points at it is added.
 */
#include "app/mission_discovery.h"

#include <FL/Fl_Menu_.H>
#include <algorithm>
#include <cjson/cJSON.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app_globals.h"
#include "app/config_file.h"
#include "app/dir_listing.h"
#include "app/startup.h"
#include "geometry/helpers.h"
#include "render/opengl_box.h"
#include "render/update_colors.h"
#include "scene/free_view.h"
#include "scene/mission_load.h"
#include "scene/scene_hooks.h"

namespace {

// Names of the entries of `dir` passing `keep`, sorted in byte order. Entries
// that the listing cannot read (name or path too long, no status) are left
// out.
template <typename Keep>
std::vector<dirEntry> sortedEntries(const char* dir, Keep keep) {
  std::vector<dirEntry> entries;
  dirCursor cursor;
  tinydir_open(&cursor, dir);
  while (cursor.hasNext) {
    dirEntry entry;
    // Zeroing leaves extension null when the read fails, so the check below drops entries the
    // listing could not read.
    std::memset(&entry, 0, sizeof entry);
    tinydir_readfile(&cursor, &entry);
    if (entry.extension != nullptr && keep(entry)) {
      entries.push_back(entry);
    }
    dirCursorNext(&cursor);
  }
  tinydir_close(&cursor);
  // Byte order on names makes the result independent of the file system's listing order.
  std::sort(entries.begin(), entries.end(), [](const dirEntry& a, const dirEntry& b) {
    return std::strcmp(a.name, b.name) < 0;
  });
  return entries;
}

// The "mission" text of the package at `path`, or false when the file gives
// none (unreadable, empty, not JSON, no string member).
bool readMissionName(const char* path, std::string* name) {
  char* text = bufferFromFile(path);
  // An unreadable file gives false.
  if (text == nullptr) return false;
  cJSON* doc = cJSON_Parse(text);
  bool found = false;
  if (doc != nullptr) {
    cJSON* item = cJSON_GetObjectItem(doc, "mission");
    if (cJSON_IsString(item) && item->valuestring != nullptr) {
      *name = item->valuestring;
      found = true;
    }
    // The name was copied into the std::string first, because valuestring belongs to the deleted
    // document.
    cJSON_Delete(doc);
  }
  std::free(text);
  return found;
}

bool isJsonExtension(const dirEntry& e) {
  const char* dot = std::strrchr(e.name, '.');
  // Only the text after the last dot counts: "a.b.json" passes, while "a.json.bak" and "a.JSON" do
  // not.
  return dot != nullptr && std::strcmp(dot + 1, "json") == 0;
}

}  // namespace

std::vector<foundMission> findMissionPackages(const char* root) {
  std::vector<foundMission> found;
  // Skips ".", ".." and names beginning with '_'.
  auto isMissionDir = [](const dirEntry& e) {
    return e.isDir && std::strcmp(e.name, ".") != 0 && std::strcmp(e.name, "..") != 0 &&
           e.name[0] != '_';
  };
  for (const dirEntry& dir : sortedEntries(root, isMissionDir)) {
    for (const dirEntry& file : sortedEntries(dir.path, isJsonExtension)) {
      std::string name;
      if (readMissionName(file.path, &name)) found.push_back({name, file.path});
    }
  }
  return found;
}

int addMissionMenuItems(Fl_Menu_* menu, const char* root) {
  int n = 0;
  for (const foundMission& m : findMissionPackages(root)) {
    char label[256];
    int labelLength = std::snprintf(label, sizeof label, "File/Missions/%s", m.name.c_str());
    // The path and its terminator must fit one _missionPaths entry, since memcpy below copies size
    // + 1 bytes.
    if (m.path.size() >= static_cast<size_t>(kMissionPathSize)) {
      std::printf("Mission: %s (%s) not listed: its path is longer than 255 characters\n",
                  m.name.c_str(), m.path.c_str());
      continue;
    }
    // snprintf returns the length it needed, so a value of sizeof label or more means the label
    // was cut.
    if (labelLength < 0 || labelLength >= static_cast<int>(sizeof label)) {
      std::printf("Mission: %s (%s) not listed: its name is too long for the menu\n",
                  m.name.c_str(), m.path.c_str());
      continue;
    }
    // Once the table is full, each later package is still printed as not listed.
    if (n >= kMaxMissions) {
      std::printf("Mission: %s (%s) not listed: \"File/Missions\" holds at most %d missions\n",
                  m.name.c_str(), m.path.c_str(), kMaxMissions);
      continue;
    }
    std::printf("Mission: %s (%s)\n", m.name.c_str(), m.path.c_str());
    std::memcpy(_missionPaths[n], m.path.c_str(), m.path.size() + 1);
    // The index n travels as the row's user data and comes back in cb_loadMission.
    menu->add(label, 0, cb_loadMission, reinterpret_cast<void*>(static_cast<intptr_t>(n)), 0);
    ++n;
  }
  return n;
}

void cb_loadMission(Fl_Widget* w, void* data) {
  intptr_t n = reinterpret_cast<intptr_t>(data);
  // Rejects an index outside the table and an entry that was never filled.
  if (n < 0 || n >= kMaxMissions || _missionPaths[n][0] == '\0') return;
  const char* path = _missionPaths[n];
  // The configuration names the mission the next start opens: only one that
  // has loaded (a refused or broken package leaves it naming the one before).
  if (!loadMissionPackage(path)) return;

  char content[kMissionConfigSize];
  // Preset because a formatMissionConfig failure leaves error untouched, so the message then names
  // the path length.
  std::string error = "the mission path is too long";
  if (!formatMissionConfig(path, content, sizeof content) ||
      !writeConfigFile(kConfigFileName, content, &error)) {
    std::printf("Could not rewrite %s: %s\n", kConfigFileName, error.c_str());
    char text[512];
    std::snprintf(text, sizeof text,
                  "morlaTessix could not save the chosen mission in \"%s\":\n%s\n"
                  "The next start loads the mission named there before.",
                  kConfigFileName, error.c_str());
    showAlert(text);
  }
  // The view is reset after every successful load, whether or not the configuration was written.
  resetFrame();
  frameLoadedMission();  // as at start-up
  updateColors();
}
