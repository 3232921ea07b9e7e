#include "app/exits.h"

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/Fl_Window.H>
#include <FL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "app/app_globals.h"
#include "render/render_globals.h"
#include "scene/event_check.h"

namespace {

TEST(FrameRateTimer, FramesOfAQuarterSecondBecomeFramesPerSecond) {
  const int cases[][2] = {{15, 60}, {0, 0}, {1, 4}, {250, 1000}};
  for (const auto& c : cases) {
    _frameCount = c[0];
    cb_resetFrameCount(nullptr);
    EXPECT_EQ(_fps, c[1]) << c[0] << " frames";
    EXPECT_EQ(_frameCount, 0);
    EXPECT_TRUE(Fl::has_timeout(cb_resetFrameCount, nullptr));  // re-armed
    Fl::remove_timeout(cb_resetFrameCount, nullptr);
  }
}

// A GL window that has drawn (so the driver runs its threads) and a second
// window, as the program has them while the user quits.
class DrawnGlWindow : public Fl_Gl_Window {
 public:
  DrawnGlWindow() : Fl_Gl_Window(0, 0, 200, 150, "view") {}
  void draw() override {
    glClearColor(0.2f, 0.3f, 0.4f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
};

// Held for the whole process, as the program holds its windows.
DrawnGlWindow* view = nullptr;
Fl_Window* other = nullptr;

void showWindows() {
  view = new DrawnGlWindow;
  view->end();
  view->show();
  other = new Fl_Window(220, 0, 100, 80, "other");
  other->end();
  other->show();
  for (int i = 0; i < 50 && !view->valid(); ++i) Fl::wait(0.05);
}

// Quitting from the main loop closes every window, and the main loop then
// returns 0 instead of the process ending inside the callback with the GL
// driver's threads still running.
TEST(QuitDeathTest, FromTheMainLoopEveryWindowClosesAndTheLoopReturns) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* what;
    void (*quit)();
  } cases[] = {
      {"File/Exit", [] { cb_quit(nullptr, nullptr); }},
      {"the window's close request", [] { cb_window_callback(nullptr, nullptr); }},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          _isConsoleActive = false;
          showWindows();
          c.quit();
          const bool noWindow = Fl::first_window() == nullptr;
          const int status = Fl::run();
          std::fprintf(stderr, "returned: %s, loop %d\n", noWindow ? "no window" : "windows left", status);
          std::exit(3);
        },
        ::testing::ExitedWithCode(3), "returned: no window, loop 0")
        << c.what;
  }
}

// From inside long work below an event check (a sequence, a gravity
// computation) there is nothing to return to: the process ends with 0.
TEST(QuitDeathTest, FromInsideLongWorkTheProcessEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        _isConsoleActive = false;
        showWindows();
        Fl::add_timeout(0.0, [](void*) { cb_quit(nullptr, nullptr); });
        for (int i = 0; i < 100; ++i) checkEvents();
        std::fprintf(stderr, "the work went on\n");
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
