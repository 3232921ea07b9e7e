#include "app/exits.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <cstdio>
#include <cstdlib>

#include "app/app_globals.h"
#include "app/user_data.h"
#include "render/render_globals.h"
#include "scene/event_check.h"
#include "scene/scene_globals.h"
#include "spice/spice.h"

namespace {

// Ends the program without std::exit from the main loop: every window is
// hidden, which releases the view's GL context (and with it the driver's
// drawing threads), so Fl::run returns and main returns with them gone.
// Work in progress below an event check (a sequence, a gravity computation)
// cannot be unwound from here: the process then ends at once, its GL
// contexts already released.
void leaveProgram() {
  while (Fl_Window* w = Fl::first_window()) w->hide();
  if (eventCheckDepth() > 0) std::exit(0);
}

}  // namespace

void cb_quit(Fl_Widget*, void*) {
  // A kernel loaded only by a mission package stays: the toolkit's state ends
  // with the process anyway.
  if (_isSpiceLoaded && _spiceK.metaKernelPath[0] != '\0') unload_c(_spiceK.metaKernelPath);
  if (_textureFiles) {
    for (int i = 0; i < MAX_TEXTURES; ++i) std::free(_textureFiles[i]);
    std::free(_textureFiles);
    _textureFiles = nullptr;
  }
  clearMarkers();
  leaveProgram();
}

void cb_window_callback(Fl_Widget*, void*) {
  if (_isConsoleActive) return;
  leaveProgram();
}

void cb_resetFrameCount(void* data) {
  _fps = static_cast<int>(_frameCount * 4.0);
  _frameCount = 0;
  Fl::repeat_timeout(0.25, cb_resetFrameCount, data);
}
