// PLACEHOLDERS (see pending_calls.h): each does the least that keeps start-up
// running, and goes as soon as the real call exists.
#include "app/pending_calls.h"

namespace pending {

void consoleInit() {}
bool isConsoleActive() { return false; }

}  // namespace pending
