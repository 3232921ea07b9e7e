// The ways out of the program and the frame-rate timer.
#pragma once

class Fl_Widget;

// "File/Exit" (Escape): unloads the meta-kernel chosen through the menu (when
// SPICE is loaded and one was chosen), releases the texture file names and
// the markers, and ends the process with status 0.
void cb_quit(Fl_Widget* w, void* data);

// Close request of the main window: ignored while the console is active,
// otherwise ends the process at once with status 0 (no clean-up).
void cb_window_callback(Fl_Widget* w, void* data);

// Frame-rate timer, every 0.25 s: frames per second = frames counted since
// the last tick x 4 (truncated), the count restarts, and the timer re-arms.
void cb_resetFrameCount(void* data);
