#include "app/exits.h"

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include "render/render_globals.h"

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

}  // namespace
