// Movie mode: the scene played through a time span, one step per frame of
// the view, each frame optionally saved as a PNG file, driven from the small
// "Setup movie" window (start, end, step; rewind, pause, play; progress bar
// and frame saving boxes). The frame (the view) sets the scene at the movie
// time and calls advanceMovie after drawing; the view's input scrubs the time
// in the bottom strip and toggles playing with the space bar.
//
// What the user sees on bad input (an alert; the movie stays paused and its
// times as they were):
//  - a start or end time that the SPICE toolkit cannot read (the toolkit's
//    failure is reset so that the scene is not left failed);
//  - a step that is zero, negative or not a number (it would never end, and
//    with frames saved it would fill the disk).
// An end time equal to the start time plays one frame; an end before the
// start plays the start frame only.
#pragma once

#include <FL/Fl_Double_Window.H>

#include <cstddef>
#include <string>

class Fl_Input;
class Fl_Check_Button;
class Fl_Widget;

// The three fields, given to the rewind and play buttons. Lives with the window.
struct movieInputs {
  Fl_Input* start;
  Fl_Input* end;
  Fl_Input* step;
};

class movieControlsWindow : public Fl_Double_Window {
 public:
  // Builds the 280 x 168 window "Setup movie" at screen position (x, y) and
  // enters movie mode, paused at the start time.
  movieControlsWindow(int x, int y);
  // Closing the window: the movie stops, the controls count as closed, the
  // progress bar goes; the window is deleted by the toolkit afterwards
  // (deferred, never from inside its own callbacks).
  void hide() override;

  movieInputs inputs;
  Fl_Check_Button* showProgressBox = nullptr;
  Fl_Check_Button* saveFramesBox = nullptr;
};

extern movieControlsWindow* _movieControls;  // the window open now, null when none

// "View/Movie mode": needs a loaded SPICE kernel; opens the controls (or
// brings the open window forward).
void cb_movieMode(Fl_Widget*, void*);
void cb_movieFirstFrame(Fl_Widget*, void* inputs);
void cb_pauseMovie(Fl_Widget*, void*);
void cb_playMovie(Fl_Widget*, void* inputs);
void cb_movieShowProgress(Fl_Widget*, void*);
void cb_saveFrames(Fl_Widget*, void*);
void cb_movieLastFrame(Fl_Widget*, void*);

// ---- Plain parts ------------------------------------------------------------------

// Reads the three texts into ephemeris times and a step. False with the
// reason in *error (when not null; nothing written) when a time cannot be
// read or the step is not a number above 0.
bool readMovieFields(const char* start, const char* end, const char* step, double* startEt,
                     double* endEt, double* stepSeconds, std::string* error);

// The yellow bar's fraction at the current time: (current - start) / (end -
// start), 1 for an empty span.
float movieProgress();

// After a frame has been drawn (and saved): the frame count goes up, then
// the time advances by the step when the next step lies at or before the end
// time (half a millisecond of rounding allowed), else the movie stops: the
// last frame is the last step at or before the end.
void advanceMovie();

// The whole second of a movie step at et by picture (the toolkit's, with
// "::TRNC"): a step that lands a rounding error below a whole second (less
// than half a millisecond) shows that second, not the one before. False,
// with text "", when the toolkit cannot convert et.
bool movieStepTime(double et, const char* picture, char text[32]);
// The scene's time text of a movie step: "YYYY-MM-DDTHR:MN:SC ::TRNC".
extern const char* const kMovieTimePicture;

// The name (no ".png") of a saved movie frame: "screenshots/%04i_%s_%s" with
// the frame number, the camera's display name and the time by the picture
// "YYYY-MM-DD_HR-MN-SC ::TRNC" (movieStepTime). False when the time cannot
// be written or the name does not fit.
bool movieFrameName(int frame, const char* camera, double et, char name[256]);
