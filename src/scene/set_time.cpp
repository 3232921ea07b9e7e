#include "scene/set_time.h"

#include <FL/Fl_Menu_.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstring>
#include <string>

#include "geometry/shape_rotation.h"
#include "geometry/shapes.h"
#include "geometry/vectors.h"
#include "scene/camera.h"
#include "scene/free_view.h"
#include "scene/menu_labels.h"
#include "scene/picking.h"
#include "scene/scene_at_time.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"

void defaultTimeText(time_t now, char* out, size_t outSize) {
  if (_timeSet) {
    snprintf(out, outSize, "%s", _spiceK.timeString);
  } else if (_defaultTime[0]) {
    snprintf(out, outSize, "%s", _defaultTime);
  } else {
    struct tm t;
    localtime_r(&now, &t);
    snprintf(out, outSize, "%d-%02d-%02dT%02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
             t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  }
}

int windowHeightForCamera(int w, int imWidth, int imHeight) {
  if (imWidth <= 0) return w + 20;
  long long view = (long long)w * imHeight / imWidth;
  if (view < kMinViewHeight) view = kMinViewHeight;
  return (int)view + 20;
}

// ---- View/Set time ----------------------------------------------------------------

void cb_setTime(Fl_Widget*, void*) {
  // Movie mode owns the time.
  if (_movie.controlsOpen) {
    showMessage("Close the movie control window if you want to set the time manually");
    return;
  }

  // Back to the body-fixed free view, with the current camera. The scene
  // (its Sun and spacecraft) stays until a new time replaces it: a refusal,
  // a cancelled dialog or a failed computation leaves it for the camera
  // view, paintfov, exportfov and render.
  resetFreeViewFrame();
  if (_currentCamera >= 0 && _currentCamera < MAX_CAMERAS && _cameras[_currentCamera])
    _camera = _cameras[_currentCamera];

  // A scene needs kernels and an instrument.
  if (!_isSpiceLoaded) {
    showAlert("You must load a SPICE meta kernel first.");
    return;
  }
  if (_nbCamerasLoaded < 1) {
    showAlert("The mission has no instrument camera.");
    return;
  }

  // Ask for the time and compute the scene.
  char offered[256];
  defaultTimeText(::time(nullptr), offered, sizeof offered);
  const char* answer = showInput("Time of observation:", offered);
  bool recoloured = false;  // a new scene is coloured by spiceInit
  if (answer) {
    printf("Requested time: %s\n", answer);
    char text[256];
    if (strlen(answer) > 255) {
      showAlert("The time text is longer than 255 characters.");
    } else {
      snprintf(text, sizeof text, "%s", answer);
      if (spiceInit(text)) {
        _timeSet = true;
        _dispCoordinates = true;
        _sunElev = 1.0f;
        recoloured = true;
        SCENE_HOOK(redrawView)();
      }
    }
  }

  // The picked point and the colours follow the (possibly unchanged) scene;
  // a new scene has been coloured already, and nothing it depends on changed
  // since.
  if (_isRClicked) refreshLocalInformation();
  if (!recoloured) SCENE_HOOK(updateColors)();
}

// ---- View/Field of View... ------------------------------------------------------------

namespace {

void tickCameraItem(int index) {
  Fl_Menu_* menu = SCENE_HOOK(menuBar);
  if (index < 0 || index >= _nbCamerasLoaded) return;
  std::string path =
      "View/Field of View... /" + escapeMenuLabel(_cameras[index]->displayName) + " ";
  Fl_Menu_Item* item = const_cast<Fl_Menu_Item*>(menu->find_item(path.c_str()));
  if (item) item->setonly();
}

}  // namespace

void cb_FoV(Fl_Widget*, void* data) {
  const int index = (int)(fl_intptr_t)data;
  if (index < 0 || index >= _nbCamerasLoaded || !_cameras[index]) {
    showMessage("There is no such camera in this mission.");
    return;
  }
  TrackBallCamera* cam = _cameras[index];
  if (cam->imWidth <= 0 || cam->imHeight <= 0 || !(cam->IFOV > 0.0f)) {
    char text[512];
    snprintf(text, sizeof text,
             "The camera %s cannot be used: its image width, height and IFOV must be positive "
             "(%i x %i pixels, IFOV %g).",
             cam->displayName, cam->imWidth, cam->imHeight, cam->IFOV);
    showMessage(text);
    tickCameraItem(_currentCamera);
    return;
  }

  // The new camera, and the scene at the same time through it.
  const int previousIndex = _currentCamera;
  TrackBallCamera* const previousCamera = _camera;
  const float previousZoom = _zoom;
  setZoom(1.0f);
  _currentCamera = index;
  _camera = cam;
  if (_timeSet && !spiceInit(_spiceK.timeString)) {
    _currentCamera = previousIndex;
    _camera = previousCamera;
    setZoom(previousZoom);
    tickCameraItem(previousIndex);
    return;
  }

  // Field-of-view rectangles are placed anew in the new camera's view.
  for (int i = 0; i < _nbCamerasLoaded; i++)
    if (_cameras[i]) _cameras[i]->fovOffsetSet = 0;

  // The window takes the camera's aspect ratio below its menu bar.
  Fl_Window* win = SCENE_HOOK(mainWindow);
  const int w = win->w();
  win->resize(win->x_root(), win->y_root(), w,
              windowHeightForCamera(w, cam->imWidth, cam->imHeight));
}
