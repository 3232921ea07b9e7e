// Results the original toolkit returned, compared bit for bit: the order of
// its floating-point operations shows in the last bit, and these cases were
// chosen where a different order (a Chebyshev sum grouped otherwise, a plain
// vector norm, the inertial frames built from other constants, the prime
// meridian angle of a binary PCK left unreduced) gives another double. The
// kernels are the generic set of tests/data/kernels (its README).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "spice/spice.h"
#include "support/paths.h"
#include "toolkit_state.h"

namespace {

// The differing doubles of a result, as "index: got want" (hexadecimal).
std::string bitDifferences(const double* got, const double* want, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    if (std::memcmp(&got[i], &want[i], sizeof(double)) != 0) {
      char b[96];
      std::snprintf(b, sizeof b, " [%d] %a want %a", i, got[i], want[i]);
      out += b;
    }
  return out;
}

class BitExact : public ::testing::Test {
 protected:
  void SetUp() override {
    spice_test::freshToolkit();
    dir_ = std::make_unique<spice_test::WorkingDir>(mt_test::dataPath("kernels/generic"));
    ASSERT_TRUE(dir_->ok());
    for (const char* k : {"naif0012.tls", "pck00010.tpc", "de405s_littleendian.bsp", "earth_itrf93.bpc"})
      furnsh_c(k);
    ASSERT_FALSE(failed_c()) << spice_test::shortMessage();
  }
  void TearDown() override {
    spice_test::freshToolkit();
    dir_.reset();
  }
  std::unique_ptr<spice_test::WorkingDir> dir_;
};

// Chebyshev (type 2) positions and their light times, |p| / c with the
// norm scaled by the largest component.
TEST_F(BitExact, ChebyshevPositionsAndLightTimes) {
  struct Case {
    const char* target;
    double et;
    const char* frame;
    const char* observer;
    double want[4];
  };
  const Case cases[] = {
      {"VENUS BARYCENTER", 0x1.1f86d010d21b2p+28, "J2000", "0",
       {0x1.92bf035142353p+26, 0x1.665970b661335p+24, 0x1.d574e830ff8f4p+21, 0x1.690109db19cf6p+8}},
      {"JUPITER BARYCENTER", 0x1.06f8b04000000p+28, "J2000", "0",
       {0x1.2b40185de61f7p+28, -0x1.3297491014260p+29, -0x1.0e1f62b5d4d08p+28, 0x1.40d683eee5f0bp+11}},
      {"399", 0x1.aafbc10000000p+26, "J2000", "3",
       {-0x1.27741fe14b9e4p+12, -0x1.0fd6e839f354ap+10, -0x1.1423095a924c8p+7, 0x1.09342b54076bfp-6}},
      {"VENUS", 0x1.605b5b94d8becp+27, "J2000", "MERCURY",
       {0x1.a0bbef9800454p+25, 0x1.d5daf3380f64cp+24, 0x1.a89e36d8ebbeap+23, 0x1.ac7d37be113d4p+7}},
      {"NEPTUNE BARYCENTER", 0x1.1d69585bc7196p+27, "J2000", "0",
       {0x1.7637dc3859a71p+31, -0x1.6028b85eb818cp+31, -0x1.32ea1b721b17ep+30, 0x1.d4f08e8970375p+13}},
  };
  for (const Case& c : cases) {
    double got[4] = {0, 0, 0, 0};
    spkpos_c(c.target, c.et, c.frame, "NONE", c.observer, got, &got[3]);
    ASSERT_FALSE(failed_c()) << c.target << ": " << spice_test::shortMessage();
    EXPECT_EQ(bitDifferences(got, c.want, 4), "") << c.target << " from " << c.observer << " at " << c.et;
  }
}

// The built-in inertial frames between each other, the binary PCK frame
// ITRF93 (stored relative to ECLIPJ2000) against J2000, and text PCK frames.
TEST_F(BitExact, InertialAndBinaryPckRotations) {
  struct Case {
    const char* from;
    const char* to;
    double et;
    double want[9];
  };
  const Case cases[] = {
      {"DE-96", "MARSIAU", 0x1.dcd6500000000p+29,
       {0x1.5cea49eff63b4p-1, 0x1.76b2f2767711cp-1, -0x1.af6a9b925663fp-9, -0x1.294b40da41e00p-1,
        0x1.163b896216bddp-1, 0x1.3665e5d41c68ap-1, 0x1.c826b8b3adb4fp-2, -0x1.a51995b669e85p-2,
        0x1.972da916ae1b5p-1}},
      {"B1950", "ECLIPB1950", 0x1.dcd6500000000p+29,
       {0x1.fffffffffffffp-1, -0x1.ad2e000000000p-60, 0x1.0000000000000p-60, 0x1.8000000000000p-61,
        0x1.d5ba4bd9eb599p-1, 0x1.976e2a55b1345p-2, 0x0.0p+0, -0x1.976e2a55b1345p-2, 0x1.d5ba4bd9eb59ap-1}},
      {"B1950", "GALACTIC", 0x1.dcd6500000000p+29,
       {-0x1.126074824eb33p-4, -0x1.bed9ddb80ee24p-1, -0x1.ef24d342c117bp-2, 0x1.f88e1c8ae5d9ep-2,
        -0x1.cd276c986ad10p-2, 0x1.7d3a32721c0b0p-1, -0x1.bc361c5529df5p-1, -0x1.81cbb372463fap-3,
        0x1.d73e9cc5176e4p-2}},
      {"B1950", "DE-118", 0x0.0p+0,
       {0x1.fffffffff8b2ap-1, 0x1.59e1fa4909170p-19, 0x0.0p+0, -0x1.59e1fa490aa82p-19, 0x1.fffffffff8b2ap-1,
        0x1.0000000000000p-66, 0x1.0000000000000p-60, 0x1.0000000000000p-68, 0x1.0000000000000p+0}},
      {"GALACTIC", "ECLIPJ2000", 0x1.dcd6500000000p+29,
       {-0x1.c18a58e1c329fp-5, 0x1.f9f7d41fe700ap-2, -0x1.bc3ebc5936ad0p-1, -0x1.fcd628033d947p-1,
        -0x1.c69e2ee7a25f8p-4, -0x1.70ad390877800p-12, -0x1.8b2b0bb96168cp-4, 0x1.b97d8869e5a3bp-1,
        0x1.fd1428d6a29a2p-2}},
      {"MARSIAU", "DE-200", -0x1.8964020000000p+31,
       {0x1.58b53d4e3d268p-1, -0x1.2de417da5a8a7p-1, 0x1.c8de620983180p-2, 0x1.7a93ab42527dcp-1,
        0x1.12e1f9e1b0c26p-1, -0x1.9ffedbedff31dp-2, -0x1.54c873dae8967p-55, 0x1.34f1381bdaab9p-1,
        0x1.984999443d9dfp-1}},
      {"DE-143", "DE-140", -0x1.8964020000000p+31,
       {0x1.ffffffffffffep-1, -0x1.1fca8683585e0p-28, 0x1.6f565c8080000p-27, 0x1.1fca8627c3e00p-28,
        0x1.fffffffffffffp-1, 0x1.0798d1f956800p-27, -0x1.6f565c9280000p-27, -0x1.0798d1df89800p-27,
        0x1.fffffffffffffp-1}},
      {"DE-125", "DE-143", 0x1.dcd6500000000p+29,
       {0x1.fffffffffffe4p-1, 0x1.917c1b797b0ecp-25, -0x1.0b9103d260000p-24, -0x1.917c1b2404128p-25,
        0x1.ffffffffffff5p-1, 0x1.464dfc07ba800p-27, 0x1.0b9103f260000p-24, -0x1.464df5793a800p-27,
        0x1.fffffffffffeep-1}},
      {"J2000", "ITRF93", 0x1.c70953582d9b3p+26,
       {0x1.dfbbb8e60747fp-2, 0x1.c4560d48e1112p-1, -0x1.818801d0e5000p-13, -0x1.c4560bc3ac1f7p-1,
        0x1.dfbbbb4219597p-2, 0x1.2a434124c8a00p-12, 0x1.61d08703b68f2p-12, 0x1.e91cacb0d4000p-16,
        0x1.fffffe1358c25p-1}},
      {"J2000", "ITRF93", 0x1.c6fc9262c996fp+26,
       {0x1.fb9f06fde4ae0p-1, 0x1.0b45f3786df84p-3, -0x1.635946ccb8f80p-12, -0x1.0b45f3dc8b2cbp-3,
        0x1.fb9f08eb4e404p-1, 0x1.c8346df7f0000p-17, 0x1.622b935c9e398p-12, 0x1.01ebcf0d7a000p-15,
        0x1.fffffe11f406dp-1}},
      {"J2000", "ITRF93", 0x1.b97c2eba9e625p+27,
       {0x1.8ae0c2bb6bc3cp-1, 0x1.45e829c323c8bp-1, -0x1.30c00c2d58600p-11, -0x1.45e8250d31491p-1,
        0x1.8ae0ca0aff29fp-1, 0x1.bd83564d88000p-12, 0x1.78d486b79acdcp-11, 0x1.62f42a5662000p-15,
        0x1.fffff74d8b5bbp-1}},
      // Body-fixed frames of the text PCK far from J2000 (centuries counted
      // from the seconds), and a chain with nothing on the J2000 side, whose
      // signed zero survives.
      {"IAU_MOON", "ECLIPJ2000", 0x1.b42c839031710p+27,
       {0x1.fc4778775ff53p-1, 0x1.ebfac55594942p-4, 0x1.e4aab567bca36p-8, -0x1.ec9ce8553b59ep-4,
        0x1.fc1b20a577d7bp-1, 0x1.ae1887bdefd70p-6, -0x1.125776ef2b410p-8, -0x1.b98ae4d965d90p-6,
        0x1.ffcf3eb1269b2p-1}},
      {"J2000", "IAU_AMALTHEA", -0x1.aacd8b9a504b7p+34,
       {0x1.12575c44cfc6fp-2, 0x1.bae6bbbf05a7cp-1, 0x1.b25b931eed5d8p-2, -0x1.ed38d9ad12e28p-1,
        0x1.fac3d1149b169p-3, 0x1.a93ae14fb5d80p-4, -0x1.f0994e1a3a926p-7, -0x1.bee889eed8490p-2,
        0x1.cc9981a024dcep-1}},
      {"J2000", "IAU_JANUS", 0x1.5cc1d5eae3edcp+34,
       {-0x1.a4646287c65e4p-1, 0x1.23f32bc26c066p-1, 0x1.acfe589dd8f3cp-6, -0x1.210e90e2ec8c7p-1,
        -0x1.a2d11db1211dap-1, 0x1.c35006c656fb2p-4, 0x1.59130c2ac1beap-4, 0x1.3603b0b239acfp-4,
        0x1.fcb4b8436aaaap-1}},
      {"J2000", "IAU_EARTH", 0x0.0p+0,
       {0x1.68ce0cdc27aafp-3, -0x1.f7fde6f2a150ep-1, -0x0p+0, 0x1.f7fde6f2a150ep-1, 0x1.68ce0cdc27aafp-3,
        0x0.0p+0, 0x0.0p+0, 0x0.0p+0, 0x1.0000000000000p+0}},
      {"ITRF93", "J2000", 0x1.b97d3582745dep+27,
       {0x1.547b5253c310dp-1, -0x1.7e61d06098007p-1, 0x1.78cbc0558de9dp-11, 0x1.7e61d62654869p-1,
        0x1.547b58d486fd4p-1, 0x1.6220e994b2000p-15, -0x1.0b19b76517a00p-11, 0x1.0ab01243c2b00p-11,
        0x1.fffff74dfbd46p-1}},
  };
  for (const Case& c : cases) {
    double got[3][3];
    pxform_c(c.from, c.to, c.et, got);
    ASSERT_FALSE(failed_c()) << c.from << " to " << c.to << ": " << spice_test::shortMessage();
    EXPECT_EQ(bitDifferences(&got[0][0], c.want, 9), "") << c.from << " to " << c.to << " at " << c.et;
  }
}

}  // namespace

// m2eul near gimbal lock and on a matrix whose columns are not quite unit
// vectors: the columns made unit with the scaled norm, the middle angle
// from its one element.
// An m2eul case: the matrix row by row, the axis sequence and the three
// angles the toolkit gives, compared bit for bit.
struct EulerCase {
  double m[9];
  int a3, a2, a1;
  double want[3];
};

template <size_t N>
void expectEulerBits(const EulerCase (&cases)[N]) {
  for (const EulerCase& c : cases) {
    double m[3][3], got[3];
    std::memcpy(m, c.m, sizeof m);
    m2eul_c(m, c.a3, c.a2, c.a1, &got[0], &got[1], &got[2]);
    ASSERT_FALSE(failed_c()) << spice_test::shortMessage();
    EXPECT_EQ(bitDifferences(got, c.want, 3), "") << c.a3 << "-" << c.a2 << "-" << c.a1;
  }
}

TEST(BitExactEuler, NearGimbalLockAndUnnormalisedColumns) {
  spice_test::freshToolkit();
  const EulerCase cases[] = {
      {{0x1.f378436fe93b5p-21, 0x1.89c0b7351fb9fp-22, -0x1.fffffffffee68p-1, 0x1.d1d7c5b0c775ep-1,
        -0x1.a8e5b5a741633p-2, 0x1.74c02712633f4p-21, -0x1.a8e5b5a73f5aep-2, -0x1.d1d7c5b0c7e16p-1,
        -0x1.82609298a6275p-21},
       1, 2, 3, {0x1.2fe3ea90cb60ep+1, 0x1.921fa47d1a517p+0, 0x1.807b8031594a0p-2}},
      {{0x1.fffffffffee68p-1, 0x1.bd3583f42818dp-21, 0x1.2c083a11852cbp-21, 0x1.3dfa326b441b3p-22,
        0x1.271fd34148e26p-2, -0x1.ea465b494e38ep-1, -0x1.00650b6d4b6c1p-20, 0x1.ea465b494d889p-1,
        0x1.271fd341472bap-2},
       1, 3, 1, {-0x1.df16fe5a4a4e5p+0, 0x1.0c7288013c88ep-20, 0x1.2f9e05bdd69b5p-1}},
      {{-0x1.b8bd240bc4b28p-2, 0x1.0a70817c58174p-2, -0x1.ba87f9b21bfa9p-1, -0x1.ce1efb4b17766p-1,
        -0x1.d15256052b9c0p-4, 0x1.a93aad7f9d6e4p-2, 0x1.43118508757e0p-7, 0x1.eaee5a4690183p-1,
        0x1.228d79267ac03p-2},
       1, 2, 3, {0x1.f1585270eb958p-1, 0x1.0b3616e0cef61p+0, 0x1.4c8655721e004p+1}},
      {{0x1.dc9a69afc7b63p-1, 0x1.8cb0a62ad7cbbp-2, 0x1.e5c4baddb9833p-5, -0x1.90c92999aa102p-2,
        0x1.d2802c5e9dc25p-1, 0x1.8896e00c7d5e5p-3, 0x1.483509b0067c0p-6, -0x1.98e3f9dd273d9p-3,
        0x1.facfe11d74c6cp-1},
       3, 1, 3, {0x1.3333333333333p-2, 0x1.9999999999972p-3, 0x1.9999999999999p-4}},
  };
  expectEulerBits(cases);
}

// m2eul at exact quarter and half turns: each sequence is solved in a basis
// of signed axes multiplied out in full, so the zeros it reads carry the
// signs of those products. They decide 0 or -0 and pi or -pi; a reversed
// last axis reverses the last angle, pi included.
TEST(BitExactEuler, SignedZerosAndHalfTurns) {
  spice_test::freshToolkit();
  const double pi = 0x1.921fb54442d18p+1, halfPi = 0x1.921fb54442d18p+0;
  const EulerCase cases[] = {
      {{1, 0, 0, 0, 1, 0, 0, 0, 1}, 3, 2, 3, {0, 0, 0}},
      {{1, 0, 0, 0, -1, 0, 0, 0, -1}, 3, 2, 3, {0, pi, pi}},
      {{-1, 0, 0, 0, -1, -0.0, 0, 0, 1}, 1, 2, 1, {0, pi, pi}},
      {{1, -0.0, 0, -0.0, -1, 0, -0.0, 0, -1}, 3, 1, 3, {0, pi, 0}},
      {{-1, -0.0, 0, -0.0, -1, -0.0, -0.0, 0, 1}, 3, 1, 3, {0, 0, pi}},
      {{-0.0, 1, 0, -1, 0, -0.0, 0, -0.0, 1}, 1, 2, 3, {0, -0.0, halfPi}},
      {{-1, 0, -0.0, -0.0, 0, -1, -0.0, -1, -0.0}, 1, 3, 2, {halfPi, -0.0, -pi}},
      {{1, 0, -0.0, -0.0, -1, 0, -0.0, -0.0, -1}, 1, 3, 2, {pi, -0.0, -0.0}},
      {{0, -1, -0.0, -1, 0, 0, -0.0, -0.0, -1}, 3, 1, 2, {-halfPi, -0.0, pi}},
      {{-0.0, 0, -1, -0.0, 1, -0.0, 1, -0.0, 0}, 3, 2, 1, {0, halfPi, 0}},
      {{1, 0, 0, 0, 1, 0, 0, 0, 1}, 3, 2, 1, {0, -0.0, -0.0}},
      {{-0x1.958e76b179787p-9, -0x1.fd87189d99e87p-2, 0x1.bc1d1325d0011p-1, 0, 0x1.bc1d9e7916a9dp-1,
        0x1.fd87b8765cf58p-2, -0x1.ffff5f60e218dp-1, 0x1.9399a22caf2cfp-10, -0x1.5fc9010681234p-9},
       3, 2, 1, {pi, -0x1.9154edf3b5a39p+0, -0x1.4f759ca7a5e3ep+1}},
  };
  expectEulerBits(cases);
}

// Pointing interpolated between two instances of a type 3 C-kernel (the
// Cassini set): the rotation between them as a polished quaternion, its axis
// and angle with the scaled norm, each basis vector turned about the axis.
// The last case tells CMAT2^T CMAT1 turned back onto CMAT1 (CMAT1 ROT^T)
// from the mathematically equal CMAT1^T CMAT2 applied as CMAT1 ROT.
TEST(BitExactPointing, Type3Interpolation) {
  spice_test::freshToolkit();
  spice_test::WorkingDir dir(mt_test::dataPath("kernels/cassini"));
  ASSERT_TRUE(dir.ok());
  furnsh_c("cassini.tm");
  ASSERT_FALSE(failed_c()) << spice_test::shortMessage();
  struct Case {
    int inst;
    double sclk, tol;
    double want[9];
    double clkout;
  };
  const Case cases[] = {
      {-82000, 0x1.f2e22bf4052c1p+37, 0x1.9000000000000p+6,
       {0x1.c84fbb204940cp-4, 0x1.b10a9d805c668p-3, -0x1.f12985f537cfbp-1, 0x1.4d3f7bc7ef169p-1,
        -0x1.81fe22b2e6710p-1, -0x1.6e8dd85647704p-4, -0x1.807eb2fdb6e32p-1, -0x1.3e7c68c77760bp-1,
        -0x1.c5dc5247b061cp-3},
       0x1.f2e22bf4052c1p+37},
      {-82000, 0x1.f2ec1c8de4b7ap+37, 0.0,
       {-0x1.dc88e0fa35379p-1, 0x1.72c65aa16a17cp-2, 0x1.a459088b6c854p-5, -0x1.353f3a8742cdfp-2,
        -0x1.ae255b5fcdf65p-1, 0x1.cd589a97ff773p-2, 0x1.a6611f0dd1bd0p-3, 0x1.9d857baffa736p-2,
        0x1.c85659c123303p-1},
       0x1.f2ec1c8de4b7ap+37},
      {-82000, 0x1.f2eb5e4a02d6cp+37, 0.0,
       {-0x1.4773d78db3df3p-1, 0x1.ed521fa6fbb5fp-2, 0x1.32b876c451443p-1, -0x1.34a72120ddafbp-2,
        -0x1.bf8037876aa10p-1, 0x1.863b838b72494p-2, 0x1.6a14948673ec6p-1, 0x1.02b0dad8be80dp-4,
        0x1.688cbef975e55p-1},
       0x1.f2eb5e4a02d6cp+37},
      {-82000, 0x1.f2f2c896fef30p+37, 0x1.0000000000000p+16,
       {-0x1.4e1553671bde6p-1, 0x1.c6a3090f5fbeap-2, 0x1.3a6b01fca1459p-1, 0x1.283c2d3b56951p-1,
        -0x1.d9fc7b66ae386p-3, 0x1.906f1783cb6b0p-1, 0x1.f51b783224305p-2, 0x1.bb33f79738139p-1,
        -0x1.b19fdce6058ecp-4},
       0x1.f2f2c896fef30p+37},
  };
  for (const Case& c : cases) {
    double got[3][3], clkout = 0.0;
    int found = 0;
    ckgp_c(c.inst, c.sclk, c.tol, "J2000", got, &clkout, &found);
    ASSERT_FALSE(failed_c()) << spice_test::shortMessage();
    ASSERT_TRUE(found) << c.sclk;
    EXPECT_EQ(bitDifferences(&got[0][0], c.want, 9), "") << "at " << c.sclk;
    EXPECT_EQ(clkout, c.clkout);
  }
  spice_test::freshToolkit();
}
