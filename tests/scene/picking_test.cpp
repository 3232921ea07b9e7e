// Picking: the object and the facet under a picked point, the local geometry
// there, and the ray query of the working shape. The fast facet search is
// compared with a plain pass over every facet, on small fixtures and on real
// shapes.
#include "scene/picking.h"

#include <FL/Fl_Menu_Bar.H>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>

#include "geometry/direction_index.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"
#include "support/headless_scene_hooks.h"
#include "support/paths.h"
#include "support/scene_fixtures.h"
#include "support/test_shapes.h"

namespace {

// The plain search: every facet in order, the crossing nearest to the point,
// a later facet replacing the kept one only when strictly nearer.
int plainPickFacet(const shapeModel& s, vect point) {
  int best = -1;
  float bestDist = 0;
  for (int f = 0; f < s.nbFacets; f++) {
    const int* v = s.facetArray[f]->vertexIndices;
    float d;
    if (pickCrossing(point, s.vertexArray[v[0]], s.vertexArray[v[1]], s.vertexArray[v[2]], &d) &&
        (best < 0 || d < bestDist)) {
      best = f;
      bestDist = d;
    }
  }
  return best;
}

// Points around a shape: random directions at radii from inside the body to
// far beyond it.
std::vector<vect> pointsAround(float radius, int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> g(0, 1);
  std::uniform_real_distribution<float> r(0.2f, 3.0f);
  std::vector<vect> out;
  for (int k = 0; k < n; k++)
    out.push_back(vectMult(normalize(vect{g(rng), g(rng), g(rng)}), r(rng) * radius));
  return out;
}

struct LoadedShape {
  shapeModel s{};
  explicit LoadedShape(const std::string& path) { s = loadShape(path.c_str()); }
  ~LoadedShape() { freeShape(&s); }
};

class Picking : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_test::resetScene();
    _X = vect{1, 0, 0};
    _Y = vect{0, 1, 0};
    _Z = vect{0, 0, 1};
  }
  void TearDown() override { scene_test::resetScene(); }
  // Object i with the given shape, centred at `position` in object 0's frame
  // (no rotation); relPos filled for every pair.
  void setObjects(const std::vector<std::pair<shapeModel, vect>>& objects) {
    _nbMissionObjects = (int)objects.size();
    for (int i = 0; i < _nbMissionObjects; i++) {
      missionObject& o = _missionObjects[i];
      o.shape = objects[i].first;
      o.position = objects[i].second;
      o.angles = vect{0, 0, 0};
      snprintf(o.spiceName, sizeof o.spiceName, "BODY%d", i);
    }
    for (int i = 0; i < _nbMissionObjects; i++)
      for (int j = 0; j < _nbMissionObjects; j++)
        _missionObjects[i].relPos[j] = vectSubtract(objects[j].second, objects[i].second);
    _currentActiveObject = 0;
    _shape = _missionObjects[0].shape;
  }
};

}  // namespace

// ---- Facet search --------------------------------------------------------------

TEST_F(Picking, FacetSearchEqualsThePlainPassOnASphereAndOnRealShapes) {
  mt_test::testShape sphere = mt_test::icosphere(4, 2.0f);
  for (vect p : pointsAround(2.0f, 300, 1)) EXPECT_EQ(pickFacet(sphere.shape, p), plainPickFacet(sphere.shape, p));

  for (const char* name : {"shapes/67P_lowres.obj", "shapes/itokawa_16.obj"}) {
    LoadedShape shape(mt_test::dataPath(name));
    ASSERT_TRUE(isShapeLoaded(shape.s)) << name;
    int hits = 0;
    for (vect p : pointsAround(shape.s.boundingRadius, 200, 7)) {
      const int f = pickFacet(shape.s, p);
      EXPECT_EQ(f, plainPickFacet(shape.s, p)) << name;
      hits += f >= 0;
    }
    EXPECT_GT(hits, 190) << name;  // only rays through an edge may miss
  }
}

TEST_F(Picking, OnAStarShapedBodyTheFacetIsTheOneTheCentreRayCrosses) {
  LoadedShape shape(mt_test::dataPath("shapes/itokawa_8.obj"));
  ASSERT_TRUE(isShapeLoaded(shape.s));
  // The centre of facet f, on the surface: the pick gives f back, and so does
  // the outermost centre-ray crossing wherever the ray meets the surface once.
  facetDirectionIndex index(shape.s, 1);
  int agree = 0, checked = 0;
  for (int f = 0; f < shape.s.nbFacets; f += 7) {
    const vect c = shape.s.facetVertexArray[f];
    EXPECT_EQ(pickFacet(shape.s, c), f);
    checked++;
    agree += index.outermostFacetHit(c) == f;
  }
  EXPECT_GT(agree, checked * 9 / 10);
}

TEST_F(Picking, TheLayerUnderThePointWinsOverAnEarlierFacetOfAnotherLayer) {
  // Two layers crossed by the ray along +x: the outer one at x = 2 listed
  // first, the inner one at x = 1 second. A point on the inner layer picks
  // the inner facet (a plain "first facet in order" would take the outer).
  shapeModel s = scene_test::makeShape(
      {{2, -1, -1}, {2, 1, -1}, {2, 0, 1}, {1, -1, -1}, {1, 1, -1}, {1, 0, 1}}, {{0, 1, 2}, {3, 4, 5}});
  EXPECT_EQ(pickFacet(s, vect{1, 0, 0}), 1);
  EXPECT_EQ(pickFacet(s, vect{2.1f, 0, 0}), 0);
  EXPECT_EQ(pickFacet(s, vect{1.6f, 0, 0}), 0);   // nearer to the outer layer
  EXPECT_EQ(pickFacet(s, vect{1.4f, 0, 0}), 1);
  EXPECT_EQ(pickFacet(s, vect{1.5f, 0, 0}), 0);   // equally near: the lower index
  EXPECT_EQ(pickFacet(s, vect{-1, 0, 0}), -1);    // both layers behind the centre
  EXPECT_EQ(pickFacet(s, vect{0, 0, 0}), -1);
  shapeModel empty{};
  EXPECT_EQ(pickFacet(empty, vect{1, 0, 0}), -1);
  s.facetArray[0]->vertexIndices[2] = 99;  // out of range: skipped
  EXPECT_EQ(pickFacet(s, vect{2, 0, 0}), 1);
}

// ---- Object choice -----------------------------------------------------------------

TEST_F(Picking, OneObjectKeepsItActiveAndThePointUnconverted) {
  mt_test::testShape sphere = mt_test::icosphere(3, 1.0f);
  setObjects({{sphere.shape, vect{0, 0, 0}}});
  vect p{0, 0.9f, 0.1f};
  testing::internal::CaptureStdout();
  selectObject(&p);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(_currentActiveObject, 0);
  EXPECT_EQ(p.y, 0.9f);
  EXPECT_NE(out.find("Clicked on BODY0\n"), std::string::npos);
  EXPECT_NE(out.find("  Facet: "), std::string::npos);
  EXPECT_GE(_missionObjects[0].shape.selectedFacet, 0);

  vect far{0, 5, 0};  // outside 1.1 radii: no "Clicked on", the facet still searched
  testing::internal::CaptureStdout();
  selectObject(&far);
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("Clicked on"), std::string::npos);
  EXPECT_EQ(_missionObjects[0].shape.selectedFacet, pickFacet(sphere.shape, far));
}

TEST_F(Picking, ObjectChoiceBoundaryLowerIndexAndConversion) {
  mt_test::testShape a = mt_test::icosphere(2, 1.0f), b = mt_test::icosphere(2, 1.0f);
  const float R = a.shape.boundingRadius;
  // Object 1 centred 10 km along +y; a point 0.5 km beyond its centre.
  setObjects({{a.shape, vect{0, 0, 0}}, {b.shape, vect{0, 10, 0}}});
  vect p{0.5f, 10, 0};
  testing::internal::CaptureStdout();
  selectObject(&p);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(_currentActiveObject, 1);
  EXPECT_NE(out.find("Clicked on BODY1\n"), std::string::npos);
  EXPECT_NEAR(p.x, 0.5f, 1e-6);
  EXPECT_NEAR(p.y, 0, 1e-6);

  // Exactly 1.1 R from object 1's centre (in double): not chosen.
  setObjects({{a.shape, vect{0, 0, 0}}, {b.shape, vect{0, 10, 0}}});
  const float edge = (float)(1.1 * (double)R);
  vect q{0, 10 + edge, 0};
  if ((double)norm(vectSubtract(q, vect{0, 10, 0})) == 1.1 * (double)R) {
    testing::internal::CaptureStdout();
    selectObject(&q);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(_currentActiveObject, 0);
  }

  // The radio item of the new active object is ticked, the colour range
  // refreshed.
  Fl_Menu_Bar bar(0, 0, 800, 20);
  bar.add("View/Active Object... /BODY0", 0, nullptr, nullptr, FL_MENU_RADIO | FL_MENU_VALUE);
  bar.add("View/Active Object... /BODY1", 0, nullptr, nullptr, FL_MENU_RADIO);
  static int boundaries;
  boundaries = 0;
  sceneHooks hooks = mt_test::headlessSceneHooks();
  hooks.menuBar = &bar;
  hooks.updateBoundaries = [] { boundaries++; };
  _sceneHooks = hooks;
  setObjects({{a.shape, vect{0, 0, 0}}, {b.shape, vect{0, 10, 0}}});
  vect s{0, 10.5f, 0};
  testing::internal::CaptureStdout();
  selectObject(&s);
  testing::internal::GetCapturedStdout();
  _sceneHooks = mt_test::headlessSceneHooks();
  EXPECT_EQ(_currentActiveObject, 1);
  EXPECT_FALSE(bar.find_item("View/Active Object... /BODY0")->value());
  EXPECT_TRUE(bar.find_item("View/Active Object... /BODY1")->value());
  EXPECT_EQ(boundaries, 1);

  // Into a turned object's frame: its own angles undone, X, then Y, then Z.
  setObjects({{a.shape, vect{0, 0, 0}}, {b.shape, vect{0, 10, 0}}});
  _missionObjects[1].angles = vect{0, 0, 90};
  vect t{0.5f, 10, 0};
  testing::internal::CaptureStdout();
  selectObject(&t);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(_currentActiveObject, 1);
  EXPECT_NEAR(t.x, 0, 1e-5);
  EXPECT_NEAR(t.y, -0.5f, 1e-5);

  // Overlapping spheres: the lower index wins.
  setObjects({{a.shape, vect{0, 0, 0}}, {b.shape, vect{0, 0.5f, 0}}});
  vect r{0, 0.6f, 0};
  testing::internal::CaptureStdout();
  selectObject(&r);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(_currentActiveObject, 0);
}

// Between turned objects the point goes through object 0's frame: out of
// the active object's axes, into the chosen one's. Object i's axes are
// turned from object 0's by R_i = Rx(ax) Ry(ay) Rz(az) (as the drawing
// places it), so a point w of object 0's frame is R_i^T (w - P_i) in
// object i's; computed here with matrices in double.
TEST_F(Picking, APointMovesBetweenTurnedFramesThroughObject0s) {
  mt_test::testShape ball = mt_test::icosphere(2, 1.0f);
  const vect P[3] = {{0, 0, 0}, {0, 10, 0}, {10, 0, 0}};
  const vect angles[3] = {{0, 0, 0}, {0, 0, 90}, {30, -20, 95}};
  setObjects({{ball.shape, P[0]}, {ball.shape, P[1]}, {ball.shape, P[2]}});
  typedef std::array<std::array<double, 3>, 3> mat;
  auto axis = [](int k, double deg) {
    const double c = std::cos(deg * M_PI / 180), s = std::sin(deg * M_PI / 180);
    mat m{};
    const int u = (k + 1) % 3, v = (k + 2) % 3;
    m[k][k] = 1;
    m[u][u] = c, m[u][v] = -s, m[v][u] = s, m[v][v] = c;
    return m;
  };
  auto mul = [](const mat& a, const mat& b) {
    mat m{};
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 3; c++)
        for (int k = 0; k < 3; k++) m[r][c] += a[r][k] * b[k][c];
    return m;
  };
  // A point of object 0's frame in object i's.
  auto into = [&](int i, vect w) {
    const mat R = mul(mul(axis(0, angles[i].x), axis(1, angles[i].y)), axis(2, angles[i].z));
    const double d[3] = {(double)w.x - P[i].x, (double)w.y - P[i].y, (double)w.z - P[i].z};
    double q[3];
    for (int c = 0; c < 3; c++) q[c] = R[0][c] * d[0] + R[1][c] * d[1] + R[2][c] * d[2];
    return vect{(float)q[0], (float)q[1], (float)q[2]};
  };
  for (int i = 0; i < 3; i++) {
    _missionObjects[i].angles = angles[i];
    for (int j = 0; j < 3; j++) _missionObjects[i].relPos[j] = into(i, P[j]);
  }
  struct Case {
    int active;  // on entry
    vect w;      // the picked point in object 0's frame
    int chosen;
  } cases[] = {
      {1, {0.5f, 0.3f, -0.2f}, 0},      // the moonlet active, the body picked
      {1, {10.3f, 0.5f, 0.1f}, 2},      // one turned object to another
      {2, {0.2f, 10.4f, -0.3f}, 1},
      {0, {9.6f, -0.2f, 0.3f}, 2},      // out of object 0, as before
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.active * 10 + c.chosen);
    _currentActiveObject = c.active;
    vect p = into(c.active, c.w);
    testing::internal::CaptureStdout();
    selectObject(&p);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(_currentActiveObject, c.chosen);
    const vect want = into(c.chosen, c.w);
    EXPECT_NEAR(p.x, want.x, 1e-5);
    EXPECT_NEAR(p.y, want.y, 1e-5);
    EXPECT_NEAR(p.z, want.z, 1e-5);
  }
}

// ---- Local geometry -------------------------------------------------------------------

TEST_F(Picking, LocalInformationAnglesAndCoordinates) {
  mt_test::testShape sphere = mt_test::icosphere(4, 1.0f);
  setObjects({{sphere.shape, vect{0, 0, 0}}});
  _missionObjects[0].sunDir = normalize(vect{1, 1, 0});
  _missionObjects[0].scPos = vect{0, 100, 0};
  _spiceK.sunDist = 1e8f;
  _spiceK.scDist = 100;
  _spiceK.scDir = vect{0, 1, 0};

  // Near the equator at +y, -y and -x (slightly off the icosphere's
  // vertices and edges), and at 45 degrees north.
  const vect points[] = {{0.013f, 1, 0.011f}, {-0.013f, -1, -0.017f}, {-1, 0.012f, 0.014f},
                         {0.5f, 0.5f, 0.70710678f}};
  const double expectedLon[] = {89.2552, 269.2552, 179.3125, 45};
  int n = 0;
  for (const vect p : points) {
    struct {
      vect point;
      double lat, lon;
    } c{p, std::asin(p.z / norm(p)) * 180 / M_PI, expectedLon[n++]};
    _unProj = c.point;
    _Sun = vect{0, 0, 1};  // the scene's, which a pick leaves alone
    _Spacecraft = vect{7, 8, 9};
    testing::internal::CaptureStdout();
    getLocalInformation();
    testing::internal::GetCapturedStdout();
    const int f = _missionObjects[0].shape.selectedFacet;
    ASSERT_GE(f, 0);
    const vect N = sphere.shape.normArray[f], P = sphere.shape.facetVertexArray[f];
    // Computed here from the definitions in double precision.
    auto angle = [](vect a, vect b) {
      double d = ((double)a.x * b.x + (double)a.y * b.y + (double)a.z * b.z) /
                 std::sqrt(((double)a.x * a.x + (double)a.y * a.y + (double)a.z * a.z) *
                           ((double)b.x * b.x + (double)b.y * b.y + (double)b.z * b.z));
      return std::acos(std::max(-1.0, std::min(1.0, d))) * 180 / M_PI;
    };
    const vect sun = _missionObjects[0].sunDir, sc = _missionObjects[0].scPos;
    EXPECT_NEAR(_i, angle(sun, N), 1e-3);
    EXPECT_NEAR(_e, angle(sc, N), 1e-3);
    // Phase: the angle at the facet between the Sun and the spacecraft.
    EXPECT_NEAR(_phase, angle(vectSubtract(vectMult(sun, 1e8f), P), vectSubtract(sc, P)), 1e-3);
    EXPECT_FLOAT_EQ(_sunElev + _i, 90);
    EXPECT_NEAR(_lat, c.lat, 1e-3);
    EXPECT_NEAR(_lon, c.lon, 2e-3);
    EXPECT_NEAR(_spiceK.surfDist, norm(vectSubtract(vect{0, 100, 0}, c.point)), 1e-3);
    EXPECT_TRUE(vectEqual(_Sun, vect{0, 0, 1}));
    EXPECT_TRUE(vectEqual(_Spacecraft, vect{7, 8, 9}));
  }
}

TEST_F(Picking, NoFacetLeavesMinusOneAndAnglesNotAvailable) {
  // One facet off to the side: the centre ray along -x meets nothing.
  shapeModel s = scene_test::makeShape({{2, -1, -1}, {2, 1, -1}, {2, 0, 1}}, {{0, 1, 2}});
  setObjects({{s, vect{0, 0, 0}}});
  _unProj = vect{-1, 0, 0};
  testing::internal::CaptureStdout();
  getLocalInformation();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(_missionObjects[0].shape.selectedFacet, -1);
  EXPECT_EQ(out.find("  Facet:"), std::string::npos);
  EXPECT_TRUE(std::isnan(_i) && std::isnan(_e) && std::isnan(_phase) && std::isnan(_sunElev));
  EXPECT_FALSE(_sunElev > 0);  // the labels leave the angles out
  EXPECT_NEAR(_lon, 180, 1e-4);
  EXPECT_NEAR(_lat, 0, 1e-4);
}

// ---- Ray query ------------------------------------------------------------------------

TEST_F(Picking, RayQueryGivesTheNearFacetsSunCosineOrZero) {
  mt_test::testShape sphere = mt_test::icosphere(3, 1.0f);
  setObjects({{sphere.shape, vect{0, 0, 0}}});
  _Sun = normalize(vect{1, 0.2f, 0});
  const vect origin{10, 0.05f, 0.02f}, dir{-1, 0, 0};
  vect point;
  float dist = INFINITY;
  const int f = scene_test::plainNearestFacetHit(sphere.shape, origin, dir, &point, &dist);
  ASSERT_GE(f, 0);
  EXPECT_GT(sphere.shape.normArray[f].x, 0.9f);  // the front facet
  EXPECT_EQ(intersectionRayShape(origin, dir), dot(sphere.shape.normArray[f], _Sun));
  EXPECT_EQ(intersectionRayShape(vect{10, 5, 0}, dir), 0.0f);
}
