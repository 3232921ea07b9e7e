// Segment precedence and chaining on files written for the test: the file
// loaded last wins, within a file the later segment wins, unloading restores
// the earlier data, positions chain through centres and segment frames, and
// a binary PCK takes precedence over text PCK constants.  Segments stored in
// the older inertial frames come back in J2000 with the toolkit's rotations.
#include <gtest/gtest.h>

#include <cmath>

#include "spice/daf.h"
#include "spice/daf_writer.h"
#include "spice/kernels.h"
#include "spice/rotation.h"
#include "spice/spice.h"
#include "spice/writers.h"
#include "support/paths.h"
#include "support/reference_cases.h"
#include "support/temp_dir.h"
#include "toolkit_state.h"

namespace {

void fresh() { spice_test::freshToolkit(); }

// A type 2 segment holding a constant position over [t0, t1].
std::vector<double> constantType2(double t0, double t1, const double p[3]) {
  std::vector<double> d = {(t0 + t1) / 2, (t1 - t0) / 2};
  for (int k = 0; k < 3; ++k) d.insert(d.end(), {p[k], 0.0});
  d.insert(d.end(), {t0, t1 - t0, 8.0, 1.0});
  return d;
}

void addSegment(spice::DafWriter& w, int body, int center, int frame, double t0, double t1,
                const double p[3]) {
  spice::DafError err;
  ASSERT_TRUE(w.addArray({t0, t1}, {body, center, frame, 2}, "TEST", constantType2(t0, t1, p), &err))
      << err.longMsg;
}

void position(const char* targ, const char* obs, const char* ref, double et, double p[3]) {
  double lt;
  spkpos_c(targ, et, ref, "NONE", obs, p, &lt);
}

}  // namespace

TEST(EphemerisPrecedence, LaterFilesAndSegmentsWin) {
  fresh();
  mt_test::tempDir tmp("spice-spk");
  const double a[3] = {1, 0, 0}, b[3] = {2, 0, 0}, c[3] = {3, 0, 0}, m[3] = {0, 10, 0};
  spice::DafWriter w1("SPK", 2, 6, "FIRST");
  addSegment(w1, -5001, 399, 1, -1000, 1000, a);
  addSegment(w1, -5001, 399, 1, 0, 500, b);  // later in the file: wins on [0, 500]
  addSegment(w1, 301, 399, 17, -1000, 1000, m);  // in ECLIPJ2000
  spice::DafWriter w2("SPK", 2, 6, "SECOND");
  addSegment(w2, -5001, 399, 1, 400, 1000, c);
  spice::DafError err;
  ASSERT_TRUE(w1.write(tmp / "first.bsp", &err)) << err.longMsg;
  ASSERT_TRUE(w2.write(tmp / "second.bsp", &err)) << err.longMsg;
  furnsh_c((tmp / "first.bsp").c_str());
  furnsh_c((tmp / "second.bsp").c_str());
  ASSERT_FALSE(failed_c());
  double p[3];
  struct Case { double et; double x; };
  for (const Case& k : {Case{-500, 1}, Case{100, 2}, Case{450, 3}, Case{900, 3}}) {
    position("-5001", "EARTH", "J2000", k.et, p);
    ASSERT_FALSE(failed_c());
    EXPECT_EQ(p[0], k.x) << k.et;
  }
  unload_c((tmp / "second.bsp").c_str());
  position("-5001", "EARTH", "J2000", 450, p);
  EXPECT_EQ(p[0], 2.0);
  // Chained through the Earth, with the Moon's segment in ECLIPJ2000:
  // the probe relative to the Moon, in J2000.
  position("-5001", "MOON", "J2000", -500, p);
  ASSERT_FALSE(failed_c());
  double r[3][3];
  pxform_c("ECLIPJ2000", "J2000", 0.0, r);
  for (int k = 0; k < 3; ++k) {
    const double moon = r[k][0] * m[0] + r[k][1] * m[1] + r[k][2] * m[2];
    EXPECT_NEAR(p[k], a[k] - moon, 1e-12);
  }
  // Outside every segment: the toolkit's error, naming both bodies.
  position("-5001", "MOON", "J2000", 5000, p);
  char msg[512];
  getmsg_c("SHORT", sizeof msg, msg);
  EXPECT_STREQ(msg, "SPICE(SPKINSUFFDATA)");
  getmsg_c("LONG", sizeof msg, msg);
  EXPECT_NE(std::string(msg).find("-5001 relative to 301 (MOON)"), std::string::npos) << msg;
  fresh();
}

TEST(EphemerisPrecedence, BinaryPckOverridesTextConstants) {
  fresh();
  mt_test::tempDir tmp("spice-pck");
  ASSERT_TRUE(tmp.write("earth.tpc", "\\begindata\nBODY399_POLE_RA = ( 0 0 0 )\n"
                                     "BODY399_POLE_DEC = ( 90 0 0 )\nBODY399_PM = ( 0 360 0 )\n"));
  furnsh_c((tmp / "earth.tpc").c_str());
  double r[3][3];
  pxform_c("J2000", "IAU_EARTH", 0.0, r);  // W = 0: a quarter turn about z in all
  ASSERT_FALSE(failed_c());
  EXPECT_NEAR(r[0][1], 1.0, 1e-12);
  // Binary PCK type 2 with constant angles RA, DEC, W over [0, 1e5].
  const double ra = 0.3, dec = 1.1, w = 2.0;
  std::vector<double> d = {5e4, 5e4, ra, 0, dec, 0, w, 0, 0.0, 1e5, 8.0, 1.0};
  spice::DafWriter pck("PCK", 2, 5, "EARTH");
  spice::DafError err;
  ASSERT_TRUE(pck.addArray({0.0, 1e5}, {399, 1, 2}, "EARTH", d, &err)) << err.longMsg;
  ASSERT_TRUE(pck.write(tmp / "earth.bpc", &err));
  furnsh_c((tmp / "earth.bpc").c_str());
  pxform_c("J2000", "IAU_EARTH", 21600.0, r);
  ASSERT_FALSE(failed_c());
  double want[3][3];
  spice::eulerToMatrix(w, dec, ra, 3, 1, 3, want);  // the stored angles as they stand
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(r[i][j], want[i][j], 1e-15);
  // Outside the binary coverage the text constants serve again.
  pxform_c("J2000", "IAU_EARTH", 3 * 86400.0, r);  // three whole turns
  EXPECT_NEAR(r[0][1], 1.0, 1e-12);
  fresh();
}

// Older ephemerides store their segments in B1950, DE-118, ...: written with
// our own SPK writer in such a frame, a state reads back in J2000 rotated by
// the toolkit's own matrix (tests/data/reference/inertial_frames.json), and
// in its own frame unchanged.
TEST(EphemerisPrecedence, SegmentsInOlderInertialFramesReadBackInJ2000) {
  fresh();
  mt_test::RefSet ref;
  std::string why;
  ASSERT_TRUE(mt_test::loadReferenceSet(mt_test::dataPath("reference/inertial_frames.json"), ref, why))
      << why;
  mt_test::tempDir tmp("spice-inertial");
  struct Frame {
    const char* name;
    int id;
    int body;
  };
  const Frame frames[] = {{"B1950", 2, -5002}, {"FK4", 3, -5003}, {"DE-118", 4, -5004},
                          {"DE-125", 11, -5011}, {"GALACTIC", 13, -5013}, {"ECLIPB1950", 18, -5018}};
  // Linear motion, which the Hermite segment reproduces: p(t) = p0 + v t.
  const double p0[3] = {1.2e8, -3.4e7, 5.6e6}, v[3] = {12.5, -7.25, 3.0};
  const std::vector<double> epochs = {-1000.0, 0.0, 1000.0, 2000.0};
  spice::DafWriter spk("SPK", 2, 6, "OLD FRAMES");
  spice::DafError err;
  for (const Frame& f : frames) {
    std::vector<spice::State> states;
    for (double t : epochs)
      states.push_back({p0[0] + v[0] * t, p0[1] + v[1] * t, p0[2] + v[2] * t, v[0], v[1], v[2]});
    ASSERT_TRUE(spice::spkAddType13(spk, {f.body, 10, f.id, -1000.0, 2000.0, f.name}, 3, states,
                                    epochs, &err))
        << err.longMsg;
  }
  ASSERT_TRUE(spk.write(tmp / "old_frames.bsp", &err)) << err.longMsg;
  furnsh_c((tmp / "old_frames.bsp").c_str());
  ASSERT_FALSE(failed_c());
  const double et = 500.0, want[3] = {p0[0] + v[0] * et, p0[1] + v[1] * et, p0[2] + v[2] * et};
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.name);
    const mt_test::RefCase* rot = nullptr;
    for (const mt_test::RefCase& c : ref.cases)
      if (c.call == "pxform" && c.args.size() == 3 && c.args[0].text == f.name &&
          c.args[1].text == "J2000" && c.result.size() == 9)
        rot = &c;
    ASSERT_NE(rot, nullptr);
    const std::string body = std::to_string(f.body);
    double p[3];
    position(body.c_str(), "SUN", f.name, et, p);
    ASSERT_FALSE(failed_c()) << spice_test::shortMessage();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], want[k], 1e-6);
    position(body.c_str(), "SUN", "J2000", et, p);
    ASSERT_FALSE(failed_c()) << spice_test::shortMessage();
    for (int k = 0; k < 3; ++k) {
      const double* r = &rot->result[size_t(3 * k)];
      EXPECT_NEAR(p[k], r[0] * want[0] + r[1] * want[1] + r[2] * want[2], 1e-6) << k;
    }
  }
  fresh();
}

// A state is rotated only where the chain changes frame: a station stored in
// ITRF93 relative to the Earth, asked for in ITRF93, needs no orientation
// data, also outside the windows of the binary PCK (where the toolkit
// answers too); asked for in J2000 there, the toolkit's FRAMEDATANOTFOUND.
TEST(EphemerisPrecedence, NoRotationWithinTheSegmentsOwnFrame) {
  fresh();
  mt_test::tempDir tmp("spice-station");
  const double a[3] = {4000.0, 3000.0, 2000.0}, b[3] = {-1000.0, 5000.0, 3500.0};
  spice::DafWriter w("SPK", 2, 6, "STATIONS");
  addSegment(w, 399101, 399, 13000, 0.0, 4e8, a);
  addSegment(w, 399102, 399, 13000, 0.0, 4e8, b);
  spice::DafError err;
  ASSERT_TRUE(w.write(tmp / "stations.bsp", &err)) << err.longMsg;
  furnsh_c((tmp / "stations.bsp").c_str());
  furnsh_c(mt_test::dataPath("kernels/generic/naif0012.tls").c_str());
  furnsh_c(mt_test::dataPath("kernels/generic/earth_itrf93.bpc").c_str());
  ASSERT_FALSE(failed_c()) << spice_test::shortMessage();
  const double outside = 2e8, inside = 119272009.54355405;  // a window of the PCK
  double p[3];
  for (double et : {outside, inside}) {
    position("399101", "EARTH", "ITRF93", et, p);
    ASSERT_FALSE(failed_c()) << spice_test::shortMessage() << " at " << et;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(p[k], a[k]);
    position("399101", "399102", "ITRF93", et, p);
    ASSERT_FALSE(failed_c()) << spice_test::shortMessage() << " at " << et;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(p[k], a[k] - b[k]);
  }
  position("399101", "EARTH", "J2000", inside, p);
  ASSERT_FALSE(failed_c()) << spice_test::shortMessage();
  double r[3][3];
  pxform_c("ITRF93", "J2000", inside, r);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(p[k], r[k][0] * a[0] + r[k][1] * a[1] + r[k][2] * a[2], 1e-9);
  position("399101", "EARTH", "J2000", outside, p);
  EXPECT_TRUE(failed_c());
  EXPECT_EQ(spice_test::shortMessage(), "SPICE(FRAMEDATANOTFOUND)");
  reset_c();
  position("399101", "MOON", "ITRF93", outside, p);  // no Moon ephemeris
  EXPECT_TRUE(failed_c());
  EXPECT_EQ(spice_test::shortMessage(), "SPICE(SPKINSUFFDATA)");
  fresh();
}
