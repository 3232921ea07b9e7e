// PLACEHOLDERS: stand-ins for the calls that start-up, the exits and the view
// input make into the console, which is not written yet. Each is replaced by
// the real call at its call site as soon as the console exists, and removed
// from here; nothing else may call them.
#pragma once

namespace pending {

// console_init().
void consoleInit();
// _isConsoleActive.
bool isConsoleActive();

}  // namespace pending
