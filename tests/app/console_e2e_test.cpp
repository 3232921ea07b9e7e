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
  std::pair<int, int> pngSize(const std::string& rel) {
    if (!fileExists(rel)) return {0, 0};
    const std::string png = readFile(rel);
    if (png.size() < 24) return {0, 0};
    auto be = [&](size_t at) {
      return (int)(((unsigned char)png[at] << 24) | ((unsigned char)png[at + 1] << 16) |
                   ((unsigned char)png[at + 2] << 8) | (unsigned char)png[at + 3]);
    };
    return {be(16), be(20)};
  }
  bool waitForOutput(const std::string& text) {
    return waitUntil([&] { return programStdout().find(text) != std::string::npos; });
  }
};

}  // namespace

TEST_F(ConsoleEndToEnd, TypedCommandAndScriptRunAsAUserDoes) {
  writeMissionPackage("missions/demo/demo.json", "Demo");
  writeConfig("missions/demo/demo.json");
  writeFile("s.txt", "; a script\nzoom 2\nscrn fromscript 96\nexit\n");
  startProgram();
  const unsigned long window = waitForMainWindow();
  ASSERT_NE(window, 0u);
  // A corner of the view's top band (menu bar 20 rows, then the view): black
  // background until the console darkens it to grey.
  const int x = 790, y = 60;
  ASSERT_TRUE(waitUntil([&] { return red(window, x, y) == 0; })) << red(window, x, y);

  pressKeys(window, {"equal"});
  EXPECT_TRUE(waitUntil([&] { return red(window, x, y) > 20 && red(window, x, y) < 60; }))
      << "the console overlay is not shown: " << red(window, x, y);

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
