// What the scene calls in the layers above it: the one struct of upward calls
// of the scene, filled in one place at start-up (the application's
// connectLayers), which then checks that every hook is set.
//
// The scene never includes the view or the application. Tests run the scene
// without a view: they leave hooks null (the scene then skips that call) or
// install a whole struct of their own.
#pragma once

#include <FL/Fl_Widget.H>

#include <string>
#include <vector>

class Fl_Menu_;
class Fl_Window;

struct sceneHooks {
  // ---- The view's colouring
  void (*updateColors)() = nullptr;      // recolour every facet for the current scene
  void (*updateBoundaries)() = nullptr;  // colour range of the active object's colour mode
  // The picked point's local angles after a new scene (the scene's own
  // refreshLocalInformation in the program, which picks again only a point
  // the user clicked; tests of the scene leave it null so that a new scene
  // keeps the surface distance it computed).
  void (*getLocalInformation)() = nullptr;
  // ---- The application's widgets
  Fl_Menu_* menuBar = nullptr;      // where the mission's submenus live
  Fl_Widget* view = nullptr;        // redrawn after a new scene
  Fl_Window* mainWindow = nullptr;  // resized to the current camera's aspect ratio
  // ---- Image draping: the view's context, switches and progress bar
  // Makes the view's GL context current and gives its size in pixels; false
  // when there is no view on screen (draping is then refused).
  bool (*viewContext)(int* w, int* h) = nullptr;
  void (*showImages)() = nullptr;                      // draw the draped images
  void (*showFullMap)(unsigned int texture) = nullptr;  // draw the global map from this texture
  void (*progressStart)() = nullptr;
  void (*progress)(float first, float second) = nullptr;  // also lets the window redraw
  void (*progressEnd)() = nullptr;
  // ---- Movie mode: the view's progress bar and frame-saving flag
  void (*progressBarOn)() = nullptr;  // shown from zero, then the grey bar full width
  void (*progressBarOff)() = nullptr;
  void (*setProgressBarShown)(bool shown) = nullptr;
  void (*setMovieProgress)(float fraction) = nullptr;  // the yellow bar
  bool (*saveFrames)() = nullptr;
  void (*setSaveFrames)(bool save) = nullptr;
  // ---- Observation sequences: the view saved as a frame
  void (*screenshot)(const char* name) = nullptr;  // writes name + ".png" (takeScreenshot)
};
extern sceneHooks _sceneHooks;

// The names of the hooks of `hooks` that are null ("sceneHooks.menuBar"...),
// in declaration order; empty when the program's wiring is complete.
std::vector<std::string> missingSceneHooks(const sceneHooks& hooks);

// The program's dialogs, the one interface of every layer (the scene is the
// lowest layer that talks to the user). They default to the toolkit's modal
// dialogs (the message and alert texts also written to standard error) and
// can be replaced (tests answer them without a person). Texts are shown as
// they stand, never used as a format.
struct sceneDialogs {
  void (*message)(const char* text);
  void (*alert)(const char* text);
  // Asks for a line of text; null when the dialog is cancelled.
  const char* (*input)(const char* label, const char* defaultText);
  // Asks for a file; null when cancelled.
  const char* (*chooseFile)(const char* title);
  // A question with two answers: 0 for button0 (the one closing the box,
  // e.g. "Cancel"), 1 for button1.
  int (*choice)(const char* text, const char* button0, const char* button1);
};
extern sceneDialogs _sceneDialogs;

// The toolkit's dialogs, as installed in _sceneDialogs at start.
sceneDialogs toolkitDialogs();

// ---- Telling the user ---------------------------------------------------------
// Every layer tells the person at the screen through these (_sceneDialogs;
// a null dialog shows nothing). The text is shown as it stands.
void showMessage(const char* text);
void showAlert(const char* text);
// The line of text asked for (null when cancelled or without a dialog).
const char* showInput(const char* label, const char* defaultText);
// showAlert of the printf-style text, cut at 2047 characters.
void showAlertf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text as a trace line, then as an alert.
void traceAndAlert(const char* text);

// The one helper for the program's trace on standard output: the
// printf-style line, a newline added when it has none, flushed at once (the
// trace and the dialogs' echo on standard error stay in order).
void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Calls that skip a missing hook.
void sceneUpdateColors();
void sceneGetLocalInformation();
void sceneRedrawView();
