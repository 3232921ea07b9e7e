// PLACEHOLDERS: stand-ins for the calls that start-up and the exits make into
// parts of the program that are not written yet (the console). Each is
// replaced by the real call at its call
// site as soon as that part exists, and removed from here; nothing else may
// call them.
#pragma once

namespace pending {

// console_init().
void consoleInit();
// _isConsoleActive.
bool isConsoleActive();

}  // namespace pending
