#include "scene/mission_load.h"

#include <FL/Fl_Menu_.H>
#include <FL/Fl_Menu_Item.H>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "geometry/gravity.h"
#include "geometry/helpers.h"
#include "geometry/map_coordinates.h"
#include "geometry/shapes.h"
#include "scene/camera.h"
#include "scene/image_draping.h"
#include "scene/menu_labels.h"
#include "scene/mission_package.h"
#include "scene/shape_hierarchy.h"
#include "scene/scene_globals.h"
#include "scene/field_of_view.h"
#include "scene/scene_hooks.h"
#include "scene/sequence.h"
#include "scene/set_time.h"
#include "scene/spice_errors.h"
#include "spice/spice.h"

// ---- Loading into the scene ---------------------------------------------------------

namespace {

void rebuildObjectMenu(const missionPackage& p) {
  Fl_Menu_* menu = SCENE_HOOK(menuBar);
  clearSubmenu(menu, "View/Active Object... ");
  for (int n = 0; n < p.nbObjects; n++) {
    std::string label = "View/Active Object... /" + escapeMenuLabel(p.objects[n].spiceName);
    menu->add(label.c_str(), 0, cb_setActiveObject, (void*)(fl_intptr_t)n,
              FL_MENU_RADIO | (n == 0 ? FL_MENU_VALUE : 0));
  }
}

void rebuildCameraMenus() {
  Fl_Menu_* menu = SCENE_HOOK(menuBar);
  clearSubmenu(menu, "View/Field of View... ");
  clearSubmenu(menu, "View/Footprint... ");
  for (int i = 0; i < _nbCamerasLoaded; i++) {
    std::string name = escapeMenuLabel(_cameras[i]->displayName) + " ";
    std::string fov = "View/Field of View... /" + name;
    std::string footprint = "View/Footprint... /" + name;
    menu->add(fov.c_str(), FL_CTRL + ('1' + i), cb_FoV, (void*)(fl_intptr_t)i,
              FL_MENU_RADIO | (i == 0 ? FL_MENU_VALUE : 0));
    menu->add(footprint.c_str(), FL_ALT + ('1' + i), cb_Footprint,
              (void*)(fl_intptr_t)i, FL_MENU_TOGGLE);
  }
}

// Releases what the mission on screen owns, once a new one is read in full:
// the shapes of its objects (the working and default shapes are copies that
// share their arrays) and its cameras. When the current camera was one of
// them, the first camera of `next` takes its place.
void releaseMission(TrackBallCamera* const* next) {
  for (int n = 0; n < _nbMissionObjects && n < MAX_MISSION_OBJECTS; n++)
    freeShape(&_missionObjects[n].shape);
  _shape = shapeModel();
  _shapeDefault = shapeModel();
  for (TrackBallCamera*& cam : _cameras) {
    if (!cam) continue;
    if (_camera == cam) _camera = next[0];
    delete cam;
    cam = nullptr;
  }
}

}  // namespace

const char* shapesBusyMessage() {
  if (gravityIsRunning()) return gravityBusyMessage;
  if (drapingIsRunning()) return drapingBusyMessage;
  if (sequenceIsRunning()) return sequenceBusyMessage;
  return nullptr;
}

namespace {

// A new mission is refused while a long job reads the current shapes that
// a new mission releases, and when its path does not fit the scene's path
// fields.
bool missionMayLoad(const char* path, std::string* error) {
  char text[2048];
  if (strlen(path) > 255) {
    snprintf(text, sizeof text,
             "The path of the mission package is longer than 255 characters:\n%s", path);
    *error = text;
    return false;
  }
  if (const char* busy = shapesBusyMessage()) {
    *error = busy;
    return false;
  }
  return true;
}

// Reads and checks the package file into *pkg, then makes the camera vectors
// that the view and the renders would read differently agree before anything
// uses them; what was changed is told in *cameraNotes (empty when nothing),
// for the user once all is loaded.
bool readPackage(const char* path, missionPackage* pkg, std::string* cameraNotes,
                 std::string* error) {
  if (!file_exists(path)) {
    *error = std::string("Cannot open the mission package ") + path;
    return false;
  }
  const std::string prefix = std::string("Mission package ") + path + ": ";
  std::vector<char> text;
  std::string why;
  if (!readRegularFile(path, kTextFileMaxBytes, &text, &why)) {
    *error = prefix + why;
    return false;
  }
  if (text.size() < 2) {
    printf("File is empty\n");
    *error = prefix + "the file is empty";
    return false;
  }
  bool ok = parseMissionPackage(text.data(), pkg, &why);
  if (!ok) {
    *error = prefix + why;
    return false;
  }
  cameraNotes->clear();
  for (int i = 0; i < pkg->nbInstruments; i++) {
    std::string note, reason;
    if (!consistentCameraVectors(&pkg->instruments[i], &note, &reason)) {
      *error = prefix + reason;
      return false;
    }
    if (!note.empty()) *cameraNotes += (cameraNotes->empty() ? "" : "\n\n") + note;
  }
  return true;
}

// Loads every object's shape and its map into *shapes. A shape that cannot
// be loaded fails the whole mission, naming its key; the shapes loaded so far
// are released.
bool loadObjectShapes(const char* path, const missionPackage& p, std::vector<shapeModel>* shapes,
                      std::string* error) {
  printf("OBJECTS\n");
  shapes->assign(p.nbObjects, shapeModel());
  std::vector<shapeModel>& loaded = *shapes;
  for (int n = 0; n < p.nbObjects; n++) {
    printf("- Object #%i/%i\n", n, p.nbObjectElements);
    printf("  - shape: %s\n", p.objects[n].shape);
    std::string why;
    loaded[n] = loadShape(p.objects[n].shape, &why);
    if (!isShapeLoaded(loaded[n])) {
      char what[1024];
      snprintf(what, sizeof what, "the shape of key \"objects[%i]/shape\" cannot be loaded: %s",
               n, why.c_str());
      *error = std::string("Mission package ") + path + ": " + what;
      for (int k = 0; k <= n; k++) freeShape(&loaded[k]);
      return false;
    }
    buildMap(&loaded[n]);
    float offset = n == 0 ? 0.0f : 2.0f * loaded[n - 1].maxY;
    printf("  - distance: %.3f km\n", offset);
    printf("  - SPICE name: %s\n", p.objects[n].spiceName);
    printf("  - SPICE fixed frame: %s\n", p.objects[n].fixedFrame);
    printf("\n");
  }
  return true;
}

// Loads the package's meta-kernel (*loaded tells whether it did). A missing
// file is only reported on standard output: the mission then loads without
// kernel. A meta-kernel that fails keeps what it loaded before the failure,
// and files it shares with the current mission are now recorded as its own:
// everything goes back to the kernels loaded before it, and *error holds the
// toolkit's long message.
bool loadMetaKernel(const missionPackage& p, bool* loaded, std::string* error) {
  printf("SPACECRAFT\n");
  printf("  - SPICE name: %s\n", p.scName);
  printf("  - SPICE fixed frame: %s\n", p.scFrame);
  printf("  - SPICE meta kernel: %s\n", p.metaKernel);
  *loaded = false;
  if (!file_exists(p.metaKernel)) {
    printf(">> ERROR: SPICE kernel cannot be loaded, check if file exist.\n");
    return true;
  }
  const spice::KernelSnapshot before = spice::saveKernels();
  spiceErrorSettings();
  furnsh_c(p.metaKernel);
  if (failed_c()) {
    char message[2048];
    spiceLongMessage(message, sizeof message);
    printf("%s\n", message);
    reset_c();
    spice::restoreKernels(before);
    *error = message;
    return false;
  }
  *loaded = true;
  return true;
}

// The new mission's cameras: one per instrument, or without instruments a
// plain free one, as the view still needs a camera.
void makeCameras(const missionPackage& p, TrackBallCamera* cameras[MAX_CAMERAS]) {
  for (int i = 0; i < p.nbInstruments; i++) {
    const missionInstrument& m = p.instruments[i];
    TrackBallCamera* cam = new TrackBallCamera();
    snprintf(cam->spiceName, sizeof cam->spiceName, "%s", m.spiceName);
    snprintf(cam->displayName, sizeof cam->displayName, "%s", m.displayName);
    cam->imWidth = m.imWidth;
    cam->imHeight = m.imHeight;
    cam->IFOV = m.IFOV;
    cam->showFootprint = 0;
    cam->camBoresight = m.camBoresight;
    cam->camUp = m.camUp;
    cam->camRight = m.camRight;
    cameras[i] = cam;
  }
  if (p.nbInstruments == 0) cameras[0] = new TrackBallCamera();
}

// The scene's objects become the package's, laid out side by side; the
// first one is the active object and the working shape (an empty shape
// when the package has no body). Called once releaseMission has run.
void installObjects(const missionPackage& p, const std::vector<shapeModel>& shapes) {
  rebuildObjectMenu(p);
  for (int n = 0; n < p.nbObjects; n++) {
    missionObject& o = _missionObjects[n];
    o.shape = shapes[n];
    snprintf(o.spiceName, sizeof o.spiceName, "%s", p.objects[n].spiceName);
    snprintf(o.fixedFrame, sizeof o.fixedFrame, "%s", p.objects[n].fixedFrame);
  }
  _nbMissionObjects = p.nbObjects;
  if (p.nbObjects == 0) _missionObjects[0].shape = shapeModel();  // no body: an empty shape
  refreshWorkingShape();  // with no body it stays the empty shape the release left
  _shapeDefault = _missionObjects[0].shape;
  _currentActiveObject = 0;
  _maxRadius = layoutMissionObjects(_missionObjects, _nbMissionObjects);
  // The boresight search of a large shape goes through its hierarchy: its
  // build starts now, on a thread of its own.
  for (int n = 0; n < _nbMissionObjects; n++)
    if (_missionObjects[n].shape.nbFacets >= kLargeShapeFacets)
      prepareShapeHierarchy(_missionObjects[n].shape);
}

// The scene's cameras become the new ones, with their menus; the first is
// current. Each instrument's camera is told on standard output.
void installCameras(const missionPackage& p, TrackBallCamera* const* cameras) {
  printf("\n");
  printf("  - Cameras:\n");
  for (int i = 0; i < MAX_CAMERAS; i++) _cameras[i] = cameras[i];
  _nbCamerasLoaded = p.nbInstruments;
  rebuildCameraMenus();
  for (int i = 0; i < _nbCamerasLoaded; i++) {  // numbered from 1
    const TrackBallCamera* cam = _cameras[i];
    printf("    - camera #%i:\n", i + 1);
    printf("      | display name: %s\n", cam->displayName);
    printf("      | SPICE name: %s\n", cam->spiceName);
    printf("      | image size: %ix%i pixels\n", cam->imWidth, cam->imHeight);
    printf("      | IFOV: %g radians/pixel\n", cam->IFOV);
    printf("      | camBoresight: [%g, %g, %g]\n", cam->camBoresight.x, cam->camBoresight.y,
           cam->camBoresight.z);
    printf("      | camUp:        [%g, %g, %g]\n", cam->camUp.x, cam->camUp.y, cam->camUp.z);
    printf("      | camRight:     [%g, %g, %g]\n", cam->camRight.x, cam->camRight.y,
           cam->camRight.z);
    printf("\n");
  }
  printf("\n");
  _currentCamera = 0;
}

// The package's default time and movie times become the scene's.
void installDefaultTimes(const missionPackage& p) {
  snprintf(_defaultTime, sizeof _defaultTime, "%s", p.defaultTime);
  printf("  - default time: %s\n", _defaultTime);
  snprintf(_defaultMovieStartTime, sizeof _defaultMovieStartTime, "%s", p.defaultMovieStartTime);
  printf("  - default movie start time: %s\n", _defaultMovieStartTime);
  snprintf(_defaultMovieEndTime, sizeof _defaultMovieEndTime, "%s", p.defaultMovieEndTime);
  printf("  - default movie end time: %s\n", _defaultMovieEndTime);
  _defaultMovieStep = p.defaultMovieStep;
  printf("  - default movie step: %i seconds\n", _defaultMovieStep);
}

}  // namespace

bool loadMissionPackage(const char* path) {
  if (!path) path = "";
  printf("LOADING MISSION FILE %s\n", path);
  std::string error;
  if (!missionMayLoad(path, &error)) {
    showAlertf("%s", error.c_str());
    return false;
  }
  char directory[256];
  missionDirectory(path, directory, sizeof directory);
  printf("Current mission's path: %s\n", directory);

  // Read and check everything before the scene changes.
  std::unique_ptr<missionPackage> pkg(new missionPackage);
  std::string cameraNotes;
  if (!readPackage(path, pkg.get(), &cameraNotes, &error)) {
    showAlertf("%s", error.c_str());
    return false;
  }
  const missionPackage& p = *pkg;
  printf("- Loading mission: %s\n", p.mission);
  std::vector<shapeModel> shapes;
  if (!loadObjectShapes(path, p, &shapes, &error)) {
    showAlertf("%s", error.c_str());
    return false;
  }
  bool kernelLoaded = false;
  if (!loadMetaKernel(p, &kernelLoaded, &error)) {
    for (shapeModel& s : shapes) freeShape(&s);
    showAlert(error.c_str());
    return false;
  }

  // Everything is read: the scene takes the new mission in place of the one
  // it releases.
  TrackBallCamera* cameras[MAX_CAMERAS] = {};
  makeCameras(p, cameras);
  releaseMission(cameras);
  snprintf(_currentMissionPath, sizeof _currentMissionPath, "%s", directory);
  installObjects(p, shapes);
  snprintf(_spiceK.scName, sizeof _spiceK.scName, "%s", p.scName);
  snprintf(_spiceK.scFrame, sizeof _spiceK.scFrame, "%s", p.scFrame);
  if (kernelLoaded) _isSpiceLoaded = true;
  installCameras(p, cameras);
  installDefaultTimes(p);

  _movieWasStarted = false;
  _isMissionLoaded = true;
  printf("\nCONFIGURATION SUCCESFULLY LOADED.\n\n");
  fflush(stdout);
  // Told once: the alert is also written to standard error.
  if (!cameraNotes.empty()) showAlertf("Mission package %s:\n%s", path, cameraNotes.c_str());
  return true;
}

// ---- Menu callbacks -------------------------------------------------------------------

void cb_setActiveObject(Fl_Widget*, void* data) {
  int n = (int)(fl_intptr_t)data;
  if (n < 0 || n >= _nbMissionObjects) return;
  _currentActiveObject = n;
}

void cb_loadSpiceKernel(Fl_Widget*, void*) {
  const char* chosen = _sceneDialogs.chooseFile("Select SPICE meta kernel (text kernel, .tm)");
  if (!chosen) return;
  if (strlen(chosen) > 255) {
    showAlertf("The path of the meta kernel is longer than 255 characters:\n%s", chosen);
    return;
  }
  if (_spiceK.metaKernelPath[0]) unload_c(_spiceK.metaKernelPath);
  snprintf(_spiceK.metaKernelPath, sizeof _spiceK.metaKernelPath, "%s", chosen);
  spiceErrorSettings();
  furnsh_c(_spiceK.metaKernelPath);
  _isSpiceLoaded = true;
  spiceReport();
}
