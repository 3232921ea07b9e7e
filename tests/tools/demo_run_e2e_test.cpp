// The README's run command (scripts/run.sh) on a fresh working directory,
// with the display of the test: it generates the demo mission, names it in
// the configuration file and opens the program on it. Then, as a new user
// would: "View/Set time" with the offered default time gives the narrow
// camera's view with the comet in the field and the boresight point on its
// surface; Ctrl+2 gives the wide camera's. Checked through the trace, the
// files written and the window's pixels.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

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

}  // namespace
