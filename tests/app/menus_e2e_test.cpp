// The menus, keys and mouse of the real program under its own X server,
// driven with xdotool as a user would: shortcuts, a menu opened with the
// mouse and walked with the keys, a right-click pick, the wheel; the effects
// read back from standard output, the message boxes and the window's pixels.
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/program_fixture.h"

namespace {

class MenusEndToEnd : public mt_test::ProgramFixture {
 protected:
  // Starts the program on a one-object mission and waits for its window.
  unsigned long start() {
    writeMissionPackage("missions/demo/demo.json", "Demo");
    writeConfig("missions/demo/demo.json");
    startProgram();
    return waitForMainWindow();
  }
  // Waits until standard output holds `text` at least `count` times.
  bool waitForOutput(const std::string& text, int count = 1) {
    return waitUntil([&] { return occurrences(programStdout(), text) >= count; });
  }
  static int occurrences(const std::string& s, const std::string& text) {
    int n = 0;
    for (size_t p = s.find(text); p != std::string::npos; p = s.find(text, p + 1)) n++;
    return n;
  }
  // Lit pixels in the middle of the view (window rows 220..619, columns
  // 200..599), where the body is drawn.
  long litPixels(unsigned long window) {
    int w, h;
    std::vector<unsigned char> rgb = windowPixels(window, &w, &h);
    long n = 0;
    for (int y = 220; y < 620 && y < h; y++)
      for (int x = 200; x < 600 && x < w; x++) {
        const unsigned char* p = &rgb[((size_t)y * w + x) * 3];
        n += p[0] + p[1] + p[2] > 60;
      }
    return n;
  }
  // The middle of the view as above, pixel by pixel.
  std::vector<unsigned char> viewPixels(unsigned long window) {
    int w, h;
    std::vector<unsigned char> rgb = windowPixels(window, &w, &h), out;
    for (int y = 220; y < 620 && y < h; y++)
      for (int x = 200; x < 600 && x < w; x++)
        out.insert(out.end(), &rgb[((size_t)y * w + x) * 3], &rgb[((size_t)y * w + x) * 3] + 3);
    return out;
  }
  std::set<unsigned long> untitledWindows() {
    std::set<unsigned long> out;
    for (unsigned long id : visibleWindows())
      if (windowName(id).empty()) out.insert(id);
    return out;
  }
  // Keys to the focused window, one xdotool call each.
  void keys(const std::vector<std::string>& names) {
    for (const std::string& k : names) xdotool({"key", k});
  }
};

}  // namespace

TEST_F(MenusEndToEnd, ShortcutsPickAndWheelAsAUserDrivesThem) {
  const unsigned long window = start();
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(waitUntil([&] { return litPixels(window) > 1000; })) << "the body is not drawn";

  // Shortcuts of toggle rows: elevation colouring on and off, shadows off.
  pressKeys(window, {"e"});
  EXPECT_TRUE(waitForOutput("cmap boundaries: ")) << programStdout();
  pressKeys(window, {"e", "0"});
  EXPECT_TRUE(waitForOutput("cmap boundaries: ", 2));
  EXPECT_TRUE(waitForOutput("Rendering options: shading only\n")) << programStdout();

  // A right click on the body (view pixel (430, 380)) picks a facet of it.
  xdotool({"mousemove", "--window", std::to_string(window), "430", "400"});
  xdotool({"click", "3"});
  EXPECT_TRUE(waitForOutput("  Facet: ")) << programStdout();
  EXPECT_NE(programStdout().find("Clicked on "), std::string::npos);

  // Three wheel steps towards the user: zoom 0.7, the body shrinks.
  const long before = litPixels(window);
  for (int k = 0; k < 3; k++) xdotool({"click", "5"});
  EXPECT_TRUE(waitUntil([&] { return litPixels(window) < before * 0.7; }))
      << before << " -> " << litPixels(window);

  // A left drag turns the free view: the picture changes.
  const std::vector<unsigned char> still = viewPixels(window);
  const std::string id = std::to_string(window);
  xdotool({"mousemove", "--window", id, "400", "420"});
  xdotool({"mousedown", "1"});
  for (int x = 420; x <= 520; x += 20) xdotool({"mousemove", "--window", id, std::to_string(x), "440"});
  xdotool({"mouseup", "1"});
  EXPECT_TRUE(waitUntil([&] { return viewPixels(window) != still; })) << "the drag did not turn the view";

  pressKeys(window, {"Escape"});
  EXPECT_EQ(waitForExit(), 0);
}

TEST_F(MenusEndToEnd, ViewMenuOpenedWithTheMouseAndItsShortcutReachSetTime) {
  const unsigned long window = start();
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(waitForUntitledWindowCount([](size_t n) { return n == 0; }));

  // "File" with the mouse, then Right to "View": wait for each menu window.
  xdotool({"windowfocus", "--sync", std::to_string(window)});
  click(window, 15, 10);
  ASSERT_TRUE(waitForUntitledWindows(2)) << "the File menu did not open";
  ASSERT_TRUE(waitForKeyboardGrab(true)) << "the File menu does not take the keys";
  const std::set<unsigned long> fileMenu = untitledWindows();
  keys({"Right"});
  ASSERT_TRUE(waitUntil([&] {
    for (unsigned long id : untitledWindows())
      if (!fileMenu.count(id)) return true;
    return false;
  })) << "the View menu did not open";
  // Its first row, "Set time ": without a meta-kernel it says so.
  keys({"Down", "Return"});
  ASSERT_NE(waitForDialog(), 0u);
  EXPECT_TRUE(waitUntil([&] {
    return programStderr().find("You must load a SPICE meta kernel first.") != std::string::npos;
  })) << programStderr();
  answerMessageBoxesUntilNoneShown();

  // The same row through its shortcut t, once no menu holds the keyboard. A
  // key pressed while the toolkit is still leaving the message box may go to
  // it: press again until the message shows.
  ASSERT_TRUE(waitForKeyboardGrab(false));
  auto secondMessage = [&] {
    return occurrences(programStderr(), "You must load a SPICE meta kernel first.") >= 2;
  };
  for (int attempt = 0; attempt < 5 && !secondMessage(); attempt++) {
    pressKeys(window, {"t"});
    waitUntil(secondMessage, kWait / 5);
  }
  EXPECT_TRUE(secondMessage()) << programStderr();
  answerMessageBoxesUntilNoneShown();

  pressKeys(window, {"Escape"});
  EXPECT_EQ(waitForExit(), 0);
}
