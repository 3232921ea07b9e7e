// The real program on a mission package with the real NEAR kernels, driven
// as a user would under its own X server: "View/Set time " with a typed time
// brings the camera view, a bad time shows the alert and a good time then
// works again, Ctrl+1 / Ctrl+2 switch cameras (the window takes each
// camera's aspect ratio), and an escaped time dialog leaves the scene.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/paths.h"
#include "support/program_fixture.h"
#include "support/real_missions.h"
#include "support/scene_fixtures.h"

namespace {


// Occurrences of `what` in `text`.
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

class SetTimeEndToEnd : public mt_test::ProgramFixture {
 protected:
  unsigned long window = 0;

  void startOnNear() {
    writeFile("near.tm", scene_test::metaKernelText("near_eros"));
    writeFile("missions/near/near.json", scene_test::missionJson(scene_test::kNear, "near.tm"));
    writeConfig("missions/near/near.json");
    startProgram({"debug"});
    window = waitForMainWindow();
  }

  // Waits until the trace holds `n` occurrences of `what`.
  bool waitForTrace(const std::string& what, size_t n) {
    for (int k = 0; k < 600; k++) {
      if (count(programStdout(), what) >= n) return true;
      if (!programRunning()) return false;
      usleep(50000);
    }
    return false;
  }

  // True once no message box (untitled window) is on screen: the dialog of
  // the previous time may stay mapped while the program computes the scene
  // that it asked for, and must not be taken for the next one.
  bool waitForNoDialog() {
    for (int k = 0; k < 200; k++) {
      bool any = false;
      for (unsigned long id : visibleWindows()) any = any || windowName(id).empty();
      if (!any) return true;
      usleep(50000);
    }
    return false;
  }

  // "View/Set time " (key t), the offered text replaced by `time`.
  void typeTime(const std::string& time) {
    ASSERT_TRUE(waitForNoDialog());
    pressKeys(window, {"t"});
    unsigned long dialog = waitForDialog();
    ASSERT_NE(dialog, 0u);
    pressKeys(dialog, {"End", "shift+Home", "BackSpace"});
    xdotool({"type", "--delay", "20", time});
    // The input box gone, a box seen next is the one that follows it.
    answerDialog(dialog);
  }

  int windowHeight() {
    int x, y, w, h;
    return windowGeometry(window, &x, &y, &w, &h) ? h : -1;
  }

  bool waitForHeight(int h) {
    for (int k = 0; k < 200; k++) {
      if (windowHeight() == h) return true;
      usleep(50000);
    }
    return false;
  }
};

TEST_F(SetTimeEndToEnd, CtrlDigitsChooseTheCameraAndItsAspectRatio) {
  startOnNear();
  ASSERT_NE(window, 0u);
  // Ctrl+1: MSI, 537 x 244 pixels; Ctrl+2: the bus camera, 1024 x 1024.
  // The window opens with the first camera's aspect.
  ASSERT_EQ(windowHeight(), 800 * 244 / 537 + 20);
  pressKeys(window, {"ctrl+1"});
  EXPECT_TRUE(waitForHeight(800 * 244 / 537 + 20)) << windowHeight();
  pressKeys(window, {"ctrl+2"});
  EXPECT_TRUE(waitForHeight(800 * 1024 / 1024 + 20)) << windowHeight();
  pressKeys(window, {"ctrl+1"});
  EXPECT_TRUE(waitForHeight(800 * 244 / 537 + 20)) << windowHeight();
  EXPECT_EQ(count(programStdout(), "SPICE INIT"), 0u) << "no time set: no scene computed";
  pressKeys(window, {"Escape"});
  EXPECT_EQ(waitForExit(), 0);
}

TEST_F(SetTimeEndToEnd, SetTimeBadTimeGoodTimeAndTheTwoCameras) {
  startOnNear();
  ASSERT_NE(window, 0u);

  typeTime("2000-02-25T11:40:00");
  ASSERT_TRUE(waitForTrace("Distance S/C - target surface", 1)) << programStdout();
  EXPECT_NE(programStdout().find("Simulating view at 2000-02-25T11:40:00\n"), std::string::npos);

  typeTime("garbage time");
  unsigned long alert = waitForDialog();
  ASSERT_NE(alert, 0u);
  EXPECT_NE(programStderr().find("SPICE errors were detected"), std::string::npos)
      << programStderr();
  ASSERT_TRUE(answerDialog(alert));
  EXPECT_EQ(count(programStdout(), "Distance S/C - target surface"), 1u)
      << "no scene from a time the toolkit cannot read";

  // A time of day alone names no date: the same alert, and the program goes on.
  typeTime("12:00:00");
  alert = waitForDialog();
  ASSERT_NE(alert, 0u) << "the program is gone: " << programStderr();
  ASSERT_TRUE(answerDialog(alert));
  EXPECT_EQ(count(programStdout(), "Distance S/C - target surface"), 1u);

  typeTime("2000-02-25T11:40:30");
  ASSERT_TRUE(waitForTrace("Distance S/C - target surface", 2)) << programStdout();
  EXPECT_NE(programStdout().find("Simulating view at 2000-02-25T11:40:30\n"), std::string::npos);

  // Ctrl+2 and Ctrl+1 recompute the scene through the other camera.
  pressKeys(window, {"ctrl+2"});
  ASSERT_TRUE(waitForTrace("Distance S/C - target surface", 3)) << programStdout();
  EXPECT_TRUE(waitForHeight(800 * 1024 / 1024 + 20)) << windowHeight();
  pressKeys(window, {"ctrl+1"});
  ASSERT_TRUE(waitForTrace("Distance S/C - target surface", 4)) << programStdout();
  EXPECT_TRUE(waitForHeight(800 * 244 / 537 + 20)) << windowHeight();

  pressKeys(window, {"Escape"});
  EXPECT_EQ(waitForExit(), 0);
}

// The time dialog escaped after a time is set leaves the scene of that
// time: "paintfov" typed in the console paints what it painted before.
TEST_F(SetTimeEndToEnd, AnEscapedTimeDialogLeavesTheSceneForPaintfov) {
  startOnNear();
  ASSERT_NE(window, 0u);
  typeTime("2000-02-25T11:40:00");
  ASSERT_TRUE(waitForTrace("Distance S/C - target surface", 1)) << programStdout();

  // "paintfov" in the console (opened with '=', closed by "exit"); the
  // count of its n-th "%i facets in FOV" line.
  auto paintfov = [&](size_t n) {
    EXPECT_TRUE(waitForNoDialog());
    pressKeys(window, {"equal"});
    xdotool({"type", "--delay", "20", "paintfov"});
    xdotool({"key", "Return"});
    xdotool({"type", "--delay", "20", "exit"});
    xdotool({"key", "Return"});
    if (!waitForTrace(" facets in FOV\n", n)) return -1;
    const std::string out = programStdout();
    size_t at = std::string::npos;
    for (size_t k = 0; k < n; k++) at = out.find(" facets in FOV\n", at == std::string::npos ? 0 : at + 1);
    const size_t start = out.rfind('\n', at);
    return std::atoi(out.c_str() + start + 1);
  };
  const int before = paintfov(1);
  EXPECT_GT(before, 1000) << programStdout();

  ASSERT_TRUE(waitForNoDialog());
  pressKeys(window, {"t"});
  const unsigned long dialog = waitForDialog();
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(answerDialog(dialog, {"Escape"}));
  EXPECT_EQ(paintfov(2), before) << programStdout();

  pressKeys(window, {"Escape"});
  EXPECT_EQ(waitForExit(), 0);
}

}  // namespace
