// 2-D overlays drawn in window pixels over the scene: the pixel mode itself,
// colour bars, the progress bar, the frame rate and centred titles.
//
// Pixel mode is an orthographic projection of 0 .. viewport width by
// 0 .. viewport height (origin at the lower-left corner) with an identity
// modelview and the depth test off. W and H below are the view's size: the
// widget's when the view exists, else the current viewport's.
#pragma once

// Enters pixel mode, saving both matrices.
void glEnable2D();
// Leaves it: pops the projection and modelview matrices, depth test on.
void glDisable2D();

// The view's size in pixels (see above).
void viewSize(int* W, int* H);

// Advance of one character of the fixed-width GL font (font, size), in
// pixels, as GL text is drawn. GL text uses the display's bitmap fonts,
// whose glyphs grow with the screen's resolution while the toolkit's own
// measure of the text does not: the advance is read from the raster
// position after ten characters drawn with every colour masked (nothing
// reaches the frame; both matrices and the colour mask are left as they
// were), once per font and size. Needs a current GL context; the current GL
// font is changed to (font, size).
float glCharAdvance(int font, int size);

// Shows the progress bar from zero (grey back, yellow front, both fractions
// 0) and lets the window show it at once; hides it again.
void enableProgressBar();
void disableProgressBar();

// Grey bar 0 .. progress x W and yellow bar 0 .. progress2 x W over it, 20
// pixels high along the bottom edge. Fractions outside 0..1 are clamped.
void drawProgressBar();

// A horizontal colour bar of 36 cells whose top edge is at y and left edge at
// x (window pixels, origin lower-left), 7 tick labels below it for a width of
// 360, its title under them and a frame around it. A bar narrower than 36
// pixels still advances at least one pixel per cell and per label, so it
// always ends.
void drawColorBar(int x, int y, int width, int height, float low, float high, const char* title,
                  int colormap);

// One tick label of a colour bar: its left x and its text.
struct colorBarTick {
  int x;
  char text[32];
};
// The tick labels of drawColorBar(x, ..., width, ..., low, high, ..., colormap)
// under the current flags, at most max of them; returns how many.
int colorBarTicks(int x, int width, float low, float high, int colormap, colorBarTick* out,
                  int max);

// The colour bar of the current colour mode (title and range chosen by the
// first mode that is on), or nothing when no mode has a bar.
void drawCurrentColorBar();

// Where drawCurrentColorBar puts its bar for a W x H view: left x, top y
// (from the bottom edge), (H / 8) x H / W but never below 100, so that the
// bar, tick labels and title stay in a view wider than tall (at most H).
void currentColorBarPlace(int W, int H, int* x, int* y);

// The title and range of the current colour mode's bar; false when no bar.
bool currentColorBarSpec(const char** title, float* low, float* high);

// text centred horizontally at height y, in the current font and colour.
void drawCenteredString(const char* text, int y);

// "%03i FPS" at the top right in Courier 16, yellow.
void drawFPS(int fps);
