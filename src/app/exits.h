// The ways out of the program and the frame-rate timer.
#pragma once

class Fl_Widget;

// "File/Exit" (Escape): unloads the meta-kernel chosen through the menu (when
// SPICE is loaded and one was chosen), releases the texture file names and
// the markers, and ends the program with status 0: every window closes and
// the main loop returns (at once from inside long work).
void cb_quit(Fl_Widget* w, void* data);

// Close request of the main window: ignored while the console is active,
// otherwise ends the program with status 0 as "File/Exit" does, without its
// clean-up.
void cb_window_callback(Fl_Widget* w, void* data);

// Frame-rate timer, every 0.25 s: frames per second = frames counted since
// the last tick x 4 (truncated), the count restarts, and the timer re-arms.
void cb_resetFrameCount(void* data);
