// The main window's icon, taken from an image compiled into the program (on
// Linux there is no resource section to load it from).
#pragma once

class Fl_Window;
class Fl_RGB_Image;

// The icon image, decoded once from the compiled-in XPM on first use and kept
// until the process ends. 32 x 32 pixels, 4 channels (transparent outside the
// disc). Never null.
const Fl_RGB_Image* windowIconImage();

// Gives `window` the program's icon. The window manager shows it once the
// window is mapped; without a window manager it has no visible effect.
void setWindowIcon(Fl_Window* window);
