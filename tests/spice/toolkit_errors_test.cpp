// The toolkit's errors where a call meets missing or bad input: the error
// subsystem's own calls (errprt lists, GET while an error is pending), file
// names, C-kernel and clock calls without their kernels, spkpos with the
// target as observer and every aberration correction. Values and messages
// are those of the original toolkit's reference runs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "spice/spice.h"
#include "support/paths.h"
#include "support/temp_dir.h"
#include "toolkit_state.h"

namespace {

using spice_test::freshToolkit;
using spice_test::longMessage;
using spice_test::shortMessage;

std::string errprtGet() {
  char b[128] = "untouched";
  errprt_c("GET", sizeof b, b);
  return b;
}

void load(const std::string& set, const char* file) {
  furnsh_c(mt_test::dataPath("kernels/" + set + "/" + file).c_str());
  ASSERT_FALSE(failed_c()) << longMessage();
}

}  // namespace

// errprt_c SET acts on comma-separated words from the left: ALL switches the
// four messages on, DEFAULT all five, NONE all off; a word it does not know
// (a blank is no separator) is SPICE(INVALIDLISTITEM).
TEST(ToolkitErrors, ErrprtListsAsTheToolkit) {
  freshToolkit();
  struct Case {
    const char* list;
    const char* get;
    const char* error;
  };
  const Case cases[] = {
      {"NONE", "", ""},
      {"SHORT", "SHORT", ""},
      {"LONG", "SHORT, LONG", ""},
      {"ALL, NONE, LONG", "LONG", ""},
      {"short", "SHORT, LONG", ""},
      {"NONE, ALL,", "SHORT, LONG, EXPLAIN, TRACEBACK", ""},
      {"NONE, DEFAULT", "SHORT, LONG, EXPLAIN, TRACEBACK, DEFAULT", ""},
      {"NONE,SHORT,LONG,TRACEBACK", "SHORT, LONG, TRACEBACK", ""},
      {"SHORT LONG", "SHORT, LONG, TRACEBACK", "SPICE(INVALIDLISTITEM)"},
      {"NONE, XYZ", "", "SPICE(INVALIDLISTITEM)"},
      {"", "", "SPICE(EMPTYSTRING)"},
  };
  for (const Case& c : cases) {
    char list[64];
    std::snprintf(list, sizeof list, "%s", c.list);
    errprt_c("SET", sizeof list, list);
    EXPECT_EQ(shortMessage(), c.error) << c.list;
    // While the error is pending under RETURN, GET writes nothing.
    if (*c.error) {
      EXPECT_EQ(errprtGet(), "untouched") << c.list;
    }
    reset_c();
    EXPECT_EQ(errprtGet(), c.get) << c.list;
  }
  freshToolkit();
}

// erract_c and errdev_c GET write nothing while an error is pending under
// RETURN; an empty action is SPICE(EMPTYSTRING); a bad option of getmsg_c
// gets the toolkit's message.
TEST(ToolkitErrors, TheErrorCallsWhileAnErrorIsPending) {
  freshToolkit();
  char bad[] = "XYZ", empty[] = "", out[32] = "untouched";
  erract_c("SET", 0, bad);
  EXPECT_EQ(shortMessage(), "SPICE(INVALIDACTION)");
  erract_c("GET", sizeof out, out);
  errdev_c("get", sizeof out, out);
  EXPECT_STREQ(out, "untouched");
  reset_c();
  erract_c(" get ", sizeof out, out);
  EXPECT_STREQ(out, "RETURN");
  erract_c("SET", 0, empty);
  EXPECT_EQ(shortMessage(), "SPICE(EMPTYSTRING)");
  reset_c();
  char msg[300];
  getmsg_c("XYZ", sizeof msg, msg);
  EXPECT_EQ(longMessage(),
            "GETMSG: An invalid value of OPTION was input.  Valid choices are 'SHORT',       "
            "'EXPLAIN', or 'LONG'.  The value that was input was:  XYZ");
  freshToolkit();
}

// furnsh_c: a blank name, trailing blanks dropped (leading ones kept, so
// the file is not found), a folder.
TEST(ToolkitErrors, FileNamesAsTheToolkitTakesThem) {
  freshToolkit();
  spice_test::WorkingDir wd(mt_test::dataPath("kernels/generic"));
  ASSERT_TRUE(wd.ok());
  struct Case {
    const char* name;
    const char* shortMsg;
    const char* longMsg;
  };
  const Case cases[] = {
      {" ", "SPICE(BLANKFILENAME)", "The file name is blank."},
      {"", "SPICE(EMPTYSTRING)", "String \"file\" has length zero."},
      {"   naif0012.tls   ", "SPICE(NOSUCHFILE)",
       "The attempt to load \"naif0012.tls\" by the routine FURNSH failed. It could not be located."},
      {"naif0012.tls   ", "", ""},
      {".", "SPICE(FILEREADFAILED)", "Attempt to read from file '.' failed. IOSTAT = -1."},
  };
  for (const Case& c : cases) {
    furnsh_c(c.name);
    EXPECT_EQ(shortMessage(), c.shortMsg) << c.name;
    EXPECT_EQ(longMessage(), c.longMsg) << c.name;
    reset_c();
  }
  freshToolkit();
}

// ckgp_c before any C-kernel, whatever the frame; clock calls without the
// clock kernel, and for a TDT clock without the leapseconds kernel (sct2e_c
// then still writes the time, unconverted).
TEST(ToolkitErrors, PointingAndClocksWithoutTheirKernels) {
  freshToolkit();
  double cmat[3][3], clk = 0, t = 0;
  int found = 1;
  ckgp_c(-82000, 267840000000.0, 0, "NO_SUCH_FRAME", cmat, &clk, &found);
  EXPECT_EQ(shortMessage(), "SPICE(NOLOADEDFILES)");
  EXPECT_EQ(longMessage(), "At least one CK file must be loaded by CKLPF before beginning a search.");
  EXPECT_FALSE(found);
  reset_c();
  sce2c_c(-82, 415000000, &t);
  EXPECT_EQ(longMessage(), "Kernel variable SCLK_DATA_TYPE_82 was not found in the kernel pool.");
  reset_c();
  scencd_c(-82, "1/1234567.0", &t);
  EXPECT_EQ(longMessage(), "SCLK01_N_FIELDS_82 not found. Did you load the SCLK kernel?");
  reset_c();
  load("cassini", "cas00167.tsc");
  t = 0;
  sct2e_c(-82, 267840000000.0, &t);
  EXPECT_EQ(shortMessage(), "SPICE(MISSINGTIMEINFO)");
  EXPECT_EQ(longMessage().rfind("The following variables, needed to convert between the input "
                                "uniform time scales, were not found in the kernel pool: "
                                "DELTET/DELTA_T_A, DELTET/K, DELTET/EB, DELTET/M. Your program",
                                0),
            0u)
      << longMessage();
  EXPECT_NEAR(t, 415051617.2911254, 1e-6);
  freshToolkit();
}

// A caller's text written into a long message loses its leading and trailing
// blanks, and a blank text is written as one blank: et2utc_c's format (a
// leading blank makes it unknown) and scencd_c's clock string.
TEST(ToolkitErrors, TextsInMessagesWithoutTheirBlanks) {
  freshToolkit();
  load("generic", "naif0012.tls");
  const std::string formats =
      "ET2UTC: Format specification for output time string is not recognized. Valid "
      "specifications are: 'C', 'D', 'J', 'ISOC', or 'ISOD'. The supplied format was ";
  struct Case {
    const char* format;
    const char* shown;
  };
  const Case cases[] = {
      {" C", "'C'."}, {"  isod  ", "'isod'."}, {"x ", "'x'."}, {"   ", "' '."}, {"I SO", "'I SO'."},
  };
  for (const Case& c : cases) {
    char out[64] = "untouched";
    et2utc_c(0.0, c.format, 3, sizeof out, out);
    EXPECT_EQ(shortMessage(), "SPICE(INVALIDTIMEFORMAT)") << "'" << c.format << "'";
    EXPECT_EQ(longMessage(), formats + c.shown) << "'" << c.format << "'";
    reset_c();
  }
  load("cassini", "cas00167.tsc");
  double ticks = 0;
  scencd_c(-82, "  1/  ", &ticks);
  EXPECT_EQ(shortMessage(), "SPICE(INVALIDSCLKSTRING)");
  EXPECT_EQ(longMessage(), "No SCLK components follow slash in SCLK string 1/.");
  freshToolkit();
}

// str2et_c without a leapseconds kernel: a UTC time fails with
// SPICE(NOLEAPSECONDS) and its output holds the first value the text was read
// into (the year, after the expansion of a short year and the era, or the
// Julian date); a TDB time needs no kernel; a text that does not parse, or a
// UTC time while an error is already pending, leaves the output alone.
TEST(ToolkitErrors, Str2etWithoutLeapsecondsHandsOnTheFirstParsedValue) {
  struct Case {
    const char* text;
    double out;
    const char* shortMsg;
  };
  const Case cases[] = {
      {"2000-01-01T12:00:00", 2000.0, "SPICE(NOLEAPSECONDS)"},
      {"'99 JUL 4 10:00 UTC+3", 1999.0, "SPICE(NOLEAPSECONDS)"},
      {"10 B.C. MAR 3", -9.0, "SPICE(NOLEAPSECONDS)"},
      {"1996-129// 12:00", 1996.0, "SPICE(NOLEAPSECONDS)"},
      {"JD 2451545.25", 2451545.25, "SPICE(NOLEAPSECONDS)"},
      {"2000 JAN 1 12:00:30 TDB", 30.0, ""},
      {"2000 JAN 1 12:00 TDT", -7.0, "SPICE(NOLEAPSECONDS)"},
      {"2000 XYZ 1", -7.0, "SPICE(UNPARSEDTIME)"},
  };
  for (const Case& c : cases) {
    freshToolkit();
    double et = -7.0;
    str2et_c(c.text, &et);
    EXPECT_EQ(shortMessage(), c.shortMsg) << c.text;
    EXPECT_EQ(et, c.out) << c.text;
  }
  // Already failed under REPORT: the output stays as it was.
  freshToolkit();
  erract_c("SET", 0, const_cast<char*>("REPORT"));
  double pos[3], lt;
  spkpos_c("NO_SUCH_BODY", 0.0, "J2000", "NONE", "EARTH", pos, &lt);
  ASSERT_TRUE(failed_c());
  double et = -7.0;
  str2et_c("2000-01-01T12:00:00", &et);
  EXPECT_EQ(et, -7.0);
  freshToolkit();
}

// spkpos_c: a body seen from itself is the zero vector in any frame, known
// or not, once the correction is valid; the corrections give the toolkit's
// positions and light times; a bad one is SPICE(SPKINVALIDOPTION) naming it
// as given.
TEST(ToolkitErrors, SpkposCorrectionsAndTheTargetAsObserver) {
  freshToolkit();
  load("generic", "naif0012.tls");
  load("generic", "de405s_littleendian.bsp");
  struct Case {
    const char* target;
    const char* ref;
    const char* corr;
    const char* observer;
    double want[4];
    const char* shortMsg;
  };
  const Case cases[] = {
      {"EARTH", "NO_SUCH_FRAME", "NONE", "EARTH", {0, 0, 0, 0}, ""},
      {"399", "IAU_EARTH", "LT", "EARTH", {0, 0, 0, 0}, ""},
      {"EARTH", "NO_SUCH_FRAME", "XYZ", "EARTH", {0, 0, 0, 0}, "SPICE(UNKNOWNFRAME)"},
      {"MOON", "NO_SUCH_FRAME", "NONE", "EARTH", {0, 0, 0, 0}, "SPICE(UNKNOWNFRAME)"},
      {"MOON", "J2000", " none ", "EARTH",
       {394084.3617228818, -38096.315645274306, -52426.84205143381, 1.332179942969976}, ""},
      {"MOON", "J2000", "L T", "EARTH",
       {394096.4599058926, -38062.55802296102, -52412.24256466329, 1.332202635502258}, ""},
      {"MOON", "J2000", "lt+s", "EARTH",
       {394090.8869350499, -38098.14547176501, -52428.287694937804, 1.332202635502258}, ""},
      {"MOON", "J2000", "CN", "EARTH",
       {394096.4601120055, -38062.55744788051, -52412.242315951735, 1.3322026358889854}, ""},
      {"MOON", "J2000", "CN+S", "EARTH",
       {394090.887141226, -38098.14489669089, -52428.2874462348, 1.3322026358889854}, ""},
      {"MOON", "J2000", "XLT", "EARTH",
       {394072.2635457814, -38130.073270082474, -52441.44153888151, 1.3321572625924314}, ""},
      {"MOON", "J2000", "XLT+S", "EARTH",
       {394077.84009661013, -38094.486200819854, -52425.396901117434, 1.3321572625924314}, ""},
      {"MOON", "J2000", "XCN", "EARTH",
       {394072.263751775, -38130.07269538194, -52441.44129033387, 1.3321572629785459}, ""},
      {"MOON", "J2000", "XCN+S", "EARTH",
       {394077.8403025406, -38094.485626112924, -52425.39665256125, 1.3321572629785459}, ""},
      {"MOON", "J2000", "LT+S+S", "EARTH", {0, 0, 0, 0}, "SPICE(SPKINVALIDOPTION)"},
      {"MOON", "J2000", "NONE+S", "EARTH", {0, 0, 0, 0}, "SPICE(SPKINVALIDOPTION)"},
      {"MOON", "J2000", " ", "EARTH", {0, 0, 0, 0}, "SPICE(SPKINVALIDOPTION)"},
  };
  for (const Case& c : cases) {
    double p[3] = {0, 0, 0}, lt = 0;
    spkpos_c(c.target, 1e8, c.ref, c.corr, c.observer, p, &lt);
    EXPECT_EQ(shortMessage(), c.shortMsg) << c.target << " " << c.ref << " " << c.corr;
    const double got[4] = {p[0], p[1], p[2], lt};
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(got[i], c.want[i], 1e-12 * std::fmax(1.0, std::fabs(c.want[0])))
          << c.target << " " << c.corr << " " << i;
    reset_c();
  }
  double p[3], lt;
  spkpos_c("MOON", 1e8, "J2000", " ", "EARTH", p, &lt);
  EXPECT_EQ(longMessage(), "Requested aberration correction was  .");
  freshToolkit();
}

// gdpool_c, gcpool_c and dtpool_c take a name without its trailing blanks,
// as the toolkit does.
TEST(ToolkitErrors, PoolCallsTakeNamesWithoutTrailingBlanks) {
  freshToolkit();
  mt_test::tempDir tmp("spice-names");
  ASSERT_TRUE(tmp.write("names.tk", "\\begindata\nQUOTE = 'it''s'\nNUMBERS = ( 1 2 )\n"));
  furnsh_c((tmp / "names.tk").c_str());
  ASSERT_FALSE(failed_c()) << longMessage();
  int found = 0, n = 0;
  char type[1] = {'?'};
  dtpool_c("QUOTE  ", &found, &n, type);
  EXPECT_TRUE(found);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(type[0], 'C');
  char values[2][16];
  gcpool_c("QUOTE ", 0, 2, 16, &n, values, &found);
  ASSERT_TRUE(found);
  EXPECT_STREQ(values[0], "it's");
  double d[2];
  gdpool_c("NUMBERS ", 0, 2, &n, d, &found);
  ASSERT_TRUE(found);
  EXPECT_EQ(n, 2);
  dtpool_c(" QUOTE", &found, &n, type);  // a leading blank is part of the name
  EXPECT_FALSE(found);
  freshToolkit();
}
