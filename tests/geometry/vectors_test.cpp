#include "geometry/vectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

namespace {

void expectNear(vect a, vect b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Vectors, Arithmetic) {
  vect a = vectDefine(1, 2, 3), b = vectDefine(-4, 5, 0.5f);
  EXPECT_TRUE(vectEqual(vectAdd(a, b), vectDefine(-3, 7, 3.5f)));
  EXPECT_TRUE(vectEqual(vectSubtract(a, b), vectDefine(5, -3, 2.5f)));
  EXPECT_TRUE(vectEqual(vectMult(a, 2), vectDefine(2, 4, 6)));
  EXPECT_TRUE(vectEqual(vectDiv(a, 2), vectDefine(0.5f, 1, 1.5f)));
  EXPECT_FLOAT_EQ(dot(a, b), -4 + 10 + 1.5f);
  EXPECT_TRUE(vectEqual(cross(vectDefine(1, 0, 0), vectDefine(0, 1, 0)), vectDefine(0, 0, 1)));
  EXPECT_FLOAT_EQ(norm(vectDefine(3, 4, 12)), 13);
  expectNear(normalize(vectDefine(0, 3, 4)), vectDefine(0, 0.6f, 0.8f), 1e-7f);
}

// The inline operations give the bits of their formulas evaluated one
// rounding at a time (each step stored as a float through a volatile, so no
// step is fused or reordered), over random vectors of every magnitude.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool sameBits(vect a, vect b) { return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z); }

TEST(Vectors, InlineOperationsGiveTheBitsOfTheirFormulas) {
  std::mt19937 rng(29);
  std::uniform_real_distribution<float> mantissa(-1, 1);
  std::uniform_int_distribution<int> exponent(-30, 30);
  auto value = [&] { return std::ldexp(mantissa(rng), exponent(rng)); };
  for (int i = 0; i < 100000; i++) {
    const vect a{value(), value(), value()}, b{value(), value(), value()};
    volatile float p, q, r;
    p = a.x * b.x, q = a.y * b.y, r = a.z * b.z;
    volatile float sum = p + q;
    sum = sum + r;
    ASSERT_TRUE(sameBits(dot(a, b), (float)sum)) << i;
    p = a.x * a.x, q = a.y * a.y, r = a.z * a.z;
    sum = p + q;
    sum = sum + r;
    const float length = std::sqrt((float)sum);
    ASSERT_TRUE(sameBits(norm(a), length)) << i;
    ASSERT_TRUE(sameBits(normalize(a), vect{a.x / length, a.y / length, a.z / length})) << i;
    volatile float c[6] = {a.y * b.z, a.z * b.y, a.z * b.x, a.x * b.z, a.x * b.y, a.y * b.x};
    ASSERT_TRUE(sameBits(cross(a, b), vect{c[0] - c[1], c[2] - c[3], c[4] - c[5]})) << i;
    const float M[3][3] = {{a.x, a.y, a.z}, {b.x, b.y, b.z}, {a.z, b.x, a.y}};
    vect rows;
    float* out[3] = {&rows.x, &rows.y, &rows.z};
    for (int k = 0; k < 3; k++) {
      p = M[k][0] * b.x, q = M[k][1] * b.y, r = M[k][2] * b.z;
      sum = p + q;
      *out[k] = sum + r;
    }
    ASSERT_TRUE(sameBits(rotateVec(b, M), rows)) << i;
    ASSERT_TRUE(sameBits(vectMult(a, b.x), vect{b.x * a.x, b.x * a.y, b.x * a.z})) << i;
    ASSERT_TRUE(sameBits(vectDiv(a, b.y), vect{a.x / b.y, a.y / b.y, a.z / b.y})) << i;
  }
}

TEST(Vectors, ZeroAndNaN) {
  vect n = normalize(vectDefine(0, 0, 0));
  EXPECT_TRUE(std::isnan(n.x) && std::isnan(n.y) && std::isnan(n.z));
  EXPECT_FALSE(vectEqual(n, n));
  EXPECT_TRUE(vectEqual(vectDefine(0, 0, 0), vectDefine(-0.0f, 0, -0.0f)));
}

TEST(Vectors, RotateVecIsMatrixTimesColumn) {
  const float M[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  EXPECT_TRUE(vectEqual(rotateVec(vectDefine(1, 0, -1), M), vectDefine(-2, -2, -2)));
}

TEST(Vectors, RotateVecAxis) {
  expectNear(rotateVecAxis(vectDefine(1, 0, 0), vectDefine(0, 0, 1), 90), vectDefine(0, 1, 0), 1e-6f);
  expectNear(rotateVecAxis(vectDefine(1, 0, 0), vectDefine(0, 0, 1), -90), vectDefine(0, -1, 0), 1e-6f);
  expectNear(rotateVecAxis(vectDefine(0, 1, 0), vectDefine(1, 0, 0), 90), vectDefine(0, 0, 1), 1e-6f);
}

TEST(Vectors, Angles) {
  EXPECT_NEAR(angleV(vectDefine(1, 0, 0), vectDefine(0, 1, 0)), 90.00002f, 1e-5f);
  EXPECT_NEAR(angleV_rad(vectDefine(1, 0, 0), vectDefine(0, 1, 0)), 1.5707964f, 1e-7f);
  EXPECT_TRUE(std::isnan(angleV(vectDefine(0, 0, 0), vectDefine(0, 1, 0))));
  EXPECT_TRUE(std::isnan(angleV_rad(vectDefine(1, 0, 0), vectDefine(0, 0, 0))));
}

// The cosine of (anti)parallel vectors can round past +-1 in single precision
// ((0.3, 0.3, 0.3) with itself gives 1.0000001): the clamp keeps the angle a
// number. Elsewhere one rounding step below 1 leaves about 0.02 degrees.
TEST(Vectors, AnglesOfParallelVectorsAreClamped) {
  EXPECT_EQ(angleV(vectDefine(0.3f, 0.3f, 0.3f), vectDefine(0.3f, 0.3f, 0.3f)), 0.0f);
  EXPECT_NEAR(angleV(vectDefine(0.3f, 0.3f, 0.3f), vectDefine(-0.3f, -0.3f, -0.3f)), 180.0f, 1e-3f);
  EXPECT_NEAR(angleV_rad(vectDefine(0.3f, 0.3f, 0.3f), vectDefine(-0.3f, -0.3f, -0.3f)),
              3.1415927f, 1e-6f);
  const vect cases[] = {{1, 1, 1}, {0.1f, 0.7f, 0.3f}, {3.3f, -7.1f, 0.9f}, {1e-3f, 2e-3f, 7e-3f},
                        {123.4f, 5.6f, 78.9f}, {1, 2, 3}};
  for (vect a : cases) {
    for (float k : {1.0f, 3.7f, 1e-3f}) {
      EXPECT_NEAR(angleV(a, vectMult(a, k)), 0.0f, 0.03f);
      EXPECT_NEAR(angleV(a, vectMult(a, -k)), 180.0f, 0.03f);
      EXPECT_NEAR(angleV_rad(a, vectMult(a, -k)), 3.1415927f, 6e-4f);
    }
  }
}

// Vectors that are exact multiples of each other (multiples exact in float)
// meet at exactly 0 or 180 degrees, 0 or pi radians.
TEST(Vectors, ExactlyParallelVectorsGiveExactEnds) {
  const vect cases[] = {{1, 2, 3}, {0.3f, 0.3f, 0.3f}, {3.3f, -7.1f, 0.9f}, {1e-3f, 2e-3f, 7e-3f},
                        {123.4f, 5.6f, 78.9f}, {0, 0, 2}};
  for (vect a : cases) {
    for (float k : {1.0f, 2.0f, 0.5f, 4.0f}) {
      EXPECT_EQ(angleV(a, vectMult(a, k)), 0.0f);
      EXPECT_EQ(angleV(a, vectMult(a, -k)), 180.0f);
      EXPECT_EQ(angleV_rad(a, vectMult(a, k)), 0.0f);
      EXPECT_EQ(angleV_rad(a, vectMult(a, -k)), 3.14159265358979f);
    }
  }
  // Near the ends the angle keeps its size instead of one float rounding step.
  EXPECT_NEAR(angleV(vectDefine(1, 0, 0), vectDefine(1, 1e-4f, 0)), 1e-4 * 180 / 3.141592, 1e-8);
  EXPECT_NEAR(angleV(vectDefine(1, 0, 0), vectDefine(-1, 1e-4f, 0)),
              (3.14159265358979 - 1e-4) * 180 / 3.141592, 2e-5);
}

TEST(Vectors, Vect2Sph) {
  struct Case {
    vect in;
    float lat, lon, r;
  } cases[] = {
      {{1, 0, 0}, 0, 0, 1},
      {{0, 1, 0}, 0, 90.00002f, 1},
      {{0, -1, 0}, 0, 269.99997f, 1},
      {{1, -1, 0}, 0, 315, std::sqrt(2.0f)},
      {{-1, 0, 0}, 0, 180.00005f, 1},
      {{0, 0, 5}, 90.00002f, 0, 5},
      {{0, 0, -5}, -90.00002f, 0, 5},
  };
  for (const Case& c : cases) {
    sphVect s = vect2sph(c.in);
    EXPECT_NEAR(s.lat, c.lat, 2e-5f) << c.in.x << " " << c.in.y << " " << c.in.z;
    EXPECT_NEAR(s.lon, c.lon, 2e-5f) << c.in.x << " " << c.in.y << " " << c.in.z;
    EXPECT_NEAR(s.r, c.r, 1e-6f);
  }
  sphVect o = vect2sph(vectDefine(0, 0, 0));
  EXPECT_TRUE(std::isnan(o.lat));
  EXPECT_EQ(o.lon, 0);
  EXPECT_EQ(o.r, 0);
}

TEST(Vectors, Sph2Vect) {
  vect v = sph2vect(sphVect{0, 90, 2});
  EXPECT_NEAR(v.x, 0, 1e-5f);
  EXPECT_NE(v.x, 0);  // pi is 3.141592, so a quarter turn is not exact
  EXPECT_NEAR(v.y, 2, 1e-6f);
  EXPECT_EQ(v.z, 0);
  expectNear(sph2vect(sphVect{-30, 200, 3}),
             sph2vect(vect2sph(sph2vect(sphVect{-30, 200, 3}))), 1e-4f);
}

TEST(Vectors, PointInTriangle2D) {
  struct Case {
    float px, py;
    int inside;
  } cases[] = {{0.2f, 0.2f, 1}, {0, 0, 1}, {1, 0, 1}, {0.5f, 0, 1}, {0.6f, 0.6f, 0}, {-0.1f, 0.2f, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(isPointInTriangle2D(0, 0, 1, 0, 0, 1, c.px, c.py), c.inside) << c.px << "," << c.py;
  EXPECT_EQ(isPointInTriangle2D(0, 0, 1, 1, 2, 2, 1, 1), 0);  // collinear corners
}

// The facet of the examples: a triangle in the plane x = 1 facing +x.
const vect P1 = {1, -1, -1}, P2 = {1, 1, -1}, P3 = {1, 0, 1}, N = {1, 0, 0};

TEST(Vectors, TestIntersectionExamples) {
  rayHit h = testIntersection(vectDefine(10, 0, 0), vectDefine(-1, 0, 0), P1, P2, P3, N);
  EXPECT_EQ(h.hit, 1);
  expectNear(h.point, vectDefine(1, 0, 0), 1e-6f);
  // Reversed vertex order: the ray meets the back side.
  EXPECT_EQ(testIntersection(vectDefine(10, 0, 0), vectDefine(-1, 0, 0), P1, P3, P2, N).hit, 0);
  // First vertex behind the ray's origin.
  EXPECT_EQ(testIntersection(vectDefine(10, 0, 0), vectDefine(1, 0, 0), P1, P2, P3, N).hit, 0);
  // Outside the triangle, on an edge, parallel ray, degenerate facet.
  EXPECT_EQ(testIntersection(vectDefine(10, 0, 2), vectDefine(-1, 0, 0), P1, P2, P3, N).hit, 0);
  EXPECT_EQ(testIntersection(vectDefine(10, 0, -1), vectDefine(-1, 0, 0), P1, P2, P3, N).hit, 0);
  EXPECT_EQ(testIntersection(vectDefine(10, 0, 0), vectDefine(0, 1, 0), P1, P2, P3, N).hit, 0);
  EXPECT_EQ(testIntersection(vectDefine(10, 0, 0), vectDefine(-1, 0, 0), P1, P2, P1, N).hit, 0);
  // A slanted ray and unnormalised vectors.
  h = testIntersection(vectDefine(5, 1, 0.5f), vectDefine(-8, -2, -1), P1, P2, P3, vectDefine(3, 0, 0));
  EXPECT_EQ(h.hit, 1);
  expectNear(h.point, vectDefine(1, 0, 0), 1e-6f);
}

// On a concave body some outward facets have the frame's origin in front of
// their plane (the inner wall of a neck). The same facet, moved so that the
// origin is in front, must still be hit from its front side.
TEST(Vectors, TestIntersectionDoesNotDependOnTheFrameOrigin) {
  // Facet in the plane x = -1, facing +x: the origin (0, 0, 0) is in front.
  vect q1 = {-1, -1, -1}, q2 = {-1, 1, -1}, q3 = {-1, 0, 1};
  rayHit h = testIntersection(vectDefine(3, 0, 0), vectDefine(-1, 0, 0), q1, q2, q3, N);
  EXPECT_EQ(h.hit, 1);
  expectNear(h.point, vectDefine(-1, 0, 0), 1e-6f);
  // Plane through the origin.
  vect r1 = {0, -1, -1}, r2 = {0, 1, -1}, r3 = {0, 0, 1};
  EXPECT_EQ(testIntersection(vectDefine(3, 0, 0), vectDefine(-1, 0, 0), r1, r2, r3, N).hit, 1);
  EXPECT_EQ(testIntersection(vectDefine(3, 0, 0), vectDefine(-1, 0, 0), r1, r3, r2, N).hit, 0);
}

// A notch cut deep into the +x side of a body modelled around the origin, like
// the neck of a two-lobed comet: the bottom of the notch lies beyond the
// origin, so the origin is in front of both walls. A ray coming down from +y
// crosses the upper wall from behind and must stop on the lower wall.
TEST(Vectors, TestIntersectionConcaveNotch) {
  struct Tri {
    vect a, b, c;
  } walls[] = {
      {{2, 1, -1}, {-0.5f, 0, 1}, {-0.5f, 0, -1}},   // upper wall, faces +x -y
      {{2, 1, -1}, {2, 1, 1}, {-0.5f, 0, 1}},
      {{2, -1, -1}, {-0.5f, 0, -1}, {-0.5f, 0, 1}},  // lower wall, faces +x +y
      {{2, -1, -1}, {-0.5f, 0, 1}, {2, -1, 1}},
  };
  vect origin = {1, 5, 0.1f}, dir = {0, -1, 0};
  int hits = 0;
  vect point{};
  for (const Tri& t : walls) {
    vect n = cross(vectSubtract(t.b, t.a), vectSubtract(t.c, t.a));
    // The origin lies in front of every wall.
    ASSERT_GT(dot(vectSubtract(vectDefine(0, 0, 0), t.a), n), 0);
    rayHit h = testIntersection(origin, dir, t.a, t.b, t.c, n);
    if (h.hit) hits++, point = h.point;
  }
  EXPECT_EQ(hits, 1);
  expectNear(point, vectDefine(1, -0.6f, 0.1f), 1e-5f);
}

TEST(Vectors, TrianglePlaneIntersection) {
  auto cut = [](vect a, vect b, vect c, vect pc, vect pn) {
    return std::unique_ptr<vect[]>(trianglePlaneIntersection(a, b, c, pc, pn));
  };
  vect a = {0, 0, 0}, b = {2, 0, 0}, c = {0, 2, 0};
  // Wholly on one side.
  auto s = cut(a, b, c, vectDefine(5, 0, 0), vectDefine(1, 0, 0));
  EXPECT_TRUE(vectEqual(s[0], vectDefine(0, 0, 0)) && vectEqual(s[1], vectDefine(0, 0, 0)));
  // x = 1 crosses edges a-b and c-b: lone vertex b, ends on a->b then c->b.
  s = cut(a, b, c, vectDefine(1, 0, 0), vectDefine(1, 0, 0));
  expectNear(s[0], vectDefine(1, 0, 0), 1e-6f);
  expectNear(s[1], vectDefine(1, 1, 0), 1e-6f);
  // Plane through vertex a and across the opposite edge b-c (x = y).
  s = cut(a, b, c, vectDefine(0, 0, 0), vectDefine(1, -1, 0));
  // b positive, a on the plane and c negative: lone b; ends a->b at a, c->b at (1,1).
  expectNear(s[0], vectDefine(0, 0, 0), 1e-6f);
  expectNear(s[1], vectDefine(1, 1, 0), 1e-6f);
  // Two vertices on the plane, the third on the positive side: the edge itself.
  s = cut(a, b, c, vectDefine(0, 0, 0), vectDefine(0, 1, 0));
  expectNear(s[0], a, 1e-6f);
  expectNear(s[1], b, 1e-6f);
}

TEST(Vectors, VectTransform) {
  vect r = vectTransform(vectDefine(1, 1, 1), vectDefine(2, 1, 1), vectDefine(1, 2, 1),
                         vectDefine(0, 0, 0), vectDefine(0, 0, 10), vectDefine(0, 10, 0),
                         vectDefine(1.5f, 1.25f, 7));
  expectNear(r, vectDefine(0, 2.5f, 5), 1e-6f);
}

TEST(Vectors, VectPrint) {
  testing::internal::CaptureStdout();
  vectPrint("p", vectDefine(3, 4, 0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "p: [3.000, 4.000, 0.000] (5.000)\n");
}

}  // namespace
