/*
 * Tests the graticule builder, the latitude/longitude map and shape rotation, on meshes written to
 * a temporary ".shb" file or read from real shape files. referenceGrid recomputes every facet's
 * meridian and parallel pieces and label points the plain way, and expectSameGrid compares
 * loadGraticule's result with it exactly, label order included. Other tests pin down which planes
 * a given spacing produces, that the latest plane crossing a facet wins, and that spacings under
 * one degree are refused. The rotation test turns a shape and back, checking that vertices,
 * centres, normals and grid pieces follow while label points and vertex normals stay put.
 */
#include "geometry/graticule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/map_coordinates.h"
#include "geometry/shape_rotation.h"
#include "shape_files.h"
#include "shape_test_support.h"
#include "support/paths.h"

using namespace shape_test;

namespace {

// A shape loaded from a mesh written as ".shb".
void loadMesh(const shape_files::mesh& m, loaded* l) {
  // The file is removed right after loading. An ASSERT in a void helper returns only from the
  // helper, so the calling test goes on even when loading failed.
  std::string path = tempPath("graticule.shb");
  shape_files::writeShb(path, m);
  load(path, l);
  std::remove(path.c_str());
  ASSERT_TRUE(isShapeLoaded(l->shape)) << l->error;
}

// The grid as written out plainly: every plane in order, the last cut kept,
// and each candidate compared with every label point kept before it.
struct grid {
  std::vector<char> hasMeridian, hasParallel;
  std::vector<vect> meridian, parallel;  // 2 per facet
  std::vector<int> labels;               // most recent first
  std::vector<vect> points;              // per facet, valid for labels
};

// Works facet by facet in index order, so any later plane overwrites an earlier cut, and a label
// candidate is checked only against labels kept at lower indices.
grid referenceGrid(const shapeModel& s) {
  grid g;
  int nf = s.nbFacets;
  g.hasMeridian.assign(nf, 0), g.hasParallel.assign(nf, 0);
  g.meridian.assign(2 * nf, vect{0, 0, 0}), g.parallel.assign(2 * nf, vect{0, 0, 0});
  g.points.assign(nf, vect{0, 0, 0});
  // A typical facet edge: a unit sphere of area about 12.57 cut into 1280 facets gives about
  // 0.099, so labels nearer than about 0.198 to an earlier one are dropped.
  float size = std::sqrt(s.totalArea / nf);
  // The spacing is truncated, so 29.9 gives 29-degree steps.
  int d = (int)s.graticuleRes;
  vect o = {0, 0, 0};
  for (int i = 0; i < nf; i++) {
    const int* v = s.facetArray[i]->vertexIndices;
    vect q1 = s.vertexArray[v[0]], q2 = s.vertexArray[v[1]], q3 = s.vertexArray[v[2]];
    auto cut = [&](vect n, std::vector<char>& has, std::vector<vect>& seg) {
      // The two returned points come from an array freed below with delete[]. Equal ends mean the
      // plane misses the facet.
      vect* e = trianglePlaneIntersection(q1, q2, q3, o, n);
      if (!vectEqual(e[0], e[1])) {
        has[i] = 1;
        // Both ends are pushed 1.001 times farther from the origin, which is why the sphere test
        // expects lengths near 1.001.
        seg[2 * i] = vectMult(e[0], 1.001f);
        seg[2 * i + 1] = vectMult(e[1], 1.001f);
      }
      delete[] e;
    };
    // Each plane contains the z axis and holds meridians 180 - L and -L. With d = 30, L runs 0 to
    // 150 (six planes, twelve meridians). d = 180 leaves only L = 0, and d = 181 leaves no plane
    // at all.
    for (int L = 0; L <= 180 - d; L += d)
      cut(vectDefine((float)-std::sin(L * 3.141592 / 180), (float)-std::cos(L * 3.141592 / 180), 0),
          g.hasMeridian, g.meridian);
    // Parallels exist only for spacings up to 90, so 120 and 180 give none.
    if (90 - d >= 0) {
      // The plane's normal is tilted by p towards the facet's centre longitude lc. At that
      // longitude the plane passes through latitude p (the dot product works out to sin(lat - p)),
      // so it stands in for the parallel near the facet.
      double lc = vect2sph(s.facetVertexArray[i]).lon * 3.141592 / 180;
      auto parallelAt = [&](int p) {
        double r = p * 3.141592 / 180;
        cut(vectDefine((float)(-std::sin(r) * std::cos(lc)), (float)(-std::sin(r) * std::sin(lc)),
                       (float)std::cos(r)),
            g.hasParallel, g.parallel);
      };
      // Order is 0, d, ..., 90 - d, then -d down to d - 90. With d = 25 that is 0, 25, 50, -25,
      // -50. A facet crossed by 0 and -30 therefore keeps -30.
      for (int p = 0; p <= 90 - d; p += d) parallelAt(p);
      for (int p = -d; p >= d - 90; p -= d) parallelAt(p);
    }
    // Where the two piece lines meet: t = ((M0 - P0) x dM) . (dP x dM) / |dP x dM|^2. Only t in
    // [0, 1) is taken, which keeps the point on the parallel piece; the meridian piece's own range
    // is not checked.
    if (g.hasParallel[i] && g.hasMeridian[i]) {
      vect P0 = g.parallel[2 * i], dP = vectSubtract(g.parallel[2 * i + 1], P0);
      vect M0 = g.meridian[2 * i], dM = vectSubtract(g.meridian[2 * i + 1], M0);
      vect a = cross(dP, dM);
      float t = dot(cross(vectSubtract(M0, P0), dM), a) / dot(a, a);
      if (t >= 0 && t < 1) {
        vect X = vectAdd(P0, vectMult(dP, t));
        bool close = false;
        // Every label kept so far is checked, and once one is close the result stays true.
        for (int k : g.labels) close = close || norm(vectSubtract(g.points[k], X)) < 2 * size;
        if (!close) {
          g.points[i] = X;
          // Inserting at the front gives the newest-first order that the shape's label list is
          // compared against.
          g.labels.insert(g.labels.begin(), i);
        }
      }
    }
  }
  return g;
}

// Follows the next links from the head, so the result is in list order.
std::vector<int> labelsOf(const shapeModel& s) {
  std::vector<int> v;
  for (const cell* c = s.graticulePoints; c; c = c->next) v.push_back(c->value);
  return v;
}

// Counts per-facet mismatches in the flags, plus, where the built facet has a piece, any endpoint
// that is not exactly equal. It then requires the same label sequence and the same points for
// those labels.
void expectSameGrid(const shapeModel& s, const grid& g) {
  int differences = 0;
  for (int i = 0; i < s.nbFacets; i++) {
    const facet* f = s.facetArray[i];
    differences += f->hasMeridian != (bool)g.hasMeridian[i] || f->hasParallel != (bool)g.hasParallel[i];
    if (f->hasMeridian)
      differences += !vectEqual(f->meridianSegment[0], g.meridian[2 * i]) ||
                     !vectEqual(f->meridianSegment[1], g.meridian[2 * i + 1]);
    if (f->hasParallel)
      differences += !vectEqual(f->parallelSegment[0], g.parallel[2 * i]) ||
                     !vectEqual(f->parallelSegment[1], g.parallel[2 * i + 1]);
  }
  EXPECT_EQ(differences, 0);
  std::vector<int> labels = labelsOf(s);
  EXPECT_EQ(labels, g.labels);
  for (int k : labels) EXPECT_TRUE(vectEqual(s.facetArray[k]->graticulePoint, g.points[k])) << k;
}

// Column 0 is latitude and column 1 longitude. The vertex at the origin (index 2) comes out with a
// NaN latitude and a longitude of 0.
TEST(MapCoordinates, BuildMap) {
  shape_files::mesh m;
  m.vertices = {{0, 0, 2}, {-1, 0, 0}, {0, 0, 0}, {0, -1, 0}, {1, 1, 0}, {1, 0, -1}};
  m.triangles = {0, 1, 3, 3, 4, 5};
  loaded l;
  loadMesh(m, &l);
  buildMap(&l.shape);
  float(*ll)[2] = l.shape.latLonArray;
  ASSERT_NE(ll, nullptr);
  EXPECT_NEAR(ll[0][0], 90.00002f, 1e-5f);
  EXPECT_EQ(ll[0][1], 0);
  EXPECT_NEAR(ll[1][1], 180.00005f, 1e-5f);
  EXPECT_EQ(ll[1][0], 0);
  EXPECT_TRUE(std::isnan(ll[2][0]));
  EXPECT_EQ(ll[2][1], 0);
  EXPECT_NEAR(ll[3][1], -90.00002f, 1e-5f);
  EXPECT_NEAR(ll[4][1], 45, 1e-4f);
  EXPECT_NEAR(ll[5][0], -45, 1e-4f);
  buildMap(&l.shape);  // again: the earlier array is replaced, not leaked
  EXPECT_NEAR(l.shape.latLonArray[0][0], 90.00002f, 1e-5f);
}

// A geodesic sphere turned off its icosahedron's symmetry planes, so that no
// edge lies in a grid plane.
shape_files::mesh tiltedSphere(int n) {
  shape_files::mesh m = shape_files::geodesicSphere(n, 1, 0);
  for (vect& v : m.vertices)
    v = rotateVecAxis(rotateVecAxis(v, vectDefine(0, 0, 1), 7), vectDefine(1, 0, 0), 3);
  return m;
}

// A sphere's grid: meridians every 30 degrees, parallels at 0, +-30, +-60,
// and one label at each of the 12 x 5 crossings.
TEST(Graticule, SphereAtDefaultSpacing) {
  loaded l;
  loadMesh(tiltedSphere(24), &l);
  shapeModel& s = l.shape;
  testing::internal::CaptureStdout();
  // At the default spacing the expected grid has meridians every 30 degrees and parallels at
  // multiples of 30 up to 60.
  ASSERT_TRUE(loadGraticule(&s));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(s.isGraticuleLoaded, 1);
  int meridians = 0, parallels = 0;
  for (int i = 0; i < s.nbFacets; i++) {
    const facet* f = s.facetArray[i];
    if (f->hasMeridian) {
      meridians++;
      for (vect e : f->meridianSegment) {
        float lon = vect2sph(e).lon;
        // Meridians lie exactly in their planes, so longitude is held to 0.01. Parallels are
        // tilted planes, so latitude gets 0.5.
        EXPECT_NEAR(std::remainder(lon, 30.0f), 0, 1e-2f) << lon;
        EXPECT_NEAR(norm(e), 1.001f, 2e-3f);
      }
    }
    if (f->hasParallel) {
      parallels++;
      for (vect e : f->parallelSegment) {
        float lat = vect2sph(e).lat;
        EXPECT_NEAR(std::remainder(lat, 30.0f), 0, 0.5f) << lat;
        // No parallel lies past 60, because p stops at 90 - d.
        EXPECT_LT(std::fabs(lat), 61);
      }
    }
  }
  EXPECT_GT(meridians, 100);
  EXPECT_GT(parallels, 100);
  std::vector<int> labels = labelsOf(s);
  // The builder prints exactly one line, carrying the label count.
  EXPECT_EQ(out, "Calculated " + std::to_string(labels.size()) + " graticule points\n");
  std::vector<int> crossings(12 * 5, 0);
  for (int k : labels) {
    sphVect p = vect2sph(s.facetArray[k]->graticulePoint);
    int lon = (int)std::lround(p.lon / 30) % 12, lat = (int)std::lround(p.lat / 30) + 2;
    EXPECT_NEAR(p.lon, std::lround(p.lon / 30) * 30.0f, 0.05f);
    EXPECT_NEAR(p.lat, (lat - 2) * 30.0f, 0.5f);
    ASSERT_TRUE(lat >= 0 && lat < 5) << p.lat;
    crossings[lat * 12 + lon]++;
  }
  // The 2 * size distance rule must leave exactly one label at each of the 60 crossings, even
  // though several neighbouring facets could offer one.
  for (int c = 0; c < 60; c++) EXPECT_EQ(crossings[c], 1) << "crossing " << c;
  expectSameGrid(s, referenceGrid(s));
  // Rebuilding gives the same grid.
  testing::internal::CaptureStdout();
  loadGraticule(&s);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(labelsOf(s), labels);
}

// Spacings: which meridians (longitudes of the pieces' ends) and parallels
// come out.
TEST(Graticule, Spacings) {
  loaded l;
  loadMesh(tiltedSphere(24), &l);
  shapeModel& s = l.shape;
  struct spacing {
    float res;
    std::vector<int> meridians;  // longitudes 0..359
    std::vector<int> parallels;
    bool labels;
  };
  // Planes L = 0, 25, ..., 150 (while L <= 180 - d): meridians 180 - L and -L.
  std::vector<int> m25 = {0, 30, 55, 80, 105, 130, 155, 180, 210, 235, 260, 285, 310, 335};
  // Worked example for 29.9: d = 29 gives planes L = 0, 29, ..., 145, meridians 180 - L = 180,
  // 151, 122, 93, 64, 35 and -L as 0, 331, 302, 273, 244, 215. Labels need both meridians and
  // parallels, so 120 and above give none.
  const spacing cases[] = {
      {25, m25, {-50, -25, 0, 25, 50}, true},
      {90, {0, 90, 180, 270}, {0}, true},
      {29.9f, {0, 35, 64, 93, 122, 151, 180, 215, 244, 273, 302, 331}, {-58, -29, 0, 29, 58}, true},
      {120, {0, 180}, {}, false},
      {180, {0, 180}, {}, false},
      {181, {}, {}, false},
  };
  for (const spacing& c : cases) {
    SCOPED_TRACE(c.res);
    s.graticuleRes = c.res;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(loadGraticule(&s));
    testing::internal::GetCapturedStdout();
    std::vector<int> mer(360, 0), par(181, 0);
    for (int i = 0; i < s.nbFacets; i++) {
      const facet* f = s.facetArray[i];
      if (f->hasMeridian) {
        // The sum of the two ends points towards the piece's middle, so its longitude identifies
        // the meridian.
        float lon = vect2sph(vectAdd(f->meridianSegment[0], f->meridianSegment[1])).lon;
        mer[(int)std::lround(lon) % 360] = 1;
      }
      if (f->hasParallel) {
        float lat = vect2sph(vectAdd(f->parallelSegment[0], f->parallelSegment[1])).lat;
        par[(int)std::lround(lat) + 90] = 1;
      }
    }
    std::vector<int> gotM, gotP;
    for (int x = 0; x < 360; x++)
      if (mer[x]) gotM.push_back(x);
    for (int x = 0; x <= 180; x++)
      if (par[x]) gotP.push_back(x - 90);
    EXPECT_EQ(gotM, c.meridians);
    EXPECT_EQ(gotP, c.parallels);
    EXPECT_EQ(s.graticulePoints != nullptr, c.labels);
  }
}

// Two planes across one facet: the later one wins.
TEST(Graticule, LastPlaneWins) {
  shape_files::mesh m;
  // A large facet spanning longitudes about 10..80 and latitudes about -40..10.
  auto at = [](float lat, float lon) { return sph2vect(sphVect{lat, lon, 1}); };
  m.vertices = {at(-40, 10), at(-40, 80), at(10, 45)};
  m.triangles = {0, 1, 2};
  loaded l;
  loadMesh(m, &l);
  testing::internal::CaptureStdout();
  loadGraticule(&l.shape);
  testing::internal::GetCapturedStdout();
  const facet* f = l.shape.facetArray[0];
  ASSERT_TRUE(f->hasMeridian && f->hasParallel);
  // Planes L = 120 (meridian 60) and L = 150 (meridian 30): L = 150 is later.
  EXPECT_NEAR(vect2sph(f->meridianSegment[0]).lon, 30, 1e-3f);
  EXPECT_NEAR(vect2sph(f->meridianSegment[1]).lon, 30, 1e-3f);
  // Latitudes 0 and -30 cross it: -30 comes later.
  EXPECT_NEAR(vect2sph(vectAdd(f->parallelSegment[0], f->parallelSegment[1])).lat, -30, 3);
}

// Zero, negative, sub-degree and NaN spacings are all refused with the same message, and the
// graticule stays marked as not loaded.
TEST(Graticule, RefusesSpacingBelowOneDegree) {
  loaded l;
  loadMesh(shape_files::tetrahedron(), &l);
  shapeModel& s = l.shape;
  for (float res : {0.0f, -5.0f, 0.5f, NAN}) {
    s.graticuleRes = res;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(loadGraticule(&s));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Graticule spacing must be at least 1 degree"), std::string::npos);
    EXPECT_EQ(s.isGraticuleLoaded, 0);
  }
}

// Exact agreement with the plain build at a coarse and a fine spacing, on two real bodies.
TEST(Graticule, SameAsPlainVersionOnRealShapes) {
  for (const char* file : {"itokawa_32.obj", "67P_lowres.obj"}) {
    loaded l;
    load(mt_test::dataPath(std::string("shapes/") + file), &l);
    ASSERT_TRUE(isShapeLoaded(l.shape)) << l.error;
    for (float res : {30.0f, 7.0f}) {
      SCOPED_TRACE(std::string(file) + " " + std::to_string(res));
      l.shape.graticuleRes = res;
      testing::internal::CaptureStdout();
      loadGraticule(&l.shape);
      testing::internal::GetCapturedStdout();
      expectSameGrid(l.shape, referenceGrid(l.shape));
    }
  }
}

TEST(ShapeRotation, TurnAndBack) {
  loaded l;
  loadMesh(shape_files::geodesicSphere(6, 2, 0.2f), &l);
  shapeModel& s = l.shape;
  testing::internal::CaptureStdout();
  loadGraticule(&s);
  testing::internal::GetCapturedStdout();
  std::vector<vect> v(s.vertexArray, s.vertexArray + s.nbVertices);
  std::vector<vect> c(s.facetVertexArray, s.facetVertexArray + s.nbFacets);
  std::vector<vect> n(s.normArray, s.normArray + s.nbFacets);
  std::vector<vect> vn(s.vnormArray, s.vnormArray + s.nbVertices);
  // The head of the label list, the most recently added label.
  int label = s.graticulePoints->value;
  vect point = s.facetArray[label]->graticulePoint;
  vect mer = s.facetArray[label]->meridianSegment[0];

  rotateShape(&s, vectDefine(0, 0, 1), 90);
  // A 90-degree turn about z maps (x, y) to (-y, x).
  EXPECT_NEAR(s.vertexArray[0].x, -v[0].y, 1e-5f);
  EXPECT_NEAR(s.vertexArray[0].y, v[0].x, 1e-5f);
  EXPECT_NEAR(s.facetArray[label]->meridianSegment[0].y, mer.x, 1e-5f);
  // Grid pieces turn with the shape, but label points and vertex normals are left as they were.
  EXPECT_TRUE(vectEqual(s.facetArray[label]->graticulePoint, point));  // label points stay
  for (int i = 0; i < s.nbVertices; i++) EXPECT_TRUE(vectEqual(s.vnormArray[i], vn[i]));

  // The +33 and -33 turns cancel, -90 undoes the first turn and 360 is a full turn, so every array
  // should return within float rounding.
  rotateShape(&s, vectDefine(0.6f, 0, 0.8f), 33);
  rotateShape(&s, vectDefine(0.6f, 0, 0.8f), -33);
  rotateShape(&s, vectDefine(0, 0, 1), -90);
  rotateShape(&s, vectDefine(1, 0, 0), 360);
  for (int i = 0; i < s.nbVertices; i++) {
    EXPECT_NEAR(s.vertexArray[i].x, v[i].x, 2e-5f);
    EXPECT_NEAR(s.vertexArray[i].y, v[i].y, 2e-5f);
    EXPECT_NEAR(s.vertexArray[i].z, v[i].z, 2e-5f);
  }
  for (int i = 0; i < s.nbFacets; i++) {
    EXPECT_NEAR(norm(vectSubtract(s.facetVertexArray[i], c[i])), 0, 3e-5f);
    EXPECT_NEAR(norm(vectSubtract(s.normArray[i], n[i])), 0, 3e-5f);
  }
  EXPECT_NEAR(norm(vectSubtract(s.facetArray[label]->meridianSegment[0], mer)), 0, 3e-5f);
}

}  // namespace
