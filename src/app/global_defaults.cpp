#include "app/global_defaults.h"

#include <cstring>

#include "app/app_globals.h"
#include "render/render_globals.h"
#include "scene/camera.h"
#include "scene/scene_globals.h"

void setGlobalDefaults() {
  _missionPackage = nullptr;
  _zoomFactor = 0.1f;
  _measureArea = false;
  _isGravityLoaded = false;
  setRenderDefaults();

  // The scene's globals whose start value is not zero, and the free-view
  // camera (current until a mission's first camera replaces it).
  _zoom = 1.0f;
  _dispCoordinates = true;
  _rotation = 0.0f;
  _sunElev = 0.0f;
  _nbMissionObjects = 0;
  _nbCamerasLoaded = 0;
  _currentCamera = 0;
  _markers = nullptr;
  _nbMarkers = 0;
  _camera = new TrackBallCamera();
}
