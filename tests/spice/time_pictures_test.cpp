// Picture output on the calendars timout_c offers: Gregorian by default,
// Julian (::JCAL) and mixed (::MCAL, Julian before 1582-10-15); years too
// wide for their field; time texts the toolkit refuses.
#include <gtest/gtest.h>

#include <string>

#include "spice/spice.h"
#include "spice/time_parse.h"
#include "support/paths.h"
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
      // Noon of the first Gregorian day: 277.5 of the mixed year's 355 days,
      // 287.5 of the Gregorian year's 365.
      {reform + 43200.0, "YYYY.######## ::TDB ::MCAL", "1582.78169014"},
      {reform + 43200.0, "YYYY.######## ::TDB", "1582.78767123"},
  };
  for (const Case& c : cases) EXPECT_EQ(picture(c.et, c.pic), c.want) << c.pic;
  EXPECT_FALSE(failed_c());
}

// Texts the toolkit refuses: a negative year (only a Julian date takes a
// minus sign; earlier years are written with B.C.) and a time zone offset
// beyond 12 hours in str2et_c. (Zone minutes of 60 or more are ignored, as
// the toolkit reads them.)
TEST(TimePictures, NegativeYearsAndZonesOutOfRangeAreRefused) {
  spice_test::freshToolkit();
  furnsh_c(mt_test::dataPath("kernels/generic/naif0012.tls").c_str());
  ASSERT_FALSE(failed_c());
  struct Case {
    const char* text;
    const char* error;  // "" = read
  };
  const Case cases[] = {
      {"-2000 JAN 01", "SPICE(UNPARSEDTIME)"},
      {"-2000-01-01", "SPICE(UNPARSEDTIME)"},
      {"2000 JAN 01 12:00:00 UTC+13", "SPICE(TIMEZONEERROR)"},
      {"2000 JAN 01 12:00:00 UTC-5:60", ""},
      {"2000 JAN 01 12:00:00 UTC+12:59", ""},
      {"2001 B.C. JAN 01", ""},
      {"-2451545.0 JD", ""},
  };
  for (const Case& c : cases) {
    reset_c();
    double et = 0;
    str2et_c(c.text, &et);
    if (*c.error)
      EXPECT_EQ(spice_test::shortMessage(), c.error) << c.text;
    else
      EXPECT_FALSE(failed_c()) << c.text << ": " << spice_test::shortMessage();
  }
  reset_c();
  // A picture takes a zone's hours only up to 12 and its minutes below 60;
  // what it does not take stays in the output as text.
  EXPECT_EQ(picture(0.0, "YYYY HR:MN ::UTC+13"), "2000 11:58 13");
  EXPECT_EQ(picture(0.0, "YYYY HR:MN ::UTC+5:60"), "2000 16:58 :60");
  EXPECT_FALSE(failed_c());
  reset_c();
  // A zone of many digits is no zone either (found by fuzzing: its hours
  // overflowed an int).
  EXPECT_EQ(picture(0.0, "YYYY HR:MN ::UTC+3101010011:59"), "2000 11:58 3101010011:59");
  EXPECT_FALSE(failed_c());
  reset_c();
  char out[80] = "";
  // A Julian date far past any calendar reads, and its time is written
  // without a day count out of range (found by fuzzing: JD 1e21).
  double et = 0;
  str2et_c("JD 1002009556703068823976", &et);
  EXPECT_FALSE(failed_c()) << spice_test::shortMessage();
  EXPECT_GT(et, 8e25);
  et2utc_c(et, "ISOC", 3, sizeof out, out);
  timout_c(et, "YYYY-MM-DD HR:MN:SC.### ::UTC", sizeof out, out);
  reset_c();
  spice_test::freshToolkit();
}

// A time of day alone names no date: the toolkit cannot read it (the
// program took such texts from its time box, sequences and text kernels).
TEST(TimePictures, TimesOfDayAloneAreRefused) {
  spice_test::freshToolkit();
  furnsh_c(mt_test::dataPath("kernels/generic/naif0012.tls").c_str());
  ASSERT_FALSE(failed_c());
  for (const char* text : {"12:00:00", "12:00", "17:30", "  23:59:59.5  ", "12:00:00 TDB",
                           "12:00 P.M.", "12:00:00 UTC+5:30", "12:00:00 Z"}) {
    reset_c();
    double et = 7.0;
    str2et_c(text, &et);
    EXPECT_EQ(spice_test::shortMessage(), "SPICE(UNPARSEDTIME)") << text;
    EXPECT_EQ(et, 7.0) << text;
  }
  reset_c();
  spice_test::freshToolkit();
}

// Fields far beyond their ranges are refused before any arithmetic with
// them: an hour, minute, second or day of twenty digits, a year of 48 digits
// (it once came back as a time 6e23 s before J2000). A whole number of four
// digits or more is a year, so such a number elsewhere makes two years.
TEST(TimePictures, HugeFieldsAreRefused) {
  spice_test::freshToolkit();
  furnsh_c(mt_test::dataPath("kernels/generic/naif0012.tls").c_str());
  ASSERT_FALSE(failed_c());
  const std::string huge = std::string(20, '9') + ".5", year48 = "1" + std::string(47, '0');
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"2000-01-01T" + huge, "SPICE(BADTIMESTRING)"},
      {"2000-01-01T12:" + huge, "SPICE(BADTIMESTRING)"},
      {"2000 JAN 1 12:00:" + huge, "SPICE(BADTIMESTRING)"},
      {"2000 JAN " + huge, "SPICE(BADTIMESTRING)"},
      {year48 + " JAN 1", "SPICE(BADTIMESTRING)"},
      {year48 + "-01-01T00:00", "SPICE(BADTIMESTRING)"},
      {"JAN 1 " + year48 + " B.C.", "SPICE(BADTIMESTRING)"},
      {"2000-01-01T" + std::string(20, '9') + ":00", "SPICE(UNPARSEDTIME)"},
      {"2000 JAN " + std::string(20, '9'), "SPICE(UNPARSEDTIME)"},
  };
  for (const Case& c : cases) {
    reset_c();
    double et = 7.0;
    str2et_c(c.text.c_str(), &et);
    EXPECT_EQ(spice_test::shortMessage(), c.error) << c.text;
    EXPECT_EQ(et, 7.0) << c.text;
  }
  reset_c();
  spice_test::freshToolkit();
}

// A NUL inside a text kernel's date is no character of a time: the date is
// refused (it was read as if the NUL were not there).
TEST(TimePictures, ANulInADateIsRefused) {
  double v = 7.0;
  EXPECT_TRUE(spice::parseAtDate("2000 JAN 01", v));
  v = 7.0;
  EXPECT_FALSE(spice::parseAtDate(std::string("2000 JAN 01\0", 12), v));
  EXPECT_FALSE(spice::parseAtDate(std::string("2000\0JAN 01", 11), v));
  EXPECT_EQ(v, 7.0);
}

// A year that does not fit the four places of YYYY is written as stars.
TEST(TimePictures, YearsBeyondFourDigitsAreStars) {
  spice_test::freshToolkit();
  EXPECT_EQ(picture(3.2e11, "YYYY ::TDB"), "****");       // about 12140 A.D.
  EXPECT_EQ(picture(-4e11, "YYYY ERA ::TDB"), "**** B.C.");  // about 10675 B.C.
  EXPECT_EQ(picture(2.5e11, "YYYY ::TDB"), "9922");
  EXPECT_FALSE(failed_c());
}

namespace {
struct PictureCase {
  double et;
  const char* pic;
  const char* want;
};

void expectPictures(const PictureCase* cases, size_t n) {
  spice_test::freshToolkit();
  furnsh_c(mt_test::dataPath("kernels/generic/naif0012.tls").c_str());
  ASSERT_FALSE(failed_c());
  for (size_t i = 0; i < n; ++i) {
    char out[200];
    timout_c(cases[i].et, cases[i].pic, sizeof out, out);
    EXPECT_EQ(std::string(out), cases[i].want) << cases[i].pic << " at " << cases[i].et;
  }
  EXPECT_FALSE(failed_c());
}
}  // namespace

// ::RND adds half the unit of the least significant numeric mark to the epoch
// and every field is then truncated: the weekday, the half of the day and the
// date move with it, a half too small for the epoch's precision is lost, and
// a coarser mark than the least significant one is truncated.
TEST(TimePictures, RoundingMovesTheEpochByHalfTheLeastUnit) {
  const PictureCase cases[] = {
      {159903444147.6806, ", ::RNDYR.##) Wkd.####::UTC-7#", ", 67.14) Fri.#####"},
      {159903444147.6806, ", YR.##) Wkd.####::UTC-7#", ", 67.13) Wed.#####"},
      {221313425058.2765, "::UTC-8:15DD::RND) ampm.###weekday.####MONTHDOY",
       "22) p.m..###monday.####FEBRUARY053"},
      {-62167219200.0, "YYYY MON DD HR:MN:SC.#########::RND", "  29 DEC 31 11:59:18.815147399"},
      {576390610.367995, "::RNDxMN.#########::TRNCDYYYY.#", "x29.019705688D2018.2"},
  };
  expectPictures(cases, sizeof cases / sizeof cases[0]);
}

// "#" right after a numeric mark (no point before it) adds a digit to its
// integer part; after any other mark it is text.
TEST(TimePictures, AHashAfterANumberWidensIt) {
  const PictureCase cases[] = {
      {-71206439586.32062, " (HR#", "(021"},
      {-71206439586.32062, " (HR##", "(0021"},
      {44433396134.483826, "::UTC+12:59xAP#::GCAL) AP.######Y", "x011) 11.001472Y"},
      {0.0, "Wkd# MON# ::TDB", "Sat# JAN#"},
  };
  expectPictures(cases, sizeof cases / sizeof cases[0]);
}

// Fractions of a year count its leap seconds; fractions of an hour take a
// leap second as a second run of its last second; a zone moves the clock of
// the UTC day, leap second included.
TEST(TimePictures, FractionsAroundLeapSeconds) {
  const PictureCase cases[] = {
      {-457703943.2489525, "YYYY.#########PDTYYYY) WeekdayWEEKDAY.#::JCALmonth",
       "1985.460274039PDT1985) MondayMONDAY.#june"},
      {-552398347.7402892, "AP.###::UTC+5:30 UTCMM", "05.499 UTC07"},
      {-552398347.7402892, "HR:MN:SC.###::UTC+5:30", "05:29:60.075"},
      {-457703947.2710009, "::TRNCeraYDmonAP.##############WKDWKD.######",
       "a.d.YDjun11.99959580393300SUNSUN.######"},
      {-173707137.83794683, "Wkd Mon DD HR:MN:SC PDT YYYY ::UTC-7", "Thu Jun 30 17:00:00 PDT 1994"},
  };
  expectPictures(cases, sizeof cases / sizeof cases[0]);
}

// Seconds past 2000 are summed from the start of the calendar year and the
// seconds elapsed in it, so a Julian year (begun in mid-January) leaves the
// bits of a count of some 3e7 seconds in a time of a minute. Fields are
// truncated from their exact value: ...305.9988 at six places is ...305 (a
// product scaled to the places rounds it up to ...306), and at 14
// significant digits that half goes down.
TEST(TimePictures, SecondsPastAnEpochAsTheToolkitWritesThem) {
  const PictureCase cases[] = {
      {1e-7, "era::JCAL/::JCALSP2000.###############", "a.d./        -64.183927163482000"},
      {252315535.42118239, "SP2000.######::UTC+5", "  252315470.237300"},
      {252315535.42118239, "SP2000.######.###::UTC+5:60", "  252315470.237300.###:60"},
  };
  expectPictures(cases, sizeof cases / sizeof cases[0]);
}

// et2utc_c rounds the seconds from their exact decimal value (a product
// scaled to the places must not round a ...4999 up).
TEST(TimePictures, CalendarSecondsRoundFromTheirExactValue) {
  spice_test::freshToolkit();
  furnsh_c(mt_test::dataPath("kernels/generic/naif0012.tls").c_str());
  ASSERT_FALSE(failed_c());
  char out[100];
  et2utc_c(1088840613.2122474, "ISOC", 13, sizeof out, out);
  EXPECT_STREQ(out, "2034-07-03T19:42:24.0282011032104");
  et2utc_c(0.5, "ISOC", 16, sizeof out, out);
  EXPECT_STREQ(out, "2000-01-01T11:58:56.3160727366086");
  et2utc_c(0.5, "C", 0, sizeof out, out);
  EXPECT_STREQ(out, "2000 JAN 01 11:58:56");
  EXPECT_FALSE(failed_c());
}

// Epochs some 5.9 million years away overflow the toolkit's 32-bit day count,
// which is then held at its most negative value from its reference day (the
// nearer end of the leap-second table in UTC, 2000-01-01 in TDB and TDT); the
// time of day stays exact, and fractions of the fields are held within 0..1.
TEST(TimePictures, DayCountsBeyondThirtyTwoBitsAreHeld) {
  const PictureCase cases[] = {
      {1e15, "YYYY.#########DDTWKD.#########::TDTWkd", "-5.8776100E+0622TTHU.#########Thu"},
      {-1e15, "YYYY-MM-DD.######::UTC+14", "****-06-21.00000014"},
      {-1e15, "YYYY ERA DOY HR:MN:SC.###", "**** B.C. 172 10:12:38.875"},
  };
  expectPictures(cases, sizeof cases / sizeof cases[0]);
  char out[100];
  et2utc_c(1e15, "J", 12, sizeof out, out);
  EXPECT_STREQ(out, "JD-2145025892.9267");
  et2utc_c(-1e15, "C", 3, sizeof out, out);
  EXPECT_STREQ(out, "5877640 B.C. JUN 21 10:12:38.875");
  EXPECT_FALSE(failed_c());
}
