// Surface gravity: physical checks on a tiled sphere, the progress reports,
// and the fast sum against a plain single-threaded reference, bit for bit.
#include "geometry/gravity.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/shapes.h"
#include "support/test_shapes.h"
#include "support/paths.h"

namespace {

using mt_test::testShape;

// The model term by term, one facet after the other, on one thread.
void referenceGravity(const shapeModel& s, float density, float period, std::vector<vect>& dir,
                      std::vector<float>& mag) {
  // Spin rate in rad/s from a period in hours: 12.4 h gives 2 pi / 44640, about 1.41e-4.
  const float omega = (float)(6.283184 / (double)(period * 3600.0f));
  const float omega2 = omega * omega;
  const int n = s.nbFacets;
  std::vector<vect> w(n);
  // Each facet's weight is its normal scaled by twice its area.
  for (int k = 0; k < n; k++) w[k] = vectMult(s.normArray[k], 2.0f * s.facetArray[k]->facetArea);
  dir.assign(n, vect{});
  mag.assign(n, 0.0f);
  for (int i = 0; i < n; i++) {
    vect ci = s.facetVertexArray[i];
    vect g = vectDefine(0, 0, 0);
    for (int k = 0; k < n; k++) {
      if (k != i) {
        vect d = vectSubtract(ci, s.facetVertexArray[k]);
        float r = norm(d);
        // Pair term w/r - d (w . d)/r^3, taken with the centre of facet k as source.
        g = vectAdd(g, vectSubtract(vectDiv(w[k], r), vectDiv(vectMult(d, dot(w[k], d)), r * r * r)));
      } else {
        const int* v = s.facetArray[i]->vertexIndices;
        vect a = s.vertexArray[v[0]], b = s.vertexArray[v[1]], c = s.vertexArray[v[2]];
        // 2a - b - c is three times a's offset from the centroid, so each 3/|...| term is 1 /
        // (distance from a corner to the centroid). This self term replaces the pair term, which
        // would divide by zero.
        float q = 3.0f / norm(vectSubtract(vectSubtract(vectMult(a, 2), b), c));
        q = q + 3.0f / norm(vectSubtract(vectSubtract(vectMult(b, 2), a), c));
        q = q + 3.0f / norm(vectSubtract(vectSubtract(vectMult(c, 2), a), b));
        g = vectAdd(g, vectMult(w[i], q));
      }
    }
    // The constant is Newton's G. The exact order and grouping of every float step here is what
    // the bit-for-bit tests check against; regrouping a product or a sum can change the last bit.
    g = vectMult(g, (density * -6.6742e-11f) * 0.25f);
    // Centrifugal term about the z axis, which uses only the part of the centre off the axis.
    g = vectAdd(g, vectMult(vectDefine(ci.x, ci.y, 0), omega2));
    // Coordinates are in kilometres (the radius-1 sphere is 1 km), so times 1000 gives m/s^2.
    mag[i] = norm(g) * 1000.0f;
    dir[i] = normalize(g);
  }
}

// Compares raw bytes, so -0 and +0 differ, and NaNs match only with identical bits.
bool sameBits(const void* a, const void* b, size_t bytes) { return std::memcmp(a, b, bytes) == 0; }

// Sets the gravity thread count for one scope and puts it back to 0 at scope end, even when an
// assertion leaves the test early.
struct threadCount {
  explicit threadCount(int n) { gravitySetThreadCount(n); }
  ~threadCount() { gravitySetThreadCount(0); }
};

const float kG = 6.6742e-11f;

TEST(Gravity, TiledSphereMatchesUniformSphere) {
  testShape s = mt_test::icosphere(3, 1.0f);  // 1280 facets, radius 1 km
  ASSERT_EQ(s.shape.nbFacets, 1280);
  gravityCheng(&s.shape, 535.0f, 1e9f, nullptr, nullptr);
  // 4/3 pi G rho R with R = 1000 m, about 1.496e-4 m/s^2. A period of 1e9 h makes spin negligible.
  const double expected = 4.0 / 3.0 * 3.14159265 * kG * 535.0 * 1000.0;
  for (int i = 0; i < s.shape.nbFacets; i++) {
    EXPECT_NEAR(s.shape.gravMagArray[i], expected, 0.01 * expected) << "facet " << i;
    vect inward = vectMult(normalize(s.shape.facetVertexArray[i]), -1.0f);
    EXPECT_LT(angleV(s.shape.gravArray[i], inward), 0.5f) << "facet " << i;
  }
}

TEST(Gravity, RotationLowersEquatorNotPoles) {
  testShape still = mt_test::icosphere(3, 1.0f), spun = mt_test::icosphere(3, 1.0f);
  gravityCheng(&still.shape, 535.0f, 1e9f, nullptr, nullptr);
  gravityCheng(&spun.shape, 535.0f, 12.4f, nullptr, nullptr);
  // omega is about 1.41e-4 rad/s, so at the equator (rho = 1 km) the drop is omega^2 * 1 * 1000,
  // about 1.98e-5 m/s^2, which the equator check expects.
  const double omega = 6.283184 / (12.4 * 3600.0);
  int equator = 0, poles = 0;
  for (int i = 0; i < still.shape.nbFacets; i++) {
    vect c = still.shape.facetVertexArray[i];
    double rho = std::sqrt(c.x * c.x + c.y * c.y);
    double drop = still.shape.gravMagArray[i] - spun.shape.gravMagArray[i];
    // On the sphere the centrifugal term is radial-ish: drop ~ omega^2 rho^2 / r * 1000.
    double expectedDrop = omega * omega * rho * rho / norm(c) * 1000.0;
    EXPECT_NEAR(drop, expectedDrop, 2e-6) << "facet " << i;
    if (std::fabs(c.z) < 0.1f) {
      equator++;
      EXPECT_NEAR(drop, 2.0e-5, 0.2e-5);
    }
    if (rho < 0.1) {
      poles++;
      EXPECT_LT(std::fabs(drop), 2e-6);
    }
  }
  EXPECT_GT(equator, 0);
  EXPECT_GT(poles, 0);
}

TEST(Gravity, ThreadedEqualsPlainReferenceBitForBit) {
  testShape s = mt_test::icosphere(3, 1.3f);
  mt_test::perturb(s, 0.05f);  // an irregular body, so the sums differ per facet
  std::vector<vect> refDir;
  std::vector<float> refMag;
  referenceGravity(s.shape, 1900.0f, 7.5f, refDir, refMag);
  // -1 runs with the default thread count and wide lanes off; every other entry keeps wide lanes
  // on. Each setup must match the plain sum bit for bit.
  for (int threads : {1, 3, 0, -1}) {
    threadCount use(threads < 0 ? 0 : threads);
    gravityUseWideLanes(threads >= 0);
    testShape t = s;  // fresh result arrays
    // Makes the copy's shape write into t's own arrays, which are what get compared.
    t.rebind();
    gravityCheng(&t.shape, 1900.0f, 7.5f, nullptr, nullptr);
    EXPECT_TRUE(sameBits(t.gravMag.data(), refMag.data(), refMag.size() * sizeof(float)))
        << "threads " << threads;
    EXPECT_TRUE(sameBits(t.grav.data(), refDir.data(), refDir.size() * sizeof(vect)))
        << "threads " << threads;
  }
  // Puts wide lanes back on for later tests, since the -1 case turned them off.
  gravityUseWideLanes(true);
}

// The progress callback takes no arguments, so it reads the fraction from this global, which
// gravityCheng updates through the pointer it is given.
float lastProgress;
std::vector<float> progressSeen;
void recordProgress() { progressSeen.push_back(lastProgress); }

// Progress lines and fractions for shapes of n facets: a line every n / 20
// facets (every facet below 20), the last fraction (i / n) of the last step.
TEST(Gravity, ProgressSteps) {
  struct row {
    int facets;
    int lines;
    const char* lastLine;
    float lastProgress;
  } rows[] = {{20, 20, "\t 100%\n", 0.95f},
              {50, 25, "\t 100%\n", 49.0f / 50},
              {45, 22, "\t 97%\n", 43.0f / 45},
              {4, 4, "\t 100%\n", 3.0f / 4},
              {1, 1, "\t 100%\n", 0.0f}};
  // In the 45-facet row the step is 45/20 = 2 by integer division, and the last line reads 97%,
  // not 100%.
  for (const row& r : rows) {
    testShape s = mt_test::scatteredTriangles(r.facets);
    progressSeen.clear();
    lastProgress = -1;
    testing::internal::CaptureStdout();
    gravityCheng(&s.shape, 1000.0f, 10.0f, &lastProgress, recordProgress);
    std::string out = testing::internal::GetCapturedStdout();
    int lines = 0;
    size_t pos = 0, last = 0;
    // Each "\t " starts one progress line; last keeps the start of the final one.
    while ((pos = out.find("\t ", pos)) != std::string::npos) {
      lines++;
      last = pos++;
    }
    EXPECT_EQ(lines, r.lines) << r.facets << " facets:\n" << out;
    EXPECT_EQ(out.substr(last, std::strlen(r.lastLine)), r.lastLine) << r.facets;
    ASSERT_FALSE(progressSeen.empty()) << r.facets;
    for (size_t k = 1; k < progressSeen.size(); k++) EXPECT_LE(progressSeen[k - 1], progressSeen[k]);
    EXPECT_FLOAT_EQ(progressSeen.back(), r.lastProgress) << r.facets;
    for (int i = 0; i < r.facets; i++) EXPECT_TRUE(std::isfinite(s.shape.gravMagArray[i]));
  }
}

TEST(Gravity, NoFacetPrintsOpeningAndClosingOnly) {
  testShape s = mt_test::scatteredTriangles(0);
  testing::internal::CaptureStdout();
  gravityCheng(&s.shape, 535.0f, 12.4f, nullptr, nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  // The header must come first, with both values printed to two decimals.
  EXPECT_EQ(out.find("Calculating gravity for density = 535.00 kg.m^-3 and period = 12.40 h\n"), 0u);
  EXPECT_NE(out.find("Gravity calculated in "), std::string::npos);
  EXPECT_EQ(out.find("%"), std::string::npos);
}

TEST(Gravity, AttractionAtFarPointIsPointMass) {
  testShape s = mt_test::icosphere(3, 1.0f);
  vect g = gravityChengAtPoint(vectDefine(100, 0, 0), s.shape, 535.0f, 0.0f);
  double V = s.volume();
  // Point-mass pull G rho V / r^2. V is in km^3 and r is 100 km, and the factor 1000 turns the
  // result into m/s^2.
  double expected = -1000.0 * 6.6742e-11 * 535.0 * V / (100.0 * 100.0);
  EXPECT_NEAR(g.x, expected, 1e-3 * std::fabs(expected));
  EXPECT_NEAR(g.x, -1.48e-8, 0.01e-8);
  EXPECT_LT(std::fabs(g.y), 1e-4 * std::fabs(expected));
  EXPECT_LT(std::fabs(g.z), 1e-4 * std::fabs(expected));
}

TEST(Gravity, OnSphereIsThePairSumJustOutside) {
  testShape s = mt_test::icosphere(3, 1.0f);
  mt_test::perturb(s, 0.03f);
  gravityChengOnSphere(&s.shape, 2000.0f);
  float R = 0;
  for (int i = 0; i < s.shape.nbFacets; i++) R = std::max(R, norm(s.shape.facetVertexArray[i]));
  // One metre (0.001 km) beyond the farthest centre, added in double before rounding to float.
  const float radius = (float)((double)R + 0.001);
  for (int i : {0, 17, 640, 1279}) {
    vect p = vectMult(normalize(s.shape.facetVertexArray[i]), radius);
    vect g = gravityChengAtPoint(p, s.shape, 2000.0f, 0.0f);  // m/s^2, double-widened factor
    // Here the magnitudes are already in m/s^2, so the stored magnitude equals |g| directly.
    EXPECT_NEAR(s.shape.gravMagArray[i], norm(g), 1e-5 * norm(g)) << i;
    vect u = normalize(g);
    EXPECT_NEAR(s.shape.gravArray[i].x, u.x, 1e-5) << i;
    EXPECT_NEAR(s.shape.gravArray[i].y, u.y, 1e-5) << i;
    EXPECT_NEAR(s.shape.gravArray[i].z, u.z, 1e-5) << i;
  }
}

// A real body: itokawa at 1900 kg/m^3 and 12.13 h.
struct loadedShape {
  shapeModel shape{};
  explicit loadedShape(const std::string& path) {
    testing::internal::CaptureStdout();
    shape = loadShape(path.c_str());
    testing::internal::GetCapturedStdout();
    if (isShapeLoaded(shape)) {
      // The result arrays are allocated only when loading succeeded.
      shape.gravArray = (vect*)malloc(sizeof(vect) * shape.nbFacets);
      shape.gravMagArray = (float*)malloc(sizeof(float) * shape.nbFacets);
    }
  }
  ~loadedShape() { freeShape(&shape); }
};

TEST(Gravity, RealShapeThreadedEqualsSingleThreaded) {
  loadedShape a(mt_test::dataPath("shapes/itokawa_32.obj"));
  loadedShape b(mt_test::dataPath("shapes/itokawa_32.obj"));
  ASSERT_TRUE(isShapeLoaded(a.shape));
  const int n = a.shape.nbFacets;
  ASSERT_EQ(n, 12288);
  testing::internal::CaptureStdout();
  {
    // Scoped, so the one-thread setting ends before b runs with the default count.
    threadCount one(1);
    gravityCheng(&a.shape, 1900.0f, 12.13f, nullptr, nullptr);
  }
  gravityCheng(&b.shape, 1900.0f, 12.13f, nullptr, nullptr);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(sameBits(a.shape.gravMagArray, b.shape.gravMagArray, sizeof(float) * n));
  EXPECT_TRUE(sameBits(a.shape.gravArray, b.shape.gravArray, sizeof(vect) * n));

  double sum = 0;
  for (int i = 0; i < n; i++) {
    float g = b.shape.gravMagArray[i];
    ASSERT_TRUE(std::isfinite(g) && g > 0) << i;
    sum += g;
  }
  // GM / R^2 of a sphere of the same volume and density, in m/s^2.
  const double V = a.shape.totalVolume * 1e9;  // m^3
  const double R = std::cbrt(3 * V / (4 * 3.14159265358979));
  const double sphere = 6.6742e-11 * 1900.0 * V / (R * R);
  // An irregular body is only roughly a sphere, so the mean need only be within 30% of GM/R^2.
  EXPECT_NEAR(sum / n, sphere, 0.3 * sphere) << "mean " << sum / n << " sphere " << sphere;
}

TEST(Gravity, RealShapeEqualsPlainReference) {
  loadedShape s(mt_test::dataPath("shapes/itokawa_16.obj"));
  ASSERT_TRUE(isShapeLoaded(s.shape));
  std::vector<vect> refDir;
  std::vector<float> refMag;
  referenceGravity(s.shape, 1900.0f, 12.13f, refDir, refMag);
  testing::internal::CaptureStdout();
  gravityCheng(&s.shape, 1900.0f, 12.13f, nullptr, nullptr);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(sameBits(s.shape.gravMagArray, refMag.data(), sizeof(float) * refMag.size()));
  EXPECT_TRUE(sameBits(s.shape.gravArray, refDir.data(), sizeof(vect) * refDir.size()));
}

}  // namespace
