// The README's run command (scripts/run.sh) on a fresh working directory,
// with the display of the test: it generates the demo mission, names it in
// the configuration file and opens the program on it. Then, as a new user
// would: "View/Set time" with the offered default time gives the narrow
// camera's view with the comet in the field and the boresight point on its
// surface; Ctrl+2 gives the wide camera's. "File/Load sequence" renders the
// demo sequence into named frames, draping its two camera images; "File/Load
// map overlay" colours the grey comet with the global map. Checked through
// the trace, the files written and the window's pixels.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "demo/demo_mission.h"
#include "support/paths.h"
#include "support/program_fixture.h"
#include "support/temp_dir.h"

namespace {

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// The number after the last occurrence of `label` in `text` (NaN when none).
double lastNumberAfter(const std::string& text, const std::string& label) {
  const size_t at = text.rfind(label);
  if (at == std::string::npos) return std::nan("");
  return std::atof(text.c_str() + at + label.size());
}

class DemoRunCommand : public mt_test::ProgramFixture {
 protected:
  unsigned long window = 0;

  void startRunCommand() {
    startCommand({"/bin/bash", mt_test::sourceDir() + "/scripts/run.sh", "debug"},
                 {"MT_BUILD_DIR=" + mt_test::binaryDir(), "MT_RUN_DIR=" + workDir()});
    window = waitForMainWindow(240);
  }

  bool waitForTrace(const std::string& what, size_t n, double timeout = kWait) {
    for (double waited = 0; waited < timeout; waited += 0.05) {
      if (count(programStdout(), what) >= n) return true;
      if (!programRunning()) return false;
      usleep(50000);
    }
    return false;
  }

  // Share of the view's pixels (below the menu bar and the text lines at
  // the top) that are lit, and of those that are coloured (not grey).
  void viewPixels(double* lit, double* coloured) {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb = windowPixels(window, &w, &h);
    size_t n = 0, l = 0, c = 0;
    for (int y = 90; y < h; ++y)
      for (int x = 0; x < w; ++x, ++n) {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        const int hi = std::max(p[0], std::max(p[1], p[2])), lo = std::min(p[0], std::min(p[1], p[2]));
        l += hi > 40;
        c += hi - lo > 40;
      }
    *lit = n ? double(l) / n : 0;
    *coloured = n ? double(c) / n : 0;
  }

  // Waits until the lit share satisfies `wanted` (the view redraws
  // continuously); gives the last share seen.
  double waitForLit(bool (*wanted)(double), double timeout = kWait) {
    double lit = 0, coloured = 0;
    for (double waited = 0; waited < timeout; waited += 0.2) {
      viewPixels(&lit, &coloured);
      if (wanted(lit)) break;
      usleep(200000);
    }
    return lit;
  }

  // "View/Set time" (key t) answered with the offered default.
  void setDefaultTime() {
    pressKeys(window, {"t"});
    unsigned long dialog = waitForDialog();
    ASSERT_NE(dialog, 0u);
    usleep(300000);
    pressKeys(dialog, {"Return"});
  }
};

TEST_F(DemoRunCommand, OpensTheDemoAndShowsTheCometThroughBothCameras) {
  startRunCommand();
  ASSERT_NE(window, 0u) << programStderr();
  EXPECT_TRUE(fileExists("missions/Demo_Comet/Demo_Comet.json"));
  EXPECT_NE(readFile("morlaTessixConfig.json").find("\"missions/Demo_Comet/Demo_Comet.json\""), std::string::npos);
  ASSERT_TRUE(waitForTrace("CONFIGURATION SUCCESFULLY LOADED.", 1)) << programStdout();
  EXPECT_EQ(count(programStdout(), "- Loading mission: Demo Comet (generated)"), 1u);

  setDefaultTime();
  ASSERT_TRUE(waitForTrace("  - Intersection point:", 1)) << programStdout();
  const std::string trace = programStdout();
  EXPECT_NE(trace.find("Simulating view at 2031-06-14T04:00:00"), std::string::npos);
  const double centre = lastNumberAfter(trace, "Distance S/C - target center:");
  const double surface = lastNumberAfter(trace, "Distance S/C - target surface:");
  EXPECT_NEAR(centre, 50.0, 0.01);
  EXPECT_LT(surface, centre - 0.3) << "the boresight meets the surface before the centre";
  // The narrow camera (4 degrees at 50 km): the comet fills much of the view.
  const double narrow = waitForLit([](double lit) { return lit > 0.2; });
  EXPECT_GT(narrow, 0.2);

  // Ctrl+2: the wide camera, the same time: the comet smaller in the field.
  pressKeys(window, {"ctrl+2"});
  ASSERT_TRUE(waitForTrace("  - Intersection point:", 2)) << programStdout();
  const double wide = waitForLit([](double lit) { return lit > 0.005 && lit < 0.1; });
  EXPECT_GT(wide, 0.005);
  EXPECT_LT(wide, narrow / 4);

  pressKeys(window, {"Escape"});
  EXPECT_EQ(waitForExit(), 0);
}

// ---- "File/Load sequence" and "File/Load map overlay" ----------------------
// Both ask for the file in the toolkit's file chooser. The chooser's own
// (non-GTK) dialog is asked for through the toolkit's user preferences, in a
// home directory of the test: its file name field takes a typed path. The
// dialog is the one window titled as the command asks.
class DemoFileCommands : public DemoRunCommand {
 protected:
  void startWithOwnChooser() {
    writeFile("home/.fltk/fltk.org/fltk.prefs",
              "; FLTK preferences file format 1.0\n; vendor: fltk.org\n; application: fltk\n\n"
              "[.]\n\n[./options]\n\nFNFCUsesGTK:0\n");
    startCommand({"/bin/bash", mt_test::sourceDir() + "/scripts/run.sh", "debug"},
                 {"MT_BUILD_DIR=" + mt_test::binaryDir(), "MT_RUN_DIR=" + workDir(),
                  "HOME=" + workPath("home")});
    window = waitForMainWindow(240);
  }

  // Started with the toolkit's own chooser, the view set to the default time.
  void startAtDefaultTime() {
    startWithOwnChooser();
    ASSERT_NE(window, 0u) << programStderr();
    ASSERT_TRUE(waitForTrace("CONFIGURATION SUCCESFULLY LOADED.", 1)) << programStdout();
    setDefaultTime();
    ASSERT_TRUE(waitForTrace("  - Intersection point:", 1)) << programStdout();
  }

  // The visible window named `title`; 0 when none shows up in time.
  unsigned long waitForWindowNamed(const std::string& title, double timeout = kWait) {
    for (double waited = 0; waited < timeout && programRunning(); waited += 0.05) {
      for (unsigned long id : visibleWindows())
        if (windowName(id) == title) return id;
      usleep(50000);
    }
    return 0;
  }

  bool waitUntilClosed(unsigned long dialog, double timeout = kWait) {
    for (double waited = 0; waited < timeout; waited += 0.05) {
      const std::vector<unsigned long> shown = visibleWindows();
      if (std::find(shown.begin(), shown.end(), dialog) == shown.end()) return true;
      usleep(50000);
    }
    return false;
  }

  // Presses `key` in the main window, and in the file chooser titled
  // `title` names the file workDir/rel and confirms it.
  void chooseFile(const std::string& key, const std::string& title, const std::string& rel) {
    pressKeys(window, {key});
    const unsigned long dialog = waitForWindowNamed(title);
    if (dialog == 0) {
      std::string names;
      for (unsigned long id : visibleWindows()) names += " \"" + windowName(id) + "\"";
      FAIL() << "no window \"" << title << "\" among" << names << (programRunning() ? "" : "; the program ended")
             << "\n" << programStdout() << programStderr();
    }
    // The field opens on the working directory ("<workDir>/"): the relative
    // path typed at its end makes the absolute one.
    pressKeys(dialog, {"End"});
    xdotool({"type", "--delay", "100", rel});
    pressKeys(dialog, {"Return"});
    ASSERT_TRUE(waitUntilClosed(dialog)) << "the file chooser stays open";
  }
};

TEST_F(DemoFileCommands, LoadSequenceWritesOneFramePerObservationAndDrapesBothImages) {
  startWithOwnChooser();
  ASSERT_NE(window, 0u) << programStderr();
  ASSERT_TRUE(waitForTrace("CONFIGURATION SUCCESFULLY LOADED.", 1)) << programStdout();

  ASSERT_NO_FATAL_FAILURE(
      chooseFile("ctrl+x", "Select sequence file (JSON)", "missions/Demo_Comet/demo_sequence.json"));
  ASSERT_TRUE(waitForTrace(">>  Frame 0003 -> ", 1)) << programStdout() << programStderr();
  const std::string trace = programStdout();
  EXPECT_NE(trace.find("4 images in sequence"), std::string::npos) << trace;
  // Frame j is named after its observation's camera and time.
  const std::vector<std::string> frames = {
      "screenshots/0000_Wide camera_2031-06-14_04-30-00.png",
      "screenshots/0001_Narrow camera_2031-06-14_05-00-00.png",
      "screenshots/0002_Wide camera_2031-06-14_05-30-00.png",
      "screenshots/0003_Narrow camera_2031-06-14_06-00-00.png"};
  for (size_t j = 0; j < frames.size(); ++j)
    EXPECT_EQ(count(trace, "-> " + frames[j] + "\n"), 1u) << frames[j] << "\n" << trace;
  EXPECT_EQ(count(trace, ">>  Frame "), frames.size());
  // The two observations with an image drape it over the comet's facets in
  // view (one line per object for each image).
  EXPECT_EQ(count(trace, "=> DEMO_COMET: "), 2u) << trace;
  // Each image is told as loaded, then as projected.
  for (int j = 0; j < demo::kSequenceCount; ++j) {
    const std::string image = demo::kSequence[j].texture;
    if (image.empty()) continue;
    EXPECT_EQ(count(trace, image + " loaded.\nCalculating projection... => DEMO_COMET: "), 1u)
        << image << "\n"
        << trace;
  }
  EXPECT_EQ(count(programStderr(), "is left out"), 0u) << programStderr();
  // Every frame is written, and nothing else into screenshots/.
  for (const std::string& frame : frames) {
    bool written = false;
    for (double waited = 0; waited < kWait && !written; waited += 0.1) {
      written = fileExists(frame) && readFile(frame).size() > 1000;
      if (!written) usleep(100000);
    }
    EXPECT_TRUE(written) << frame;
  }
  std::vector<std::string> listed;
  if (DIR* dir = opendir(workPath("screenshots").c_str())) {
    while (const dirent* e = readdir(dir))
      if (e->d_name[0] != '.') listed.push_back(std::string("screenshots/") + e->d_name);
    closedir(dir);
  }
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, frames);

  pressKeys(window, {"Escape"});
  EXPECT_EQ(waitForExit(), 0);
}

TEST_F(DemoFileCommands, LoadMapOverlayColoursTheGreyComet) {
  ASSERT_NO_FATAL_FAILURE(startAtDefaultTime());
  ASSERT_GT(waitForLit([](double lit) { return lit > 0.2; }), 0.2);
  double lit = 0, grey = 0;
  viewPixels(&lit, &grey);
  EXPECT_LT(grey, 0.01) << "the shape alone is shaded in grey";

  ASSERT_NO_FATAL_FAILURE(
      chooseFile("ctrl+o", "Open map overlay image (PNG, JPEG, BMP or PNM)", "missions/Demo_Comet/images/demo_comet_map.png"));
  ASSERT_TRUE(waitForTrace("demo_comet_map.png loaded.", 1)) << programStdout() << programStderr();
  // The view redraws continuously: the map's colours show on the comet.
  double coloured = 0;
  for (double waited = 0; waited < kWait && coloured <= 0.1; waited += 0.2) {
    viewPixels(&lit, &coloured);
    if (coloured <= 0.1) usleep(200000);
  }
  EXPECT_GT(coloured, 0.1);

  pressKeys(window, {"Escape"});
  EXPECT_EQ(waitForExit(), 0);
}

// ---- The README's tour in its order ------------------------------------------
// After the cameras: "File/Load data" colours the comet with the temperature
// map, "File/Load map overlay" drapes the global map over it, "File/Load
// sequence" drapes the grey camera images over the map; key i switches the
// images off (the map shows again), key m the map (the temperature map
// shows again). Each step changes what the view shows.
class DemoTour : public DemoFileCommands {
 protected:
  struct Screen {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
  };
  static bool lit(const unsigned char* p) { return std::max(p[0], std::max(p[1], p[2])) > 40; }
  static bool coloured(const unsigned char* p) {
    return std::max(p[0], std::max(p[1], p[2])) - std::min(p[0], std::min(p[1], p[2])) > 40;
  }
  // Share of the lit view pixels (below the text lines) that are coloured.
  static double colouredShare(const Screen& s) {
    size_t l = 0, c = 0;
    for (int y = 90; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x) {
        l += lit(s.at(x, y));
        c += coloured(s.at(x, y));
      }
    return l ? double(c) / l : 0;
  }
  // Share of the pixels lit in either view whose colour differs by more
  // than 40 in a channel.
  static double changedShare(const Screen& a, const Screen& b) {
    size_t n = 0, d = 0;
    for (int y = 90; y < std::min(a.h, b.h); ++y)
      for (int x = 0; x < std::min(a.w, b.w); ++x) {
        const unsigned char *p = a.at(x, y), *q = b.at(x, y);
        if (!lit(p) && !lit(q)) continue;
        ++n;
        d += std::abs(p[0] - q[0]) > 40 || std::abs(p[1] - q[1]) > 40 || std::abs(p[2] - q[2]) > 40;
      }
    return n ? double(d) / n : 0;
  }
  Screen screen() {
    Screen s;
    s.rgb = windowPixels(window, &s.w, &s.h);
    return s;
  }
  // The view (redrawn continuously) once `wanted` holds, or the last one
  // seen when it never does.
  Screen waitForScreen(const std::function<bool(const Screen&)>& wanted) {
    Screen s = screen();
    for (double waited = 0; waited < kWait && !wanted(s); waited += 0.2) {
      usleep(200000);
      s = screen();
    }
    return s;
  }
};

TEST_F(DemoTour, DataThenMapThenSequenceEachShowAndTheOverlaysSwitchOff) {
  ASSERT_NO_FATAL_FAILURE(startAtDefaultTime());
  ASSERT_GT(waitForLit([](double lit) { return lit > 0.2; }), 0.2);
  pressKeys(window, {"ctrl+2"});
  ASSERT_TRUE(waitForTrace("  - Intersection point:", 2)) << programStdout();
  pressKeys(window, {"ctrl+1"});
  ASSERT_TRUE(waitForTrace("  - Intersection point:", 3)) << programStdout();
  const Screen shaded = waitForScreen([](const Screen& s) { return colouredShare(s) < 0.02; });
  EXPECT_LT(colouredShare(shaded), 0.02) << "the comet alone is grey";

  // "File/Load data": the temperature map in colour, the six markers.
  ASSERT_NO_FATAL_FAILURE(chooseFile("ctrl+d", "Select user data file (text, as the user manual describes)",
                                     "missions/Demo_Comet/demo_comet_data.txt"));
  ASSERT_TRUE(waitForTrace(" carry data (", 1)) << programStdout() << programStderr();
  for (const char* label : {"Pit Anvo", "Basin Brelle", "Pit Cadrin", "Hollow Dessa", "Pit Ervane", "Pit Folmar"})
    EXPECT_NE(programStdout().find(std::string(" ") + label + "\n"), std::string::npos) << label;
  const Screen data = waitForScreen([](const Screen& s) { return colouredShare(s) > 0.5; });
  EXPECT_GT(colouredShare(data), 0.5) << "the temperature map";

  // "File/Load map overlay": the global map over the temperature map.
  ASSERT_NO_FATAL_FAILURE(chooseFile("ctrl+o", "Open map overlay image (PNG, JPEG, BMP or PNM)",
                                     "missions/Demo_Comet/images/demo_comet_map.png"));
  ASSERT_TRUE(waitForTrace("demo_comet_map.png loaded.", 1)) << programStdout() << programStderr();
  const Screen map = waitForScreen([&](const Screen& s) { return changedShare(data, s) > 0.5; });
  EXPECT_GT(changedShare(data, map), 0.5) << "the map replaces the temperature colours";
  EXPECT_GT(colouredShare(map), 0.15);

  // "File/Load sequence": four frames; the grey images drape over the map.
  ASSERT_NO_FATAL_FAILURE(
      chooseFile("ctrl+x", "Select sequence file (JSON)", "missions/Demo_Comet/demo_sequence.json"));
  ASSERT_TRUE(waitForTrace(">>  Frame 0003 -> ", 1)) << programStdout() << programStderr();
  EXPECT_EQ(count(programStdout(), "=> DEMO_COMET: "), 2u);
  const Screen draped = waitForScreen([](const Screen& s) { return colouredShare(s) < 0.25; });
  EXPECT_LT(colouredShare(draped), 0.25) << "the grey images over the map";

  // Key i: the images off, the map again; key m: the map off, the
  // temperature map again.
  pressKeys(window, {"i"});
  const Screen noImages = waitForScreen([](const Screen& s) { return colouredShare(s) > 0.5; });
  EXPECT_GT(colouredShare(noImages), 0.5) << "the map without the images";
  EXPECT_GT(changedShare(draped, noImages), 0.3);
  pressKeys(window, {"m"});
  const Screen noMap = waitForScreen([&](const Screen& s) { return changedShare(noImages, s) > 0.5; });
  EXPECT_GT(changedShare(noImages, noMap), 0.5) << "the temperature map without the map";
  EXPECT_GT(colouredShare(noMap), 0.5);

  pressKeys(window, {"Escape"});
  EXPECT_EQ(waitForExit(), 0);
}

}  // namespace

// ---- "View/Movie mode" ------------------------------------------------------
// The controls window opens on the package's movie defaults (four hours in
// 20-minute steps); with "Save frames" ticked, Play writes one frame a step.
TEST_F(DemoFileCommands, MovieOverTheDefaultSpanSavesItsFrames) {
  ASSERT_NO_FATAL_FAILURE(startAtDefaultTime());

  pressKeys(window, {"ctrl+m"});
  const unsigned long controls = waitForWindowNamed("Setup movie");
  ASSERT_NE(controls, 0u) << programStdout() << programStderr();
  click(controls, 120, 118);  // "Save frames"
  click(controls, 92, 110);   // Play

  // 04:00 to 08:00 every 1200 s: thirteen steps, named by camera and time.
  auto frames = [this] {
    std::vector<std::string> listed;
    if (DIR* dir = opendir(workPath("screenshots").c_str())) {
      while (const dirent* e = readdir(dir))
        if (e->d_name[0] != '.') listed.push_back(e->d_name);
      closedir(dir);
    }
    std::sort(listed.begin(), listed.end());
    return listed;
  };
  std::vector<std::string> listed;
  for (double waited = 0; waited < 4 * kWait && listed.size() < 13; waited += 0.2) {
    listed = frames();
    usleep(200000);
  }
  ASSERT_GE(listed.size(), 13u) << programStdout() << programStderr();
  for (size_t j = 0; j < 13; ++j) {
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "%04d_Narrow camera_2031-06-14_", static_cast<int>(j));
    EXPECT_EQ(listed[j].rfind(prefix, 0), 0u) << listed[j];
    EXPECT_EQ(listed[j].substr(listed[j].size() - 4), ".png") << listed[j];
  }
  EXPECT_EQ(listed[0], "0000_Narrow camera_2031-06-14_04-00-00.png");
  // The last frame is the end time itself, to the second; none past it.
  EXPECT_EQ(listed[12], "0012_Narrow camera_2031-06-14_08-00-00.png");
  usleep(500000);
  EXPECT_EQ(frames().size(), 13u);

  pressKeys(window, {"Escape"});
  EXPECT_EQ(waitForExit(), 0);
}

