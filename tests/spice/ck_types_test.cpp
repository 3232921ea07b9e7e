// C-kernel segment types 1, 2, 4, 5 and 6 on small hand-built segments whose
// pointing is known exactly (the real mission kernels hold types 2 and 3 only).
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "spice/ck.h"
#include "spice/ck_segments.h"
#include "spice/daf_writer.h"
#include "spice/errors.h"
#include "spice/rotation_math.h"
#include "toolkit_state.h"

namespace {

using Data = std::vector<double>;

// A segment of the given type holding `data`, in a file of its own.
struct Segment {
  std::shared_ptr<spice::DafFile> file;
  spice::CkSegmentInfo info;
};

Segment makeSegment(int type, bool av, double begin, double end, const Data& data) {
  spice::DafWriter w("CK", 2, 6, "CK TYPES");
  spice::DafError err;
  EXPECT_TRUE(w.addArray({begin, end}, {-5000, 1, type, av ? 1 : 0}, "SEG", data, &err)) << err.longMsg;
  Segment s;
  s.file = spice::DafFile::fromBytes("ck_type" + std::to_string(type), w.bytes(), &err);
  EXPECT_TRUE(s.file) << err.longMsg;
  EXPECT_TRUE(spice::ckSegmentInfo(*s.file, s.file->segments().at(0), &s.info));
  return s;
}

// Quaternion linear in time between qa (at 0) and qb (at 100): every
// interpolation scheme of the CK types reproduces it exactly before unitising.
void linearQuat(double t, double q[4]) {
  const double qa[4] = {0.9, 0.1, -0.3, 0.2}, qb[4] = {0.7, 0.4, -0.1, 0.5};
  for (int c = 0; c < 4; ++c) q[c] = qa[c] + (qb[c] - qa[c]) * t / 100.0;
}

struct Probe {
  double t, tol;
  bool found;
  double clk;
};

void expectPointing(const Segment& s, const Probe& p, void (*truth)(double, double[4])) {
  SCOPED_TRACE("t=" + std::to_string(p.t) + " tol=" + std::to_string(p.tol));
  double cmat[3][3], clk = -1;
  std::string corrupt;
  ASSERT_EQ(spice::ckSegmentPointing(s.info, p.t, p.tol, cmat, &clk, &corrupt), p.found) << corrupt;
  EXPECT_TRUE(corrupt.empty()) << corrupt;
  if (!p.found) return;
  EXPECT_EQ(clk, p.clk);
  double q[4], expect[3][3];
  truth(p.clk, q);
  spice::quaternionToMatrix(q, expect);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(cmat[i][j], expect[i][j], 1e-14) << i << "," << j;
}

TEST(CkTypes, Type1DiscreteInstances) {
  spice_test::freshToolkit();
  Data d;
  const double times[] = {10, 20, 30};
  for (double t : times) {
    double q[4];
    linearQuat(t, q);
    d.insert(d.end(), q, q + 4);
  }
  d.insert(d.end(), times, times + 3);
  d.push_back(3);
  const Segment s = makeSegment(1, false, 10, 30, d);
  // Exactly midway (15) the later instance wins, as with the toolkit.
  const Probe probes[] = {{20, 0, true, 20}, {15, 0, false, 0}, {14, 5, true, 10},
                          {15, 5, true, 20}, {16, 5, true, 20}, {36, 5, false, 0}};
  for (const Probe& p : probes) expectPointing(s, p, linearQuat);
}

// Type 2: constant rotation about z at 0.01 rad/s from the identity.
void spinZ(double t, double q[4]) {
  // Interval starts at 0 and 30 with the pointing continuous across them.
  const double angle = 0.01 * t;
  // cmat(t) = cmat0 * R^T with R the rotation by angle about z: the
  // quaternion of R^T is (cos(a/2), 0, 0, -sin(a/2)).
  q[0] = std::cos(angle / 2);
  q[1] = 0;
  q[2] = 0;
  q[3] = -std::sin(angle / 2);
}

TEST(CkTypes, Type2ConstantRateIntervals) {
  spice_test::freshToolkit();
  // Intervals [0,10], [10,20], [30,40]; one tick is one second.
  const double starts[] = {0, 10, 30}, stops[] = {10, 20, 40};
  Data d;
  for (double s : starts) {
    double q[4];
    spinZ(s, q);
    d.insert(d.end(), q, q + 4);
    d.push_back(0);
    d.push_back(0);
    d.push_back(0.01);
    d.push_back(1.0);
  }
  d.insert(d.end(), starts, starts + 3);
  d.insert(d.end(), stops, stops + 3);
  const Segment s = makeSegment(2, true, 0, 40, d);
  const Probe probes[] = {{5, 0, true, 5},    {10, 0, true, 10},  {17.5, 0, true, 17.5},
                          {25, 0, false, 0},  {23, 4, true, 20},  {27, 4, true, 30},
                          {40, 0, true, 40},  {41, 0, false, 0}};
  for (const Probe& p : probes) expectPointing(s, p, spinZ);
}

// A rate vector whose squared components underflow still has its length:
// (3, 4, 0) * 2^-540 rad/s over ticks of 2^540 s turns 5 rad per tick about
// (0.6, 0.8, 0), and a rate of 2^600 rad/s (whose square overflows) at the
// interval start leaves the stored pointing as it is.
void spinTilted(double t, double q[4]) {
  const double angle = 5.0 * t;
  q[0] = std::cos(angle / 2);
  q[1] = -0.6 * std::sin(angle / 2);
  q[2] = -0.8 * std::sin(angle / 2);
  q[3] = 0;
}

TEST(CkTypes, Type2RatesOfAnyMagnitude) {
  spice_test::freshToolkit();
  const double tiny = std::ldexp(1.0, -540), huge = std::ldexp(1.0, 600);
  Data d = {1, 0, 0, 0, 3 * tiny, 4 * tiny, 0, std::ldexp(1.0, 540), 0, 1};
  const Segment s = makeSegment(2, true, 0, 1, d);
  const Probe probes[] = {{0, 0, true, 0}, {0.125, 0, true, 0.125}, {0.5, 0, true, 0.5}, {1, 0, true, 1}};
  for (const Probe& p : probes) expectPointing(s, p, spinTilted);

  const double q[4] = {0.9, 0.1, -0.3, 0.2};
  d = {q[0], q[1], q[2], q[3], huge, huge, 0, 1.0, 0, 1};
  const Segment fast = makeSegment(2, true, 0, 1, d);
  double cmat[3][3], want[3][3], clk = -1;
  std::string corrupt;
  ASSERT_TRUE(spice::ckSegmentPointing(fast.info, 0, 0, cmat, &clk, &corrupt)) << corrupt;
  spice::quaternionToMatrix(q, want);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(cmat[i][j], want[i][j]) << i << "," << j;
}

// Types 5 and 6 packets of each subtype for a quaternion linear in time (its
// derivative per second is the slope divided by the clock rate).
Data packet(int subtype, double t, double rate, double sign) {
  double q[4], qa[4], qb[4];
  linearQuat(t, q);
  linearQuat(0, qa);
  linearQuat(100, qb);
  Data p;
  for (int c = 0; c < 4; ++c) p.push_back(sign * q[c]);
  if (subtype == 0 || subtype == 2)
    for (int c = 0; c < 4; ++c) p.push_back(sign * (qb[c] - qa[c]) / 100.0 / rate);
  if (subtype == 2)
    for (int c = 0; c < 6; ++c) p.push_back(0.0);
  if (subtype == 3)
    for (int c = 0; c < 3; ++c) p.push_back(0.0);
  return p;
}

TEST(CkTypes, Type5AllSubtypesInsideAndBetweenIntervals) {
  spice_test::freshToolkit();
  const double rate = 0.5;  // seconds per tick
  for (int subtype = 0; subtype < 4; ++subtype) {
    SCOPED_TRACE("subtype " + std::to_string(subtype));
    // Instances every 4 ticks from 0 to 40, and 60 to 100: two intervals.
    Data times;
    for (double t = 0; t <= 40; t += 4) times.push_back(t);
    for (double t = 60; t <= 100; t += 4) times.push_back(t);
    Data d;
    for (size_t i = 0; i < times.size(); ++i) {
      // Lagrange subtypes take quaternions of either sign.
      const double sign = (subtype == 1 || subtype == 3) && i % 3 == 1 ? -1.0 : 1.0;
      const Data p = packet(subtype, times[i], rate, sign);
      d.insert(d.end(), p.begin(), p.end());
    }
    d.insert(d.end(), times.begin(), times.end());
    d.push_back(0);
    d.push_back(60);  // interval starts
    d.push_back(rate);
    d.push_back(subtype);
    d.push_back(4);  // window size
    d.push_back(2);
    d.push_back(static_cast<double>(times.size()));
    const Segment s = makeSegment(5, subtype >= 2, 0, 100, d);
    const Probe probes[] = {{1.5, 0, true, 1.5},  {22, 0, true, 22},   {39.9, 0, true, 39.9},
                            {50, 0, false, 0},    {45, 6, true, 40},   {55, 6, true, 60},
                            {99, 0, true, 99},    {100.5, 0, false, 0}};
    for (const Probe& p : probes) expectPointing(s, p, linearQuat);
  }
}

// The interpolated quaternion is unitised (its length scaled by its largest
// component) before it becomes a matrix, so packets of any length give the
// pointing of their direction: scaled by 2^600 or 2^-600, whose squared
// lengths overflow or underflow, they give the same bits as unscaled.
TEST(CkTypes, Type5QuaternionsOfAnyLength) {
  spice_test::freshToolkit();
  auto pointing = [](int subtype, double scale, double t, double cmat[3][3]) {
    const double times[] = {0, 4, 8, 12};
    Data d;
    for (double tag : times) {
      Data p = packet(subtype, tag, 1.0, 1.0);
      for (double& x : p) x *= scale;
      d.insert(d.end(), p.begin(), p.end());
    }
    d.insert(d.end(), times, times + 4);
    d.push_back(0);  // interval start
    d.push_back(1.0);
    d.push_back(subtype);
    d.push_back(4);
    d.push_back(1);
    d.push_back(4);
    const Segment s = makeSegment(5, subtype >= 2, 0, 12, d);
    double clk = -1;
    std::string corrupt;
    EXPECT_TRUE(spice::ckSegmentPointing(s.info, t, 0, cmat, &clk, &corrupt)) << corrupt;
  };
  for (int subtype = 0; subtype < 4; ++subtype)
    for (double t : {0.0, 5.0, 6.5, 12.0}) {
      SCOPED_TRACE("subtype " + std::to_string(subtype) + " t=" + std::to_string(t));
      double unit[3][3], big[3][3], small[3][3];
      pointing(subtype, 1.0, t, unit);
      pointing(subtype, std::ldexp(1.0, 600), t, big);
      pointing(subtype, std::ldexp(1.0, -600), t, small);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          EXPECT_EQ(big[i][j], unit[i][j]) << i << "," << j;
          EXPECT_EQ(small[i][j], unit[i][j]) << i << "," << j;
        }
    }
}

TEST(CkTypes, Type6MiniSegmentsAndTheBoundaryFlag) {
  spice_test::freshToolkit();
  // Two mini-segments (subtypes 1 and 0) over [0, 50] and [50, 100], the
  // second with a gap after its last instance at 90.
  auto mini = [](int subtype, double from, double to) {
    Data times, d;
    for (double t = from; t <= to; t += 5) times.push_back(t);
    for (double t : times) {
      const Data p = packet(subtype, t, 1.0, 1.0);
      d.insert(d.end(), p.begin(), p.end());
    }
    d.insert(d.end(), times.begin(), times.end());
    d.push_back(1.0);
    d.push_back(subtype);
    d.push_back(4);
    d.push_back(static_cast<double>(times.size()));
    return d;
  };
  for (int flag = 0; flag < 2; ++flag) {
    const Data m1 = mini(1, 0, 50), m2 = mini(0, 50, 90);
    Data d = m1;
    d.insert(d.end(), m2.begin(), m2.end());
    d.push_back(0);
    d.push_back(50);
    d.push_back(100);  // interval bounds
    d.push_back(1);
    d.push_back(1 + static_cast<double>(m1.size()));
    d.push_back(1 + static_cast<double>(m1.size() + m2.size()));  // pointers
    d.push_back(flag);
    d.push_back(2);
    const Segment s = makeSegment(6, false, 0, 100, d);
    const Probe probes[] = {{12.5, 0, true, 12.5}, {50, 0, true, 50}, {77, 0, true, 77},
                            {90, 0, true, 90},     {95, 0, false, 0}, {93, 4, true, 90}};
    for (const Probe& p : probes) expectPointing(s, p, linearQuat);
  }
}

TEST(CkTypes, Type4ChebyshevPackets) {
  spice_test::freshToolkit();
  // Two packets over [0, 20] and [20, 40]; each quaternion component is
  // linear: c0 + c1 * x with x = (t - mid) / radius.
  Data d;
  Data packetStarts;
  const double mids[] = {10, 30};
  for (double mid : mids) {
    packetStarts.push_back(static_cast<double>(d.size()));
    double q0[4], q1[4];
    linearQuat(mid, q0);
    linearQuat(mid + 10, q1);
    d.push_back(mid);
    d.push_back(10);
    d.push_back(2 + 2 * 128 + 2 * 128 * 128 + 2 * 128 * 128 * 128);  // 2 coefficients each
    for (int c = 0; c < 4; ++c) {
      d.push_back(q0[c]);
      d.push_back(q1[c] - q0[c]);
    }
  }
  packetStarts.push_back(static_cast<double>(d.size()));
  const double refBase = static_cast<double>(d.size());
  d.push_back(0);
  d.push_back(20);  // reference times
  const double pdrBase = static_cast<double>(d.size());
  d.insert(d.end(), packetStarts.begin(), packetStarts.end());
  // Metadata: constants, reference directory, references, packet directory,
  // packets, reserved area, packet size and offset, count.
  const double meta[17] = {0, 0, 0, 0, 0, refBase, 2, pdrBase, 3, 0, 0, 2, 0, 0, -1, 0, 17};
  d.insert(d.end(), meta, meta + 17);
  const Segment s = makeSegment(4, false, 0, 40, d);
  const Probe probes[] = {{3, 0, true, 3}, {20, 0, true, 20}, {33.5, 0, true, 33.5}, {41, 0, false, 0}};
  for (const Probe& p : probes) expectPointing(s, p, linearQuat);
}

TEST(CkTypes, MalformedSegmentsAreReportedNotRead) {
  spice_test::freshToolkit();
  struct Case {
    int type;
    Data data;
  };
  const Case cases[] = {
      {1, {1, 0, 0, 0, 5, 7}},                  // count 7 does not fit
      {3, {1, 0, 0, 0, 5, 1, 1e9}},             // absurd count
      {2, {1, 2, 3}},                           // size fits no record count
      {5, {1, 0, 0, 0, 5, 5, 1, 9, 4, 1, 1}},   // subtype 9
      {6, {0, 0, 0, 0, 3}},                     // 3 intervals in 5 words
      {17, {1, 2, 3}},                          // unknown type
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const Segment s = makeSegment(c.type, false, 0, 10, c.data);
    double cmat[3][3], clk;
    std::string corrupt;
    EXPECT_FALSE(spice::ckSegmentPointing(s.info, 5, 0, cmat, &clk, &corrupt));
    EXPECT_FALSE(corrupt.empty());
  }
}

// Search order: the last loaded file first, and a malformed segment signals.
TEST(CkTypes, LaterFilesTakePrecedence) {
  spice_test::freshToolkit();
  auto file = [](double angleScale, const std::string& name) {
    spice::DafWriter w("CK", 2, 6, name);
    Data d;
    for (int i = 0; i < 3; ++i) {
      double q[4];
      spinZ(angleScale * 10 * i, q);
      d.insert(d.end(), q, q + 4);
    }
    const double times[] = {0, 10, 20};
    d.insert(d.end(), times, times + 3);
    d.push_back(0);
    d.push_back(1);
    d.push_back(3);
    spice::DafError err;
    EXPECT_TRUE(w.addArray({0, 20}, {-6000, 1, 3, 0}, "S", d, &err));
    return spice::DafFile::fromBytes(name, w.bytes(), &err);
  };
  spice::resetError();
  spice::ckLoad(file(1, "first"));
  spice::ckLoad(file(2, "second"));
  double cmat[3][3], clk, q[4], expect[3][3];
  int ref = 0;
  ASSERT_TRUE(spice::ckPointing(-6000, 10, 0, cmat, &ref, &clk));
  spinZ(20, q);  // the second file's pointing
  spice::quaternionToMatrix(q, expect);
  EXPECT_NEAR(cmat[0][1], expect[0][1], 1e-15);
  spice::ckUnload("second");
  ASSERT_TRUE(spice::ckPointing(-6000, 10, 0, cmat, &ref, &clk));
  spinZ(10, q);
  spice::quaternionToMatrix(q, expect);
  EXPECT_NEAR(cmat[0][1], expect[0][1], 1e-15);
  EXPECT_EQ(spice::ckCoverage(-6000), (Data{0, 20}));
  spice::ckUnload("first");
  EXPECT_FALSE(spice::ckPointing(-6000, 10, 0, cmat, &ref, &clk));
  EXPECT_TRUE(spice::ckCoverage(-6000).empty());
  EXPECT_FALSE(spice::failed());
}

// Garbage segments of every type and many sizes: each look-up ends with a
// verdict (pointing, none, or malformed), never a read outside the segment.
TEST(CkTypes, GarbageSegmentsNeverCrash) {
  spice_test::freshToolkit();
  std::mt19937_64 rng(99);
  std::uniform_real_distribution<double> small(-3.0, 40.0);
  for (int type = 1; type <= 6; ++type) {
    for (int trial = 0; trial < 300; ++trial) {
      const size_t n = 1 + rng() % 120;
      Data d(n);
      for (double& x : d) {
        switch (rng() % 6) {
          case 0: x = std::floor(small(rng)); break;   // plausible counts
          case 1: x = static_cast<double>(rng() % 200); break;
          case 2: x = NAN; break;
          case 3: x = -1e300; break;
          default: x = small(rng);
        }
      }
      const Segment s = makeSegment(type, rng() % 2 == 0, 0, 40, d);
      double cmat[3][3], clk;
      std::string corrupt;
      for (double t : {-1.0, 0.0, 3.3, 17.0, 40.0, 1e9})
        spice::ckSegmentPointing(s.info, t, rng() % 2 ? 0.0 : 5.0, cmat, &clk, &corrupt);
    }
  }
}

}  // namespace
