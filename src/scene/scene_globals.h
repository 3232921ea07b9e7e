// The scene's records and the globals that the scene subsystem owns.
//
// World frame: the body-fixed frame of mission object 0, in km. Rotation
// matrices are float[3][3], row-major, turning column vectors
// (target-frame vector = matrix x source-frame vector).
//
// Every global starts zero; start-up sets the defaults it names.
#pragma once

#include "geometry/shapes.h"
#include "geometry/vectors.h"

class TrackBallCamera;

enum { MAX_MISSION_OBJECTS = 5, MAX_CAMERAS = 20 };

// One object of the scene.
struct missionObject {
  shapeModel shape;       // owns its arrays
  float offset;           // layout distance from object 0 along +Y before a time is set, km
  char spiceName[256];    // SPICE name of the body
  char fixedFrame[256];   // SPICE name of its body-fixed frame
  vect position;          // position in object 0's frame, km
  vect angles;            // rotations about X, Y, Z applied when drawn, degrees
  vect sunDir;            // unit Sun direction in the object's own frame
  vect scPos;             // spacecraft position in the object's own frame, km
  vect relPos[MAX_MISSION_OBJECTS];  // object j in this object's frame, km
  float toCamera[3][3];   // object frame -> current camera frame
};

// An object's axes are object 0's turned by its pose as the drawing places
// it: a vector v of the object's axes is Rx(angles.x) Ry(angles.y)
// Rz(angles.z) v in object 0's (degrees, right-hand rule).
// v of object 0's axes in those of an object posed by `angles` (the turns
// undone: X, then Y, then Z).
vect intoObjectAxes(vect v, vect angles);
// v of the axes of an object posed by `angles` in object 0's (Z, then Y,
// then X).
vect outOfObjectAxes(vect v, vect angles);
// relPos of every pair of the first `count` objects from their positions
// (object 0's frame) and poses: object l seen from object k in k's own axes.
void relativePositionsFromPoses(missionObject* objects, int count);

// The geometry of the current scene and the SPICE names of the spacecraft.
struct spiceState {
  vect sunDir;                // unit Sun direction, object 0's frame
  vect scDir;                 // unit direction object 0 -> spacecraft
  vect targetInCamera;        // object 0 seen from the spacecraft, camera frame, km
  float bodyToCamera[3][3];
  float cameraToBody[3][3];
  float scToCamera[3][3];
  float scDist;               // spacecraft - object 0 centre, km
  float sunDist;              // object 0 centre - Sun, km
  float surfDist;             // spacecraft - aimed surface point, km
  vect camUp;                 // camera up, object 0's frame
  vect camRight;              // camera right, object 0's frame
  vect boresight;             // boresight in object 0's frame, scaled by scDist
  vect aimPoint;              // point the spacecraft view looks at, km
  vect fovCorners[4];         // set to (0, 0, 0) by the outline tool
  char metaKernelPath[256];   // meta-kernel chosen from the menu
  char scName[256];           // SPICE name of the spacecraft
  char scFrame[256];          // SPICE name of the spacecraft frame
  char timeString[256];       // time text of the current scene
};

// Movie mode state (one instance, `_movie`).
struct movieState {
  double startEt;
  double currentEt;
  double endEt;
  double step;
  int playing;
  int controlsOpen;
  int frame;
  int showProgress;
  int lastDragX;
};

// ---- Mission --------------------------------------------------------------
extern missionObject _missionObjects[MAX_MISSION_OBJECTS];
extern int _nbMissionObjects;
extern shapeModel _shape;          // working shape: copy of object 0's record (shares its arrays)
extern shapeModel _shapeDefault;
extern int _currentActiveObject;
extern float _maxRadius;
extern char _currentMissionPath[256];
extern bool _isMissionLoaded;
extern char _defaultTime[256];
extern char _defaultMovieStartTime[256];
extern char _defaultMovieEndTime[256];
extern int _defaultMovieStep;

// ---- Cameras --------------------------------------------------------------
extern TrackBallCamera* _cameras[MAX_CAMERAS];
extern int _nbCamerasLoaded;
extern int _currentCamera;
extern TrackBallCamera* _camera;   // current camera

// ---- SPICE and the scene at a time ------------------------------------------
extern spiceState _spiceK;
extern bool _isSpiceLoaded;
extern bool _timeSet;              // the view shows the spacecraft camera view
extern vect _Sun;                  // unit Sun direction, object 0's frame
extern vect _Spacecraft;           // spacecraft position, object 0's frame, km
extern char _displayTime[256];     // scene time, ISO calendar UTC
extern bool _updateCoverage;
extern bool _showObservedFacets;
extern bool _dispCoordinates;

// ---- Free view state the scene resets --------------------------------------
extern float _zoom;  // written through setZoom only

// Bounds of the zoom: never zero or below, nor so far in that the view
// becomes useless.
constexpr float kMinZoom = 0.05f;
constexpr float kMaxZoom = 1000.0f;

// Sets the view's zoom, held within [kMinZoom, kMaxZoom]; a NaN keeps the
// zoom it had.
void setZoom(float zoom);
extern vect _X, _Y, _Z;            // body axes of the free view
extern vect _shiftShape;           // pan
extern float _rotation;            // accumulated spin about _Z, degrees
extern bool _isRClicked;
extern float _sunElev;             // Sun elevation at the picked facet, degrees (90 - _i)

// ---- The picked point (see picking.h) ----------------------------------------
extern vect _unProj;               // km, active object's frame
extern float _i, _e, _phase;       // incidence, emission, phase at the picked facet, degrees
extern float _lat, _lon;           // latitude, longitude [0, 360] of the picked point, degrees
extern vect* _markers;             // marker positions (labels live with the user data)
extern int _nbMarkers;

// ---- Draped images -----------------------------------------------------------
enum { MAX_TEXTURES = 100 };
// Texture names of the view's GL context for the draped images, requested at
// start-up once the view's context exists.
extern unsigned int _allTextures[MAX_TEXTURES];
// MAX_TEXTURES heap buffers of 256 characters for the draped images' file
// names, allocated at start-up (after the mission load) and freed at exit.
extern char** _textureFiles;

// ---- Movie ------------------------------------------------------------------
extern movieState _movie;
extern bool _movieWasStarted;

// The working shape `_shape` taken afresh from object k's record (object 0
// unless a view draws another); nothing when k is not an object of the
// mission. The copy shares the record's arrays, so it is taken again after
// anything that changes the record (a shape loaded, its colours, its maps).
void refreshWorkingShape(int k = 0);

// Start-up defaults of the globals above: zoom 1, no spin, no mission, no
// camera but a new free-view camera as `_camera`, no time, no kernel, the
// picked point's coordinates shown (`_dispCoordinates`), no markers.
void setSceneDefaults();
