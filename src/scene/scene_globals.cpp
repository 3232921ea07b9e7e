/*
 * Defines the storage of every scene global and the small helpers that work on it. setZoom is the
 * one writer of `_zoom` and clamps it. intoObjectAxes and outOfObjectAxes move vectors between
 * object 0's axes and a posed object's axes, and relativePositionsFromPoses uses the first to fill
 * each object's relPos. setSceneDefaults sets the globals back to their start-up values.
 */
#include "scene/scene_globals.h"

#include <cmath>

#include "scene/camera.h"

missionObject _missionObjects[MAX_MISSION_OBJECTS];
int _nbMissionObjects = 0;
shapeModel _shape;
shapeModel _shapeDefault;
int _currentActiveObject = 0;
float _maxRadius = 0.0f;
char _currentMissionPath[256];
bool _isMissionLoaded = false;
char _defaultTime[256];
char _defaultMovieStartTime[256];
char _defaultMovieEndTime[256];
int _defaultMovieStep = 0;

TrackBallCamera* _cameras[MAX_CAMERAS];
int _nbCamerasLoaded = 0;
int _currentCamera = 0;
TrackBallCamera* _camera = nullptr;

spiceState _spiceK;
bool _isSpiceLoaded = false;
bool _timeSet = false;
vect _Sun;
vect _Spacecraft;
char _displayTime[256];
bool _updateCoverage = false;
bool _showObservedFacets = false;
bool _dispCoordinates = false;

float _zoom = 0.0f;
vect _X, _Y, _Z;
vect _shiftShape;
float _rotation = 0.0f;
bool _isRClicked = false;
float _sunElev = 0.0f;
vect _unProj;
float _i = 0.0f, _e = 0.0f, _phase = 0.0f;
float _lat = 0.0f, _lon = 0.0f;
vect* _markers = nullptr;
int _nbMarkers = 0;

unsigned int _allTextures[MAX_TEXTURES];
char** _textureFiles = nullptr;

movieState _movie;
bool _movieWasStarted = false;

void setZoom(float zoom) {
  // A NaN fails both bound tests below and would be stored unclamped, so it is dropped here.
  if (std::isnan(zoom)) return;
  if (zoom < kMinZoom) zoom = kMinZoom;
  if (zoom > kMaxZoom) zoom = kMaxZoom;
  _zoom = zoom;
}

// Rotations do not commute: object axes are Rx Ry Rz applied to object 0's, so the inverses go X,
// then Y, then Z.
vect intoObjectAxes(vect v, vect angles) {
  v = rotateVecAxis(v, vect{1, 0, 0}, -angles.x);
  v = rotateVecAxis(v, vect{0, 1, 0}, -angles.y);
  return rotateVecAxis(v, vect{0, 0, 1}, -angles.z);
}

// The same turns in reverse order, so this undoes intoObjectAxes.
vect outOfObjectAxes(vect v, vect angles) {
  v = rotateVecAxis(v, vect{0, 0, 1}, angles.z);
  v = rotateVecAxis(v, vect{0, 1, 0}, angles.y);
  return rotateVecAxis(v, vect{1, 0, 0}, angles.x);
}

// Example: object 0 at the origin and object 1 at (10, 0, 0) with zero angles give
// objects[0].relPos[1] = (10, 0, 0) and objects[1].relPos[0] = (-10, 0, 0).
void relativePositionsFromPoses(missionObject* objects, int count) {
  for (int k = 0; k < count; k++)
    for (int l = 0; l < count; l++)
      objects[k].relPos[l] =
          k == l ? vect{0, 0, 0}
                 : intoObjectAxes(vectSubtract(objects[l].position, objects[k].position),
                                  objects[k].angles);
}

void refreshWorkingShape(int k) {
  if (k >= 0 && k < _nbMissionObjects) _shape = _missionObjects[k].shape;
}

void setSceneDefaults() {
  _rotation = 0.0f;
  _sunElev = 0.0f;
  // Goes through setZoom so the zoom bounds hold.
  setZoom(1.0f);
  _nbCamerasLoaded = 0;
  // The free camera the view starts with, before any mission gives its
  // own: one object of this file, set back to its defaults each time.
  static TrackBallCamera startCamera;
  // Assigning a fresh camera clears what an earlier mission left on it, while `_camera` keeps
  // pointing at the same static object.
  startCamera = TrackBallCamera();
  _camera = &startCamera;
  _currentCamera = 0;
  _nbMissionObjects = 0;
  _markers = nullptr;
  _nbMarkers = 0;
  _dispCoordinates = true;
  _isRClicked = false;
  _isSpiceLoaded = false;
  _isMissionLoaded = false;
  _timeSet = false;
  _updateCoverage = false;
  _showObservedFacets = false;
  _movieWasStarted = false;
}
