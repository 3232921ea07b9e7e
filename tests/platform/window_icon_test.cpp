#include "platform/window_icon.h"

#include <FL/Fl_RGB_Image.H>
#include <gtest/gtest.h>

#include "support/gl_window.h"

namespace {

TEST(WindowIcon, CompiledImageIsA32PixelSquareTransparentOutsideItsDisc) {
  // The toolkit parses the pixmap's colours through the X server and opens
  // the display for it, ending the process on a refused connection: open it
  // first, with retries.
  MT_REQUIRE_DISPLAY();
  const Fl_RGB_Image* icon = windowIconImage();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->w(), 32);
  EXPECT_EQ(icon->h(), 32);
  ASSERT_EQ(icon->d(), 4);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(icon->data()[0]);
  auto alpha = [&](int x, int y) { return p[(y * 32 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(31, 31), 0);
  EXPECT_EQ(alpha(16, 16), 255);
  EXPECT_EQ(windowIconImage(), icon);  // decoded once
}

}  // namespace
