/*
 * Turns console lines into calls on the program's state. A line goes through evaluate, which
 * strips a typed prompt, echoes it, splits it into words and runs the first `kCommands` entry
 * whose name matches the first word exactly. Each command checks its own word count and numbers
 * with wordDouble, wordFloat or wordInt, and answers through reply or syntaxError.
 * console_runScript reads a file line by line into evaluate, while the shared counters scriptDepth
 * and scriptsStarted limit nesting and the total number of scripts.
 */
#include "app/console_commands.h"

#include <FL/Fl.H>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "app/app_globals.h"
#include "app/console_buffer.h"
#include "app/console_file_commands.h"
#include "app/gravity_cache.h"
#include "app/user_data.h"
#include "app/view_input.h"
#include "geometry/graticule.h"
#include "geometry/helpers.h"
#include "geometry/obj_export.h"
#include "geometry/output_paths.h"
#include "render/colors.h"
#include "render/opengl_box.h"
#include "render/overlays.h"
#include "render/paint_fov.h"
#include "render/render_globals.h"
#include "render/screenshot.h"
#include "render/update_colors.h"
#include "render/view_labels.h"
#include "scene/camera.h"
#include "scene/camera_render.h"
#include "scene/field_of_view.h"
#include "scene/image_draping.h"
#include "scene/picking.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"

namespace {

// Results of evaluate and of every command. A command that refused with its own "; Err:" reply
// still returns kDone, so only bad words give kSyntax.
enum { kDone = 0, kUnknown = 1, kSyntax = 2, kComment = 3 };

// ---- Replies and words ---------------------------------------------------------

void reply(const char* format, ...) {
  // vsnprintf cuts the reply to kConsoleLineMax characters and always ends it with a terminator.
  char text[kConsoleLineMax + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  console_printStr(text);
}

// Returns the code as well as printing it, so a command can end with `return syntaxError();`.
int syntaxError() {
  console_printStr("; Err: syntax error");
  return kSyntax;
}

// The file name given to a command that writes, and the files it makes of
// it (the name with each of `extensions` added): files stay inside the
// working directory's tree. False after the reply that says why.
bool writablePath(const char* path, std::initializer_list<const char*> extensions = {}) {
  std::string why;
  bool allowed = isOutputPathAllowed(path, &why);
  // After the first refusal the remaining names are not checked, so `why` keeps the first reason.
  // For export3d "ship" the checks are "ship", then "ship.obj", then "ship.mtl".
  for (const char* extension : extensions)
    if (allowed) allowed = isOutputPathAllowed((std::string(path) + extension).c_str(), &why);
  if (allowed) return true;
  char text[kConsoleLineMax + 1];
  // The refusal names the bare path, even when one of the extended names was the one refused.
  outputPathRefusal(path, why, text, sizeof text);
  console_printStr(text);
  return false;
}

// A whole word that reads as a finite number.
bool wordDouble(const char* w, double* out) {
  if (!w || !*w) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(w, &end);
  // end == w means no digits were read, and *end != '\0' means trailing text such as "1x".
  // isfinite refuses "nan", "inf" and overflows like "1e400", which strtod returns as infinity.
  if (end == w || *end != '\0' || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool wordFloat(const char* w, float* out) {
  double v;
  // The value is checked again after narrowing, so a number that is finite only as a double is
  // refused.
  if (!wordDouble(w, &v) || !std::isfinite((float)v)) return false;
  *out = (float)v;
  return true;
}

// The integer part of a number word.
bool wordInt(const char* w, int* out) {
  double v;
  if (!wordDouble(w, &v)) return false;
  // Truncation is toward zero: "3.9" gives 3 and "-2.7" gives -2. The range is checked after
  // truncating, so "2147483647.9" is accepted as INT_MAX.
  v = std::trunc(v);
  if (v < (double)INT_MIN || v > (double)INT_MAX) return false;
  *out = (int)v;
  return true;
}

// The picture commands read the view: false after the reply "; Err:
// <failure>: there is no view on screen" when there is none (a script run
// without the program's window).
bool viewOnScreen(const char* failure) {
  // A null `_GL_Box` is refused before shown() is called on it.
  if (_GL_Box && _GL_Box->shown()) return true;
  reply("; Err: %s: there is no view on screen", failure);
  return false;
}

// The index must fit both the number of loaded objects and the array's capacity, so -1 or any
// larger value counts as no active object.
bool activeObjectValid() {
  return _currentActiveObject >= 0 && _currentActiveObject < _nbMissionObjects &&
         _currentActiveObject < MAX_MISSION_OBJECTS;
}

// Shared by every console_runScript call, including those reached through "run" lines inside
// scripts. It rises after a file opens and falls after that file is closed.
int scriptDepth = 0;
int scriptsStarted = 0;  // by the outermost script being run

// ---- Help -----------------------------------------------------------------------

const char* const kHelpList[] = {
    "; List of commands: (\"help command\" for details)",
    "; activeobj, bg, clean, clear, clim, cmap, data, edges, exit, export3d,",
    "; exportgrat, exportgrav, fps, gratres, illum, info, replacetexture,",
    "; scalebar, scrn, scrnd, shift, spin, sun, vcolor, wire, zoom"};

// `lines` holds at most three texts and `count` says how many are set. Only "shift" uses all
// three.
struct helpEntry {
  const char* topic;
  const char* lines[3];
  int count;
};
// Searched linearly with an exact, case-sensitive match. Commands that have no entry here, such as
// "cam" or "render", make "help cam" a syntax error.
const helpEntry kHelp[] = {
    {"activeobj", {"; activeobj # : list all objects if no argument, or select object #"}, 1},
    {"bg", {"; bg white|black : set the background color"}, 1},
    {"clean", {"; clean : reset lines/facets drawn on the shape"}, 1},
    {"clear", {"; clear : empty console"}, 1},
    {"clim", {"; clim min max : set lower and higher bounds for the current colormap"}, 1},
    {"cmap",
     {"; cmap bw|chx(cubehelix)|hot|jet|par(parula)|vir(viridis)|turbo : set colormap"},
     1},
    {"data", {"; data load|export|clear : load data from file (see user manual)"}, 1},
    {"edges", {"; edges 0|1 : emphasize facet edges"}, 1},
    {"exit", {"; exit : quit console"}, 1},
    {"export3d", {"; export3d filename : saves textured shape as \"filename.obj\""}, 1},
    {"exportgrat", {"; exportgrat: writes graticule as grid in \"exported_graticule.txt\""}, 1},
    {"exportgrav", {"; exportgrav file: export gravity in spherical coordinates"}, 1},
    {"fps", {"; fps 0|1 : display current frame rate"}, 1},
    {"gratres", {"; gratres resolution : set graticule resolution (in degrees)"}, 1},
    {"gravvects", {"; gravvects 0|1 : display surface gravity vectors"}, 1},
    {"illum", {"; illum : print fraction of the surface illuminated"}, 1},
    {"info", {"; info : print number of vertices and facets in current shape"}, 1},
    {"replacetexture", {"; replacetexture 0|1 : overwrite textures on load, off by default"}, 1},
    {"scrn", {"; scrn filename : saves screen as \"filename.png\""}, 1},
    {"scrnd", {"; scrnd : export current rendering depth map"}, 1},
    {"shift",
     {"; shift x nb : shift map by nb pixels along horizontal axis",
      "; shift y nb : shift map by nb pixels along vertical axis",
      "; shift nbx nby : shift map by nbx and nby pixels along resp. axes"},
     3},
    {"spin", {"; spin 0|1|2 : animate spin (0:off, 1:on, 2:on + save screenshots)"}, 1},
    {"sun", {"; sun lat lon : sets the Sun direction"}, 1},
    {"temperature", {"; temperature 0|1 : display temperature data, if available"}, 1},
    {"vcolor",
     {"; vcolor 0|1 : color vertices instead of facets (experimental, off by default)"},
     1},
    {"wire", {"; wire 0|1 : display shape wireframe (facet edges)"}, 1},
    {"zoom", {"; zoom value : set zoom level"}, 1},
};

// ---- Commands (n words in w, w[0] the command) --------------------------------------

int cmdHelp(int n, char** w) {
  // Any count other than two, including "help a b", prints the general list instead of an error.
  if (n != 2) {
    for (const char* line : kHelpList) console_printStr(line);
    return kDone;
  }
  int count = 0;
  const char* const* lines = console_helpTopic(w[1], &count);
  if (!lines) return syntaxError();
  for (int i = 0; i < count; i++) console_printStr(lines[i]);
  return kDone;
}

int cmdActiveColor(int n, char** w) {
  vect c;
  // All three components must parse before `_activeColor` is replaced.
  const bool ok = n == 4 && wordFloat(w[1], &c.x) && wordFloat(w[2], &c.y) && wordFloat(w[3], &c.z);
  if (ok) _activeColor = c;
  // The loop condition also tests `facetArray`, so a null array skips the loop. Only facets with
  // data take the colour, and this happens whether or not the words parsed.
  for (int i = 0; i < _shape.nbFacets && _shape.facetArray; i++)
    if (_shape.facetArray[i]->hasData != 0) _shape.facetArray[i]->dataColor = _activeColor;
  updateColors();
  return ok ? kDone : syntaxError();
}

int cmdActiveObj(int n, char** w) {
  // k stays 0 when no number is given. Any number outside 1.._nbMissionObjects then falls through
  // to the listing rather than an error.
  int k = 0;
  if (n == 2 && !wordInt(w[1], &k)) return syntaxError();
  if (n == 2 && k >= 1 && k <= _nbMissionObjects && k <= MAX_MISSION_OBJECTS) {
    // Numbers on the console start at 1, so "activeobj 2" selects index 1.
    _currentActiveObject = k - 1;
    reply("; selected object %s", _missionObjects[k - 1].spiceName);
    tickActiveObjectItem(k - 1);
    return kDone;
  }
  reply("; current object: %s",
        activeObjectValid() ? _missionObjects[_currentActiveObject].spiceName : "");
  for (int i = 0; i < _nbMissionObjects && i < MAX_MISSION_OBJECTS; i++)
    reply(";   activeobj %i => %s", i + 1, _missionObjects[i].spiceName);
  return kDone;
}

int cmdBg(int n, char** w) {
  if (n != 2) return syntaxError();
  // Only the exact lowercase words are accepted.
  if (std::strcmp(w[1], "white") == 0)
    _bgcol = BACKGROUND_WHITE;
  else if (std::strcmp(w[1], "black") == 0)
    _bgcol = BACKGROUND_BLACK;
  else
    return syntaxError();
  return kDone;
}

int cmdCam(int n, char** w) {
  if (n != 2) return syntaxError();
  if (std::strcmp(w[1], "save") == 0) {
    if (!_camera) {
      reply("; Err: no camera");
      return kDone;
    }
    // The file name is fixed to cam.txt in the working directory. The position comes from
    // `_camera`, while the aim point and up vector come from `_spiceK`.
    if (writeCameraFile("cam.txt", _camera->position, _spiceK.aimPoint, _spiceK.camUp, _zoom))
      reply("; camera saved");
    else
      reply("; Err: cannot write cam.txt");
    return kDone;
  }
  if (std::strcmp(w[1], "load") == 0) {
    vect p, a, u;
    float z;
    if (!_camera) {
      reply("; Err: no camera");
    } else if (readCameraFile("cam.txt", &p, &a, &u, &z)) {
      _camera->position = p;
      _spiceK.aimPoint = a;
      _spiceK.camUp = u;
      setZoom(z);
      reply("; camera loaded");
    } else {
      reply("; Err: cannot read a camera from cam.txt");
    }
    return kDone;
  }
  return syntaxError();
}

int cmdClean(int, char**) {
  clearFacetMarks(true);
  updateColors();
  return kDone;
}

int cmdClear(int, char**) {
  console_clear();
  return kDone;
}

int cmdClim(int n, char** w) {
  float lo, hi;
  if (n != 3 || !wordFloat(w[1], &lo) || !wordFloat(w[2], &hi)) return syntaxError();
  _lowBoundary = lo;
  _highBoundary = hi;
  updateColors();
  return kDone;
}

// Returns 0 when no alias matches. cmdColormap takes only a positive result as a choice. Several
// aliases map to the same colormap, for example "vir" and "viridis".
int colormapIndex(const char* name) {
  static const struct {
    const char* name;
    int index;
  } kMaps[] = {{"bw", CMAP_GREY},         {"wb", CMAP_INVERTED_GREY},
               {"jet", CMAP_RAINBOW},     {"vir", CMAP_VIRIDIS},
               {"viridis", CMAP_VIRIDIS}, {"par", CMAP_PARULA},
               {"parula", CMAP_PARULA},   {"hot", CMAP_HEAT},
               {"chx", CMAP_CUBEHELIX},   {"cubehelix", CMAP_CUBEHELIX},
               {"turbo", CMAP_TURBO}};
  for (const auto& m : kMaps)
    if (std::strcmp(m.name, name) == 0) return m.index;
  return 0;
}

int cmdColormap(int n, char** w) {
  // updateColors runs on both the success and the error path.
  const int index = n == 2 ? colormapIndex(w[1]) : 0;
  if (index > 0) _currentColormap = index;
  updateColors();
  return index > 0 ? kDone : syntaxError();
}

// A flag set from the integer part of the second word.
int setFlag(int n, char** w, bool* target, bool recolour) {
  int k;
  if (n != 2 || !wordInt(w[1], &k)) return syntaxError();
  *target = k != 0;
  if (recolour) updateColors();
  return kDone;
}

// Flags that change facet colours pass true. fps and wire pass false.
int cmdCoverage(int n, char** w) { return setFlag(n, w, &_showObservedFacets, true); }
int cmdEdges(int n, char** w) { return setFlag(n, w, &_showEdges, true); }
int cmdFps(int n, char** w) { return setFlag(n, w, &_showFPS, false); }
int cmdPink(int n, char** w) { return setFlag(n, w, &_isPink, true); }
int cmdShadowMask(int n, char** w) { return setFlag(n, w, &_useShadowMask, true); }
int cmdWire(int n, char** w) { return setFlag(n, w, &_showWireframe, false); }

int cmdReplaceTexture(int n, char** w) {
  int k;
  if (n != 2 || !wordInt(w[1], &k)) return syntaxError();
  // Only the flag is stored; nothing is reloaded or recoloured here.
  _replaceTexture = k != 0;
  return kDone;
}

int cmdVcolor(int n, char** w) {
  int k;
  if (n != 2 || !wordInt(w[1], &k)) return syntaxError();
  _useVertexColor = k != 0;
  // Colours are rebuilt only when the shape has no vertex colours of its own.
  if (_shape.hasVertexColor == 0) updateColors();
  return kDone;
}

int cmdData(int n, char** w) {
  // load and export need the third word. clear accepts either word count.
  if (n != 2 && n != 3) return syntaxError();
  if (std::strcmp(w[1], "clear") == 0) {
    clearMarkers();
    _showMarkers = false;
    _showUserData = false;
    clearFacetMarks(false);
    updateColors();
  } else if (std::strcmp(w[1], "load") == 0) {
    if (n != 3) return syntaxError();
    loadData(w[2]);
  } else if (std::strcmp(w[1], "export") == 0) {
    if (n != 3) return syntaxError();
    // Only export goes through writablePath, because load reads rather than writes.
    if (!writablePath(w[2])) return kDone;
    if (exportData(w[2]))
      reply("; data exported to %s", w[2]);
    else
      reply("; Err: data not exported to %s", w[2]);
  }
  return kDone;
}

int cmdExit(int, char**) {
  cb_console();
  return kDone;
}

int cmdExport3d(int n, char** w) {
  if (n != 2) return syntaxError();
  // Both files the export makes are checked: "export3d ship" checks "ship", "ship.obj" and
  // "ship.mtl".
  if (!writablePath(w[1], {".obj", ".mtl"})) return kDone;
    if (exportTexturedShape(_shape, w[1], _nbTexturesStored, _textureFiles))
    reply("; shape exported to %s.obj", w[1]);
  else
    reply("; Err: cannot write %s.obj", w[1]);
  return kDone;
}

int cmdExportFov(int, char**) {
  std::string why;
  // The first argument 1 selects export, unlike paintfov's 0. Colours are rebuilt before the error
  // reply, so the view is updated even when the export failed.
  const bool exported = paintFOV(1, &why);
  updateColors();
  if (!exported) reply("; Err: %s", why.c_str());
  return kDone;
}
int cmdOutlineFov(int, char**) {
  outlineFOV();
  updateColors();
  return kDone;
}
int cmdPaintFov(int, char**) {
  paintFOV(0);
  updateColors();
  return kDone;
}

int cmdExportGrat(int n, char** w) {
  float scale = 1;
  // Any other second word, or none, keeps the scale at 1. An unrecognized word is ignored rather
  // than treated as an error.
  if (n == 2 && std::strcmp(w[1], "meters") == 0) {
    console_printStr("; Converting to meters");
    scale = 1000;
  }
    // The negated comparison also refuses a NaN resolution.
    if (!(_shape.graticuleRes >= kMinGridStep)) {
    reply("; Err: graticule resolution must be at least %g degree", kMinGridStep);
    return kDone;
  }
  // The output name is fixed and is not passed through writablePath.
  if (!exportGraticuleGrid(_shape, _shape.graticuleRes, scale, "exported_graticule.txt")) {
    reply("; Err: cannot write exported_graticule.txt");
    return kDone;
  }
  console_printStr("; Grid written to exported_graticule.txt");
  return kDone;
}

int cmdExportGrav(int n, char** w) {
  if (n != 2) return syntaxError();
  if (!writablePath(w[1])) return kDone;
    // A shape with no facets passes and exports an empty table. Otherwise the magnitudes must
    // already be loaded.
    if (_shape.nbFacets > 0 && !_shape.gravMagArray) {
    reply("; Err: gravity not loaded (gravvects 1 loads it)");
    return kDone;
  }
  if (exportGravityTable(_shape, w[1]))
    reply("; gravity exported to %s", w[1]);
  else
    reply("; Err: cannot write %s", w[1]);
  return kDone;
}

int cmdGratres(int n, char** w) {
  float res;
  if (n != 2 || !wordFloat(w[1], &res)) return syntaxError();
  if (!(res >= kMinGridStep)) {
    reply("; Err: graticule resolution must be at least %g degree", kMinGridStep);
    return kDone;
  }
  // Every loaded object gets the new resolution and a rebuilt graticule, not only the active one.
  for (int i = 0; i < _nbMissionObjects && i < MAX_MISSION_OBJECTS; i++) {
    _missionObjects[i].shape.graticuleRes = res;
    loadGraticule(&_missionObjects[i].shape);
  }
  refreshWorkingShape();
  return kDone;
}

int cmdGravvects(int n, char** w) {
  int k;
  if (n != 2 || !wordInt(w[1], &k)) return syntaxError();
  // The flag is set before loading, so "gravvects 0" only hides the arrows and leaves the loaded
  // data alone.
  _showGravityArrows = k != 0;
  if (k == 0) {
    console_printStr("; Gravity arrows hidden");
    return kDone;
  }
  loadGravity();
  refreshWorkingShape();
  if (!isMissionGravityLoaded()) {
    // The flag is cleared again when loading left the gravity missing, so arrows are never shown
    // without data.
    _showGravityArrows = false;
    console_printStr("; Err: gravity not loaded");
    return kDone;
  }
  updateBoundaries();
  console_printStr("; Gravity arrows displayed");
  return kDone;
}

int cmdIllum(int, char**) {
  console_printStr("; Exporting shadows...");
    if (_shape.nbFacets <= 0 || !_shape.facetArray) {
    console_printStr("; Err: the shape has no facets");
    return kDone;
  }
  int k = 0;
  if (!exportShadowStates(_shape, "shadows.txt", &k)) {
    console_printStr("; Err: cannot write shadows.txt");
    return kDone;
  }
  // k counts facets that are not lit. For example, 250 of 1000 facets prints "25.00/75.00 %".
  const float n = (float)_shape.nbFacets;
  reply("; done: shadow/illum = %.2f/%.2f %%", (float)(k * 100) / n, (1.0f - (float)k / n) * 100.0f);
  return kDone;
}

int cmdInfo(int, char**) {
  if (!activeObjectValid()) {
    console_printStr("; Err: no active object");
    return kDone;
  }
  const missionObject& o = _missionObjects[_currentActiveObject];
  const shapeModel& s = o.shape;
  reply("; %s", o.spiceName);
  reply("; %i vertices, %i facets", s.nbVertices, s.nbFacets);
  // The totals are read as km² and km³, scaled by 1e6 and 1e9 for the m² and m³ figures.
  reply("; Area:   %.3g m^2  (%.3f km^2)", s.totalArea * 1000000, s.totalArea);
  reply("; Volume: %.3g m^3  (%.3f km^3)", s.totalVolume * 1000000000, s.totalVolume);
  return kDone;
}

int cmdRender(int n, char** w) {
  if (n != 2) return syntaxError();
  // The path is checked before the time, so a refused name is reported first. The time check
  // answers with an alert rather than a console reply.
  if (!writablePath(w[1], {".fits"})) return kDone;
  if (!_timeSet) {
    showAlert("You must first set a time and camera");
    return kDone;
  }
  if (renderToFITS(w[1], nullptr))
    reply("; current view rendered to %s.fits", w[1]);
  else
    reply("; Err: %s.fits not written", w[1]);
  return kDone;
}

int cmdRun(int n, char** w) {
  if (n != 2) return syntaxError();
  // The script's own errors are printed by console_runScript, and its return value is not used
  // here.
  console_runScript(w[1]);
  return kDone;
}

int cmdScalebar(int n, char** w) {
  int k;
  if (n != 2 || !wordInt(w[1], &k)) return syntaxError();
  // Any nonzero integer part, negative ones included, shows the bar with that distance: "scalebar
  // 2.5" gives 2. Zero hides the bar.
  if (k != 0) {
    _showScalebar = true;
    _scalebarDist = (float)k;
  } else {
    _showScalebar = false;
  }
  return kDone;
}

int cmdScrn(int n, char** w) {
  if (n < 2) return syntaxError();
  if (!writablePath(w[1], {".png"})) return kDone;
  // W = H = 0 asks for the view's own size. "cam" uses the camera image size, and a number gives a
  // square, so "scrn shot 1024" means 1024x1024. Words after the third are ignored.
  int W = 0, H = 0;
  if (n == 3 && std::strcmp(w[2], "cam") == 0) {
    if (!_camera) {
      console_printStr("; Err: no camera");
      return kDone;
    }
    W = _camera->imWidth;
    H = _camera->imHeight;
  } else if (n == 3) {
    if (!wordInt(w[2], &W)) return syntaxError();
    H = W;
  }
  // The view is checked only after the path and the size have been accepted.
  if (!viewOnScreen("screenshot not saved")) return kDone;
  // The console is hidden and the window flushed before saving, then shown again on both outcomes.
  cb_console();  // the picture without the console
  Fl::flush();
  std::string why;
  const bool saved = saveScreenshot(w[1], W, H, &why);
  // When no size was asked, the size reported is read from the view after saving.
  if (W == 0) viewSize(&W, &H);
  cb_console();
  if (saved)
    reply("; screen saved to %s.png (%ix%i px)", w[1], W, H);
  else
    reply("; Err: screenshot not saved: %s", why.c_str());
  return kDone;
}

int cmdScrnd(int, char**) {
  // The depth image always goes to depth.png, with the same hide, flush and restore steps as scrn.
  if (!viewOnScreen("depth.png not saved")) return kDone;
  cb_console();
  Fl::flush();
  const bool saved = exportDepthBuffer();
  cb_console();
  if (saved)
    console_printStr("; saved 8 bits depth buffer to depth.png");
  else
    console_printStr("; Err: cannot write depth.png");
  return kDone;
}

int cmdShift(int n, char** w) {
  if (n != 3) return syntaxError();
  int a = 0, b;
  // "x" and "y" are tested before w[1] is read as a number.
  const bool isX = std::strcmp(w[1], "x") == 0, isY = std::strcmp(w[1], "y") == 0;
  // -b is computed in int, so INT_MIN, whose negation does not fit, is refused.
  if (!wordInt(w[2], &b) || b == INT_MIN) return syntaxError();
  if (!isX && !isY && !wordInt(w[1], &a)) return syntaxError();
  // "shift x 5" sets x to 5 and leaves y alone. "shift y 5" sets y to -5. "shift 3 4" sets x to 3
  // and y to -4: the vertical shift is always negated.
  if (isX) {
    _mapShift.x = (float)b;
  } else if (isY) {
    _mapShift.y = (float)-b;
  } else {
    _mapShift.x = (float)a;
    _mapShift.y = (float)-b;
  }
  return kDone;
}

int cmdSpin(int n, char** w) {
  int k;
  if (n != 2 || !wordInt(w[1], &k)) return syntaxError();
  // Values of 1 or below include negatives: "spin -3" turns spin on without saving screens, and 0
  // turns it off. Values above 2 change nothing.
  if (k <= 1) {
    _spinOn = k != 0;
    _saveScreenOnRotate = false;
  } else if (k == 2) {
    // As in scrn, the console is hidden and the window flushed before screens start being saved.
    cb_console();
    Fl::flush();
    _spinOn = true;
    _saveScreenOnRotate = true;
  }
  return kDone;
}

int cmdSun(int n, char** w) {
  float lat, lon;
  if (n != 3 || !wordFloat(w[1], &lat) || !wordFloat(w[2], &lon)) return syntaxError();
  // Degrees become a unit direction: lat 0, lon 0 gives (1,0,0), and lat 90 gives about (0,0,1).
  _Sun = gridDirection(lat, lon);
  updateColors();
  return kDone;
}

int cmdTemperature(int n, char**) {
  // Only the word count is checked; the second word is never read.
  if (n != 2) return syntaxError();
  console_printStr("; Loading temperature data");
  updateColors();
  return kDone;
}

int cmdZoom(int n, char** w) {
  float z;
  if (n != 2 || !wordFloat(w[1], &z)) return syntaxError();
  // The negated test keeps the zoom within [kMinZoom, kMaxZoom].
  if (!(z >= kMinZoom && z <= kMaxZoom)) {
    reply("; Err: zoom must be between %g and %g", kMinZoom, kMaxZoom);
    return kDone;
  }
  setZoom(z);
  return kDone;
}

// `run` receives the word count and the words, with w[0] the command name. Lookup is exact and
// case-sensitive, so "shadowMask" must be typed with its capital M. Aliases such as "cmap" and
// "cov" are separate rows pointing to the same function.
struct command {
  const char* name;
  int (*run)(int n, char** w);
};
const command kCommands[] = {
    {"help", cmdHelp},
    {"activecolor", cmdActiveColor},
    {"activeobj", cmdActiveObj},
    {"bg", cmdBg},
    {"cam", cmdCam},
    {"clean", cmdClean},
    {"clear", cmdClear},
    {"clim", cmdClim},
    {"colormap", cmdColormap},
    {"cmap", cmdColormap},
    {"coverage", cmdCoverage},
    {"cov", cmdCoverage},
    {"data", cmdData},
    {"edges", cmdEdges},
    {"exit", cmdExit},
    {"export3d", cmdExport3d},
    {"exportfov", cmdExportFov},
    {"exportgrat", cmdExportGrat},
    {"exportgrav", cmdExportGrav},
    {"fps", cmdFps},
    {"gratres", cmdGratres},
    {"gravvects", cmdGravvects},
    {"illum", cmdIllum},
    {"info", cmdInfo},
    {"outlinefov", cmdOutlineFov},
    {"paintfov", cmdPaintFov},
    {"pink", cmdPink},
    {"render", cmdRender},
    {"replacetexture", cmdReplaceTexture},
    {"run", cmdRun},
    {"scalebar", cmdScalebar},
    {"scrn", cmdScrn},
    {"scrnd", cmdScrnd},
    {"shift", cmdShift},
    {"spin", cmdSpin},
    {"sun", cmdSun},
    {"temperature", cmdTemperature},
    {"shadowMask", cmdShadowMask},
    {"vcolor", cmdVcolor},
    {"wire", cmdWire},
    {"zoom", cmdZoom},
};

// ---- Evaluation -----------------------------------------------------------------

// One line; `overlong` when the caller had to cut it to fit.
int evaluate(const char* line, bool overlong) {
  char T[kConsoleLineMax + 1];
  // strnlen stops at kConsoleLineMax + 1, so a longer line is marked overlong, and snprintf cuts
  // the copy to fit T.
  const size_t len = strnlen(line, kConsoleLineMax + 1);
  if (len > kConsoleLineMax) overlong = true;
  std::snprintf(T, sizeof T, "%s", line);

  // The prompt of a typed line.
  if (T[0] == '>') {
    // A typed line starts with the two-character prompt "> ". The prompt is stripped, and no more
    // is kept than the bottom console row holds after its own prompt. For T = "> zoom 2" with that
    // row holding "> zoom 2", have = 6, keep = 6, and T becomes "zoom 2". memmove is used because
    // source and destination overlap.
    const size_t L = strnlen(_console[kConsoleRows - 1], kConsoleRowSize);
    const size_t have = std::strlen(T) > 2 ? std::strlen(T) - 2 : 0;
    const size_t keep = L > 2 ? L - 2 : 0;
    const size_t count = have < keep ? have : keep;
    if (count > 0) std::memmove(T, T + 2, count);
    T[count] = '\0';
  }

  // The line is echoed without its prompt, then the bottom row is reset to a fresh prompt.
  console_printStr(T);
  std::snprintf(_console[kConsoleRows - 1], kConsoleRowSize, "> ");
  if (overlong) {
    _console_history = 9;
    return syntaxError();
  }
  if (T[0] == '\0') return kDone;

  char* words[kConsoleMaxWords + 1];
  // A negative count is answered as a syntax error. The header gives that error for lines of more
  // than 79 words.
  const int n = console_strsplit(T, words, kConsoleMaxWords);
  if (n < 0) {
    _console_history = 9;
    return syntaxError();
  }
  if (n == 0) return kDone;

  // Each accepted command is also written to stdout and flushed.
  std::printf("Command: ");
  for (int i = 0; i < n; i++) std::printf("%s ", words[i]);
  std::printf("\n");
  std::fflush(stdout);

  int result = kUnknown;
  // Only the first character of the first word is tested, so ";note" is a comment as well.
  if (words[0][0] == ';') {
    result = kComment;
  } else {
    bool known = false;
    for (const command& c : kCommands)
      if (std::strcmp(c.name, words[0]) == 0) {
        // refreshWorkingShape runs before every known command and never for unknown ones.
        refreshWorkingShape();
        result = c.run(n, words);
        known = true;
        break;
      }
    if (!known) console_printStr("; Err: unknown command");
  }
  _console_history = 9;
  return result;
}

}  // namespace

// Returns a pointer into the static table. An unknown topic gives null with *count set to 0.
const char* const* console_helpTopic(const char* topic, int* count) {
  for (const helpEntry& e : kHelp)
    if (std::strcmp(e.topic, topic) == 0) {
      *count = e.count;
      return e.lines;
    }
  *count = 0;
  return nullptr;
}

// A null line is evaluated as the empty line and gives kDone.
int console_eval(const char* line) { return evaluate(line ? line : "", false); }

int console_runScript(const char* path) {
  // The depth is checked before the per-run counter is reset. The counter is reset only when no
  // script is running, so nested runs share one total.
  if (scriptDepth >= kMaxScriptDepth) {
    console_printStr("; Err: scripts nested too deeply");
    return 1;
  }
  if (scriptDepth == 0) scriptsStarted = 0;
  if (scriptsStarted >= kMaxScriptsPerRun) {
    console_printStr("; Err: too many scripts run by one script");
    return 1;
  }
  // A script is a regular file of bounded size: "run /dev/zero" or a folder
  // is refused at once rather than read without end.
  struct stat st;
  // stat gives "file not found" for a missing path. openRegularFile then refuses other problems
  // with its own reason.
  if (stat(path, &st) != 0) {
    console_printStr("; Err: file not found");
    return 1;
  }
  std::string why;
  FILE* f = openRegularFile(path, kTextFileMaxBytes, &why);
  if (!f) {
    console_printStr(("; Err: " + why).c_str());
    return 1;
  }
  // Both counters rise only after the file has opened, so refused scripts count toward neither
  // limit.
  scriptDepth++;
  scriptsStarted++;
  char buf[kConsoleLineMax + 1];
  while (std::fgets(buf, sizeof buf, f)) {
    size_t len = std::strlen(buf);
    bool overlong = false;
    if (len > 0 && buf[len - 1] == '\n') {
      buf[--len] = '\0';
    } else if (len == kConsoleLineMax) {
      // No line end in a full buffer: the rest of this line is dropped.
      int c;
      bool more = false;
      while ((c = std::fgetc(f)) != EOF && c != '\n') more = more || c != '\r';
      overlong = more;
    }
    // A trailing '\r' is removed so "\r\n" files read like "\n" files.
    if (len > 0 && buf[len - 1] == '\r') buf[--len] = '\0';
    evaluate(buf, overlong);
  }
  std::fclose(f);
  // Only the depth is undone. scriptsStarted keeps counting every script of the outer run.
  scriptDepth--;
  return 0;
}
