// PLACEHOLDERS (see menu_pending.h).
#include "app/menu_pending.h"

#include <cstdio>

namespace pending_menu {

namespace {
void notYet(const char* what) {
  std::printf("%s: not available in this build\n", what);
  std::fflush(stdout);
}
}  // namespace

void cb_loadFullMap(Fl_Widget*, void*) { notYet("Load map overlay"); }
void cb_loadImage(Fl_Widget*, void*) { notYet("Project image"); }
void cb_movieMode(Fl_Widget*, void*) { notYet("Movie mode"); }
void cb_console(Fl_Widget*, void*) { notYet("Command line interface"); }

bool isImageLoaded() { return false; }
bool isMapLoaded() { return false; }
void forgetDrapedImage() {}
void consoleKey(int, const char*) {}

}  // namespace pending_menu
