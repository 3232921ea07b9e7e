// Gravity cache file, slope file and the prompts before a computation.
#include "app/gravity_cache.h"
#include "geometry/atomic_file.h"
#include "geometry/output_paths.h"
#include "scene/event_check.h"
#include "scene/scene_hooks.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

#include "app/app_globals.h"
#include "geometry/gravity.h"
#include "geometry/helpers.h"
#include "geometry/shapes.h"
#include "render/colors.h"
#include "render/render_globals.h"
#include "scene/scene_globals.h"

// ---- File names and the prompt ----------------------------------------------
bool gravityFileNames(bool missionLoaded, const char* missionPath, const char* shapeName,
                      char gravityName[256], char slopeName[256]) {
  int a, b;
  if (missionLoaded) {
    const std::string name = safeFileNamePart(shapeName);  // one part of the file name
    a = snprintf(gravityName, 256, "%s/data/gravity_%s.dat", missionPath, name.c_str());
    b = snprintf(slopeName, 256, "%s/data/slopes_%s.dat", missionPath, name.c_str());
  } else {
    a = snprintf(gravityName, 256, "gravity_current_shape.txt");
    b = snprintf(slopeName, 256, "slopes_current_shape.txt");
  }
  if (a < 0 || a >= 256 || b < 0 || b >= 256) {
    gravityName[0] = slopeName[0] = '\0';
    return false;
  }
  return true;
}

float gravityTimeEstimate(int nbFacets) {
  double q = (double)nbFacets / 50000.0;
  return (float)(30.0 * q * q);
}

std::string gravityPromptMessage(const char* gravityName, int nbFacets) {
  float t = gravityTimeEstimate(nbFacets);
  // Lines of at most about 70 characters; a long file name is broken at its
  // '/' by the dialogs, which fit every box to the screen.
  std::string name = gravityName ? gravityName : "";
  const char* format =
      "morlaTessix could not find the relevant gravity file\n"
      "    %s\n"
      "and will generate a new one using the model by A. Cheng et al (2013).\n"
      "You will be prompted for a density value and the rotation period\n"
      "of your object.\n\n"
      "This can be quite a lengthy process, as computation time increases\n"
      "with the square of the number of facets. As a rough estimate, here\n"
      "are some values for various shape resolutions:\n"
      " \t-  10k facets : ~1.5 s\n \t-  50k facets : ~30 s\n"
      " \t- 200k facets : ~480 s = 8 min\n \t- 500k facets : ~3000 s = 50 min\n\n"
      "Estimated time for the current shape ~ %.2f s = %.2f min\n\n"
      "To follow the computation's progress, start morlaTessix from a\n"
      "terminal with the argument \"debug\".\n";
  int size = snprintf(nullptr, 0, format, name.c_str(), t, t / 60);
  std::string text((size_t)size + 1, '\0');
  snprintf(&text[0], text.size(), format, name.c_str(), t, t / 60);
  text.resize((size_t)size);
  return text;
}

// ---- The gravity file ---------------------------------------------------------
namespace {

// One number of a gravity line: a finite float followed by a blank or the end.
bool readNumber(const char*& p, float* out) {
  char* end;
  errno = 0;
  float v = strtof(p, &end);
  if (end == p || !std::isfinite(v)) return false;
  p = end;
  *out = v;
  return true;
}

// Reads one line into buf (at most size - 1 characters and the NUL). 0 at the
// end of the file, -1 for a longer line, 1 otherwise. The line end ("\n" or
// "\r\n") is removed.
int readLine(FILE* f, char* buf, int size) {
  if (!fgets(buf, size, f)) return 0;
  size_t len = strlen(buf);
  if (len > 0 && buf[len - 1] == '\n') {
    buf[--len] = '\0';
  } else if (!feof(f)) {
    return -1;
  }
  if (len > 0 && buf[len - 1] == '\r') buf[--len] = '\0';
  return 1;
}

bool blankLine(const char* s) {
  while (*s == ' ' || *s == '\t') s++;
  return *s == '\0';
}

}  // namespace

gravityFileStatus readGravityFile(const char* path, int nbFacets, vect* dirs, float* mags,
                                  std::string* error) {
  std::string problem;
  FILE* f = openRegularFile(path, kTextFileMaxBytes, &problem);
  if (!f) {
    if (errno == ENOENT) return gravityFileMissing;
    if (error) *error = problem;
    return gravityFileRejected;
  }
  // A rejection: the reason in *error.
  char why[160] = "";
  char line[257];
  gravityFileStatus status = gravityFileRead;
  int i = 0;
  for (; i < nbFacets; i++) {
    int got = readLine(f, line, sizeof line);
    if (got == 0) {
      snprintf(why, sizeof why, "it has %i lines for %i facets", i, nbFacets);
      status = gravityFileRejected;
      break;
    }
    if (got < 0) {
      snprintf(why, sizeof why, "line %i is longer than 255 characters", i + 1);
      status = gravityFileRejected;
      break;
    }
    if (line[0] == 'n') {
      if (i == 0) {
        snprintf(why, sizeof why, "line 1 holds no value");
        status = gravityFileRejected;
        break;
      }
      printf("Unphysical gravity value at line #%i\n", i);
      dirs[i] = dirs[i - 1];
      mags[i] = mags[i - 1];
      continue;
    }
    const char* p = line;
    float v[4];
    bool ok = true;
    for (int j = 0; j < 4 && ok; j++) ok = readNumber(p, &v[j]);
    if (!ok || !blankLine(p)) {
      snprintf(why, sizeof why, "line %i is not four finite numbers", i + 1);
      status = gravityFileRejected;
      break;
    }
    dirs[i] = vectDefine(v[0], v[1], v[2]);
    mags[i] = v[3];
  }
  if (status == gravityFileRead) {
    // Anything but blank lines after the last facet: made for another shape.
    int extra = 0;
    int got;
    while ((got = readLine(f, line, sizeof line)) != 0)
      if (got < 0 || !blankLine(line)) extra++;
    if (extra > 0) {
      snprintf(why, sizeof why, "it has more lines than the shape's %i facets", nbFacets);
      status = gravityFileRejected;
    }
  }
  fclose(f);
  if (status == gravityFileRejected && error) *error = why;
  return status;
}

namespace {

// Creates the folder that holds path when it does not exist (one level).
void makeParentFolder(const char* path) {
  const char* slash = strrchr(path, '/');
  if (!slash || slash == path) return;
  std::string dir(path, (size_t)(slash - path));
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) mkdir(dir.c_str(), 0777);
}

}  // namespace

bool writeGravityFile(const char* path, int nbFacets, const vect* dirs, const float* mags) {
  makeParentFolder(path);
  AtomicFile out(path);
  FILE* f = out.file();
  for (int i = 0; f && i < nbFacets; i++) {
    vect d = dirs[i];
    // A facet without a value (degenerate) is written as one NaN line, which
    // the reader replaces by the facet before it.
    if (std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z) && std::isfinite(mags[i]))
      fprintf(f, "%.9g %.9g %.9g %.9g\n", d.x, d.y, d.z, mags[i]);
    else
      fprintf(f, "nan nan nan nan\n");
  }
  return commitOrReport(out);
}

bool writeSlopeFile(const char* path, int nbFacets, const float* slopes) {
  makeParentFolder(path);
  AtomicFile out(path);
  FILE* f = out.file();
  for (int i = 0; f && i < nbFacets; i++) fprintf(f, "%.2f\n", slopes[i]);
  return commitOrReport(out);
}

void computeSlopes(int nbFacets, const vect* dirs, const vect* normals, float* slopes, float* lo,
                   float* hi) {
  for (int i = 0; i < nbFacets; i++) {
    float s = angleV(vectMult(dirs[i], -1.0f), normals[i]);
    slopes[i] = s;
    if (s > *hi) *hi = s;
    if (*lo > s) *lo = s;
  }
}

bool askGravityNumber(const char* label, const char* defaultText, float* value) {
  for (;;) {
    const char* text = showInput(label, defaultText);
    if (!text) return false;
    float v = (float)strtod(text, nullptr);
    if (v != 0.0f && std::isfinite(v)) {
      *value = v;
      return true;
    }
  }
}

// ---- One object's pass ----------------------------------------------------------
namespace {

// An array of the shape, allocated when null (uninitialised heap memory).
template <typename T>
T* shapeArray(T* current, int n) {
  if (current) return current;
  return (T*)malloc(sizeof(T) * (size_t)(n > 0 ? n : 1));
}

}  // namespace

bool loadShapeGravity(shapeModel* shape, const char* gravityName, const char* slopeName,
                      gravityCheckFn check) {
  const int n = shape->nbFacets > 0 ? shape->nbFacets : 0;
  // Work in scratch arrays: the shape keeps its values until the pass succeeds.
  std::vector<vect> dirs((size_t)n);
  std::vector<float> mags((size_t)n), slopes((size_t)n);
  float minGrav = 100.0f, maxGrav = 0.0f, minSlope = 360.0f, maxSlope = 0.0f;

  std::string why;
  gravityFileStatus status = readGravityFile(gravityName, n, dirs.data(), mags.data(), &why);
  if (status == gravityFileRejected)
    showAlertf("The gravity file %s cannot be used: %s.\nThe gravity will be computed again.",
               gravityName, why.c_str());
  if (status == gravityFileRead) {
    for (int i = 0; i < n; i++) {
      if (mags[i] > maxGrav) maxGrav = mags[i];
      if (minGrav > mags[i]) minGrav = mags[i];
    }
  } else {
    gravityRunMark running;  // the dialogs and the computation let events through
    std::string prompt = gravityPromptMessage(gravityName, n);
    if (showChoice(prompt.c_str(), "Cancel", "Calculate gravity") != 1) return false;
    float density, period;
    if (!askGravityNumber("Enter a density in kg.m^-3", "535", &density)) return false;
    if (!askGravityNumber("Enter the rotation period in hours", "12.4", &period)) return false;

    _showProgressBar = true;
    _progressBar.backColor = setColor3f(0.3f, 0.3f, 0.3f);
    _progressBar.foreColor = setColor3f(1.0f, 1.0f, 0.0f);
    _progressBar.progress = 0.0f;
    _progressBar.progress2 = 0.0f;
    if (check) check();
    shapeModel work = *shape;
    work.gravArray = dirs.data();
    work.gravMagArray = mags.data();
    gravityCheng(&work, density, period, &_progressBar.progress, check);
    _showProgressBar = false;

    for (int i = 0; i < n; i++) {
      if (mags[i] > maxGrav) maxGrav = mags[i];
      if (minGrav > mags[i]) minGrav = mags[i];
    }
    if (!writeGravityFile(gravityName, n, dirs.data(), mags.data()))
      showAlertf("Cannot write the gravity file %s; the gravity is kept for this session only.",
             gravityName);
  }

  computeSlopes(n, dirs.data(), shape->normArray, slopes.data(), &minSlope, &maxSlope);
  if (!writeSlopeFile(slopeName, n, slopes.data()))
    showAlertf("Cannot write the slope file %s.", slopeName);

  // Commit into the shape's arrays (allocated once per shape, then reused).
  shape->gravArray = shapeArray(shape->gravArray, n);
  shape->gravMagArray = shapeArray(shape->gravMagArray, n);
  shape->slopeArray = shapeArray(shape->slopeArray, n);
  if (n > 0) {
    memcpy(shape->gravArray, dirs.data(), sizeof(vect) * (size_t)n);
    memcpy(shape->gravMagArray, mags.data(), sizeof(float) * (size_t)n);
    memcpy(shape->slopeArray, slopes.data(), sizeof(float) * (size_t)n);
  }
  shape->minGrav = minGrav;
  shape->maxGrav = maxGrav;
  shape->minSlope = minSlope;
  shape->maxSlope = maxSlope;
  printf("minGrav: %f, maxGrav: %f\n", minGrav, maxGrav);
  printf("minSlope: %f, maxSlope: %f\n", minSlope, maxSlope);
  return true;
}

bool isGravityLoaded(const shapeModel& shape) {
  return shape.gravArray && shape.gravMagArray && shape.slopeArray;
}

bool isMissionGravityLoaded() {
  if (_nbMissionObjects <= 0) return false;
  for (int o = 0; o < _nbMissionObjects && o < MAX_MISSION_OBJECTS; o++)
    if (!isGravityLoaded(_missionObjects[o].shape)) return false;
  return true;
}

// ---- The operation of the menus and the console -----------------------------
namespace {

// Copies of a shape record (the working shape `_shape` shares object 0's
// arrays) must see the gravity arrays and ranges the pass stored.
void refreshCopy(shapeModel* copy, const shapeModel& from) {
  if (copy->facetArray != from.facetArray || !from.facetArray) return;
  copy->gravArray = from.gravArray;
  copy->gravMagArray = from.gravMagArray;
  copy->slopeArray = from.slopeArray;
  copy->minGrav = from.minGrav;
  copy->maxGrav = from.maxGrav;
  copy->minSlope = from.minSlope;
  copy->maxSlope = from.maxSlope;
}

// The program's check while gravity is computed: the window redraws and
// answers its menus and the console (a second request is then refused).
void toolkitCheck() { checkEvents(); }

}  // namespace

void loadGravity() { loadMissionGravity(toolkitCheck); }

void loadMissionGravity(gravityCheckFn check) {
  if (gravityIsRunning()) {
    showAlertf("%s", gravityBusyMessage);
    return;
  }
  gravityRunMark running;
  const int count = std::min(_nbMissionObjects, (int)MAX_MISSION_OBJECTS);
  for (int o = 0; o < count; o++) {
    shapeModel* shape = &_missionObjects[o].shape;
    if (!isShapeLoaded(*shape)) continue;
    const char* name = shape->shapeName ? shape->shapeName : "";
    char gravityName[256], slopeName[256];
    if (!gravityFileNames(_isMissionLoaded, _currentMissionPath, name, gravityName, slopeName)) {
      showAlertf("The gravity file name for the shape %s is longer than 255 characters.", name);
      return;
    }
    if (_isMissionLoaded) printf("searching for %s and %s\n", gravityName, slopeName);
    if (!loadShapeGravity(shape, gravityName, slopeName, check)) break;  // cancelled
    refreshCopy(&_shape, *shape);
  }
  _isGravityLoaded = isMissionGravityLoaded();
  fflush(stdout);
}
