// Screenshots and the depth image: the plain parts (grey levels, paths, size
// checks), then real views under Xvfb whose PNG files are decoded again and
// compared with what the view shows.
#include "render/screenshot.h"

#include <FL/Fl.H>
#include <FL/gl.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "render/opengl_box.h"
#include "render/render_globals.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"
#include "support/gl_window.h"
#include "support/process_state.h"
#include "support/temp_dir.h"
#include "support/view_window.h"
#include "support/write_limit.h"

namespace {

// ---- Grey levels of the depth image ------------------------------------------------

struct depthCase {
  const char* what;
  std::vector<float> depth;
  std::vector<int> grey;
};

TEST(DepthToGrey, TableOfViews) {
  // Background depth 1 maps to 255, and covered depths stretch from their own minimum (0) to
  // maximum (254). For example, with 0.25 to 0.75, 0.375 gives 254 * 0.25 = 63.5, which truncates
  // to 63. A single covered depth gives 0 everywhere, with no zero span to divide by.
  const depthCase cases[] = {
      {"only background", {1, 1, 1, 1}, {255, 255, 255, 255}},
      {"every pixel covered", {0.25f, 0.75f, 0.5f, 0.375f}, {0, 254, 127, 63}},
      {"covered and background", {0.5f, 1, 0.75f, 1}, {0, 255, 254, 255}},
      {"one depth for every covered pixel", {0.5f, 0.5f, 1, 0.5f}, {0, 0, 255, 0}},
  };
  for (const depthCase& c : cases) {
    std::vector<unsigned char> grey(c.depth.size());
    // The output buffer must already hold one byte per depth value.
    depthToGrey(c.depth.data(), c.depth.size(), grey.data());
    for (size_t i = 0; i < grey.size(); ++i) EXPECT_EQ(grey[i], c.grey[i]) << c.what << " pixel " << i;
  }
}

// ---- Paths and sizes ----------------------------------------------------------------

TEST(ScreenshotPath, PrefixNameAndExtensionOrRefused) {
  // A 32-byte buffer makes the length limit testable: the path is the prefix, the name and ".png"
  // joined directly.
  char out[32];
  EXPECT_TRUE(screenshotPath("", "a", out, sizeof out));
  EXPECT_STREQ(out, "a.png");
  EXPECT_TRUE(screenshotPath("work/", "shots/b", out, sizeof out));
  EXPECT_STREQ(out, "work/shots/b.png");
  const std::string longName(40, 'x');
  EXPECT_FALSE(screenshotPath("", longName.c_str(), out, sizeof out));
  // 28 characters plus ".png" and the terminator need 33 bytes, one more than the buffer holds.
  EXPECT_FALSE(screenshotPath("", std::string(28, 'y').c_str(), out, sizeof out));
  EXPECT_TRUE(screenshotPath("", std::string(27, 'y').c_str(), out, sizeof out));  // 27 + 4 + NUL = 32
}

// Width 0 asks for the view's own size, so any height passes. Otherwise both sides must lie
// between 1 and the limit passed, 4096 here.
TEST(ScreenshotSize, RequestedSizesAllowedOrRefused) {
  struct sizeCase {
    int w, h;
    bool allowed;
  } cases[] = {
      {0, 0, true}, {0, 50, true}, {0, -3, true},  // the view's size: height unused
      {400, 300, true}, {4096, 4096, true},       {-1, 300, false}, {400, 0, false},
      {400, -2, false}, {4097, 10, false},        {10, 5000, false},
  };
  for (const sizeCase& c : cases) {
    std::string why;
    EXPECT_EQ(screenshotSizeAllowed(c.w, c.h, 4096, &why), c.allowed) << c.w << " x " << c.h;
    // A null reason pointer must give the same verdict.
    EXPECT_EQ(screenshotSizeAllowed(c.w, c.h, 4096, nullptr), c.allowed) << "without a reason";
    if (!c.allowed) {
      EXPECT_NE(why, "");
    }
  }
}

TEST(ScreenshotFolders, MissingFoldersAreCreatedAFileInTheWayIsNot) {
  mt_test::tempDir dir("shots");
  ASSERT_FALSE(dir.path().empty());
  // Every missing folder on the way is created, but not the last component; the probe file can
  // then be opened inside "deeper".
  EXPECT_TRUE(makeParentDirectories((dir / "screenshots/deeper/a.png").c_str()));
  FILE* f = fopen((dir / "screenshots/deeper/probe").c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  ASSERT_TRUE(dir.write("plain", "x"));
  // A regular file named like a folder in the path makes the call fail.
  EXPECT_FALSE(makeParentDirectories((dir / "plain/a.png").c_str()));
}

// ---- Real views ----------------------------------------------------------------------

// The map hook draws this known picture: four quadrants red (lower left),
// green (lower right), blue (upper left), white (upper right), in window
// pixels, and a yellow pixel column at x = 0.
void quadrants(int) {
  // The projection is set in window pixels so that each rectangle lands on exact pixel edges.
  int W = _GL_Box->w(), H = _GL_Box->h();
  glViewport(0, 0, W, H);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, W, 0, H, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Depth testing is off so that later rectangles overwrite earlier ones regardless of depth. It
  // is turned back on at the end for the drawing that follows.
  glDisable(GL_DEPTH_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  auto rect = [](float x0, float y0, float x1, float y1) { glRectf(x0, y0, x1, y1); };
  glColor3f(1, 0, 0);
  rect(0, 0, W / 2, H / 2);
  glColor3f(0, 1, 0);
  rect(W / 2, 0, W, H / 2);
  glColor3f(0, 0, 1);
  rect(0, H / 2, W / 2, H);
  glColor3f(1, 1, 1);
  rect(W / 2, H / 2, W, H);
  glColor3f(1, 1, 0);
  // A one-pixel yellow column is drawn last over the red and blue halves. Any padding or misread
  // row length would shift it away from x = 0.
  rect(0, 0, 1, H);
  glEnable(GL_DEPTH_TEST);
}

struct decodedPng {
  int w = 0, h = 0, channels = 0;
  std::vector<unsigned char> pixels;  // rows from the top
  const unsigned char* at(int x, int y) const { return &pixels[(size_t)channels * ((size_t)y * w + x)]; }
};

bool decode(const std::string& path, decodedPng* out) {
  int w, h, n;
  // Asking for 0 channels keeps the file's own channel count. The data is copied, then freed.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 0);
  if (!data) return false;
  out->w = w;
  out->h = h;
  out->channels = n;
  out->pixels.assign(data, data + (size_t)w * h * n);
  stbi_image_free(data);
  return true;
}

class ScreenshotView : public ::testing::Test {
 protected:
  // State is reset before the hooks are set and the view is opened, so that the first frame
  // already draws the quadrants.
  void open(int w, int h) {
    if (!mt_test::haveDisplay()) GTEST_FAIL() << "no X display";
    mt_test::resetProcessState();
    _isFirstRender = false;
    _showMap = true;
    _mapType = 1;
    _viewHooks.drawMap = quadrants;
    ASSERT_TRUE(view_.open(w, h));
    ASSERT_FALSE(dir_.path().empty());
    // The working directory needs its trailing slash because the screenshot path joins the prefix
    // and the name directly.
    snprintf(_workingDir, sizeof _workingDir, "%s/", dir_.path().c_str());
  }
  void TearDown() override {
    view_.close();
    mt_test::resetProcessState();
  }
  mt_test::viewWindow view_;
  mt_test::tempDir dir_{"screenshot"};
};

void expectColour(const decodedPng& png, int x, int y, int r, int g, int b, const char* what) {
  const unsigned char* p = png.at(x, y);
  EXPECT_NEAR(p[0], r, 2) << what << " at " << x << ", " << y;
  EXPECT_NEAR(p[1], g, 2) << what << " at " << x << ", " << y;
  EXPECT_NEAR(p[2], b, 2) << what << " at " << x << ", " << y;
}

// An odd width makes each RGB row 2403 bytes, which is not a multiple of OpenGL's default pack
// alignment of 4.
TEST_F(ScreenshotView, OddWidthViewIsSavedNeitherShearedNorFlipped) {
  open(801, 600);
  std::string why;
  // Between frames: the screenshot draws a fresh frame and reads it before any swap.
  ASSERT_TRUE(saveScreenshot("screenshots/odd", 0, 0, &why)) << why;
  decodedPng png;
  ASSERT_TRUE(decode(dir_ / "screenshots/odd.png", &png));
  ASSERT_EQ(png.w, 801);
  ASSERT_EQ(png.h, 600);
  EXPECT_EQ(png.channels, 3);
  // Top row of the file = top of the window (blue left, white right).
  expectColour(png, 10, 10, 0, 0, 255, "upper left");
  expectColour(png, 790, 10, 255, 255, 255, "upper right");
  expectColour(png, 10, 590, 255, 0, 0, "lower left");
  expectColour(png, 790, 590, 0, 255, 0, "lower right");
  // Rows read tightly packed: the yellow column stays at x = 0 on every row.
  for (int y = 0; y < 600; y += 37) {
    expectColour(png, 0, y, 255, 255, 0, "yellow column");
    const unsigned char* p = png.at(1, y);
    EXPECT_FALSE(p[0] > 200 && p[1] > 200 && p[2] < 50) << "column 1 yellow too, row " << y;
  }
}

TEST_F(ScreenshotView, RequestedSizeIsTheViewSqueezedAndZeroWidthMeansTheView) {
  open(800, 800);
  std::string why;
  // Scaled to 400 x 300, each quadrant's centre lies at a quarter or three quarters of each side.
  ASSERT_TRUE(saveScreenshot("a", 400, 300, &why)) << why;
  decodedPng png;
  ASSERT_TRUE(decode(dir_ / "a.png", &png));
  ASSERT_EQ(png.w, 400);
  ASSERT_EQ(png.h, 300);
  expectColour(png, 100, 75, 0, 0, 255, "upper left");
  expectColour(png, 300, 75, 255, 255, 255, "upper right");
  expectColour(png, 100, 225, 255, 0, 0, "lower left");
  expectColour(png, 300, 225, 0, 255, 0, "lower right");

  // A width of 0 takes the view's 800 x 800, and the height of 50 is ignored.
  ASSERT_TRUE(saveScreenshot("b", 0, 50, &why)) << why;
  decodedPng full;
  ASSERT_TRUE(decode(dir_ / "b.png", &full));
  EXPECT_EQ(full.w, 800);
  EXPECT_EQ(full.h, 800);
}

TEST_F(ScreenshotView, BadRequestsWriteNothingAndSayWhy) {
  open(200, 100);
  std::string why;
  const std::string tooLong(1100, 'n');
  struct badCase {
    std::string name;
    int w, h;
  } cases[] = {{tooLong, 0, 0}, {"neg", -5, 10}, {"zero", 10, 0}, {"huge", 1 << 20, 10}};
  for (const badCase& c : cases) {
    why.clear();
    EXPECT_FALSE(saveScreenshot(c.name.c_str(), c.w, c.h, &why)) << c.name;
    EXPECT_NE(why, "") << c.name;
    EXPECT_NE(access((dir_ / (c.name + ".png")).c_str(), F_OK), 0) << c.name;
  }
  // A folder that is a file: the write fails and says so.
  ASSERT_TRUE(dir_.write("blocked", "x"));
  why.clear();
  // "blocked" is a regular file, so its folder cannot be made, and the reason names it.
  EXPECT_FALSE(saveScreenshot("blocked/shot", 0, 0, &why));
  EXPECT_NE(why.find("blocked"), std::string::npos) << why;
}

// The dialog hooks are plain function pointers, so the scripted answer and the recorded texts live
// in globals; a null answer acts as a cancelled input.
const char* g_answer = nullptr;
std::string g_message, g_alert;
const char* answerInput(const char*, const char*) { return g_answer; }
void recordMessage(const char* t) { g_message = t; }
void recordAlert(const char* t) { g_alert = t; }

TEST_F(ScreenshotView, ExportMenuSaysSavedOnlyWhenTheFileWasWritten) {
  open(300, 200);
  sceneDialogs saved = _sceneDialogs;
  _sceneDialogs.input = answerInput;
  _sceneDialogs.message = recordMessage;
  _sceneDialogs.alert = recordAlert;
  ASSERT_TRUE(dir_.write("blocked", "x"));
  struct menuCase {
    const char* answer;
    bool written;
  } cases[] = {{"view", true}, {"blocked/view", false}, {nullptr, false}};
  for (const menuCase& c : cases) {
    g_answer = c.answer;
    g_message.clear();
    g_alert.clear();
    cb_exportView(nullptr, nullptr);
    if (c.written) {
      EXPECT_EQ(g_message, std::string("screenshot saved as ") + c.answer + ".png");
      EXPECT_TRUE(g_alert.empty());
      decodedPng png;
      EXPECT_TRUE(decode(dir_ / (std::string(c.answer) + ".png"), &png));
    } else {
      EXPECT_TRUE(g_message.empty()) << (c.answer ? c.answer : "cancelled");
      EXPECT_EQ(g_alert.empty(), c.answer == nullptr);
    }
  }
  _sceneDialogs = saved;
}

// The depth image of a view with a slanted quad over the middle of the window
// and background around it.
void slantedQuad(int) {
  // The quad covers the middle half of the window in each direction, and the depth buffer is
  // cleared to 1 for the background.
  int W = _GL_Box->w(), H = _GL_Box->h();
  glViewport(0, 0, W, H);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1, 1, -1, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glColor3f(1, 1, 1);
  glBegin(GL_QUADS);  // depth runs from near on the left to far on the right
  // With glOrtho's near -1 and far 1, z = 0.5 maps to window depth 0.25 and z = -0.5 maps to 0.75.
  glVertex3f(-0.5f, -0.5f, 0.5f);
  glVertex3f(0.5f, -0.5f, -0.5f);
  glVertex3f(0.5f, 0.5f, -0.5f);
  glVertex3f(-0.5f, 0.5f, 0.5f);
  glEnd();
}

// In a 200 x 100 window the quad spans x 50 to 150 and y 25 to 75, so (5, 5) is background while
// (60, 50) and (140, 50) sit near the quad's two ends.
TEST_F(ScreenshotView, DepthImageRunsFromBlackToNearWhiteWithWhiteBackground) {
  open(200, 100);
  _viewHooks.drawMap = slantedQuad;
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // The depth image is written to the current directory. The test changes directory back before
  // any assertion, so a failure cannot leave it changed.
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  const bool written = exportDepthBuffer();
  decodedPng png;
  const bool decoded = decode("depth.png", &png);
  ASSERT_EQ(chdir(cwd), 0);
  ASSERT_TRUE(written);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(png.w, 200);
  ASSERT_EQ(png.h, 100);
  ASSERT_EQ(png.channels, 1);
  int lo = 255, hi = 0;
  for (int y = 0; y < png.h; ++y)
    for (int x = 0; x < png.w; ++x) {
      const int v = *png.at(x, y);
      // Pure white is background; covered pixels must span the full 0 to 254 range, as the grey
      // table shows.
      if (v == 255) continue;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 254);
  EXPECT_EQ(*png.at(5, 5), 255);    // background corner
  EXPECT_LT(*png.at(60, 50), 40);   // near, left part of the quad
  EXPECT_GT(*png.at(140, 50), 210); // far, right part
}

// A write that fails (under a write limit, as on a full disk) says why, and
// the screenshot saved before under that name stays whole.
TEST_F(ScreenshotView, AFailedWriteSaysWhyAndKeepsTheOldFile) {
  open(200, 100);
  std::string why;
  ASSERT_TRUE(saveScreenshot("shot", 0, 0, &why)) << why;
  const std::string before = mt_test::readWholeFile(dir_ / "shot.png");
  why.clear();
  {
    // The write limit lasts only for this block, and the second save must fail under it.
    mt_test::writeLimit limit(10);
    EXPECT_FALSE(saveScreenshot("shot", 0, 0, &why));
  }
  EXPECT_NE(why.find("shot.png: File too large"), std::string::npos) << why;
  // The earlier file's bytes are unchanged, and nothing else is left in the folder.
  EXPECT_EQ(mt_test::readWholeFile(dir_ / "shot.png"), before);
  EXPECT_EQ(mt_test::folderNames(dir_.path()), (std::vector<std::string>{"shot.png"}));
}

}  // namespace
