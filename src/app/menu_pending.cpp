// PLACEHOLDERS (see menu_pending.h).
#include "app/menu_pending.h"

#include <cstdio>

namespace pending_menu {

namespace {
// Flushes so the line appears at once even when standard output is buffered.
void notYet(const char* what) {
  std::printf("%s: not available in this build\n", what);
  std::fflush(stdout);
}
}  // namespace

void cb_console(Fl_Widget*, void*) { notYet("Command line interface"); }

// Ignores its key and text.
void consoleKey(int, const char*) {}

}  // namespace pending_menu
