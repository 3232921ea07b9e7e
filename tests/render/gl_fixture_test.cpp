// The GL fixture itself: a window appears, a frame is drawn and read back
// with the right orientation and size.
#include <FL/gl.h>
#include <gtest/gtest.h>

#include "support/gl_window.h"

namespace {

TEST(GlFixture, DrawsAndReadsBackBottomUp) {
  MT_REQUIRE_DISPLAY();
  mt_test::GlTestWindow win(64, 48);
  ASSERT_TRUE(win.ready());
  mt_test::GlImage img = win.drawFrame([] {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 64, 0, 48, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 0, 0);
    glRecti(0, 0, 32, 24);  // lower-left quarter
  });
  ASSERT_EQ(img.w, 64);
  ASSERT_EQ(img.h, 48);
  EXPECT_EQ(img.r(5, 5), 255);
  EXPECT_EQ(img.r(40, 5), 0);
  EXPECT_EQ(img.r(5, 40), 0);
  EXPECT_EQ(win.lastDepth().size(), 64u * 48u);
}

}  // namespace
