// The view widget and its frame loop.
#include "render/opengl_box.h"

#include <FL/Fl.H>
#include <FL/gl.h>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "render/coverage.h"
#include "render/draw_shape.h"
#include "render/map_projections.h"
#include "render/overlays.h"
#include "render/photometry.h"
#include "render/render_globals.h"
#include "render/screenshot.h"
#include "render/update_colors.h"
#include "render/view_labels.h"
#include "scene/camera.h"
#include "scene/free_view.h"
#include "scene/movie_mode.h"
#include "scene/object_gl.h"
#include "scene/scene_at_time.h"
#include "scene/scene_globals.h"
#include "spice/spice.h"

viewHooks _viewHooks;

std::vector<std::string> missingViewHooks(const viewHooks& h) {
  const struct {
    const char* name;
    bool set;
  } hooks[] = {
      {"handle", h.handle != nullptr},
      {"consoleDraw", h.consoleDraw != nullptr},
      {"consoleActive", h.consoleActive != nullptr},
      {"markerLabel", h.markerLabel != nullptr},
      {"pickedPoint", h.pickedPoint != nullptr},
  };
  std::vector<std::string> missing;
  for (const auto& hook : hooks)
    if (!hook.set) missing.push_back(std::string("viewHooks.") + hook.name);
  return missing;
}

namespace {

// A read-back served at the end of a frame, before its buffers are swapped
// (after the swap their content is undefined).
struct readBackRequest {
  void (*fn)(void* data) = nullptr;
  void* data = nullptr;
  bool served = false;
};
readBackRequest request;
bool inFrame = false;

// What screen2OGL needs from the finished frame.
struct pickRead {
  int x, y;
  GLint viewport[4];
  GLdouble modelview[16], projection[16];
  GLfloat depth;
};
void readPick(void* data) {
  pickRead* p = static_cast<pickRead*>(data);
  glGetIntegerv(GL_VIEWPORT, p->viewport);
  glGetDoublev(GL_MODELVIEW_MATRIX, p->modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, p->projection);
  glReadBuffer(GL_BACK);
  glReadPixels(p->x, p->y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &p->depth);
}

void setClearColor() {
  if (_bgcol == BACKGROUND_WHITE)
    glClearColor(1, 1, 1, 0.5f);
  else
    glClearColor(0, 0, 0, 0.5f);
}

void line(vect a, vect b) {
  glBegin(GL_LINES);
  glVertex3f(a.x, a.y, a.z);
  glVertex3f(b.x, b.y, b.z);
  glEnd();
}

void drawObject(int i) {
  const missionObject& o = _missionObjects[i];
  const float R = o.shape.boundingRadius;
  drawKeptShape(o.shape, _colorGeneration);
  if (_showAxis) drawAxis(_X, _Y, _Z, 1.2f * R);
  if (_showSunDir) {
    glColor3f(1, 1, 0);
    line(vect{0, 0, 0}, vectMult(o.sunDir, 2 * R));
  }
  if (_showSCDir) {
    glColor3f(1, 0, 1);
    line(vect{0, 0, 0}, vectMult(normalize(o.scPos), 2 * R));
  }
  if (_showGraticule) drawGraticule(o.shape);
  if (_showGravityArrows) drawGravityArrows(o.shape);
  pickedPointInfo p;
  if (_dispCoordinates && i == _currentActiveObject && VIEW_HOOK(pickedPoint)(&p)) {
    glColor3f(0, 0, 1);
    line(vect{0, 0, 0}, vectMult(p.unProj, 1.2f));
  }
}

// The rows of a view taller than the camera's image lie outside its field:
// they are dimmed, so that the camera's aspect shows within the view.
void dimOutsideCameraField(int W, int H) {
  const double share = cameraFieldShare(W, H);
  if (share >= 1.0) return;
  const float band = (float)(H * (1.0 - share) / 2.0);
  glEnable2D();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(0.35f, 0.35f, 0.35f, 0.75f);
  glBegin(GL_QUADS);
  glVertex2f(0, 0);
  glVertex2f((float)W, 0);
  glVertex2f((float)W, band);
  glVertex2f(0, band);
  glVertex2f(0, H - band);
  glVertex2f((float)W, H - band);
  glVertex2f((float)W, (float)H);
  glVertex2f(0, (float)H);
  glEnd();
  glDisable(GL_BLEND);
  glDisable2D();
}

void setProjectionAndCamera(int W, int H) {
  glViewport(0, 0, W, H);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const float R = _maxRadius > 0 ? _maxRadius : 1.0f;
  if (_timeSet && _camera) {
    float p = _camera->imHeight * _camera->IFOV * 180.0f;
    double fovy = p / 3.141592f / _zoom;
    // A view taller than the camera's image widens its vertical angle so
    // that the camera's whole width stays in the view.
    const double share = cameraFieldShare(W, H);
    if (share < 1.0 && fovy < 179.0) {
      const double half = fovy * 3.141592 / 360.0;
      fovy = 2.0 * std::atan(std::tan(half) / share) * 360.0 / (2.0 * 3.141592);
    }
    double farPlane = _spiceK.scDist + 10.0 * R;
    double nearPlane = _spiceK.scDist - 10.0 * R;
    // A spacecraft within ten radii would put the near plane behind the eye.
    if (nearPlane < 1e-3 * farPlane) nearPlane = 1e-3 * farPlane;
    gluPerspective(fovy, (double)W / H, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    setClearColor();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    const vect e = _camera->position, c = _spiceK.aimPoint, u = _spiceK.camUp;
    gluLookAt(e.x, e.y, e.z, c.x, c.y, c.z, u.x, u.y, u.z);
    vect t = vectSubtract(vectMult(_spiceK.camUp, -_shiftShape.y), vectMult(_spiceK.camRight, _shiftShape.x));
    glTranslatef(t.x, t.y, t.z);
  } else {
    const float v = R * _distInit;
    const double aspect = (double)W / H;
    glOrtho((_shiftShape.x - v) * aspect, (_shiftShape.x + v) * aspect, _shiftShape.y - v,
            _shiftShape.y + v, -1000.0 * R, 1000.0 * R);
    glMatrixMode(GL_MODELVIEW);
    setClearColor();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    if (_camera) _camera->look();
    glScalef(_zoom, _zoom, _zoom);
  }
}

void drawMarkers() {
  if (!_showMarkers || !_markers) return;
  gl_font(FL_COURIER, 16);
  gl_color(FL_YELLOW);
  glColor3f(1, 1, 0);
  for (int k = 0; k < _nbMarkers; ++k) {
    line(vect{0, 0, 0}, _markers[k]);
    const char* label = VIEW_HOOK(markerLabel)(k);
    if (label) {
      glRasterPos3f(_markers[k].x, _markers[k].y, _markers[k].z);
      gl_draw(label);
    }
  }
}

// Whether the scene of the current movie step was computed: a step whose
// time fails leaves the scene before on screen, and saves no frame.
bool movieSceneComputed = false;

void movieTime() {
  if (!_movie.playing) return;
  char text[32];
  movieSceneComputed = movieStepTime(_movie.currentEt, kMovieTimePicture, text) && spiceInit(text) != 0;
  _progressBar.progress2 = movieProgress();
}

void movieStep() {
  if (!(_movie.controlsOpen && _movie.playing)) return;
  char name[256];
  if (_saveFrames && !movieSceneComputed) {
    printf("  Frame %04i skipped: no scene at this step\n", _movie.frame);
    fprintf(stderr, "Movie frame %04i: no scene at this step, no frame saved\n", _movie.frame);
    fflush(stdout);
  } else if (_saveFrames && _camera &&
             movieFrameName(_movie.frame, _camera->displayName, _movie.currentEt, name)) {
    printf("  Frame %04i -> %s.png\n", _movie.frame, name);
    if (_viewHooks.takeScreenshot)
      _viewHooks.takeScreenshot(name, 0, 0);
    else
      takeScreenshot(name, 0, 0);
  }
  advanceMovie();
}

void serveReadBack() {
  if (!request.fn) return;
  glReadBuffer(GL_BACK);
  request.fn(request.data);
  request.fn = nullptr;
  request.served = true;
}

// ---- When a frame is drawn ---------------------------------------------------
// The view is drawn when something it shows has changed, never without
// pause (at 3 M facets a frame takes a third of a second; a frame loop would
// keep a core busy and make a key wait for the frame in progress):
// - the toolkit draws it when it is exposed or resized;
// - input handled by the main window (keys, buttons, wheel, drags, pastes)
//   asks for a frame when its handling is done;
// - the scene asks after a new time (its redrawView hook), callers after their
//   own changes (redraw());
// - a clock of 60 ticks a second asks while an animation runs (spin, a
//   playing movie) and whenever the state the frame shows differs from what
//   the last frame showed: recomputed colours, a moved progress bar, a
//   setting changed from a window of its own (photometry slider, movie
//   controls, dialogs).
const double kFramePeriod = 1.0 / 60.0;

std::vector<OpenGL_Box*> views;  // every view alive

// FNV-1a over the bytes of what the frame shows.
struct digest {
  uint64_t h = 1469598103934665603ull;
  template <class T>
  void add(const T& v) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&v);
    for (size_t k = 0; k < sizeof v; ++k) h = (h ^ p[k]) * 1099511628211ull;
  }
  void add(const vect& v) {
    add(v.x);
    add(v.y);
    add(v.z);
  }
  void addText(const char* t) {
    for (; t && *t; ++t) add(*t);
  }
};

// What the frame shows, beyond the geometry and the colours (whose changes
// bump _colorGeneration): switches, pan, zoom, time, cameras, picked point,
// progress, the photometric parameter of the slider, the window's size.
uint64_t shownState(const OpenGL_Box* box) {
  digest d;
  d.add(_colorGeneration);
  d.add(box->w());
  d.add(box->h());
  d.add(_bgcol);
  d.add(_photModel);
  d.add(currentPhotParameter(_photModel));
  for (bool b : {_showImage, _showWireframe, _showEdges, _showLabels, _showAxis, _showSunDir,
                 _showSCDir, _showGraticule, _showGravityArrows, _showMarkers, _showScalebar,
                 _showFPS, _showMap, _useVertexColor, _showProgressBar, _timeSet, _isRClicked,
                 _dispCoordinates, _spinOn})
    d.add(b);
  if (_showFPS) d.add(_fps);
  d.add(_mapType);
  d.add(_mapShift);
  d.add(_scalebarDist);
  d.add(_zoom);
  d.add(_shiftShape);
  d.add(_rotation);
  d.add(_X);
  d.add(_Y);
  d.add(_Z);
  d.add(_unProj);
  d.add(_nbMarkers);
  d.add(_currentActiveObject);
  d.add(_nbMissionObjects);
  d.add(_currentCamera);
  d.add(_camera);
  if (_camera) {
    d.add(_camera->position);
    d.add(_camera->getAngleY());
    d.add(_camera->getAngleZ());
    d.add(_camera->getDistance());
  }
  for (int k = 0; k < _nbCamerasLoaded && k < MAX_CAMERAS; ++k)
    if (_cameras[k]) d.add(_cameras[k]->showFootprint);
  d.add(_progressBar.progress);
  d.add(_progressBar.progress2);
  d.add(_movie.controlsOpen);
  d.add(_movie.showProgress);
  d.add(_movie.currentEt);
  d.addText(_displayTime);
  return d.h;
}

uint64_t lastShown = 0;  // shownState at the end of the last regular frame

bool animating() { return _spinOn || (_movie.controlsOpen && _movie.playing); }

void frameTick(void* widget) {
  OpenGL_Box* box = static_cast<OpenGL_Box*>(widget);
  if (animating() || shownState(box) != lastShown) IdleCallback(widget);
  Fl::repeat_timeout(kFramePeriod, frameTick, widget);
}

bool isInput(int event) {
  switch (event) {
    case FL_PUSH:
    case FL_RELEASE:
    case FL_DRAG:
    case FL_KEYDOWN:
    case FL_SHORTCUT:
    case FL_MOUSEWHEEL:
    case FL_PASTE:
    case FL_DND_RELEASE:
      return true;
    default:
      return false;
  }
}

// Every event of the program passes here: input to a view's own window is
// followed by a frame of that view.
int dispatchEvent(int event, Fl_Window* window) {
  const int handled = Fl::handle_(event, window);
  if (isInput(event))
    for (OpenGL_Box* v : views)
      if (window && (window == v || window == v->top_window())) v->redraw();
  return handled;
}

}  // namespace

double cameraFieldShare(int W, int H) {
  if (!_timeSet || !_camera || W <= 0 || H <= 0 || _camera->imWidth <= 0 || _camera->imHeight <= 0)
    return 1.0;
  const double share = (double)W * _camera->imHeight / ((double)H * _camera->imWidth);
  return share < 1.0 ? share : 1.0;
}

// ---- Widget ------------------------------------------------------------------

OpenGL_Box::OpenGL_Box(int x, int y, int w, int h, const char* label)
    : Fl_Gl_Window(x, y, w, h, label) {
  mode(FL_RGB | FL_DOUBLE | FL_ALPHA | FL_DEPTH);
  if (fl_display) fl_font(FL_COURIER, 8);
  views.push_back(this);
  if (Fl::event_dispatch() != dispatchEvent) Fl::event_dispatch(dispatchEvent);
  Fl::add_timeout(kFramePeriod, frameTick, this);
}

OpenGL_Box::~OpenGL_Box() {
  Fl::remove_timeout(frameTick, this);
  views.erase(std::remove(views.begin(), views.end(), this), views.end());
  if (views.empty() && Fl::event_dispatch() == dispatchEvent) Fl::event_dispatch(nullptr);
}

int OpenGL_Box::handle(int event) { return VIEW_HOOK(handle)(this, event); }

void OpenGL_Box::initGL() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  float r = _shape.boundingRadius * _distInit;
  if (!(r > 0)) r = 1;
  glOrtho(-(800 * r / 820), 800 * r / 820, -r, r, -10000, 10000);
  glEnable(GL_DEPTH_TEST);
  glClearColor(0, 0, 0, 0.5f);
  glFlush();
  glGenTextures(1, &_TexID);
  glBindTexture(GL_TEXTURE_2D, _TexID);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  _isGL = true;
}

void OpenGL_Box::draw() {
  const int W = w(), H = h();
  if (W <= 0 || H <= 0) return;
  if (!_isGL) initGL();
  // The first frame colours once, with the shadow pass (it needs this
  // context, which exists only now).
  if (_isFirstRender) {
    _isFirstRender = false;
    updateColors();
  }
  // A moved L or k slider shows at once; nothing else changes these colours
  // between frames, so an unchanged model and parameter need no recolouring.
  if ((_photModel == PHOT_LUNAR_LAMBERT || _photModel == PHOT_MINNAERT) &&
      photometryChangedSinceColoring())
    updateColors();
  // A frame drawn only to read the depth under a click leaves the movie and
  // the coverage count for the next regular frame.
  const bool regular = request.fn == nullptr;
  inFrame = true;
  if (regular) movieTime();

  if (_showMap) {
    refreshWorkingShape(_currentActiveObject);
    glViewport(0, 0, W, H);
    if (_mapType >= 1 && _mapType <= 4) {
      if (_viewHooks.drawMap)
        _viewHooks.drawMap(_mapType);
      else
        drawMap(_mapType);
    }
    // The map is drawn from the active object's record; between frames the
    // working shape is object 0's again (the time setting, the movie step
    // below and the field-of-view tools work in object 0's frame).
    refreshWorkingShape();
  } else {
    setProjectionAndCamera(W, H);
    // Each object with its own pose; the active object's pose stays on the
    // modelview for the markers, the picked-point line and the picking.
    for (int i = 0; i < _nbMissionObjects; ++i) {
      glPushMatrix();
      placeObject(_missionObjects[i]);
      rememberObjectModelview(i);
      drawObject(i);
      glPopMatrix();
    }
    if (_currentActiveObject >= 0 && _currentActiveObject < _nbMissionObjects)
      placeObject(_missionObjects[_currentActiveObject]);
    drawMarkers();
    if (_timeSet) dimOutsideCameraField(W, H);
    if (_showScalebar) drawScaleBar();
    if (_showLabels) drawLabels();
    if (_showProgressBar && (!_movie.controlsOpen || _movie.showProgress)) drawProgressBar();
  }

  if (_timeSet || _movie.controlsOpen) drawFovRectangles();
  if (regular) movieStep();
  if (regular && _updateCoverage) {
    _updateCoverage = false;
    updateCoverage();
    updateColors();
  }
  _frameCount += 1;
  if (_showFPS) drawFPS(_fps);
  if (VIEW_HOOK(consoleActive)()) VIEW_HOOK(consoleDraw)();

  serveReadBack();
  if (_viewHooks.frameEnd) _viewHooks.frameEnd(this);
  if (regular) lastShown = shownState(this);
  inFrame = false;
}

// ---- Idle, reset, picking ----------------------------------------------------

void IdleCallback(void* widget) {
  if (!widget) return;
  if (_spinOn) {
    spinFreeView(_rotationRate);
    if (_saveScreenOnRotate) {
      char name[64];
      snprintf(name, sizeof name, "screenshots/%03f", _rotation);
      if (_viewHooks.takeScreenshot)
        _viewHooks.takeScreenshot(name, 0, 0);
      else
        takeScreenshot(name, 0, 0);
    }
    updateColors();
  }
  static_cast<Fl_Widget*>(widget)->redraw();
}

void redrawView() {
  if (_GL_Box) _GL_Box->redraw();
}

bool readViewAtFrameEnd(void (*fn)(void* data), void* data) {
  if (!fn) return false;
  if (inFrame) {  // inside a frame: what it has drawn so far
    glReadBuffer(GL_BACK);
    fn(data);
    return true;
  }
  if (!_GL_Box || !_GL_Box->shown()) return false;
  request.fn = fn;
  request.data = data;
  request.served = false;
  _GL_Box->redraw();
  _GL_Box->flush();
  request.fn = nullptr;
  return request.served;
}

vect screen2OGL(int x, int y) {
  pickRead p;
  p.x = x;
  p.y = y;
  p.depth = 1.0f;
  if (!readViewAtFrameEnd(readPick, &p)) {
    // No view on screen: the matrices and depth of the current context.
    readPick(&p);
  }
  GLdouble px, py, pz;
  gluUnProject(x, y, p.depth, p.modelview, p.projection, p.viewport, &px, &py, &pz);
  return vect{(float)px, (float)py, (float)pz};
}
