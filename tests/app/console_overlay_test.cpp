// The console overlay drawn into a real GL window and read back.
#include <FL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "app/app_globals.h"
#include "app/console_buffer.h"
#include "app/console_overlay.h"
#include "render/render_globals.h"
#include "support/gl_window.h"

namespace {

bool isYellow(const mt_test::GlImage& img, int x, int y) {
  return img.r(x, y) > 150 && img.g(x, y) > 150 && img.b(x, y) < 100;
}
// Yellow pixels in the rows [y0, y1) from the bottom.
int yellowIn(const mt_test::GlImage& img, int y0, int y1) {
  int n = 0;
  for (int y = y0; y < y1; y++)
    for (int x = 0; x < img.w; x++) n += isYellow(img, x, y);
  return n;
}

mt_test::GlImage drawOverlay(mt_test::GlTestWindow& win) {
  return win.drawFrame([] {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    console_draw();
  });
}

TEST(ConsoleOverlay, DarkensTheTop205RowsAndDrawsTheRows) {
  MT_REQUIRE_DISPLAY();
  _GL_Box = nullptr;  // the viewport's size
  mt_test::GlTestWindow win(400, 800);
  ASSERT_TRUE(win.ready());
  console_init();
  for (int i = 0; i < 9; i++) _console[i][0] = '\0';
  std::strcpy(_console[9], "> zoom 2");
  const mt_test::GlImage img = drawOverlay(win);
  const int h = 800;
  // The darkened band: 0.2 grey at 0.95 over black (nearly opaque, so that
  // the view's labels beneath it do not show through its text).
  EXPECT_NEAR(img.r(390, h - 50), 48, 3);
  EXPECT_NEAR(img.b(390, h - 50), 48, 3);
  EXPECT_NEAR(img.r(390, h - 204), 48, 3);
  // The line under it, and nothing below.
  // (on the row just below or at y = h - 205, as GL rasterises the line)
  EXPECT_NEAR(std::max(img.g(390, h - 205), img.g(390, h - 206)), 204, 3);
  EXPECT_EQ(img.r(390, h - 210), 0);
  EXPECT_EQ(img.r(200, 100), 0);
  // The input row's text sits on y = 600 (at a view of 800 rows): yellow just
  // above that baseline, none in the empty rows above.
  EXPECT_GT(yellowIn(img, 598, 616), 20);
  EXPECT_EQ(yellowIn(img, 620, h), 0);
  EXPECT_EQ(yellowIn(img, 0, 596), 0);
  // Depth test on again afterwards.
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

TEST(ConsoleOverlay, RowZeroAtTheTop) {
  MT_REQUIRE_DISPLAY();
  _GL_Box = nullptr;
  mt_test::GlTestWindow win(400, 300);
  ASSERT_TRUE(win.ready());
  for (int i = 0; i < 10; i++) _console[i][0] = '\0';
  std::strcpy(_console[0], "; top");
  const mt_test::GlImage img = drawOverlay(win);
  EXPECT_GT(yellowIn(img, 280, 296), 10);  // baseline at h - 20
  EXPECT_EQ(yellowIn(img, 0, 276), 0);
  EXPECT_NEAR(std::max(img.g(10, 300 - 205), img.g(10, 300 - 206)), 204, 3);
}

}  // namespace
