// Kernel pool: the text kernel syntax and the pool's reading and writing.
#include <gtest/gtest.h>

#include "spice/pool.h"
#include "spice/time_parse.h"

using namespace spice;

namespace {
std::vector<pool::Assignment> parseOk(const std::string& text) {
  std::vector<pool::Assignment> a;
  std::string err;
  EXPECT_TRUE(pool::parseTextKernel(text, a, err)) << err;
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
  std::string err;
  std::uint64_t g = pool::generation();
  ASSERT_TRUE(pool::apply(a, err)) << err;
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

TEST(Pool, RejectsBadAssignmentsNamingTheLine) {
  struct Case { const char* text; const char* fragment; };
  const Case cases[] = {
      {"\\begindata\nA = ( 1, 'two' )\n", "mix"},
      {"\\begindata\nA = ( 1 2\n", "closing"},
      {"\\begindata\n\nA = 'open\n", "quote"},
      {"\\begindata\nA = 1x\n", "not a number"},
      {"\\begindata\nA 1\n", "'='"},
      {"\\begindata\nA = @notadate\n", "date"},
      {"\\begindata\nA = @17:30\n", "date"},  // a time of day names no date
      {"\\begindata\nA = (1)\nTHIS_NAME_IS_MUCH_TOO_LONG_FOR_THE_POOL = 1\n", "32"},
      {"\\begindata\n\x01\x02 = 1\n", "non-printing"},
  };
  for (const Case& c : cases) {
    std::vector<pool::Assignment> a;
    std::string err;
    EXPECT_FALSE(pool::parseTextKernel(c.text, a, err)) << c.text;
    EXPECT_NE(err.find(c.fragment), std::string::npos) << err;
    EXPECT_NE(err.find("line"), std::string::npos) << err;
  }
}

TEST(Pool, AppendOfTheOtherTypeIsRefused) {
  pool::clear();
  std::string err;
  ASSERT_TRUE(pool::apply(parseOk("\\begindata\nA = 1\n"), err));
  EXPECT_FALSE(pool::apply(parseOk("\\begindata\nA += 'x'\n"), err));
  std::vector<double> v;
  ASSERT_TRUE(pool::getDoubles("A", v));
  EXPECT_EQ(v.size(), 1u);
  pool::clear();
}

// Numbers are read as the toolkit reads them, to the bit: integer digits
// accumulated in a double (past 1e15 further digits only scale), fraction
// digits as a whole number over a power of ten, the exponent applied in
// multiplications or divisions by at most 1e10. Several differ from the
// nearest double (marked *); the first is a clock coefficient of the
// Hayabusa clock kernel, 1778399653.0000002 in the toolkit.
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
      {"123456789012345678901", 0x1.ac53a7e04bcd5p+66},  // * digits past 1e15 only scale
      {"0.1234567890123456789", 0x1.f9add3746f659p-4},   // * fraction digits past 1e15 dropped
      {"1D-300", 0x1.56e1fc2f8f35ap-997},                // * thirty divisions by 1e10
      {"+42", 42.0},
      {"42.", 42.0},
      {".5", 0.5},
      {"-3.878", -0x1.f0624dd2f1aa0p+1},
      {"1.657D-3", 0x1.b25f633ce63a6p-10},
      {"0.000123", 0x1.01f31f46ed246p-13},
      {"1E-12", 0x1.19799812dea11p-40},
      {"2.8147497671065E+14", 281474976710650.0},
      {"9.99999999999999999999", 10.0},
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
  for (const char* bad : {"1.2.3", "1E", "E5", "--1", "0x10", "1e5x", ".", "+", "1D+"}) {
    double v;
    EXPECT_FALSE(pool::parseKernelNumber(bad, v)) << bad;
  }
}
