// PLACEHOLDERS: the menu rows whose work belongs to parts of the program that
// are not written yet (draped images and the global map, movie
// mode, the console, footprints). Each row already exists with its label,
// shortcut and flags and calls the stand-in here; each stand-in is replaced
// by the real function in the row table as soon as that exists, and removed.
#pragma once

#include <FL/Fl_Widget.H>

namespace pending_menu {

// "File/Load map &overlay... ", "File/Project &image... ", "View/&Movie
// mode ", "Tools/Command line interface... ": each
// says on standard output that the function is not available yet.
void cb_loadFullMap(Fl_Widget* w, void* data);
void cb_loadImage(Fl_Widget* w, void* data);
void cb_movieMode(Fl_Widget* w, void* data);
void cb_console(Fl_Widget* w, void* data);

// _isImageLoaded and _isMapLoaded of the draping: false until it exists.
bool isImageLoaded();
bool isMapLoaded();
// _isImageLoaded = 0 (a new shape has no draped image).
void forgetDrapedImage();
// The console's line editor: takes a key while the console is shown.
void consoleKey(int key, const char* text);

}  // namespace pending_menu
