// The direction index answers exactly as the test of every facet.
#include "geometry/direction_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/shapes.h"
#include "support/paths.h"
#include "support/test_shapes.h"

namespace {

int plainFirstHit(const shapeModel& s, vect d) {
  for (int f = 0; f < s.nbFacets; f++) {
    const int* v = s.facetArray[f]->vertexIndices;
    if (centreRayHit(d, s.vertexArray[v[0]], s.vertexArray[v[1]], s.vertexArray[v[2]], s.normArray[f]))
      return f;
  }
  return -1;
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
      int expected = plainFirstHit(s, d);
      hits += expected >= 0;
      ASSERT_EQ(index.firstFacetHit(d), expected) << d.x << " " << d.y << " " << d.z;
      ASSERT_EQ(scan.firstFacetHit(d), expected);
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
  EXPECT_EQ(index.firstFacetHit(vectDefine(1, 0, 0)), plainFirstHit(t.shape, vectDefine(1, 0, 0)));
  EXPECT_EQ(index.firstFacetHit(vectDefine(-1, 0, 0)), -1);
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
      ASSERT_EQ(index.firstFacetHit(d), plainFirstHit(s, d)) << name << " " << q;
      index.facetsWithin(d, 4.0f, got);
      ASSERT_EQ(got, plainWithin(s, d, 4.0f)) << name << " " << q;
    }
    freeShape(&s);
  }
}

}  // namespace
