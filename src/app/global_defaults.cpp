#include "app/global_defaults.h"

#include "app/app_globals.h"
#include "render/render_globals.h"
#include "scene/scene_globals.h"

void setGlobalDefaults() {
  _missionPackage = nullptr;
  _zoomFactor = 0.1f;
  _measureArea = false;
  _isGravityLoaded = false;
  _isConsoleActive = false;  // the view's keys go to the view
  setRenderDefaults();

  // The scene's globals, with the free-view camera as `_camera` until a
  // mission's first camera replaces it.
  setSceneDefaults();
}
