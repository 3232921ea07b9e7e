// PLACEHOLDERS: what the console commands call in parts of the program that
// are not linked in yet (field-of-view painting and outline, image draping).
// Each stand-in is replaced by the real call in console_commands.cpp as soon
// as that part exists, and removed from here; nothing else may call them.
#pragma once

namespace pending_console {

// paintFOV(exportMode): paints the current camera's field of view ("paintfov",
// "exportfov"). Says on standard output that it is not available yet.
void paintFOV(int exportMode);
// outlineFOV(): the footprint outline ("outlinefov"). The same.
void outlineFOV();
// _nbTexturesStored: images draped so far (0 until draping exists).
int nbTexturesStored();
// _replaceTexture = on.
void setReplaceTexture(bool on);

}  // namespace pending_console
