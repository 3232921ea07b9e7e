/*
 * Builds viewHooks that pass events to the GL window's base handling and answer every console,
 * label and pick query with nothing.
 */
#include "support/headless_view_hooks.h"

namespace mt_test {

namespace {

// The qualified call skips OpenGL_Box's own handle override.
int toolkitHandling(OpenGL_Box* box, int event) { return box->Fl_Gl_Window::handle(event); }
void noConsole() {}
bool consoleHidden() { return false; }
const char* noLabel(int) { return nullptr; }
bool noPickedPoint(pickedPointInfo*) { return false; }

}  // namespace

viewHooks headlessViewHooks() {
  viewHooks h;
  h.handle = toolkitHandling;
  h.consoleDraw = noConsole;
  h.consoleActive = consoleHidden;
  h.markerLabel = noLabel;
  h.pickedPoint = noPickedPoint;
  return h;
}

}  // namespace mt_test
