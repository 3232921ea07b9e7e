// Picture output on the calendars timout_c offers: Gregorian by default,
// Julian (::JCAL) and mixed (::MCAL, Julian before 1582-10-15).
#include <gtest/gtest.h>

#include <string>

#include "spice/spice.h"
#include "toolkit_state.h"

namespace {
std::string picture(double et, const char* pic) {
  char out[80];
  timout_c(et, pic, sizeof out, out);
  return out;
}
}  // namespace

TEST(TimePictures, CalendarsAroundTheGregorianReform) {
  spice_test::freshToolkit();
  const double reform = (2299160.5 - 2451545.0) * 86400.0;  // 1582-10-15T00:00 TDB
  struct Case {
    double et;
    const char* pic;
    const char* want;
  };
  const Case cases[] = {
      {reform, "YYYY-MM-DD ::TDB", "1582-10-15"},
      {reform, "YYYY-MM-DD ::TDB ::MCAL", "1582-10-15"},
      {reform - 86400.0, "YYYY-MM-DD ::TDB ::MCAL", "1582-10-04"},
      {reform - 86400.0, "YYYY-MM-DD ::TDB", "1582-10-14"},
      {reform, "YYYY-MM-DD DOY ::TDB ::JCAL", "1582-10-05 278"},
      {0.0, "YYYY-MM-DD HR:MN ::TDB ::JCAL", "1999-12-19 12:00"},
      {0.0, "Wkd YYYY-MM-DD ::TDB ::GCAL", "Sat 2000-01-01"},
  };
  for (const Case& c : cases) EXPECT_EQ(picture(c.et, c.pic), c.want) << c.pic;
  EXPECT_FALSE(failed_c());
}
