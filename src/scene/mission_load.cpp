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
  Fl_Menu_* menu = _sceneHooks.menuBar;
  if (!menu) return;
  clearSubmenu(menu, "View/Active Object... ");
  for (int n = 0; n < p.nbObjects; n++) {
    std::string label = "View/Active Object... /" + escapeMenuLabel(p.objects[n].spiceName);
    menu->add(label.c_str(), 0, cb_setActiveObject, (void*)(fl_intptr_t)n,
              FL_MENU_RADIO | (n == 0 ? FL_MENU_VALUE : 0));
  }
}

void rebuildCameraMenus() {
  Fl_Menu_* menu = _sceneHooks.menuBar;
  if (!menu) return;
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

bool loadMissionPackage(const char* path) {
  if (!path) path = "";
  printf("LOADING MISSION FILE %s\n", path);
  if (strlen(path) > 255) {
    showAlertf("The path of the mission package is longer than 255 characters:\n%s", path);
    return false;
  }
  // The long jobs read the current shapes while they run; a new mission
  // releases them.
  if (const char* busy = shapesBusyMessage()) {
    showAlertf("%s", busy);
    return false;
  }
  char directory[256];
  missionDirectory(path, directory, sizeof directory);
  printf("Current mission's path: %s\n", directory);

  // Read and check everything before the scene changes.
  if (!file_exists(path)) {
    showAlertf("Cannot open the mission package %s", path);
    return false;
  }
  char* text = bufferFromFile(path);
  if (!text) {
    printf("File is empty\n");
    showAlertf("Mission package %s: %s", path, "the file is empty");
    return false;
  }
  std::unique_ptr<missionPackage> pkg(new missionPackage);
  char error[512];
  bool ok = parseMissionPackage(text, pkg.get(), error, sizeof error);
  free(text);
  if (!ok) {
    showAlertf("Mission package %s: %s", path, error);
    return false;
  }
  // Camera vectors the view and the renders would read differently are made
  // to agree before anything uses them; the user is told once all is loaded.
  std::string cameraNotes;
  for (int i = 0; i < pkg->nbInstruments; i++) {
    std::string note, why;
    if (!consistentCameraVectors(&pkg->instruments[i], &note, &why)) {
      showAlertf("Mission package %s: %s", path, why.c_str());
      return false;
    }
    if (!note.empty()) cameraNotes += (cameraNotes.empty() ? "" : "\n\n") + note;
  }
  const missionPackage& p = *pkg;
  printf("- Loading mission: %s\n", p.mission);

  printf("OBJECTS\n");
  std::vector<shapeModel> shapes(p.nbObjects);
  for (int n = 0; n < p.nbObjects; n++) {
    printf("- Object #%i/%i\n", n, p.nbObjectElements);
    printf("  - shape: %s\n", p.objects[n].shape);
    std::string why;
    shapes[n] = loadShape(p.objects[n].shape, &why);
    if (!isShapeLoaded(shapes[n])) {
      char what[1024];
      snprintf(what, sizeof what, "the shape of key \"objects[%i]/shape\" cannot be loaded: %s",
               n, why.c_str());
      showAlertf("Mission package %s: %s", path, what);
      for (int k = 0; k <= n; k++) freeShape(&shapes[k]);
      return false;
    }
    buildMap(&shapes[n]);
    float offset = n == 0 ? 0.0f : 2.0f * shapes[n - 1].maxY;
    printf("  - distance: %.3f km\n", offset);
    printf("  - SPICE name: %s\n", p.objects[n].spiceName);
    printf("  - SPICE fixed frame: %s\n", p.objects[n].fixedFrame);
    printf("\n");
  }

  printf("SPACECRAFT\n");
  printf("  - SPICE name: %s\n", p.scName);
  printf("  - SPICE fixed frame: %s\n", p.scFrame);
  printf("  - SPICE meta kernel: %s\n", p.metaKernel);
  bool kernelLoaded = false;
  if (file_exists(p.metaKernel)) {
    // A meta-kernel that fails keeps what it loaded before the failure, and
    // files it shares with the current mission are now recorded as its own:
    // everything goes back to the kernels loaded before it.
    const spice::KernelSnapshot before = spice::saveKernels();
    spiceErrorSettings();
    furnsh_c(p.metaKernel);
    if (failed_c()) {
      char message[2048];
      spiceLongMessage(message, sizeof message);
      printf("%s\n", message);
      reset_c();
      spice::restoreKernels(before);
      _sceneDialogs.alert(message);
      for (shapeModel& s : shapes) freeShape(&s);
      return false;
    }
    kernelLoaded = true;
  } else {
    printf(">> ERROR: SPICE kernel cannot be loaded, check if file exist.\n");
  }

  // Everything is read. The new mission's cameras: one per instrument, or
  // without instruments a plain free one, as the view still needs a camera.
  TrackBallCamera* cameras[MAX_CAMERAS] = {};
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

  // The scene takes the new mission in place of the one it releases.
  releaseMission(cameras);
  snprintf(_currentMissionPath, sizeof _currentMissionPath, "%s", directory);
  rebuildObjectMenu(p);
  for (int n = 0; n < p.nbObjects; n++) {
    missionObject& o = _missionObjects[n];
    o.shape = shapes[n];
    snprintf(o.spiceName, sizeof o.spiceName, "%s", p.objects[n].spiceName);
    snprintf(o.fixedFrame, sizeof o.fixedFrame, "%s", p.objects[n].fixedFrame);
  }
  _nbMissionObjects = p.nbObjects;
  if (p.nbObjects == 0) _missionObjects[0].shape = shapeModel();  // no body: an empty shape
  _shape = _missionObjects[0].shape;
  _shapeDefault = _missionObjects[0].shape;
  _currentActiveObject = 0;
  _maxRadius = layoutMissionObjects(_missionObjects, _nbMissionObjects);

  snprintf(_spiceK.scName, sizeof _spiceK.scName, "%s", p.scName);
  snprintf(_spiceK.scFrame, sizeof _spiceK.scFrame, "%s", p.scFrame);
  if (kernelLoaded) _isSpiceLoaded = true;

  printf("\n");
  printf("  - Cameras:\n");
  for (int i = 0; i < MAX_CAMERAS; i++) _cameras[i] = cameras[i];
  _nbCamerasLoaded = p.nbInstruments;
  rebuildCameraMenus();
  for (int i = 1; i < _nbCamerasLoaded; i++) {
    const TrackBallCamera* cam = _cameras[i];
    printf("    - camera #%i:\n", i);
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
  snprintf(_defaultTime, sizeof _defaultTime, "%s", p.defaultTime);
  printf("  - default time: %s\n", _defaultTime);
  snprintf(_defaultMovieStartTime, sizeof _defaultMovieStartTime, "%s", p.defaultMovieStartTime);
  printf("  - default movie start time: %s\n", _defaultMovieStartTime);
  snprintf(_defaultMovieEndTime, sizeof _defaultMovieEndTime, "%s", p.defaultMovieEndTime);
  printf("  - default movie end time: %s\n", _defaultMovieEndTime);
  _defaultMovieStep = p.defaultMovieStep;
  printf("  - default movie step: %i seconds\n", _defaultMovieStep);

  _movieWasStarted = false;
  _isMissionLoaded = true;
  printf("\nCONFIGURATION SUCCESFULLY LOADED.\n\n");
  if (!cameraNotes.empty()) {
    printf("WARNING: %s\n\n", cameraNotes.c_str());
    fflush(stdout);
    showAlertf("Mission package %s:\n%s", path, cameraNotes.c_str());
  }
  fflush(stdout);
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
