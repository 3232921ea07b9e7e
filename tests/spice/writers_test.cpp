// Kernel writers: files written are read back through our readers (DAF, kernel
// pool, CK evaluation, clocks) and give the values written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "spice/ck.h"
#include "spice/ck_segments.h"
#include "spice/daf.h"
#include "spice/daf_writer.h"
#include "spice/errors.h"
#include "spice/pool.h"
#include "spice/rotation_math.h"
#include "spice/sclk.h"
#include "spice/writers.h"
#include "toolkit_state.h"

namespace {

// Writes the writer's content to a file of this name under the test temp directory, then opens it
// with the DAF reader. The EXPECTs only record a failure, so the pointer may be null; every caller
// asserts on it before use. Each test passes its own file name so that no two tests share a file.
std::shared_ptr<spice::DafFile> reread(const spice::DafWriter& w, const std::string& name) {
  const std::string path = ::testing::TempDir() + "/" + name;
  spice::DafError err;
  EXPECT_TRUE(w.write(path, &err)) << err.longMsg;
  auto f = spice::DafFile::open(path, &err);
  EXPECT_TRUE(f) << err.shortMsg << " " << err.longMsg;
  return f;
}

// Parses the text in two steps, into assignments and then into the pool, both under the name
// "written.tk". A failed ASSERT here returns from this helper only, so the calling test goes on
// and fails at its own pool lookups.
void loadText(const std::string& text) {
  std::vector<spice::pool::Assignment> as;
  spice::pool::KernelTextError err;
  ASSERT_TRUE(spice::pool::parseTextKernel(text, "written.tk", as, err)) << err.longMsg << "\n"
                                                                          << text;
  ASSERT_TRUE(spice::pool::apply(as, "written.tk", err)) << err.longMsg;
}

// ---- DAF layout ------------------------------------------------------------------
TEST(DafWriter, ManyArraysAcrossSummaryRecordsWithComments) {
  spice_test::freshToolkit();
  std::string comments;
  // Sixty lines of about thirty characters each make roughly 1.8 kB of comments, so the comment
  // area spans more than one 1024-byte DAF record.
  for (int i = 0; i < 60; ++i) comments += "Comment line " + std::to_string(i) + " of the test file.\n";
  // The arguments are the type word, two doubles and six integers per summary. addArray takes two
  // doubles and four integers; the begin and end addresses read back as s.begin and s.end fill the
  // rest.
  spice::DafWriter w("SPK", 2, 6, "ROUND TRIP", comments);
  // 25 SPK summaries fit a record: 60 arrays need three summary records.
  const int n = 60;
  for (int a = 0; a < n; ++a) {
    // Lengths vary from 1 to 300 words: a=0 gives 1, a=1 gives 38, and a=9 gives 1+333%300=34.
    // Every value a*1000+k+0.125 is distinct and exact in binary, so the read-back can be compared
    // with exact equality.
    std::vector<double> data(static_cast<size_t>(1 + (a * 37) % 300));
    for (size_t k = 0; k < data.size(); ++k) data[k] = a * 1000.0 + static_cast<double>(k) + 0.125;
    spice::DafError err;
    ASSERT_TRUE(w.addArray({a * 10.0, a * 10.0 + 5}, {a, 0, 1, 9}, "ARRAY " + std::to_string(a), data, &err))
        << err.longMsg;
  }
  auto f = reread(w, "writer_many.bsp");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->idWord(), "DAF/SPK");
  EXPECT_EQ(f->internalName(), "ROUND TRIP");
  EXPECT_FALSE(f->bigEndian());
  EXPECT_EQ(f->comments(), comments);
  ASSERT_EQ(f->segments().size(), static_cast<size_t>(n));
  for (int a = 0; a < n; ++a) {
    const auto& s = f->segments()[static_cast<size_t>(a)];
    EXPECT_EQ(s.name, "ARRAY " + std::to_string(a));
    EXPECT_EQ(s.dc[0], a * 10.0);
    EXPECT_EQ(s.ic[0], a);
    EXPECT_EQ(s.ic[3], 9);
    // begin and end are both inclusive addresses, hence the +1.
    const long len = s.end - s.begin + 1;
    ASSERT_EQ(len, 1 + (a * 37) % 300);
    const double* d = f->words(s.begin, s.end);
    for (long k = 0; k < len; ++k) ASSERT_EQ(d[k], a * 1000.0 + static_cast<double>(k) + 0.125);
  }
  // The free address follows the last array.
  EXPECT_EQ(f->freeAddress(), f->segments().back().end + 1);
}

TEST(DafWriter, RefusesBadArrays) {
  spice_test::freshToolkit();
  spice::DafWriter w("CK", 2, 6, "X");
  spice::DafError err;
  // Only one double is given where the writer was built for two, so the call fails with
  // BADARRAYSIZE.
  EXPECT_FALSE(w.addArray({1.0}, {1, 2, 3, 4}, "A", {1.0}, &err));
  EXPECT_EQ(err.shortMsg, "SPICE(BADARRAYSIZE)");
  // A segment name of 41 characters is refused as too long.
  EXPECT_FALSE(w.addArray({1.0, 2.0}, {1, 2, 3, 4}, std::string(41, 'N'), {1.0}, &err));
  EXPECT_EQ(err.shortMsg, "SPICE(SEGIDTOOLONG)");
  EXPECT_FALSE(w.addArray({1.0, 2.0}, {1, 2, 3, 4}, "A\tB", {1.0}, &err));
  EXPECT_EQ(err.shortMsg, "SPICE(NONPRINTABLECHARS)");
  // None of the three refused calls left an array behind.
  EXPECT_EQ(w.arrayCount(), 0u);
}

// ---- SPK segments ----------------------------------------------------------------
TEST(SpkWriters, LayoutsOfTypes9And13And2) {
  spice_test::freshToolkit();
  std::vector<spice::State> states;
  std::vector<double> epochs;
  for (int i = 0; i < 250; ++i) {
    // The epochs step by 60 s plus a jitter of i%3, so consecutive gaps are 61, 61 and 58 (1000,
    // 1061, 1122, 1180, ...). They stay strictly increasing without being evenly spaced.
    const double t = 1000.0 + 60.0 * i + (i % 3);
    epochs.push_back(t);
    states.push_back({std::cos(t), std::sin(t), t, -std::sin(t), std::cos(t), 1.0});
  }
  spice::DafWriter w("SPK", 2, 6, "SPK TYPES");
  spice::DafError err;
  // The first three integers of the header come back as ic[0..2], and the writer puts the segment
  // type in ic[3].
  const spice::SpkSegmentHeader h{-999, 10, 1, epochs.front(), epochs.back(), "DEMO"};
  ASSERT_TRUE(spice::spkAddType9(w, h, 7, states, epochs, &err)) << err.longMsg;
  ASSERT_TRUE(spice::spkAddType13(w, h, 7, states, epochs, &err)) << err.longMsg;
  std::vector<std::vector<double>> recs(3, std::vector<double>{1, 2, 3, 4, 5, 6});
  // Three records of six coefficients each start at 0 with intervals of 100. Each stored record is
  // 8 words long because a midpoint and a radius come before its coefficients.
  ASSERT_TRUE(spice::spkAddType2(w, {-999, 10, 1, 0.0, 300.0, "CHEB"}, 0.0, 100.0, recs, &err)) << err.longMsg;
  auto f = reread(w, "writer_spk.bsp");
  ASSERT_TRUE(f);
  ASSERT_EQ(f->segments().size(), 3u);
  const int types[] = {9, 13, 2};
  for (int k = 0; k < 3; ++k) {
    const auto& s = f->segments()[static_cast<size_t>(k)];
    EXPECT_EQ(s.ic[0], -999);
    EXPECT_EQ(s.ic[1], 10);
    EXPECT_EQ(s.ic[2], 1);
    EXPECT_EQ(s.ic[3], types[k]);
  }
  // Types 9 and 13: states, epochs, directory (epochs 100 and 200), trailer.
  for (int k = 0; k < 2; ++k) {
    const auto& s = f->segments()[static_cast<size_t>(k)];
    const double* d = f->words(s.begin, s.end);
    // 250 states of 6 words take words 0 to 1499, and the 250 epochs take words 1500 to 1749.
    // After them come a directory of every hundredth epoch (epochs[99] and epochs[199]) and two
    // trailer words, giving 1754 words in all.
    ASSERT_EQ(s.end - s.begin + 1, 250 * 7 + 2 + 2);
    // State i begins at word 6*i, so this word is the z component of state 17.
    EXPECT_EQ(d[6 * 17 + 2], states[17][2]);
    EXPECT_EQ(d[1500 + 42], epochs[42]);
    EXPECT_EQ(d[1750], epochs[99]);
    EXPECT_EQ(d[1751], epochs[199]);
    EXPECT_EQ(d[1752], k == 0 ? 7.0 : 3.0);  // degree, or window size - 1
    EXPECT_EQ(d[1753], 250.0);
  }
  const auto& c = f->segments()[2];
  const double* d = f->words(c.begin, c.end);
  // There are 3 records of 8 words and a 4-word trailer. The first record covers 0 to 100, so its
  // midpoint is 0+100/2=50 and its radius is 50.
  ASSERT_EQ(c.end - c.begin + 1, 3 * 8 + 4);
  EXPECT_EQ(d[0], 50.0);   // midpoint of the first record
  EXPECT_EQ(d[1], 50.0);   // radius
  EXPECT_EQ(d[8], 150.0);  // midpoint of the second record
  EXPECT_EQ(d[24], 0.0);   // INIT
  EXPECT_EQ(d[25], 100.0); // INTLEN
  EXPECT_EQ(d[26], 8.0);   // RSIZE
  EXPECT_EQ(d[27], 3.0);   // N
}

TEST(SpkWriters, RefuseBadInput) {
  spice_test::freshToolkit();
  std::vector<spice::State> st(4, spice::State{});
  std::vector<double> ep{0, 1, 2, 3};
  spice::DafWriter w("SPK", 2, 6, "X");
  spice::DafError err;
  struct Case {
    int type, degree;
    std::vector<double> epochs;
    double first, last;
    const char* shortMsg;
  };
  // Degree 4 gets past the degree check for type 9 but not for type 13. For type 9, degree 4 needs
  // more than the four states given, and for type 13 so does degree 9. The bound cases use
  // first==last, a first time before epoch 0, and a last time after epoch 3.
  const Case cases[] = {
      {9, 0, ep, 0, 3, "SPICE(INVALIDDEGREE)"},   {9, 4, ep, 0, 3, "SPICE(TOOFEWSTATES)"},
      {13, 4, ep, 0, 3, "SPICE(INVALIDDEGREE)"},  {13, 9, ep, 0, 3, "SPICE(TOOFEWSTATES)"},
      {9, 3, ep, 3, 3, "SPICE(BADDESCRTIMES)"},   {9, 3, {0, 2, 1, 3}, 0, 3, "SPICE(TIMESOUTOFORDER)"},
      {13, 3, ep, -1, 3, "SPICE(BADDESCRTIMES)"}, {13, 3, ep, 0, 4, "SPICE(BADDESCRTIMES)"},
  };
  for (const Case& c : cases) {
    const spice::SpkSegmentHeader h{1, 0, 1, c.first, c.last, "S"};
    const bool ok = c.type == 9 ? spice::spkAddType9(w, h, c.degree, st, c.epochs, &err)
                                : spice::spkAddType13(w, h, c.degree, st, c.epochs, &err);
    EXPECT_FALSE(ok);
    EXPECT_EQ(err.shortMsg, c.shortMsg) << c.type << " " << c.degree;
  }
  // All eight cases share one writer, and a count of zero shows that no refused call added an
  // array.
  EXPECT_EQ(w.arrayCount(), 0u);
}

// ---- CK type 3 -------------------------------------------------------------------
// Pointing turning about a fixed axis at a constant rate: the type 3
// interpolation is exact for it.
void constantRotation(double t, double q[4]) {
  // The axis has unit length, since 0.2304+0.36+0.4096 = 1. The angle is 0.3 rad at t=1e6 and
  // grows by 1e-3 rad per clock unit.
  const double axis[3] = {0.48, -0.6, 0.64};
  const double angle = 0.3 + 1e-3 * (t - 1e6);
  q[0] = std::cos(angle / 2);
  for (int i = 0; i < 3; ++i) q[i + 1] = std::sin(angle / 2) * axis[i];
}

TEST(CkWriter, Type3RoundTripThroughTheReader) {
  spice_test::freshToolkit();
  std::vector<double> sclk;
  std::vector<spice::Quaternion> quats;
  std::vector<spice::Vector3> av;
  for (int i = 0; i < 350; ++i) {
    // Instance 199 falls at 1e6+1990 and instance 200 at 1e6+2500, leaving a gap of 510 units.
    const double t = 1e6 + 10.0 * i + (i >= 200 ? 500.0 : 0.0);  // a gap after instance 199
    double q[4];
    constantRotation(t, q);
    // Stored quaternions need not be of unit length (nor of one sign).
    const double scale = (i % 2 ? -1.0 : 1.0) * (1.0 + 1e-5 * (i % 7));
    sclk.push_back(t);
    quats.push_back({q[0] * scale, q[1] * scale, q[2] * scale, q[3] * scale});
    av.push_back({0.1, 0.2, 0.3});
  }
  // These are two interpolation intervals starting at instances 0 and 200, so the reader never
  // interpolates across the gap.
  const std::vector<double> starts{sclk[0], sclk[200]};
  spice::DafWriter w("CK", 2, 6, "CK3");
  spice::DafError err;
  const spice::CkSegmentHeader h{-77001, 1, sclk.front(), sclk.back(), true, "TEST POINTING"};
  ASSERT_TRUE(spice::ckAddType3(w, h, sclk, quats, av, starts, &err)) << err.longMsg;
  auto f = reread(w, "writer_ck3.bc");
  ASSERT_TRUE(f);
  spice::CkSegmentInfo info;
  ASSERT_TRUE(spice::ckSegmentInfo(*f, f->segments().at(0), &info));
  EXPECT_EQ(info.inst, -77001);
  EXPECT_EQ(info.type, 3);
  EXPECT_TRUE(info.hasAv);

  struct Probe {
    double t, tol;
    bool found;
    double clk;  // expected clock time of the pointing
  };
  // With tolerance 0, a time inside an interval comes back as the requested time, and a time in
  // the gap or past the end is not found. With tolerance 150, sclk[199]+100 takes the nearer
  // instance 199 (100 units against 410 to instance 200), and sclk[200]-100 takes instance 200 by
  // the same margin.
  const Probe probes[] = {
      {sclk[0], 0, true, sclk[0]},           {sclk[57] + 3.7, 0, true, sclk[57] + 3.7},
      {sclk[199], 0, true, sclk[199]},       {sclk[199] + 100, 0, false, 0},   // gap
      {sclk[199] + 100, 150, true, sclk[199]}, {sclk[200] - 100, 150, true, sclk[200]},
      {sclk[349] - 0.5, 0, true, sclk[349] - 0.5}, {sclk[349] + 1, 0, false, 0},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.t);
    double cmat[3][3], clk = -1;
    std::string corrupt;
    EXPECT_EQ(spice::ckSegmentPointing(info, p.t, p.tol, cmat, &clk, &corrupt), p.found);
    EXPECT_TRUE(corrupt.empty()) << corrupt;
    if (!p.found) continue;
    EXPECT_EQ(clk, p.clk);
    double q[4], expect[3][3];
    constantRotation(p.clk, q);
    spice::quaternionToMatrix(q, expect);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(cmat[i][j], expect[i][j], 1e-14);
  }
}

TEST(CkWriter, Type3RefusesBadInput) {
  spice_test::freshToolkit();
  const std::vector<double> t{0, 1, 2};
  const std::vector<spice::Quaternion> q(3, spice::Quaternion{1, 0, 0, 0});
  struct Case {
    std::vector<double> sclk, starts;
    double begin, end;
    std::vector<spice::Quaternion> quats;
    const char* shortMsg;
  };
  // The cases in order are: no records; no intervals; a negative clock time; times out of order; a
  // begin time of 0.5, which lies after the first time 0; a first start that differs from the
  // first time; a start of 1.5, which is not one of the times; and an all-zero quaternion.
  const Case cases[] = {
      {{}, {0}, 0, 2, {}, "SPICE(INVALIDNUMRECS)"},
      {t, {}, 0, 2, q, "SPICE(INVALIDNUMINTS)"},
      {{-1, 1, 2}, {-1}, -1, 2, q, "SPICE(INVALIDSCLKTIME)"},
      {{0, 2, 1}, {0}, 0, 2, q, "SPICE(TIMESOUTOFORDER)"},
      {t, {0}, 0.5, 2, q, "SPICE(INVALIDDESCRTIME)"},
      {t, {1}, 0, 2, q, "SPICE(TIMESDONTMATCH)"},
      {t, {0, 1.5}, 0, 2, q, "SPICE(INVALIDSTARTTIME)"},
      {t, {0}, 0, 2, {{1, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}}, "SPICE(ZEROQUATERNION)"},
  };
  for (const Case& c : cases) {
    spice::DafWriter w("CK", 2, 6, "X");
    spice::DafError err;
    // Each case gets a fresh writer, and no angular rates are passed since hasAv is false.
    EXPECT_FALSE(spice::ckAddType3(w, {-1000, 1, c.begin, c.end, false, "S"}, c.sclk, c.quats, {}, c.starts, &err));
    EXPECT_EQ(err.shortMsg, c.shortMsg);
    EXPECT_EQ(w.arrayCount(), 0u);
  }
}

// ---- Text kernels ----------------------------------------------------------------
TEST(TextKernelWriters, ReadBackThroughThePool) {
  spice_test::freshToolkit();
  spice::pool::clear();
  const spice::PckBody body{2000433, {17.0, 5.5, 5.5}, {11.35, 0.0, 0.0}, {42.23, 0.0, 0.0}, {326.07, 1639.38864745, 0.0}};
  spice::FrameDefinition fk;
  fk.name = "DEMO_CAMERA";
  fk.id = -999100;
  fk.classId = -999100;
  fk.center = -999;
  fk.relative = "DEMO_SPACECRAFT";
  // The matrix reads back from TKFRAME_-999100_MATRIX in transposed order: the input's -0.6 at
  // index 1 comes back at index 3, and its 0.6 at index 3 comes back at index 1.
  fk.matrix = {0.4, -0.6, 0.0, 0.6, 0.4, 0.0, 0.0, 0.0, 1.0};
  spice::FrameDefinition sc;
  sc.name = "DEMO_SPACECRAFT";
  sc.id = -999000;
  sc.frameClass = 3;
  sc.classId = -999000;
  sc.center = -999;
  // This clock id comes back from the pool as CK_-999000_SCLK.
  sc.ckSclk = -999;
  loadText(spice::pckKernel({body}, "Demo body."));
  loadText(spice::framesKernel({sc, fk}, "Demo frames."));
  // These numbers are compared exactly, so the writer must print enough digits for 0.1, 1/3, a
  // value near 1e-300 and one with eighteen significant digits. "it's" needs its quote doubled in
  // the kernel text.
  loadText(spice::textKernel("PCK", "", {{"ODD_NUMBERS", {0.1, -1e-300, 123456789.123456789, 1.0 / 3.0}, {}, {}},
                                         {"QUOTES", {}, {"it's", "plain"}, {}}}));
  std::vector<double> v;
  ASSERT_TRUE(spice::pool::getDoubles("BODY2000433_PM", v));
  EXPECT_EQ(v, body.pm);
  ASSERT_TRUE(spice::pool::getDoubles("ODD_NUMBERS", v));
  EXPECT_EQ(v, (std::vector<double>{0.1, -1e-300, 123456789.123456789, 1.0 / 3.0}));
  std::vector<std::string> s;
  ASSERT_TRUE(spice::pool::getStrings("QUOTES", s));
  EXPECT_EQ(s, (std::vector<std::string>{"it's", "plain"}));
  ASSERT_TRUE(spice::pool::getDoubles("TKFRAME_-999100_MATRIX", v));
  EXPECT_EQ(v, (std::vector<double>{0.4, 0.6, 0.0, -0.6, 0.4, 0.0, 0.0, 0.0, 1.0}));
  ASSERT_TRUE(spice::pool::getStrings("FRAME_-999000_NAME", s));
  EXPECT_EQ(s[0], "DEMO_SPACECRAFT");
  int id;
  ASSERT_TRUE(spice::pool::getInt("CK_-999000_SCLK", id));
  EXPECT_EQ(id, -999);
  spice::pool::clear();
}

TEST(TextKernelWriters, LeapsecondsAndClockConvertBothWays) {
  spice_test::freshToolkit();
  spice::pool::clear();
  spice::resetError();
  // Each leapsecond entry becomes a pair of values, so two entries give four, with the counts 10
  // and 37 at indices 0 and 2.
  loadText(spice::leapsecondsKernel({{10, "1972-JAN-1"}, {37, "2017-JAN-1"}}));
  std::vector<double> v;
  ASSERT_TRUE(spice::pool::getDoubles("DELTET/DELTA_AT", v));
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0], 10.0);
  EXPECT_EQ(v[2], 37.0);
  ASSERT_TRUE(spice::pool::getDoubles("DELTET/M", v));
  EXPECT_EQ(v[1], 1.99096871e-7);

  spice::SclkDefinition c;
  c.sc = -999;
  c.timeSystem = 2;
  // Each record is a tick count, a time and a rate. At 65536 ticks per count of the first field
  // (see the encode below) and rate 1.0, the first record's 65536e6 ticks reach 6e8+1e6, which is
  // where the second record begins.
  c.coefficients = {{0.0, 6e8, 1.0}, {65536.0 * 1e6, 6e8 + 1e6, 1.000001}};
  loadText(spice::sclkKernel(c));
  // The first two times fall within the first record and 6.02e8 falls in the second, so both
  // records are used in each direction.
  for (double et : {6.0000001e8, 6.005e8, 6.02e8}) {
    double ticks = 0, back = 0;
    ASSERT_TRUE(spice::sclkEtToTicks(-999, et, &ticks));
    ASSERT_TRUE(spice::sclkTicksToEt(-999, ticks, &back));
    EXPECT_NEAR(back, et, 1e-6);
  }
  double ticks;
  ASSERT_TRUE(spice::sclkEncode(-999, "1/100.32768", &ticks));
  // The string is partition 1 with fields 100 and 32768, which gives 100*65536+32768 = 6586368
  // ticks.
  EXPECT_EQ(ticks, 100.0 * 65536 + 32768);
  EXPECT_FALSE(spice::failed()) << spice::longMessage();
  spice::pool::clear();
}

}  // namespace
