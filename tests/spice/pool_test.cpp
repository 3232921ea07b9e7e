// Kernel pool: the text kernel syntax and the pool's reading and writing.
#include <gtest/gtest.h>

#include "spice/pool.h"
#include "spice/time_parse.h"

using namespace spice;

namespace {
std::vector<pool::Assignment> parseOk(const std::string& text) {
  std::vector<pool::Assignment> a;
  pool::KernelTextError err;
  EXPECT_TRUE(pool::parseTextKernel(text, "test.tk", a, err)) << err.longMsg;
  return a;
}
}  // namespace

TEST(Pool, ParsesTheKernelSyntax) {
  const std::string text =
      "KPL/PCK\r\nComments = ( 1 2 )\r\n  \\begindata\r\n"
      "BODY399_RADII = ( 6.3781366D3, 6378.1366 6.3567519d3 )\r\n"
      "BODY301_NUT_PREC_RA = -3.878\r\n"
      "BODY301_NUT_PREC_RA += ( -0.120\r\n +0.070 )\r\n"
      "NAME+='A'\r\n"
      "MESSAGE = ( 'You can''t', 'x' )\r\n"
      "DATES = ( @1972-JAN-1, @2000-01-01T12:00:00 @1-JAN-2000 )\r\n"
      "\\begintext\r\nIGNORED = 5\r\n";
  auto a = parseOk(text);
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a[0].name, "BODY399_RADII");
  ASSERT_EQ(a[0].numbers.size(), 3u);
  EXPECT_DOUBLE_EQ(a[0].numbers[0], 6378.1366);
  EXPECT_DOUBLE_EQ(a[0].numbers[2], 6356.7519);
  EXPECT_TRUE(a[2].append);
  EXPECT_EQ(a[2].numbers.size(), 2u);
  EXPECT_EQ(a[3].name, "NAME");
  EXPECT_TRUE(a[3].append);
  EXPECT_FALSE(a[3].numeric);
  EXPECT_EQ(a[4].texts[0], "You can't");
  ASSERT_EQ(a[5].numbers.size(), 3u);
  EXPECT_DOUBLE_EQ(a[5].numbers[0], -28.0 * 365 * 86400 - 7 * 86400 - 43200.0);
  EXPECT_DOUBLE_EQ(a[5].numbers[1], 0.0);
  EXPECT_DOUBLE_EQ(a[5].numbers[2], -43200.0);

  pool::clear();
  pool::KernelTextError err;
  std::uint64_t g = pool::generation();
  ASSERT_TRUE(pool::apply(a, "test.tk", err)) << err.longMsg;
  EXPECT_GT(pool::generation(), g);
  std::vector<double> ra;
  ASSERT_TRUE(pool::getDoubles("BODY301_NUT_PREC_RA", ra));
  EXPECT_EQ(ra, (std::vector<double>{-3.878, -0.120, 0.070}));
  std::vector<int> ints;
  ASSERT_TRUE(pool::getInts("BODY399_RADII", ints));
  EXPECT_EQ(ints[0], 6378);
  EXPECT_FALSE(pool::exists("IGNORED"));
  EXPECT_FALSE(pool::exists("Comments"));
  EXPECT_EQ(pool::doubles("MESSAGE"), nullptr);
  std::string s;
  EXPECT_TRUE(pool::getString("NAME", s));
  EXPECT_EQ(s, "A");
  pool::clear();
}

// The toolkit's error for each kind of bad line, naming the line and the
// file; the assignments before it are kept, the variable being assigned is
// named (the loader deletes it), nothing after it is read.
TEST(Pool, RejectsBadAssignmentsAsTheToolkit) {
  struct Case {
    const char* line;
    const char* shortMsg;
    const char* inLong;
    const char* variable;
  };
  const Case cases[] = {
      {"A = ( 1, 'two' )", "SPICE(TYPEMISMATCH)",
       "The kernel variable A has been set up as a numeric or time variable.  However, the "
       "value that you are attempting to assign to this variable on line 3 of the kernel file "
       "'bad.tk' is not a numeric or time value.",
       "A"},
      {"A = ( 'one' 2 )", "SPICE(TYPEMISMATCH)", "set up as a string variable", "A"},
      {"A = ( '' )", "SPICE(TYPEMISMATCH)",
       "There is a quoted string with no characters on line 3 of the text kernel file 'bad.tk'.",
       "A"},
      {"A = 1x", "SPICE(NUMBEREXPECTED)",
       "Encountered '1x' while attempting to parse a number on line 3 of the text kernel file "
       "'bad.tk'.  Error message: 'An unexpected character was found while attempting to parse "
       "the input string. 1[x]'",
       "A"},
      {"A = ( 1 2\nLATER = 3", "SPICE(NUMBEREXPECTED)", "Encountered 'LATER'", "A"},
      {"A 1", "SPICE(BADVARASSIGN)", "The line was 'A 1'.", ""},
      {"A = ( )", "SPICE(BADVARASSIGN)", "The first item following the assignment operator", "A"},
      {"A == 1", "SPICE(BADVARASSIGN)", "The first item following the assignment operator", "A"},
      {"A = ( @ 2000-01-01 )", "SPICE(BADTIMESPEC)",
       "At character 7 of  line 3 in the text kernel file 'bad.tk' the character '@' appears.",
       "A"},
      {"A = @notadate", "SPICE(BADTIMESPEC)",
       "Encountered 'notadate' while attempting to parse a time on line 3", "A"},
      {"A = @17:30", "SPICE(BADTIMESPEC)",  // a time of day names no date
       "Encountered '17:30' while attempting to parse a time on line 3", "A"},
      {"THIS_NAME_IS_MUCH_TOO_LONG_FOR_THE_POOL = 1", "SPICE(BADVARNAME)",
       "The actual length of the variable name is 39, the offending variable name to 132 "
       "characters: 'THIS_NAME_IS_MUCH_TOO_LONG_FOR_THE_POOL'.",
       ""},
  };
  for (const Case& c : cases) {
    std::vector<pool::Assignment> a;
    pool::KernelTextError err;
    const std::string text = std::string("\\begindata\nGOOD = 1\n") + c.line + "\nAFTER = 2\n";
    EXPECT_FALSE(pool::parseTextKernel(text, "bad.tk", a, err)) << c.line;
    EXPECT_EQ(err.shortMsg, c.shortMsg) << c.line;
    EXPECT_NE(err.longMsg.find(c.inLong), std::string::npos) << c.line << ": " << err.longMsg;
    EXPECT_EQ(err.variable, c.variable) << c.line;
    ASSERT_FALSE(a.empty()) << c.line;
    EXPECT_EQ(a[0].name, "GOOD") << c.line;
    for (const pool::Assignment& x : a) EXPECT_NE(x.name, "AFTER") << c.line;
  }
  // A name too long is cut to 32 characters and its assignment kept.
  std::vector<pool::Assignment> a;
  pool::KernelTextError err;
  EXPECT_FALSE(pool::parseTextKernel("\\begindata\nABCDEFGHIJABCDEFGHIJABCDEFGHIJABC = 7\n",
                                     "bad.tk", a, err));
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].name, "ABCDEFGHIJABCDEFGHIJABCDEFGHIJAB");
}

// An "@" date is read on the formal calendar: a time system, a time zone or a
// 12-hour clock is refused as the toolkit refuses it, and a date the parser
// cannot complete gets the parser's own diagnostic (a year alone, a month
// without its day, a number left without meaning: the last one left; what
// follows an ISO time's "Z"; the first delimiter of the kind ending the
// date).
TEST(Pool, DatesRefusedWithTheParsersMessages) {
  const std::pair<const char*, const char*> cases[] = {
      {"2000", "Neither a month nor day of year could be identified in the input time string: "
               "\"2000\""},
      {"2000-JAN", "A month was identified in the time string \"2000-JAN\", but a day of month "
                   "could not be identified."},
      {"0001-01-01", "The meaning of the integer <01> could not be determined: ' 0001-01-<01>'"},
      {"1992/183//12/18/19",
       "The meaning of the integer <19> could not be determined: ' 1992/183//12/18/<19>'"},
      {"JDTDB2451545", "TPARSE does not support the specification of a time system in a string.  "
                       "The time system TDB was specified."},
      {"1-JAN-2000/12:00TDT", "TPARSE does not support the specification of a time system in a "
                              "string.  The time system TDT was specified."},
      {"1-JAN-2000/12:00est", "TPARSE does not support the specification of a time zone in a "
                              "string.  The time zone 'EST' was specified."},
      {"1-JAN-2000/01:00PM", "TPARSE does not support the AM/PM conventions for time strings."},
      {"2000-01-01T12:00:00Z/TDB", "An unexpected Time System specification (\"TDB\") was encountered "
                                   "in the time string: 2000-01-01T12:00:00Z/<TDB>"},
      {"2000/JAN/1/", "An unexpected delimiter ('/') was encountered in the input string. '2000</>JAN/1/'"},
  };
  for (const auto& c : cases) {
    std::vector<pool::Assignment> a;
    pool::KernelTextError err;
    const std::string text = std::string("\\begindata\nA = @") + c.first + "\n";
    EXPECT_FALSE(pool::parseTextKernel(text, "bad.tk", a, err)) << c.first;
    EXPECT_EQ(err.shortMsg, "SPICE(BADTIMESPEC)") << c.first;
    EXPECT_EQ(err.longMsg, std::string("Encountered '") + c.first +
                               "' while attempting to parse a time on line 2 of the text kernel "
                               "file 'bad.tk'.  Error message: '" + c.second + "'")
        << c.first;
  }
}

// What the toolkit accepts: names of any printing characters, values after a
// list's ')' not read, strings cut to 80 characters without trailing blanks,
// an unclosed string running to the end of its line, lines cut to 132
// characters, tabs read as blanks, control characters kept in strings.
TEST(Pool, ReadsOddFormsAsTheToolkit) {
  const std::string x81(81, 'x');
  const std::string text = "\\begindata\n"
                           "A-B/C.D = ( 7 )\n"
                           "X.Y:Z_1+2 = 8\n"
                           "AFTERLIST = ( 1 ) 2\n"
                           "LONG = '" + x81 + "'\n"
                           "TRAIL = ( '  a  ' 'it''s' )\n"
                           "TAB\t=\t( 1\t2 )\n"
                           "CTRL = 'a\x01" "b'\n"
                           "CUT = ( 1 2 " + std::string(140, ' ') + ") 3\n"
                           "  4 )\n"
                           "OPEN = ( 'abc )\n";
  auto a = parseOk(text);
  ASSERT_EQ(a.size(), 9u);
  EXPECT_EQ(a[0].name, "A-B/C.D");
  EXPECT_EQ(a[1].name, "X.Y:Z_1+2");
  EXPECT_EQ(a[2].numbers, (std::vector<double>{1}));
  EXPECT_EQ(a[3].texts, (std::vector<std::string>{std::string(80, 'x')}));
  EXPECT_EQ(a[4].texts, (std::vector<std::string>{"  a", "it's"}));
  EXPECT_EQ(a[5].name, "TAB");
  EXPECT_EQ(a[5].numbers, (std::vector<double>{1, 2}));
  EXPECT_EQ(a[6].texts, (std::vector<std::string>{"a\x01" "b"}));
  EXPECT_EQ(a[7].numbers, (std::vector<double>{1, 2, 4}));
  EXPECT_EQ(a[8].texts, (std::vector<std::string>{"abc )"}));
}

// The pool holds at most the toolkit's number of values; a kernel asking
// for more is refused with the limit in the message.
TEST(Pool, ValuesBeyondThePoolsBoundAreRefused) {
  pool::clear();
  std::string text = "\\begindata\n";
  for (int i = 0; i < 40001; ++i) text += "N += ( 1 2 3 4 5 6 7 8 9 10 )\n";
  std::vector<pool::Assignment> a;
  pool::KernelTextError err;
  EXPECT_FALSE(pool::parseTextKernel(text, "big.tk", a, err));
  EXPECT_EQ(err.shortMsg, "SPICE(KERNELPOOLFULL)");
  EXPECT_NE(err.longMsg.find("400000 numbers"), std::string::npos) << err.longMsg;
  EXPECT_NE(err.longMsg.find("line 40002"), std::string::npos) << err.longMsg;
}

TEST(Pool, AppendOfTheOtherTypeIsRefused) {
  pool::clear();
  pool::KernelTextError err;
  ASSERT_TRUE(pool::apply(parseOk("\\begindata\nA = 1\nB = 2\n"), "one.tk", err));
  EXPECT_FALSE(pool::apply(parseOk("\\begindata\nC = 3\n\nA += 'x'\nD = 4\n"), "two.tk", err));
  EXPECT_EQ(err.shortMsg, "SPICE(TYPEMISMATCH)");
  EXPECT_EQ(err.longMsg,
            "The kernel variable A has been set up as a numeric or time variable.  However, the "
            "value that you are attempting to assign to this variable on line 4 of the kernel "
            "file 'two.tk' is not a numeric or time value.");
  // As the toolkit: the variable goes, what came before stays.
  EXPECT_FALSE(pool::exists("A"));
  EXPECT_TRUE(pool::exists("B"));
  EXPECT_TRUE(pool::exists("C"));
  EXPECT_FALSE(pool::exists("D"));
  pool::clear();
}

// Numbers are read as the toolkit reads them, to the bit, which is often
// not the nearest double: with integer digits the first 16 accumulate
// (rounded up by a 17th above 5, further ones only scale) and at most 15
// fraction digits are added over a power of ten; without integer digits 16
// significant fraction digits accumulate (rounded up by a 17th of 5 or
// more); the power of ten is applied in steps of at most 1e10. The values
// are the toolkit's own (its reference runs and the Hayabusa clock kernel's
// coefficient 1778399653.0000002).
TEST(Pool, NumbersReadToTheToolkitsBits) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"1.77839965300000e+09", 0x1.a800e69400001p+30},   // * 1778399653.0000002
      {"1.77839965300000D+09", 0x1.a800e69400001p+30},   // *
      {"-1.77839965300000E+09", -0x1.a800e69400001p+30},  // *
      {"6.3781366D3", 0x1.8ea22f837b4a3p+12},            // * 6378.136600000001
      {"1.7772134886400E+11", 0x1.4b082497fffffp+37},    // * 177721348863.99997
      {"3.9860043543609598E+05", 0x1.85421bde2f5bep+18},
      {"1.0000000000000002", 0x1.0000000000000p+0},
      {"1.7976931348623157D308", 0x1.ffffffffffff6p+1023},
      {"0.99999999999999989", 0x1.0000000000000p+0},
      {"18014398509481985", 0x1.ffffffffffffep+53},
      {"42023969753220579", 0x1.2a9927da628bcp+55},
      {"6086621066860911597.", 0x1.51e01672b29d6p+62},
      {"123456789012345678901234567890", 0x1.8ee90ff6c373fp+96},
      {".14e+8", 0x1.ab3f000000000p+23},
      {"1.5707963267948966", 0x1.921fb54442d16p+0},
      {"E5", 0x1.86a0000000000p+16},
      {".e5", 0x1.86a0000000000p+16},
      {"1.0E+", 0x1.0000000000000p+0},
      {"1e300", 0x1.7e43c8800759ap+996},
      {".99443510293037865829", 0x1.fd26990a29265p-1},
      {"431155063.7083131645745239", 0x1.9b2e777b55403p+28},
      {"2.4703282292062328E-324", 0x0.0p+0},
      {"1D-300", 0x1.56e1fc2f8f35ap-997},                // * thirty divisions by 1e10
      {"+42", 42.0},
      {"42.", 42.0},
      {".5", 0.5},
      {"-3.878", -0x1.f0624dd2f1aa0p+1},
      {"1.657D-3", 0x1.b25f633ce63a6p-10},
      {"0.000123", 0x1.01f31f46ed246p-13},
      {"1E-12", 0x1.19799812dea11p-40},
      {"1.99096871d-7", 0x1.ab8ea9905eaecp-23},
      {"1D25", 0x1.08b2a2c280291p+83},
  };
  std::string text = "\\begindata\n";
  for (const Case& c : cases) text += std::string("N += ") + c.text + "\n";
  auto a = parseOk(text);
  ASSERT_EQ(a.size(), sizeof cases / sizeof cases[0]);
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].numbers.size(), 1u) << cases[i].text;
    EXPECT_EQ(a[i].numbers[0], cases[i].value) << cases[i].text;
  }
  // Refused tokens, with the toolkit's reason.
  const std::pair<const char*, const char*> bad[] = {
      {"1.2.3", "An unexpected decimal point was found in the input string. 1.2[.]3"},
      {"--1", "An unexpected sign character was found in the input string. -[-]1"},
      {"0x10",
       "An unexpected character was found while attempting to parse the input string. 0[x]10"},
      {"1e5e5",
       "An unexpected character was found while attempting to parse the input string. 1e5[e]5"},
      {".", "The input string could not be recognized as a number."},
      {"+", "The input string could not be recognized as a number."},
      {"1.8D308", "The number represented by the input string is too large to be stored as a "
                  "double precision number."},
      {"-1D309", "The number represented by the input string is too large to be stored as a "
                 "double precision number."},
  };
  for (const auto& b : bad) {
    double v;
    std::string why;
    EXPECT_FALSE(pool::readKernelNumber(b.first, v, &why)) << b.first;
    EXPECT_EQ(why, b.second) << b.first;
  }
}
