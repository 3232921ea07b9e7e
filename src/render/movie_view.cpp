// The view's side of movie mode.
#include "render/movie_view.h"

#include "render/overlays.h"
#include "render/render_globals.h"
#include "scene/movie_mode.h"

namespace {

void progressBarOn() {
  enableProgressBar();
  _progressBar.progress = 1;  // the grey bar spans the width, the yellow one shows the time
}
void progressBarShown(bool shown) { _showProgressBar = shown; }
void movieProgressBar(float f) { _progressBar.progress2 = f; }
bool saveFrames() { return _saveFrames; }
void setSaveFrames(bool save) { _saveFrames = save; }

}  // namespace

void connectMovieToView() {
  _movieHooks.progressBarOn = progressBarOn;
  _movieHooks.progressBarOff = disableProgressBar;
  _movieHooks.setProgressBarShown = progressBarShown;
  _movieHooks.setMovieProgress = movieProgressBar;
  _movieHooks.saveFrames = saveFrames;
  _movieHooks.setSaveFrames = setSaveFrames;
}
