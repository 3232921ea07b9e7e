// Spacecraft clocks: the coverage of each mission's C-kernels converted to TDB
// as the original toolkit converted it (the kernel sets' READMEs list it), and
// clock strings encoded with the toolkit's rules and errors.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "spice/ck.h"
#include "spice/daf.h"
#include "spice/errors.h"
#include "spice/pool.h"
#include "spice/sclk.h"
#include "spice/spice.h"
#include "support/paths.h"
#include "toolkit_state.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void loadTextKernel(const std::string& path) {
  std::vector<spice::pool::Assignment> as;
  spice::pool::KernelTextError err;
  ASSERT_TRUE(spice::pool::parseTextKernel(readFile(path), path, as, err))
      << path << ": " << err.longMsg;
  ASSERT_TRUE(spice::pool::apply(as, path, err)) << path << ": " << err.longMsg;
}

struct CoverageCase {
  const char* dir;
  const char* sclkKernel;
  std::vector<const char*> cks;
  int inst;
  std::vector<double> tdb;  // interval bounds as the toolkit converted them
};

const CoverageCase kCoverage[] = {
    {"cassini", "cas00167.tsc", {"13056_13057ra.bc"}, -82000,
     {415022468.85282832, 415048676.93614811, 415048712.93591917, 415160876.222574, 415161016.22168356,
      415195264.00387168}},
    {"hayabusa_itokawa_nirs", "hayabusa.tsc",
     {"hayabusa_itokawarendezvous_v02n_0_sliced_-130000.bc", "hayabusa_itokawarendezvous_v02n_1_sliced_-130000.bc"},
     -130000, {180485787.35469598, 180486095.711842, 180486348.15010032, 180486654.85103783}},
    {"near_eros", "near_171.tsc",
     {"near_2000056_v01_0_sliced_-93000.bc", "near_2000056_v01_1_sliced_-93000.bc"}, -93000,
     {4749934.3867535852, 4750178.2876728196, 4750696.1575013287, 4750936.9224215988}},
    {"orex_bennu", "orx_sclkscet_00065.tsc",
     {"orx_sc_rel_190225_190303_v01_0_sliced_-64000.bc", "orx_sc_rel_190225_190303_v01_1_sliced_-64000.bc"},
     -64000, {604882235.08696139, 604882483.7641902, 604882729.43015587, 604882974.84227598}},
    {"orex_bennu", "orx_sclkscet_00065.tsc",
     {"orx_struct_mapcam_v01_0_sliced_-64361.bc", "orx_struct_mapcam_v01_1_sliced_-64361.bc"}, -64361,
     {604882235.08696139, 604882483.7641902, 604882729.43015587, 604882974.84227598}},
};

TEST(Sclk, CkCoverageInTdbAsTheToolkitGives) {
  spice_test::freshToolkit();
  for (const CoverageCase& c : kCoverage) {
    SCOPED_TRACE(std::string(c.dir) + " " + std::to_string(c.inst));
    const std::string dir = mt_test::dataPath(std::string("kernels/") + c.dir) + "/";
    spice::pool::clear();
    spice::resetError();
    loadTextKernel(dir + "naif0012.tls");
    loadTextKernel(dir + c.sclkKernel);
    for (const char* ck : c.cks) spice::ckLoad(spice::DafFile::open(dir + ck, nullptr));
    const std::vector<double> ticks = spice::ckCoverage(c.inst);
    ASSERT_EQ(ticks.size(), c.tdb.size());
    const int sc = spice::ckClockId(c.inst);
    for (size_t i = 0; i < ticks.size(); ++i) {
      double et = 0, back = 0;
      sct2e_c(sc, ticks[i], &et);
      // To the bit: the clock coefficients are read as the toolkit reads them.
      EXPECT_EQ(et, c.tdb[i]) << "bound " << i;
      sce2c_c(sc, et, &back);
      EXPECT_NEAR(back, ticks[i], 0.05);  // a few units in the last place of 4e13 ticks
    }
    EXPECT_FALSE(spice::failed()) << spice::longMessage();
    for (const char* ck : c.cks) spice::ckUnload(dir + ck);
  }
  spice::pool::clear();
}

TEST(Sclk, EncodingClockStrings) {
  spice_test::freshToolkit();
  spice::pool::clear();
  spice::resetError();
  loadTextKernel(mt_test::dataPath("kernels/cassini/cas00167.tsc"));
  // Cassini: fields of 2^32 and 256, one partition starting at reading
  // 1.7772134886400E+11, which the toolkit reads as 177721348863.99997 and
  // rounds to whole ticks before it counts from it.
  const double start = 177721348864.0;
  const double reading = 1234567890.0 * 256 + 123;
  struct Case {
    const char* text;
    double ticks;          // when no error
    const char* shortMsg;  // "" for none
  };
  const Case cases[] = {
      {"1/1234567890.123", reading - start, ""},
      {"1234567890.123", reading - start, ""},
      {" 1 / 1234567890:123 ", reading - start, ""},
      {"1/1234567890-123", reading - start, ""},
      {"1/1234567890,123", reading - start, ""},
      {"1/1234567890 123", reading - start, ""},
      {"1/1234567890", 1234567890.0 * 256 - start, ""},
      {"1/1234567890..123", 0, "SPICE(INVALIDSCLKSTRING)"},  // a zero count between: 3 fields
      {"1/1234567890.", 0, "SPICE(INVALIDSCLKSTRING)"},  // a delimiter at the end: an empty field
      {"1/-5", 0, "SPICE(INVALIDSCLKSTRING)"},           // and at the start
      {"1.5/1234567890.123", reading - start, ""},       // the partition's fraction is dropped
      {"x/1.2.3", 0, "SPICE(INVALIDSCLKSTRING)"},        // the fields are read first
      {"1/1E3", 0, "SPICE(NOTINPART)"},  // fields are numbers of any form
      {"1/1234567890.1000", 1234567890.0 * 256 + 1000 - start, ""},  // fields may exceed their modulus
      {"2/1234567890.123", 0, "SPICE(BADPARTNUMBER)"},
      {"x/1234567890.123", 0, "SPICE(BADPARTNUMBER)"},
      {"1/100.0", 0, "SPICE(NOTINPART)"},
      {"100.0", 0, "SPICE(NOPARTITION)"},
      {"1/12a4.3", 0, "SPICE(INVALIDSCLKSTRING)"},
      {"1/1.2.3", 0, "SPICE(INVALIDSCLKSTRING)"},
      {"", 0, "SPICE(EMPTYSTRING)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    spice::resetError();
    double ticks = -1;
    scencd_c(-82, c.text, &ticks);
    if (*c.shortMsg) {
      EXPECT_TRUE(spice::failed());
      EXPECT_EQ(spice::shortMessage(), c.shortMsg);
      EXPECT_EQ(ticks, -1);  // output untouched
    } else {
      EXPECT_FALSE(spice::failed()) << spice::longMessage();
      EXPECT_EQ(ticks, c.ticks);
    }
  }
  spice::resetError();
  spice::pool::clear();
}

TEST(Sclk, MissingOrBadClockData) {
  spice_test::freshToolkit();
  spice::pool::clear();
  spice::resetError();
  double et = -1;
  sct2e_c(-82, 1e6, &et);
  EXPECT_EQ(spice::shortMessage(), "SPICE(KERNELVARNOTFOUND)");
  EXPECT_EQ(et, -1);
  spice::resetError();
  // Types that are no clock type at all, huge ones included, are named in the
  // message without being converted out of range.
  const std::pair<double, const char*> types[] = {{2, "type 2;"}, {1.5, "type 1.5;"}, {1e300, "type 1e+300;"}};
  for (const auto& t : types) {
    spice::pool::putDoubles("SCLK_DATA_TYPE_82", {t.first});
    sct2e_c(-82, 1e6, &et);
    EXPECT_EQ(spice::shortMessage(), "SPICE(NOTSUPPORTED)");
    EXPECT_NE(spice::longMessage().find(t.second), std::string::npos) << spice::longMessage();
    spice::resetError();
  }
  // A type 1 clock whose coefficients are not triples.
  spice::pool::putDoubles("SCLK_DATA_TYPE_82", {1});
  spice::pool::putDoubles("SCLK01_N_FIELDS_82", {2});
  spice::pool::putDoubles("SCLK01_MODULI_82", {4294967296.0, 256});
  spice::pool::putDoubles("SCLK01_OFFSETS_82", {0, 0});
  spice::pool::putDoubles("SCLK_PARTITION_START_82", {0});
  spice::pool::putDoubles("SCLK_PARTITION_END_82", {1e12});
  spice::pool::putDoubles("SCLK01_COEFFICIENTS_82", {0, 0, 1, 5});
  sct2e_c(-82, 1e6, &et);
  EXPECT_EQ(spice::shortMessage(), "SPICE(INVALIDSCLKKERNEL)");
  spice::resetError();
  // A valid TDB clock: ticks beyond the last partition are refused. An
  // output delimiter code out of its range (found by fuzzing: 1.8e11 was
  // converted to int) does not matter to reading clock values.
  spice::pool::putDoubles("SCLK01_COEFFICIENTS_82", {0, 100, 1});
  for (double delim : {1.84369e11, -1e300, 3.0}) {
    spice::pool::putDoubles("SCLK01_OUTPUT_DELIM_82", {delim});
    sct2e_c(-82, 256 * 10, &et);
    EXPECT_FALSE(spice::failed()) << delim;
    EXPECT_DOUBLE_EQ(et, 110);
  }
  sct2e_c(-82, 2e12, &et);
  EXPECT_EQ(spice::shortMessage(), "SPICE(VALUEOUTOFRANGE)");
  spice::resetError();
  spice::pool::clear();
}

// Clocks made for the tests, after the clock descriptions and worked
// examples of the clock documentation: a wall clock of hours, minutes and
// seconds kept through a morning and an afternoon partition (-1001); a
// three-field clock of 65536, 60 and 800 counts whose last field starts at 1
// (-32, in TDT); a four-field clock of 16777215, 91, 10 and 8 counts with
// four partitions, the third starting one tick after the second ends
// (-77).
const char* const kDocumentedClocks = R"(KPL/SCLK
\begindata
SCLK_KERNEL_ID = ( @2000-01-01/00:00:00 )

SCLK_DATA_TYPE_1001 = ( 1 )
SCLK01_N_FIELDS_1001 = ( 3 )
SCLK01_MODULI_1001 = ( 12 60 60 )
SCLK01_OFFSETS_1001 = ( 0 0 0 )
SCLK01_OUTPUT_DELIM_1001 = ( 2 )
SCLK_PARTITION_START_1001 = ( 0 0 )
SCLK_PARTITION_END_1001 = ( 43200 43200 )
SCLK01_COEFFICIENTS_1001 = ( 0 0 3600 )

SCLK_DATA_TYPE_32 = ( 1 )
SCLK01_TIME_SYSTEM_32 = ( 2 )
SCLK01_N_FIELDS_32 = ( 3 )
SCLK01_MODULI_32 = ( 65536 60 800 )
SCLK01_OFFSETS_32 = ( 0 0 1 )
SCLK01_OUTPUT_DELIM_32 = ( 2 )
SCLK_PARTITION_START_32 = ( 0 1.0E+8 )
SCLK_PARTITION_END_32 = ( 3.145728E+09 3.145728E+09 )
SCLK01_COEFFICIENTS_32 = ( 0 -6.0E+08 2880 )

SCLK_DATA_TYPE_77 = ( 1 )
SCLK01_N_FIELDS_77 = ( 4 )
SCLK01_MODULI_77 = ( 16777215 91 10 8 )
SCLK01_OFFSETS_77 = ( 0 0 0 0 )
SCLK01_OUTPUT_DELIM_77 = ( 2 )
SCLK_PARTITION_START_77 = ( 0.0000000000000E+00 2.5465440000000E+07
                            7.2800001000000E+07 1.3176800000000E+08 )
SCLK_PARTITION_END_77 = ( 2.5465440000000E+07 7.2800000000000E+07
                          1.3176800000000E+08 1.2213812519900E+11 )
SCLK01_COEFFICIENTS_77 = ( 0.0 -3.2287591517365E+08 6.0666283888000E+01
                           7.28E+05 -3.2286984854565E+08 6.0666283888000E+01 )
\begintext
)";

void loadKernelText(const std::string& text, const std::string& name) {
  std::vector<spice::pool::Assignment> as;
  spice::pool::KernelTextError err;
  ASSERT_TRUE(spice::pool::parseTextKernel(text, name, as, err)) << err.longMsg;
  ASSERT_TRUE(spice::pool::apply(as, name, err)) << err.longMsg;
}

// The encodings the clock documentation works out, and the rules it states
// for fields, delimiters and partitions, through scencd_c.
TEST(Sclk, DocumentedEncodings) {
  spice_test::freshToolkit();
  loadKernelText(kDocumentedClocks, "documented_clocks.tsc");
  const double part2 = 43200;  // the morning partition's length in ticks
  const double v = 48000, g = 7280;  // ticks of one count of the most significant field
  struct Case {
    int sc;
    const char* text;
    double ticks;          // when no error
    const char* shortMsg;  // "" for none
  };
  const Case cases[] = {
      // The wall clock: 10:05:50 is 36350 seconds; in the afternoon
      // partition it comes 12 hours later, 79550.
      {-1001, "10:05:50", 36350, ""},
      {-1001, "1/10:05:50", 36350, ""},
      {-1001, "2/10:05:50", part2 + 36350, ""},
      // Any of the five delimiters, blanks around them and around the slash.
      {-1001, " 2 / 10 - 05 , 50 ", part2 + 36350, ""},
      {-1001, "2/10 05 50", part2 + 36350, ""},
      {-1001, "2/10.05.50", part2 + 36350, ""},
      // The end of one partition and the start of the next are one instant.
      {-1001, "1/12:00:00", part2, ""},
      {-1001, "2/0:0:0", part2, ""},
      // Fields left out count nothing; two delimiters together delimit a zero.
      {-1001, "2/10", part2 + 36000, ""},
      {-1001, "10::50", 36050, ""},
      // Fields but the first may exceed their modulus.
      {-1001, "0:0:3600", 3600, ""},
      {-1001, "3/1:0:0", 0, "SPICE(BADPARTNUMBER)"},
      {-1001, "13:0:0", 0, "SPICE(NOPARTITION)"},
      {-1001, "1:0:0:0", 0, "SPICE(INVALIDSCLKSTRING)"},
      // A control character is no count, not even a field left empty.
      {-1001, "1:\x01:0", 0, "SPICE(INVALIDSCLKSTRING)"},
      {-1001, "1:\x01", 0, "SPICE(INVALIDSCLKSTRING)"},
      // Three fields of 65536, 60 and 800 counts, the last counting from 1:
      // 65535.59.800 is the largest reading, 48000 ticks a count of the first.
      {-32, "1/65535.59.800", 65535 * v + 59 * 800 + 799, ""},
      {-32, "1/0.0.1", 0, ""},
      {-32, "1/0.0.0", 0, "SPICE(INVALIDSCLKSTRING)"},  // below the field's offset
      {-32, "1/20550:37", 20550 * v + 37 * 800, ""},    // the omitted field at its offset
      {-32, "1/20538:39:768", 20538 * v + 39 * 800 + 767, ""},
      {-32, "1/0:0:801", 800, ""},  // the same time as 0:1:1
      // The earliest partition that holds the reading, unless one is named.
      {-32, "2083:20:1", 2083 * v + 20 * 800, ""},
      {-32, "2/2083:20:1", 3145728000.0 + 2083 * v + 20 * 800 - 1.0e8, ""},
      {-32, "2/2083:19:800", 0, "SPICE(NOTINPART)"},
      // The four-field clock: 0:0:0:9 is 0:0:1:1; partition 3 starts one
      // tick after partition 2 ends, and ends of partitions meet starts.
      {-77, "0:0:0:9", 9, ""},
      {-77, "0:0:1:1", 9, ""},
      {-77, "1/3498:0:0:0", 3498 * g, ""},
      {-77, "2/3498:0:0:0", 3498 * g, ""},
      {-77, "2/10000:0:0:0", 10000 * g, ""},
      {-77, "3/10000:0:0:1", 10000 * g, ""},
      {-77, "3/10000:0:0:0", 0, "SPICE(NOTINPART)"},
      {-77, "10000:0:0:1", 10000 * g, ""},
      {-77, "4/18100:0:0:0", 18100 * g - 1, ""},
      {-77, "18200:0:0:0", 18200 * g - 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sc) + " " + c.text);
    reset_c();
    double ticks = -1;
    scencd_c(c.sc, c.text, &ticks);
    if (*c.shortMsg) {
      EXPECT_EQ(spice_test::shortMessage(), c.shortMsg);
      EXPECT_EQ(ticks, -1);
    } else {
      EXPECT_FALSE(failed_c()) << spice_test::longMessage();
      EXPECT_EQ(ticks, c.ticks);
    }
  }
  reset_c();
  // The wall clock's rate is 3600 seconds of TDB per hour count: 10:05:50 is
  // 36350 seconds after its zero epoch, and back.
  double et = 0, back = 0;
  sct2e_c(-1001, 36350, &et);
  sce2c_c(-1001, et, &back);
  EXPECT_EQ(et, 36350);
  EXPECT_EQ(back, 36350);
  // A TDT clock needs the leapseconds kernel: the error names the missing
  // variables and the clock value is left alone.
  back = -1;
  sce2c_c(-32, 0, &back);
  EXPECT_EQ(spice_test::shortMessage(), "SPICE(MISSINGTIMEINFO)");
  EXPECT_EQ(back, -1);
  reset_c();
  spice_test::freshToolkit();
}

// A clock with more partitions than partition numbers can name.
TEST(Sclk, TooManyPartitions) {
  spice_test::freshToolkit();
  loadKernelText(kDocumentedClocks, "documented_clocks.tsc");
  for (const size_t parts : {size_t(9999), size_t(10000)}) {
    SCOPED_TRACE(parts);
    std::vector<double> start(parts), end(parts);
    for (size_t p = 0; p < parts; ++p) {
      start[p] = 0;
      end[p] = 100;
    }
    spice::pool::putDoubles("SCLK_PARTITION_START_1001", start);
    spice::pool::putDoubles("SCLK_PARTITION_END_1001", end);
    double ticks = -1, et = -1, back = -1;
    scencd_c(-1001, "9999/0:0:50", &ticks);
    sct2e_c(-1001, 0, &et);
    sce2c_c(-1001, 0, &back);
    if (parts <= 9999) {
      EXPECT_FALSE(failed_c()) << spice_test::longMessage();
      EXPECT_EQ(ticks, 9998 * 100 + 50);
      EXPECT_EQ(et, 0);
      EXPECT_EQ(back, 0);
    } else {
      EXPECT_EQ(spice_test::shortMessage(), "SPICE(TOOMANYPARTS)");
      EXPECT_EQ(ticks, -1);
      EXPECT_EQ(et, -1);
      EXPECT_EQ(back, -1);
    }
    reset_c();
  }
  spice_test::freshToolkit();
}

}  // namespace
