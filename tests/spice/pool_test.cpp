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
