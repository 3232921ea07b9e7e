// The console in the real program, driven with xdotool as a user would: the
// '=' key opens it over the view, a typed command takes a screenshot (the
// letters typed are no menu shortcuts meanwhile), a typed "run" of a script
// file zooms, saves another and closes the console.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/program_fixture.h"

namespace {

class ConsoleEndToEnd : public mt_test::ProgramFixture {
 protected:
  // Red of the window's pixel (x, y), y from the top; -1 when unreadable.
  int red(unsigned long window, int x, int y) {
    int w, h;
    std::vector<unsigned char> rgb = windowPixels(window, &w, &h);
    if (x >= w || y >= h) return -1;
    return rgb[((size_t)y * w + x) * 3];
  }
  // Width and height of a PNG file of the working directory (0, 0 when unreadable).
  std::pair<int, int> pngSize(const std::string& rel) { return mt_test::pngSize(workPath(rel)); }
  bool waitForOutput(const std::string& text) {
    return waitUntil([&] { return programStdout().find(text) != std::string::npos; });
  }
  // A corner of the view's top band (menu bar 20 rows, then the view): black
  // background until the console darkens it to grey.
  static constexpr int kBandX = 790, kBandY = 60;
  // The program on a one-object mission, its console opened with '=' once
  // the view shows: the main window, 0 (with a failure) when it goes wrong.
  unsigned long startWithConsole() {
    writeMissionPackage("missions/demo/demo.json", "Demo");
    writeConfig("missions/demo/demo.json");
    startProgram();
    const unsigned long window = waitForMainWindow();
    if (window == 0) return 0;
    const int x = kBandX, y = kBandY;
    EXPECT_TRUE(waitUntil([&] { return red(window, x, y) == 0; })) << red(window, x, y);
    pressKeys(window, {"equal"});
    EXPECT_TRUE(waitUntil([&] { return red(window, x, y) > 20 && red(window, x, y) < 60; }))
        << "the console overlay is not shown: " << red(window, x, y);
    return window;
  }
};

}  // namespace

TEST_F(ConsoleEndToEnd, TypedCommandAndScriptRunAsAUserDoes) {
  writeFile("s.txt", "; a script\nzoom 2\nscrn fromscript 96\nexit\n");
  const unsigned long window = startWithConsole();
  ASSERT_NE(window, 0u);
  const int x = kBandX, y = kBandY;

  xdotool({"type", "--delay", "20", "scrn shot 64 "});
  xdotool({"key", "BackSpace"});
  xdotool({"type", "--delay", "20", "e"});
  xdotool({"key", "BackSpace"});
  xdotool({"key", "Return"});
  EXPECT_TRUE(waitForOutput("Command: scrn shot 64 \n")) << programStdout();
  EXPECT_TRUE(waitUntil([&] { return fileExists("shot.png"); }));
  // The letters typed were not menu shortcuts meanwhile ('e' colours by
  // elevation, 't' asks for a time).
  EXPECT_EQ(programStdout().find("cmap boundaries: "), std::string::npos);
  EXPECT_EQ(programStdout().find("Requested time"), std::string::npos);
  EXPECT_TRUE(waitUntil([&] { return pngSize("shot.png") == std::make_pair(64, 64); }));

  xdotool({"type", "--delay", "20", "run s.txt"});
  xdotool({"key", "Return"});
  EXPECT_TRUE(waitForOutput("Command: exit \n")) << programStdout();
  EXPECT_NE(programStdout().find("Command: zoom 2 \n"), std::string::npos);
  EXPECT_TRUE(waitUntil([&] { return pngSize("fromscript.png") == std::make_pair(96, 96); }));
  // The script's "exit" closed the console: the band is black again and
  // Escape reaches the view, which quits.
  EXPECT_TRUE(waitUntil([&] { return red(window, x, y) == 0; })) << red(window, x, y);
  pressKeys(window, {"Escape"});
  EXPECT_EQ(waitForExit(), 0);
}

// A command that raises an alert: once the alert is answered, what is typed
// reaches the console again, without a click on the view.
TEST_F(ConsoleEndToEnd, AfterAnAlertTypedInputReachesTheConsoleAgain) {
  const unsigned long window = startWithConsole();
  ASSERT_NE(window, 0u);
  const int x = kBandX, y = kBandY;
  // No time is set: "render" says so in an alert.
  xdotool({"type", "--delay", "20", "render view"});
  xdotool({"key", "Return"});
  const unsigned long alert = waitForDialog();
  ASSERT_NE(alert, 0u);
  EXPECT_TRUE(waitUntil([&] {
    return programStderr().find("You must first set a time and camera") != std::string::npos;
  })) << programStderr();
  ASSERT_TRUE(answerDialog(alert));
  // Typed at once, with no click and no focusing by the test: the keys reach
  // the console.
  xdotool({"type", "--delay", "20", "scrn ab"});
  xdotool({"key", "Return"});
  EXPECT_TRUE(waitForOutput("Command: scrn ab \n")) << programStdout();
  EXPECT_TRUE(waitUntil([&] { return fileExists("ab.png"); }));
  pressKeys(window, {"equal"});
  EXPECT_TRUE(waitUntil([&] { return red(window, x, y) == 0; })) << red(window, x, y);
  pressKeys(window, {"Escape"});
  EXPECT_EQ(waitForExit(), 0);
}

// ---- The console's band and text at two screen resolutions ------------------------

namespace {

// The program on a screen of GetParam() dpi.
class ConsoleAtDpi : public mt_test::ProgramFixture, public ::testing::WithParamInterface<int> {
 protected:
  ConsoleAtDpi() { serverDpi_ = GetParam(); }
  struct pixels {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return &rgb[((size_t)y * w + x) * 3]; }
  };
  pixels read(unsigned long window) {
    pixels p;
    p.rgb = windowPixels(window, &p.w, &p.h);
    return p;
  }
  // Yellow of the view's labels and the console's text; yellowish, a label
  // seen through the band.
  static bool yellow(const unsigned char* c) { return c[0] > 150 && c[1] > 150 && c[2] < 100; }
  static bool yellowish(const unsigned char* c) { return c[0] > c[2] + 30 && c[1] > c[2] + 30; }
  // Pixels of the window rows [y0, y1), columns [x0, x1), that pass `test`.
  static int count(const pixels& p, int x0, int x1, int y0, int y1,
                   bool (*test)(const unsigned char*)) {
    int n = 0;
    for (int y = y0; y < y1 && y < p.h; y++)
      for (int x = x0; x < x1 && x < p.w; x++) n += test(p.at(x, y));
    return n;
  }
};

}  // namespace

TEST_P(ConsoleAtDpi, BandHidesTheLabelsAndTheLongestHelpLineFitsTheView) {
  writeMissionPackage("missions/demo/demo.json", "Demo");
  writeConfig("missions/demo/demo.json");
  startProgram();
  const unsigned long window = waitForMainWindow();
  ASSERT_NE(window, 0u);
  // The free view's two hints, in yellow, 40 and 60 rows below the view's
  // top (window rows 60 and 80): under rows 1 and 2 of the console, empty
  // when it opens.
  ASSERT_TRUE(waitUntil([&] { return count(read(window), 0, 400, 42, 84, yellow) > 200; }))
      << "the view's labels are not drawn";

  pressKeys(window, {"equal"});
  ASSERT_TRUE(waitUntil([&] {
    const pixels p = read(window);
    return p.w > 790 && p.h > 60 && p.at(790, 60)[0] > 20 && p.at(790, 60)[0] < 60;
  })) << "the console overlay is not shown";
  const pixels opened = read(window);
  EXPECT_EQ(count(opened, 0, 800, 42, 84, yellowish), 0)
      << "the labels show through the console's band";

  // The longest line of the help, 79 characters, ends inside the view: the
  // rightmost yellow of the band's rows lies short of its right edge.
  xdotool({"type", "--delay", "20", "help vcolor"});
  xdotool({"key", "Return"});
  auto rightmostText = [&](const pixels& p) {
    int right = -1;
    for (int y = 20; y < 225 && y < p.h; y++)
      for (int x = 0; x < p.w; x++)
        if (yellow(p.at(x, y)) && x > right) right = x;
    return right;
  };
  int right = -1;
  EXPECT_TRUE(waitUntil([&] {
    right = rightmostText(read(window));
    return right > 600;
  })) << "the help line is not shown: "
      << right;
  EXPECT_LT(right, 798) << "the help line is cut at the view's right edge";

  // "exit" closes the console; Escape then reaches the view, which quits.
  xdotool({"type", "--delay", "20", "exit"});
  xdotool({"key", "Return"});
  EXPECT_TRUE(waitUntil([&] {
    const pixels p = read(window);
    return p.w > 790 && p.h > 60 && p.at(790, 60)[0] == 0;
  }));
  pressKeys(window, {"Escape"});
  EXPECT_EQ(waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, ConsoleAtDpi, ::testing::Values(75, 96));
