#include "app/console_overlay.h"

#include <FL/gl.h>

#include "app/app_globals.h"
#include "render/opengl_box.h"
#include "render/overlays.h"

bool consoleShown() { return _isConsoleActive; }

namespace {

// Console font sizes tried, largest first.
constexpr int kLargestFont = 16;
constexpr int kSmallestFont = 6;

// The largest size at which a whole row (kConsoleRowSize - 1 characters and
// a margin of one) fits in a view `w` pixels wide.
int consoleFontSize(int w) {
  for (int size = kLargestFont; size > kSmallestFont; size--)
    if (glCharAdvance(FL_COURIER, size) * kConsoleRowSize <= w) return size;
  return kSmallestFont;
}

}  // namespace

void console_draw() {
  int w = 0, h = 0;
  viewSize(&w, &h);
  glEnable2D();

  // The band hides what the view draws beneath it (its own labels share the
  // console's rows), leaving a hint of the scene.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(0.2f, 0.2f, 0.2f, 0.95f);
  glBegin(GL_QUADS);
  glVertex2i(0, h);
  glVertex2i(w, h);
  glVertex2i(w, h - 205);
  glVertex2i(0, h - 205);
  glEnd();
  glDisable(GL_BLEND);

  glColor3f(0.8f, 0.8f, 0.8f);
  glBegin(GL_LINES);
  glVertex2i(0, h - 205);
  glVertex2i(w, h - 205);
  glEnd();

  gl_font(FL_COURIER, consoleFontSize(w));
  gl_color(95);
  for (int i = 0; i < kConsoleRows; i++) {
    // A row is at most 79 characters; the NUL at its end is always there.
    _console[i][kConsoleRowSize - 1] = '\0';
    gl_draw(_console[i], 0, h - 20 - 20 * i);
  }

  glDisable2D();
}
