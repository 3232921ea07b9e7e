#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "geometry/facet_bvh.h"
#include "geometry/shapes.h"
#include "shape_test_support.h"
#include "geometry/vectors.h"
#include "support/paths.h"

namespace {

// A triangle mesh with the normals the shape loader gives its facets.
struct Mesh {
  std::vector<vect> vertices;
  std::vector<int> indices;
  std::vector<vect> normals;
  int facets() const { return (int)normals.size(); }
};

void addNormals(Mesh& m) {
  m.normals.clear();
  for (size_t f = 0; f < m.indices.size() / 3; ++f) {
    vect p0 = m.vertices[(size_t)m.indices[3 * f]], p1 = m.vertices[(size_t)m.indices[3 * f + 1]],
         p2 = m.vertices[(size_t)m.indices[3 * f + 2]];
    m.normals.push_back(normalize(cross(vectSubtract(p1, p0), vectSubtract(p2, p0))));
  }
}

// Cuts every facet into four at its edge midpoints (corner order kept).
void subdivide(Mesh& m) {
  std::vector<int> out;
  out.reserve(m.indices.size() * 4);
  for (size_t f = 0; f < m.indices.size() / 3; ++f) {
    const int a = m.indices[3 * f], b = m.indices[3 * f + 1], c = m.indices[3 * f + 2];
    auto mid = [&](int i, int j) {
      m.vertices.push_back(vectMult(vectAdd(m.vertices[(size_t)i], m.vertices[(size_t)j]), 0.5f));
      return (int)m.vertices.size() - 1;
    };
    const int ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
    out.insert(out.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
  }
  m.indices.swap(out);
  addNormals(m);
}

// A real shape through the project's reader, as plain arrays.
Mesh readShape(const std::string& path) {
  Mesh m;
  shape_test::loaded l;
  shape_test::load(path, &l);
  const shapeModel& s = l.shape;
  if (!isShapeLoaded(s)) return m;
  m.vertices.assign(s.vertexArray, s.vertexArray + s.nbVertices);
  for (int f = 0; f < s.nbFacets; ++f)
    m.indices.insert(m.indices.end(), s.facetArray[f]->vertexIndices, s.facetArray[f]->vertexIndices + 3);
  m.normals.assign(s.normArray, s.normArray + s.nbFacets);
  return m;
}

// The plain scan: every facet in order, the first hit kept, a later one
// replacing it only when strictly nearer.
int bruteNearest(const Mesh& m, vect origin, vect dir, float* dist) {
  int kept = -1;
  float keptDist = 0;
  for (int f = 0; f < m.facets(); ++f) {
    rayHit h = testIntersection(origin, dir, m.vertices[(size_t)m.indices[3 * f]],
                                m.vertices[(size_t)m.indices[3 * f + 1]],
                                m.vertices[(size_t)m.indices[3 * f + 2]], m.normals[(size_t)f]);
    if (!h.hit) continue;
    float d = norm(vectSubtract(h.point, origin));
    if (kept < 0 || d < keptDist) {
      kept = f;
      keptDist = d;
    }
  }
  *dist = keptDist;
  return kept;
}

// Rays from around the body towards points near it, some from inside.
void compareOnRandomRays(const Mesh& m, int count, unsigned seed) {
  FacetBvh bvh;
  bvh.build(m.vertices.data(), (int)m.vertices.size(), m.indices.data(), m.normals.data(), m.facets());
  float radius = 0;
  for (vect v : m.vertices) radius = std::max(radius, norm(v));
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  int hits = 0;
  for (int i = 0; i < count; ++i) {
    float far = (i % 5 == 0) ? 0.3f : (i % 5 == 1 ? 50.0f : 3.0f);
    vect origin = vectMult(normalize(vectDefine(u(rng), u(rng), u(rng))), radius * far);
    vect target = vectMult(vectDefine(u(rng), u(rng), u(rng)), radius * 0.8f);
    vect dir = vectSubtract(target, origin);
    if (i % 7 == 0) dir = normalize(dir);
    float bd = -1, fd = -1;
    int b = bruteNearest(m, origin, dir, &bd);
    int f = bvh.nearestHit(origin, dir, &fd);
    ASSERT_EQ(f, b) << "ray " << i;
    if (b >= 0) {
      ASSERT_EQ(fd, bd) << "ray " << i;
      ++hits;
    }
  }
  EXPECT_GT(hits, count / 4);  // the rays do meet the body
}

}  // namespace

TEST(FacetBvh, SameNearestFacetAsTheScanOnRealShapes) {
  for (const char* name : {"itokawa_8.obj", "psyche.obj", "bennu.obj", "itokawa_32.obj", "hermione_damit.shape"}) {
    Mesh m = readShape(mt_test::dataPath(std::string("shapes/") + name));
    ASSERT_GT(m.facets(), 0) << name;
    SCOPED_TRACE(name);
    compareOnRandomRays(m, 1500, 12345u);
  }
}

// A shape of a million facets: its build shares the passes over the facets
// and the top of the tree among threads; the queries still give the scan's
// answers.
TEST(FacetBvh, SameNearestFacetAsTheScanOnAMillionFacets) {
  Mesh m = readShape(mt_test::dataPath("shapes/67P_lowres.obj"));
  ASSERT_GT(m.facets(), 0);
  subdivide(m);
  subdivide(m);
  ASSERT_GT(m.facets(), 1000000);
  compareOnRandomRays(m, 60, 777u);
}

// Facets that never hit (a zero or NaN normal) are left out of the boxes;
// the others keep their numbers and the answers stay the scan's.
TEST(FacetBvh, SameNearestFacetAsTheScanWithFacetsLeftOut) {
  Mesh m = readShape(mt_test::dataPath("shapes/itokawa_8.obj"));
  ASSERT_GT(m.facets(), 0);
  for (int f = 0; f < m.facets(); ++f) {
    if (f % 7 == 3) m.normals[(size_t)f] = vectDefine(0, 0, 0);
    if (f % 11 == 5) m.normals[(size_t)f].x = NAN;
  }
  compareOnRandomRays(m, 1500, 4242u);
}

TEST(FacetBvh, EqualDistancesKeepTheLowerFacet) {
  // The same triangle twice, and a ray through its middle: both hit at the
  // same distance, the first one counts, as in the scan.
  Mesh m;
  m.vertices = {vectDefine(1, -1, -1), vectDefine(1, 1, -1), vectDefine(1, 0, 1)};
  for (int copy = 0; copy < 7; ++copy) m.indices.insert(m.indices.end(), {0, 1, 2});
  addNormals(m);
  FacetBvh bvh;
  bvh.build(m.vertices.data(), 3, m.indices.data(), m.normals.data(), m.facets());
  float d = 0;
  EXPECT_EQ(bvh.nearestHit(vectDefine(10, 0, 0), vectDefine(-1, 0, 0), &d), 0);
  EXPECT_FLOAT_EQ(d, 9.0f);
}

TEST(FacetBvh, DegenerateInput) {
  FacetBvh empty;
  empty.build(nullptr, 0, nullptr, nullptr, 0);
  EXPECT_EQ(empty.nearestHit(vectDefine(10, 0, 0), vectDefine(-1, 0, 0), nullptr), -1);

  // Reversed facet (never hits), a facet with bad indices (left out), a
  // zero-area facet (NaN normal, left out), a facet with an infinite corner
  // (tested for every ray).
  Mesh m;
  m.vertices = {vectDefine(1, -1, -1), vectDefine(1, 1, -1), vectDefine(1, 0, 1), vectDefine(INFINITY, 0, 0),
                vectDefine(0, 1, 0), vectDefine(0, 0, 1)};
  m.indices = {0, 2, 1, 0, 1, 9, 0, 0, 1, 3, 4, 5};
  m.normals = {vectDefine(-1, 0, 0), vectDefine(1, 0, 0), normalize(vectDefine(0, 0, 0)), vectDefine(1, 0, 0)};
  FacetBvh bvh;
  bvh.build(m.vertices.data(), 6, m.indices.data(), m.normals.data(), 4);
  EXPECT_EQ(bvh.alwaysTestedCount(), 1);
  EXPECT_EQ(bvh.nearestHit(vectDefine(10, 0, 0), vectDefine(-1, 0, 0), nullptr), -1);
}

TEST(FacetBvh, HitBehindTheOriginAsTheTestAcceptsIt) {
  // The first vertex lies ahead of the ray's origin, but the plane is met
  // behind it: testIntersection still reports that point, so must the index.
  Mesh m;
  m.vertices = {vectDefine(2, 0, 3), vectDefine(2, 3, -3), vectDefine(2, -3, -3)};
  m.indices = {0, 2, 1};
  addNormals(m);
  vect origin = vectDefine(1, 0, 0), dir = vectDefine(-1, 0, 0.9f);
  float bd, fd;
  int b = bruteNearest(m, origin, dir, &bd);
  FacetBvh bvh;
  bvh.build(m.vertices.data(), 3, m.indices.data(), m.normals.data(), 1);
  ASSERT_EQ(b, 0);  // the scan does count it
  EXPECT_EQ(bvh.nearestHit(origin, dir, &fd), 0);
  EXPECT_EQ(fd, bd);
}
