// Frames defined in kernels, on behaviours the reference tables do not
// reach: the Earth-fixed frame IDs 13001-13999, whose class and centre a
// kernel cannot change; station frames written the older way.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "spice/spice.h"
#include "support/temp_dir.h"
#include "toolkit_state.h"

namespace {

TEST(Frames, EarthFixedIdsKeepTheirClassWhateverTheKernelSays) {
  spice_test::freshToolkit();
  mt_test::tempDir tmp("frames");
  ASSERT_TRUE(tmp.write("earth.tf",
                        "KPL/FK\n\\begindata\n"
                        "FRAME_EARTH_OF_1999 = 13003\nFRAME_13003_NAME = 'EARTH_OF_1999'\n"
                        "FRAME_13003_CLASS = 4\nFRAME_13003_CLASS_ID = 77\nFRAME_13003_CENTER = 301\n"
                        "FRAME_13004_CLASS = 2\nFRAME_13004_CLASS_ID = 3004\nFRAME_13004_CENTER = 399\n"
                        "\\begintext\n"));
  furnsh_c((tmp / "earth.tf").c_str());
  ASSERT_FALSE(failed_c()) << spice_test::longMessage();
  int code = 0, cent = 0, cls = 0, clsId = 0, found = 0;
  namfrm_c("EARTH_OF_1999", &code);
  EXPECT_EQ(code, 13003);
  frinfo_c(13003, &cent, &cls, &clsId, &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(cent, 399);
  EXPECT_EQ(cls, 2);
  EXPECT_EQ(clsId, 3003);
  // Without a name the ID is no frame.
  frinfo_c(13004, &cent, &cls, &clsId, &found);
  EXPECT_FALSE(found);
  // Its orientation comes from PCK data for class 3003, which is missing.
  double r[3][3];
  pxform_c("J2000", "EARTH_OF_1999", 0.0, r);
  EXPECT_EQ(spice_test::shortMessage(), "SPICE(FRAMEDATANOTFOUND)");
  spice_test::freshToolkit();
}

// A station's topocentric frame written the older way: its TK variables
// keyed by the frame's name, its centre given by the station's name, and
// relative to EARTH_FIXED, itself a TK frame on IAU_EARTH; a frame on the
// station frame in radians. Each rotation is compared with the product of
// the three axis rotations the angles name, built here from the
// definition [A]_1, [A]_2, [A]_3 of the frame documentation (TK -> relative
// is [a1]_x1 [a2]_x2 [a3]_x3).
TEST(Frames, StationFramesWrittenTheOlderWay) {
  spice_test::freshToolkit();
  mt_test::tempDir tmp("frames");
  ASSERT_TRUE(tmp.write("topo.tf",
                        "KPL/FK\n\\begindata\n"
                        "NAIF_BODY_NAME += 'DSS-14'\nNAIF_BODY_CODE += 399014\n"
                        "FRAME_DSS-14_TOPO = 1399014\nFRAME_1399014_NAME = 'DSS-14_TOPO'\n"
                        "FRAME_1399014_CLASS = 4\nFRAME_1399014_CLASS_ID = 1399014\n"
                        "FRAME_1399014_CENTER = 'DSS-14'\n"
                        "TKFRAME_DSS-14_TOPO_RELATIVE = 'EARTH_FIXED'\nTKFRAME_DSS-14_TOPO_SPEC = 'ANGLES'\n"
                        "TKFRAME_DSS-14_TOPO_UNITS = 'ARCSECONDS'\nTKFRAME_DSS-14_TOPO_AXES = ( 3, 2, 3 )\n"
                        "TKFRAME_DSS-14_TOPO_ANGLES = ( -875236.0, -196920.0, 648000.0 )\n"
                        "TKFRAME_EARTH_FIXED_RELATIVE = 'IAU_EARTH'\nTKFRAME_EARTH_FIXED_SPEC = 'MATRIX'\n"
                        "TKFRAME_EARTH_FIXED_MATRIX = ( 1 0 0 0 1 0 0 0 1 )\n"
                        "FRAME_FEED = 1399015\nFRAME_1399015_NAME = 'FEED'\nFRAME_1399015_CLASS = 4\n"
                        "FRAME_1399015_CLASS_ID = 1399015\nFRAME_1399015_CENTER = 399014\n"
                        "TKFRAME_1399015_RELATIVE = 'DSS-14_TOPO'\nTKFRAME_1399015_SPEC = 'ANGLES'\n"
                        "TKFRAME_1399015_UNITS = 'RADIANS'\nTKFRAME_1399015_AXES = ( 1, 3, 1 )\n"
                        "TKFRAME_1399015_ANGLES = ( 0.1, 0.2, 0.3 )\n"
                        "BODY399_POLE_RA = ( 0 0 0 )\nBODY399_POLE_DEC = ( 90 0 0 )\nBODY399_PM = ( 0 0 0 )\n"
                        "\\begintext\n"));
  furnsh_c((tmp / "topo.tf").c_str());
  ASSERT_FALSE(failed_c()) << spice_test::longMessage();
  auto axis = [](int k, double a, double m[3][3]) {
    const double c = std::cos(a), s = std::sin(a);
    const int i = k % 3, j = (k + 1) % 3;  // the two axes turned
    for (int r = 0; r < 3; ++r)
      for (int q = 0; q < 3; ++q) m[r][q] = r == q ? 1.0 : 0.0;
    m[i][i] = c;
    m[j][j] = c;
    m[i][j] = s;
    m[j][i] = -s;
  };
  auto product = [&](const int axes[3], const double angles[3], double out[3][3]) {
    double a[3][3], b[3][3], c[3][3], ab[3][3];
    axis(axes[0], angles[0], a);
    axis(axes[1], angles[1], b);
    axis(axes[2], angles[2], c);
    for (int r = 0; r < 3; ++r)
      for (int q = 0; q < 3; ++q) ab[r][q] = a[r][0] * b[0][q] + a[r][1] * b[1][q] + a[r][2] * b[2][q];
    for (int r = 0; r < 3; ++r)
      for (int q = 0; q < 3; ++q) out[r][q] = ab[r][0] * c[0][q] + ab[r][1] * c[1][q] + ab[r][2] * c[2][q];
  };
  const double arcsec = M_PI / 180.0 / 3600.0;
  struct Case {
    const char* from;
    const char* to;
    int axes[3];
    double angles[3];
  };
  const Case cases[] = {
      {"DSS-14_TOPO", "IAU_EARTH", {3, 2, 3}, {-875236.0 * arcsec, -196920.0 * arcsec, 648000.0 * arcsec}},
      {"dss-14_topo", "EARTH_FIXED", {3, 2, 3}, {-875236.0 * arcsec, -196920.0 * arcsec, 648000.0 * arcsec}},
      {"FEED", "DSS-14_TOPO", {1, 3, 1}, {0.1, 0.2, 0.3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    double got[3][3], want[3][3];
    pxform_c(c.from, c.to, 1.0e8, got);
    ASSERT_FALSE(failed_c()) << spice_test::longMessage();
    product(c.axes, c.angles, want);
    for (int r = 0; r < 3; ++r)
      for (int q = 0; q < 3; ++q) EXPECT_NEAR(got[r][q], want[r][q], 1e-15) << r << q;
  }
  int code = 0, cent = 0, cls = 0, clsId = 0, found = 0;
  namfrm_c("DSS-14_TOPO", &code);
  EXPECT_EQ(code, 1399014);
  char name[33];
  frmnam_c(1399014, sizeof name, name);
  EXPECT_STREQ(name, "DSS-14_TOPO");
  frinfo_c(1399014, &cent, &cls, &clsId, &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(cent, 399014);
  EXPECT_EQ(cls, 4);
  EXPECT_EQ(clsId, 1399014);
  spice_test::freshToolkit();
}

// A fixed-offset frame whose specification lacks a variable it needs: the
// frame system names the missing variable, as it names a missing SPEC or
// RELATIVE.
TEST(Frames, FixedOffsetFrameMissingAVariableNamesIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"SPEC = 'MATRIX'", "TKFRAME_-1001_MATRIX"},
      {"SPEC = 'MATRIX'\nTKFRAME_-1001_MATRIX = ( 'one' )", "TKFRAME_-1001_MATRIX"},
      {"SPEC = 'QUATERNION'", "TKFRAME_-1001_Q"},
      {"SPEC = 'ANGLES'\nTKFRAME_-1001_AXES = ( 1 2 3 )\nTKFRAME_-1001_UNITS = 'DEGREES'",
       "TKFRAME_-1001_ANGLES"},
      {"SPEC = 'ANGLES'\nTKFRAME_-1001_ANGLES = ( 1 2 3 )\nTKFRAME_-1001_UNITS = 'DEGREES'",
       "TKFRAME_-1001_AXES"},
      {"SPEC = 'ANGLES'\nTKFRAME_-1001_ANGLES = ( 1 2 3 )\nTKFRAME_-1001_AXES = ( 1 2 3 )",
       "TKFRAME_-1001_UNITS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    spice_test::freshToolkit();
    mt_test::tempDir tmp("frames");
    ASSERT_TRUE(tmp.write("tk.tf", std::string("KPL/FK\n\\begindata\n"
                                               "FRAME_TK_PART = -1001\nFRAME_-1001_NAME = 'TK_PART'\n"
                                               "FRAME_-1001_CLASS = 4\nFRAME_-1001_CLASS_ID = -1001\n"
                                               "FRAME_-1001_CENTER = 399\nTKFRAME_-1001_RELATIVE = 'J2000'\n"
                                               "TKFRAME_-1001_") +
                                       c.first + "\n\\begintext\n"));
    furnsh_c((tmp / "tk.tf").c_str());
    ASSERT_FALSE(failed_c()) << spice_test::longMessage();
    double r[3][3];
    pxform_c("J2000", "TK_PART", 0.0, r);
    EXPECT_EQ(spice_test::shortMessage(), "SPICE(VARIABLENOTFOUND)");
    EXPECT_EQ(spice_test::longMessage(),
              std::string("TKFRAM: The kernel pool variable '") + c.second +
                  "' is not currently present in the kernel pool. Possible reasons are that the appropriate "
                  "text kernel file has not been loaded or that the kernel pool has been cleared after loading "
                  "the appropriate text kernel file.");
  }
  spice_test::freshToolkit();
}

}  // namespace
