/*
 * Renders through an FLTK OpenGL window and reads the frame back for image comparisons.
 * haveDisplay opens the X connection once, retrying, and hands it to FLTK. GlTestWindow::ready
 * then shows the window and makes its context current. drawFrame stores a callback and forces a
 * redraw through drawNow, and draw runs that callback and captures colour and depth from the back
 * buffer. GlImage counts differing pixels within a tolerance and writes the image as a PNG.
 */
#include "support/gl_window.h"

#include <FL/Fl.H>
#include <FL/gl.h>
#include <FL/x.H>

#include <chrono>
#include <cstdlib>
#include <thread>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace mt_test {

long GlImage::countDifferences(const GlImage& other, int tolerance) const {
  // When the sizes differ, the result is w*h+1, which is more than any count two images of equal
  // size can give.
  if (w != other.w || h != other.h) return (long)w * h + 1;
  long n = 0;
  // The count is of pixels, not channels: a pixel counts once if any of its three channels differs
  // by more than the tolerance.
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs((int)rgb[i + c] - (int)other.rgb[i + c]) > tolerance) {
        ++n;
        break;
      }
    }
  }
  return n;
}

bool GlImage::writePng(const std::string& path) const {
  if (w <= 0 || h <= 0) return false;
  // Rows read back from GL run from the bottom up, so they are flipped on write. The flag is
  // global to stb, so it is reset afterwards.
  stbi_flip_vertically_on_write(1);
  int ok = stbi_write_png(path.c_str(), w, h, 3, rgb.data(), 3 * w);
  stbi_flip_vertically_on_write(0);
  return ok != 0;
}

bool writeGreyPng(const std::string& path, int side) {
  if (side <= 0) return false;
  std::vector<unsigned char> px((size_t)side * side, 128);
  return stbi_write_png(path.c_str(), side, side, 1, px.data(), side) != 0;
}

bool haveDisplay() {
  // The answer is cached across calls: -1 means not yet known, and 1 means a display is usable.
  static int known = -1;
  if (known < 0) {
    const char* d = std::getenv("DISPLAY");
    known = (d && *d) ? 1 : 0;
    if (known) {
      // A busy X server may refuse a connection for a moment; the toolkit
      // would end the process on the first refusal, so try first ourselves.
      Display* probe = nullptr;
      for (int i = 0; i < 50 && !probe; ++i) {
        probe = XOpenDisplay(d);
        if (!probe) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      if (probe) fl_open_display(probe);  // the toolkit keeps this connection
      known = fl_display ? 1 : 0;
    }
  }
  return known == 1;
}

GlImage readColor(int w, int h) {
  GlImage img;
  img.w = w;
  img.h = h;
  img.rgb.assign((size_t)w * h * 3, 0);
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The back buffer is read because draw runs within flush, before the buffers swap.
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, img.rgb.data());
  return img;
}

std::vector<float> readDepth(int w, int h) {
  std::vector<float> d((size_t)w * h, 0.0f);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_DEPTH_COMPONENT, GL_FLOAT, d.data());
  return d;
}

bool showAndWait(Fl_Window* window) {
  window->show();
  auto start = std::chrono::steady_clock::now();
  while (!window->visible() || !window->shown()) {
    Fl::wait(0.02);
    // A bound for a busy machine, not a speed: mapping takes milliseconds.
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) return false;
  }
  // Let the first expose event through.
  for (int i = 0; i < 5; ++i) Fl::wait(0.01);
  return true;
}

void drawNow(Fl_Gl_Window* window) {
  window->redraw();
  window->flush();
}

GlTestWindow::GlTestWindow(int w, int h, const char* label) : Fl_Gl_Window(0, 0, w, h, label) {
  mode(FL_RGB | FL_DOUBLE | FL_ALPHA | FL_DEPTH);
  end();
}

bool GlTestWindow::ready() {
  if (!haveDisplay()) return false;
  if (!shown() && !showAndWait(this)) return false;
  make_current();
  return context() != nullptr;
}

GlImage GlTestWindow::drawFrame(const std::function<void()>& fn) {
  fn_ = fn;
  image_ = GlImage();
  drawNow(this);
  // The callback is cleared so that a later expose event draws nothing and leaves image_ as it is.
  fn_ = nullptr;
  return image_;
}

void GlTestWindow::draw() {
  if (!fn_) return;
  glViewport(0, 0, w(), h());
  fn_();
  image_ = readColor(w(), h());
  depth_ = readDepth(w(), h());
}

}  // namespace mt_test
