// The 3-D view: one OpenGL widget whose every redraw runs the frame (a flat
// map of the active object, or the scene in the free view or through the
// current spacecraft camera, then the overlays). It is drawn when something
// it shows has changed, not otherwise (see OpenGL_Box).
#pragma once

#include <FL/Fl_Gl_Window.H>

#include <string>
#include <vector>

#include "geometry/vectors.h"
#include "scene/scene_hooks.h"

class OpenGL_Box : public Fl_Gl_Window {
 public:
  // RGB, double buffer, alpha and depth; Courier 8. A clock of 60 ticks a
  // second runs IdleCallback while the spin or a movie plays, or when what the
  // frame shows (settings, colours, progress, time, cameras, size) differs
  // from what the last frame showed; input handled by the view's window asks
  // for a frame too. At rest nothing is drawn and the event loop sleeps.
  OpenGL_Box(int x, int y, int w, int h, const char* label = nullptr);
  ~OpenGL_Box() override;
  // One-time GL set-up (first frame).
  void initGL();
  // The frame.
  void draw() override;
  // Mouse and keyboard (the application's input handling, see viewInputHook).
  int handle(int event) override;
};

// One step of the view's clock: advances the spin when it is on, then asks
// for a redraw. A null argument does nothing.
void IdleCallback(void* widget);

// Asks the program's view (_GL_Box) for a frame; nothing when there is none.
void redrawView();

// Share of a W x H view's height that the current camera's field covers in
// the camera view: 1 when the view is at least as wide as the camera's image
// (the field then fills the height), W x imHeight / (H x imWidth) when the
// view is taller (a line instrument, whose window keeps the height that the
// menu bar, labels and colour bar need): the camera's whole width is shown
// and its field is a band across the middle of the view. 1 outside the
// camera view.
double cameraFieldShare(int W, int H);


// The world point (active object's frame) under window pixel (x, y), y from
// the bottom edge, with the matrices the last frame left. A background pixel
// unprojects to the far plane.
vect screen2OGL(int x, int y);

// Calls fn(data) with the view's GL context current and the frame's picture
// and depth in the back buffer, before the buffers are swapped (after the
// swap their content is undefined): at once when called from inside a frame
// (what it has drawn so far), otherwise at the end of a frame drawn now for
// it (that frame leaves the movie and the coverage count alone). Screenshots,
// the depth image and picking read the view through it. False, without
// calling fn, when the view is not on screen.
bool readViewAtFrameEnd(void (*fn)(void* data), void* data);

// ---- Hooks into the layer above ------------------------------------------------
// The one struct of upward calls of the view, filled in one place at start-up
// (the application's connectLayers, which checks that the five it needs are
// set). Those five are called through VIEW_HOOK, which aborts naming a null
// one: tests that draw frames without the application install the headless
// double of tests/support (mt_test::headlessViewHooks). drawMap,
// takeScreenshot and frameEnd are replacements that only tests install; null
// means the program's own step.
struct pickedPointInfo {
  float lat, lon;      // degrees
  float i, e, phase;   // illumination angles at the point, degrees
  vect unProj;         // km, active object's frame
};
struct viewHooks {
  int (*handle)(OpenGL_Box* box, int event) = nullptr;  // view input
  void (*consoleDraw)() = nullptr;                      // console overlay
  bool (*consoleActive)() = nullptr;
  const char* (*markerLabel)(int k) = nullptr;          // text of marker k (user data)
  // Replacements of the map drawing and of the screenshot writer (tests draw
  // their own pictures or record the names); null means drawMap and
  // takeScreenshot.
  void (*drawMap)(int mapType) = nullptr;
  void (*takeScreenshot)(const char* name, int width, int height) = nullptr;
  // The picked point and its angles (the view input provides them).
  bool (*pickedPoint)(pickedPointInfo* out) = nullptr;
  // Called at the very end of every frame, before the buffers are swapped:
  // the place where pixels of the finished frame can be read back.
  void (*frameEnd)(OpenGL_Box* box) = nullptr;
};
extern viewHooks _viewHooks;

// The names of the hooks the program needs (handle, consoleDraw,
// consoleActive, markerLabel, pickedPoint) that are null in `hooks`
// ("viewHooks.handle"...), in declaration order.
std::vector<std::string> missingViewHooks(const viewHooks& hooks);

// The view hook `member` of _viewHooks, checked (see connectedHook in
// scene/scene_hooks.h): VIEW_HOOK(markerLabel)(k).
#define VIEW_HOOK(member) connectedHook(_viewHooks.member, "viewHooks." #member)
