// A small mission written entirely by our writers (leapseconds, clock, frames,
// C-kernel, SPK), loaded with furnsh_c and read back through the C calls:
// the pointing chain camera -> scan platform (C-kernel relative to the
// spacecraft's C-kernel frame) -> spacecraft -> J2000 -> a body whose fixed
// frame is itself C-kernel based, and the trajectory at its time tags.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "spice/errors.h"
#include "spice/rotation_math.h"
#include "spice/spice.h"
#include "spice/writers.h"
#include "toolkit_state.h"

namespace {

constexpr double kTicksPerSecond = 65536.0;

// Rotation by `rate * t` about unit axis `axis`, as a quaternion.
spice::Quaternion spin(const double axis[3], double rate, double t, double phase) {
  const double a = phase + rate * t;
  return {std::cos(a / 2), std::sin(a / 2) * axis[0], std::sin(a / 2) * axis[1], std::sin(a / 2) * axis[2]};
}

const double kScAxis[3] = {0.0, 0.6, 0.8};
const double kBodyAxis[3] = {0.0, 0.0, 1.0};
// Spacecraft: J2000 -> spacecraft turns at 2 mrad/s; body spins at 0.3 mrad/s.
spice::Quaternion scQuat(double t) { return spin(kScAxis, 2e-3, t, 0.4); }
spice::Quaternion bodyQuat(double t) { return spin(kBodyAxis, 3e-4, t, 1.1); }
const spice::Quaternion kPlatform{0.9, 0.3, -0.2, 0.1};  // spacecraft -> platform (not unit)
const std::array<double, 9> kCameraToPlatform{0, -1, 0, 1, 0, 0, 0, 0, 1};

void toMatrix(const spice::Quaternion& q, double m[3][3]) { spice::quaternionToMatrix(q.data(), m); }

class DemoKernels : public ::testing::Test {
 protected:
  void SetUp() override {
    spice_test::freshToolkit();
    // One directory per test process: ctest runs the tests side by side.
    dir_ = ::testing::TempDir() + "/demo_kernels_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string mk = "mkdir -p '" + dir_ + "'";
    ASSERT_EQ(std::system(mk.c_str()), 0);
    spice::DafError err;

    // Text kernels.
    ASSERT_TRUE(spice::writeTextFile(file("demo.tls"), spice::leapsecondsKernel({{37, "2017-JAN-1"}}), &err));
    spice::SclkDefinition clock;
    clock.sc = -999;
    clock.coefficients = {{0.0, 0.0, 1.0}};  // ticks = 65536 * TDB seconds
    ASSERT_TRUE(spice::writeTextFile(file("demo.tsc"), spice::sclkKernel(clock), &err));
    std::vector<spice::FrameDefinition> frames(4);
    frames[0] = {"DEMO_SPACECRAFT", -999000, 3, -999000, -999, "", {}, -999, -999};
    frames[1] = {"DEMO_PLATFORM", -999100, 3, -999100, -999, "", {}, -999, -999};
    frames[2] = {"DEMO_CAMERA", -999110, 4, -999110, -999, "DEMO_PLATFORM", kCameraToPlatform, 0, 0};
    frames[3] = {"DEMO_BODY_FIXED", 1999500, 3, 1999500, 2999999, "", {}, -999, 0};
    ASSERT_TRUE(spice::writeTextFile(file("demo.tf"), spice::framesKernel(frames, "Demo frames."), &err));

    // C-kernel: three type 3 segments.
    spice::DafWriter ck("CK", 2, 6, "DEMO CK", "Written by the demo kernel test.");
    std::vector<double> sclk;
    std::vector<spice::Quaternion> sc, body, platform;
    for (int i = 0; i <= 100; ++i) {
      const double t = 1000.0 + 10.0 * i + (i > 60 ? 100.0 : 0.0);  // a 100 s gap after t = 1600
      sclk.push_back(t * kTicksPerSecond);
      sc.push_back(scQuat(t));
      body.push_back(bodyQuat(t));
      platform.push_back(kPlatform);
    }
    const std::vector<double> starts{sclk[0], sclk[61]};
    ASSERT_TRUE(spice::ckAddType3(ck, {-999000, 1, sclk.front(), sclk.back(), false, "SPACECRAFT"}, sclk, sc, {},
                                  starts, &err))
        << err.longMsg;
    ASSERT_TRUE(spice::ckAddType3(ck, {-999100, -999000, sclk.front(), sclk.back(), false, "PLATFORM"}, sclk,
                                  platform, {}, {sclk[0]}, &err))
        << err.longMsg;
    ASSERT_TRUE(spice::ckAddType3(ck, {1999500, 1, sclk.front(), sclk.back(), false, "BODY"}, sclk, body, {},
                                  {sclk[0]}, &err))
        << err.longMsg;
    ASSERT_TRUE(ck.write(file("demo.bc"), &err)) << err.longMsg;

    // SPK: the spacecraft around the body (type 13) and the body around the
    // Sun (type 9).
    spice::DafWriter spk("SPK", 2, 6, "DEMO SPK");
    for (int i = 0; i <= 40; ++i) {
      const double t = 900.0 + 30.0 * i;
      epochs_.push_back(t);
      states_.push_back({20 * std::cos(1e-3 * t), 20 * std::sin(1e-3 * t), 1.0, -0.02 * std::sin(1e-3 * t),
                         0.02 * std::cos(1e-3 * t), 0.0});
      sunStates_.push_back({1.5e8 + t, 2e7, -3e6, 1.0, 0.0, 0.0});
    }
    ASSERT_TRUE(spice::spkAddType13(spk, {-999, 2999999, 1, epochs_.front(), epochs_.back(), "DEMO SC"}, 7,
                                    states_, epochs_, &err))
        << err.longMsg;
    ASSERT_TRUE(spice::spkAddType9(spk, {2999999, 10, 1, epochs_.front(), epochs_.back(), "DEMO BODY"}, 3,
                                   sunStates_, epochs_, &err))
        << err.longMsg;
    ASSERT_TRUE(spk.write(file("demo.bsp"), &err)) << err.longMsg;

    for (const char* f : {"demo.tls", "demo.tsc", "demo.tf", "demo.bc", "demo.bsp"}) {
      furnsh_c(file(f).c_str());
      ASSERT_FALSE(failed_c()) << f << ": " << spice::longMessage();
    }
  }

  void TearDown() override {
    for (const char* f : {"demo.tls", "demo.tsc", "demo.tf", "demo.bc", "demo.bsp"}) {
      unload_c(file(f).c_str());
      std::remove(file(f).c_str());
    }
    ::rmdir(dir_.c_str());
    reset_c();
  }

  std::string file(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
  std::vector<double> epochs_;
  std::vector<spice::State> states_, sunStates_;
};

TEST_F(DemoKernels, PointingChainThroughTwoCkFramesToACkBodyFrame) {
  for (double t : {1000.0, 1234.5, 1600.0, 1750.25, 2100.0}) {
    SCOPED_TRACE(t);
    // Expected: camera -> platform (TK) -> spacecraft -> J2000 -> body.
    double cSc[3][3], cPl[3][3], cBody[3][3], m[3][3], a[3][3], b[3][3], expect[3][3];
    toMatrix(scQuat(t), cSc);
    toMatrix(kPlatform, cPl);
    toMatrix(bodyQuat(t), cBody);
    for (int i = 0; i < 9; ++i) m[i / 3][i % 3] = kCameraToPlatform[static_cast<size_t>(i)];
    spice::matTMul(cPl, m, a);      // camera -> spacecraft
    spice::matTMul(cSc, a, b);      // camera -> J2000
    spice::matMul(cBody, b, expect);  // camera -> body-fixed
    double r[3][3];
    pxform_c("DEMO_CAMERA", "DEMO_BODY_FIXED", t, r);
    ASSERT_FALSE(failed_c()) << spice::longMessage();
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(r[i][j], expect[i][j], 1e-13) << i << "," << j;
  }
}

TEST_F(DemoKernels, GapsAndEdgesOfThePointing) {
  double r[3][3];
  pxform_c("DEMO_CAMERA", "J2000", 1650.0, r);  // between the interpolation intervals
  EXPECT_EQ(spice::shortMessage(), "SPICE(NOFRAMECONNECT)");
  reset_c();
  pxform_c("DEMO_BODY_FIXED", "J2000", 1650.0, r);  // the body's segment has no gap
  EXPECT_FALSE(failed_c()) << spice::longMessage();
  pxform_c("DEMO_SPACECRAFT", "J2000", 999.0, r);  // before the C-kernel
  EXPECT_EQ(spice::shortMessage(), "SPICE(NOFRAMECONNECT)");
  reset_c();
  // The clock: encoded ticks and strings of the demo clock.
  double ticks = 0, et = 0;
  sce2c_c(-999, 1234.5, &ticks);
  EXPECT_EQ(ticks, 1234.5 * kTicksPerSecond);
  sct2e_c(-999, ticks, &et);
  EXPECT_EQ(et, 1234.5);
  scencd_c(-999, "1/1234.32768", &ticks);
  EXPECT_EQ(ticks, 1234.5 * kTicksPerSecond);
  EXPECT_FALSE(failed_c()) << spice::longMessage();
}

TEST_F(DemoKernels, TrajectoryAtItsTimeTags) {
  for (size_t i = 0; i < epochs_.size(); i += 7) {
    double p[3], lt;
    spkpos_c("-999", epochs_[i], "J2000", "NONE", "2999999", p, &lt);
    ASSERT_FALSE(failed_c()) << spice::longMessage();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], states_[i][static_cast<size_t>(k)], 1e-9);
    spkpos_c("2999999", epochs_[i], "J2000", "NONE", "10", p, &lt);
    ASSERT_FALSE(failed_c()) << spice::longMessage();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], sunStates_[i][static_cast<size_t>(k)], 1e-6);
  }
}

// Without the clock kernel a C-kernel frame cannot be used: the clock's
// error, naming the missing variable, rather than a missing frame link.
TEST_F(DemoKernels, CkFrameWithoutItsClock) {
  unload_c(file("demo.tsc").c_str());
  double r[3][3];
  pxform_c("DEMO_CAMERA", "J2000", 1234.5, r);
  EXPECT_TRUE(failed_c());
  EXPECT_EQ(spice::shortMessage(), "SPICE(KERNELVARNOTFOUND)");
  EXPECT_NE(spice::longMessage().find("SCLK_DATA_TYPE_999"), std::string::npos) << spice::longMessage();
  reset_c();
  furnsh_c(file("demo.tsc").c_str());
  pxform_c("DEMO_CAMERA", "J2000", 1234.5, r);
  EXPECT_FALSE(failed_c()) << spice::longMessage();
}

}  // namespace
