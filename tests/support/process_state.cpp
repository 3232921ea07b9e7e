/*
 * Puts every global shared by the scene and the view back to start-up values: the scene reset,
 * then the view options forced off, then setRenderDefaults, then no view and the headless view
 * hooks.
 */
#include "support/process_state.h"

#include "render/draw_shape.h"
#include "render/opengl_box.h"
#include "render/photometry.h"
#include "render/render_globals.h"
#include "render/screenshot.h"
#include "support/headless_view_hooks.h"
#include "support/scene_fixtures.h"

namespace mt_test {

namespace {

// What start-up's defaults do not set: off in a fresh process.
void resetViewOptions() {
  _useShadowMask = false;
  _showGravity = _showSlopes = _showElevation = _showRoughness = false;
  _showFullMap = false;
  _isPink = false;
  _showUserData = false;
  _showAngle = ANGLE_NONE;
  _useVertexColor = false;
  _photSlider = nullptr;
  _showImage = _showWireframe = _showEdges = false;
  _showAxis = _showSunDir = _showSCDir = _showGraticule = false;
  _showGravityArrows = _showMarkers = _showScalebar = _showFPS = false;
  _lowBoundary = _highBoundary = 0;
  _fps = _frameCount = 0;
  _showMap = false;
  _mapType = 0;
  _mapShift = vect{0, 0, 0};
  _spinOn = false;
  _saveScreenOnRotate = false;
  _saveFrames = false;
  _progressBar = progressBar{};
  _showProgressBar = false;
  _isGL = false;
  _fullMapTexture = 0;  // a name of a closed view's context
  _workingDir[0] = '\0';
}

}  // namespace

void resetProcessState() {
  scene_test::resetScene();
  resetViewOptions();
  // Runs after resetViewOptions, so any global both set ends with its start-up default.
  setRenderDefaults();
  // No view until a test creates one.
  _GL_Box = nullptr;
  _viewHooks = headlessViewHooks();
}

}  // namespace mt_test
