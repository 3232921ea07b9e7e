/*
 * Turns mouse and key events of the 3-D view into changes of the shared camera, map, movie and
 * selection globals, dispatching first by event type, then by button or console state. A press
 * records the cursor as the drag's start; each drag measures its move from there and then resets
 * it, so moves count from one event to the next. A right release picks the point under the cursor,
 * and with the area tool on it toggles the active object's selected facet. Enter appends the
 * facets selected in _shape to a file and sums their area.
 */
#include "app/view_input.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Bar.H>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/app_globals.h"
#include "app/menu_bar.h"
#include "app/console_buffer.h"
#include "geometry/atomic_file.h"
#include "platform/keyboard_focus.h"
#include "render/opengl_box.h"
#include "render/render_globals.h"
#include "render/update_colors.h"
#include "render/view_labels.h"
#include "scene/camera.h"
#include "scene/movie_mode.h"
#include "scene/picking.h"
#include "scene/scene_at_time.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"
#include "spice/spice.h"

namespace {

const int kLeft = 1, kRight = 3;
const int kStripRows = 29;  // the bottom strip of the movie controls

// y counts down from the top, so with h = 400 the strip is rows 371 to 399.
bool inBottomStrip(int y, int h) { return y >= h - kStripRows; }

// The scene at the movie time under column x.
void setMovieTime(int x, int w) {
  float fraction;
  // Stores the clamped time and its fraction for the bar; when movieStepTime fills text, the scene
  // is set up again through spiceInit with it.
  _movie.currentEt = movieTimeAt(x, w, &fraction);
  _progressBar.progress2 = fraction;
  char text[32];
  if (movieStepTime(_movie.currentEt, kMovieTimePicture, text)) spiceInit(text);
}

void toggleAreaSelection(int entryObject) {
  if (entryObject < 0 || entryObject >= _nbMissionObjects) return;
  shapeModel& s = _missionObjects[entryObject].shape;
  const int f = s.selectedFacet;
  if (f < 0 || f >= s.nbFacets || !s.facetArray) return;
  facet* fc = s.facetArray[f];
  // Flips the selection; a facet turned on is painted blue, one turned off keeps the colour it has
  // here.
  fc->isSelected = fc->isSelected ? 0 : 1;
  if (fc->isSelected) fc->displayColor = vect{0, 0, 1};
  ++_colorGeneration;  // the view draws the facet's new colour
}

int handleRelease(OpenGL_Box* box, int entryObject) {
  const int x = Fl::event_x(), y = Fl::event_y(), w = box->w(), h = box->h();
  if (_camera) _camera->resetPosition(x, y);
  const int button = Fl::event_button();
  if (button == kLeft) {
    if (_movie.controlsOpen && inBottomStrip(y, h)) setMovieTime(x, w);
  } else if (button == kRight) {
    _isRClicked = true;
    setMenuPathInactive(_mb, kMenuClearSelection, false);
    // OpenGL counts rows from the bottom: with h = 400, a click at y = 100 becomes row 300.
    _unProj = screen2OGL(x, h - y);
    getLocalInformation();
    // entryObject was read before the pick, so the toggle acts on the object that was active when
    // the event arrived.
    if (_measureArea) toggleAreaSelection(entryObject);
  }
  return 1;
}

void leftDrag(OpenGL_Box* box, int x, int y) {
  const int w = box->w(), h = box->h();
  const int sx = _camera->getScreenX(), sy = _camera->getScreenY();
  if (_showMap) {
    // A drag across the full width pans the map by 360: with w = 800, a move of 200 pixels to the
    // left adds 90. Every branch ends at resetPosition, so the next event measures from here.
    _mapShift.x = (float)(_mapShift.x + (double)(sx - x) * 360.0 / w);
    _mapShift.y = (float)(_mapShift.y + (double)(sy - y) * 360.0 / h);
  } else if (!_timeSet) {
    _camera->OnMouseDrag();
  } else if (_movie.controlsOpen && _movie.showProgress && inBottomStrip(y, h)) {
    float fraction;
    movieTimeAt(x, w, &fraction);
    _progressBar.progress2 = fraction;
    if (std::abs(x - _movie.lastDragX) > 5) {
      _movie.lastDragX = x;
      setMovieTime(x, w);
    }
  } else {
    // Spacecraft view: the eye orbits about the camera's up and right axes by half the pixel move
    // on each axis.
    const int dx = sx - x, dy = sy - y;
    _camera->position = rotateVecAxis(_camera->position, _spiceK.camUp, 0.5f * dx);
    _camera->position = rotateVecAxis(_camera->position, _spiceK.camRight, 0.5f * dy);
  }
  _camera->resetPosition(x, y);
  box->redraw();
}

int handleDrag(OpenGL_Box* box) {
  const int x = Fl::event_x(), y = Fl::event_y();
  const int button = Fl::event_button();
  if (button == kLeft && _camera) {
    leftDrag(box, x, y);
  } else if (button == kRight && _measureArea) {
    _unProj = screen2OGL(x, box->h() - y);
    selectObject(&_unProj);
  }
  return 1;
}

int handleKey(OpenGL_Box* box, int event) {
  const int key = Fl::event_key();
  // With the console active every key but Escape goes to it, and the event still reaches
  // Fl_Gl_Window::handle.
  if (_isConsoleActive) {
    if (key != FL_Escape) console_key(key, Fl::event_text());
    // A command that showed a dialog (an alert, a question) took the
    // keyboard from the view: the console keeps it for the next line.
    if (Fl::focus() != box) giveKeyboardFocus(box);
    return box->Fl_Gl_Window::handle(event);
  }
  // Arrow keys move the shape by a tenth of its bounding radius (a radius of 50 gives 5 a press);
  // they do nothing on the map.
  const float step = (float)((double)_shape.boundingRadius / 10);
  switch (key) {
    case FL_Left:
      if (!_showMap) _shiftShape.x -= step;
      break;
    case FL_Right:
      if (!_showMap) _shiftShape.x += step;
      break;
    case FL_Up:
      if (!_showMap) _shiftShape.y += step;
      break;
    case FL_Down:
      if (!_showMap) _shiftShape.y -= step;
      break;
    case '[':
      _rotationRate *= 0.5f;
      break;
    case ']':
      _rotationRate *= 2;
      break;
    case ' ':
      if (_movie.controlsOpen) _movie.playing = _movie.playing == 0;
      break;
    case '=':
    case FL_F + 12:
      cb_console();
      break;
    case FL_Enter:
      if (_measureArea) exportSelectedFacets("facets.txt");
      return 1;
    default:
      break;
  }
  return box->Fl_Gl_Window::handle(event);
}

}  // namespace

bool pickedPointHook(pickedPointInfo* out) {
  out->lat = _lat;
  out->lon = _lon;
  out->i = _i;
  out->e = _e;
  out->phase = _phase;
  out->unProj = _unProj;
  return true;
}

double movieTimeAt(int x, int w, float* fraction) {
  float f = w > 0 ? (float)x / (float)w : 0.0f;
  // Catches a negative x and a NaN (w = 0 already gives 0): x = -20 gives 0, x = 900 of w = 800
  // gives 1, and x = 200 gives 0.25, which over a span from 1000 to 2000 yields 1250.
  if (!(f >= 0)) f = 0;
  if (f > 1) f = 1;
  *fraction = f;
  return _movie.startEt + (_movie.endEt - _movie.startEt) * f;
}

float zoomAfterWheel(float zoom, int dy, float zoomFactor) {
  float z = zoom - dy * zoomFactor;
  if (std::isnan(z)) return zoom;
  if (z < kMinZoom) z = kMinZoom;
  if (z > kMaxZoom) z = kMaxZoom;
  return z;
}

int handleViewEvent(OpenGL_Box* box, int event) {
  const int entryObject = _currentActiveObject;
  switch (event) {
    case FL_PUSH:
      if (_camera) _camera->resetPosition(Fl::event_x(), Fl::event_y());
      _movie.lastDragX = Fl::event_x();
      return 1;
    case FL_RELEASE:
      return handleRelease(box, entryObject);
    case FL_DRAG:
      return handleDrag(box);
    case FL_FOCUS:
    case FL_UNFOCUS:
      return 1;
    case FL_KEYDOWN:
      return handleKey(box, event);
    case FL_MOUSEWHEEL:
      setZoom(zoomAfterWheel(_zoom, Fl::event_dy(), _zoomFactor));
      box->redraw();
      return 1;
    default:
      return box->Fl_Gl_Window::handle(event);
  }
}

bool exportSelectedFacets(const char* path) {
  shapeModel& s = _shape;
  s.nbSelected = 0;
  s.selectedArea = 0;
  // Seeded from the clock, so the whole export shares one colour, and two exports in the same
  // second get the same one.
  std::srand((unsigned)std::time(nullptr));
  const float R = (float)(std::rand() / (double)RAND_MAX);
  const float G = (float)(std::rand() / (double)RAND_MAX);
  const float B = (float)(std::rand() / (double)RAND_MAX);
  AtomicFile out(path, AtomicFile::kAppend);
  FILE* file = out.file();
  if (file) {
    std::time_t now = std::time(nullptr);
    std::fprintf(file, "\n# %s", std::asctime(std::localtime(&now)));
    std::fprintf(file, "#d facetID R G B x y z nx ny nz\n");
  }
  for (int i = 0; i < s.nbFacets && s.facetArray; i++) {
    const facet* fc = s.facetArray[i];
    if (!fc->isSelected) continue;
    s.nbSelected += 1;
    const vect P1 = s.vertexArray[fc->vertexIndices[0]], P2 = s.vertexArray[fc->vertexIndices[1]],
               P3 = s.vertexArray[fc->vertexIndices[2]];
    const float a = norm(vectSubtract(P2, P1)), b = norm(vectSubtract(P3, P2)),
                c = norm(vectSubtract(P1, P3));
    // Heron's formula: sides 3, 4 and 5 give sp = 6 and area sqrt(6 x 3 x 2 x 1) = 6.
    const float sp = (a + b + c) / 2;
    s.selectedArea += std::sqrt(sp * (sp - a) * (sp - b) * (sp - c));
    if (file) {
      const vect C = s.facetVertexArray[i], N = s.normArray[i];
      std::fprintf(file, "f %i %.2f %.2f %.2f %.3f %.3f %.3f %.3f %.3f %.3f\n", i, R, G, B, C.x, C.y,
                   C.z, N.x, N.y, N.z);
    }
  }
  // commit renames the copy (the old content plus the new lines) over the file; on failure the
  // file stays as it was.
  if (out.commit()) return true;
  std::printf("Cannot append the selected facets to %s\n", out.error().c_str());
  return false;
}
