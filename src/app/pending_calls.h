// PLACEHOLDERS: stand-ins for the calls that start-up and the exits make into
// parts of the program that are not written yet (the mission loader, the
// cameras, the view, the menu rows, the console, the colouring, our SPICE
// subset). Each is replaced by the real call at its call site as soon as that
// part exists, and removed from here; nothing else may call them.
#pragma once

class Fl_Menu_Bar;
class Fl_Widget;

namespace pending {

// Defaults of the scene's globals, and the free-view camera.
void setSubsystemDefaults();
// tkvrsn_c("TOOLKIT").
const char* toolkitVersion();
// The static rows of the menu bar, in their order. Until the real table
// exists: "File" with its "Missions" submenu and "Exit" (Escape), and the
// empty "View", "Tools" and "Help" menus.
void addStaticMenuRows(Fl_Menu_Bar* bar);
// The 3-D view, 800 x 800 below the menu bar. Until the view exists, an empty
// box takes its place.
Fl_Widget* createView(int x, int y, int w, int h);
// loadMissionPackage(path).
void loadMissionPackage(const char* path);
// Steps after the load: the first instrument camera becomes current and is
// framed on the shape, its name printed; the body axes, the movie flags, the
// pan and the vertex colours are set.
void chooseFirstCamera();
void setSceneAfterLoad();
// console_init().
void consoleInit();
// The 100 draped-image file name buffers; the texture names are requested
// once the view's GL context exists.
void allocateTextureFiles();
void requestTextureNames();
void updateColors();
void resetFrame();
// The clean-up of "File/Exit": the menu's meta-kernel, the texture file
// names, the markers.
void releaseBeforeExit();
// _isConsoleActive.
bool isConsoleActive();

}  // namespace pending
