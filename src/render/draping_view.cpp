// The view's side of the image draping.
#include "render/draping_view.h"

#include <FL/Fl.H>

#include "render/draw_shape.h"
#include "render/opengl_box.h"
#include "scene/event_check.h"
#include "render/overlays.h"
#include "render/render_globals.h"

bool drapingViewContext(int* w, int* h) {
  // When there is no view or it is hidden, this returns before making anything current and leaves
  // w and h untouched.
  if (!_GL_Box || !_GL_Box->shown()) return false;
  _GL_Box->make_current();
  *w = _GL_Box->w();
  *h = _GL_Box->h();
  return true;
}

void showDrapedImages() { _showImage = true; }

void showDrapedFullMap(unsigned int texture) {
  _fullMapTexture = texture;
  _showFullMap = true;
}

void setDrapingProgress(float first, float second) {
  _progressBar.progress = first;
  _progressBar.progress2 = second;
  // Lets pending events run so the new bar lengths can be drawn during a long draping.
  checkEvents();
}
