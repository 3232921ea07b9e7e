// PLACEHOLDERS (see console_pending.h).
#include "app/console_pending.h"

#include <cstdio>

namespace pending_console {

namespace {
// Flushes right after printing so the notice appears at once, even when standard output is fully
// buffered.
void notYet(const char* what) {
  std::printf("%s: not available in this build\n", what);
  std::fflush(stdout);
}
}  // namespace

// Any nonzero exportMode selects the export wording.
void paintFOV(int exportMode) { notYet(exportMode ? "Export field of view" : "Paint field of view"); }
void outlineFOV() { notYet("Outline field of view"); }

}  // namespace pending_console
