/*
 * open makes the box the program's view and routes the frame-end hook to the static readBack,
 * which finds this fixture through g_open; frame() points target_ at a local image only while it
 * draws, so other frames just update the modelview.
 */
#include "support/view_window.h"

#include <FL/Fl.H>
#include <FL/gl.h>

#include "render/render_globals.h"
#include "support/headless_view_hooks.h"

namespace mt_test {

namespace {
viewWindow* g_open = nullptr;  // the one view the read-back fills
}  // namespace

viewWindow::viewWindow() { _viewHooks = headlessViewHooks(); }

bool viewWindow::open(int w, int h, const char* label) {
  // Closing first lets a second open replace the previous view.
  close();
  if (!haveDisplay()) return false;
  box_ = new OpenGL_Box(0, 0, w, h, label);
  _GL_Box = box_;
  g_open = this;
  _viewHooks.frameEnd = readBack;
  return showAndWait(box_);
}

void viewWindow::close() {
  if (g_open == this) g_open = nullptr;
  if (!box_) return;
  box_->hide();
  Fl::flush();
  delete box_;
  box_ = nullptr;
  _GL_Box = nullptr;
  _viewHooks = headlessViewHooks();
}

GlImage viewWindow::frame() {
  GlImage img;
  target_ = &img;
  drawNow(box_);
  target_ = nullptr;
  return img;
}

void viewWindow::readBack(OpenGL_Box* box) {
  // Ignores frames of any other box and any frame after close.
  if (!g_open || g_open->box_ != box) return;
  glGetDoublev(GL_MODELVIEW_MATRIX, g_open->modelview_);
  if (g_open->target_) *g_open->target_ = readColor(box->w(), box->h());
}

}  // namespace mt_test
