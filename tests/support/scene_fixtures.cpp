/*
 * Helpers for in-process scene tests. ScratchDir makes a temporary directory the working directory
 * for its lifetime. ScriptedDialogs points the scene's dialog hooks at queues that the test fills
 * and then inspects. makeShape and newCamera build geometry that an arena keeps alive until the
 * process ends. resetScene returns the scene globals to a fresh-process state between tests. The
 * kernel helpers build meta-kernels from a kernel set's own .tm file. Only one ScriptedDialogs can
 * be live at a time, because every hook reads a single static pointer.
 */
#include "scene_fixtures.h"

#include <sys/stat.h>
#include <unistd.h>

#include <FL/Fl_Menu_.H>
#include <FL/Fl_Shared_Image.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <utility>

#include "geometry/linkedList.h"
#include "geometry/shape_files.h"
#include "scene/camera.h"
#include "scene/image_draping.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"
#include "support/headless_scene_hooks.h"
#include "support/paths.h"

namespace scene_test {

// The previous directory is recorded before chdir so the destructor can return to it; if getcwd
// fails, the destructor leaves the directory unchanged.
ScratchDir::ScratchDir() : temp_("scene") {
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd)) previous_ = cwd;
  dir_ = temp_.path();
  if (dir_.empty() || chdir(dir_.c_str()) != 0) ADD_FAILURE() << "no scratch directory";
}

ScratchDir::~ScratchDir() {
  if (!previous_.empty() && chdir(previous_.c_str()) != 0) ADD_FAILURE() << "cannot go back";
}

// The full path is returned even when the write fails; the failure is only recorded.
std::string ScratchDir::write(const std::string& name, const std::string& text) const {
  if (!temp_.write(name, text)) ADD_FAILURE() << "cannot write " << name;
  return dir_ + "/" + name;
}

// ---- Dialogs --------------------------------------------------------------------

namespace {
// Set by the ScriptedDialogs constructor and cleared by its destructor. The hooks dereference it,
// so they must run only while one exists.
ScriptedDialogs* current = nullptr;
void recordMessage(const char* t) { current->messages.push_back(t ? t : ""); }
void recordAlert(const char* t) { current->alerts.push_back(t ? t : ""); }
// Records the label and default, then pops the front of `answers`. An empty queue returns nullptr.
const char* answerInput(const char* label, const char* deflt) {
  current->inputLabels.push_back(label ? label : "");
  current->inputDefaults.push_back(deflt ? deflt : "");
  if (current->answers.empty()) return nullptr;
  const char* a = current->answers.front();
  current->answers.erase(current->answers.begin());
  return a;
}
const char* answerFile(const char*) {
  if (current->files.empty()) return nullptr;
  const char* a = current->files.front();
  current->files.erase(current->files.begin());
  return a;
}
// With no scripted choice left, the question is still recorded and 0 is returned.
int answerChoice(const char* text, const char*, const char*) {
  current->questions.push_back(text ? text : "");
  if (current->choices.empty()) return 0;
  const int a = current->choices.front();
  current->choices.erase(current->choices.begin());
  return a;
}
}  // namespace

ScriptedDialogs::ScriptedDialogs() {
  current = this;
  _sceneDialogs.message = recordMessage;
  _sceneDialogs.alert = recordAlert;
  _sceneDialogs.input = answerInput;
  _sceneDialogs.chooseFile = answerFile;
  _sceneDialogs.choice = answerChoice;
}

// Restores toolkitDialogs() rather than whatever was installed before construction.
ScriptedDialogs::~ScriptedDialogs() {
  _sceneDialogs = toolkitDialogs();
  current = nullptr;
}

// ---- Shapes -----------------------------------------------------------------------

namespace {

// What makeShape and newCamera hand out, released when the process ends.
struct Arena {
  std::vector<std::unique_ptr<vect[]>> vects;
  std::vector<std::unique_ptr<facet*[]>> tables;
  std::vector<std::unique_ptr<facet>> facets;
  std::vector<std::unique_ptr<TrackBallCamera>> cameras;
};
// A function-local static, built on first use and destroyed at exit, so pointers handed out stay
// valid for the whole run.
Arena& arena() {
  static Arena a;
  return a;
}

vect* newVects(size_t n) {
  arena().vects.emplace_back(new vect[n]);
  return arena().vects.back().get();
}

}  // namespace

TrackBallCamera* newCamera() {
  arena().cameras.emplace_back(new TrackBallCamera());
  return arena().cameras.back().get();
}

// Objects sharing one vertex array are freed once, tracked by that pointer in `done`. Cameras
// listed in several slots are deleted once, and _camera is cleared if it pointed to one of them.
// Every slot is zeroed afterwards, whether or not it was freed.
void releaseLoadedMission() {
  std::set<const void*> done;
  for (int n = 0; n < _nbMissionObjects && n < MAX_MISSION_OBJECTS; n++) {
    shapeModel& s = _missionObjects[n].shape;
    if (done.insert(s.vertexArray).second) freeShape(&s);
    s = shapeModel{};
  }
  _shape = shapeModel{};
  _shapeDefault = shapeModel{};
  for (TrackBallCamera*& c : _cameras) {
    if (c && done.insert(c).second) {
      if (_camera == c) _camera = nullptr;
      delete c;
    }
    c = nullptr;
  }
}

// Only the first three indices of each facet are used. The normal is (p1−p0)×(p2−p0) normalized,
// so winding sets its direction. Example: (0,0,0),(1,0,0),(0,1,0) gives normal (0,0,1) and centre
// (1/3,1/3,0).
shapeModel makeShape(const std::vector<vect>& vertices, const std::vector<std::vector<int>>& facets) {
  shapeModel s{};
  s.nbVertices = (int)vertices.size();
  s.nbFacets = (int)facets.size();
  s.vertexArray = newVects(vertices.size());
  s.normArray = newVects(facets.size());
  s.facetVertexArray = newVects(facets.size());
  arena().tables.emplace_back(new facet*[facets.size()]);
  s.facetArray = arena().tables.back().get();
  for (size_t i = 0; i < vertices.size(); i++) s.vertexArray[i] = vertices[i];
  for (size_t i = 0; i < facets.size(); i++) {
    arena().facets.emplace_back(new facet{});
    facet* f = arena().facets.back().get();
    for (int k = 0; k < 3; k++) f->vertexIndices[k] = facets[i][k];
    s.facetArray[i] = f;
    vect p0 = vertices[facets[i][0]], p1 = vertices[facets[i][1]], p2 = vertices[facets[i][2]];
    s.normArray[i] = normalize(cross(vectSubtract(p1, p0), vectSubtract(p2, p0)));
    s.facetVertexArray[i] = vectMult(vectAdd(vectAdd(p0, p1), p2), 1.0f / 3.0f);
  }
  // maxY starts from the first vertex, not 0, so all-negative y is handled. The radius is the
  // largest distance from the origin. With no vertices, both are 0.
  float maxY = vertices.empty() ? 0 : vertices[0].y, radius = 0;
  for (const vect& v : vertices) {
    maxY = std::fmax(maxY, v.y);
    radius = std::fmax(radius, norm(v));
  }
  s.maxY = maxY;
  s.boundingRadius = radius;
  return s;
}

// Tests every facet by brute force. *dist must come in as an upper bound; *point and *dist change
// only on a strictly closer hit. Returns -1 when nothing beats the bound.
int plainNearestFacetHit(const shapeModel& s, vect origin, vect dir, vect* point, float* dist) {
  int best = -1;
  for (int i = 0; i < s.nbFacets; i++) {
    const int* v = s.facetArray[i]->vertexIndices;
    rayHit r = testIntersection(origin, dir, s.vertexArray[v[0]], s.vertexArray[v[1]],
                                s.vertexArray[v[2]], s.normArray[i]);
    if (r.hit) {
      float d = norm(vectSubtract(origin, r.point));
      if (d < *dist) {
        *dist = d;
        *point = r.point;
        best = i;
      }
    }
  }
  return best;
}

// The load's console output is captured and dropped. Each triangle is split into four through its
// edge midpoints. Example: (a,b,c) becomes (a,ab,ca), (ab,b,bc), (ca,bc,c) and (ab,bc,ca), so the
// facet count quadruples. Returns false only when loading fails.
bool writeCometInFour(const std::string& path) {
  testing::internal::CaptureStdout();
  shapeModel comet = loadShape(mt_test::dataPath("shapes/67P_lowres.obj").c_str());
  testing::internal::GetCapturedStdout();
  if (!isShapeLoaded(comet)) return false;
  shape_files::mesh m;
  for (int v = 0; v < comet.nbVertices; v++) m.vertices.push_back(comet.vertexArray[v]);
  std::map<std::pair<int, int>, int> middle;
  // The key is ordered with min/max, so edge (7,3) reuses the midpoint made for (3,7) by the
  // neighbouring facet.
  auto mid = [&](int a, int b) {
    auto key = std::make_pair(std::min(a, b), std::max(a, b));
    auto it = middle.find(key);
    if (it != middle.end()) return it->second;
    m.vertices.push_back(vectMult(vectAdd(m.vertices[(size_t)a], m.vertices[(size_t)b]), 0.5f));
    return middle[key] = (int)m.vertices.size() - 1;
  };
  for (int f = 0; f < comet.nbFacets; f++) {
    const int* t = comet.facetArray[f]->vertexIndices;
    const int ab = mid(t[0], t[1]), bc = mid(t[1], t[2]), ca = mid(t[2], t[0]);
    m.triangles.insert(m.triangles.end(), {t[0], ab, ca, ab, t[1], bc, ca, bc, t[2], ab, bc, ca});
  }
  freeShape(&comet);
  shape_files::writeShb(path, m);
  return true;
}

// Graticule lists go through emptyList before memset wipes their pointers. Both objects then share
// one shape, and the camera gets a 1024×512 image.
void installTwoObjectMission(const shapeModel& shape, TrackBallCamera* camera) {
  for (missionObject& o : _missionObjects)
    o.shape.graticulePoints = emptyList(o.shape.graticulePoints);
  std::memset(_missionObjects, 0, sizeof _missionObjects);
  _missionObjects[0].shape = shape;
  std::snprintf(_missionObjects[0].spiceName, sizeof _missionObjects[0].spiceName, "EROS");
  _missionObjects[1].shape = shape;
  std::snprintf(_missionObjects[1].spiceName, sizeof _missionObjects[1].spiceName, "MOON");
  _nbMissionObjects = 2;
  _currentActiveObject = 0;
  _shape = shape;
  camera->imWidth = 1024;
  camera->imHeight = 512;
  _camera = camera;
}

// ---- Scene state --------------------------------------------------------------------

void resetScene() {
  // Start-up defaults come first; the assignments below then clear what a previous test left and
  // those defaults do not touch.
  setSceneDefaults();
  // A test's shapes may lie where an earlier test's lay, with the same
  // counts: what is kept per shape (the view's drawing arrays, hierarchies)
  // is made anew, as after a shape is loaded.
  ++_shapeGeneration;
  // What a fresh process holds beyond start-up's defaults: nothing.
  for (missionObject& o : _missionObjects) o = missionObject{};
  _shape = shapeModel{};
  _shapeDefault = shapeModel{};
  _currentActiveObject = 0;
  _maxRadius = 0;
  _currentMissionPath[0] = '\0';
  _defaultTime[0] = _defaultMovieStartTime[0] = _defaultMovieEndTime[0] = '\0';
  _defaultMovieStep = 0;
  for (TrackBallCamera*& c : _cameras) c = nullptr;
  _spiceK = spiceState{};
  _Sun = _Spacecraft = vectDefine(0, 0, 0);
  _displayTime[0] = '\0';
  _X = vectDefine(1, 0, 0);
  _Y = vectDefine(0, 1, 0);
  _Z = vectDefine(0, 0, 1);
  _shiftShape = vectDefine(0, 0, 0);
  _movie = movieState{};
  // Fresh headless hooks replace the old ones. The menu bar is emptied and the window sized to
  // 800×820, so every test starts with the same layout.
  _sceneHooks = mt_test::headlessSceneHooks();
  _sceneHooks.menuBar->clear();  // what the previous test's missions added
  _sceneHooks.mainWindow->resize(0, 0, 800, 820);
  // No image draped and no map: the images' pixels released, every slot
  // free, and the texture names of a closed view's context forgotten (the
  // fixture that made them deletes them while its context is current).
  for (Fl_Shared_Image*& image : _imageOverlay) {
    if (image) image->release();
    image = nullptr;
  }
  // Texture names are only forgotten here, not deleted.
  for (unsigned int& t : _allTextures) t = 0;
  _fullMapTextureName = 0;
  _nbTexturesStored = 0;
  _isImageLoaded = _isMapLoaded = false;
  _replaceTexture = false;
}

// ---- Kernels ---------------------------------------------------------------------------

std::vector<std::string> setKernels(const std::string& set) {
  // Reads only lines between \begindata and \begintext, taking the text after the first '$K/' up
  // to the next quote. Example: '$K/a.bsp' gives dir + "/a.bsp". A missing .tm gives an empty
  // list.
  std::string dir = mt_test::dataPath("kernels/" + set);
  std::ifstream in(dir + "/" + set + ".tm");
  std::vector<std::string> out;
  std::string line;
  bool data = false;
  while (std::getline(in, line)) {
    if (line.find("\\begindata") != std::string::npos) data = true;
    if (line.find("\\begintext") != std::string::npos) data = false;
    size_t k = line.find("'$K/");
    if (data && k != std::string::npos) {
      size_t end = line.find('\'', k + 1);
      out.push_back(dir + "/" + line.substr(k + 4, end - k - 4));
    }
  }
  return out;
}

std::string metaKernelText(const std::string& set, const std::vector<std::string>& extraKernels) {
  std::ostringstream mk;
  // Text kernel strings hold at most 80 characters: the set's folder goes
  // through a path symbol.
  std::string folder = mt_test::dataPath("kernels/" + set);
  // On failure, realpath returns null and the dataPath result is kept as is.
  if (char* real = realpath(folder.c_str(), nullptr)) {
    folder = real;
    free(real);
  }
  mk << "KPL/MK\n\n\\begindata\n\n   PATH_VALUES = ( '" << folder << "' )\n"
     << "   PATH_SYMBOLS = ( 'K' )\n   KERNELS_TO_LOAD = (\n";
  // Each kernel is written as '$K/' plus the part after its last '/'.
  for (const std::string& k : setKernels(set))
    mk << "      '$K/" << k.substr(k.rfind('/') + 1) << "'\n";
  // Extra kernels are written verbatim, without the path symbol, so each must itself fit the
  // 80-character limit.
  for (const std::string& k : extraKernels) mk << "      '" << k << "'\n";
  mk << "   )\n\n\\begintext\n";
  return mk.str();
}

std::string writeMetaKernel(const ScratchDir& dir, const std::string& set,
                            const std::vector<std::string>& extraKernels) {
  // The name is returned relative to the scratch directory, which ScratchDir has made the working
  // directory.
  std::string name = set + "_fixture.tm";
  dir.write(name, metaKernelText(set, extraKernels));
  return name;
}

}  // namespace scene_test
