// The view's side of the image draping.
#include "render/draping_view.h"

#include <FL/Fl.H>

#include "render/draw_shape.h"
#include "render/opengl_box.h"
#include "render/overlays.h"
#include "render/render_globals.h"
#include "scene/image_draping.h"
#include "scene/sequence.h"

namespace {

bool viewContext(int* w, int* h) {
  if (!_GL_Box || !_GL_Box->shown()) return false;
  _GL_Box->make_current();
  *w = _GL_Box->w();
  *h = _GL_Box->h();
  return true;
}

void showImages() { _showImage = true; }

void showFullMap(GLuint texture) {
  _fullMapTexture = texture;
  _showFullMap = true;
}

void setProgress(float first, float second) {
  _progressBar.progress = first;
  _progressBar.progress2 = second;
  Fl::check();
}

int drapedTextures(GLuint* out, int max) {
  int n = _nbTexturesStored < MAX_DRAPED_IMAGES ? _nbTexturesStored : MAX_DRAPED_IMAGES;
  if (n > max) n = max;
  for (int i = 0; i < n; ++i) out[i] = _allTextures[i];
  return n < 0 ? 0 : n;
}

}  // namespace

void connectDrapingToView() {
  _drapingHooks.viewContext = viewContext;
  _drapingHooks.showImages = showImages;
  _drapingHooks.showFullMap = showFullMap;
  _drapingHooks.progressStart = enableProgressBar;
  _drapingHooks.progress = setProgress;
  _drapingHooks.progressEnd = disableProgressBar;
  _drapedImageTextures = drapedTextures;
  _sequenceHooks.freeImageSlots = freeImageSlots;
  _sequenceHooks.drapeImage = drapeImageFile;
}
