// Loading and unloading kernels: meta-kernels (symbols, continued names and
// paths, CR LF, '\' separators), what unload_c undoes, body names from kernels,
// fixed-offset frames, and bad files (missing, truncated, wrong ID word,
// garbage, syntax errors, transfer files), which give an error and leave
// what was loaded before intact.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>

#include "spice/bodies.h"
#include "spice/kernels.h"
#include "spice/pool.h"
#include "spice/spice.h"
#include "support/paths.h"
#include "support/reference_cases.h"
#include "support/temp_dir.h"
#include "toolkit_state.h"

namespace {

void fresh() { spice_test::freshToolkit(); }
std::string shortMsg() { return spice_test::shortMessage(); }
std::string longMsg() { return spice_test::longMessage(); }

std::string bytesOf(const std::string& path) { return mt_test::readWholeFile(path); }

bool sunFromEarth(double p[3]) {
  double lt;
  spkpos_c("SUN", 0.0, "J2000", "NONE", "EARTH", p, &lt);
  const bool ok = !failed_c();
  reset_c();
  return ok;
}

}  // namespace

TEST(Kernels, MetaKernelSymbolsContinuationsAndUnload) {
  fresh();
  mt_test::tempDir tmp("spice-meta");
  const std::string gen = mt_test::dataPath("kernels/generic");
  // CR LF line ends, a symbol, a name continued with '+', a '\' separator,
  // an instrument kernel and a DAS file (recognised and passed over).
  ASSERT_TRUE(tmp.write("ik.ti", "KPL/IK\r\n\\begindata\r\nINS-999_FOV = ( 1 2 3 )\r\n\\begintext\r\n"));
  ASSERT_TRUE(tmp.write("shape.bds", std::string("DAS/DSK ") + std::string(1016, '\0')));
  const std::string meta =
      "KPL/MK\r\n\\begindata\r\n"
      "PATH_VALUES = ( '" + gen + "', '" + tmp.path() + "' )\r\n"
      "PATH_SYMBOLS = ( 'GEN', 'TMP' )\r\n"
      "KERNELS_TO_LOAD = ( '$GEN/naif0012.tls', '$GEN/pck0+', '0010.tpc',\r\n"
      "  '$GEN\\de405s_littleendian.bsp', '$TMP/ik.ti', '$TMP/shape.bds' )\r\n"
      "\\begintext\r\n";
  ASSERT_TRUE(tmp.write("set.tm", meta));
  furnsh_c((tmp / "set.tm").c_str());
  ASSERT_FALSE(failed_c()) << shortMsg() << " " << longMsg();
  double p[3];
  EXPECT_TRUE(sunFromEarth(p));
  std::vector<double> fov;
  EXPECT_TRUE(spice::pool::getDoubles("INS-999_FOV", fov));
  EXPECT_TRUE(spice::pool::exists("KERNELS_TO_LOAD"));  // the toolkit keeps it
  int kinds = 0;
  for (const auto& k : spice::loadedKernels()) kinds += k.kind == "DAS";
  EXPECT_EQ(kinds, 1);
  // The same meta-kernel again: no error, still one copy of each file.
  furnsh_c((tmp / "set.tm").c_str());
  EXPECT_FALSE(failed_c());
  EXPECT_EQ(spice::loadedKernels().size(), 6u);  // the meta-kernel and its five files
  unload_c((tmp / "set.tm").c_str());
  EXPECT_TRUE(spice::loadedKernels().empty());
  EXPECT_FALSE(spice::pool::exists("INS-999_FOV"));
  EXPECT_FALSE(sunFromEarth(p));
  fresh();
}

// A path value continued with '+' is joined as the file names are, and a
// symbol is the longest one that follows the '$': with symbols K and KK,
// "$KK" names KK (not K followed by "K"), as with the toolkit.
TEST(Kernels, MetaKernelPathValuesContinuedAndTheLongestSymbol) {
  fresh();
  mt_test::tempDir tmp("spice-meta");
  const std::string gen = mt_test::dataPath("kernels/generic");
  const size_t half = gen.size() / 2;
  const std::string meta =
      "\\begindata\n"
      "PATH_VALUES = ( '" + tmp.path() + "', '" + gen.substr(0, half) + "+',\n"
      "                '" + gen.substr(half) + "' )\n"
      "PATH_SYMBOLS = ( 'K', 'KK' )\n"
      "KERNELS_TO_LOAD = ( '$KK/naif0012.tls', '$KK/pck0+', '0010.tpc' )\n";
  ASSERT_TRUE(tmp.write("paths.tm", meta));
  furnsh_c((tmp / "paths.tm").c_str());
  ASSERT_FALSE(failed_c()) << shortMsg() << " " << longMsg();
  EXPECT_TRUE(spice::pool::exists("DELTET/DELTA_AT"));
  EXPECT_TRUE(spice::pool::exists("BODY399_PM"));
  // "$K" names K, whose path holds a symbol that is not expanded again.
  ASSERT_TRUE(tmp.write("k.tm", "\\begindata\nPATH_VALUES = ( '" + tmp.path() +
                                    "/$K' )\nPATH_SYMBOLS = ( 'K' )\n"
                                    "KERNELS_TO_LOAD = ( '$K/none.tls' )\n"));
  furnsh_c((tmp / "k.tm").c_str());
  EXPECT_EQ(shortMsg(), "SPICE(NOSUCHFILE)");
  EXPECT_NE(longMsg().find(tmp.path() + "/$K/none.tls"), std::string::npos) << longMsg();
  fresh();
}

TEST(Kernels, MissingFileOfAMetaKernelNamesItAndKeepsTheEarlierOnes) {
  fresh();
  mt_test::tempDir tmp("spice-meta");
  const std::string gen = mt_test::dataPath("kernels/generic");
  // One file a line: a text kernel's line ends at 132 characters, and the
  // folder's path may be long.
  ASSERT_TRUE(tmp.write("m.tm", "\\begindata\nKERNELS_TO_LOAD = (\n'" + gen + "/naif0012.tls'\n'" + gen +
                                    "/nothere.bsp'\n'" + gen + "/pck00010.tpc' )\n"));
  furnsh_c((tmp / "m.tm").c_str());
  EXPECT_EQ(shortMsg(), "SPICE(NOSUCHFILE)");
  EXPECT_NE(longMsg().find("The second file"), std::string::npos) << longMsg();
  EXPECT_NE(longMsg().find("nothere.bsp"), std::string::npos);
  reset_c();
  EXPECT_TRUE(spice::pool::exists("DELTET/DELTA_AT"));
  EXPECT_FALSE(spice::pool::exists("BODY399_PM"));
  fresh();
}

TEST(Kernels, UnloadingATextKernelRebuildsThePool) {
  fresh();
  mt_test::tempDir tmp("spice-text");
  ASSERT_TRUE(tmp.write("a.tk", "\\begindata\nA = 1\nSHARED = 'from a'\n"));
  ASSERT_TRUE(tmp.write("b.tk", "\\begindata\nB = 2\nSHARED = 'from b'\n"));
  furnsh_c((tmp / "a.tk").c_str());
  furnsh_c((tmp / "b.tk").c_str());
  std::string s;
  ASSERT_TRUE(spice::pool::getString("SHARED", s));
  EXPECT_EQ(s, "from b");
  unload_c((tmp / "b.tk").c_str());
  EXPECT_FALSE(spice::pool::exists("B"));
  ASSERT_TRUE(spice::pool::getString("SHARED", s));
  EXPECT_EQ(s, "from a");
  unload_c("never-loaded.tk");
  EXPECT_FALSE(failed_c());
  fresh();
}

TEST(Kernels, BadFilesGiveAnErrorAndLeaveTheLoadedKernels) {
  fresh();
  const std::string gen = mt_test::dataPath("kernels/generic");
  furnsh_c((gen + "/naif0012.tls").c_str());
  furnsh_c((gen + "/de405s_littleendian.bsp").c_str());
  double before[3];
  ASSERT_TRUE(sunFromEarth(before));
  mt_test::tempDir tmp("spice-bad");
  const std::string spk = bytesOf(gen + "/de405s_littleendian.bsp");
  std::string wrongId = spk;
  std::memcpy(&wrongId[0], "DAF/XYZW", 8);
  std::string garbage(5000, '\0');
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919) % 251);
  struct Case {
    const char* name;
    std::string content;
    const char* error;
  };
  const Case cases[] = {
      {"tiny.bsp", spk.substr(0, 12), nullptr},
      {"syntax.tpc", "\\begindata\nBODY399_PM = ( 1 2\nX = 'unterminated\n", "SPICE(NUMBEREXPECTED)"},
      {"mixed.tpc", "\\begindata\nGOOD = 1\nMIXED = ( 1 'a' )\n", "SPICE(TYPEMISMATCH)"},
      {"transfer.xsp", "DAFETF NAIF DAF ENCODED TRANSFER FILE\n'DAF/SPK '\n", "SPICE(TRANSFERFILE)"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(tmp.write(c.name, c.content));
    furnsh_c((tmp / c.name).c_str());
    EXPECT_TRUE(failed_c()) << c.name;
    if (c.error) {
      EXPECT_EQ(shortMsg(), c.error) << c.name;
    }
    EXPECT_FALSE(longMsg().empty()) << c.name;
    reset_c();
    double p[3];
    ASSERT_TRUE(sunFromEarth(p)) << c.name;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(p[k], before[k]) << c.name;
  }
  // As the toolkit: what a refused text kernel assigned before its bad line
  // stays in the pool, the variable of that line does not.
  EXPECT_TRUE(spice::pool::exists("GOOD"));
  EXPECT_FALSE(spice::pool::exists("MIXED"));
  // A truncated SPK loads, as in the toolkit, which reads its summaries only
  // when it searches: the search reaching it signals, the file unloaded the
  // ephemeris is as before.
  ASSERT_TRUE(tmp.write("truncated.bsp", spk.substr(0, 1500)));
  furnsh_c((tmp / "truncated.bsp").c_str());
  EXPECT_FALSE(failed_c()) << longMsg();
  double q[3], lt;
  spkpos_c("SUN", 0.0, "J2000", "NONE", "EARTH", q, &lt);
  EXPECT_EQ(shortMsg(), "SPICE(BADDAFSUMMARY)");
  reset_c();
  unload_c((tmp / "truncated.bsp").c_str());
  ASSERT_TRUE(sunFromEarth(q));
  EXPECT_EQ(q[0], before[0]);
  // A file of other data is read as a text kernel without a data block, as
  // the toolkit reads it: no error, nothing assigned.
  ASSERT_TRUE(tmp.write("garbage.bin", garbage));
  furnsh_c((tmp / "garbage.bin").c_str());
  EXPECT_FALSE(failed_c()) << longMsg();
  // A DAF whose ID word names another kind loads without error and adds no
  // ephemeris.
  ASSERT_TRUE(tmp.write("wrongid.bsp", wrongId));
  furnsh_c((tmp / "wrongid.bsp").c_str());
  reset_c();
  double p[3];
  ASSERT_TRUE(sunFromEarth(p));
  fresh();
}

TEST(Kernels, BodyNamesFromKernelsOverrideTheBuiltInOnes) {
  fresh();
  int code = 0;
  std::string name;
  EXPECT_TRUE(spice::bodyNameToCode("  earth   barycenter ", code));
  EXPECT_EQ(code, 3);
  EXPECT_TRUE(spice::bodyNameToCode("-82", code));
  EXPECT_EQ(code, -82);
  EXPECT_FALSE(spice::bodyNameToCode("NO SUCH BODY", code));
  ASSERT_TRUE(spice::bodyCodeToName(0, name));
  EXPECT_EQ(name, "SOLAR SYSTEM BARYCENTER");
  mt_test::tempDir tmp("spice-names");
  ASSERT_TRUE(tmp.write("names.tk", "\\begindata\nNAIF_BODY_NAME += ( 'MY PROBE', 'Other  Name' )\n"
                                    "NAIF_BODY_CODE += ( -777, -778 )\nNAIF_BODY_NAME += 'EARTH'\n"
                                    "NAIF_BODY_CODE += 399999\n"));
  furnsh_c((tmp / "names.tk").c_str());
  EXPECT_TRUE(spice::bodyNameToCode("my probe", code));
  EXPECT_EQ(code, -777);
  EXPECT_TRUE(spice::bodyNameToCode("OTHER NAME", code));
  EXPECT_EQ(code, -778);
  EXPECT_TRUE(spice::bodyNameToCode("Earth", code));
  EXPECT_EQ(code, 399999);
  ASSERT_TRUE(spice::bodyCodeToName(-777, name));
  EXPECT_EQ(name, "MY PROBE");
  fresh();
  EXPECT_TRUE(spice::bodyNameToCode("EARTH", code));
  EXPECT_EQ(code, 399);
}

// Mission names with blanks, and codes that are no integers: a code is read
// as every integer of the pool is read (rounded to the nearest, held within
// the integers' range), and the position's message names the body by it.
TEST(Kernels, BodyCodesAreReadAsIntegers) {
  fresh();
  mt_test::tempDir tmp("spice-codes");
  ASSERT_TRUE(tmp.write("codes.tk", "\\begindata\nNAIF_BODY_NAME += ( 'DAWN FC2', 'ROUNDED UP', 'HUGE CODE' )\n"
                                    "NAIF_BODY_CODE += ( -203126, -1000.6, 1.0E+20 )\n"));
  furnsh_c((tmp / "codes.tk").c_str());
  furnsh_c(mt_test::dataPath("kernels/generic/de405s_littleendian.bsp").c_str());
  ASSERT_FALSE(failed_c()) << longMsg();
  const std::pair<const char*, const char*> cases[] = {
      {"dawn  fc2", "-203126 (DAWN FC2)"},
      {"Rounded Up", "-1001 (ROUNDED UP)"},
      {"HUGE CODE", "2147483647 (HUGE CODE)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    double p[3], lt;
    spkpos_c(c.first, 0.0, "J2000", "NONE", "EARTH", p, &lt);
    EXPECT_EQ(shortMsg(), "SPICE(SPKINSUFFDATA)");
    EXPECT_NE(longMsg().find(std::string("position of ") + c.second + " relative to"), std::string::npos)
        << longMsg();
    reset_c();
  }
  fresh();
}

TEST(Kernels, FixedOffsetFramesInEveryForm) {
  fresh();
  mt_test::tempDir tmp("spice-tk");
  // The same frame three times: 90 degrees about z from J2000.
  const std::string fk =
      "\\begindata\n"
      "FRAME_TK_M = -1001\nFRAME_-1001_NAME = 'TK_M'\nFRAME_-1001_CLASS = 4\n"
      "FRAME_-1001_CLASS_ID = -1001\nFRAME_-1001_CENTER = 399\n"
      "TKFRAME_-1001_RELATIVE = 'J2000'\nTKFRAME_-1001_SPEC = 'MATRIX'\n"
      "TKFRAME_-1001_MATRIX = ( 0 1 0  -1 0 0  0 0 1 )\n"
      "FRAME_TK_A = -1002\nFRAME_-1002_NAME = 'TK_A'\nFRAME_-1002_CLASS = 4\n"
      "FRAME_-1002_CLASS_ID = -1002\nFRAME_-1002_CENTER = 399\n"
      "TKFRAME_TK_A_RELATIVE = 'J2000'\nTKFRAME_TK_A_SPEC = 'ANGLES'\n"
      "TKFRAME_TK_A_ANGLES = ( 0 0 -324000 )\nTKFRAME_TK_A_AXES = ( 1 2 3 )\n"
      "TKFRAME_TK_A_UNITS = 'ARCSECONDS'\n"
      "FRAME_TK_Q = -1003\nFRAME_-1003_NAME = 'TK_Q'\nFRAME_-1003_CLASS = 4\n"
      "FRAME_-1003_CLASS_ID = -1003\nFRAME_-1003_CENTER = 399\n"
      "TKFRAME_-1003_RELATIVE = 'TK_M'\nTKFRAME_-1003_SPEC = 'QUATERNION'\n"
      "TKFRAME_-1003_Q = ( 1 0 0 0 )\n"
      "FRAME_TK_BAD = -1004\nFRAME_-1004_NAME = 'TK_BAD'\nFRAME_-1004_CLASS = 4\n"
      "FRAME_-1004_CLASS_ID = -1004\nFRAME_-1004_CENTER = 399\n"
      "TKFRAME_-1004_RELATIVE = 'J2000'\nTKFRAME_-1004_SPEC = 'ANGLES'\n"
      "TKFRAME_-1004_ANGLES = ( 1 2 3 )\nTKFRAME_-1004_AXES = ( 1 2 3 )\n"
      "TKFRAME_-1004_UNITS = 'FURLONGS'\n";
  ASSERT_TRUE(tmp.write("tk.tf", fk));
  furnsh_c((tmp / "tk.tf").c_str());
  ASSERT_FALSE(failed_c()) << shortMsg();
  // M converts TK vectors to J2000: the TK x axis is J2000 +y.
  const double want[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};  // J2000 -> TK
  for (const char* f : {"TK_M", "tk_a", "TK_Q"}) {
    double r[3][3];
    pxform_c("J2000", f, 0.0, r);
    ASSERT_FALSE(failed_c()) << f << " " << shortMsg() << " " << longMsg();
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(r[i][j], want[i][j], 1e-15) << f;
  }
  double r[3][3];
  pxform_c("TK_M", "TK_A", 0.0, r);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[i][i], 1.0, 1e-15);
  pxform_c("J2000", "TK_BAD", 0.0, r);
  EXPECT_EQ(shortMsg(), "SPICE(BADFRAMESPEC)");
  EXPECT_NE(longMsg().find("FURLONGS"), std::string::npos);
  fresh();
}

// A frame given as a quaternion is unitised (its length scaled by its
// largest component) before it becomes a matrix: a quaternion of length 2e200
// or 2e-200, whose squared length overflows or underflows, gives the frame of
// its direction, to the bit.
TEST(Kernels, QuaternionFramesOfAnyLength) {
  fresh();
  mt_test::tempDir tmp("spice-tkq");
  std::string fk = "\\begindata\n";
  const char* qs[] = {"0.5 0.5 0.5 0.5", "1.0D200 1.0D200 1.0D200 1.0D200", "1.0D-200 1.0D-200 1.0D-200 1.0D-200"};
  for (int k = 0; k < 3; ++k) {
    const std::string id = std::to_string(-1101 - k), name = "TK_Q" + std::to_string(k);
    fk += "FRAME_" + name + " = " + id + "\nFRAME_" + id + "_NAME = '" + name + "'\nFRAME_" + id +
          "_CLASS = 4\nFRAME_" + id + "_CLASS_ID = " + id + "\nFRAME_" + id + "_CENTER = 399\nTKFRAME_" + id +
          "_RELATIVE = 'J2000'\nTKFRAME_" + id + "_SPEC = 'QUATERNION'\nTKFRAME_" + id + "_Q = ( " + qs[k] +
          " )\n";
  }
  ASSERT_TRUE(tmp.write("q.tf", fk));
  furnsh_c((tmp / "q.tf").c_str());
  ASSERT_FALSE(failed_c()) << shortMsg();
  // (0.5, 0.5, 0.5, 0.5) turns x to y, y to z, z to x: J2000 -> TK is the
  // transpose of that matrix, exactly.
  const double want[3][3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
  for (const char* f : {"TK_Q0", "TK_Q1", "TK_Q2"}) {
    double r[3][3];
    pxform_c("J2000", f, 0.0, r);
    ASSERT_FALSE(failed_c()) << f << " " << shortMsg();
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_EQ(r[i][j], want[i][j]) << f << " " << i << "," << j;
  }
  fresh();
}

// A frame given as a matrix is made orthonormal first, as the toolkit makes
// it: the navigation camera of the OSIRIS-REx frames kernel (16-digit
// entries, a few units in the last place from orthonormal) against the
// toolkit's rotations in tests/data/reference, to the bit.
TEST(Kernels, MatrixFramesAreMadeOrthonormalAsTheToolkitDoes) {
  fresh();
  mt_test::RefSet ref;
  std::string why;
  ASSERT_TRUE(mt_test::loadReferenceSet(mt_test::dataPath("reference/orex_bennu.json"), ref, why))
      << why;
  furnsh_c(mt_test::dataPath("kernels/orex_bennu/orx_v14.tf").c_str());
  ASSERT_FALSE(failed_c()) << shortMsg();
  int compared = 0;
  for (const mt_test::RefCase& c : ref.cases) {
    if (c.call != "pxform" || c.args.size() != 3 || c.result.size() != 9 ||
        c.args[0].text != "ORX_NAVCAM1" || c.args[1].text != "ORX_SPACECRAFT")
      continue;
    double r[3][3];
    pxform_c("ORX_NAVCAM1", "ORX_SPACECRAFT", c.args[2].number, r);
    ASSERT_FALSE(failed_c()) << shortMsg();
    for (int i = 0; i < 9; ++i)
      EXPECT_EQ(r[i / 3][i % 3], c.result[size_t(i)]) << "case " << c.index << " element " << i;
    ++compared;
  }
  EXPECT_GT(compared, 5);
  fresh();
}

TEST(Kernels, InertialFramesAreRotationsAndEclipticUsesTheJ2000Obliquity) {
  fresh();
  const char* names[] = {"J2000", "B1950", "FK4", "DE-118", "DE-96", "DE-102", "DE-108",
                         "DE-111", "DE-114", "DE-122", "DE-125", "DE-130", "GALACTIC",
                         "DE-200", "DE-202", "MARSIAU", "ECLIPJ2000", "ECLIPB1950",
                         "DE-140", "DE-142", "DE-143"};
  for (const char* n : names) {
    double r[3][3], back[3][3];
    pxform_c("J2000", n, 0.0, r);
    pxform_c(n, "J2000", 0.0, back);
    ASSERT_FALSE(failed_c()) << n;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double s = 0;
        for (int k = 0; k < 3; ++k) s += r[i][k] * back[k][j];
        EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-9) << n;
      }
  }
  double r[3][3];
  pxform_c("J2000", "ECLIPJ2000", 1e8, r);
  const double eps = 84381.448 / 3600.0 * M_PI / 180.0;
  EXPECT_NEAR(r[1][1], std::cos(eps), 1e-15);
  EXPECT_NEAR(r[1][2], std::sin(eps), 1e-15);
}

// The toolkit counts days in a 32-bit integer: an epoch whose count does not
// fit is written from the count held at its most negative value (the time of
// day stays exact), never overflowing. An epoch that is not a number has no
// calendar and is refused.
TEST(Kernels, EpochsBeyondTheDayCountAreHeldNotOverflowed) {
  fresh();
  furnsh_c(mt_test::dataPath("kernels/generic/naif0012.tls").c_str());
  char out[64];
  struct Case {
    double et;
    const char* calendar;  // et2utc_c "C", 3 places
    const char* date;      // timout_c "YYYY-MM-DD"
  };
  const Case cases[] = {
      {1e300, "5877595 B.C. JUN 23 17:36:00.000", "****-06-23"},
      {-1e300, "5877640 B.C. JUN 21 06:24:00.000", "****-06-21"},
  };
  for (const Case& c : cases) {
    et2utc_c(c.et, "C", 3, sizeof out, out);
    EXPECT_STREQ(out, c.calendar);
    timout_c(c.et, "YYYY-MM-DD", sizeof out, out);
    EXPECT_STREQ(out, c.date);
    EXPECT_FALSE(failed_c());
    double p[3], lt;
    spkpos_c("SUN", c.et, "J2000", "NONE", "EARTH", p, &lt);
    EXPECT_TRUE(failed_c());
    reset_c();
  }
  const double nan = std::nan("");
  et2utc_c(nan, "C", 3, sizeof out, out);
  EXPECT_EQ(shortMsg(), "SPICE(YEAROUTOFRANGE)");
  reset_c();
  timout_c(nan, "YYYY-MM-DD", sizeof out, out);
  EXPECT_EQ(shortMsg(), "SPICE(YEAROUTOFRANGE)");
  reset_c();
  double p[3], lt;
  spkpos_c("SUN", nan, "J2000", "NONE", "EARTH", p, &lt);
  EXPECT_TRUE(failed_c());
  reset_c();
  fresh();
}

TEST(Kernels, RandomTextNeverCrashesTheReaders) {
  fresh();
  std::mt19937 rng(11);
  const std::string alphabet = "0123456789 -:/.,TZtJDUTCBADPMjanfebocs'()=+@\\\r\n\t";
  int parsed = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string s;
    const size_t n = rng() % 40;
    for (size_t k = 0; k < n; ++k) s += alphabet[rng() % alphabet.size()];
    double et = 0;
    str2et_c(s.c_str(), &et);
    reset_c();
    std::vector<spice::pool::Assignment> a;
    spice::pool::KernelTextError err;
    parsed += spice::pool::parseTextKernel("\\begindata\n" + s, "random.tk", a, err);
  }
  EXPECT_GT(parsed, 0);
}
