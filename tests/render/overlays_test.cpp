// Overlays read back from a real 800 x 800 GL window: colour bar place, cells
// and tick labels, progress bar fractions, and the guards for narrow bars.
#include "render/overlays.h"

#include <FL/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "render/colors.h"
#include "render/render_globals.h"
#include "support/gl_window.h"
#include "support/process_state.h"

namespace {

void clearBlack() {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

class Overlays : public ::testing::Test {
 protected:
  void SetUp() override {
    mt_test::resetProcessState();
    if (!mt_test::haveDisplay()) GTEST_FAIL() << "no X display";
    win_ = new mt_test::GlTestWindow(800, 800);
    ASSERT_TRUE(win_->ready());
  }
  void TearDown() override {
    if (win_) {
      win_->hide();
      delete win_;
    }
    mt_test::resetProcessState();
  }
  mt_test::GlTestWindow* win_ = nullptr;
};

TEST(ColorBarPlace, TheBarAndItsLabelsStayInsideWideViews) {
  // W, H, expected top y (from the bottom edge). The title is drawn 60 pixels
  // below the top of the bar, so a top under about 70 loses it.
  struct Case {
    int W, H, y;
  } cases[] = {
      {800, 800, 100},  // square: the bar's own place
      {800, 1200, 225},  // taller than wide: further up
      {800, 363, 100},  // a 537 x 244 camera: would be 20, half below the edge
      {1024, 256, 100},
      {800, 60, 60},  // a view lower than the bar's place: at its top
  };
  for (const Case& c : cases) {
    int x = 0, y = 0;
    currentColorBarPlace(c.W, c.H, &x, &y);
    EXPECT_EQ(x, c.W / 2 - 180) << c.W << "x" << c.H;
    EXPECT_EQ(y, c.y) << c.W << "x" << c.H;
  }
}

TEST_F(Overlays, CurrentColorBarPlaceAndCellsFor800x800) {
  int x, y;
  currentColorBarPlace(800, 800, &x, &y);
  EXPECT_EQ(x, 220);
  EXPECT_EQ(y, 100);

  _showElevation = true;
  _lowBoundary = 0;
  _highBoundary = 6;
  mt_test::GlImage img = win_->drawFrame([] {
    clearBlack();
    drawCurrentColorBar();
  });
  // 36 cells of 10 pixels between x 220 and 580, y 70 to 100.
  for (int t = 0; t < 36; ++t) {
    rgbColor c = cmap2rgb(8, (float)t, 0, 36);
    const int px = 225 + 10 * t, py = 85;
    EXPECT_NEAR(img.r(px, py), c.r, 1) << "cell " << t;
    EXPECT_NEAR(img.g(px, py), c.g, 1) << "cell " << t;
    EXPECT_NEAR(img.b(px, py), c.b, 1) << "cell " << t;
  }
  // Nothing left, right or above the bar.
  for (auto p : {std::pair<int, int>{210, 85}, {590, 85}, {400, 110}, {400, 300}}) {
    EXPECT_EQ(img.r(p.first, p.second) + img.g(p.first, p.second) + img.b(p.first, p.second), 0)
        << p.first << "," << p.second;
  }
  // Tick labels drawn in white below the bar, around each tick's x.
  for (int k = 215; k <= 575; k += 60) {
    int lit = 0;
    for (int yy = 50; yy < 70; ++yy)
      for (int xx = k; xx < k + 40 && xx < 800; ++xx) lit += img.r(xx, yy) > 128;
    EXPECT_GT(lit, 10) << "no label text near x " << k;
  }
  // The title line below the labels.
  int titleLit = 0;
  for (int yy = 35; yy < 52; ++yy)
    for (int xx = 220; xx < 580; ++xx) titleLit += img.r(xx, yy) > 128;
  EXPECT_GT(titleLit, 50);
}

TEST_F(Overlays, TickLabelsPerMode) {
  struct Case {
    bool elevation, gravity, arrows, slopes;
    int colormap;
    float low, high;
    const char* first;
    const char* second;
    const char* last;
  };
  const Case cases[] = {
      {true, false, false, false, 8, 0, 6, "0.000", "1.000", "6.000"},
      {false, true, false, false, 8, 0.1f, 0.5f, "0.100", "0.167", "0.500"},
      {false, false, true, false, 8, 0.1f, 0.5f, "0.1", "0.2", "0.5"},
      {false, false, false, true, 1, 0, 60, "60.0", "50.0", "0.0"},  // grey slopes read downwards
      {false, false, false, true, 8, 0, 60, "0.0", "10.0", "60.0"},
      {false, false, false, false, 8, 3, 3, "3.0", "3.0", "3.0"},  // low = high
  };
  for (const Case& c : cases) {
    mt_test::resetProcessState();
    _showElevation = c.elevation;
    _showGravity = c.gravity;
    _showGravityArrows = c.arrows;
    _showSlopes = c.slopes;
    colorBarTick ticks[16];
    int n = colorBarTicks(220, 360, c.low, c.high, c.colormap, ticks, 16);
    ASSERT_EQ(n, 7);
    for (int i = 0; i < n; ++i) EXPECT_EQ(ticks[i].x, 215 + 60 * i);
    EXPECT_STREQ(ticks[0].text, c.first);
    EXPECT_STREQ(ticks[1].text, c.second);
    EXPECT_STREQ(ticks[6].text, c.last);
  }
}

TEST_F(Overlays, CurrentBarTitleAndRangeByMode) {
  const char* title;
  float low, high;
  EXPECT_FALSE(currentColorBarSpec(&title, &low, &high));
  _lowBoundary = 1e-4f;
  _highBoundary = 5e-4f;
  _showGravityArrows = true;
  ASSERT_TRUE(currentColorBarSpec(&title, &low, &high));
  EXPECT_STREQ(title, "Gravity (10^-3 m.s^-2)");
  EXPECT_FLOAT_EQ(low, 0.1f);
  _showElevation = true;  // wins over gravity
  ASSERT_TRUE(currentColorBarSpec(&title, &low, &high));
  EXPECT_STREQ(title, "Distance from center (km)");
  mt_test::resetProcessState();
  _showAngle = 3;
  ASSERT_TRUE(currentColorBarSpec(&title, &low, &high));
  EXPECT_STREQ(title, "Phase angle (degrees)");
  mt_test::resetProcessState();
  _showUserData = true;
  ASSERT_TRUE(currentColorBarSpec(&title, &low, &high));
  EXPECT_STREQ(title, "");
}

TEST_F(Overlays, NarrowColorBarEnds) {
  // Narrower than 36 pixels: the cells still advance; a zero width draws no ticks.
  mt_test::GlImage img = win_->drawFrame([] {
    clearBlack();
    drawColorBar(100, 200, 10, 20, 0, 1, "t", 8);
    drawColorBar(300, 200, 0, 20, 0, 1, "", 8);
  });
  int frame = 0;  // the bar's frame is drawn, so the cell loop ended
  for (int y = 178; y <= 202; ++y)
    for (int x = 98; x <= 112; ++x) frame += img.r(x, y) > 128;
  EXPECT_GT(frame, 10);
  colorBarTick ticks[8];
  EXPECT_EQ(colorBarTicks(100, 0, 0, 1, 8, ticks, 8), 0);
  EXPECT_EQ(colorBarTicks(100, 3, 0, 1, 8, ticks, 8), 4);
}

TEST_F(Overlays, ProgressBarFractions) {
  struct Case {
    float p, p2;
    int greyFrom, greyTo, yellowTo;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0},
      {0.5f, 0, 0, 400, 0},
      {1, 0, 0, 800, 0},
      {0.5f, 0.25f, 200, 400, 200},
      {0, 1, 0, 0, 800},
  };
  for (const Case& c : cases) {
    _progressBar.progress = c.p;
    _progressBar.progress2 = c.p2;
    mt_test::GlImage img = win_->drawFrame([] {
      clearBlack();
      drawProgressBar();
    });
    for (int x = 2; x < 800; x += 7) {
      int expectR = 0, expectB = 0;
      if (x < c.yellowTo) {
        expectR = 255;
      } else if (x >= c.greyFrom && x < c.greyTo) {
        expectR = 77;
        expectB = 77;
      }
      ASSERT_NEAR(img.r(x, 10), expectR, 1) << c.p << "/" << c.p2 << " at x " << x;
      ASSERT_NEAR(img.b(x, 10), expectB, 1) << c.p << "/" << c.p2 << " at x " << x;
      ASSERT_EQ(img.r(x, 25), 0);  // 20 pixels high
    }
  }
}

TEST_F(Overlays, FrameRateAtTopRight) {
  mt_test::GlImage img = win_->drawFrame([] {
    clearBlack();
    drawFPS(7);
  });
  int lit = 0, elsewhere = 0;
  for (int y = 770; y < 800; ++y)
    for (int x = 700; x < 800; ++x) lit += img.r(x, y) > 128 && img.b(x, y) < 64;
  for (int y = 0; y < 700; y += 3)
    for (int x = 0; x < 800; x += 3) elsewhere += img.r(x, y) > 0;
  EXPECT_GT(lit, 20);
  EXPECT_EQ(elsewhere, 0);
}

}  // namespace
