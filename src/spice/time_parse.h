// Reading time strings: the calendar, day-of-year and Julian date forms that
// str2et_c accepts, and the "@" dates of text kernels.
#pragma once
#include <string>

namespace spice {

// Days from 2000-01-01 to the given date of the proleptic Gregorian calendar
// (month and day may lie outside their usual ranges; they carry over).
long long dayNumberFromJ2000(long long year, long long month, long long day);

// Reads an "@" date of a text kernel (the text after "@"): a calendar date with
// optional time of day, no time system implied. Gives seconds past
// 2000-01-01T12:00:00 of that formal calendar. On failure `why` (when given)
// says what is wrong with the text.
bool parseAtDate(const std::string& text, double& secondsPastJ2000, std::string* why = nullptr);

// A time string read by parseTimeString, before conversion to ET.
struct ParsedTime {
  enum class System { UTC, TDB, TDT };
  System system = System::UTC;
  bool julianDate = false;  // "JD" form: jd holds the Julian date
  double jd = 0.0;
  long long year = 2000;
  int month = 1;            // 1..12 (calendar form)
  int day = 1;              // day of month, or day of year when dayOfYear
  bool dayOfYear = false;
  int hour = 0, minute = 0;
  double second = 0.0;
  int zoneMinutes = 0;      // local time = UTC + zoneMinutes (time zones, UTC+h:m)
};

// Reads the time string forms of str2et_c: ISO calendar and day-of-year
// ("2015-05-05T05:02:03", unpadded fields, "Z"), calendar dates with month
// names in either order, numeric dates Y-M-D, Y/M/D and M/D/Y, "Y-DOY // H:M:S",
// weekdays, eras (A.D., B.C.), A.M./P.M., "JD" dates, the UTC, TDB and TDT
// markers, UTC+h:m and the US time zones. Two-digit years map to 1969..2068.
// Checks the ranges of every field (a second of 60 is allowed in the last
// minute of June 30 and December 31). On failure returns false with the
// toolkit's short message (SPICE(UNPARSEDTIME) or SPICE(BADTIMESTRING)) and a
// long message marking the offending part.
bool parseTimeString(const std::string& text, ParsedTime& out, std::string& shortMsg,
                     std::string& longMsg);

// Length of a month of the proleptic Gregorian calendar, and of a year.
int daysInMonth(long long year, int month);
int daysInYear(long long year);

}  // namespace spice
