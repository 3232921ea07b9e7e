// The real program started under its own X server, as a user would: the
// configuration file, the missions menu and the start-up failures.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "spice/version.h"
#include "support/paths.h"
#include "support/program_fixture.h"
#include "support/write_limit.h"

namespace {

using mt_test::ProgramFixture;

const char kDefaultConfig[] =
    "{\n"
    "    \"_comments\": \"configuration file for morlaTessix, do not edit\",\n"
    "    \"mission\": \"missions/Rosetta_67P/Rosetta_67P.json\"\n"
    "}";

const char kGeneratedMessage[] =
    "morlaTessix could not find the required file \"morlaTessixConfig.json\".\n"
    "and generated one for you.";
const char kNoMissionLine[] = "No mission file. Many functionalities will not be available.\n";
const char kNoMissionBox[] = "No mission file. Please check your installation.\n";

std::string chosenConfig(const std::string& path) {
  return "{\n    \"_comments\": \"configuration file for morlaTessix, do not edit\",\n"
         "    \"mission\": \"" + path + "\"\n}\n";
}

using StartupEndToEnd = ProgramFixture;

// ---- First start ----------------------------------------------------------------

TEST_F(StartupEndToEnd, FirstStartCreatesTheDefaultConfigurationAndShowsTheCentredWindow) {
  writeMissionPackage("missions/Rosetta_67P/Rosetta_67P.json", "Rosetta");
  startProgram();

  unsigned long box = waitForDialog();
  ASSERT_NE(box, 0u);
  EXPECT_NE(programStderr().find(kGeneratedMessage), std::string::npos) << programStderr();
  EXPECT_EQ(readFile("morlaTessixConfig.json"), kDefaultConfig);
  unsigned long window = waitForMainWindow(kWait, /*answerMessageBoxes=*/true);
  ASSERT_NE(window, 0u);
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(windowGeometry(window, &x, &y, &w, &h));
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 820);
  EXPECT_EQ(x, (1024 - 800) / 2);
  EXPECT_EQ(y, (1024 - 820) / 2);

  // The mission's shape fills the middle of the view once the first frames
  // are drawn; the view's corners stay black and the menu bar grey.
  auto pixel = [](const std::vector<unsigned char>& px, int pw, int x, int y) {
    size_t i = (static_cast<size_t>(y) * pw + x) * 3;
    return std::array<int, 3>{px[i], px[i + 1], px[i + 2]};
  };
  const std::array<int, 3> black = {0, 0, 0};
  bool shapeShown = false;
  for (double end = mt_test::deadlineAfter(kWait);
       !shapeShown && mt_test::monotonicSeconds() < end; mt_test::sleepSeconds(0.1)) {
    int pw = 0, ph = 0;
    std::vector<unsigned char> px = windowPixels(window, &pw, &ph);
    if (pw != 800 || ph != 820) continue;
    shapeShown = pixel(px, pw, 400, 420) != black;
    if (shapeShown) {
      EXPECT_EQ(pixel(px, pw, 30, 50), black);
      EXPECT_EQ(pixel(px, pw, 770, 790), black);
      EXPECT_NE(pixel(px, pw, 400, 10), black);  // menu bar
    }
  }
  EXPECT_TRUE(shapeShown) << "the view's middle stays black";

  // The icon compiled into the program: 32 x 32 pixels.
  std::string icon = runOnDisplay({"xprop", "-id", std::to_string(window), "_NET_WM_ICON"}).out;
  EXPECT_NE(icon.find("Icon (32 x 32)"), std::string::npos) << icon;

  pressKeys(window, {"Escape"});  // "File/Exit"
  EXPECT_EQ(waitForExit(), 0);

  // The start-up trace, in its order.
  std::string out = programStdout();
  std::vector<std::string> trace = {
      std::string("Compiled with SPICE version ") + spice::kToolkitVersion + "\n",
      "Searching for available missions\n",
      "Mission: Rosetta (missions/Rosetta_67P/Rosetta_67P.json)\n",
      "Finished creating menus.\n\n",
      "Loading configuration\nSuccess\nmission: missions/Rosetta_67P/Rosetta_67P.json\n",
      "Configuration file morlaTessixConfig.json found.\n\n",
      "Current camera: Camera\n",
  };
  size_t at = 0;
  for (const std::string& line : trace) {
    size_t found = out.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << out;
    at = found + line.size();
  }
  // Exit leaves the configuration as it was.
  EXPECT_EQ(readFile("morlaTessixConfig.json"), kDefaultConfig);
}

TEST_F(StartupEndToEnd, WindowTakesTheFirstCameraAspectBeforeItShows) {
  // The view below the 20-pixel menu bar takes the camera's aspect, and never
  // less than the height that the labels and the colour bar need: a line
  // instrument's field is then a band across it.
  struct Case {
    int width, height, windowHeight;
  } cases[] = {{1024, 512, 420}, {512, 512, 820}, {537, 244, 383}, {256, 1, 320}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    writeMissionPackage("missions/demo/demo.json", "Demo");
    std::string package = readFile("missions/demo/demo.json");
    const std::string size = "\"imWidth\": 512, \"imHeight\": 512";
    ASSERT_NE(package.find(size), std::string::npos);
    package.replace(package.find(size), size.size(),
                    "\"imWidth\": " + std::to_string(c.width) +
                        ", \"imHeight\": " + std::to_string(c.height));
    writeFile("missions/demo/demo.json", package);
    writeConfig("missions/demo/demo.json");
    startProgram();
    unsigned long window = waitForMainWindow();
    ASSERT_NE(window, 0u);
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(windowGeometry(window, &x, &y, &w, &h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, c.windowHeight);
    EXPECT_EQ(y, (1024 - c.windowHeight) / 2);
    pressKeys(window, {"Escape"});
    EXPECT_EQ(waitForExit(), 0);
  }
}

TEST_F(StartupEndToEnd, ClosingTheWindowEndsWithStatusZero) {
  writeMissionPackage("missions/demo/demo.json", "Demo");
  writeConfig("missions/demo/demo.json");
  startProgram({});  // without "debug" the trace still reaches standard output
  unsigned long window = waitForMainWindow();
  ASSERT_NE(window, 0u);
  sendCloseRequest(window);
  EXPECT_EQ(waitForExit(), 0);
  EXPECT_NE(programStdout().find("Mission: Demo (missions/demo/demo.json)\n"), std::string::npos);
  EXPECT_EQ(readFile("morlaTessixConfig.json"), chosenConfig("missions/demo/demo.json"));
}

TEST_F(StartupEndToEnd, PackageThatCannotBeLoadedIsReportedAndTheWindowOpensForAnotherChoice) {
  writeMissionPackage("missions/good/good.json", "Good");
  writeFile("missions/broken/broken.json",
            "{\"mission\": \"Broken\", \"objects\": [{\"shape\": \"missions/broken/none.obj\"}]}");
  writeConfig("missions/broken/broken.json");
  startProgram();
  ASSERT_NE(waitForDialog(), 0u);  // the loader's alert
  unsigned long window = waitForMainWindow(kWait, /*answerMessageBoxes=*/true);
  ASSERT_NE(window, 0u);
  EXPECT_NE(programStderr().find("missions/broken/broken.json"), std::string::npos)
      << programStderr();
  // "Good" is listed first (names in order): choosing it loads it.
  chooseMissionItem(window, 1);
  EXPECT_TRUE(waitForFileContent("morlaTessixConfig.json", chosenConfig("missions/good/good.json")));
  pressKeys(window, {"Escape"});
  EXPECT_EQ(waitForExit(), 0);
  EXPECT_NE(programStdout().find("CONFIGURATION SUCCESFULLY LOADED."), std::string::npos);
}

// ---- A mission chosen later ----------------------------------------------------------

size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// `from` in the text replaced by `to` (a failure when it is not there).
void replaceIn(std::string* text, const std::string& from, const std::string& to) {
  const size_t at = text->find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text->replace(at, from.size(), to);
}

class MissionChosenLater : public ProgramFixture {
 protected:
  // Lit pixels of the main window's view below the text lines at its top,
  // once two looks 0.3 s apart agree at the window's size (the view redraws
  // continuously); -1 when they never do.
  long settledLitPixels(unsigned long window) {
    long last = -2;
    for (double end = mt_test::deadlineAfter(kWait); mt_test::monotonicSeconds() < end;
         mt_test::sleepSeconds(0.3)) {
      int x = 0, y = 0, w = 0, h = 0, pw = 0, ph = 0;
      if (!windowGeometry(window, &x, &y, &w, &h)) return -1;
      const std::vector<unsigned char> px = windowPixels(window, &pw, &ph);
      if (pw != w || ph != h) continue;
      long lit = 0;
      for (int row = 90; row < ph; ++row)
        for (int col = 0; col < pw; ++col) {
          const unsigned char* p = &px[(static_cast<size_t>(row) * pw + col) * 3];
          lit += std::max(p[0], std::max(p[1], p[2])) > 20;
        }
      if (lit == last && lit > 0) return lit;
      last = lit;
    }
    return -1;
  }
};

// "File/Missions" frames the mission it loads as start-up does: the window
// takes its first camera's aspect, and the view shows its shape as large as
// after a start on it.
TEST_F(MissionChosenLater, IsFramedAsAtStartUp) {
  // "Wide": a 3-km octahedron through a 1024 x 512 camera; "Square": the
  // 1-km one through a 512 x 512 camera.
  writeMissionPackage("missions/a_wide/wide.json", "Wide");
  std::string wide = readFile("missions/a_wide/wide.json");
  ASSERT_NO_FATAL_FAILURE(replaceIn(&wide, "\"imWidth\": 512", "\"imWidth\": 1024"));
  writeFile("missions/a_wide/wide.json", wide);
  writeFile("missions/a_wide/octahedron.obj",
            "v 3 0 0\nv -3 0 0\nv 0 3 0\nv 0 -3 0\nv 0 0 3\nv 0 0 -3\n"
            "f 1 3 5\nf 3 2 5\nf 2 4 5\nf 4 1 5\nf 3 1 6\nf 2 3 6\nf 4 2 6\nf 1 4 6\n");
  writeMissionPackage("missions/b_square/square.json", "Square");

  // A start on "Square".
  writeConfig("missions/b_square/square.json");
  startProgram();
  unsigned long window = waitForMainWindow();
  ASSERT_NE(window, 0u);
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(windowGeometry(window, &x, &y, &w, &h));
  ASSERT_EQ(h, 820);
  const long fresh = settledLitPixels(window);
  ASSERT_GT(fresh, 1000) << "the shape shows";
  pressKeys(window, {"Escape"});
  ASSERT_EQ(waitForExit(), 0);

  // A start on "Wide", then "Square" from "File/Missions" (its second item).
  writeConfig("missions/a_wide/wide.json");
  startProgram();
  window = waitForMainWindow();
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(windowGeometry(window, &x, &y, &w, &h));
  ASSERT_EQ(h, 420);
  ASSERT_GT(settledLitPixels(window), 1000);
  chooseMissionItem(window, 1);
  ASSERT_TRUE(
      waitForFileContent("morlaTessixConfig.json", chosenConfig("missions/b_square/square.json")));
  EXPECT_TRUE(waitUntil([&] { return windowGeometry(window, &x, &y, &w, &h) && h == 820; }))
      << "the window stays " << w << " x " << h;
  EXPECT_EQ(w, 800);
  EXPECT_GE(y, 0);
  EXPECT_LE(y + h, 1024) << "the window stays on the screen";
  const long chosen = settledLitPixels(window);
  EXPECT_NEAR(chosen, fresh, fresh * 0.03) << "the shape as large as after a start on it";
  EXPECT_EQ(occurrences(programStdout(), "Current camera: Camera\n"), 2u) << programStdout();
  pressKeys(window, {"Escape"});
  EXPECT_EQ(waitForExit(), 0);
}

// ---- What the user reads ---------------------------------------------------------------

// An alert about a long path fits the screen (1024 pixels wide), the path
// broken at its '/'; standard error keeps the text as it stands.
TEST_F(StartupEndToEnd, AnAlertWithALongPathFitsTheScreen) {
  writeMissionPackage("missions/good/good.json", "Good");
  writeMissionPackage("missions/long/long.json", "Long");
  std::string shape = "missions/long";
  for (int i = 0; i < 8; ++i) shape += "/shapes_of_the_mission_" + std::to_string(i);
  shape += "/itokawa_f3145728.obj";
  ASSERT_LT(shape.size(), 256u);
  std::string package = readFile("missions/long/long.json");
  ASSERT_NO_FATAL_FAILURE(replaceIn(&package, "missions/long/octahedron.obj", shape));
  writeFile("missions/long/long.json", package);
  writeConfig("missions/good/good.json");
  startProgram();
  unsigned long window = waitForMainWindow();
  ASSERT_NE(window, 0u);

  chooseMissionItem(window, 1);  // "Long": its shape cannot be loaded
  const unsigned long box = waitForDialog();
  ASSERT_NE(box, 0u);
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(windowGeometry(box, &x, &y, &w, &h));
  EXPECT_LE(w, 1024);
  EXPECT_GE(x, 0);
  EXPECT_LE(x + w, 1024) << "the box reaches beyond the screen";
  EXPECT_TRUE(waitUntil([&] { return programStderr().find(shape) != std::string::npos; }))
      << programStderr();
  EXPECT_TRUE(answerMessageBoxesUntilNoneShown());
  EXPECT_EQ(escapeUntilExit(window), 0);
}

// Camera vectors that disagree are told once for one load (in the alert,
// which standard error records), not a second time in the trace; the trace
// lists the camera.
TEST_F(StartupEndToEnd, DisagreeingCameraVectorsAreToldOnce) {
  writeMissionPackage("missions/t/t.json", "T");
  std::string package = readFile("missions/t/t.json");
  ASSERT_NO_FATAL_FAILURE(
      replaceIn(&package, "\"camRight\": [-1, 0, 0]", "\"camRight\": [1, 0, 0]"));
  writeFile("missions/t/t.json", package);
  writeConfig("missions/t/t.json");
  startProgram();
  ASSERT_NE(waitForDialog(), 0u);
  unsigned long window = waitForMainWindow(kWait, /*answerMessageBoxes=*/true);
  ASSERT_NE(window, 0u);
  EXPECT_EQ(escapeUntilExit(window), 0);
  const std::string told = programStdout() + programStderr();
  EXPECT_EQ(occurrences(told, "The camera vectors of instrument \"Camera\" disagree"), 1u) << told;
  // The trace lists the mission's one camera, numbered from 1.
  EXPECT_EQ(occurrences(programStdout(), "    - camera #"), 1u) << programStdout();
  EXPECT_NE(programStdout().find("    - camera #1:\n      | display name: Camera\n"),
            std::string::npos)
      << programStdout();
}

// ---- Missing mission package -----------------------------------------------------

TEST_F(StartupEndToEnd, FirstStartWithoutPackageEndsWithStatusOneAndBothMessages) {
  startProgram();
  ASSERT_NE(waitForDialog(), 0u);
  // The window is never shown on this path.
  EXPECT_EQ(answerMessageBoxesUntilExit(), 1);
  std::string err = programStderr();
  size_t generated = err.find(kGeneratedMessage);
  EXPECT_NE(generated, std::string::npos) << err;
  EXPECT_NE(err.find(kNoMissionBox, generated), std::string::npos) << err;
  EXPECT_NE(programStdout().find(kNoMissionLine), std::string::npos) << programStdout();
  EXPECT_EQ(readFile("morlaTessixConfig.json"), kDefaultConfig);
}

TEST_F(StartupEndToEnd, ConfigurationNamingAMissingPackageEndsWithStatusOne) {
  writeMissionPackage("missions/a/a.json", "A");
  // A file that is not there, and a directory where a package is expected.
  for (const char* missing : {"missions/a/gone.json", "missions/a"}) {
    SCOPED_TRACE(missing);
    writeConfig(missing);
    startProgram();
    ASSERT_NE(waitForDialog(), 0u);
    EXPECT_EQ(answerMessageBoxesUntilExit(), 1);
    EXPECT_NE(programStdout().find(kNoMissionLine), std::string::npos) << programStdout();
    EXPECT_NE(programStderr().find(kNoMissionBox), std::string::npos) << programStderr();
    EXPECT_EQ(programStderr().find("generated one for you"), std::string::npos);
  }
}

// ---- The missions menu -------------------------------------------------------------

TEST_F(StartupEndToEnd, MissionsMenuListsThePackagesAndAChoiceRewritesTheConfiguration) {
  writeMissionPackage("missions/alpha/a.json", "Alpha");
  writeFile("missions/alpha/b.JSON", "{\"mission\": \"Upper case extension\"}");
  writeFile("missions/alpha/c.json.bak", "{\"mission\": \"Backup\"}");
  writeFile("missions/alpha/d.json", "{\"mission\": 5}");
  writeFile("missions/alpha/e.json", "{\"name\": \"No mission member\"}");
  writeFile("missions/alpha/f.json", "{\"mission\": ");
  writeMissionPackage("missions/beta/z.json", "Zeta");
  writeMissionPackage("missions/beta/deeper/x.json", "Too deep");
  writeMissionPackage("missions/_hidden/h.json", "Hidden");
  writeFile("missions/top.json", "{\"mission\": \"Top level file\"}");
  writeMissionPackage("missions/gamma/g.json", "Gamma");
  writeConfig("missions/gamma/g.json");

  startProgram();
  unsigned long window = waitForMainWindow();
  ASSERT_NE(window, 0u);

  // Three items, sub-directories and files in name order.
  const std::vector<std::string> paths = {"missions/alpha/a.json", "missions/beta/z.json",
                                          "missions/gamma/g.json"};
  std::string out = programStdout();
  EXPECT_NE(out.find("Searching for available missions\n"
                     "Mission: Alpha (missions/alpha/a.json)\n"
                     "Mission: Zeta (missions/beta/z.json)\n"
                     "Mission: Gamma (missions/gamma/g.json)\n"
                     "Finished creating menus.\n"),
            std::string::npos)
      << out;

  for (int index : {1, 0, 2}) {
    SCOPED_TRACE("menu item " + std::to_string(index));
    chooseMissionItem(window, index);
    EXPECT_TRUE(waitForFileContent("morlaTessixConfig.json", chosenConfig(paths[index])))
        << readFile("morlaTessixConfig.json");
  }
  pressKeys(window, {"Escape"});
  EXPECT_EQ(waitForExit(), 0);
}

TEST_F(StartupEndToEnd, MissionChoiceThatFailsToLoadLeavesTheConfigurationAsItWas) {
  writeMissionPackage("missions/good/good.json", "Good");
  writeFile("missions/broken/broken.json",
            "{\"mission\": \"Broken\", \"objects\": [{\"shape\": \"missions/broken/none.obj\"}]}");
  writeConfig("missions/good/good.json");
  const std::string before = readFile("morlaTessixConfig.json");
  startProgram();
  unsigned long window = waitForMainWindow();
  ASSERT_NE(window, 0u);
  // "Broken" is listed first (names in order): its load fails with an alert.
  chooseMissionItem(window, 0);
  ASSERT_NE(waitForDialog(), 0u);
  EXPECT_TRUE(waitUntil([&] {
    return programStderr().find("missions/broken/broken.json") != std::string::npos;
  })) << programStderr();
  EXPECT_TRUE(answerMessageBoxesUntilNoneShown());
  EXPECT_EQ(readFile("morlaTessixConfig.json"), before);
  EXPECT_EQ(escapeUntilExit(window), 0);
  EXPECT_EQ(readFile("morlaTessixConfig.json"), before);
}

TEST_F(StartupEndToEnd, MissionChoiceThatCannotBeSavedIsReportedAndTheProgramGoesOn) {
  writeMissionPackage("missions/a/a.json", "A");
  writeMissionPackage("missions/b/b.json", "B");
  writeConfig("missions/a/a.json");
  startProgram();
  unsigned long window = waitForMainWindow();
  ASSERT_NE(window, 0u);
  // The configuration file's place is taken by a directory.
  ASSERT_EQ(std::remove(workPath("morlaTessixConfig.json").c_str()), 0);
  makeDir("morlaTessixConfig.json");

  chooseMissionItem(window, 1);
  ASSERT_NE(waitForDialog(), 0u);
  EXPECT_NE(programStderr().find("could not save the chosen mission"), std::string::npos)
      << programStderr();
  EXPECT_NE(programStdout().find("Could not rewrite morlaTessixConfig.json: Is a directory"),
            std::string::npos)
      << programStdout();
  EXPECT_NE(programStdout().find("LOADING MISSION FILE missions/b/b.json"), std::string::npos);
  EXPECT_TRUE(answerMessageBoxesUntilNoneShown());
  EXPECT_TRUE(programRunning());
  EXPECT_EQ(escapeUntilExit(window), 0);
}

// Mission folders whose names hold a quote or a backslash: the chosen path is
// written as a JSON string, and every next start reads it back and opens
// that mission.
TEST_F(StartupEndToEnd, AChosenMissionPathWithQuoteOrBackslashOpensAgainAtTheNextStart) {
  writeMissionPackage("missions/a/a.json", "A");
  writeMissionPackage("missions/back\\slash/b.json", "Backslash");
  writeMissionPackage("missions/q\"uote/q.json", "Quote");
  writeConfig("missions/a/a.json");
  const struct {
    int item;  // in the menu: a, back\slash, q"uote
    const char* path;
    const char* written;  // the path as the file holds it
  } choices[] = {
      {2, "missions/q\"uote/q.json", "missions/q\\\"uote/q.json"},
      {1, "missions/back\\slash/b.json", "missions/back\\\\slash/b.json"},
  };
  for (const auto& c : choices) {
    SCOPED_TRACE(c.path);
    startProgram();
    unsigned long window = waitForMainWindow();
    ASSERT_NE(window, 0u);
    chooseMissionItem(window, c.item);
    EXPECT_TRUE(waitForFileContent("morlaTessixConfig.json", chosenConfig(c.written)))
        << readFile("morlaTessixConfig.json");
    EXPECT_EQ(escapeUntilExit(window), 0);
    // The next start opens the chosen mission.
    startProgram();
    window = waitForMainWindow();
    ASSERT_NE(window, 0u);
    EXPECT_NE(programStdout().find(std::string("mission: ") + c.path + "\n"), std::string::npos)
        << programStdout();
    EXPECT_NE(programStdout().find(std::string("LOADING MISSION FILE ") + c.path), std::string::npos)
        << programStdout();
    EXPECT_EQ(escapeUntilExit(window), 0);
  }
}

// Pipes where start-up reads a file (the configuration, the mission package it
// names): refused at once with the message of a file that cannot be used,
// and the program ends with status 1 instead of waiting for a writer.
TEST_F(StartupEndToEnd, PipesForTheConfigurationOrTheMissionEndWithStatusOne) {
  ASSERT_EQ(mkfifo(workPath("morlaTessixConfig.json").c_str(), 0600), 0);
  startProgram();
  ASSERT_NE(waitForDialog(), 0u);
  EXPECT_EQ(answerMessageBoxesUntilExit(), 1);
  EXPECT_NE(programStderr().find("\"morlaTessixConfig.json\" cannot be read."), std::string::npos)
      << programStderr();

  ASSERT_EQ(std::remove(workPath("morlaTessixConfig.json").c_str()), 0);
  makeDir("missions/p");
  ASSERT_EQ(mkfifo(workPath("missions/p/p.json").c_str(), 0600), 0);
  writeConfig("missions/p/p.json");
  startProgram();
  ASSERT_NE(waitForDialog(), 0u);
  EXPECT_EQ(answerMessageBoxesUntilExit(), 1);
  EXPECT_NE(programStdout().find(kNoMissionLine), std::string::npos) << programStdout();
  EXPECT_NE(programStderr().find(kNoMissionBox), std::string::npos) << programStderr();
}

// ---- Configuration files that cannot be used -----------------------------------------

struct BadConfig {
  const char* name;
  const char* content;  // null: a directory stands at the file's path
  const char* message;  // on standard output and in the alert
};

void PrintTo(const BadConfig& c, std::ostream* os) { *os << c.name; }

class BadConfiguration : public ProgramFixture,
                         public ::testing::WithParamInterface<BadConfig> {};

TEST_P(BadConfiguration, EndsWithStatusOneAndAClearMessageLeavingTheFileAlone) {
  const BadConfig& c = GetParam();
  writeMissionPackage("missions/Rosetta_67P/Rosetta_67P.json", "Rosetta");
  if (c.content) {
    writeFile("morlaTessixConfig.json", c.content);
  } else {
    makeDir("morlaTessixConfig.json");
  }
  startProgram();
  ASSERT_NE(waitForDialog(), 0u);
  EXPECT_EQ(answerMessageBoxesUntilExit(), 1);  // the window is never shown
  EXPECT_NE(programStdout().find(c.message), std::string::npos) << programStdout();
  EXPECT_NE(programStderr().find(c.message), std::string::npos) << programStderr();
  if (c.content) {
    EXPECT_EQ(readFile("morlaTessixConfig.json"), c.content);
  }
}

const std::string kLongPath = "missions/" + std::string(300, 'p') + ".json";
const std::string kLongPathConfig = "{\"mission\": \"" + kLongPath + "\"}";

INSTANTIATE_TEST_SUITE_P(
    Cases, BadConfiguration,
    ::testing::Values(
        BadConfig{"Empty", "", "\"morlaTessixConfig.json\" is empty."},
        BadConfig{"NotJson", "{\"mission\": \"missions/x.json\"", "is not valid JSON."},
        BadConfig{"MissionIsANumber", "{\"mission\": 67}", "has no \"mission\" text."},
        BadConfig{"NoMissionMember", "{\"_comments\": \"x\"}", "has no \"mission\" text."},
        BadConfig{"NotAnObject", "[\"missions/x.json\"]", "has no \"mission\" text."},
        BadConfig{"MissionPathTooLong", kLongPathConfig.c_str(), "longer than 255 characters"},
        BadConfig{"Directory", nullptr, "\"morlaTessixConfig.json\" cannot be read."}),
    [](const ::testing::TestParamInfo<BadConfig>& info) { return std::string(info.param.name); });

TEST_F(StartupEndToEnd, ConfigurationThatCannotBeWrittenIsReportedAndStartUpGoesOn) {
  // A link into a directory that does not exist: nothing can be created there.
  ASSERT_EQ(symlink("no/such/dir/config.json", workPath("morlaTessixConfig.json").c_str()), 0);
  startProgram();
  ASSERT_NE(waitForDialog(), 0u);
  // Start-up goes on with the default mission, which is not installed here.
  EXPECT_EQ(answerMessageBoxesUntilExit(), 1);
  std::string err = programStderr();
  size_t alert = err.find("could not create one in the working directory");
  EXPECT_NE(alert, std::string::npos) << err;
  EXPECT_NE(err.find(kNoMissionBox, alert), std::string::npos) << err;
  std::string out = programStdout();
  EXPECT_NE(out.find("Could not create morlaTessixConfig.json: No such file or directory"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("mission: missions/Rosetta_67P/Rosetta_67P.json\n"), std::string::npos);
  EXPECT_NE(out.find(kNoMissionLine), std::string::npos);
}

// A mission chosen while nothing can be written (a write limit of zero, as
// on a full disk): the alert says the choice was not saved, the
// configuration file stays whole with no temporary file beside it, and the
// program goes on.
TEST_F(StartupEndToEnd, AMissionChoiceThatCannotBeSavedLeavesTheConfigurationWhole) {
  writeMissionPackage("missions/a/a.json", "A");
  writeMissionPackage("missions/b/b.json", "B");
  writeConfig("missions/a/a.json");
  const std::string before = readFile("morlaTessixConfig.json");
  // The limit is the program's alone (its output reaches the test's file
  // through a pipe); the program itself turns the limit's signal into a
  // failed write.
  startCommand({"/bin/bash", "-c", "(ulimit -f 0; exec \"$0\" debug) 2>&1 | cat",
                mt_test::programPath()},
               {});
  unsigned long window = waitForMainWindow();
  ASSERT_NE(window, 0u) << programStdout();
  chooseMissionItem(window, 1);
  ASSERT_NE(waitForDialog(), 0u) << programStdout();
  EXPECT_TRUE(waitUntil([&] { return programStdout().find("File too large") != std::string::npos; }))
      << programStdout();
  ASSERT_TRUE(answerMessageBoxesUntilNoneShown());
  EXPECT_EQ(readFile("morlaTessixConfig.json"), before);
  for (const std::string& name : mt_test::folderNames(workDir()))
    EXPECT_EQ(name.find(".morlaTessixConfig.json"), std::string::npos) << name;
  EXPECT_TRUE(programRunning());
  pressKeys(window, {"Escape"});
  EXPECT_EQ(waitForExit(), 0);
}

}  // namespace
