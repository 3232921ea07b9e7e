// Dynamic frames defined in a frame kernel, on behaviours the reference
// tables do not reach: the check on defining vectors too close to parallel,
// every kind of constant vector, the near point, corrected velocity vectors
// (against differences of corrected positions), Euler frames and the Earth's
// of-date frames, each against a frame it must equal or against the system's
// ERFA library (an independent implementation of the same models).
#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "spice/spice.h"
#include "support/paths.h"
#include "support/temp_dir.h"
#include "toolkit_state.h"

namespace {

// Loads the generic LSK, PCK and ephemeris and a frame kernel holding `defs`.
class DynamicFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    spice_test::freshToolkit();
    for (const char* k : {"naif0012.tls", "pck00010.tpc", "de405s_littleendian.bsp"})
      furnsh_c(mt_test::dataPath(std::string("kernels/generic/") + k).c_str());
    ASSERT_FALSE(failed_c()) << spice_test::longMessage();
  }
  void TearDown() override { spice_test::freshToolkit(); }

  void loadFrames(const std::string& defs) {
    ASSERT_TRUE(tmp_.write("frames.tf", "KPL/FK\n\\begindata\n" + defs + "\n\\begintext\n"));
    furnsh_c((tmp_ / "frames.tf").c_str());
    ASSERT_FALSE(failed_c()) << spice_test::longMessage();
  }

  // pxform; largest element difference from `want` (-1 after an error).
  double differenceFrom(const char* from, const char* to, double et, const double want[3][3]) {
    double r[3][3];
    pxform_c(from, to, et, r);
    if (failed_c()) {
      ADD_FAILURE() << from << " -> " << to << ": " << spice_test::longMessage();
      reset_c();
      return -1.0;
    }
    double worst = 0.0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) worst = std::max(worst, std::fabs(r[i][j] - want[i][j]));
    return worst;
  }

  double fromIdentity(const char* from, const char* to, double et) {
    const double id[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    return differenceFrom(from, to, et, id);
  }

  mt_test::tempDir tmp_{"dynamic-frames"};
};

// A two-vector frame of two constant vectors in J2000; `extra` adds keywords.
std::string constantPair(const std::string& name, int id, const std::string& pri, const std::string& sec,
                         const std::string& extra = "") {
  const std::string p = "FRAME_" + std::to_string(id) + "_";
  return "FRAME_" + name + " = " + std::to_string(id) + "\n" + p + "NAME = '" + name + "'\n" + p +
         "CLASS = 5\n" + p + "CLASS_ID = " + std::to_string(id) + "\n" + p + "CENTER = 399\n" + p +
         "RELATIVE = 'J2000'\n" + p + "DEF_STYLE = 'PARAMETERIZED'\n" + p + "FAMILY = 'TWO-VECTOR'\n" + p +
         "PRI_AXIS = 'X'\n" + p + "PRI_VECTOR_DEF = 'CONSTANT'\n" + p + "PRI_FRAME = 'J2000'\n" + p +
         "PRI_SPEC = 'RECTANGULAR'\n" + p + "PRI_VECTOR = ( " + pri + " )\n" + p + "SEC_AXIS = 'Y'\n" + p +
         "SEC_VECTOR_DEF = 'CONSTANT'\n" + p + "SEC_FRAME = 'J2000'\n" + p + "SEC_SPEC = 'RECTANGULAR'\n" + p +
         "SEC_VECTOR = ( " + sec + " )\n" + extra;
}

TEST_F(DynamicFrames, VectorsTooCloseToParallelAreRefused) {
  // Separations from 0 or pi of 1e-4 rad, under the default tolerance of one
  // milliradian; the same with a tolerance of 1e-5 rad is a frame.
  loadFrames(constantPair("NEAR_PARALLEL", -990001, "1 0 0", "1 1e-4 0") +
             constantPair("NEAR_ANTIPARALLEL", -990002, "1 0 0", "-1 1e-4 0") +
             constantPair("ZERO_SECONDARY", -990003, "1 0 0", "0 0 0") +
             constantPair("TOLERANT", -990004, "1 0 0", "1 1e-4 0", "FRAME_-990004_ANGLE_SEP_TOL = 1e-5\n") +
             constantPair("WELL_APART", -990005, "1 0 0", "1 1e-2 0"));
  double r[3][3];
  for (const char* name : {"NEAR_PARALLEL", "NEAR_ANTIPARALLEL", "ZERO_SECONDARY"}) {
    pxform_c(name, "J2000", 0.0, r);
    EXPECT_TRUE(failed_c()) << name;
    EXPECT_EQ(spice_test::shortMessage(), "SPICE(DEGENERATECASE)") << name;
    reset_c();
  }
  EXPECT_LE(fromIdentity("TOLERANT", "J2000", 0.0), 1e-15);
  EXPECT_LE(fromIdentity("WELL_APART", "J2000", 0.0), 1e-15);
}

TEST_F(DynamicFrames, ConstantVectorsInEveryCoordinateSystemAgree) {
  // The same two directions as rectangular, latitudinal and RA/DEC vectors,
  // and the frame with its axes negated through signed labels.
  const double lon = 30.0, lat = 40.0, d = M_PI / 180.0;
  char rect[200];
  std::snprintf(rect, sizeof rect, "%.17g %.17g %.17g", std::cos(lon * d) * std::cos(lat * d),
                std::sin(lon * d) * std::cos(lat * d), std::sin(lat * d));
  std::string defs = constantPair("RECT_FRAME", -990011, rect, "0 0 1");
  std::string lat3 = constantPair("LAT_FRAME", -990012, "1 0 0", "0 0 1");
  for (const auto& [from, to] : std::initializer_list<std::pair<std::string, std::string>>{
           {"PRI_SPEC = 'RECTANGULAR'", "PRI_SPEC = 'LATITUDINAL'"},
           {"PRI_VECTOR = ( 1 0 0 )", "PRI_UNITS = 'DEGREES'\nFRAME_-990012_PRI_LONGITUDE = 30\nFRAME_-990012_PRI_LATITUDE = 40"}})
    lat3.replace(lat3.find(from), from.size(), to);
  std::string radec = lat3;
  for (const auto& [from, to] : std::initializer_list<std::pair<std::string, std::string>>{
           {"-990012", "-990013"}, {"LAT_FRAME", "RADEC_FRAME"}, {"'LATITUDINAL'", "'RA/DEC'"},
           {"PRI_LONGITUDE", "PRI_RA"}, {"PRI_LATITUDE", "PRI_DEC"}}) {
    for (size_t at = radec.find(from); at != std::string::npos; at = radec.find(from, at + to.size()))
      radec.replace(at, from.size(), to);
  }
  std::string negated = constantPair("NEGATED_FRAME", -990014, rect, "0 0 1");
  negated.replace(negated.find("PRI_AXIS = 'X'"), 14, "PRI_AXIS = '-X'");
  negated.replace(negated.find("SEC_AXIS = 'Y'"), 14, "SEC_AXIS = ' - y'");
  loadFrames(defs + lat3 + radec + negated);
  EXPECT_LE(fromIdentity("RECT_FRAME", "LAT_FRAME", 1e8), 1e-15);
  EXPECT_LE(fromIdentity("RECT_FRAME", "RADEC_FRAME", 1e8), 1e-15);
  // -X and -Y: a half turn about Z.
  const double halfTurn[3][3] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}};
  EXPECT_LE(differenceFrom("RECT_FRAME", "NEGATED_FRAME", 1e8, halfTurn), 1e-15);
}

TEST_F(DynamicFrames, NearPointOfASphereLiesTowardsItsCentre) {
  // The Moon of pck00010 is a sphere: its near point from the Earth lies on
  // the line of centres, so the two frames are one.
  const std::string common =
      "_CLASS = 5\nFRAME_%_CENTER = 399\nFRAME_%_RELATIVE = 'J2000'\nFRAME_%_DEF_STYLE = 'PARAMETERIZED'\n"
      "FRAME_%_FAMILY = 'TWO-VECTOR'\nFRAME_%_PRI_AXIS = 'Z'\nFRAME_%_PRI_OBSERVER = 'EARTH'\n"
      "FRAME_%_PRI_TARGET = 'MOON'\nFRAME_%_PRI_ABCORR = 'NONE'\nFRAME_%_SEC_AXIS = 'X'\n"
      "FRAME_%_SEC_VECTOR_DEF = 'OBSERVER_TARGET_VELOCITY'\nFRAME_%_SEC_OBSERVER = 'EARTH'\n"
      "FRAME_%_SEC_TARGET = 'MOON'\nFRAME_%_SEC_FRAME = 'J2000'\nFRAME_%_SEC_ABCORR = 'NONE'\n";
  auto frame = [&](const std::string& name, const std::string& id, const std::string& pri) {
    std::string s = "FRAME_" + name + " = " + id + "\nFRAME_" + id + "_NAME = '" + name + "'\nFRAME_" + id +
                    "_CLASS_ID = " + id + "\nFRAME_" + id + common + "FRAME_" + id + "_PRI_VECTOR_DEF = '" + pri +
                    "'\n";
    for (size_t at = s.find('%'); at != std::string::npos; at = s.find('%', at)) s.replace(at, 1, id);
    return s;
  };
  loadFrames(frame("MOON_CENTRE", "-990021", "OBSERVER_TARGET_POSITION") +
             frame("MOON_NEAR_POINT", "-990022", "TARGET_NEAR_POINT"));
  for (double et : {-9e7, 0.0, 3e8}) EXPECT_LE(fromIdentity("MOON_CENTRE", "MOON_NEAR_POINT", et), 1e-13) << et;
}

// The primary axis of a frame along the Sun seen from the Earth with the
// corrections of `abcorr` (the secondary along J2000's Z).
std::string apparentSunFrame(const std::string& name, int id, const std::string& abcorr) {
  const std::string p = "FRAME_" + std::to_string(id) + "_";
  return "FRAME_" + name + " = " + std::to_string(id) + "\n" + p + "NAME = '" + name + "'\n" + p +
         "CLASS = 5\n" + p + "CLASS_ID = " + std::to_string(id) + "\n" + p + "CENTER = 399\n" + p +
         "RELATIVE = 'J2000'\n" + p + "DEF_STYLE = 'PARAMETERIZED'\n" + p + "FAMILY = 'TWO-VECTOR'\n" + p +
         "PRI_AXIS = 'X'\n" + p + "PRI_VECTOR_DEF = 'OBSERVER_TARGET_POSITION'\n" + p + "PRI_OBSERVER = 'EARTH'\n" +
         p + "PRI_TARGET = 'SUN'\n" + p + "PRI_ABCORR = '" + abcorr + "'\n" + p + "SEC_AXIS = 'Z'\n" + p +
         "SEC_VECTOR_DEF = 'CONSTANT'\n" + p + "SEC_FRAME = 'J2000'\n" + p + "SEC_SPEC = 'RECTANGULAR'\n" + p +
         "SEC_VECTOR = ( 0 0 1 )\n";
}

TEST_F(DynamicFrames, CorrectedPositionsFollowTheLightTimeEquationAndStellarAberration) {
  // The light-time equation solved once ('LT') or to convergence ('XCN',
  // towards et + lt), and stellar aberration turning the direction towards
  // the observer's barycentric velocity by asin(|u x v| / c), redone here
  // from geometric positions.
  loadFrames(apparentSunFrame("SUN_LT_S", -990051, "LT+S") + apparentSunFrame("SUN_XCN", -990052, "XCN") +
             apparentSunFrame("SUN_BAD", -990053, "LT+Q"));
  const double c = 299792.458, et = 1.5e8;
  auto ssb = [](const char* body, double t, double p[3]) {
    double lt;
    spkpos_c(body, t, "J2000", "NONE", "SOLAR SYSTEM BARYCENTER", p, &lt);
  };
  double e[3], e1[3], e0[3], sun[3], v[3];
  ssb("EARTH", et, e);
  ssb("EARTH", et + 1.0, e1);
  ssb("EARTH", et - 1.0, e0);
  for (int i = 0; i < 3; ++i) v[i] = 0.5 * (e1[i] - e0[i]);
  auto towards = [&](double lt) {
    ssb("SUN", et - lt, sun);
    for (int i = 0; i < 3; ++i) sun[i] -= e[i];
    return std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]) / c;
  };
  // 'LT+S': one iteration, then the aberration.
  double lt = towards(0.0);
  lt = towards(lt);
  const double n = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
  double u[3] = {sun[0] / n, sun[1] / n, sun[2] / n};
  double h[3] = {(u[1] * v[2] - u[2] * v[1]) / c, (u[2] * v[0] - u[0] * v[2]) / c, (u[0] * v[1] - u[1] * v[0]) / c};
  const double sinPhi = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]), phi = std::asin(sinPhi);
  double axis[3] = {h[0] / sinPhi, h[1] / sinPhi, h[2] / sinPhi}, ax[3];
  ax[0] = axis[1] * u[2] - axis[2] * u[1];
  ax[1] = axis[2] * u[0] - axis[0] * u[2];
  ax[2] = axis[0] * u[1] - axis[1] * u[0];
  double apparent[3];
  for (int i = 0; i < 3; ++i) apparent[i] = u[i] * std::cos(phi) + ax[i] * std::sin(phi);
  double r[3][3];
  pxform_c("J2000", "SUN_LT_S", et, r);
  ASSERT_FALSE(failed_c()) << spice_test::longMessage();
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[0][i], apparent[i], 1e-13) << i;
  // 'XCN': the transmission case, converged.
  double x = towards(0.0);
  for (int it = 0; it < 3; ++it) {
    ssb("SUN", et + x, sun);
    for (int i = 0; i < 3; ++i) sun[i] -= e[i];
    x = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]) / c;
  }
  const double m = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
  pxform_c("J2000", "SUN_XCN", et, r);
  ASSERT_FALSE(failed_c()) << spice_test::longMessage();
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[0][i], sun[i] / m, 1e-13) << i;
  // A correction the toolkit does not know.
  pxform_c("J2000", "SUN_BAD", et, r);
  EXPECT_EQ(spice_test::shortMessage(), "SPICE(BADFRAMESPEC)");
}

// The primary and secondary axes of a two-vector frame from its two
// vectors: pri made a unit vector, sec its unit component orthogonal to pri.
void twoVectorAxes(double pri[3], double sec[3]) {
  const double np = std::sqrt(pri[0] * pri[0] + pri[1] * pri[1] + pri[2] * pri[2]);
  for (int i = 0; i < 3; ++i) pri[i] /= np;
  const double along = sec[0] * pri[0] + sec[1] * pri[1] + sec[2] * pri[2];
  for (int i = 0; i < 3; ++i) sec[i] -= along * pri[i];
  const double ns = std::sqrt(sec[0] * sec[0] + sec[1] * sec[1] + sec[2] * sec[2]);
  for (int i = 0; i < 3; ++i) sec[i] /= ns;
}

TEST_F(DynamicFrames, VelocityInARotatingFrameIncludesTheFramesTurning) {
  // The Moon's velocity relative to the Earth in IAU_EARTH (mostly the
  // frame's turning), against a five-point difference of its positions in
  // that frame.
  loadFrames(
      "FRAME_MOON_IN_EARTH_ROT = -990061\nFRAME_-990061_NAME = 'MOON_IN_EARTH_ROT'\nFRAME_-990061_CLASS = 5\n"
      "FRAME_-990061_CLASS_ID = -990061\nFRAME_-990061_CENTER = 399\nFRAME_-990061_RELATIVE = 'J2000'\n"
      "FRAME_-990061_DEF_STYLE = 'PARAMETERIZED'\nFRAME_-990061_FAMILY = 'TWO-VECTOR'\n"
      "FRAME_-990061_PRI_AXIS = 'X'\nFRAME_-990061_PRI_VECTOR_DEF = 'OBSERVER_TARGET_POSITION'\n"
      "FRAME_-990061_PRI_OBSERVER = 'EARTH'\nFRAME_-990061_PRI_TARGET = 'MOON'\n"
      "FRAME_-990061_SEC_AXIS = 'Y'\nFRAME_-990061_SEC_VECTOR_DEF = 'OBSERVER_TARGET_VELOCITY'\n"
      "FRAME_-990061_SEC_OBSERVER = 'EARTH'\nFRAME_-990061_SEC_TARGET = 'MOON'\n"
      "FRAME_-990061_SEC_FRAME = 'IAU_EARTH'\n");
  const double et = 2e8, h = 10.0;
  auto moon = [](const char* frame, double t, double p[3]) {
    double lt;
    spkpos_c("MOON", t, frame, "NONE", "EARTH", p, &lt);
  };
  double p1[3], m1[3], p2[3], m2[3], v[3], x[3], r[3][3], toJ2000[3][3];
  moon("IAU_EARTH", et + h, p1);
  moon("IAU_EARTH", et - h, m1);
  moon("IAU_EARTH", et + 2 * h, p2);
  moon("IAU_EARTH", et - 2 * h, m2);
  pxform_c("IAU_EARTH", "J2000", et, toJ2000);
  double vj[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) v[i] = (8.0 * (p1[i] - m1[i]) - (p2[i] - m2[i])) / (12.0 * h);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) vj[i] += toJ2000[i][j] * v[j];
  moon("J2000", et, x);
  twoVectorAxes(x, vj);
  pxform_c("J2000", "MOON_IN_EARTH_ROT", et, r);
  ASSERT_FALSE(failed_c()) << spice_test::longMessage();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(r[0][i], x[i], 1e-15) << i;
    EXPECT_NEAR(r[1][i], vj[i], 1e-12) << i;
  }
}

// A frame with X along the Moon seen from the Earth (geometric) and Y
// along the Moon's velocity relative to the Earth in `vframe`, corrected
// as `abcorr` asks.
std::string correctedVelocityFrame(const std::string& name, int id, const std::string& vframe,
                                   const std::string& abcorr) {
  const std::string p = "FRAME_" + std::to_string(id) + "_";
  return "FRAME_" + name + " = " + std::to_string(id) + "\n" + p + "NAME = '" + name + "'\n" + p +
         "CLASS = 5\n" + p + "CLASS_ID = " + std::to_string(id) + "\n" + p + "CENTER = 399\n" + p +
         "RELATIVE = 'J2000'\n" + p + "DEF_STYLE = 'PARAMETERIZED'\n" + p + "FAMILY = 'TWO-VECTOR'\n" + p +
         "PRI_AXIS = 'X'\n" + p + "PRI_VECTOR_DEF = 'OBSERVER_TARGET_POSITION'\n" + p + "PRI_OBSERVER = 'EARTH'\n" +
         p + "PRI_TARGET = 'MOON'\n" + p + "PRI_ABCORR = 'NONE'\n" + p + "SEC_AXIS = 'Y'\n" + p +
         "SEC_VECTOR_DEF = 'OBSERVER_TARGET_VELOCITY'\n" + p + "SEC_OBSERVER = 'EARTH'\n" + p +
         "SEC_TARGET = 'MOON'\n" + p + "SEC_FRAME = '" + vframe + "'\n" + p + "SEC_ABCORR = '" + abcorr + "'\n";
}

TEST_F(DynamicFrames, CorrectedVelocitiesAreTheRatesOfTheCorrectedPositions) {
  // The velocity of a corrected state is the rate of the corrected position:
  // here a five-point difference (300 s steps) of spkpos_c's corrected
  // positions of the Moon from the Earth, taken into the velocity frame at
  // the epoch light leaves (or reaches) the frame's centre: none for
  // IAU_EARTH (the observer's), the Moon's light time for IAU_MOON, the
  // Sun's for IAU_SUN. Positions found from barycentric ones of 1.5e8 km
  // carry some 2e-8 km of rounding, so the difference is good to about
  // 1e-11 km/s (its truncation error is far below), 1e-11 of the Moon's
  // 1 km/s: converged light times ("CN") must agree to 1e-9. A light time
  // solved once ("LT") is not the light time whose rate the toolkit takes:
  // the rate of its error, some 1e-8 km/s, allows 1e-7 there. Leaving out
  // the rate of the light time or of the stellar aberration moves the axis
  // by about 1e-5 to 1e-4, the rate of the frame's epoch by about 1e-6.
  const char* const corrections[] = {"LT", "LT+S", "CN", "CN+S", "XLT", "XLT+S", "XCN", "XCN+S"};
  const char* const vframes[] = {"J2000", "IAU_EARTH", "IAU_MOON", "IAU_SUN"};
  std::string defs;
  int id = -990080;
  for (const char* f : vframes)
    for (const char* c : corrections)
      defs += correctedVelocityFrame(std::string("VEL_") + f + "_" + std::to_string(-id), id, f, c), --id;
  loadFrames(defs);
  const double et = 1e6, h = 300.0;
  id = -990080;
  for (const char* f : vframes) {
    for (const char* c : corrections) {
      const std::string name = std::string("VEL_") + f + "_" + std::to_string(-id--);
      const bool xmit = c[0] == 'X';
      std::string light = c;
      if (light.size() > 2 && light.substr(light.size() - 2) == "+S") light.resize(light.size() - 2);
      // The Moon's corrected position in the velocity frame at t.
      auto position = [&](double t, double out[3]) {
        double p[3], lt, ltc = 0.0, centre[3], r[3][3];
        spkpos_c("MOON", t, "J2000", c, "EARTH", p, &lt);
        if (std::string(f) == "IAU_MOON") ltc = lt;
        if (std::string(f) == "IAU_SUN") spkpos_c("SUN", t, "J2000", light.c_str(), "EARTH", centre, &ltc);
        pxform_c("J2000", f, xmit ? t + ltc : t - ltc, r);
        for (int i = 0; i < 3; ++i) out[i] = r[i][0] * p[0] + r[i][1] * p[1] + r[i][2] * p[2];
      };
      double p1[3], m1[3], p2[3], m2[3], v[3], x[3], lt, toJ2000[3][3], r[3][3];
      position(et + h, p1);
      position(et - h, m1);
      position(et + 2 * h, p2);
      position(et - 2 * h, m2);
      for (int i = 0; i < 3; ++i) v[i] = (8.0 * (p1[i] - m1[i]) - (p2[i] - m2[i])) / (12.0 * h);
      pxform_c(f, "J2000", et, toJ2000);
      spkpos_c("MOON", et, "J2000", "NONE", "EARTH", x, &lt);
      ASSERT_FALSE(failed_c()) << spice_test::longMessage();
      double vj[3] = {0, 0, 0};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) vj[i] += toJ2000[i][j] * v[j];
      twoVectorAxes(x, vj);
      pxform_c("J2000", name.c_str(), et, r);
      ASSERT_FALSE(failed_c()) << name << ": " << spice_test::longMessage();
      const double tolerance = std::string(c).find("CN") != std::string::npos ? 1e-9 : 1e-7;
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[1][i], vj[i], tolerance) << name << " " << c << " " << i;
    }
  }
}

TEST_F(DynamicFrames, VelocityInAFrameWhoseDataEndSoon) {
  // ITRF93 of earth_itrf93.bpc ends at TDB 119358398.3: 5 s before, the
  // frame's rate comes from rotations 1 s apart; past the end there is no
  // frame.
  furnsh_c(mt_test::dataPath("kernels/generic/earth_itrf93.bpc").c_str());
  loadFrames(
      "FRAME_MOON_IN_ITRF = -990071\nFRAME_-990071_NAME = 'MOON_IN_ITRF'\nFRAME_-990071_CLASS = 5\n"
      "FRAME_-990071_CLASS_ID = -990071\nFRAME_-990071_CENTER = 399\nFRAME_-990071_RELATIVE = 'J2000'\n"
      "FRAME_-990071_DEF_STYLE = 'PARAMETERIZED'\nFRAME_-990071_FAMILY = 'TWO-VECTOR'\n"
      "FRAME_-990071_PRI_AXIS = 'X'\nFRAME_-990071_PRI_VECTOR_DEF = 'OBSERVER_TARGET_POSITION'\n"
      "FRAME_-990071_PRI_OBSERVER = 'EARTH'\nFRAME_-990071_PRI_TARGET = 'MOON'\n"
      "FRAME_-990071_SEC_AXIS = 'Y'\nFRAME_-990071_SEC_VECTOR_DEF = 'OBSERVER_TARGET_VELOCITY'\n"
      "FRAME_-990071_SEC_OBSERVER = 'EARTH'\nFRAME_-990071_SEC_TARGET = 'MOON'\n"
      "FRAME_-990071_SEC_FRAME = 'ITRF93'\n");
  const double et = 119358393.0;
  double p1[3], m1[3], lt, toJ2000[3][3], x[3], r[3][3];
  spkpos_c("MOON", et + 1.0, "ITRF93", "NONE", "EARTH", p1, &lt);
  spkpos_c("MOON", et - 1.0, "ITRF93", "NONE", "EARTH", m1, &lt);
  spkpos_c("MOON", et, "J2000", "NONE", "EARTH", x, &lt);
  pxform_c("ITRF93", "J2000", et, toJ2000);
  ASSERT_FALSE(failed_c()) << spice_test::longMessage();
  double vj[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) vj[i] += toJ2000[i][j] * 0.5 * (p1[j] - m1[j]);
  twoVectorAxes(x, vj);
  pxform_c("J2000", "MOON_IN_ITRF", et, r);
  ASSERT_FALSE(failed_c()) << spice_test::longMessage();
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[1][i], vj[i], 1e-8) << i;
  pxform_c("J2000", "MOON_IN_ITRF", et + 10.0, r);
  EXPECT_EQ(spice_test::shortMessage(), "SPICE(FRAMEDATANOTFOUND)");
}

TEST_F(DynamicFrames, EulerFrameEqualsTheBodyFrameItRestates) {
  // The Mars frame of a PCK restated as an Euler frame (the polynomial rates
  // converted to degrees per second) is the PCK frame.
  loadFrames(
      "BODY499_POLE_RA = ( 317.68143 -0.1061 0. )\nBODY499_POLE_DEC = ( 52.88650 -0.0609 0. )\n"
      "BODY499_PM = ( 176.630 350.89198226 0. )\n"
      "FRAME_IAU_MARS_EULER = -990031\nFRAME_-990031_NAME = 'IAU_MARS_EULER'\nFRAME_-990031_CLASS = 5\n"
      "FRAME_-990031_CLASS_ID = -990031\nFRAME_-990031_CENTER = 499\nFRAME_-990031_RELATIVE = 'J2000'\n"
      "FRAME_-990031_DEF_STYLE = 'PARAMETERIZED'\nFRAME_-990031_FAMILY = 'EULER'\n"
      "FRAME_-990031_EPOCH = @2000-JAN-1/12:00:00\nFRAME_-990031_AXES = ( 3 1 3 )\n"
      "FRAME_-990031_UNITS = 'DEGREES'\n"
      "FRAME_-990031_ANGLE_1_COEFFS = ( -47.68143 0.33621061170684714E-10 )\n"
      "FRAME_-990031_ANGLE_2_COEFFS = ( -37.1135 -0.19298045478743630E-10 )\n"
      "FRAME_-990031_ANGLE_3_COEFFS = ( -176.630 -0.40612497946759260E-02 )\n");
  for (double et : {-3e8, 0.0, 1e7, 4e8}) EXPECT_LE(fromIdentity("IAU_MARS_EULER", "IAU_MARS", et), 1e-9) << et;
}

TEST_F(DynamicFrames, OfDateFramesFollowTheEarthsPrecessionAndNutation) {
  // The Earth's mean equator and equinox of date frozen at B1950 is the
  // inertial B1950 frame; its ecliptic companion lies at the 1980 mean
  // obliquity of that date from it. Rotating and inertial forms give the
  // same rotation at every epoch.
  auto frame = [](const std::string& name, int id, const std::string& family, const std::string& state) {
    const std::string p = "FRAME_" + std::to_string(id) + "_";
    return "FRAME_" + name + " = " + std::to_string(id) + "\n" + p + "NAME = '" + name + "'\n" + p +
           "CLASS = 5\n" + p + "CLASS_ID = " + std::to_string(id) + "\n" + p + "CENTER = 399\n" + p +
           "RELATIVE = 'J2000'\n" + p + "DEF_STYLE = 'PARAMETERIZED'\n" + p + "FAMILY = '" + family + "'\n" +
           p + "PREC_MODEL = 'EARTH_IAU_1976'\n" + p + "OBLIQ_MODEL = 'EARTH_IAU_1980'\n" + p + state + "\n";
  };
  loadFrames(frame("MOD_B1950", -990041, "MEAN_EQUATOR_AND_EQUINOX_OF_DATE",
                   "FREEZE_EPOCH = @1949-DEC-31/22:09:46.861901") +
             frame("MOD_ROTATING", -990042, "MEAN_EQUATOR_AND_EQUINOX_OF_DATE", "ROTATION_STATE = 'ROTATING'") +
             frame("MOD_INERTIAL", -990043, "MEAN_EQUATOR_AND_EQUINOX_OF_DATE", "ROTATION_STATE = 'INERTIAL'") +
             frame("ECLIPTIC_B1950", -990044, "MEAN_ECLIPTIC_AND_EQUINOX_OF_DATE",
                   "FREEZE_EPOCH = @1949-DEC-31/22:09:46.861901") +
             frame("UNDECIDED", -990045, "MEAN_EQUATOR_AND_EQUINOX_OF_DATE", "PREC_MODEL = 'EARTH_IAU_1976'") +
             frame("OVERDECIDED", -990047, "MEAN_EQUATOR_AND_EQUINOX_OF_DATE",
                   "ROTATION_STATE = 'ROTATING'\nFRAME_-990047_FREEZE_EPOCH = @2000-JAN-01") +
             frame("TOD", -990046, "TRUE_EQUATOR_AND_EQUINOX_OF_DATE",
                   "NUT_MODEL = 'EARTH_IAU_1980'\nFRAME_-990046_ROTATION_STATE = 'ROTATING'"));
  double b1950;
  str2et_c("1949-DEC-31/22:09:46.861901 TDB", &b1950);
  const double t = b1950 / (86400.0 * 36525.0);
  const double eps = (84381.448 + t * (-46.8150 + t * (-0.00059 + t * 0.001813))) * M_PI / 648000.0;
  const double obliquity[3][3] = {{1, 0, 0}, {0, std::cos(eps), -std::sin(eps)}, {0, std::sin(eps), std::cos(eps)}};
  for (double et : {-5e8, 0.0, 3e8}) {
    EXPECT_LE(fromIdentity("MOD_B1950", "B1950", et), 1e-12) << et;
    EXPECT_LE(differenceFrom("ECLIPTIC_B1950", "MOD_B1950", et, obliquity), 1e-15) << et;
    EXPECT_LE(fromIdentity("MOD_ROTATING", "MOD_INERTIAL", et), 1e-15) << et;
  }
  // The 1976 precession and the 1980 nutation as ERFA gives them.
  for (double et : {-8e8, -1e6, 4e8}) {
    double p[3][3], pn[3][3];
    eraPmat76(2451545.0, et / 86400.0, p);
    eraPnm80(2451545.0, et / 86400.0, pn);
    EXPECT_LE(differenceFrom("J2000", "MOD_ROTATING", et, p), 1e-14) << et;
    EXPECT_LE(differenceFrom("J2000", "TOD", et, pn), 1e-14) << et;
  }
  // At J2000 itself the mean equator of date is J2000.
  EXPECT_LE(fromIdentity("MOD_ROTATING", "J2000", 0.0), 0.0);
  // Neither a rotation state nor a freeze epoch, or both: not a frame.
  for (const char* name : {"UNDECIDED", "OVERDECIDED"}) {
    double r[3][3];
    pxform_c(name, "J2000", 0.0, r);
    EXPECT_EQ(spice_test::shortMessage(), "SPICE(BADFRAMESPEC)") << name;
    reset_c();
  }
}

}  // namespace
