// PLACEHOLDERS: what the console commands call in parts of the program that
// are not linked in yet (field-of-view painting and outline).
// Each stand-in is replaced by the real call in console_commands.cpp as soon
// as that part exists, and removed from here; nothing else may call them.
#pragma once

namespace pending_console {

// paintFOV(exportMode): paints the current camera's field of view ("paintfov",
// "exportfov"). Says on standard output that it is not available yet.
void paintFOV(int exportMode);
// outlineFOV(): the footprint outline ("outlinefov"). The same.
void outlineFOV();

}  // namespace pending_console
