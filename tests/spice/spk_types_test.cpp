// SPK segment evaluators on segments built in memory from trajectories with
// known positions: each type must reproduce what it can represent exactly
// (polynomials for the interpolating types, conics for the two-body and
// equinoctial types), and refuse segments whose counts do not fit.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "spice/daf_writer.h"
#include "spice/spk.h"
#include "support/temp_dir.h"
#include "toolkit_state.h"

using spice::spkEvaluate;

namespace {

// A cubic trajectory and its velocity.
void cubic(double t, double p[3], double v[3]) {
  const double c[3][4] = {{1000.0, 2.0, -1e-3, 3e-7}, {-500.0, -1.5, 2e-3, -1e-7}, {42.0, 0.25, 5e-4, 2e-7}};
  for (int k = 0; k < 3; ++k) {
    p[k] = c[k][0] + t * (c[k][1] + t * (c[k][2] + t * c[k][3]));
    v[k] = c[k][1] + t * (2 * c[k][2] + t * 3 * c[k][3]);
  }
}

void appendStates(std::vector<double>& d, const std::vector<double>& epochs) {
  for (double e : epochs) {
    double p[3], v[3];
    cubic(e, p, v);
    d.insert(d.end(), {p[0], p[1], p[2], v[0], v[1], v[2]});
  }
}

void expectCubic(int type, const std::vector<double>& d, const std::vector<double>& at) {
  for (double t : at) {
    double p[3], want[3], v[3];
    std::string err;
    ASSERT_TRUE(spkEvaluate(type, d.data(), long(d.size()), t, p, err)) << "type " << type << ": " << err;
    cubic(t, want, v);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], want[k], 1e-6 * (1 + std::fabs(want[k]))) << "type " << type << " t " << t;
  }
}

const std::vector<double> kProbe = {0.0, 7.5, 33.3, 50.0, 99.0, 100.0};
// Types 18 and 19 truncate the window near the ends of the tags (a smaller
// degree there, as documented), so they are probed away from the ends.
const std::vector<double> kInnerProbe = {22.5, 33.3, 50.0, 55.5, 66.0, 75.0};

std::vector<double> unequalEpochs() { return {0, 9, 20, 28, 41, 55, 60, 73, 88, 100}; }

}  // namespace

TEST(SpkTypes, InterpolatingTypesReproduceACubic) {
  // Types 8 and 12: equal steps of 10 s from 0 to 100.
  std::vector<double> eq;
  for (int i = 0; i <= 10; ++i) eq.push_back(10.0 * i);
  {
    std::vector<double> d;
    appendStates(d, eq);
    d.insert(d.end(), {0.0, 10.0, 3.0, 11.0});  // start, step, degree, count
    expectCubic(8, d, kProbe);
  }
  {
    std::vector<double> d;
    appendStates(d, eq);
    d.insert(d.end(), {0.0, 10.0, 1.0, 11.0});  // window size - 1 = 1: cubic Hermite
    expectCubic(12, d, kProbe);
  }
  // Types 9 and 13: unequal steps.
  const std::vector<double> ue = unequalEpochs();
  {
    std::vector<double> d;
    appendStates(d, ue);
    d.insert(d.end(), ue.begin(), ue.end());
    d.insert(d.end(), {5.0, double(ue.size())});  // degree 5
    expectCubic(9, d, kProbe);
  }
  {
    std::vector<double> d;
    appendStates(d, ue);
    d.insert(d.end(), ue.begin(), ue.end());
    d.insert(d.end(), {3.0, double(ue.size())});  // window of 4
    expectCubic(13, d, kProbe);
  }
  // Type 18, subtypes 0 (12-number packets) and 1 (6-number packets).
  for (int sub = 0; sub <= 1; ++sub) {
    std::vector<double> d;
    for (double e : ue) {
      double p[3], v[3];
      cubic(e, p, v);
      d.insert(d.end(), {p[0], p[1], p[2], v[0], v[1], v[2]});
      if (sub == 0) d.insert(d.end(), {v[0], v[1], v[2], 0, 0, 0});
    }
    d.insert(d.end(), ue.begin(), ue.end());
    d.insert(d.end(), {double(sub), sub == 0 ? 2.0 : 4.0, double(ue.size())});
    expectCubic(18, d, kInnerProbe);
  }
  // Type 19: two mini-segments (type 18 subtype 1), intervals [0,50] [50,100].
  {
    std::vector<double> d;
    std::vector<double> ptrs;
    for (int part = 0; part < 2; ++part) {
      ptrs.push_back(double(d.size() + 1));
      std::vector<double> e;
      for (int i = 0; i <= 6; ++i) e.push_back(part * 50.0 - (part ? 10.0 : 0.0) + 10.0 * i);
      appendStates(d, e);
      d.insert(d.end(), e.begin(), e.end());
      d.insert(d.end(), {1.0, 4.0, double(e.size())});
    }
    ptrs.push_back(double(d.size() + 1));
    d.insert(d.end(), {0.0, 50.0, 100.0});      // interval boundaries
    d.insert(d.end(), ptrs.begin(), ptrs.end());
    d.insert(d.end(), {1.0, 2.0});              // boundary flag, interval count
    expectCubic(19, d, kInnerProbe);
  }
}

TEST(SpkTypes, ChebyshevTypes) {
  // One record over [0, 100]: x = sum c_k T_k(s), s = (t - 50) / 50.
  const double cx[4] = {3.0, -2.0, 0.5, 0.25};
  auto cheb = [&](double s) {
    const double t[4] = {1, s, 2 * s * s - 1, 4 * s * s * s - 3 * s};
    double x = 0;
    for (int k = 0; k < 4; ++k) x += cx[k] * t[k];
    return x;
  };
  for (int type : {2, 3}) {
    std::vector<double> d = {50.0, 50.0};
    const int comps = type == 2 ? 3 : 6;
    for (int c = 0; c < comps; ++c) d.insert(d.end(), cx, cx + 4);
    d.insert(d.end(), {0.0, 100.0, double(2 + 4 * comps), 1.0});
    for (double t : kProbe) {
      double p[3];
      std::string err;
      ASSERT_TRUE(spkEvaluate(type, d.data(), long(d.size()), t, p, err)) << err;
      EXPECT_NEAR(p[0], cheb((t - 50) / 50), 1e-12);
    }
  }
  // Type 14: the same record in a generic segment with one leading word per
  // packet, as the files of the near_eros set store it.
  {
    std::vector<double> d = {3.0};                       // constants: degree
    d.insert(d.end(), {0.0, 50.0, 50.0});                // packet: lead word, MID, RADIUS
    for (int c = 0; c < 6; ++c) d.insert(d.end(), cx, cx + 4);
    const double refBase = double(d.size());
    d.push_back(0.0);                                    // reference epoch
    const double meta[17] = {0, 1, refBase + 1, 0, 3, refBase, 1, 0, 0, 0, 1, 1, 0, 0, 26, 1, 17};
    d.insert(d.end(), meta, meta + 17);
    for (double t : kProbe) {
      double p[3];
      std::string err;
      ASSERT_TRUE(spkEvaluate(14, d.data(), long(d.size()), t, p, err)) << err;
      EXPECT_NEAR(p[0], cheb((t - 50) / 50), 1e-12);
    }
  }
  // Type 20: constant velocity 2 (DSCALE km per TSCALE s) over one day.
  {
    const double dscale = 1.5, tscale = 3.0;
    std::vector<double> d;
    for (int c = 0; c < 3; ++c) d.insert(d.end(), {2.0, 0.0, 0.0, 10.0 * (c + 1)});  // coeffs, midpoint position
    d.insert(d.end(), {dscale, tscale, 2451545.0, 0.0, 1.0, 12.0, 1.0});
    for (double t : {0.0, 10000.0, 43200.0, 86400.0}) {
      double p[3];
      std::string err;
      ASSERT_TRUE(spkEvaluate(20, d.data(), long(d.size()), t, p, err)) << err;
      EXPECT_NEAR(p[0], 10.0 * dscale + 2.0 * dscale / tscale * (t - 43200.0), 1e-9);
    }
  }
}

TEST(SpkTypes, ConicTypesFollowACircularOrbit) {
  const double gm = 398600.4418, r = 7000.0, n = std::sqrt(gm / (r * r * r));
  auto circle = [&](double t, double p[3]) {
    p[0] = r * std::cos(n * t);
    p[1] = r * std::sin(n * t);
    p[2] = 0.0;
  };
  // Type 5: states every 600 s.
  std::vector<double> d;
  std::vector<double> e;
  for (int i = 0; i <= 5; ++i) {
    const double t = 600.0 * i;
    double p[3];
    circle(t, p);
    d.insert(d.end(), {p[0], p[1], p[2], -r * n * std::sin(n * t), r * n * std::cos(n * t), 0.0});
    e.push_back(t);
  }
  d.insert(d.end(), e.begin(), e.end());
  d.insert(d.end(), {gm, 6.0});
  for (double t : {0.0, 250.0, 1234.5, 3000.0}) {
    double p[3], want[3];
    std::string err;
    ASSERT_TRUE(spkEvaluate(5, d.data(), long(d.size()), t, p, err)) << err;
    circle(t, want);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], want[k], 1e-6);
  }
  // Type 17: circular equatorial orbit about a pole along z.
  const double el[12] = {0.0, r, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, n, 0.0, -M_PI / 2, M_PI / 2};
  for (double t : {0.0, 500.0, 4000.0}) {
    double p[3], want[3];
    std::string err;
    ASSERT_TRUE(spkEvaluate(17, el, 12, t, p, err)) << err;
    circle(t, want);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], want[k], 1e-6);
  }
}

TEST(SpkTypes, DifferenceLinesWithNoDifferencesMoveLinearly) {
  for (int type : {1, 21}) {
    const int maxdim = type == 1 ? 15 : 20;
    std::vector<double> rec(size_t(4 * maxdim + 11), 0.0);
    rec[0] = 100.0;                                                   // reference epoch
    for (int i = 0; i < maxdim; ++i) rec[size_t(1 + i)] = 10.0;       // step sizes
    const double pos[3] = {1, 2, 3}, vel[3] = {0.5, -0.25, 2};
    for (int k = 0; k < 3; ++k) {
      rec[size_t(maxdim + 1 + 2 * k)] = pos[k];
      rec[size_t(maxdim + 2 + 2 * k)] = vel[k];
    }
    rec[size_t(4 * maxdim + 7)] = 4;  // KQMAX1
    std::vector<double> d = rec;
    d.push_back(100.0);  // final epoch
    if (type == 21) d.push_back(double(rec.size()));
    d.push_back(1.0);
    for (double t : {60.0, 99.0, 100.0}) {
      double p[3];
      std::string err;
      ASSERT_TRUE(spkEvaluate(type, d.data(), long(d.size()), t, p, err)) << err;
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], pos[k] + (t - 100.0) * vel[k], 1e-12);
    }
  }
}

TEST(SpkTypes, GarbageSegmentsAreRefusedOrEvaluatedWithoutCrashing) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1e3, 1e3);
  std::uniform_int_distribution<int> small(0, 40);
  int refused = 0;
  for (int type : {1, 2, 3, 5, 8, 9, 12, 13, 14, 15, 17, 18, 19, 20, 21}) {
    for (int trial = 0; trial < 300; ++trial) {
      std::vector<double> d(size_t(1 + rng() % 200));
      for (double& x : d) x = (rng() % 3 == 0) ? double(small(rng)) : u(rng);
      double p[3];
      std::string err;
      if (!spkEvaluate(type, d.data(), long(d.size()), u(rng), p, err)) {
        ++refused;
        EXPECT_FALSE(err.empty());
      }
    }
  }
  EXPECT_GT(refused, 0);
  double p[3];
  std::string err;
  const double one = 1.0;
  EXPECT_FALSE(spkEvaluate(4, &one, 1, 0.0, p, err));
  EXPECT_NE(err.find("not supported"), std::string::npos);
}

// Segments of data types this library does not evaluate: spkpos_c refuses
// them with the toolkit's error for a type it does not know, naming the
// type, whatever the segment holds; the segments of known types in the same
// file still serve.
TEST(SpkTypes, UnsupportedTypesAreRefusedByName) {
  spice_test::freshToolkit();
  mt_test::tempDir dir("spktypes");
  const int types[] = {0, 4, 6, 7, 10, 11, 16, 22, 1000, -1};
  spice::DafWriter spk("SPK", 2, 6, "UNSUPPORTED TYPES");
  spice::DafError err;
  for (size_t i = 0; i < sizeof types / sizeof types[0]; ++i)
    ASSERT_TRUE(spk.addArray({-1e9, 1e9}, {-100 - int(i), 399, 1, types[i]}, "T", std::vector<double>(100, 1.0),
                             &err));
  // A type 8 segment: two states 2e9 s apart, at rest 1000 km from the Earth.
  const std::vector<double> type8 = {1000, 0, 0, 0, 0, 0, 1000, 0, 0, 0, 0, 0, -1e9, 2e9, 1, 2};
  ASSERT_TRUE(spk.addArray({-1e9, 1e9}, {-99, 399, 1, 8}, "T8", type8, &err));
  ASSERT_TRUE(spk.write(dir / "types.bsp", &err)) << err.longMsg;
  furnsh_c((dir / "types.bsp").c_str());
  ASSERT_FALSE(failed_c()) << spice_test::longMessage();
  for (size_t i = 0; i < sizeof types / sizeof types[0]; ++i) {
    SCOPED_TRACE(types[i]);
    double p[3] = {-1, -1, -1}, lt = -1;
    spkpos_c(std::to_string(-100 - int(i)).c_str(), 0, "J2000", "NONE", "EARTH", p, &lt);
    EXPECT_EQ(spice_test::shortMessage(), "SPICE(SPKTYPENOTSUPP)");
    EXPECT_NE(spice_test::longMessage().find("SPK type " + std::to_string(types[i]) + " is not supported"),
              std::string::npos)
        << spice_test::longMessage();
    EXPECT_EQ(p[0], -1);
    reset_c();
  }
  double p[3], lt;
  spkpos_c("-99", 0, "J2000", "NONE", "EARTH", p, &lt);
  EXPECT_FALSE(failed_c()) << spice_test::longMessage();
  EXPECT_EQ(p[0], 1000);
  spice_test::freshToolkit();
}

// Type 15: a circular orbit of the Earth propagated a day from periapsis; J2
// turns the line of apsides about the orbit's pole by (3/2) J2 (R/p)^2 n dt
// (5/2 cos^2 i - 1/2) and the nodes about the Earth's pole by
// -(3/2) J2 (R/p)^2 n dt cos i. Expected positions are built here with
// Rodrigues' formula from those angles; the flag leaves out the apsides (1),
// the nodes (2) or both (3).
TEST(SpkTypes, PrecessingConic) {
  const double gm = 398600.4418, p = 7000.0, j2 = 1.08263e-3, radius = 6378.137, dt = 86400.0;
  const double n = std::sqrt(gm / (p * p * p));
  const double z = dt * 1.5 * j2 * (radius / p) * (radius / p) * n;
  auto rotate = [](const double axis[3], double angle, const double v[3], double out[3]) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double d = axis[0] * v[0] + axis[1] * v[1] + axis[2] * v[2];
    const double x[3] = {axis[1] * v[2] - axis[2] * v[1], axis[2] * v[0] - axis[0] * v[2],
                         axis[0] * v[1] - axis[1] * v[0]};
    for (int k = 0; k < 3; ++k) out[k] = v[k] * c + x[k] * s + axis[k] * d * (1 - c);
  };
  const double s60 = std::sqrt(3.0) / 2;
  struct Case {
    const char* what;
    double pole[3], peri[3];
    double flag;
    bool apsides, nodes;
  };
  const Case cases[] = {
      {"equatorial", {0, 0, 1}, {1, 0, 0}, 0, true, true},
      {"equatorial, neither", {0, 0, 1}, {1, 0, 0}, 3, false, false},
      {"equatorial, nodes only", {0, 0, 1}, {1, 0, 0}, 1, false, true},
      {"equatorial, apsides only", {0, 0, 1}, {1, 0, 0}, 2, true, false},
      {"polar", {1, 0, 0}, {0, 1, 0}, 0, true, true},
      {"inclined 60 degrees", {0, -s60, 0.5}, {1, 0, 0}, 0, true, true},
      {"inclined, pole and periapsis not unit", {0, -2 * s60, 1}, {3, 0, 0}, 0, true, true},
  };
  const double earthPole[3] = {0, 0, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double norm = std::sqrt(c.pole[0] * c.pole[0] + c.pole[1] * c.pole[1] + c.pole[2] * c.pole[2]);
    const double pole[3] = {c.pole[0] / norm, c.pole[1] / norm, c.pole[2] / norm};
    const double cosinc = pole[2];
    const double peri[3] = {c.peri[0] / std::fabs(c.peri[0] + c.peri[1] + c.peri[2]),
                            c.peri[1] / std::fabs(c.peri[0] + c.peri[1] + c.peri[2]),
                            c.peri[2] / std::fabs(c.peri[0] + c.peri[1] + c.peri[2])};
    const double start[3] = {p * peri[0], p * peri[1], p * peri[2]};
    double onOrbit[3], turned[3], want[3];
    rotate(pole, n * dt + (c.apsides ? z * (2.5 * cosinc * cosinc - 0.5) : 0.0), start, onOrbit);
    rotate(earthPole, c.nodes ? -z * cosinc : 0.0, onOrbit, turned);
    std::copy(turned, turned + 3, want);
    const double seg[16] = {1000.0,    c.pole[0], c.pole[1], c.pole[2], c.peri[0], c.peri[1], c.peri[2], p, 0.0,
                            c.flag,    0,         0,         1,         gm,        j2,        radius};
    double pos[3], vel[3];
    std::string err;
    ASSERT_TRUE(spkEvaluate(15, seg, 16, 1000.0 + dt, pos, err, vel)) << err;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(pos[k], want[k], 1e-6) << k;
    // A circular orbit: the speed stays sqrt(GM/p), across the radius.
    EXPECT_NEAR(std::sqrt(vel[0] * vel[0] + vel[1] * vel[1] + vel[2] * vel[2]), std::sqrt(gm / p), 1e-12);
    EXPECT_NEAR(pos[0] * vel[0] + pos[1] * vel[1] + pos[2] * vel[2], 0.0, 1e-6);
  }
  // A hyperbola, and an ellipse whose periapsis lies below the body's
  // radius, are not turned by J2: the two-body motion of the periapsis
  // state, as a type 5 segment of that one state gives it.
  for (const double e : {1.5, 0.2}) {
    SCOPED_TRACE(e);
    const double semiLatus = e < 1 ? 7000.0 : p;
    const double q = semiLatus / (1 + e), speed = std::sqrt(gm / semiLatus) * (1 + e);
    const double conic[16] = {0, 0, 0, 1, 1, 0, 0, semiLatus, e, 0, 0, 0.3, 1, gm, j2, radius};
    const double type5[9] = {q, 0, 0, 0, speed, 0, 0, gm, 1};
    for (double t : {-5000.0, 0.0, 3000.0}) {
      double a[3], b[3];
      std::string err;
      ASSERT_TRUE(spkEvaluate(15, conic, 16, t, a, err)) << err;
      ASSERT_TRUE(spkEvaluate(5, type5, 9, t, b, err)) << err;
      for (int k = 0; k < 3; ++k) EXPECT_EQ(a[k], b[k]) << t;
    }
  }
  // Refused: a non-positive semi-latus rectum or mass, a negative
  // eccentricity, a zero pole, a short segment.
  for (int bad : {7, 13, 8, 1}) {
    double seg[16] = {0, 0, 0, 1, 1, 0, 0, p, 0, 0, 0, 0, 1, gm, j2, radius};
    if (bad == 1) seg[1] = seg[2] = seg[3] = 0;
    else seg[bad] = bad == 8 ? -0.1 : 0.0;
    double pos[3];
    std::string err;
    EXPECT_FALSE(spkEvaluate(15, seg, 16, 10.0, pos, err)) << bad;
  }
  double pos[3];
  std::string err;
  const double shortSeg[15] = {};
  EXPECT_FALSE(spkEvaluate(15, shortSeg, 15, 0.0, pos, err));
}
