#include "scene/scene_at_time.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "geometry/vectors.h"
#include "scene/boresight_point.h"
#include "scene/camera.h"
#include "scene/picking.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"
#include "scene/spice_errors.h"
#include "spice/spice.h"

// ---- Time text ------------------------------------------------------------------

int imageNameToTime(char* text) {
  if (!text || strncmp(text, "FC", 2) != 0) return 0;
  if (strnlen(text, 24) < 24) return 0;
  for (int k = 13; k <= 23; k++)
    if (!isdigit((unsigned char)text[k])) return 0;
  auto c = [&](int k) { return text[k] - '0'; };
  int year = 2000 + 10 * c(13) + c(14);
  int day = 100 * c(15) + 10 * c(16) + c(17);
  int hour = 10 * c(18) + c(19);
  int minute = 10 * c(20) + c(21);
  int second = 10 * c(22) + c(23);
  // At most "2099-999T99:99:99": 17 characters and the NUL, within the 24
  // characters of the name.
  char converted[64];
  snprintf(converted, sizeof converted, "%i-%iT%i:%i:%i", year, day, hour, minute, second);
  memcpy(text, converted, strlen(converted) + 1);
  return 1;
}

// ---- The computation --------------------------------------------------------------

namespace {

struct position {
  double v[3];
  double length() const { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
  vect toVect() const { return vectDefine((float)v[0], (float)v[1], (float)v[2]); }
};

// Once a request has failed, the later ones are skipped: the toolkit keeps
// only the last message under REPORT, and a request made after a failure
// fails in its turn with a misleading one (an unknown frame where an
// ephemeris was missing), so the alert would not name the first cause.
position spkpos(const char* target, double et, const char* frame, const char* observer) {
  position p = {{0, 0, 0}};
  double lt = 0;
  if (failed_c()) return p;
  spkpos_c(target, et, frame, "NONE", observer, p.v, &lt);
  return p;
}

void pxform(const char* from, const char* to, double et, double m[3][3]) {
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) m[r][c] = r == c ? 1.0 : 0.0;
  if (failed_c()) return;
  pxform_c(from, to, et, m);
}

void toFloat(const double m[3][3], float out[3][3]) {
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) out[r][c] = (float)m[r][c];
}

// A unit direction stored the program's way: each double component divided by
// the distance already rounded to float, then rounded.
vect directionOver(const position& p, float dist) {
  return vectDefine((float)(p.v[0] / dist), (float)(p.v[1] / dist), (float)(p.v[2] / dist));
}

// What one call computes, committed only when the toolkit reported no failure.
struct objectScene {
  vect position, angles, sunDir, scPos;
  vect relPos[MAX_MISSION_OBJECTS];
  float toCamera[3][3];
};

// True when the sphere of `radius` about `centre` (camera frame, seen from
// the spacecraft) reaches into the camera's field: its image of imWidth x
// imHeight pixels of IFOV about the boresight, along the right and up vectors.
bool sphereInField(vect centre, float radius, const TrackBallCamera& cam) {
  const float dist = norm(centre);
  if (!(dist > radius)) return true;  // the spacecraft within the sphere
  const vect c = vectMult(centre, 1.0f / dist);
  const float b = dot(c, normalize(cam.camBoresight)), r = dot(c, normalize(cam.camRight)),
              u = dot(c, normalize(cam.camUp));
  const float reach = std::asin(radius / dist);
  return std::fabs(std::atan2(r, b)) <= 0.5f * cam.imWidth * cam.IFOV + reach &&
         std::fabs(std::atan2(u, b)) <= 0.5f * cam.imHeight * cam.IFOV + reach;
}

// Says in the trace that the boresight meets no object, naming the objects
// in the camera's field (or saying there is none: then the camera's vectors
// are likely not those of its frame). toCamera[i] and scPos[i] are object
// i's rotation to the camera frame and the spacecraft in its frame,
// centreInCamera[i] its centre seen from the spacecraft; object 0 is known
// to be missed.
void reportBoresightMiss(const TrackBallCamera& cam, const objectScene* objects,
                         const vect* centreInCamera) {
  for (int i = 1; i < _nbMissionObjects; i++) {
    // The boresight in object i's frame: the transpose of toCamera.
    const vect dir = rotateVecTransposed(cam.camBoresight, objects[i].toCamera);
    vect point;
    float dist = norm(objects[i].scPos) + _missionObjects[i].shape.boundingRadius;
    if (nearestFacetHit(_missionObjects[i].shape, objects[i].scPos, dir, &point, &dist) >= 0) return;
  }
  std::string inField;
  for (int i = 0; i < _nbMissionObjects; i++)
    if (sphereInField(centreInCamera[i], _missionObjects[i].shape.boundingRadius, cam))
      inField += std::string(inField.empty() ? "" : ", ") + _missionObjects[i].spiceName;
  if (!inField.empty())
    printf("  - The boresight meets no object; in the camera's field: %s\n", inField.c_str());
  else
    printf("  - The boresight meets no object and no object is in the camera's field: check the "
           "camera's boresight, up and right vectors against its frame\n");
}


// The camera of a scene request: null, after the alert, when the time text
// is missing or longer than 255 characters, the mission has no object or no
// loaded instrument camera is current.
TrackBallCamera* sceneCamera(const char* time) {
  if (!time) return nullptr;
  if (strnlen(time, 256) > 255) {
    showAlert("The time text is longer than 255 characters.");
    return nullptr;
  }
  if (_nbMissionObjects < 1) {
    showAlert("The mission has no object to look at.");
    return nullptr;
  }
  TrackBallCamera* cam = (_currentCamera >= 0 && _currentCamera < MAX_CAMERAS)
                             ? _cameras[_currentCamera]
                             : nullptr;
  if (!cam || _nbCamerasLoaded < 1 || _currentCamera >= _nbCamerasLoaded) {
    showAlert("The mission has no instrument camera.");
    return nullptr;
  }
  return cam;
}

// The pose, Sun, spacecraft and camera rotation of every object but object 0
// (whose frame is the scene's) at et, then every object seen from every
// other in the observer's frame. A failed toolkit request is left pending for
// the caller's check.
void computeOtherObjects(double et, const TrackBallCamera& cam, objectScene* objects) {
  const missionObject& o0 = _missionObjects[0];
  const char* scName = _spiceK.scName;
  for (int i = 1; i < _nbMissionObjects; i++) {
    const missionObject& oi = _missionObjects[i];
    objectScene& s = objects[i];
    s.position = spkpos(oi.spiceName, et, o0.fixedFrame, o0.spiceName).toVect();
    double m[3][3];
    pxform(o0.fixedFrame, oi.fixedFrame, et, m);
    double a3 = 0, a2 = 0, a1 = 0;
    m2eul_c(m, 3, 2, 1, &a3, &a2, &a1);
    s.angles = vectDefine((float)(a1 * 180.0 / 3.141592), (float)(a2 * 180.0 / 3.141592),
                          (float)(a3 * 180.0 / 3.141592));
    printf("  - Object #%i: [%.3f, %.3f, %.3f]\n", i, s.position.x, s.position.y, s.position.z);
    s.sunDir = normalize(spkpos("Sun", et, oi.fixedFrame, oi.spiceName).toVect());
    printf("    - Sun: [%.3f, %.3f, %.3f]\n", s.sunDir.x, s.sunDir.y, s.sunDir.z);
    s.scPos = spkpos(scName, et, oi.fixedFrame, oi.spiceName).toVect();
    printf("    - Spacecraft: [%.3f, %.3f, %.3f]\n", s.scPos.x, s.scPos.y, s.scPos.z);
    pxform(oi.fixedFrame, cam.spiceName, et, m);
    toFloat(m, s.toCamera);
  }
  for (int i = 0; i < _nbMissionObjects; i++)
    for (int j = 0; j < _nbMissionObjects; j++)
      objects[i].relPos[j] =
          i == j ? vectDefine(0, 0, 0)
                 : spkpos(_missionObjects[j].spiceName, et, _missionObjects[i].fixedFrame,
                          _missionObjects[i].spiceName)
                       .toVect();
}

// What a scene computes, stored at once into the scene's globals once every
// request has succeeded.
struct sceneValues {
  char timeString[256];
  char displayTime[256];
  vect sunDir;
  float sunDist;
  vect spacecraft;
  float scDist;
  vect scDir;
  double scToCamera[3][3], cameraToBody[3][3], bodyToCamera[3][3];
  vect targetInCamera, camUp, camRight, boresight, aimPoint;
  float surfDist;
};

void storeScene(const sceneValues& v, const objectScene* objects) {
  memmove(_spiceK.timeString, v.timeString, sizeof v.timeString);
  snprintf(_displayTime, sizeof _displayTime, "%s", v.displayTime);
  _Sun = v.sunDir;
  _spiceK.sunDir = v.sunDir;
  _spiceK.sunDist = v.sunDist;
  _Spacecraft = v.spacecraft;
  _spiceK.scDist = v.scDist;
  _spiceK.scDir = v.scDir;
  toFloat(v.scToCamera, _spiceK.scToCamera);
  toFloat(v.cameraToBody, _spiceK.cameraToBody);
  toFloat(v.bodyToCamera, _spiceK.bodyToCamera);
  for (int i = 0; i < _nbMissionObjects; i++) {
    missionObject& o = _missionObjects[i];
    const objectScene& s = objects[i];
    o.position = s.position;
    o.angles = s.angles;
    o.sunDir = s.sunDir;
    o.scPos = s.scPos;
    memcpy(o.relPos, s.relPos, sizeof o.relPos);
    memcpy(o.toCamera, s.toCamera, sizeof o.toCamera);
  }
  _spiceK.targetInCamera = v.targetInCamera;
  _spiceK.camUp = v.camUp;
  _spiceK.camRight = v.camRight;
  _spiceK.boresight = v.boresight;
  _spiceK.aimPoint = v.aimPoint;
  _spiceK.surfDist = v.surfDist;
  if (_camera) _camera->position = v.spacecraft;
}

}  // namespace

int spiceInit(char* time) {
  printf("\nSPICE INIT\n");
  TrackBallCamera* cam = sceneCamera(time);
  if (!cam) return 0;

  // Image-name form, then the time text of the scene.
  imageNameToTime(time);
  char timeString[256];
  snprintf(timeString, sizeof timeString, "%s", time);
  printf("Simulating view at %s\n", timeString);

  // Conversion. An unconvertible time changes nothing.
  double et = 0;
  char displayTime[256] = "";
  str2et_c(timeString, &et);
  if (!failed_c()) et2utc_c(et, "ISOC", 0, 256, displayTime);
  if (spiceReport()) return 0;

  const missionObject& o0 = _missionObjects[0];
  const char* scName = _spiceK.scName;

  // Sun.
  position sun = spkpos("Sun", et, o0.fixedFrame, o0.spiceName);
  float sunDist = (float)sun.length();
  vect sunDir = directionOver(sun, sunDist);
  printf("  - Sun: [%.3f, %.3f, %.3f]\n", sunDir.x, sunDir.y, sunDir.z);

  // Spacecraft.
  position sc = spkpos(scName, et, o0.fixedFrame, o0.spiceName);
  float scDist = (float)sc.length();
  vect scDir = directionOver(sc, scDist);
  vect spacecraft = sc.toVect();
  printf("  - Spacecraft: [%.3f, %.3f, %.3f]\n", spacecraft.x, spacecraft.y, spacecraft.z);

  // Rotations between the spacecraft, camera and body frames.
  double scToCamera[3][3], cameraToBody[3][3], bodyToCamera[3][3];
  pxform(_spiceK.scFrame, cam->spiceName, et, scToCamera);
  pxform(cam->spiceName, o0.fixedFrame, et, cameraToBody);
  pxform(o0.fixedFrame, cam->spiceName, et, bodyToCamera);
  if (spiceReport()) return 0;

  // Every object's pose, light and view, and every object seen from every
  // other.
  objectScene objects[MAX_MISSION_OBJECTS];
  objects[0].position = vectDefine(0, 0, 0);
  objects[0].angles = vectDefine(0, 0, 0);
  objects[0].sunDir = sunDir;
  objects[0].scPos = spacecraft;
  toFloat(bodyToCamera, objects[0].toCamera);
  computeOtherObjects(et, *cam, objects);

  // Object 0's centre seen from the spacecraft, in the camera frame.
  vect targetInCamera = spkpos(o0.spiceName, et, cam->spiceName, scName).toVect();

  // A failure of any request above leaves the scene as it was.
  if (spiceReport()) return 0;

  // Camera vectors in object 0's frame and the eye.
  float cameraToBodyF[3][3];
  toFloat(cameraToBody, cameraToBodyF);
  vect camUp = rotateVec(cam->camUp, cameraToBodyF);
  vect camRight = rotateVec(cam->camRight, cameraToBodyF);
  vect boresight = vectMult(rotateVec(cam->camBoresight, cameraToBodyF), scDist);
  vect aimPoint = vectAdd(spacecraft, boresight);
  printf("  - Cam dir vector: [%.3f, %.3f, %.3f]\n", boresight.x / scDist, boresight.y / scDist,
         boresight.z / scDist);
  printf("  - Cam up  vector: [%.3f, %.3f, %.3f]\n", camUp.x, camUp.y, camUp.z);

  // The nearest surface point along the boresight, nearer than the centre.
  float surfDist = scDist;
  const int aimedFacet = nearestFacetHit(_shape, spacecraft, boresight, &aimPoint, &surfDist);
  printf("  - Distance S/C - target center:  %.3f km\n", scDist);
  printf("  - Distance S/C - target surface: %.3f km\n", surfDist);
  printf("  - Intersection point: [%.3f, %.3f, %.3f]\n", aimPoint.x, aimPoint.y, aimPoint.z);
  if (aimedFacet < 0) {
    vect centreInCamera[MAX_MISSION_OBJECTS];
    for (int i = 0; i < _nbMissionObjects; i++)
      centreInCamera[i] = i == 0 ? targetInCamera
                                 : rotateVec(vectSubtract(objects[i].position, spacecraft), objects[0].toCamera);
    reportBoresightMiss(*cam, objects, centreInCamera);
  }

  // The scene of the new time.
  sceneValues v;
  snprintf(v.timeString, sizeof v.timeString, "%s", timeString);
  snprintf(v.displayTime, sizeof v.displayTime, "%s", displayTime);
  v.sunDir = sunDir;
  v.sunDist = sunDist;
  v.spacecraft = spacecraft;
  v.scDist = scDist;
  v.scDir = scDir;
  memcpy(v.scToCamera, scToCamera, sizeof v.scToCamera);
  memcpy(v.cameraToBody, cameraToBody, sizeof v.cameraToBody);
  memcpy(v.bodyToCamera, bodyToCamera, sizeof v.bodyToCamera);
  v.targetInCamera = targetInCamera;
  v.camUp = camUp;
  v.camRight = camRight;
  v.boresight = boresight;
  v.aimPoint = aimPoint;
  v.surfDist = surfDist;
  storeScene(v, objects);

  // A footprint that could not be placed at an earlier time is tried again
  // at this one (the frames it needs may be known by now).
  for (int i = 0; i < _nbCamerasLoaded && i < MAX_CAMERAS; i++)
    if (_cameras[i] && _cameras[i]->fovOffsetSet == -1) _cameras[i]->fovOffsetSet = 0;

  // Coverage, colours, the spacecraft view, the picked point.
  if (_showObservedFacets) _updateCoverage = true;
  SCENE_HOOK(updateColors)();
  setZoom(1.0f);
  _timeSet = true;
  if (_camera) _camera->dragged = false;
  if (_dispCoordinates) refreshLocalInformation();
  fflush(stdout);
  return 1;
}
