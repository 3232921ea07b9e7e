// What the view gives movie mode: its progress bar and the frame-saving flag
// (start-up's connectLayers puts them in _sceneHooks).
#pragma once

// The progress bar shown from zero, then the grey bar spanning the width (the
// yellow one shows the movie's time).
void movieProgressBarOn();
// Shows or hides the progress bar (_showProgressBar).
void setMovieProgressBarShown(bool shown);
// The yellow bar at this fraction of the movie.
void setMovieProgressBar(float fraction);
// The frame-saving flag (_saveFrames).
bool movieSavesFrames();
void setMovieSavesFrames(bool save);
