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
// 2000-01-01T12:00:00 of that formal calendar.
bool parseAtDate(const std::string& text, double& secondsPastJ2000);

}  // namespace spice
