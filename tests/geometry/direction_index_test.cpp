// The direction index answers exactly as the test of every facet.
#include "geometry/direction_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/shapes.h"
#include "support/paths.h"
#include "support/test_shapes.h"

namespace {

// Every facet tried: the crossing farthest from the origin, the smallest
// index among equal distances.
int plainOutermostHit(const shapeModel& s, vect d) {
  int best = -1;
  float farthest = 0;
  for (int f = 0; f < s.nbFacets; f++) {
    const int* v = s.facetArray[f]->vertexIndices;
    const vect p1 = s.vertexArray[v[0]], p2 = s.vertexArray[v[1]], p3 = s.vertexArray[v[2]];
    if (!centreRayHit(d, p1, p2, p3, s.normArray[f])) continue;
    const vect n = s.normArray[f];
    const float t = norm(vectMult(d, dot(p1, n) / dot(n, d)));
    if (best < 0 || t > farthest) {
      best = f;
      farthest = t;
    }
  }
  return best;
}

std::vector<int> plainWithin(const shapeModel& s, vect d, float radius) {
  std::vector<int> out;
  for (int f = 0; f < s.nbFacets; f++)
    if (angleV(s.facetVertexArray[f], d) <= radius) out.push_back(f);
  return out;
}

// Directions: a spiral over the sphere, the poles, and the corners and
// centres of facets (rays along edges and corners are the hard cases).
std::vector<vect> directions(const shapeModel& s) {
  std::vector<vect> ds;
  for (int i = 0; i < 400; i++) {
    float z = 1.0f - 2.0f * ((float)i + 0.5f) / 400.0f, a = 2.39996f * (float)i;
    float rho = std::sqrt(1 - z * z);
    ds.push_back(vectDefine(rho * std::cos(a), rho * std::sin(a), z));
  }
  ds.push_back(vectDefine(0, 0, 1));
  ds.push_back(vectDefine(0, 0, -1));
  ds.push_back(vectDefine(1, 0, 0));
  for (int v = 0; v < s.nbVertices; v += 37) ds.push_back(normalize(s.vertexArray[v]));
  for (int f = 0; f < s.nbFacets; f += 53) ds.push_back(normalize(s.facetVertexArray[f]));
  return ds;
}

TEST(DirectionIndex, SameAnswersAsEveryFacet) {
  for (float lump : {0.0f, 0.15f}) {
    mt_test::testShape t = mt_test::icosphere(4, 2.0f);
    if (lump > 0) mt_test::perturb(t, lump);
    const shapeModel& s = t.shape;
    facetDirectionIndex index(s), scan(s, 1);
    int hits = 0;
    std::vector<int> got;
    for (vect d : directions(s)) {
      int expected = plainOutermostHit(s, d);
      hits += expected >= 0;
      ASSERT_EQ(index.outermostFacetHit(d), expected) << d.x << " " << d.y << " " << d.z;
      ASSERT_EQ(scan.outermostFacetHit(d), expected);
      for (float radius : {0.5f, 3.0f, 20.0f, 95.0f, 180.0f}) {
        index.facetsWithin(d, radius, got);
        ASSERT_EQ(got, plainWithin(s, d, radius)) << radius;
      }
    }
    EXPECT_GT(hits, 300);  // the spiral's rays meet the surface
  }
}

TEST(DirectionIndex, FlatAndInwardFacetsNeverHit) {
  // One facet facing the origin, one facing away: only the second is met.
  mt_test::testShape t = mt_test::makeShape(
      {{1, -1, -1}, {1, 1, -1}, {1, 0, 1}, {2, -1, -1}, {2, 0, 1}, {2, 1, -1}}, {{0, 2, 1}, {3, 5, 4}});
  facetDirectionIndex index(t.shape);
  EXPECT_EQ(index.outermostFacetHit(vectDefine(1, 0, 0)), plainOutermostHit(t.shape, vectDefine(1, 0, 0)));
  EXPECT_EQ(index.outermostFacetHit(vectDefine(-1, 0, 0)), -1);
}

TEST(DirectionIndex, RealShapes) {
  for (const char* name : {"shapes/itokawa_16.obj", "shapes/67P_lowres.obj"}) {
    testing::internal::CaptureStdout();
    shapeModel s = loadShape(mt_test::dataPath(name).c_str());
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(isShapeLoaded(s)) << name;
    facetDirectionIndex index(s);
    std::vector<int> got;
    std::vector<vect> ds = directions(s);
    for (size_t q = 0; q < ds.size(); q += 7) {
      vect d = ds[q];
      ASSERT_EQ(index.outermostFacetHit(d), plainOutermostHit(s, d)) << name << " " << q;
      index.facetsWithin(d, 4.0f, got);
      ASSERT_EQ(got, plainWithin(s, d, 4.0f)) << name << " " << q;
    }
    freeShape(&s);
  }
}

// The comet's centre lies in the neck between its two lobes: a ray from it
// towards latitude 40, longitude 0 leaves the small lobe, crosses the gap and
// leaves the big one. The surface seen from outside is the last crossing.
TEST(DirectionIndex, OnAConcaveBodyTheOutermostCrossingWins) {
  testing::internal::CaptureStdout();
  shapeModel s = loadShape(mt_test::dataPath("shapes/67P_lowres.obj").c_str());
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(isShapeLoaded(s));
  const vect d = vectDefine(std::cos(40 * 3.141592f / 180), 0, std::sin(40 * 3.141592f / 180));
  int crossings = 0;
  for (int f = 0; f < s.nbFacets; f++) {
    const int* v = s.facetArray[f]->vertexIndices;
    crossings += centreRayHit(d, s.vertexArray[v[0]], s.vertexArray[v[1]], s.vertexArray[v[2]],
                              s.normArray[f]);
  }
  EXPECT_GE(crossings, 2);
  for (int expected : {1 << 30, 1}) {  // indexed, and the plain scan
    facetDirectionIndex index(s, expected);
    const int f = index.outermostFacetHit(d);
    ASSERT_GE(f, 0);
    EXPECT_EQ(f, plainOutermostHit(s, d));
    EXPECT_NEAR(norm(s.facetVertexArray[f]), 0.770, 0.02);
  }
  freeShape(&s);
}

}  // namespace
