// In-process OpenGL fixture for GUI tests: a real FLTK GL window with a GL
// context under the X server that the test run provides (Xvfb, 1024x1024x24
// at 75 dpi), frames drawn on demand and pixels read back with glReadPixels
// at the end of the frame, before the buffers are swapped.
#pragma once

#include <FL/Fl_Gl_Window.H>

#include <functional>
#include <string>
#include <vector>

namespace mt_test {

// An RGB read-back; rows from the bottom of the window, as GL gives them.
struct GlImage {
  int w = 0;
  int h = 0;
  std::vector<unsigned char> rgb;  // 3 bytes per pixel, tightly packed
  // Pixel (x, y), y counted from the bottom edge.
  const unsigned char* at(int x, int y) const { return &rgb[3 * ((size_t)y * w + x)]; }
  int r(int x, int y) const { return at(x, y)[0]; }
  int g(int x, int y) const { return at(x, y)[1]; }
  int b(int x, int y) const { return at(x, y)[2]; }
  // Number of pixels whose colour differs from another image's by more than
  // tolerance in any component (images of different sizes differ everywhere).
  long countDifferences(const GlImage& other, int tolerance = 0) const;
  // Writes a PNG (top row first) for a person to look at; false on failure.
  bool writePng(const std::string& path) const;
};

// Writes a uniform grey (level 128) side x side PNG image at `path`, the
// picture the draping tests drape; false on failure.
bool writeGreyPng(const std::string& path, int side = 64);

// True when an X display can be opened (the test run's Xvfb).
bool haveDisplay();

// Reads the current context's back buffer, x 0..w-1, y 0..h-1.
GlImage readColor(int w, int h);
// Reads the current context's depth buffer (floats, rows from the bottom).
std::vector<float> readDepth(int w, int h);

// Shows a window and waits until it is mapped (at most a minute);
// false when it never appeared.
bool showAndWait(Fl_Window* window);

// Runs one frame of any GL window now: FLTK calls its draw() with the context
// current and swaps the buffers afterwards.
void drawNow(Fl_Gl_Window* window);

// A plain GL window (RGB, double buffer, alpha, depth) whose frame is a
// function given by the test. drawFrame runs that function as the window's
// draw() and reads the pixels back before the swap.
class GlTestWindow : public Fl_Gl_Window {
 public:
  GlTestWindow(int w, int h, const char* label = "test");
  // Shown and mapped with a current context; false when that failed.
  bool ready();
  // One frame: viewport (0, 0, w, h), then fn, then colour (and depth) read
  // back. Returns the colour image.
  GlImage drawFrame(const std::function<void()>& fn);
  // Depth buffer of the last drawFrame.
  const std::vector<float>& lastDepth() const { return depth_; }

 protected:
  void draw() override;

 private:
  std::function<void()> fn_;
  GlImage image_;
  std::vector<float> depth_;
};

}  // namespace mt_test

// Fails the current test when there is no X display (scripts/test.sh provides one).
#define MT_REQUIRE_DISPLAY()                                                   \
  do {                                                                         \
    if (!mt_test::haveDisplay())                                               \
      GTEST_FAIL() << "no X display: GUI tests run under scripts/with-xvfb.sh";            \
  } while (0)
