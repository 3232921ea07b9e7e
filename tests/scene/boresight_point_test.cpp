// The boresight's surface point: the nearest facet hit nearer than the
// starting distance, the earlier facet winning a tie, compared with a plain
// single pass over the facets.
#include "scene/boresight_point.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "geometry/shape_files.h"
#include "geometry/shapes.h"
#include "scene/shape_hierarchy.h"
#include "support/paths.h"
#include "support/scene_fixtures.h"
#include "support/temp_dir.h"
#include "support/test_shapes.h"

namespace {


TEST(BoresightPoint, NearSideOfTheBodyWinsOverTheFarSide) {
  mt_test::testShape body = mt_test::icosphere(3, 1.0f);
  const shapeModel& s = body.shape;
  vect origin = vectDefine(10, 0.05f, 0.03f);
  vect dir = vectDefine(-10, 0, 0);  // scaled like the program's boresight
  vect point = vectAdd(origin, dir);
  float dist = norm(dir);
  int facetIndex = nearestFacetHit(s, origin, dir, &point, &dist);
  ASSERT_GE(facetIndex, 0);
  EXPECT_GT(point.x, 0.9f);  // the side facing the spacecraft
  EXPECT_NEAR(dist, 10.0f - point.x, 1e-4f);
}

TEST(BoresightPoint, AMissKeepsTheCentreDistanceAndPoint) {
  mt_test::testShape body = mt_test::icosphere(3, 1.0f);
  const shapeModel& s = body.shape;
  vect origin = vectDefine(10, 0, 0);
  vect dir = vectDefine(0, 10, 0);
  vect point = vectAdd(origin, dir);
  float dist = 10.0f;
  EXPECT_EQ(nearestFacetHit(s, origin, dir, &point, &dist), -1);
  EXPECT_EQ(dist, 10.0f);
  EXPECT_TRUE(vectEqual(point, vectDefine(10, 10, 0)));
}

TEST(BoresightPoint, AHitBeyondTheStartingDistanceDoesNotCount) {
  mt_test::testShape body = mt_test::icosphere(3, 1.0f);
  const shapeModel& s = body.shape;
  vect origin = vectDefine(10, 0, 0);
  vect dir = vectDefine(-1, 0, 0);
  vect point = vectDefine(0, 0, 0);
  float dist = 5.0f;  // the surface lies 9 km away
  EXPECT_EQ(nearestFacetHit(s, origin, dir, &point, &dist), -1);
  EXPECT_EQ(dist, 5.0f);
}

TEST(BoresightPoint, EmptyAndBrokenShapesAreSafe) {
  shapeModel empty{};
  vect point = vectDefine(1, 2, 3);
  float dist = 4.0f;
  EXPECT_EQ(nearestFacetHit(empty, vectDefine(10, 0, 0), vectDefine(-1, 0, 0), &point, &dist), -1);
  shapeModel broken = scene_test::makeShape({{1, -1, -1}, {1, 1, -1}, {1, 0, 1}}, {{0, 1, 2}});
  broken.facetArray[0]->vertexIndices[2] = 7;  // beyond the vertices
  EXPECT_EQ(nearestFacetHit(broken, vectDefine(10, 0, 0), vectDefine(-10, 0, 0), &point, &dist), -1);
}

// Two copies of one facet at the two ends of a large shape (searched on
// different threads): the ray meets both at the same distance and the earlier
// one must win, as in a single pass.
TEST(BoresightPoint, AnEqualDistanceKeepsTheEarlierFacetAcrossThreads) {
  std::vector<vect> v = {{1, -1, -1}, {1, 1, -1}, {1, 0, 1}};
  std::vector<std::vector<int>> f;
  f.push_back({0, 1, 2});
  // Padding facets that the ray misses (far off the ray, facing outwards).
  for (int k = 0; k < 60000; k++) {
    int b = (int)v.size();
    float y = 100.0f + (float)k;
    v.push_back(vectDefine(1, y - 0.5f, -0.5f));
    v.push_back(vectDefine(1, y + 0.5f, -0.5f));
    v.push_back(vectDefine(1, y, 0.5f));
    f.push_back({b, b + 1, b + 2});
  }
  f.push_back({0, 1, 2});
  shapeModel s = scene_test::makeShape(v, f);
  vect origin = vectDefine(10, 0, 0), dir = vectDefine(-10, 0, 0);
  vect point = vectAdd(origin, dir);
  float dist = 10.0f;
  EXPECT_EQ(nearestFacetHit(s, origin, dir, &point, &dist), 0);
  EXPECT_FLOAT_EQ(dist, 9.0f);
  // Move the first copy back by 1 m: now the last facet is the nearer one.
  for (int k = 0; k < 3; k++) v[k].x = 0.999f;
  v.push_back(vectDefine(1, -1, -1));
  v.push_back(vectDefine(1, 1, -1));
  v.push_back(vectDefine(1, 0, 1));
  const int b = (int)v.size() - 3;
  f.back() = {b, b + 1, b + 2};
  shapeModel t = scene_test::makeShape(v, f);
  point = vectAdd(origin, dir);
  dist = 10.0f;
  EXPECT_EQ(nearestFacetHit(t, origin, dir, &point, &dist), t.nbFacets - 1);
  EXPECT_FLOAT_EQ(dist, 9.0f);
}

// Many rays from many places against a sphere of 81 920 facets: the same
// facet, distance and point as the plain pass, bit for bit.
TEST(BoresightPoint, SameResultAsThePlainPass) {
  mt_test::testShape body = mt_test::icosphere(6, 17.0f);
  const shapeModel& s = body.shape;
  ASSERT_EQ(s.nbFacets, 81920);
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  int hits = 0;
  for (int k = 0; k < 24; k++) {
    vect origin = vectMult(normalize(vectDefine(u(rng), u(rng), u(rng))), 300.0f);
    vect aim = vectMult(vectDefine(u(rng), u(rng), u(rng)), 25.0f);
    vect dir = vectSubtract(aim, origin);
    float centreDist = norm(origin);
    dir = vectMult(normalize(dir), centreDist);
    vect p1 = vectAdd(origin, dir), p2 = p1;
    float d1 = centreDist, d2 = centreDist;
    int a = nearestFacetHit(s, origin, dir, &p1, &d1);
    int b = scene_test::plainNearestFacetHit(s, origin, dir, &p2, &d2);
    ASSERT_EQ(a, b) << "ray " << k;
    EXPECT_EQ(d1, d2);
    EXPECT_TRUE(vectEqual(p1, p2));
    hits += a >= 0;
  }
  EXPECT_GT(hits, 2);
  EXPECT_LT(hits, 24);
}

// A real body refined past the size whose hierarchy is built on a thread of
// its own (the comet's model, each facet cut in four): once the hierarchy is
// ready the search goes through it, and gives the plain pass's facet,
// distance and point bit for bit, rays through corners and edges included
// (where the four pieces of a facet meet at equal distances). A hierarchy
// whose shape was freed while it was built is never used for another.
TEST(BoresightPoint, ThroughTheHierarchyOfALargeRealShapeAsThePlainPass) {
  mt_test::tempDir folder("boresight");
  const std::string path = folder / "comet_x4.shb";
  ASSERT_TRUE(scene_test::writeCometInFour(path));
  auto load = [&] {
    testing::internal::CaptureStdout();
    shapeModel s = loadShape(path.c_str());
    testing::internal::GetCapturedStdout();
    return s;
  };
  // Started, then the shape freed before the build ends.
  shapeModel gone = load();
  ASSERT_GE(gone.nbFacets, kLargeShapeFacets);
  prepareShapeHierarchy(gone);
  freeShape(&gone);

  shapeModel s = load();
  const unsigned long builds = shapeHierarchyBuilds();
  EXPECT_EQ(readyShapeHierarchy(s) == nullptr || shapeHierarchyBuilds() == builds + 1, true);
  shapeHierarchy(s);  // waits for it
  ASSERT_NE(readyShapeHierarchy(s), nullptr);
  EXPECT_EQ(shapeHierarchyBuilds(), builds + 1);

  std::mt19937 rng(29);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::uniform_int_distribution<int> pick(0, s.nbVertices - 1);
  int hits = 0;
  for (int k = 0; k < 60; k++) {
    const vect origin = vectMult(normalize(vectDefine(u(rng), u(rng), u(rng))), 40.0f);
    // Half the rays aim at a vertex (where facets meet), half anywhere.
    const vect aim = k % 2 ? s.vertexArray[pick(rng)] : vectMult(vectDefine(u(rng), u(rng), u(rng)), 3.0f);
    const float centreDist = norm(origin);
    const vect dir = vectMult(normalize(vectSubtract(aim, origin)), centreDist);
    vect p1 = vectAdd(origin, dir), p2 = p1;
    float d1 = centreDist, d2 = centreDist;
    const int a = nearestFacetHit(s, origin, dir, &p1, &d1);
    const int b = scene_test::plainNearestFacetHit(s, origin, dir, &p2, &d2);
    ASSERT_EQ(a, b) << "ray " << k;
    EXPECT_EQ(d1, d2) << "ray " << k;
    EXPECT_TRUE(vectEqual(p1, p2)) << "ray " << k;
    hits += a >= 0;
  }
  EXPECT_GT(hits, 20);
  // A starting distance below the hit: no hit, nothing changed.
  const vect origin{40, 0, 0}, dir{-40, 0, 0};
  vect p = origin;
  float d = 1.0f;
  EXPECT_EQ(nearestFacetHit(s, origin, dir, &p, &d), -1);
  EXPECT_EQ(d, 1.0f);
  freeShape(&s);
}

}  // namespace
