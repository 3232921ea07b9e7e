// Fixtures shared by the scene tests: a scratch working directory, scripted
// dialogs, shapes built from arrays, and mission packages and meta-kernels
// that point at the real data of tests/data in place.
#pragma once

#include <string>
#include <vector>

#include "geometry/shapes.h"
#include "geometry/vectors.h"
#include "scene/camera.h"
#include "support/temp_dir.h"

namespace scene_test {

// A fresh directory under /tmp that becomes the working directory for the
// fixture's life (the previous one is restored afterwards).
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::string& path() const { return dir_; }
  // Writes text to path/name and returns the full path.
  std::string write(const std::string& name, const std::string& text) const;

 private:
  mt_test::tempDir temp_;
  std::string dir_;
  std::string previous_;
};

// Dialogs answered by the test: every message and alert is recorded, inputs
// are answered from a queue (null once it is empty, as a cancelled dialog).
struct ScriptedDialogs {
  std::vector<std::string> messages;
  std::vector<std::string> alerts;
  std::vector<std::string> inputLabels;
  std::vector<std::string> inputDefaults;
  std::vector<const char*> answers;  // null entries cancel
  std::vector<const char*> files;    // answers of the file chooser
  std::vector<std::string> questions;  // the texts of the two-button questions
  std::vector<int> choices;            // their answers in turn; none left: 0 (the closing button)
  ScriptedDialogs();   // installs itself in _sceneDialogs
  ~ScriptedDialogs();  // restores the toolkit's dialogs
};

// A shape record over the given vertices and 0-based facets, with unit facet
// normals and the derived extents that the scene reads (maxY, bounding radius).
// The arrays live until the process ends, like the program's shapes (they
// are owned here and released at exit).
shapeModel makeShape(const std::vector<vect>& vertices, const std::vector<std::vector<int>>& facets);

// A new camera that lives until the process ends (owned here), for tests
// that fill _cameras as a mission would.
TrackBallCamera* newCamera();

// A mission of two objects with the same shape, "EROS" (active) and "MOON",
// seen through `camera` (1024 x 512 pixels, made current): what the console's
// commands and scripts run on. The objects' previous grids are released first.
void installTwoObjectMission(const shapeModel& shape, TrackBallCamera* camera);

// Releases what loadMissionPackage gave the scene (the objects' shapes and
// the cameras), for the fixtures that load packages: called before
// resetScene() when a test ends, so that no mission outlives its test.
void releaseLoadedMission();

// Writes the comet's model of the test data (shapes/67P_lowres.obj) with
// each facet cut in four at the middles of its edges as an .shb file at
// path: a real body past kLargeShapeFacets whose facets meet four at a time
// where one facet was (rays through those corners and edges meet several
// facets at equal distances). False when the model cannot be read.
bool writeCometInFour(const std::string& path);

// The plain search of the boresight's surface point: every facet of s in
// order, a hit replacing the current one only when strictly nearer.
int plainNearestFacetHit(const shapeModel& s, vect origin, vect dir, vect* point, float* dist);

// Every scene global back to the state of a fresh process with start-up's
// defaults (free camera, zoom 1, no mission, no time, no draped image), with
// the headless scene hooks installed (mt_test::headlessSceneHooks).
void resetScene();

// A meta-kernel that loads the kernels of the shared set `set` in place
// (absolute PATH_VALUES), with the extra text kernels given after them.
std::string metaKernelText(const std::string& set,
                           const std::vector<std::string>& extraKernels = {});
// The same written in the working directory; returns its file name.
std::string writeMetaKernel(const ScratchDir& dir, const std::string& set,
                            const std::vector<std::string>& extraKernels = {});

// The kernels of a shared set, in load order, as absolute paths.
std::vector<std::string> setKernels(const std::string& set);

}  // namespace scene_test
