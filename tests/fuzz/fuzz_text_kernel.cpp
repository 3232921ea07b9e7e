// A text kernel (leapseconds, constants, frames, clock, meta-kernel) loaded
// with furnsh_c, then the requests that read what it defines: times, clocks
// of the test sets' spacecraft, a body-fixed frame.
#include "fuzz_support.h"
#include "spice/spice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mt_fuzz::setUp();
  const std::string path = mt_fuzz::writeInput(data, size, "input.tk");
  furnsh_c(path.c_str());
  reset_c();
  double et = 0, ticks = 0, r[3][3];
  str2et_c("2013-02-25T12:00:00", &et);
  reset_c();
  char out[64];
  timout_c(et, "YYYY-MM-DD HR:MN:SC.### ::UTC", sizeof out, out);
  reset_c();
  for (int sc : {-82, -93, -64, -130}) {
    sce2c_c(sc, et, &ticks);
    reset_c();
    sct2e_c(sc, 1e10, &et);
    reset_c();
    scencd_c(sc, "1/123456789.000", &ticks);
    reset_c();
  }
  pxform_c("J2000", "IAU_EARTH", 0.0, r);
  reset_c();
  unload_c(path.c_str());
  reset_c();
  return 0;
}
