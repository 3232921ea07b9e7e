/*
 * Draws 2-D overlays over the GL scene in window pixels. Each drawing function brackets its GL
 * work in glEnable2D and glDisable2D, which push and pop both matrices, so the two must be called
 * in pairs and the scene's matrices are left as found. viewSize gives the view's width and height,
 * from the view widget when it exists. The colour bar is split into helpers that read the render
 * globals (title and range, placement, tick labels) and a drawer that issues the GL calls.
 * glCharAdvance keeps one measured glyph advance per font and size across calls.
 */
#include "render/overlays.h"

#include <FL/Fl.H>
#include <FL/gl.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "render/colors.h"
#include "render/opengl_box.h"
#include "scene/event_check.h"
#include "render/render_globals.h"

// ---- Pixel mode ---------------------------------------------------------------

void glEnable2D() {
  // Reading the viewport first lets the projection map one unit to one pixel, vp[2] by vp[3] with
  // the origin at the lower-left corner.
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, vp[2], 0, vp[3], -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // With the depth test on, overlays could be hidden behind scene geometry; glDisable2D turns it
  // back on.
  glDisable(GL_DEPTH_TEST);
}

// Must follow a glEnable2D, since it pops one matrix from each stack; it leaves the matrix mode at
// modelview.
void glDisable2D() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glEnable(GL_DEPTH_TEST);
}

float glCharAdvance(int font, int size) {
  static std::map<std::pair<int, int>, float> measured;
  auto known = measured.find({font, size});
  // Set before the cache lookup, so the requested font is current whether the advance is cached or
  // measured.
  gl_font(font, size);
  if (known != measured.end()) return known->second;
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  // With every colour channel masked, the measuring text moves the raster position but draws
  // nothing; the saved mask is restored below.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  float start[4], end[4];
  glRasterPos2f(-0.9f, 0.0f);  // inside the view, whatever its matrices
  glGetFloatv(GL_CURRENT_RASTER_POSITION, start);
  gl_draw("MMMMMMMMMM");
  glGetFloatv(GL_CURRENT_RASTER_POSITION, end);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glColorMask(mask[0], mask[1], mask[2], mask[3]);
  // Ten glyphs are averaged: if the raster x moves from 45 to 135, the advance is 90 / 10 = 9
  // pixels.
  const float a = (end[0] - start[0]) / 10.0f;
  // A raster position that could not be read keeps the toolkit's measure.
  const float advance = a > 0 ? a : (float)gl_width("M");
  // The fallback value is cached too, so each font and size pair is measured at most once.
  measured[{font, size}] = advance;
  return advance;
}

void viewSize(int* W, int* H) {
  // The widget's size is used whenever the view exists; the viewport is read only without it.
  if (_GL_Box) {
    *W = _GL_Box->w();
    *H = _GL_Box->h();
    return;
  }
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  *W = vp[2];
  *H = vp[3];
}

// ---- Progress bar ---------------------------------------------------------------

void enableProgressBar() {
  _showProgressBar = true;
  _progressBar.backColor = setColor3f(0.3f, 0.3f, 0.3f);
  _progressBar.foreColor = setColor3f(1, 1, 0);
  _progressBar.progress = 0;
  _progressBar.progress2 = 0;
  checkEvents();
}

void disableProgressBar() { _showProgressBar = false; }

static float clampFraction(float f) {
  // Written as !(f > 0) so that NaN, as well as negatives, gives 0.
  if (!(f > 0.0f)) return 0.0f;
  return f > 1.0f ? 1.0f : f;
}

static void filledRect(float x0, float y0, float x1, float y1) {
  // Two triangles sharing the diagonal (x0,y0)-(x1,y1) cover the rectangle.
  glBegin(GL_TRIANGLES);
  glVertex2f(x0, y0);
  glVertex2f(x1, y0);
  glVertex2f(x1, y1);
  glVertex2f(x0, y0);
  glVertex2f(x1, y1);
  glVertex2f(x0, y1);
  glEnd();
}

void drawProgressBar() {
  int W, H;
  viewSize(&W, &H);
  glEnable2D();
  glColor3f(0.3f, 0.3f, 0.3f);
  // Both bars start at the left edge and are 20 pixels tall. Yellow is drawn second and covers the
  // grey where they overlap: progress 0.8 and progress2 0.5 on W 1000 give grey to 800 and yellow
  // to 500.
  filledRect(0, 0, clampFraction(_progressBar.progress) * W, 20);
  glColor3f(1, 1, 0);
  filledRect(0, 0, clampFraction(_progressBar.progress2) * W, 20);
  glDisable2D();
}

// ---- Colour bars --------------------------------------------------------------------

void drawColorBar(int x, int y, int width, int height, float low, float high, const char* title,
                  int colormap) {
  glEnable2D();
  const int bottom = y - height;
  const int right = x + width;
  // For the usual width of 360, each of the 36 cells is 10 pixels wide.
  const float cell = width / 36.0f;

  // Cells.
  int xc = x;
  // t counts cells, but the loop ends on xc reaching right, so a cell width that is not a whole
  // number still fills the bar to its right edge.
  for (int t = 0; xc < right; ++t) {
    if (colormap == CMAP_GREY) {
      // With real colours the grey runs from 0 to 247 over t 0..35; otherwise it runs from 50 to
      // 249.
      float g = _realColors ? (int)(255.0f * t / 36.0f) : (int)(205.0f * t / 36.0f + 50.0f);
      glColor3f(g / 255.0f, g / 255.0f, g / 255.0f);
    } else {
      rgbColor c = cmap2rgb(colormap, (float)t, 0, 36);
      glColor3d(c.r / 255.0, c.g / 255.0, c.b / 255.0);
    }
    glBegin(GL_QUADS);
    glVertex2f((float)xc, (float)y);
    glVertex2f(xc + cell, (float)y);
    glVertex2f(xc + cell, (float)bottom);
    glVertex2f((float)xc, (float)bottom);
    glEnd();
    int next = (int)(xc + cell);
    // Truncating xc + cell leaves xc unchanged when a cell is under a pixel wide; stepping one
    // pixel then makes the loop end.
    xc = next > xc ? next : xc + 1;
  }

  // Text and frame colour.
  if (_bgcol == BACKGROUND_WHITE) {
    gl_font(FL_COURIER_BOLD, 14);
    gl_color(FL_BLACK);
  } else {
    gl_font(FL_COURIER, 14);
    gl_color(FL_WHITE);
  }

  // Tick labels.
  colorBarTick ticks[64];
  // The 64 slots hold the 7 labels of a normal bar with room to spare, and colorBarTicks stops at
  // the slot count in any case.
  int n = colorBarTicks(x, width, low, high, colormap, ticks, 64);
  for (int i = 0; i < n; ++i) gl_draw(ticks[i].text, (float)ticks[i].x, (float)(bottom - 15));

  // Title.
  if (title && *title)
    gl_draw(title, (float)(x + (width - 6 * (int)strlen(title)) / 2), (float)(bottom - 30));

  // Frame.
  glBegin(GL_LINE_LOOP);
  glVertex2i(x, y);
  glVertex2i(right, y);
  glVertex2i(right, bottom);
  glVertex2i(x, bottom);
  glEnd();
  glDisable2D();
}

int colorBarTicks(int x, int width, float low, float high, int colormap, colorBarTick* out,
                  int max) {
  if (width <= 0) return 0;
  // Six steps across the width give seven labels. For x 0 and width 360, k runs -5, 55, ..., 355,
  // each label 5 pixels left of its boundary. A width under 6 steps one pixel at a time.
  int step = width / 6;
  if (step < 1) step = 1;
  int n = 0;
  for (int k = x - 5; k + 5 <= x + width && n < max; k += step) {
    // The value is taken at k + 5, the boundary the label stands for: k = 175 with low 0 and high
    // 90 gives 180 * 90 / 360 = 45.
    float v = (k - x + 5) * (high - low) / width;
    // Grey slopes run reversed, so the leftmost label shows high.
    float value = (colormap == CMAP_GREY && _showSlopes) ? high - v : low + v;
    out[n].x = k;
    // Elevation and gravity labels get three decimals; all others get one.
    snprintf(out[n].text, sizeof out[n].text, (_showElevation || _showGravity) ? "%.3f" : "%.1f",
             value);
    ++n;
  }
  return n;
}

bool currentColorBarSpec(const char** title, float* low, float* high) {
  *low = _lowBoundary;
  *high = _highBoundary;
  // The first mode that is on chooses the title, so this order is the precedence. Gravity's range
  // is multiplied by 1000 to match its 10^-3 unit.
  if (_showElevation) {
    *title = "Distance from center (km)";
  } else if (_showGravity || _showGravityArrows) {
    *title = "Gravity (10^-3 m.s^-2)";
    *low = 1000 * _lowBoundary;
    *high = 1000 * _highBoundary;
  } else if (_showSlopes) {
    *title = "Slopes (degrees)";
  } else if (_showRoughness) {
    *title = "Roughness (degrees)";
  } else if (_showAngle == ANGLE_INCIDENCE) {
    *title = "Incident angle (degrees)";
  } else if (_showAngle == ANGLE_EMISSION) {
    *title = "Emission angle (degrees)";
  } else if (_showAngle == ANGLE_PHASE) {
    *title = "Phase angle (degrees)";
  } else if (_showUserData) {
    *title = "";
  } else {
    // title is left unassigned here, though low and high already hold the boundaries.
    return false;
  }
  return true;
}

// x centres the 360-pixel bar, so W 1000 gives 320. In y, H / 8 is divided first: W 1000, H 500
// gives 62 * 500 / 1000 = 31, raised to the floor of 100.
void currentColorBarPlace(int W, int H, int* x, int* y) {
  *x = W / 2 - 180;
  *y = W > 0 ? (H / 8) * H / W : 0;
  // A view wider than tall (the camera view of a wide detector) would put the
  // bar, its tick labels and its title below the bottom edge: they are kept
  // above it, as in a square view, as far as the view's height allows.
  const int lowest = 100 < H ? 100 : H;
  // The floor is min(100, H), so a view 60 pixels tall puts the top at 60.
  if (*y < lowest) *y = lowest;
}

void drawCurrentColorBar() {
  const char* title;
  float low, high;
  // When no colour mode has a bar, nothing is drawn and pixel mode is never entered.
  if (!currentColorBarSpec(&title, &low, &high)) return;
  int W, H, x, y;
  viewSize(&W, &H);
  currentColorBarPlace(W, H, &x, &y);
  drawColorBar(x, y, 360, 30, low, high, title, _currentColormap);
}

// ---- Text ---------------------------------------------------------------------------

void drawCenteredString(const char* text, int y) {
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  glEnable2D();
  // Centring assumes 11 pixels per character, not the current font's measure; x goes negative when
  // the text is wider than the viewport.
  int x = (vp[2] - 11 * (int)strlen(text)) / 2;
  gl_draw(text, (float)x, (float)y);
  glDisable2D();
}

void drawFPS(int fps) {
  int W, H;
  viewSize(&W, &H);
  char text[32];
  // %03i pads to three digits, so 7 shows as 007.
  snprintf(text, sizeof text, "%03i FPS", fps);
  glEnable2D();
  gl_font(FL_COURIER, 16);
  gl_color(FL_YELLOW);
  // Placed 80 pixels from the right edge and 20 from the top of the view.
  gl_draw(text, (float)(W - 80), (float)(H - 20));
  glDisable2D();
}
