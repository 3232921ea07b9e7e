// Time texts: the input's first line read with str2et_c (and as a clock
// string with scencd_c), the rest of it, if any, as a timout_c picture and
// an et2utc_c format for the time read. A small leapseconds kernel and a
// two-partition clock are loaded once.
#include <cstring>

#include "fuzz_support.h"
#include "spice/spice.h"

namespace {

const char kKernels[] = R"(KPL/LSK
\begindata
DELTET/DELTA_T_A = 32.184
DELTET/K = 1.657D-3
DELTET/EB = 1.671D-2
DELTET/M = ( 6.239996D0 1.99096871D-7 )
DELTET/DELTA_AT = ( 10, @1972-JAN-1  11, @1972-JUL-1  32, @1999-JAN-1  37, @2017-JAN-1 )
SCLK_DATA_TYPE_999 = ( 1 )
SCLK01_TIME_SYSTEM_999 = ( 2 )
SCLK01_N_FIELDS_999 = ( 2 )
SCLK01_MODULI_999 = ( 4294967296 256 )
SCLK01_OFFSETS_999 = ( 0 0 )
SCLK01_OUTPUT_DELIM_999 = ( 1 )
SCLK_PARTITION_START_999 = ( 0.4 1000000.5 )
SCLK_PARTITION_END_999 = ( 1000000.4 1.0995116277755E+12 )
SCLK01_COEFFICIENTS_999 = ( 0 -1.0D8 1.0  1000000 -9.9D7 0.999999  2000000 -9.8D7 1.000001 )
\begintext
)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mt_fuzz::setUp();
  static bool loaded = false;
  if (!loaded) {
    loaded = true;
    const std::string path = mt_fuzz::writeInput(reinterpret_cast<const uint8_t*>(kKernels),
                                                 std::strlen(kKernels), "time.tk");
    furnsh_c(path.c_str());
    reset_c();
  }
  const std::string input = mt_fuzz::text(data, size);
  const size_t newline = input.find('\n');
  const std::string time = input.substr(0, newline);
  const std::string picture = newline == std::string::npos ? "" : input.substr(newline + 1);
  double et = 0.0, ticks = 0.0;
  str2et_c(time.c_str(), &et);
  reset_c();
  scencd_c(-999, time.c_str(), &ticks);
  reset_c();
  sct2e_c(-999, ticks, &et);
  reset_c();
  sce2c_c(-999, et, &ticks);
  reset_c();
  char out[128];
  timout_c(et, picture.empty() ? "YYYY-MM-DD HR:MN:SC.### ::RND" : picture.c_str(), sizeof out, out);
  reset_c();
  const int prec = picture.empty() ? 3 : int(static_cast<unsigned char>(picture[0])) % 24 - 4;
  for (const char* format : {"C", "D", "J", "ISOC", "ISOD"}) {
    et2utc_c(et, format, prec, sizeof out, out);
    reset_c();
  }
  return 0;
}
