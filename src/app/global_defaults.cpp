#include "app/global_defaults.h"

#include <cstring>

#include "app/app_globals.h"
#include "app/pending_calls.h"
#include "render/render_globals.h"

void setGlobalDefaults() {
  _missionPackage = nullptr;
  _zoomFactor = 0.1f;
  _measureArea = false;
  _isGravityLoaded = false;
  setRenderDefaults();
  // The scene's globals and the free-view camera.
  pending::setSubsystemDefaults();
}
