#include "app/exits.h"

#include <FL/Fl.H>
#include <cstdio>
#include <cstdlib>

#include "app/pending_calls.h"
#include "render/render_globals.h"

void cb_quit(Fl_Widget*, void*) {
  pending::releaseBeforeExit();
  std::exit(0);
}

void cb_window_callback(Fl_Widget*, void*) {
  if (pending::isConsoleActive()) return;
  std::exit(0);
}

void cb_resetFrameCount(void* data) {
  _fps = static_cast<int>(_frameCount * 4.0);
  _frameCount = 0;
  Fl::repeat_timeout(0.25, cb_resetFrameCount, data);
}
