// Field-of-view painting, outline and footprints: the detector projection at
// its borders, the visibility rule on hand-made candidates, the grid search
// against the comparison of every pair, painting and export of a sphere seen
// by a synthetic camera, the outline against the plain per-facet method, the
// footprint switches, and painting on real missions against rays.
#include "scene/field_of_view.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/facet_bvh.h"
#include "scene/camera.h"
#include "scene/mission_load.h"
#include "scene/scene_at_time.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"
#include "scene/shape_hierarchy.h"
#include "spice/spice.h"
#include "support/paths.h"
#include "support/real_missions.h"
#include "support/scene_fixtures.h"
#include "support/temp_dir.h"
#include "support/test_shapes.h"

namespace {

// ---- Plain references (the methods as first written) ----------------------------

// The plain pairwise pass, as visible flags.
std::vector<unsigned char> plainVisible(const std::vector<facetProjection>& c) {
  std::vector<unsigned char> visible;
  for (char h : hiddenCandidatesReference(c)) visible.push_back(h ? 0 : 1);
  return visible;
}
// The grid pass, as visible flags.
std::vector<unsigned char> gridVisible(const std::vector<facetProjection>& c) {
  std::vector<unsigned char> visible;
  for (char h : hiddenCandidates(c)) visible.push_back(h ? 0 : 1);
  return visible;
}

// ---- A sphere seen by a synthetic camera ------------------------------------------

// The camera sits at (10, 0, 0) looking along -X, world Z up and world Y to
// the right of the image; IFOV = 2^-10, so exact binary values land on
// whole pixels.
class SyntheticCamera : public ::testing::Test {
 protected:
  scene_test::ScratchDir dir;
  scene_test::ScriptedDialogs dialogs;
  mt_test::testShape sphere = mt_test::icosphere(3, 1);
  TrackBallCamera* cam = nullptr;

  void SetUp() override {
    scene_test::resetScene();
    sphere.rebind();
    _shape = sphere.shape;
    _missionObjects[0].shape = sphere.shape;
    _missionObjects[0].scPos = vect{10, 0, 0};
    _nbMissionObjects = 1;
    cam = new TrackBallCamera();
    std::snprintf(cam->displayName, sizeof cam->displayName, "Test cam");
    cam->imWidth = cam->imHeight = 200;
    cam->IFOV = 1.0f / 1024;
    cam->camBoresight = vect{0, 0, 1};
    cam->camUp = vect{1, 0, 0};
    cam->camRight = vect{0, 1, 0};
    _cameras[0] = _camera = cam;
    _nbCamerasLoaded = 1;
    _currentCamera = 0;
    const float toCam[3][3] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        _spiceK.bodyToCamera[r][c] = toCam[r][c];
        _spiceK.cameraToBody[c][r] = toCam[r][c];
      }
    _Spacecraft = vect{10, 0, 0};
    _spiceK.scDir = vect{1, 0, 0};
    _spiceK.scDist = 10;
    _spiceK.boresight = vect{-10, 0, 0};
    _spiceK.sunDist = 1.5e8f;
    _Sun = normalize(vect{1, 1, 0});
    std::snprintf(_spiceK.timeString, sizeof _spiceK.timeString, "2001-01-01T00:00:00");
  }
  void TearDown() override {
    scene_test::resetScene();
    delete cam;
  }
  std::vector<int> painted() const {
    std::vector<int> out;
    for (int f = 0; f < _shape.nbFacets; ++f)
      if (_shape.facetArray[f]->hasData) out.push_back(f);
    return out;
  }
};

TEST_F(SyntheticCamera, ProjectionAtTheDetectorBorders) {
  const detectorView d = currentDetectorView();
  const float nan = std::nanf("");
  struct Case {
    vect q;
    bool inside;
    float column, row;
  } cases[] = {
      {{2, 0, 0}, true, 100, 100},                     // on the boresight
      {{2, -0.78125f, 0}, false, 0, 0},                // column 0 is outside
      {{2, -0.7734375f, 0}, true, 1, 100},             // column 1 is inside
      {{2, 0, 0.78125f}, false, 0, 0},                 // row 0 is outside
      {{2, 0, -0.7734375f}, true, 100, 199},           // last row
      {{2, 0.78125f, 0}, false, 0, 0},                 // column W
      {{12, 0, 0}, false, 0, 0},                       // behind the camera
      {{10, 0, 0}, false, 0, 0},                       // at the eye (zero depth)
      {{nan, 0, 0}, false, 0, 0},
  };
  for (const Case& c : cases) {
    float column = -1, row = -1;
    EXPECT_EQ(projectInDetector(d, c.q, &column, &row), c.inside) << c.q.x << " " << c.q.y << " " << c.q.z;
    if (c.inside) {
      EXPECT_EQ(column, c.column);
      EXPECT_EQ(row, c.row);
    }
  }
}

// Hand-made candidates: the nearer of two triangles covering each other's
// centres wins, equal distances keep both, a centre inside only a farther
// triangle stays visible.
TEST(FovVisibility, NearerCoveringTriangleHides) {
  auto tri = [](float x, float y, float s, float dist) {
    return facetProjection{x - s, y - s, x + s, y - s, x, y + s, x, y - s / 3, dist};
  };
  struct Case {
    std::vector<facetProjection> c;
    std::vector<unsigned char> visible;
  } cases[] = {
      {{tri(0.5f, 0.5f, 0.1f, 2), tri(0.5f, 0.5f, 0.1f, 1)}, {0, 1}},
      {{tri(0.5f, 0.5f, 0.1f, 1), tri(0.5f, 0.5f, 0.1f, 1)}, {1, 1}},
      // A small near triangle over the centre of a big far one hides it...
      {{tri(0.5f, 0.5f, 0.3f, 5), tri(0.5f, 0.4f, 0.01f, 1)}, {0, 1}},
      // ...but not when it covers only part of it, away from the centre.
      {{tri(0.5f, 0.5f, 0.3f, 5), tri(0.5f, 0.5f, 0.01f, 1)}, {1, 1}},
      // A centre inside a farther triangle only stays visible.
      {{tri(0.5f, 0.5f, 0.01f, 5), tri(0.5f, 0.5f, 0.3f, 9)}, {1, 1}},
      {{tri(0.2f, 0.2f, 0.05f, 1), tri(0.8f, 0.8f, 0.05f, 2)}, {1, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gridVisible(c.c), c.visible);
    EXPECT_EQ(plainVisible(c.c), c.visible);
  }
}

// Random pixel-quantised triangles of every size, tiny to spanning the whole
// detector, many overlapping: the grid gives the pairwise result.
TEST(FovVisibility, GridSearchEqualsEveryPair) {
  const int W = 512, H = 384;
  unsigned seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return (int)((seed >> 8) % (unsigned)n);
  };
  for (int trial = 0; trial < 3; ++trial) {
    std::vector<facetProjection> c;
    for (int i = 0; i < 4000; ++i) {
      const int size = i % 97 == 0 ? 300 : (i % 7 == 0 ? 40 : 6);
      const int cx = 1 + next(W - 1), cy = 1 + next(H - 1);
      auto px = [&](int v) { return (float)std::max(1, std::min(W - 1, v)) / W; };
      auto py = [&](int v) { return (float)std::max(1, std::min(H - 1, v)) / H; };
      facetProjection p;
      p.x1 = px(cx - next(size) - 1), p.y1 = py(cy - next(size));
      p.x2 = px(cx + next(size) + 1), p.y2 = py(cy - next(size));
      p.x3 = px(cx + next(size) - size / 2), p.y3 = py(cy + next(size) + 1);
      p.xc = px(cx), p.yc = py(cy);
      p.dist = (float)(next(50) + trial * 0.5);  // many equal distances
      c.push_back(p);
    }
    const std::vector<unsigned char> grid = gridVisible(c), plain = plainVisible(c);
    int hidden = 0;
    for (unsigned char v : plain) hidden += v == 0;
    EXPECT_EQ(grid, plain) << "trial " << trial;
    EXPECT_GT(hidden, 500);
  }
}

TEST_F(SyntheticCamera, PaintingColoursTheFacetsSeenWhole) {
  const vect red{1, 0, 0};
  // Painting only adds: an earlier colour elsewhere stays.
  _shape.facetArray[0]->hasData = 1;
  _shape.facetArray[0]->dataColor = vect{0, 1, 0};
  paintFOVInColor(0, red);
  const std::vector<int> got = painted();
  ASSERT_GT(got.size(), 20u);
  // The plain method: candidates by the Part's projection, every pair.
  const detectorView d = currentDetectorView();
  std::vector<int> facets;
  std::vector<facetProjection> records;
  fovCandidates(_shape, d, _spiceK.scDir, &facets, &records);
  const std::vector<unsigned char> visible = plainVisible(records);
  std::vector<int> want;
  for (size_t a = 0; a < facets.size(); ++a)
    if (visible[a]) want.push_back(facets[a]);
  if (!want.empty() && want[0] != 0) want.insert(want.begin(), 0);
  EXPECT_EQ(got, want);
  const float half = 100.0f / 1024;  // half the field, radians
  for (int f : got) {
    if (f == 0) continue;
    const vect c = _shape.facetVertexArray[f];
    EXPECT_LT(std::fabs(std::atan2(c.y, 10 - c.x)), half) << f;
    EXPECT_GT(c.x, 0.0f) << f;
    EXPECT_EQ(_shape.facetArray[f]->dataColor.x, 1);
  }
  EXPECT_EQ(_shape.facetArray[0]->dataColor.y, 1);
}

// Two exports append two blocks, each: the title, the column header, one row
// per painted facet with the Part's numbers, an empty line.
TEST_F(SyntheticCamera, ExportsAppendOneBlockEach) {
  const vect colour{0.25f, 0.5f, 1};
  paintFOVInColor(1, colour);
  paintFOVInColor(1, colour);
  const std::vector<int> got = painted();
  std::ifstream in("exported_fov.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const size_t block = got.size() + 4;
  ASSERT_EQ(lines.size(), 2 * block);
  for (int b = 0; b < 2; ++b) {
    const size_t o = b * block;
    EXPECT_EQ(lines[o], "# Test cam field of view at time 2001-01-01T00:00:00");
    EXPECT_EQ(lines[o + 1], "#f facet_id R G B n.x n.y n.z fv.x fv.y fv.z incidence emission phase");
    EXPECT_EQ(lines[o + block - 2], "");
    EXPECT_EQ(lines[o + block - 1], "");
    for (size_t r = 0; r < got.size(); ++r) {
      const int f = got[r];
      const vect N = _shape.normArray[f], P = _shape.facetVertexArray[f];
      char want[256];
      std::snprintf(want, sizeof want,
                    "f %i %.2f %.2f %.2f %.3f %.3f %.3f %.3f %.3f %.3f %.2f %.2f %.2f", f, 0.25,
                    0.5, 1.0, N.x, N.y, N.z, P.x, P.y, P.z, angleV(N, _Sun), angleV(N, _Spacecraft),
                    angleV(vectSubtract(vectMult(_Sun, 1.5e8f), P),
                           vectSubtract(_Spacecraft, P)));
      ASSERT_EQ(lines[o + 2 + r], want);
    }
  }
}

TEST_F(SyntheticCamera, AnExportFileThatCannotBeWrittenIsReportedAndPaintingGoesOn) {
  ASSERT_EQ(mkdir("exported_fov.txt", 0755), 0);
  testing::internal::CaptureStdout();
  paintFOVInColor(1, vect{1, 0, 0});
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Cannot open exported_fov.txt"), std::string::npos) << out;
  EXPECT_GT(painted().size(), 20u);
}

// ---- Outline --------------------------------------------------------------------

// The outline on a mission of two objects leaves the scene's spacecraft
// position alone: painting afterwards sees what it saw before.
TEST_F(SyntheticCamera, OutlineOfTwoObjectsKeepsTheSpacecraftForPainting) {
  mt_test::testShape moon = mt_test::icosphere(2, 0.3f);
  moon.rebind();
  _missionObjects[1].shape = moon.shape;
  _missionObjects[1].scPos = vect{4, -3, 1};
  _nbMissionObjects = 2;
  testing::internal::CaptureStdout();
  paintFOVInColor(0, vect{1, 0, 0});
  const std::vector<int> before = painted();
  for (int f = 0; f < _shape.nbFacets; ++f) _shape.facetArray[f]->hasData = 0;
  outlineFOV();
  EXPECT_TRUE(vectEqual(_Spacecraft, vect{10, 0, 0}));
  paintFOVInColor(0, vect{1, 0, 0});
  testing::internal::GetCapturedStdout();
  EXPECT_GT(before.size(), 20u);
  EXPECT_EQ(painted(), before);
}

// The method step by step with the allocating cut, one facet at a time.
struct outlineResult {
  std::vector<int> has;
  std::vector<vect> seg;
  float surfDist;
  vect aimPoint;
};
outlineResult plainOutline(const shapeModel& s) {
  const TrackBallCamera& cam = *_cameras[_currentCamera];
  const float W = (float)_camera->imWidth, H = (float)_camera->imHeight, IFOV = _camera->IFOV;
  const float ab[4][2] = {{0, 0}, {W, 0}, {W, H}, {0, H}};
  vect ray[4], n[4];
  for (int k = 0; k < 4; ++k) {
    float a1 = (float)((W * 0.5 - ab[k][0]) * IFOV);
    a1 = (float)(a1 * 180 / 3.141592);
    float a2 = (float)((ab[k][1] - H * 0.5) * IFOV);
    a2 = (float)(a2 * 180 / 3.141592);
    ray[k] = rotateVec(rotateVecAxis(rotateVecAxis(cam.camBoresight, cam.camRight, a1), cam.camUp, a2),
                       _spiceK.cameraToBody);
  }
  for (int k = 0; k < 4; ++k) n[k] = cross(ray[k], ray[(k + 1) % 4]);
  outlineResult r;
  r.has.assign(s.nbFacets, 0);
  r.seg.assign(2 * s.nbFacets, vect{0, 0, 0});
  const vect sc = _missionObjects[0].scPos;
  r.surfDist = _spiceK.scDist;
  r.aimPoint = _spiceK.aimPoint;
  for (int f = 0; f < s.nbFacets; ++f) {
    const facet* fa = s.facetArray[f];
    const vect p1 = s.vertexArray[fa->vertexIndices[0]], p2 = s.vertexArray[fa->vertexIndices[1]],
               p3 = s.vertexArray[fa->vertexIndices[2]], N = s.normArray[f];
    const rayHit h = testIntersection(sc, _spiceK.boresight, p1, p2, p3, N);
    if (h.hit && norm(vectSubtract(h.point, sc)) < r.surfDist) {
      r.surfDist = norm(vectSubtract(h.point, sc));
      r.aimPoint = h.point;
    }
    for (int k = 0; k < 4; ++k) {
      vect* seg = trianglePlaneIntersection(p1, p2, p3, sc, n[k]);
      if (!vectEqual(seg[0], seg[1]) &&
          angleV_rad(vectSubtract(seg[0], sc), _spiceK.boresight) < W * 0.5 * IFOV * 1.4142135623730951 &&
          dot(N, sc) > 0) {
        r.has[f] = 1;
        r.seg[2 * f] = seg[0];
        r.seg[2 * f + 1] = seg[1];
      }
      delete[] seg;
    }
  }
  return r;
}

TEST_F(SyntheticCamera, OutlineOnASphere) {
  // A narrower field (half width 0.049 rad), so that the pyramid cuts the
  // sphere (0.1 rad) all round; the spacecraft off the symmetry planes, so
  // that the boresight meets a facet inside rather than on an edge.
  cam->IFOV = 1.0f / 2048;
  _missionObjects[0].scPos = vect{10, 0.0123f, 0.0071f};
  _spiceK.fovCorners[2] = vect{1, 2, 3};
  const outlineResult want = plainOutline(_shape);
  outlineFOV();
  int outlined = 0;
  for (int f = 0; f < _shape.nbFacets; ++f) {
    const facet* fa = _shape.facetArray[f];
    ASSERT_EQ(fa->hasOutline, want.has[f]) << f;
    if (!fa->hasOutline) continue;
    ++outlined;
    EXPECT_TRUE(vectEqual(fa->outlineSegment[0], want.seg[2 * f])) << f;
    EXPECT_TRUE(vectEqual(fa->outlineSegment[1], want.seg[2 * f + 1])) << f;
    // On the front of the sphere, near the edge of the field.
    const vect p = fa->outlineSegment[0];
    EXPECT_GT(p.x, 0.5f) << f;
    const float off = std::atan2(std::max(std::fabs(p.y), std::fabs(p.z)), 10 - p.x);
    EXPECT_NEAR(off, 100.0f / 2048, 0.01f) << f;
  }
  EXPECT_GT(outlined, 12);
  EXPECT_EQ(_spiceK.surfDist, want.surfDist);
  EXPECT_TRUE(vectEqual(_spiceK.aimPoint, want.aimPoint));
  EXPECT_NEAR(_spiceK.surfDist, 9, 0.01f);
  EXPECT_NEAR(_spiceK.aimPoint.x, 1, 0.01f);
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(vectEqual(_spiceK.fovCorners[k], vect{0, 0, 0}));
  EXPECT_TRUE(vectEqual(_Spacecraft, vect{10, 0, 0}));  // the scene's, not the object's
  // Segments stay until cleaned: a second call from elsewhere keeps them.
  _missionObjects[0].scPos = vect{-10, 0, 0};
  outlineFOV();
  int kept = 0;
  for (int f = 0; f < _shape.nbFacets; ++f) kept += _shape.facetArray[f]->hasOutline;
  EXPECT_GE(kept, outlined);
}

// A real body past the size whose ray-casting hierarchy is built on a thread
// of its own (the comet's model, each facet cut in four): the boresight's
// surface point is found through the hierarchy, and is the plain scan's,
// distance and point bit for bit, with the boresight through corners where
// facets meet at equal distances, through the middles of edges, and
// anywhere; the outline is the plain method's.
TEST_F(SyntheticCamera, BoresightPointOfALargeRealBodyIsThePlainScans) {
  mt_test::tempDir folder("outline");
  const std::string path = folder / "comet_x4.shb";
  ASSERT_TRUE(scene_test::writeCometInFour(path));
  testing::internal::CaptureStdout();
  shapeModel s = loadShape(path.c_str());
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(isShapeLoaded(s));
  ASSERT_GE(s.nbFacets, kLargeShapeFacets);
  shapeHierarchy(s);  // waits for its build
  ASSERT_NE(readyShapeHierarchy(s), nullptr);
  _shape = s;
  _missionObjects[0].shape = s;
  std::mt19937 rng(41);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::uniform_int_distribution<int> pick(0, s.nbFacets - 1);
  int hits = 0;
  for (int k = 0; k < 12; ++k) {
    SCOPED_TRACE(k);
    const vect origin = vectMult(normalize(vect{u(rng), u(rng), u(rng)}), 40.0f);
    const int* v = s.facetArray[pick(rng)]->vertexIndices;
    const vect a = s.vertexArray[v[0]], b = s.vertexArray[v[1]];
    const vect aim = k % 3 == 0   ? a
                     : k % 3 == 1 ? vectMult(vectAdd(a, b), 0.5f)
                                  : vectMult(vect{u(rng), u(rng), u(rng)}, 2.0f);
    _missionObjects[0].scPos = origin;
    _spiceK.scDist = norm(origin);
    _spiceK.boresight = vectMult(normalize(vectSubtract(aim, origin)), _spiceK.scDist);
    _spiceK.aimPoint = vectAdd(origin, _spiceK.boresight);
    for (int f = 0; f < s.nbFacets; ++f) s.facetArray[f]->hasOutline = 0;
    const outlineResult want = plainOutline(s);
    outlineFOV();
    EXPECT_EQ(_spiceK.surfDist, want.surfDist);
    EXPECT_TRUE(vectEqual(_spiceK.aimPoint, want.aimPoint));
    hits += _spiceK.surfDist < _spiceK.scDist;
    for (int f = 0; f < s.nbFacets; ++f) {
      const facet* fa = s.facetArray[f];
      ASSERT_EQ(fa->hasOutline, want.has[f]) << f;
      if (!fa->hasOutline) continue;
      EXPECT_TRUE(vectEqual(fa->outlineSegment[0], want.seg[2 * f])) << f;
      EXPECT_TRUE(vectEqual(fa->outlineSegment[1], want.seg[2 * f + 1])) << f;
    }
  }
  EXPECT_GE(hits, 8);
  _shape = sphere.shape;
  _missionObjects[0].shape = sphere.shape;
  freeShape(&s);
}

// A second object whose frame is turned by theta about Z from object 0's
// (the demo's moonlet is turned about 95 degrees from its comet) is cut by
// the pyramid in its own frame: the same sphere, described in each turned
// frame, gets the same outline, on the edge of the field.
TEST_F(SyntheticCamera, OutlineOfAnObjectInATurnedFrame) {
  const vect centre{2, 0.64f, 0};  // straddles the field's edge at y = 0.78
  const vect sc0{10, 0, 0};
  std::vector<int> firstOutlined;
  std::vector<vect> firstSegments;
  for (const float theta : {0.0f, 30.0f, 90.0f, 95.0f}) {
    SCOPED_TRACE(theta);
    // The sphere's vertices in the turned frame: v1 = Rz(-theta) v.
    mt_test::testShape moon = mt_test::icosphere(3, 0.3f);
    for (vect& v : moon.vertices) v = rotateVecAxis(v, vect{0, 0, 1}, -theta);
    moon.derive();
    moon.rebind();
    missionObject& o = _missionObjects[1];
    o.shape = moon.shape;
    o.position = centre;
    o.angles = vect{0, 0, theta};
    o.scPos = rotateVecAxis(vectSubtract(sc0, centre), vect{0, 0, 1}, -theta);
    // Frame 1 -> object 0's frame (Rz(theta)) -> camera.
    const float c = std::cos(theta * (float)M_PI / 180), s = std::sin(theta * (float)M_PI / 180);
    const float turn[3][3] = {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) {
        o.toCamera[r][k] = 0;
        for (int m = 0; m < 3; ++m) o.toCamera[r][k] += _spiceK.bodyToCamera[r][m] * turn[m][k];
      }
    _nbMissionObjects = 2;
    outlineFOV();

    std::vector<int> outlined;
    std::vector<vect> segments;  // in object 0's frame
    for (int f = 0; f < moon.shape.nbFacets; ++f) {
      const facet* fa = moon.shape.facetArray[f];
      if (!fa->hasOutline) continue;
      outlined.push_back(f);
      for (const vect p : {fa->outlineSegment[0], fa->outlineSegment[1]}) {
        const vect q = vectAdd(centre, rotateVecAxis(p, vect{0, 0, 1}, theta));
        segments.push_back(q);
        // On the right-hand side of the field, on the sphere's near side.
        const float off = std::atan2(std::fabs(q.y), 10 - q.x);
        EXPECT_NEAR(off, 100.0f / 1024, 0.005f) << f;
        EXPECT_NEAR(norm(vectSubtract(q, centre)), 0.3f, 0.01f) << f;
        EXPECT_GT(q.x, centre.x - 0.05f) << f;
      }
    }
    EXPECT_GT(outlined.size(), 20u);
    if (theta == 0.0f) {
      firstOutlined = outlined;
      firstSegments = segments;
      continue;
    }
    EXPECT_EQ(outlined, firstOutlined);
    ASSERT_EQ(segments.size(), firstSegments.size());
    for (size_t k = 0; k < segments.size(); ++k)
      EXPECT_LT(norm(vectSubtract(segments[k], firstSegments[k])), 1e-4f) << k;
  }
}

TEST_F(SyntheticCamera, OutlineWithoutACameraDoesNothing) {
  _cameras[0] = nullptr;
  outlineFOV();
  for (int f = 0; f < _shape.nbFacets; ++f) ASSERT_EQ(_shape.facetArray[f]->hasOutline, 0);
}

// ---- Footprints ---------------------------------------------------------------------

TEST_F(SyntheticCamera, FootprintSwitches) {
  TrackBallCamera second;
  _cameras[1] = &second;
  _nbCamerasLoaded = 2;
  struct Case {
    long camera;
    bool timeSet;
    int controlsOpen;
    int showAfter;
    size_t alerts;  // total so far
  } cases[] = {
      {0, false, 0, 1, 1},  // on, no time, no movie: the alert
      {0, false, 0, 0, 1},  // off: nothing said
      {1, true, 0, 1, 1},   // on with a time set
      {1, false, 1, 0, 1},  // off
      {1, false, 1, 1, 1},  // on while the movie controls are open
      {5, false, 0, 0, 1},  // no such camera: nothing
      {-1, false, 0, 0, 1},
  };
  for (const Case& c : cases) {
    _timeSet = c.timeSet;
    _movie.controlsOpen = c.controlsOpen;
    cam->fovOffsetSet = second.fovOffsetSet = 1;
    cb_Footprint(nullptr, (void*)c.camera);
    EXPECT_EQ(dialogs.alerts.size(), c.alerts) << c.camera;
    if (c.camera == 0 || c.camera == 1) {
      EXPECT_EQ(_cameras[c.camera]->showFootprint, c.showAfter) << c.camera;
      EXPECT_EQ(cam->fovOffsetSet, 0);
      EXPECT_EQ(second.fovOffsetSet, 0);
    }
  }
  EXPECT_EQ(dialogs.alerts[0], "Footprint is ON, but will only be shown after a time has been set.");
  _cameras[1] = nullptr;
}

// ---- Real missions ------------------------------------------------------------------

class RealFieldOfView : public ::testing::TestWithParam<const scene_test::missionSpec*> {
 protected:
  void SetUp() override {
    scene_test::resetScene();
  }
  void TearDown() override {
    if (failed_c()) reset_c();
    scene_test::releaseLoadedMission();
    scene_test::resetScene();
  }
};

// Painting at the mission's reference time: the grid gives the pairwise
// result exactly, and the painted facets are seen first by a ray from the
// spacecraft to their centre (the facet hierarchy's nearest hit).
TEST_P(RealFieldOfView, PaintedFacetsMatchRaysFromTheSpacecraft) {
  const scene_test::missionSpec& m = *GetParam();
  scene_test::ScratchDir dir;
  scene_test::ScriptedDialogs dialogs;
  const std::string mk = scene_test::writeMetaKernel(dir, m.set);
  dir.write("missions/test/pkg.json", scene_test::missionJson(m, mk));
  loadMissionPackage("missions/test/pkg.json");
  ASSERT_TRUE(_isMissionLoaded);
  _camera = _cameras[0];
  char when[256];
  std::snprintf(when, sizeof when, "%s", m.time);
  ASSERT_EQ(spiceInit(when), 1);

  const detectorView d = currentDetectorView();
  std::vector<int> facets;
  std::vector<facetProjection> records;
  fovCandidates(_shape, d, _spiceK.scDir, &facets, &records);
  ASSERT_GT(facets.size(), 100u);
  EXPECT_EQ(gridVisible(records), plainVisible(records));

  for (int f = 0; f < _shape.nbFacets; ++f) _shape.facetArray[f]->hasData = 0;
  paintFOVInColor(0, vect{1, 0, 0});
  FacetBvh bvh;
  bvh.build(_shape);
  int painted = 0, paintedAndSeen = 0, seenByRay = 0;
  for (size_t a = 0; a < facets.size(); ++a) {
    const int f = facets[a];
    const vect c = _shape.facetVertexArray[f];
    const vect dir = vectSubtract(c, _Spacecraft);
    float dist = 0;
    const int hit = bvh.nearestHit(_Spacecraft, dir, &dist);
    const bool ray = hit == f || (hit >= 0 && std::fabs(dist - norm(dir)) < 1e-3f * norm(dir));
    const bool paint = _shape.facetArray[f]->hasData != 0;
    painted += paint;
    seenByRay += ray;
    paintedAndSeen += paint && ray;
  }
  std::printf("%s: %zu candidates, %d painted, %d seen by rays, %d both\n", m.body, facets.size(),
              painted, seenByRay, paintedAndSeen);
  EXPECT_GT(painted, 50);
  // What is painted is seen...
  EXPECT_GE(paintedAndSeen, 0.97 * painted);
  // ...and with pixels smaller than the facets most of what is seen is
  // painted (at whole-pixel coordinates a facet smaller than a pixel
  // collapses, and a neighbour's triangle, edges included, hides it).
  if (m.instruments[0].width > 100) {
    EXPECT_GE(paintedAndSeen, 0.6 * seenByRay);
  }
}

INSTANTIATE_TEST_SUITE_P(Missions, RealFieldOfView,
                         ::testing::Values(&scene_test::kNear, &scene_test::kHayabusa),
                         [](const ::testing::TestParamInfo<const scene_test::missionSpec*>& i) {
                           return std::string(i.param->body);
                         });

}  // namespace
