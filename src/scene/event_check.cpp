/*
 * Counts the nested Fl::check calls so callers can tell long work from the main loop.
 */
#include "scene/event_check.h"

#include <FL/Fl.H>

namespace {
int depth = 0;
}

void checkEvents() {
  ++depth;
  Fl::check();
  --depth;
}

int eventCheckDepth() { return depth; }
