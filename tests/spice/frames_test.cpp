// Frames defined in kernels, on behaviours the reference tables do not
// reach: the Earth-fixed frame IDs 13001-13999, whose class and centre a
// kernel cannot change.
#include <gtest/gtest.h>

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

}  // namespace
