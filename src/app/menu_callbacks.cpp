/*
 * Menu callbacks flip or set global display and scene flags, then ask for a recolour
 * (updateColors) or a redraw (redrawView). The view reads those globals. The four colour modes are
 * exclusive. switchColourMode flips the picked mode's flag through modeFlag, clears the other
 * three, and then sets every row's tick through modePath so the menu matches the flags again.
 * Commands that replace or turn the shapes call shapesInUse first and stop while a long operation
 * reads them. The five picked-point modes differ only in the two flags that setPickModes writes.
 */
#include "app/menu_callbacks.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Value_Slider.H>

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/app_globals.h"
#include "app/gravity_cache.h"
#include "app/menu_bar.h"
#include "app/user_data.h"
#include "geometry/graticule.h"
#include "geometry/gravity.h"
#include "geometry/map_coordinates.h"
#include "geometry/shapes.h"
#include "render/opengl_box.h"
#include "render/photometry.h"
#include "render/render_globals.h"
#include "render/update_colors.h"
#include "render/view_labels.h"
#include "scene/camera.h"
#include "scene/free_view.h"
#include "scene/image_draping.h"
#include "scene/mission_load.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"

Fl_Double_Window* _photModelWindow = nullptr;

namespace {

// The row's user data word arrives as a pointer; going through intptr_t gives the integer back,
// e.g. a row added with data 3 yields 3.
int dataOf(void* data) { return (int)(intptr_t)data; }

// ---- Exclusive colour modes ---------------------------------------------------

enum colourMode { modeElevation, modeRoughness, modeGravity, modeSlopes };

// Any value other than the first three, modeSlopes included, gives _showSlopes, so a loop over
// 0..3 reaches each flag exactly once.
bool* modeFlag(int m) {
  switch (m) {
    case modeElevation: return &_showElevation;
    case modeRoughness: return &_showRoughness;
    case modeGravity: return &_showGravity;
    default: return &_showSlopes;
  }
}

// Must list the modes in the same order as modeFlag, because the loops in switchColourMode pair a
// flag and a row by the same index.
const char* modePath(int m) {
  switch (m) {
    case modeElevation: return kMenuElevation;
    case modeRoughness: return kMenuRoughness;
    case modeGravity: return kMenuGravity;
    default: return kMenuSlopes;
  }
}

// True when the gravity and slopes that the mode colours by are there (read
// or computed now). False, with the row's tick taken back, when the gravity
// is being computed (refused) or the user cancelled its computation.
bool gravityReadyFor(int own) {
  // The row's tick is set back to the unchanged flag, which undoes the tick the pick itself made.
  if (gravityIsRunning()) {
    showAlert(gravityBusyMessage);
    setMenuPathState(_mb, modePath(own), *modeFlag(own));
    return false;
  }
  // Loading is tried only when nothing is loaded. The check is repeated afterwards because the
  // load can fail or be cancelled.
  if (!isMissionGravityLoaded()) loadGravity();
  if (isMissionGravityLoaded()) return true;
  std::printf("No gravity for the shape: the colouring stays as it was\n");
  setMenuPathState(_mb, modePath(own), *modeFlag(own));
  return false;
}

// Example: Elevation is on and Gravity is picked. The gravity flag is false, so gravityReadyFor
// runs. If it succeeds, gravity becomes true, elevation false, and the ticks end as Gravity ticked
// and Elevation cleared.
void switchColourMode(int own) {
  bool* flag = modeFlag(own);
  // Switching gravity or slopes on needs the values; switching off never does.
  if ((own == modeGravity || own == modeSlopes) && !*flag && !gravityReadyFor(own)) return;
  *flag = !*flag;
  // Clearing the others keeps at most one mode flag true.
  for (int m = 0; m < 4; m++)
    if (m != own) *modeFlag(m) = false;
  // The colour range is set for the new mode before the colours are recomputed, as cb_Angles also
  // sets the boundaries before updateColors.
  updateBoundaries();
  updateColors();
  // The own row's tick follows the flag, so a pick that turned the mode off leaves it unticked;
  // every other row is unticked.
  for (int m = 0; m < 4; m++) {
    if (m == own)
      setMenuPathState(_mb, modePath(m), *flag);
    else
      uncheckMenuPath(_mb, modePath(m));
  }
}

// True, after the message, when a long operation that reads the shapes runs
// (its progress lets this menu command in): the shapes must not change.
bool shapesInUse() {
  // A null message means nothing is running and the command may go on.
  const char* busy = shapesBusyMessage();
  if (busy) showAlert(busy);
  return busy != nullptr;
}

// ---- Picked point ---------------------------------------------------------------

void setPickModes(bool dispCoordinates, bool measureArea) {
  _dispCoordinates = dispCoordinates;
  _measureArea = measureArea;
}

}  // namespace

// ---- Display toggles --------------------------------------------------------------

void cb_showAxis(Fl_Widget*, void*) {
  _showAxis = !_showAxis;
  redrawView();
}

void cb_showSunDir(Fl_Widget*, void*) {
  _showSunDir = !_showSunDir;
  redrawView();
}

void cb_showSCDir(Fl_Widget*, void*) {
  _showSCDir = !_showSCDir;
  redrawView();
}

// Only the flag changes here; no redraw or recolour is asked for.
void cb_showLabels(Fl_Widget*, void*) { _showLabels = !_showLabels; }

void cb_showGraticule(Fl_Widget*, void*) {
  // Runs on every pick, also when the grid is being switched off. isGraticuleLoaded keeps a shape
  // from being built twice, and shapes that are not loaded are skipped.
  for (int i = 0; i < _nbMissionObjects; i++) {
    shapeModel& s = _missionObjects[i].shape;
    if (isShapeLoaded(s) && s.isGraticuleLoaded == 0) loadGraticule(&s);
  }
  _showGraticule = !_showGraticule;
}

void cb_showObservedFacets(Fl_Widget*, void*) {
  _showObservedFacets = !_showObservedFacets;
  updateColors();
}

void cb_realColors(Fl_Widget*, void*) {
  _realColors = !_realColors;
  updateColors();
}

void cb_raytracing(Fl_Widget*, void*) {
  _raytracing = !_raytracing;
  std::printf(_raytracing ? "Rendering options: shading + shadows\n"
                          : "Rendering options: shading only\n");
  updateColors();
}

// ---- Overlays -----------------------------------------------------------------------

void cb_overlayImage(Fl_Widget*, void*) {
  // With an image this returns without recolouring, unlike cb_overlayMap.
  if (_isImageLoaded) {
    _showImage = !_showImage;
    return;
  }
  showAlert("You must set a time/camera and then load an image with [File/Project image...]");
  // Removes the tick the pick made; _showImage stays as it was.
  uncheckMenuPath(_mb, kMenuOverlayImage);
}

void cb_overlayMap(Fl_Widget*, void*) {
  if (_isMapLoaded) {
    _showFullMap = !_showFullMap;
  } else {
    showAlert("You must load a map first with [File/Load map overlay...]");
    uncheckMenuPath(_mb, kMenuOverlayMap);
  }
  // Runs in both branches, so the failed case also recolours.
  updateColors();
}

// ---- Colour modes ----------------------------------------------------------------------

void cb_showElevation(Fl_Widget*, void*) { switchColourMode(modeElevation); }
void cb_showRoughness(Fl_Widget*, void*) { switchColourMode(modeRoughness); }
void cb_showGravity(Fl_Widget*, void*) { switchColourMode(modeGravity); }
void cb_showSlopes(Fl_Widget*, void*) { switchColourMode(modeSlopes); }

// ---- Views and colouring -----------------------------------------------------------------

void cb_proj(Fl_Widget*, void* data) {
  // Example: d 2 sets _showMap true and _mapType 2. A value outside 0..4 only resets the zoom and
  // the pan and leaves the projection as it was.
  const int d = dataOf(data);
  setZoom(1);
  _shiftShape = vect{0, 0, 0};
  if (d == 0) {
    _showMap = false;
  } else if (d >= 1 && d <= 4) {
    _showMap = true;
    _mapType = d;
  }
}

void cb_photModel(Fl_Widget*, void* data) {
  const int d = dataOf(data);
  _photModel = d;
  // Only these two models get a parameter window. The old window is deleted and _photSlider nulled
  // before the new one is built, so the slider handle never points into a deleted window.
  if (d == PHOT_LUNAR_LAMBERT || d == PHOT_MINNAERT) {
    delete _photModelWindow;
    _photModelWindow = nullptr;
    _photSlider = nullptr;
    // The window is placed at three quarters of the screen width and half its height.
    const int x = (int)(Fl::w() * 0.75), y = Fl::h() / 2;
    _photModelWindow =
        new Fl_Double_Window(x, y, 210, 50, d == PHOT_LUNAR_LAMBERT ? "Adjust 'L'" : "Adjust 'k'");
    Fl_Value_Slider* slider = new Fl_Value_Slider(
        0, 0, 210, 25,
        d == PHOT_LUNAR_LAMBERT ? "f = u0(1 - L) + 2L * u0/(u0 + u)" : "f = u0^k * u^(k - 1)");
    slider->type(FL_HOR_SLIDER);
    slider->labelsize(10);
    slider->bounds(0, 1);
    slider->value(d == PHOT_LUNAR_LAMBERT ? 0.49 : 0.42);
    _photSlider = slider;
    // end() closes the window's widget group, so widgets created later are not added to it.
    _photModelWindow->end();
    _photModelWindow->show();
  }
  updateColors();
}

void cb_Angles(Fl_Widget*, void* data) {
  const int d = dataOf(data);
  _showAngle = (unsigned char)d;
  // Incidence and emission get the range 0..90 and phase 0..180; the other modes keep the range
  // they had.
  if (d == ANGLE_INCIDENCE || d == ANGLE_EMISSION) {
    _lowBoundary = 0;
    _highBoundary = 90;
  } else if (d == ANGLE_PHASE) {
    _lowBoundary = 0;
    _highBoundary = 180;
  }
  updateColors();
}

void cb_centerView(Fl_Widget*, void* data) {
  // Row d gives the sun direction along one axis and the camera's two angles. Example: d 3 gives
  // sun (-1, 0, 0), angleZ 180 and angleY 0.
  struct axisView {
    vect sun;
    float angleZ, angleY;
  };
  static const axisView views[6] = {
      {{1, 0, 0}, 0, 0},   {{0, 1, 0}, 270, 0},  {{0, 0, 1}, 90, 90},
      {{-1, 0, 0}, 180, 0}, {{0, -1, 0}, 90, 0}, {{0, 0, -1}, 90, 270},
  };
  const int d = dataOf(data);
  if (shapesInUse()) return;  // undoing the spin turns the shapes
  resetFrame();
  // A d outside 0..5 still resets the frame and recolours.
  if (d >= 0 && d < 6) {
    // Every mission object gets the same sun direction.
    for (int i = 0; i < _nbMissionObjects; i++) _missionObjects[i].sunDir = views[d].sun;
    // Without a camera, only the light direction changes.
    if (_camera) {
      _camera->setAngleZ(views[d].angleZ);
      _camera->setAngleY(views[d].angleY);
    }
  }
  updateColors();
}

// ---- Files ---------------------------------------------------------------------------------

void cb_loadShape(Fl_Widget*, void*) {
  // Checked before the chooser opens, so a busy state shows no dialog.
  if (shapesInUse()) return;
  const char* chosen = _sceneDialogs.chooseFile("Open shape file (OBJ, PLY, SHAPE, SHP, SHB or VER)");
  // A null or empty answer means the chooser was cancelled.
  if (!chosen || !chosen[0]) return;
  if (_currentActiveObject < 0 || _currentActiveObject >= _nbMissionObjects) {
    showAlert("No mission object to load a shape into.");
    return;
  }
  const std::string path = chosen;  // the chooser's buffer may be reused

  // The new shape first: a file that does not load changes nothing.
  std::string error;
  shapeModel loaded = loadShape(path.c_str(), &error);
  if (!isShapeLoaded(loaded)) {
    // Releases whatever the failed load allocated.
    freeShape(&loaded);
    // Example: "Cannot load the shape a.obj: <reason>", or without ": <reason>" when the loader
    // gave none.
    std::string text = "Cannot load the shape " + path + (error.empty() ? "" : ": " + error);
    showAlert(text.c_str());
    return;
  }

  missionObject& A = _missionObjects[_currentActiveObject];
  // Copies of the record (the working shape, the mission's first shape)
  // follow it, so that none is left with released arrays.
  const bool workingWasA = _shape.vertexArray == A.shape.vertexArray;
  const bool defaultWasA = _shapeDefault.vertexArray == A.shape.vertexArray;
  freeShape(&A.shape);
  A.shape = loaded;
  buildMap(&A.shape);
  // The working shape is rebuilt when it was this object's, or when the object is the first one.
  if (workingWasA || _currentActiveObject == 0) refreshWorkingShape(_currentActiveObject);
  // _shapeDefault takes the new record and shares its arrays.
  if (defaultWasA) _shapeDefault = A.shape;

  // The draped image and the graticule belonged to the old shape; their flags are cleared and
  // their rows unticked.
  _isImageLoaded = false;
  _showImage = false;
  uncheckMenuPath(_mb, kMenuOverlayImage);
  _showGraticule = false;
  uncheckMenuPath(_mb, kMenuCoordinatesGrid);

  // Nothing may read the gravity, slopes or picked facet of the old shape.
  _isGravityLoaded = isMissionGravityLoaded();
  if (_showGravity || _showSlopes) {
    _showGravity = false;
    _showSlopes = false;
    uncheckMenuPath(_mb, kMenuGravity);
    uncheckMenuPath(_mb, kMenuSlopes);
    updateBoundaries();
  }
  // Same steps as cb_clearLocalSelection.
  _isRClicked = false;
  _unProj = vect{0, 0, 0};
  setMenuPathInactive(_mb, kMenuClearSelection, true);

  // A vertex-coloured shape switches to its own colours and skips the recolour.
  if (A.shape.hasVertexColor != 0)
    _useVertexColor = true;
  else
    updateColors();
  redrawView();
}

void cb_loadData(Fl_Widget*, void*) {
  const char* chosen = _sceneDialogs.chooseFile("Select user data file (text, as the user manual describes)");
  if (!chosen || !chosen[0]) return;
  // The chooser's text is copied before use, as in cb_loadShape.
  const std::string path = chosen;
  loadData(path.c_str());
}

// ---- Picked-point modes ----------------------------------------------------------------------

void cb_localInfo(Fl_Widget*, void*) { setPickModes(true, false); }
void cb_coordinates(Fl_Widget*, void*) { setPickModes(true, false); }
void cb_timeDist(Fl_Widget*, void*) { setPickModes(false, false); }
void cb_solarElevation(Fl_Widget*, void*) { setPickModes(false, false); }
void cb_topography(Fl_Widget*, void*) { setPickModes(false, false); }

void cb_area(Fl_Widget*, void*) {
  setPickModes(false, true);
  // Without a facet array, only the modes change.
  if (!_shape.facetArray) return;
  for (int i = 0; i < _shape.nbFacets; i++) _shape.facetArray[i]->hasData = 0;
}

void cb_spinShape(Fl_Widget*, void*) { _spinOn = !_spinOn; }

void cb_clearLocalSelection(Fl_Widget*, void*) {
  _isRClicked = false;
  _unProj = vect{0, 0, 0};
  // The row stays greyed out until the next point is picked.
  setMenuPathInactive(_mb, kMenuClearSelection, true);
}
