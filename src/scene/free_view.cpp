/*
 * Lets the free view's spin be undone by keeping it in one counter. spinFreeView turns the mission
 * shapes, markers and the X and Y axes about Z by the same step and adds that step to _rotation.
 * resetFreeViewFrame restores the axes and pan, then turns shapes and markers back by -_rotation.
 * resetFrame runs it before resetting the Sun, spacecraft, camera and every object's pose, and
 * clears the time.
 */
#include "scene/free_view.h"

#include "geometry/shape_rotation.h"
#include "geometry/vectors.h"
#include "scene/camera.h"
#include "scene/scene_globals.h"

void spinFreeView(float degrees) {
  _rotation += degrees;
  // One subtraction is enough for steps under 360 degrees: 350 + 20 = 370 becomes 10.
  if (_rotation >= 360.0f) _rotation -= 360.0f;
  for (int k = 0; k < _nbMissionObjects; ++k) rotateShape(&_missionObjects[k].shape, _Z, degrees);
  _X = rotateVecAxis(_X, _Z, degrees);
  _Y = rotateVecAxis(_Y, _Z, degrees);
  for (int k = 0; k < _nbMarkers && _markers; ++k)
    _markers[k] = rotateVecAxis(_markers[k], _Z, degrees);
}

void resetFreeViewFrame() {
  _X = vect{1, 0, 0};
  _Y = vect{0, 1, 0};
  _Z = vect{0, 0, 1};
  _shiftShape = vect{0, 0, 0};
  // Turning by zero leaves the shapes as they are: skip the pass over them.
  if (_rotation != 0.0f) {
    for (int k = 0; k < _nbMissionObjects; ++k)
      rotateShape(&_missionObjects[k].shape, _Z, -_rotation);
    for (int k = 0; k < _nbMarkers && _markers; ++k)
      _markers[k] = rotateVecAxis(_markers[k], _Z, -_rotation);
  }
  _rotation = 0;
  setZoom(1);
}

void resetFrame() {
  resetFreeViewFrame();
  _Sun = vect{1, 0, 0};
  _Spacecraft = vect{1000, 0, 0};
  if (_camera) {
    _camera->setAngleZ(0);
    _camera->setAngleY(0);
  }
  _isRClicked = false;
  _dispCoordinates = true;
  for (int k = 0; k < _nbMissionObjects; ++k) {
    missionObject& o = _missionObjects[k];
    o.position = vect{0, o.offset, 0};
    o.angles = vect{0, 0, 0};
    o.sunDir = vect{1, 1e-6f, 1e-6f};
    o.scPos = vect{1, 1e-6f, 1e-6f};
  }
  // Runs after every pose is rewritten, so the relative positions are computed from the reset
  // poses.
  relativePositionsFromPoses(_missionObjects, _nbMissionObjects);
  _timeSet = false;
}
