#include "app/exits.h"

#include <FL/Fl.H>
#include <cstdio>
#include <cstdlib>

#include "app/app_globals.h"
#include "app/user_data.h"
#include "render/render_globals.h"
#include "scene/scene_globals.h"
#include "spice/spice.h"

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
  std::exit(0);
}

void cb_window_callback(Fl_Widget*, void*) {
  if (_isConsoleActive) return;
  std::exit(0);
}

void cb_resetFrameCount(void* data) {
  _fps = static_cast<int>(_frameCount * 4.0);
  _frameCount = 0;
  Fl::repeat_timeout(0.25, cb_resetFrameCount, data);
}
