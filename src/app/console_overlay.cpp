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

// Advance of one character of the console's fixed-width font at `size`, in
// pixels, as the view draws it. The view's text is drawn with the display's
// bitmap fonts, whose glyphs grow with the screen's resolution while the
// toolkit's measure of the text does not: the advance is read from the
// raster position after drawing ten characters with every colour masked
// (nothing reaches the frame). Measured once per size.
float glyphAdvance(int size) {
  static float advance[kLargestFont + 1] = {};
  if (advance[size] > 0) return advance[size];
  gl_font(FL_COURIER, size);
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  float start[4], end[4];
  glRasterPos2f(0, 0);
  glGetFloatv(GL_CURRENT_RASTER_POSITION, start);
  gl_draw("MMMMMMMMMM");
  glGetFloatv(GL_CURRENT_RASTER_POSITION, end);
  glColorMask(mask[0], mask[1], mask[2], mask[3]);
  const float a = (end[0] - start[0]) / 10.0f;
  // A raster position that could not be read keeps the toolkit's measure.
  advance[size] = a > 0 ? a : (float)gl_width("M");
  return advance[size];
}

// The largest size at which a whole row (kConsoleRowSize - 1 characters and
// a margin of one) fits in a view `w` pixels wide.
int consoleFontSize(int w) {
  for (int size = kLargestFont; size > kSmallestFont; size--)
    if (glyphAdvance(size) * kConsoleRowSize <= w) return size;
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
