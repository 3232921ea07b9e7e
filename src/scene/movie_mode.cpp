// Movie mode: the controls window, its callbacks and the stepping.
#include "scene/movie_mode.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scene/camera.h"
#include "scene/scene_at_time.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"
#include "scene/sequence.h"
#include "spice/spice.h"

// Set by cb_movieMode when it opens the window, cleared by hide; cb_movieMode uses it to keep one
// window.
movieControlsWindow* _movieControls = nullptr;

namespace {


// The scene at ephemeris time et (text by the scene's time picture).
void sceneAtEt(double et) {
  // When the time cannot be written, spiceInit is not called and the scene stays at its previous
  // time.
  char text[32] = "";
  if (movieStepTime(et, kMovieTimePicture, text)) spiceInit(text);
}

void setMovieProgress(float f) { SCENE_HOOK(setMovieProgress)(f); }

// The fields into _movie's times and step; false (after the alert) when
// they cannot be used, _movie untouched.
bool readFields(const movieInputs* in) {
  // Missing inputs fail silently, without an alert. The three fields are parsed into locals first,
  // so _movie changes only when all are valid.
  if (!in || !in->start || !in->end || !in->step) return false;
  double s, e, st;
  std::string why;
  if (!readMovieFields(in->start->value(), in->end->value(), in->step->value(), &s, &e, &st,
                       &why)) {
    traceAndAlert(why.c_str());
    return false;
  }
  _movie.startEt = s;
  _movie.endEt = e;
  _movie.step = st;
  return true;
}

// An empty or null package value falls back to the built-in text.
void defaultText(Fl_Input* input, const char* text, const char* fallback) {
  input->value(text && text[0] ? text : fallback);
}

}  // namespace

// ---- Plain parts ------------------------------------------------------------------

bool readMovieFields(const char* start, const char* end, const char* step, double* startEt,
                     double* endEt, double* stepSeconds, std::string* error) {
  double s = 0, e = 0;
  const char* texts[2] = {start ? start : "", end ? end : ""};
  double* outs[2] = {&s, &e};
  const char* names[2] = {"start", "end"};
  // Each time text is converted in turn. After a failure the toolkit's error state is reset so
  // that later toolkit calls don't see it, and the message names the field.
  for (int k = 0; k < 2; ++k) {
    str2et_c(texts[k], outs[k]);
    if (failed_c()) {
      reset_c();
      if (error)
        *error = std::string("The movie's ") + names[k] + " time \"" + texts[k] +
                 "\" cannot be read as a time";
      return false;
    }
  }
  char* rest = nullptr;
  const double st = strtod(step ? step : "", &rest);
  while (rest && (*rest == ' ' || *rest == '\t')) ++rest;
  // The isfinite and > 0 tests reject "inf", "nan", 0 and negative steps, which would never reach
  // the end time.
  if (!step || rest == step || (rest && *rest) || !std::isfinite(st) || !(st > 0)) {
    if (error)
      *error = std::string("The movie's step \"") + (step ? step : "") +
               "\" must be a number of seconds above 0";
    return false;
  }
  *startEt = s;
  *endEt = e;
  *stepSeconds = st;
  return true;
}

float movieProgress() {
  const double span = _movie.endEt - _movie.startEt;
  // A zero or non-finite span shows as complete. Otherwise the fraction is not clamped: start 0,
  // end 100, current 25 gives 0.25.
  if (span == 0 || !std::isfinite(span)) return 1.0f;
  return (float)((_movie.currentEt - _movie.startEt) / span);
}

void advanceMovie() {
  _movie.frame += 1;
  // Whole-second steps meet the end time only within the variation of
  // TDB - UTC along the span (microseconds over hours): half a millisecond
  // of it counts as the end, as it does for the step's second.
  const double next = _movie.currentEt + _movie.step;
  // Example: start 0, end 10, step 4 visits 0, 4 and 8; next would be 12, above 10.0005, so
  // playing stops. A step that is not above 0 stops at once.
  if (!(_movie.step > 0) || !(next <= _movie.endEt + 5e-4))
    _movie.playing = 0;
  else
    _movie.currentEt = next;
}

const char* const kMovieTimePicture = "YYYY-MM-DDTHR:MN:SC ::TRNC";

bool movieStepTime(double et, const char* picture, char text[32]) {
  text[0] = '\0';
  // Steps add up in double precision: 0.4 three times is 1.2000000000000002,
  // and a step meant to land on a second may land just below it.
  timout_c(et + 5e-4, picture, 32, text);
  if (failed_c()) {
    reset_c();
    text[0] = '\0';
    return false;
  }
  return true;
}

bool movieFrameName(int frame, const char* camera, double et, char name[256]) {
  char text[32] = "";
  if (!movieStepTime(et, "YYYY-MM-DD_HR-MN-SC ::TRNC", text)) {
    name[0] = '\0';
    return false;
  }
  // A null camera name becomes "" so that the frame name can still be built.
  return sequenceFrameName(frame, camera ? camera : "", text, name);
}

// ---- The window -------------------------------------------------------------------------

movieControlsWindow::movieControlsWindow(int x, int y) : Fl_Double_Window(x, y, 280, 168, "Setup movie") {
  inputs.start = new Fl_Input(0, 0, 200, 30, "Start time");
  inputs.end = new Fl_Input(0, 30, 200, 30, "End time");
  inputs.step = new Fl_Input(0, 60, 200, 30, "Step (s)");
  for (Fl_Input* in : {inputs.start, inputs.end, inputs.step}) in->align(FL_ALIGN_RIGHT);
  defaultText(inputs.start, _defaultMovieStartTime, "2015-02-14T03:00");
  defaultText(inputs.end, _defaultMovieEndTime, "2015-02-14T18:00");
  char step[32];
  // The step field shows the package's whole-second step, or 60 when it is not above 0.
  snprintf(step, sizeof step, "%i", _defaultMovieStep > 0 ? _defaultMovieStep : 60);
  inputs.step->value(step);

  Fl_Button* first = new Fl_Button(4, 94, 32, 32, "@|<");
  first->callback(cb_movieFirstFrame, &inputs);
  Fl_Button* pause = new Fl_Button(40, 94, 32, 32, "@||");
  pause->callback(cb_pauseMovie);
  Fl_Button* play = new Fl_Button(76, 94, 32, 32, "@>");
  play->callback(cb_playMovie, &inputs);
  for (Fl_Button* b : {first, pause, play}) b->down_box(FL_DOWN_BOX);

  showProgressBox = new Fl_Check_Button(112, 90, 128, 20, "show progress bar");
  showProgressBox->down_box(FL_DOWN_BOX);
  // Starts checked to match _movie.showProgress, which is set to 1 below, since
  // cb_movieShowProgress toggles the flag instead of reading the box.
  showProgressBox->value(1);
  showProgressBox->callback(cb_movieShowProgress);
  saveFramesBox = new Fl_Check_Button(112, 108, 128, 20, "Save frames");
  saveFramesBox->down_box(FL_DOWN_BOX);
  // The box shows whether frames are saved now (the flag outlives the window).
  saveFramesBox->value(SCENE_HOOK(saveFrames)() ? 1 : 0);
  saveFramesBox->callback(cb_saveFrames);

  Fl_Box* help1 = new Fl_Box(0, 128, 180, 20, "Left click on progresss bar to set time");
  Fl_Box* help2 = new Fl_Box(0, 146, 180, 20, "[space] to play/pause simulation");
  for (Fl_Box* b : {help1, help2}) {
    b->box(FL_BORDER_FRAME);
    b->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  }
  end();

  printf("movie input:\n  %s\n  %s\n  %i\n", _defaultMovieStartTime, _defaultMovieEndTime, _defaultMovieStep);
  _movie.showProgress = 1;
  SCENE_HOOK(progressBarOn)();
  _movie.controlsOpen = 1;
  _movie.playing = 0;
  // Reads the default texts now. When they are valid, the movie starts paused at the start time
  // and the scene is set there; when they are not, the alert shows and the scene keeps its time.
  if (readFields(&inputs)) {
    _movie.currentEt = _movie.startEt;
    if (_nbCamerasLoaded > 0 && _currentCamera >= 0 && _currentCamera < _nbCamerasLoaded && _cameras[_currentCamera])
      _camera = _cameras[_currentCamera];
    setMovieProgress(0);
    sceneAtEt(_movie.startEt);
  }
}

void movieControlsWindow::hide() {
  _movie.playing = 0;
  _movie.controlsOpen = 0;
  // Only a movie that was played leaves the scene marked as having its time set.
  if (_movieWasStarted) _timeSet = true;
  SCENE_HOOK(progressBarOff)();
  Fl_Double_Window::hide();
  if (_movieControls == this) _movieControls = nullptr;
  // Deferred deletion, because hide can run from the window's own callbacks.
  Fl::delete_widget(this);  // deleted by the toolkit once its callbacks have returned
}

// ---- Callbacks -----------------------------------------------------------------------------

void cb_movieMode(Fl_Widget*, void*) {
  if (!_isSpiceLoaded) {
    traceAndAlert("You must load a SPICE meta kernel first.");
    return;
  }
  if (_movieControls && _movieControls->shown()) {
    _movieControls->show();  // one window: bring it forward
    return;
  }
  _timeSet = true;
  // Opened at three quarters of the screen width and half its height.
  _movieControls = new movieControlsWindow((int)(0.75 * Fl::w()), Fl::h() / 2);
  _movieControls->show();
  if (_nbCamerasLoaded > 0 && _currentCamera >= 0 && _currentCamera < _nbCamerasLoaded && _cameras[_currentCamera])
    _camera = _cameras[_currentCamera];
  // Gives the keyboard back to the main window so that its view receives the space bar.
  SCENE_HOOK(mainWindow)->take_focus();
}

void cb_playMovie(Fl_Widget*, void* data) {
  if (!readFields(static_cast<movieInputs*>(data))) return;
  _movie.playing = 1;
  _movie.controlsOpen = 1;
  // The frame count restarts at 0, but currentEt is kept, so play resumes from the current time;
  // rewind resets it.
  _movie.frame = 0;
  printf("start time = %f\n", _movie.startEt);
  printf("step time  = %f\n", _movie.step);
  _movieWasStarted = true;
}

void cb_pauseMovie(Fl_Widget*, void*) { _movie.playing = 0; }

void cb_movieFirstFrame(Fl_Widget*, void* data) {
  // Pauses first, even when the fields turn out to be unusable.
  _movie.playing = 0;
  _movie.controlsOpen = 1;
  if (!readFields(static_cast<movieInputs*>(data))) return;
  setMovieProgress(0);
  _movie.currentEt = _movie.startEt;
  sceneAtEt(_movie.currentEt);
}

void cb_movieShowProgress(Fl_Widget*, void*) {
  // Toggles the movie's own flag rather than reading the box; the two agree because both start on.
  _movie.showProgress = !_movie.showProgress;
  SCENE_HOOK(setProgressBarShown)(_movie.showProgress != 0);
}

void cb_saveFrames(Fl_Widget*, void*) {
  const bool now = SCENE_HOOK(saveFrames)();
  // Toggles the shared saving flag, which lives outside the window.
  SCENE_HOOK(setSaveFrames)(!now);
}

// Moves to the end time; advanceMovie then stops after that frame, since the next step lies past
// the end.
void cb_movieLastFrame(Fl_Widget*, void*) { _movie.currentEt = _movie.endEt; }
