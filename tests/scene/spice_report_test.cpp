// The text of the SPICE error alert: line breaks and the cut.
#include "scene/spice_errors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SpiceReportText, BreaksTwoLinesAndCutsLongMessages) {
  // 300 characters, blanks only at 85 and 170 from position 80 on.
  std::string m(300, 'x');
  m[10] = ' ';
  m[85] = ' ';
  m[170] = ' ';
  m[200] = ' ';
  char out[512];
  spiceReportText(m.c_str(), out, sizeof out);
  std::string expected = m.substr(0, 253) + "...";
  expected[85] = '\n';
  expected[170] = '\n';
  EXPECT_EQ(std::string(out), expected);
}

TEST(SpiceReportText, ShortMessagesStayWhole) {
  struct Case {
    std::string in, out;
  };
  std::string eighty(80, 'a');
  const Case cases[] = {
      {"", ""},
      {"SPICE(UNPARSEDTIME): bad time", "SPICE(UNPARSEDTIME): bad time"},
      {eighty + " tail", eighty + "\ntail"},                // a blank at exactly 80
      {std::string(79, 'a') + " " + std::string(100, 'b'),  // before 80: kept
       std::string(79, 'a') + " " + std::string(100, 'b')},
      {std::string(253, 'c'), std::string(253, 'c')},  // 253 characters: not cut
      {std::string(254, 'c'), std::string(253, 'c') + "..."},
      {"100% %s %n", "100% %s %n"},  // shown as text
  };
  for (const Case& c : cases) {
    char out[512];
    spiceReportText(c.in.c_str(), out, sizeof out);
    EXPECT_EQ(std::string(out), c.out);
  }
}

}  // namespace
