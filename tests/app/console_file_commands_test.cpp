// The console's file commands: cam, exportgrat, exportgrav, illum, through
// console_eval and through their plain functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/app_globals.h"
#include "app/console_buffer.h"
#include "app/console_commands.h"
#include "app/console_file_commands.h"
#include "scene/camera.h"
#include "scene/scene_globals.h"
#include "support/paths.h"
#include "support/temp_dir.h"
#include "support/test_shapes.h"

namespace {

// Splits text into lines and each line into numbers, one row per line; a line with no numbers
// still gives an empty row, and reading a line stops at its first word that is not a number.
std::vector<std::vector<double>> readTable(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::vector<double> row;
    double v;
    while (l >> v) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

// The plain grid: every facet tried for every direction, the crossing
// farthest from the centre kept.
std::string referenceGrid(const shapeModel& s, float step, float scale) {
  std::string out;
  char buf[64];
  // Rays start from this point, just off the centre, and not from the origin itself.
  const vect o{0.001f, 0.001f, 0.001f};
  // Latitudes run from 90 down to -90 and longitudes from 0 to 360, both inclusive; with a step of
  // 30 that is 7 rows of 13 directions, longitudes 0 and 360 both written.
  for (float lat = 90; lat >= -90; lat = lat - step) {
    for (float lon = 0; lon <= 360; lon = lon + step) {
      const vect d = gridDirection(lat, lon);
      float farthest = -1;
      for (int i = 0; i < s.nbFacets; i++) {
        const int* v = s.facetArray[i]->vertexIndices;
        const vect p1 = s.vertexArray[v[0]], p2 = s.vertexArray[v[1]], p3 = s.vertexArray[v[2]];
        // A facet whose first vertex lies behind the ray's start is skipped.
        if (dot(vectSubtract(p1, o), d) < 0) continue;
        const vect n = s.normArray[i];
        // Crossing of the ray with the facet's plane: o + d·((p1 − o)·n)/(n·d).
        const vect q = vectAdd(o, vectMult(d, dot(vectSubtract(p1, o), n) / dot(n, d)));
        // The crossing counts only if it lies on the inner side of all three planes through the
        // origin and one edge each, meaning inside the triangle as seen from the centre.
        if (dot(q, cross(p2, p3)) > 0 && dot(q, cross(p3, p1)) > 0 && dot(q, cross(p1, p2)) > 0)
          farthest = std::max(farthest, norm(q));
      }
      // A direction that meets no facet writes nothing, so its row comes out shorter.
      if (farthest >= 0) {
        std::snprintf(buf, sizeof buf, "%.6f ", farthest * scale);
        out += buf;
      }
    }
    out += "\n";
  }
  return out;
}

// Each test runs in its own temporary directory with a two-level icosphere as the only mission
// object, the working shape and the camera's target.
class ConsoleFiles : public ::testing::Test {
 protected:
  mt_test::testShape sphere = mt_test::icosphere(2, 2.0f);
  TrackBallCamera camera;
  mt_test::tempDir dir{"console-files"};
  char oldCwd[4096] = {0};

  void SetUp() override {
    sphere.rebind();
    sphere.shape.graticuleRes = 30;
    // Every mission slot is zeroed before slot 0 gets the sphere, so no earlier test's objects are
    // left behind.
    std::memset(_missionObjects, 0, sizeof _missionObjects);
    _missionObjects[0].shape = sphere.shape;
    _nbMissionObjects = 1;
    _currentActiveObject = 0;
    _shape = sphere.shape;
    _camera = &camera;
    console_init();
    // The old directory is saved before the change so that TearDown can return to it; the
    // commands' relative file names then land in the temporary directory.
    ASSERT_NE(getcwd(oldCwd, sizeof oldCwd), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
  }
  void TearDown() override {
    EXPECT_EQ(chdir(oldCwd), 0);
    _camera = nullptr;
    _nbMissionObjects = 0;
    std::memset(&_shape, 0, sizeof _shape);
  }
  std::string file(const std::string& name) { return mt_test::readWholeFile(dir / name); }
};

TEST_F(ConsoleFiles, CameraSavedAndLoadedBack) {
  camera.position = vect{1.5f, -2.25f, 30.125f};
  _spiceK.aimPoint = vect{0.5f, 0.25f, -0.125f};
  _spiceK.camUp = vect{0, 0, 1};
  _zoom = 1.75f;
  EXPECT_EQ(console_eval("cam save"), 0);
  EXPECT_STREQ(_console[8], "; camera saved");
  EXPECT_EQ(file("cam.txt"),
            "1.500000 -2.250000 30.125000\n0.500000 0.250000 -0.125000\n0.000000 0.000000 "
            "1.000000\n1.750000\n");
  // Every saved value is overwritten before loading, so each one checked afterwards must have come
  // from the file.
  camera.position = vect{0, 0, 0};
  _spiceK.aimPoint = vect{9, 9, 9};
  _spiceK.camUp = vect{1, 0, 0};
  _zoom = 4;
  EXPECT_EQ(console_eval("cam load"), 0);
  EXPECT_STREQ(_console[8], "; camera loaded");
  EXPECT_FLOAT_EQ(camera.position.z, 30.125f);
  EXPECT_FLOAT_EQ(_spiceK.aimPoint.y, 0.25f);
  EXPECT_FLOAT_EQ(_spiceK.camUp.z, 1);
  EXPECT_FLOAT_EQ(_zoom, 1.75f);
}

// A camera file's zoom goes through the one zoom writer: held within the
// zoom's bounds (a zoom of 0 or below would leave no view).
TEST_F(ConsoleFiles, CameraFileZoomHeldWithinTheZoomsBounds) {
  // 0 and -2 are raised to kMinZoom, 1e6 is lowered to kMaxZoom, and 2.5 is kept as it is.
  struct zoomCase {
    const char* zoom;
    float loaded;
  } cases[] = {{"0", kMinZoom}, {"-2", kMinZoom}, {"1e6", kMaxZoom}, {"2.5", 2.5f}};
  for (const zoomCase& c : cases) {
    ASSERT_TRUE(dir.write("cam.txt", std::string("1 2 3\n0 0 0\n0 0 1\n") + c.zoom + "\n"));
    _zoom = 1;
    EXPECT_EQ(console_eval("cam load"), 0);
    EXPECT_STREQ(_console[8], "; camera loaded") << c.zoom;
    EXPECT_FLOAT_EQ(_zoom, c.loaded) << c.zoom;
  }
}

TEST_F(ConsoleFiles, BadCameraFileChangesNothing) {
  _zoom = 2;
  // The three files have no zoom line, have a nan, or have no numbers at all; each is refused, and
  // the zoom stays at 2.
  for (const char* text : {"1 2 3\n4 5 6\n", "1 2 3\n4 5 6\n7 8 nan\n1\n", "a b c\n"}) {
    ASSERT_TRUE(dir.write("cam.txt", text));
    EXPECT_EQ(console_eval("cam load"), 0);
    EXPECT_STREQ(_console[8], "; Err: cannot read a camera from cam.txt") << text;
    EXPECT_FLOAT_EQ(_zoom, 2);
  }
  // Decided: a file that cannot be written is answered.
  ASSERT_EQ(::unlink((dir / "cam.txt").c_str()), 0);
  // A directory named cam.txt makes the file impossible to open for writing.
  ASSERT_TRUE(dir.makeDir("cam.txt"));
  EXPECT_EQ(console_eval("cam save"), 0);
  EXPECT_STREQ(_console[8], "; Err: cannot write cam.txt");
}

TEST_F(ConsoleFiles, GraticuleGridOnASphere) {
  EXPECT_EQ(console_eval("exportgrat"), 0);
  EXPECT_STREQ(_console[8], "; Grid written to exported_graticule.txt");
  const std::string km = file("exported_graticule.txt");
  EXPECT_EQ(km, referenceGrid(_shape, 30, 1));
  auto rows = readTable(km);
  ASSERT_EQ(rows.size(), 7u);
  for (const auto& r : rows) ASSERT_EQ(r.size(), 13u);
  // At latitude 90 every longitude gives the same direction, so all 13 values of the top row
  // agree.
  for (double v : rows[0]) EXPECT_NEAR(v, rows[0][0], 1e-4);  // the north pole 13 times
  // Second value of the equator row: along (cos 30, sin 30, 0).
  const vect d = gridDirection(0, 30);
  EXPECT_NEAR(d.x, std::cos(30 * 3.141592 / 180), 1e-6);
  EXPECT_GT(rows[3][1], 1.5);
  EXPECT_LT(rows[3][1], 2.01);

  EXPECT_EQ(console_eval("exportgrat meters"), 0);
  EXPECT_STREQ(_console[7], "; Converting to meters");
  auto m = readTable(file("exported_graticule.txt"));
  ASSERT_EQ(m.size(), 7u);
  for (size_t i = 0; i < 7; i++)
    for (size_t j = 0; j < 13; j++) EXPECT_NEAR(m[i][j], rows[i][j] * 1000, 1e-2);
  // Any word other than "meters" writes kilometres, the same file as a plain "exportgrat".
  console_eval("exportgrat feet");  // another word is ignored
  EXPECT_EQ(file("exported_graticule.txt"), km);
}

TEST_F(ConsoleFiles, GraticuleGridMatchesTheScanWithAHoleAndOtherSteps) {
  // A hole: facets removed from the record leave shorter lines.
  _missionObjects[0].shape.nbFacets = _shape.nbFacets - 40;
  // With a step of 7, each row has longitudes 0, 7, … 357, which is 52 values, and latitudes 90
  // down to -85 give 26 rows.
  _missionObjects[0].shape.graticuleRes = 7;
  console_eval("exportgrat");
  const shapeModel& s = _missionObjects[0].shape;
  EXPECT_EQ(file("exported_graticule.txt"), referenceGrid(s, 7, 1));
  auto rows = readTable(file("exported_graticule.txt"));
  size_t shortest = 1000;
  for (const auto& r : rows) shortest = std::min(shortest, r.size());
  EXPECT_LT(shortest, 52u);  // 360 / 7 + 1 values without the hole
}

TEST_F(ConsoleFiles, GraticuleGridOfUnevenShapesMatchesTheScan) {
  // A lumpy sphere (the index's candidates), and triangles scattered around
  // the centre facing either way (many rays meet several, some none).
  mt_test::testShape lumpy = mt_test::icosphere(4, 1.5f);
  mt_test::perturb(lumpy, 0.2f);
  lumpy.rebind();
  mt_test::testShape scattered = mt_test::scatteredTriangles(3000);
  scattered.rebind();
  for (const shapeModel* s : {&lumpy.shape, &scattered.shape})
    for (float step : {30.0f, 7.0f, 4.5f}) {
      // Called directly, at steps of 30, 7 and 4.5, for both shapes; a step of 4.5 makes the float
      // loop sums stray from exact multiples of the step.
      ASSERT_TRUE(exportGraticuleGrid(*s, step, 1, "g.txt"));
      EXPECT_EQ(file("g.txt"), referenceGrid(*s, step, 1)) << step;
    }
}

// The comet's centre lies in the neck: at latitude 40, longitude 0 the ray
// leaves the small lobe at 0.27 km and the big one at 0.77 km; the grid gives
// the outer surface.
TEST_F(ConsoleFiles, GraticuleGridGivesTheOuterSurfaceOfAConcaveBody) {
  // The loader's printing is captured and thrown away.
  testing::internal::CaptureStdout();
  shapeModel comet = loadShape(mt_test::dataPath("shapes/67P_lowres.obj").c_str());
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(isShapeLoaded(comet));
  comet.graticuleRes = 10;
  _missionObjects[0].shape = comet;
  EXPECT_EQ(console_eval("exportgrat"), 0);
  const std::string km = file("exported_graticule.txt");
  EXPECT_EQ(km, referenceGrid(comet, 10, 1));
  auto rows = readTable(km);
  ASSERT_EQ(rows.size(), 19u);
  // Row 5 is latitude 40; its first value is longitude 0.
  ASSERT_FALSE(rows[5].empty());  // latitude 90 - 5 x 10, longitude 0
  EXPECT_NEAR(rows[5][0], 0.770, 0.01);
  // The sphere goes back into the slot before the comet is freed, so the mission object never
  // holds freed arrays.
  _missionObjects[0].shape = sphere.shape;
  freeShape(&comet);
}

TEST_F(ConsoleFiles, GridStepBelowOneIsRefused) {
  // Decided: a step of zero, negative or below one degree never loops.
  for (float step : {0.0f, -30.0f, 0.5f, NAN}) {
    _missionObjects[0].shape.graticuleRes = step;
    EXPECT_EQ(console_eval("exportgrat"), 0);
    EXPECT_STREQ(_console[8], "; Err: graticule resolution must be at least 1 degree");
    EXPECT_FALSE(exportGraticuleGrid(_missionObjects[0].shape, step, 1, "g.txt"));
  }
}

TEST_F(ConsoleFiles, GravityTable) {
  EXPECT_EQ(console_eval("exportgrav grav.txt"), 0);
  EXPECT_STREQ(_console[8], "; gravity exported to grav.txt");
  auto rows = readTable(file("grav.txt"));
  ASSERT_EQ((int)rows.size(), _shape.nbFacets);
  float R = 0;
  for (int i = 0; i < _shape.nbFacets; i++) R = std::max(R, norm(_shape.facetVertexArray[i]));
  // Rk is the largest distance of a facet centre from the origin plus 0.001, added in double and
  // then stored as float.
  const float Rk = (float)((double)R + 0.001);
  // The expected row is printed with %f and read back, so it is rounded exactly as the file is.
  char first[128];
  for (int i = 0; i < _shape.nbFacets; i++) {
    const sphVect c = vect2sph(_shape.facetVertexArray[i]);
    const float g = _shape.gravMagArray[i];
    std::snprintf(first, sizeof first, "%f %f %f %f %f", Rk * 1000.0f, c.lat, c.lon, g,
                  (std::fabs(g) * Rk) * 1000.0f);
    auto want = readTable(first)[0];
    EXPECT_EQ(rows[i], want) << i;
    // The first column is the same value on every row.
    EXPECT_EQ(rows[i][0], rows[0][0]);
  }
  EXPECT_EQ(console_eval("exportgrav no/such/dir/g.txt"), 0);
  EXPECT_STREQ(_console[8], "; Err: cannot write no/such/dir/g.txt");
}

TEST_F(ConsoleFiles, GravityReadFreshFromTheObject) {
  // Decided: the working copy is refreshed before it is read; without gravity
  // the command answers with an error.
  _shape.gravMagArray = nullptr;  // a stale copy
  EXPECT_EQ(console_eval("exportgrav grav.txt"), 0);
  EXPECT_STREQ(_console[8], "; gravity exported to grav.txt");
  // With the mission object's gravity gone too, the command answers with an error.
  _missionObjects[0].shape.gravMagArray = nullptr;
  EXPECT_EQ(console_eval("exportgrav grav2.txt"), 0);
  EXPECT_STREQ(_console[8], "; Err: gravity not loaded (gravvects 1 loads it)");
}

TEST_F(ConsoleFiles, ShadowStatesAndShares) {
  mt_test::testShape many = mt_test::scatteredTriangles(100);
  many.rebind();
  // Facets 0–9 get state 1, facets 10–24 get state 2, and the other 75 get state 0; states 1 and 2
  // both count as shadow, giving the 25/75 split.
  for (int i = 0; i < 100; i++) many.shape.facetArray[i]->shadowState = i < 10 ? 1 : (i < 25 ? 2 : 0);
  _missionObjects[0].shape = many.shape;
  EXPECT_EQ(console_eval("illum"), 0);
  EXPECT_STREQ(_console[7], "; Exporting shadows...");
  EXPECT_STREQ(_console[8], "; done: shadow/illum = 25.00/75.00 %");
  auto rows = readTable(file("shadows.txt"));
  ASSERT_EQ(rows.size(), 100u);
  EXPECT_EQ(rows[0][0], 1);
  EXPECT_EQ(rows[20][0], 2);
  EXPECT_EQ(rows[99][0], 0);
  // Decided: a shape without facets is answered without dividing by zero.
  _missionObjects[0].shape.nbFacets = 0;
  EXPECT_EQ(console_eval("illum"), 0);
  EXPECT_STREQ(_console[8], "; Err: the shape has no facets");
}

}  // namespace
