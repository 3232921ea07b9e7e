// The program's wiring: the calls of the lower layers into the higher ones.
//
// The scene and the view never include the layers above them. What they call
// upward goes through one struct per layer: _sceneHooks (scene_hooks.h: the
// view's colouring, the application's widgets, the view's side of draping,
// movie mode and the frames of observation sequences) and _viewHooks
// (render/opengl_box.h: input, console, marker labels, picked point).
// connectLayers fills them both, in this one place; start-up
// then checks with missingLayerHooks that none the program needs is null (a
// lower layer calling a null one aborts naming it: SCENE_HOOK, VIEW_HOOK).
#pragma once

#include <string>
#include <vector>

// Fills every upward hook with the functions and widgets of the program: the
// widgets are the globals _mb, _morlaTessixWindow and _GL_Box as they are now
// (call it once they exist).
void connectLayers();

// The names of the hooks the program needs that are null now
// ("sceneHooks.menuBar", "viewHooks.markerLabel", "sceneHooks.screenshot"),
// empty when the wiring is complete.
std::vector<std::string> missingLayerHooks();

// connectLayers, then the check: false with the missing hooks named in
// *error ("Start-up wiring incomplete: ...") when any is null.
bool connectAndCheckLayers(std::string* error);
