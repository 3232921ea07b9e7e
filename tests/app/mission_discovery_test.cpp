/*
 * Tests how mission packages are found under a root folder and how the "File/Missions" submenu is
 * filled from them. findMissionPackages runs on a temporary tree, and its result is compared in
 * order as names with relative paths. addMissionMenuItems runs on a small menu bar from MenuBar,
 * which also clears the global _missionPaths; missionItems then reads the submenu back. Standard
 * output is captured around each menu call because the menu code reports listed and unlisted
 * packages there.
 */
#include "app/mission_discovery.h"

#include <FL/Fl_Menu_Bar.H>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "support/temp_dir.h"

namespace {

using mt_test::tempDir;

std::string package(const std::string& name) { return "{\"mission\": \"" + name + "\"}"; }

// Each path must start with the root; the root and its separator are cut off, so
// "<root>/alpha/a.json" named "A" gives "A @ alpha/a.json".
std::vector<std::string> describe(const std::vector<foundMission>& found, const std::string& root) {
  std::vector<std::string> out;
  for (const foundMission& m : found) {
    EXPECT_EQ(m.path.compare(0, root.size(), root), 0) << m.path;
    out.push_back(m.name + " @ " + m.path.substr(root.size() + 1));
  }
  return out;
}

TEST(MissionDiscovery, FindsPackagesOneLevelDownInNameOrder) {
  tempDir t("missions");
  struct File {
    const char* rel;
    std::string content;
  } files[] = {
      {"zeta/z.json", package("Z")},
      {"alpha/b.json", package("B")},
      {"alpha/a.json", package("A")},
      {"alpha/A.json", package("Upper")},          // byte order: 'A' before 'a'
      {"alpha/c.JSON", package("not json ext")},   // case-sensitive extension
      {"alpha/d.json.bak", package("bak")},
      {"alpha/e.json", "{\"mission\": 5}"},         // not a string
      {"alpha/f.json", "{\"name\": \"x\"}"},        // no "mission"
      {"alpha/g.json", "{\"mission\": "},           // not JSON
      {"alpha/h.json", ""},                         // empty
      {"alpha/Mission.json", "{\"MISSION\": \"Any case\"}"},
      {"_private/p.json", package("hidden")},       // '_' directories are not searched
      {"top.json", package("top")},                 // files in the root are ignored
      {"alpha/deeper/x.json", package("too deep")},
      {"beta/notes.txt", "text"},
  };
  for (const File& f : files) ASSERT_TRUE(t.write(f.rel, f.content)) << f.rel;
  // A directory whose name ends in ".json" must not be taken for a package: it is absent from the
  // expected list.
  ASSERT_TRUE(t.makeDir("alpha/dir.json"));  // a directory named like a package

  // Plain byte order of the relative paths: 'A' (65) < 'M' (77) < 'a' (97) inside "alpha/", and
  // "alpha" before "zeta". "Mission.json" is found through its "MISSION" key, so the key's case
  // does not matter.
  std::vector<std::string> expected = {"Upper @ alpha/A.json", "Any case @ alpha/Mission.json",
                                       "A @ alpha/a.json", "B @ alpha/b.json",
                                       "Z @ zeta/z.json"};
  EXPECT_EQ(describe(findMissionPackages(t.path().c_str()), t.path()), expected);
}

TEST(MissionDiscovery, MissingRootGivesNothing) {
  EXPECT_TRUE(findMissionPackages("/no/such/missions").empty());
  tempDir t("missions");
  // An existing but empty root gives nothing, like a missing one.
  EXPECT_TRUE(findMissionPackages(t.path().c_str()).empty());
}

// The menu items under "File/Missions" as "label -> user data".
std::vector<std::string> missionItems(const Fl_Menu_Bar& bar) {
  std::vector<std::string> out;
  int start = bar.find_index("File/Missions");
  EXPECT_GE(start, 0);
  // find_index gives the submenu's own entry, so its items start one entry later; next() walks
  // them until the entry with no label that ends the submenu.
  const Fl_Menu_Item* sub = bar.menu() + start + 1;
  for (const Fl_Menu_Item* it = sub; it->label(); it = it->next()) {
    out.push_back(std::string(it->label()) + " -> " +
                  std::to_string(reinterpret_cast<intptr_t>(it->user_data())));
    EXPECT_EQ(it->callback(), cb_loadMission);
  }
  return out;
}

struct MenuBar {
  Fl_Menu_Bar bar{0, 0, 800, 20};
  MenuBar() {
    bar.add("File", 0, nullptr, nullptr, FL_SUBMENU);
    bar.add("File/Missions", 0, nullptr, nullptr, FL_SUBMENU | FL_MENU_DIVIDER);
    // _missionPaths is global, so it is cleared here; otherwise paths stored by an earlier test
    // would stay in it.
    std::memset(_missionPaths, 0, sizeof _missionPaths);
  }
};

TEST(MissionMenu, AtMostThirtyTwoItemsTheOthersNamedOnStandardOutput) {
  tempDir t("missions");
  for (int i = 0; i < 34; ++i) {
    char dir[16];
    std::snprintf(dir, sizeof dir, "m%02d", i);
    ASSERT_TRUE(t.write(std::string(dir) + "/p.json", package(std::string("Mission ") + dir)));
  }
  MenuBar m;
  testing::internal::CaptureStdout();
  int added = addMissionMenuItems(&m.bar, t.path().c_str());
  std::string out = testing::internal::GetCapturedStdout();
  // Of 34 packages, m00..m31 get items whose user data is their slot 0..31; m32 and m33 are only
  // named on standard output.
  EXPECT_EQ(added, 32);

  std::vector<std::string> items = missionItems(m.bar);
  ASSERT_EQ(items.size(), 32u);
  EXPECT_EQ(items.front(), "Mission m00 -> 0");
  EXPECT_EQ(items.back(), "Mission m31 -> 31");
  EXPECT_EQ(std::string(_missionPaths[31]), t / "m31/p.json");
  EXPECT_NE(out.find("Mission: Mission m31 (" + (t / "m31/p.json") + ")\n"), std::string::npos);
  for (const char* extra : {"m32", "m33"}) {
    std::string line = std::string("Mission: Mission ") + extra + " (" + (t / extra) +
                       "/p.json) not listed: \"File/Missions\" holds at most 32 missions\n";
    EXPECT_NE(out.find(line), std::string::npos) << out;
  }
}

TEST(MissionMenu, SameNameKeepsOneItemThatLoadsTheLastPackage) {
  tempDir t("missions");
  ASSERT_TRUE(t.write("a/p.json", package("Same")));
  ASSERT_TRUE(t.write("b/p.json", package("Same")));
  ASSERT_TRUE(t.write("c/p.json", package("Other")));
  MenuBar m;
  testing::internal::CaptureStdout();
  EXPECT_EQ(addMissionMenuItems(&m.bar, t.path().c_str()), 3);
  testing::internal::GetCapturedStdout();
  // The second "Same" replaces the first one's item, so that item loads slot 1 (b). Slot 0 still
  // holds a's path, which is why 3 is returned for 2 items.
  std::vector<std::string> expected = {"Same -> 1", "Other -> 2"};
  EXPECT_EQ(missionItems(m.bar), expected);
  // Both paths are stored.
  EXPECT_EQ(std::string(_missionPaths[0]), t / "a/p.json");
  EXPECT_EQ(std::string(_missionPaths[1]), t / "b/p.json");
}

TEST(MissionMenu, TooLongPathsAndLabelsAreNamedNotListed) {
  tempDir t("missions");
  // A path of 257 characters: readable by the listing (under 260) but too long
  // for _missionPaths (256 with the NUL).
  std::string longDir(257 - t.path().size() - std::string("//p.json").size(), 'd');
  ASSERT_TRUE(t.write(longDir + "/p.json", package("Long path")));
  ASSERT_EQ((t / longDir + "/p.json").size(), 257u);
  // "File/Missions/" and a 242-character name make 256: no room for the NUL.
  std::string longName(242, 'n');
  ASSERT_TRUE(t.write("b/p.json", package(longName)));
  std::string fitName(241, 'k');
  ASSERT_TRUE(t.write("c/p.json", package(fitName)));

  MenuBar m;
  testing::internal::CaptureStdout();
  int added = addMissionMenuItems(&m.bar, t.path().c_str());
  std::string out = testing::internal::GetCapturedStdout();
  // Only the package with the 241-character name is added; the long path and the long name are
  // named on standard output instead.
  EXPECT_EQ(added, 1);
  std::vector<std::string> expected = {fitName + " -> 0"};
  EXPECT_EQ(missionItems(m.bar), expected);
  EXPECT_NE(out.find("not listed: its path is longer than 255 characters"), std::string::npos)
      << out;
  EXPECT_NE(out.find("not listed: its name is too long for the menu"), std::string::npos) << out;
}

}  // namespace
