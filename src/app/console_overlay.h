// The console drawn over the view: the top 205 pixel rows covered by a
// nearly opaque dark band (the view's labels beneath it do not show through),
// a grey line under them, and the ten rows of _console in yellow Courier, row
// 0 at 20 pixels below the top edge, each next row 20 pixels lower (the input
// row, row 9, at 200 pixels below the top). The font is the largest up to 16
// at which a whole row fits the view's width in pixels, whatever the
// screen's resolution.
#pragma once

// Draws the overlay into the current frame (pixel mode, then back to 3-D with
// the depth test on).
void console_draw();

// True while the console is shown (the view's frame then draws the overlay).
bool consoleShown();
