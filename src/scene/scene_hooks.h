// What the scene calls in the layers above it, registered by them at start-up.
//
// The scene never includes the view or the application. The view registers
// its recolouring and its widgets here; the application registers the menu bar
// whose run-time submenus the mission loader rebuilds. Every hook may be left
// null: the scene then skips that call (tests run the scene without a view).
#pragma once

#include <FL/Fl_Widget.H>

class Fl_Menu_;
class Fl_Window;

struct sceneHooks {
  void (*updateColors)() = nullptr;          // recolour every facet for the current scene
  void (*getLocalInformation)() = nullptr;   // refresh the picked point's local angles
  void (*updateBoundaries)() = nullptr;      // colour range of the active object's colour mode
  Fl_Callback* footprintCallback = nullptr;  // callback of the "View/Footprint... " items
  Fl_Menu_* menuBar = nullptr;               // where the mission's submenus live
  Fl_Widget* view = nullptr;                 // redrawn after a new scene
  Fl_Window* mainWindow = nullptr;           // resized to the current camera's aspect ratio
};
extern sceneHooks _sceneHooks;

// The dialogs of the scene. They default to the toolkit's modal dialogs (the
// message and alert texts also written to standard error) and can be
// replaced (tests answer them without a person). Texts are shown as they
// stand, never used as a format.
struct sceneDialogs {
  void (*message)(const char* text);
  void (*alert)(const char* text);
  // Asks for a line of text; null when the dialog is cancelled.
  const char* (*input)(const char* label, const char* defaultText);
  // Asks for a file; null when cancelled.
  const char* (*chooseFile)(const char* title);
};
extern sceneDialogs _sceneDialogs;

// The toolkit's dialogs, as installed in _sceneDialogs at start.
sceneDialogs toolkitDialogs();

// Calls that skip a missing hook.
void sceneUpdateColors();
void sceneGetLocalInformation();
void sceneRedrawView();
