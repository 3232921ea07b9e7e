// Reading time strings: the calendar, day-of-year and Julian date forms that
// str2et_c accepts, and the "@" dates of text kernels.
#pragma once
#include <string>

namespace spice {

// Days from 2000-01-01 to the given date of the proleptic Gregorian calendar
// (month and day may lie outside their usual ranges; they carry over).
long long dayNumberFromJ2000(long long year, long long month, long long day);

// A date of the proleptic Gregorian calendar, with its day of the year.
struct Civil {
  long long year;
  int month, day, doy;
};
// The date of a day number (days from 2000-01-01).
Civil civilFromDay(long long dayFromJ2000);

// Reads an "@" date of a text kernel (the text after "@"): a calendar date
// with optional time of day, or a Julian date ("JD2451545.5"), no time system
// implied and no range checked (a day or an hour beyond its range carries
// over, as the toolkit reads these dates). Gives seconds past
// 2000-01-01T12:00:00 of that formal calendar; false when the text is not a
// date, and then `why` (when given) says what is wrong with it.
bool parseAtDate(const std::string& text, double& secondsPastJ2000, std::string* why = nullptr);

// A time string read by parseTimeString: the fields checked and ready for
// conversion. Calendar fields are whole numbers except the one written with
// a decimal point among hour, minute and second.
struct ParsedTime {
  enum class System { UTC, TDB, TDT };
  System system = System::UTC;
  bool julianDate = false;  // "JD" form: jd holds the Julian date
  double jd = 0.0;
  long long year = 2000;    // after the era (1 B.C. is 0) and the expansion of short years
  int month = 1;            // 1..12 (calendar form)
  long long day = 1;        // day of month, or day of year when dayOfYear
  bool dayOfYear = false;
  double hour = 0, minute = 0, second = 0;  // 24-hour clock
  int zoneMinutes = 0;      // local time = UTC + zoneMinutes (time zones, UTC+h:m)
};

// Reads a time string as str2et_c does: the string is cut into tokens
// (numbers, month and weekday names, eras, A.M./P.M., time systems, US time
// zones and "UTC+h:m", "JD", the ISO "T" and "Z", the day-of-year marks "//"
// and "::", punctuation), and the meaning of its numbers is found by the
// toolkit's patterns and rules (ISO forms, calendar forms with the year, month
// and day in any of the documented orders, day-of-year forms, Julian dates).
// A year below 100 without an era is 1969..2068; a fraction of a day is
// dropped, and in a time zone so is a fraction of a minute (as the toolkit
// does). Every field is checked before use (a second of 60 only in the last
// minute of June 30 and December 31, UTC, or its local minute in a zone;
// years beyond a hundred million are refused). On failure returns false with
// the toolkit's short message (SPICE(UNPARSEDTIME), SPICE(BADTIMESTRING),
// SPICE(TIMEZONEERROR), SPICE(TIMECONFLICT)) and a long message marking the
// offending part.
bool parseTimeString(const std::string& text, ParsedTime& out, std::string& shortMsg,
                     std::string& longMsg);

// The text with its letters in upper case (ASCII).
std::string upperCase(std::string s);

// Length of a month of the proleptic Gregorian calendar, and of a year.
int daysInMonth(long long year, int month);
int daysInYear(long long year);

}  // namespace spice
