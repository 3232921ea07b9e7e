// The program's view widget in a real window under Xvfb, for one test: the
// window is built, shown and made the program's view (_GL_Box) by open(), and
// hidden and deleted again, with _GL_Box and the view's hooks reset, by
// close() or when the fixture goes out of scope. From its construction the
// view's hooks are the headless ones (mt_test::headlessViewHooks), so that a
// frame drawn without the application finds every hook it calls; a test
// replaces the ones it records once the fixture exists.
#pragma once

#include "render/opengl_box.h"
#include "support/gl_window.h"

namespace mt_test {

class viewWindow {
 public:
  viewWindow();
  ~viewWindow() { close(); }
  viewWindow(const viewWindow&) = delete;
  viewWindow& operator=(const viewWindow&) = delete;

  // A w x h view becomes the program's view, with a read-back at the end of
  // every frame (_viewHooks.frameEnd; the other hooks are left as the test
  // set them). Shown and mapped; false when there is no display or the
  // window never appeared.
  bool open(int w, int h, const char* label = "view");
  // Hides and deletes the view; _GL_Box back to none, the headless view hooks
  // installed (mt_test::headlessViewHooks).
  void close();

  OpenGL_Box* box() const { return box_; }
  // One frame drawn now, its colour read back at the frame's end.
  GlImage frame();
  // The modelview matrix at the end of the last frame drawn.
  const double* modelview() const { return modelview_; }

 private:
  static void readBack(OpenGL_Box* box);

  OpenGL_Box* box_ = nullptr;
  GlImage* target_ = nullptr;
  double modelview_[16] = {};
};

}  // namespace mt_test
