// What the scene calls in the layers above it: the one struct of upward calls
// of the scene, filled in one place at start-up (the application's
// connectLayers), which then checks that every hook is set.
//
// The scene never includes the view or the application. Every hook is
// required: the scene calls it through SCENE_HOOK, which aborts naming a null
// one. Tests, benchmarks and fuzz targets that run the scene without the
// application install a whole struct: the headless one of tests/support
// (mt_test::headlessSceneHooks: every step does nothing, there is no view),
// or a copy of it with the members they record replaced.
#pragma once

#include <functional>
#include <string>
#include <vector>

class Fl_Menu_;
class Fl_Window;

struct sceneHooks {
  // ---- The view's colouring
  void (*updateColors)() = nullptr;      // recolour every facet for the current scene
  void (*updateBoundaries)() = nullptr;  // colour range of the active object's colour mode
  void (*redrawView)() = nullptr;        // asks the view for a frame after a new scene
  // ---- The application's widgets
  Fl_Menu_* menuBar = nullptr;  // where the mission's submenus live
  // Resized to the current camera's aspect ratio; takes the focus back from
  // the movie controls.
  Fl_Window* mainWindow = nullptr;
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

// ---- Calling a hook --------------------------------------------------------------
// A hook the program needs is never skipped: a null one is a fault of the
// wiring (start-up checks every one, so the program never meets it; a test
// that runs a layer without the application has not installed its double).

// Writes "<name> is not connected" on standard error and aborts.
[[noreturn]] void hookNotConnected(const char* name);

// `hook` itself when it is set; hookNotConnected(name) when it is null.
template <typename Hook>
Hook connectedHook(Hook hook, const char* name) {
  if (!hook) hookNotConnected(name);
  return hook;
}

// The scene hook `member` of _sceneHooks, checked: SCENE_HOOK(updateColors)()
// calls it, SCENE_HOOK(menuBar) is the menu bar.
#define SCENE_HOOK(member) connectedHook(_sceneHooks.member, "sceneHooks." #member)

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

// The toolkit's dialogs, as installed in _sceneDialogs at start. Each box
// fits the screen's width: its text is shown wrapped by wrapToWidth (the
// echo on standard error keeps the text as it stands).
sceneDialogs toolkitDialogs();

// The text with its lines broken so that none is wider than maxWidth, as
// `width` measures a line: at spaces (the space a break replaces is
// dropped), and inside a word too wide for a line of its own (a long path)
// after its '/' characters, else between two characters (never inside a
// UTF-8 sequence). Lines that fit, and the text's own line breaks, stay as
// they stand. A maxWidth that not even one character fits gives one
// character a line.
std::string wrapToWidth(const std::string& text, double maxWidth,
                        const std::function<double(const std::string&)>& width);

// ---- Telling the user ---------------------------------------------------------
// Every layer tells the person at the screen through these (_sceneDialogs;
// a null dialog shows nothing). The text is shown as it stands.
void showMessage(const char* text);
void showAlert(const char* text);
// The line of text asked for (null when cancelled or without a dialog).
const char* showInput(const char* label, const char* defaultText);
// The answer to a question with two buttons: 1 for button1, 0 for button0
// (the one closing the box) and without a dialog.
int showChoice(const char* text, const char* button0, const char* button1);
// showAlert of the printf-style text, cut at 2047 characters.
void showAlertf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text as a trace line, then as an alert.
void traceAndAlert(const char* text);

// The one helper for the program's trace on standard output: the
// printf-style line, a newline added when it has none, flushed at once (the
// trace and the dialogs' echo on standard error stay in order).
void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
