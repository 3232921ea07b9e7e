// The view's side of movie mode.
#include "render/movie_view.h"

#include "render/overlays.h"
#include "render/render_globals.h"

void movieProgressBarOn() {
  enableProgressBar();
  _progressBar.progress = 1;  // the grey bar spans the width, the yellow one shows the time
}
void setMovieProgressBarShown(bool shown) { _showProgressBar = shown; }
void setMovieProgressBar(float f) { _progressBar.progress2 = f; }
bool movieSavesFrames() { return _saveFrames; }
void setMovieSavesFrames(bool save) { _saveFrames = save; }
