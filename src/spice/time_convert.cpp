#include "spice/time_convert.h"

#include <cctype>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "spice/errors.h"
#include "spice/time_parse.h"
#include "spice/time_scales.h"

namespace spice {

namespace {

// ---- Calendar helpers --------------------------------------------------------
const char* kMonthNames[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                             "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const char* kDayNames[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY",
                           "SATURDAY"};

// Julian calendar date of a day number (days from 2000-01-01 Gregorian).
Civil julianCalendarFromDay(long long dayFromJ2000) {
  const long long jdn = dayFromJ2000 + 2451545;  // Julian day number of that day
  const long long c = jdn + 32082;
  const long long d = (4 * c + 3) / 1461;
  const long long e = c - 1461 * d / 4;
  const long long m = (5 * e + 2) / 153;
  Civil out;
  out.day = int(e - (153 * m + 2) / 5 + 1);
  out.month = int(m + 3 - 12 * (m / 10));
  out.year = d - 4800 + m / 10;
  const long long yy = out.year + 4799;
  const long long jan1 = 1 + (153 * 10 + 2) / 5 + 365 * yy + yy / 4 - 32083;
  out.doy = int(jdn - jan1) + 1;
  return out;
}

// First day of the Gregorian calendar (1582-10-15) as a day number.
const long long kGregorianStart = 2299161 - 2451545;

// floor(x / unit) as a whole number. Quotients beyond +-1e15 (days: some
// 2.7e12 years, far past any calendar the toolkit writes sensibly) are held
// there, and a quotient that is not a number gives 0, so that no value is
// converted out of the range of long long (found by fuzzing: JD 1e21).
long long floorDiv(double x, double unit) {
  const double q = std::floor(x / unit);
  if (!(q == q)) return 0;
  return (long long)std::max(-1e15, std::min(1e15, q));
}

// True when the day (from 2000-01-01) ends with a leap second.
bool dayEndsWithLeap(const Leapseconds& ls, long long day) {
  const double next = double(day + 1) * 86400.0 - 43200.0;
  for (size_t i = 0; i < ls.epochs.size(); ++i)
    if (ls.epochs[i] == next) return ls.deltaAt[i] > (i ? ls.deltaAt[i - 1] : ls.deltaAt[0] - 1.0);
  return false;
}

// A clock reading: the day (from 2000-01-01), hour, minute and seconds (up
// to 61 inside a leap second), and the length of that minute.
struct DayTime {
  long long day;
  int h, m;
  double sec;
  double minuteLen;
  double sod;  // h * 3600 + m * 60 + sec
  bool held = false;  // the day count was held at its limit (sod is exact, the day is not)
};

// Splits a formal time (seconds past J2000 of a calendar without leap
// seconds) shifted by zone seconds. leap >= 0 marks the seconds elapsed in a
// leap second inserted before `formal` (then the start of a day). The seconds
// within the minute are an exact difference, so no bits are lost to the size
// of the whole time.
DayTime splitFormal(double formal, double leap, const Leapseconds* ls, double zone = 0.0) {
  DayTime t;
  const double base = leap >= 0.0 ? formal + zone - 60.0 : formal + zone;
  t.day = floorDiv(base + 43200.0, 86400.0);
  double sod = base - (double(t.day) * 86400.0 - 43200.0);
  if (sod < 0) { t.day -= 1; sod = base - (double(t.day) * 86400.0 - 43200.0); }
  if (sod >= 86400.0) { t.day += 1; sod = base - (double(t.day) * 86400.0 - 43200.0); }
  // The toolkit counts the days from a reference day in a 32-bit integer: a
  // count beyond its range comes out as the most negative one, whichever way
  // it overflowed, while the time of day stays exact. The reference is the
  // nearer end of the leap-second table for UTC (the day holding its first
  // leap second, or the day after its last), else 2000-01-01.
  long long ref = 0;
  if (ls && !ls->epochs.empty()) {
    ref = base < ls->epochs.front() ? floorDiv(ls->epochs.front() + 43200.0, 86400.0) - 1
                                    : floorDiv(ls->epochs.back() + 43200.0, 86400.0);
  }
  const double count = std::floor((base + 43200.0) / 86400.0) - double(ref);
  if (!(count >= -2147483648.0 && count <= 2147483647.0)) {
    t.day = ref - 2147483648LL;
    t.held = true;
    sod = std::fmod(base + 43200.0, 86400.0);
    if (sod < 0.0) sod += 86400.0;
    if (!(sod >= 0.0 && sod < 86400.0)) sod = 0.0;
  }
  // (Held within the day before converting: a day held by floorDiv leaves
  // seconds far outside it.)
  t.h = int(std::max(0.0, std::min(23.0, sod / 3600.0)));
  t.m = int(std::max(0.0, std::min(59.0, (sod - t.h * 3600.0) / 60.0)));
  const double minuteStart = double(t.day) * 86400.0 - 43200.0 + t.h * 3600.0 + t.m * 60.0;
  if (leap >= 0.0) {
    t.sec = 60.0 + leap;
    t.minuteLen = 61.0;
  } else {
    t.sec = t.held ? sod - t.h * 3600.0 - t.m * 60.0 : base - minuteStart;
    if (t.sec < 0.0) t.sec = 0.0;
    const bool leapMinute = ls && zone == 0.0 && t.h == 23 && t.m == 59 && dayEndsWithLeap(*ls, t.day);
    t.minuteLen = leapMinute ? 61.0 : 60.0;
  }
  t.sod = t.h * 3600.0 + t.m * 60.0 + t.sec;
  return t;
}

// Formats a numeric time component as the toolkit writes it: the value is
// truncated (toward minus infinity) to `decimals` places, then rounded to 14
// significant digits when it has more (a half goes down there, as in the
// toolkit's output), and the fraction is padded with zeros to `decimals`
// places. The integer part is zero padded to intWidth digits, or space padded
// (sign included) when spacePad.
std::string fmtComponent(double v, int intWidth, int decimals, bool spacePad) {
  double p = 1.0;
  for (int i = 0; i < decimals; ++i) p *= 10.0;
  // k: the digits kept, in units of their last place.
  double k = 0.0;
  int keep = decimals;
  const double q = v * p;
  if (decimals <= 18 && std::fabs(q) < 9007199254740992.0) {
    // The truncation is taken from the value's exact decimal expansion: the
    // product v * 10^decimals may round up across a whole unit (...305.9999
    // to ...306), which the truncated value must not. Its rounding error is
    // exact (fma), so the floor of the exact product is known.
    double n = std::floor(q);
    if (n == q && std::fma(v, p, -q) < 0.0) n -= 1.0;
    const long long units = (long long)n;
    long long unit = 1;
    for (int i = 0; i < decimals; ++i) unit *= 10;
    const unsigned long long whole = (unsigned long long)(units < 0 ? -units : units) / (unsigned long long)unit;
    int intDigits = 1;
    for (unsigned long long t = 10; t <= whole && intDigits < 20; t *= 10) ++intDigits;
    if (keep > 14 - intDigits) keep = 14 - intDigits;
    if (keep < 0) keep = 0;
    long long drop = 1;
    for (int i = keep; i < decimals; ++i) drop *= 10;
    long long kk = units >= 0 ? units / drop : -((-units + drop - 1) / drop);
    if (2 * (units - kk * drop) > drop) kk += 1;
    k = double(kk);
  } else {
    // (More than 18 places, or 2^53 units and more: in floating point.)
    const double y = std::floor(q) / p;
    double a = std::fabs(y);
    int intDigits = 1;
    for (double t = 10.0; t <= a && intDigits < 20; t *= 10.0) ++intDigits;
    if (keep > 14 - intDigits) keep = 14 - intDigits;
    if (keep < 0) keep = 0;
    double scale = 1.0;
    for (int i = 0; i < keep; ++i) scale *= 10.0;
    const double z = y * scale;
    k = std::floor(z);
    if (z - k > 0.5) k += 1.0;
  }
  double scale = 1.0;
  for (int i = 0; i < keep; ++i) scale *= 10.0;
  const bool neg = k < 0;
  const double ak = std::fabs(k);
  const double ip = std::floor(ak / scale);
  const double fp = ak - ip * scale;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", ip);
  std::string out = buf;
  if (spacePad) {
    if (neg) out = "-" + out;
    while (int(out.size()) < intWidth) out = " " + out;
  } else {
    while (int(out.size()) < intWidth) out = "0" + out;
    if (neg) out = "-" + out;
  }
  if (decimals > 0) {
    std::string f;
    if (keep > 0) {
      std::snprintf(buf, sizeof buf, "%0*.0f", keep, fp);
      f = buf;
    }
    while (int(f.size()) < decimals) f += '0';
    out += "." + f;
  }
  return out;
}

double pow10i(int d) {
  double p = 1.0;
  for (int i = 0; i < d; ++i) p *= 10.0;
  return p;
}

// v >= 0 with `decimals` places and halves rounded up (as the toolkit
// rounds), the integer part zero padded to intWidth digits. When exact, v is
// rounded from its exact decimal value; else from v scaled to the places in
// floating point (as the toolkit rounds a value it first cut to 14 digits).
std::string fixedHalfUp(double v, int decimals, int intWidth, bool exact) {
  const double scale = pow10i(decimals);
  const double p = v * scale;
  char buf[96];
  if (exact && !(std::fma(v, scale, -p) == 0.0 && p - std::floor(p) == 0.5)) {
    // Not an exact half: the correctly rounded decimal text.
    std::snprintf(buf, sizeof buf, "%0*.*f", intWidth + (decimals > 0 ? decimals + 1 : 0), decimals, v);
    return buf;
  }
  const double k = std::floor(p + 0.5);
  const double ip = std::floor(k / scale);
  const double fp = k - ip * scale;
  std::snprintf(buf, sizeof buf, "%0*.0f", intWidth, ip);
  std::string out = buf;
  if (decimals > 0) {
    std::snprintf(buf, sizeof buf, "%0*.0f", decimals, fp);
    out += ".";
    out += buf;
  }
  return out;
}

// While an error is signalled and no leapseconds were ever read, picture
// output still comes back (as the toolkit's does): with no leap seconds and
// TDB - UTC taken as 32 s.
const Leapseconds& fallbackLeapseconds() {
  static Leapseconds ls = [] {
    Leapseconds l;
    l.deltaTA = 32.0;
    return l;
  }();
  return ls;
}

}  // namespace

// ---- str2et ------------------------------------------------------------------
bool textToEt(const std::string& text, double& et) {
  ParsedTime t;
  std::string shortMsg, longMsg;
  if (!parseTimeString(text, t, shortMsg, longMsg)) {
    setError(shortMsg, longMsg);
    return false;
  }
  // With an error already signalled (the REPORT action) a time that still
  // needs leapseconds not yet read leaves the output as it was.
  const bool wasFailed = failed();
  using S = ParsedTime::System;
  if (t.julianDate) {
    const double fromJ2000 = (t.jd - 2451545.0) * 86400.0;
    if (t.system == S::TDB) {
      et = fromJ2000;
      return true;
    }
    const Leapseconds* ls = leapseconds();
    if (!ls) {
      // The toolkit's conversion stops at the leapseconds with the parsed
      // values in place and hands on the first of them: the Julian date.
      if (t.system == S::UTC && !wasFailed) et = t.jd;
      return false;
    }
    if (t.system == S::TDT) {
      et = fromJ2000 + tdbMinusTdt(*ls, fromJ2000);
      return true;
    }
    // A UTC Julian date is counted in seconds from 0001-01-01 (JD 1721425.5)
    // first, as the toolkit counts it (which fixes the bits of the result).
    const double formal = (t.jd - 1721425.5) * 86400.0 - 63082324800.0;
    const long long day = floorDiv(formal + 43200.0, 86400.0);
    et = utcToEt(*ls, day, formal - (double(day) * 86400.0 - 43200.0));
    return true;
  }
  long long day = t.dayOfYear ? dayNumberFromJ2000(t.year, 1, t.day)
                              : dayNumberFromJ2000(t.year, t.month, t.day);
  double hour = t.hour, minute = t.minute;
  if (t.zoneMinutes != 0) {
    // A zone's hours and minutes are whole: the UTC clock and its day.
    long long minutes = (long long)hour * 60 + (long long)minute - t.zoneMinutes;
    const long long carry = minutes >= 0 ? minutes / 1440 : -((1439 - minutes) / 1440);
    day += carry;
    minutes -= carry * 1440;
    hour = double(minutes / 60);
    minute = double(minutes % 60);
  }
  const double sod = hour * 3600.0 + minute * 60.0 + t.second;
  if (t.system == S::TDB) {
    et = double(day) * 86400.0 - 43200.0 + sod;
    return true;
  }
  const Leapseconds* ls = leapseconds();
  if (!ls) {
    if (t.system == S::UTC && !wasFailed) et = double(t.year);  // (as above: the first parsed value)
    return false;
  }
  if (t.system == S::TDT) {
    const double tdt = double(day) * 86400.0 - 43200.0 + sod;
    et = tdt + tdbMinusTdt(*ls, tdt);
    return true;
  }
  et = utcToEt(*ls, day, sod);
  return true;
}

// An epoch that is not a number, or infinite, has no calendar: refused
// rather than written from a day count it cannot give.
bool epochWritable(double et) {
  if (std::isfinite(et)) return true;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", et);
  setError("SPICE(YEAROUTOFRANGE)", std::string("The epoch ") + buf +
                                        " seconds past J2000 is outside the range of years this "
                                        "toolkit writes.");
  return false;
}

// ---- et2utc ------------------------------------------------------------------
bool etToUtcText(double et, const std::string& format, int prec, std::string& out) {
  if (failed()) return false;
  std::string f = upperCase(format);
  while (!f.empty() && f.back() == ' ') f.pop_back();  // trailing blanks only
  if (f != "C" && f != "D" && f != "J" && f != "ISOC" && f != "ISOD") {
    setError("SPICE(INVALIDTIMEFORMAT)",
             "ET2UTC: Format specification for output time string is not recognized. Valid "
             "specifications are: 'C', 'D', 'J', 'ISOC', or 'ISOD'. The supplied format was '" +
                 messageText(format) + "'.");
    return false;
  }
  const Leapseconds* ls = leapseconds();
  if (!ls || !epochWritable(et)) return false;
  if (prec < 0) prec = 0;
  if (prec > 14) prec = 14;
  double formal, leap;
  char buf[128];
  if (f == "J") {
    etToUtc(*ls, et, formal, leap);
    double jd = 2451545.0 + formal / 86400.0;
    const DayTime t = splitFormal(formal, leap, ls);
    if (t.held) jd = 2451544.5 + double(t.day) + t.sod / 86400.0;  // from the day count as held
    // The toolkit keeps 14 significant digits before rounding to the
    // requested places.
    int intDigits = 1;
    for (double a = 10.0; a <= std::fabs(jd) && intDigits < 14; a *= 10.0) ++intDigits;
    const int keep = 14 - intDigits;
    const int decimals = prec > keep ? keep : prec;
    const double scale14 = pow10i(keep);
    const double jd14 = std::floor(std::fabs(jd) * scale14 + 0.5) / scale14;
    out = std::string(jd < 0 ? "JD-" : "JD ") + fixedHalfUp(jd14, decimals, 0, false);
    if (decimals == 0) out += ".";
    return true;
  }
  etToUtc(*ls, et, formal, leap);
  DayTime t = splitFormal(formal, leap, ls);
  const int decimals = prec > 13 ? 13 : prec;
  int h = t.h, m = t.m;
  std::string sbuf = fixedHalfUp(t.sec, decimals, 2, true);
  if (std::strtod(sbuf.c_str(), nullptr) >= t.minuteLen) {
    // Rounded up into the next minute.
    sbuf = fixedHalfUp(0.0, decimals, 2, true);
    if (++m == 60) {
      m = 0;
      if (++h == 24) { h = 0; t.day += 1; }
    }
  }
  Civil c = civilFromDay(t.day);
  // Years from 1000 A.D. on as they are; earlier ones without leading zeros
  // and with their era in the calendar and day-of-year forms, A.D. ones only
  // in the ISO forms.
  const bool iso = f == "ISOC" || f == "ISOD";
  std::string year = std::to_string(c.year >= 1 ? c.year : 1 - c.year);
  if (c.year < 1 && iso) {
    setError("SPICE(YEAROUTOFRANGE)", "The year of the ET epoch supplied is " + year +
                                          " B.C.  Years in this era are not supported in ISO format.");
    return false;
  }
  const bool era = !iso && c.year < 1000;
  if (era) year += c.year >= 1 ? " A.D." : " B.C.";
  if (f == "C") {
    std::snprintf(buf, sizeof buf, " %.3s %02d %02d:%02d:", kMonthNames[c.month - 1], c.day, h, m);
  } else if (f == "D") {
    std::snprintf(buf, sizeof buf, "%s%03d // %02d:%02d:", era ? " " : "-", c.doy, h, m);
  } else if (f == "ISOC") {
    std::snprintf(buf, sizeof buf, "-%02d-%02dT%02d:%02d:", c.month, c.day, h, m);
  } else {
    std::snprintf(buf, sizeof buf, "-%03dT%02d:%02d:", c.doy, h, m);
  }
  out = year + buf + sbuf;
  return true;
}

// ---- timout ------------------------------------------------------------------
namespace {

enum class Mark {
  Literal, Year, Yr, MonthNum, Day, Doy, Hour, Ap, Minute, Second, JulianDate, Sp2000, Sp1950,
  MonUpper, MonCap, MonLower, MonthUpper, MonthCap, MonthLower, WeekdayUpper, WeekdayCap,
  WeekdayLower, WkdUpper, WkdCap, WkdLower, AmpmUpper, AmpmLower, EraUpper, EraLower
};

struct PicItem {
  Mark mark;
  std::string text;  // literal
  int decimals = 0;
  int extraDigits = 0;  // "#" right after a numeric mark: one more integer digit each
};

bool numericMark(Mark m) {
  return m == Mark::Year || m == Mark::Yr || m == Mark::MonthNum || m == Mark::Day ||
         m == Mark::Doy || m == Mark::Hour || m == Mark::Ap || m == Mark::Minute ||
         m == Mark::Second || m == Mark::JulianDate || m == Mark::Sp2000 || m == Mark::Sp1950;
}

std::string cased(const std::string& up, int mode) {  // 0 upper, 1 capitalised, 2 lower
  std::string s = up;
  for (size_t i = 0; i < s.size(); ++i) {
    if (mode == 2 || (mode == 1 && i > 0)) s[i] = char(std::tolower(static_cast<unsigned char>(s[i])));
  }
  return s;
}

// The output system, rounding and calendar a picture asks for with its
// "::" modifiers (the first of each kind wins), and its marks and literals.
enum class Sys { Unset, UTC, TDB, TDT };
struct Picture {
  Sys sys = Sys::Unset;
  int rnd = -1;       // -1 unset, 0 truncate, 1 round
  int calendar = -1;  // -1 unset (Gregorian), 0 Gregorian, 1 Julian, 2 mixed
  int zoneMinutes = 0;
  std::vector<PicItem> items;
};

// Reads the time zone offset that may follow "::UTC" at pic[*j] ("+5",
// "-3:30") into *minutes and moves *j past what it reads, as the toolkit
// reads it: the sign always; the hours only when they are at most 12, and
// then the minutes only when they are below 60 (what is not read stays in
// the picture as text). When `read` is false (a time system was given
// before), only the sign is taken.
void readZoneOffset(const std::string& pic, size_t* j, int* minutes, bool read) {
  *minutes = 0;
  size_t k = *j;
  if (!(k < pic.size() && (pic[k] == '+' || pic[k] == '-'))) return;
  const int sign = pic[k] == '+' ? 1 : -1;
  *j = ++k;
  if (!read) return;
  long long hh = 0, mm = 0;
  size_t digits = 0;
  while (k < pic.size() && std::isdigit(static_cast<unsigned char>(pic[k])) && digits < 18) {
    hh = hh * 10 + (pic[k++] - '0');
    ++digits;
  }
  if (digits == 0 || hh > 12) return;
  *j = k;
  if (k + 1 < pic.size() && pic[k] == ':' && std::isdigit(static_cast<unsigned char>(pic[k + 1]))) {
    size_t m = k + 1;
    digits = 0;
    while (m < pic.size() && std::isdigit(static_cast<unsigned char>(pic[m])) && digits < 18) {
      mm = mm * 10 + (pic[m++] - '0');
      ++digits;
    }
    if (mm < 60) *j = m;
    else mm = 0;
  }
  *minutes = sign * int(hh * 60 + mm);
}

// Reads a "::" modifier at pic[*i] into *p and moves *i past it. Returns
// false when pic[*i] starts no modifier (the text is then a mark or a
// literal).
bool readModifier(const std::string& pic, size_t* i, Picture* p) {
  if (pic.compare(*i, 2, "::") != 0) return false;
  std::string rest = pic.substr(*i + 2);
  auto starts = [&](const char* w) { return rest.compare(0, std::strlen(w), w) == 0; };
  if (starts("UTC")) {
    size_t j = *i + 5;
    int zm = 0;
    const bool first = p->sys == Sys::Unset;
    readZoneOffset(pic, &j, &zm, first);
    if (first) {
      p->sys = Sys::UTC;
      p->zoneMinutes = zm;
    }
    *i = j;
    return true;
  }
  if (starts("TDB") || starts("TDT")) {
    if (p->sys == Sys::Unset) p->sys = starts("TDB") ? Sys::TDB : Sys::TDT;
    *i += 5;
    return true;
  }
  if (starts("RND")) {
    if (p->rnd < 0) p->rnd = 1;
    *i += 5;
    return true;
  }
  if (starts("TRNC")) {
    if (p->rnd < 0) p->rnd = 0;
    *i += 6;
    return true;
  }
  if (starts("GCAL") || starts("JCAL") || starts("MCAL")) {
    if (p->calendar < 0) p->calendar = starts("GCAL") ? 0 : starts("JCAL") ? 1 : 2;
    *i += 6;
    return true;
  }
  return false;
}

// Reads a mark at pic[*i] (the longest names are tried first, so "MONTH"
// is not read as "MON" and a literal "TH") with the decimals a numeric mark
// asks for with ".##", appends it and moves *i past it. False when no mark
// starts there.
bool readMark(const std::string& pic, size_t* i, std::vector<PicItem>* items) {
  struct Named { const char* text; Mark mark; };
  static const Named kMarks[] = {
      {"JULIAND", Mark::JulianDate}, {"WEEKDAY", Mark::WeekdayUpper}, {"Weekday", Mark::WeekdayCap},
      {"weekday", Mark::WeekdayLower}, {"SP2000", Mark::Sp2000}, {"SP1950", Mark::Sp1950},
      {"MONTH", Mark::MonthUpper}, {"Month", Mark::MonthCap}, {"month", Mark::MonthLower},
      {"AMPM", Mark::AmpmUpper}, {"ampm", Mark::AmpmLower}, {"YYYY", Mark::Year},
      {"MON", Mark::MonUpper}, {"Mon", Mark::MonCap}, {"mon", Mark::MonLower},
      {"WKD", Mark::WkdUpper}, {"Wkd", Mark::WkdCap}, {"wkd", Mark::WkdLower},
      {"ERA", Mark::EraUpper}, {"era", Mark::EraLower}, {"DOY", Mark::Doy},
      {"YR", Mark::Yr}, {"MM", Mark::MonthNum}, {"DD", Mark::Day}, {"HR", Mark::Hour},
      {"MN", Mark::Minute}, {"SC", Mark::Second}, {"AP", Mark::Ap},
  };
  for (const Named& n : kMarks) {
    size_t len = std::strlen(n.text);
    if (pic.compare(*i, len, n.text) != 0) continue;
    PicItem it{n.mark, "", 0, 0};
    *i += len;
    // One modifier may follow a numeric mark: ".##..." for decimals, or
    // "##..." (no point) for as many more digits of its integer part.
    if (numericMark(n.mark) && *i + 1 < pic.size() && pic[*i] == '.' && pic[*i + 1] == '#') {
      ++*i;
      while (*i < pic.size() && pic[*i] == '#') {
        ++it.decimals;
        ++*i;
      }
    } else if (numericMark(n.mark)) {
      while (*i < pic.size() && pic[*i] == '#') {
        ++it.extraDigits;
        ++*i;
      }
    }
    items->push_back(it);
    return true;
  }
  return false;
}

// Parses a whole picture: modifiers, marks, and the text between them kept
// as literals (adjacent characters in one item). UTC when no system is
// named. Every picture parses: what is not a mark or modifier is text.
void parsePicture(const std::string& pic, Picture* p) {
  size_t i = 0;
  while (i < pic.size() && pic[i] == ' ') ++i;  // the toolkit drops the picture's leading blanks
  while (i < pic.size()) {
    if (readModifier(pic, &i, p)) continue;
    if (readMark(pic, &i, &p->items)) continue;
    if (!p->items.empty() && p->items.back().mark == Mark::Literal)
      p->items.back().text += pic[i];
    else
      p->items.push_back(PicItem{Mark::Literal, std::string(1, pic[i]), 0});
    ++i;
  }
  if (p->sys == Sys::Unset) p->sys = Sys::UTC;
}

// The clock and calendar fields a picture is written from.
struct PictureFields {
  DayTime t;             // day and clock (in the zone)
  double formalOut = 0;  // seconds past J2000 in the system (no zone)
  double cont = 0;       // the time on the system's continuous count (TAI for UTC), plus the zone
  double zone = 0;       // the zone's offset in seconds
  Civil c;
  int calendar = 0;      // 0 Gregorian, 1 Julian, 2 mixed
  bool julian = false;   // c is a date of the Julian calendar
  const Leapseconds* ls = nullptr;  // UTC: the leap seconds; else null
};

// The length in seconds of the unit of the least significant numeric mark
// of a picture (its decimals included), 0 when it has none. Years and months
// count as their mean lengths.
double leastUnit(const Picture& p) {
  double unit = 0.0;
  for (const PicItem& it : p.items) {
    double base = 0.0;
    switch (it.mark) {
      case Mark::Year: case Mark::Yr: base = 365.25 * 86400.0; break;
      case Mark::MonthNum: base = 365.25 * 86400.0 / 12.0; break;
      case Mark::Day: case Mark::Doy: case Mark::JulianDate: base = 86400.0; break;
      case Mark::Hour: case Mark::Ap: base = 3600.0; break;
      case Mark::Minute: base = 60.0; break;
      case Mark::Second: case Mark::Sp2000: case Mark::Sp1950: base = 1.0; break;
      default: break;
    }
    if (base == 0.0) continue;
    const double u = base / pow10i(it.decimals > 15 ? 15 : it.decimals);
    if (unit == 0.0 || u < unit) unit = u;
  }
  return unit;
}

// The time et in the picture's system and zone, split into day and clock
// (TDB needs no leapseconds). A zone moves the clock of the UTC reading (a
// leap second moves with it); "::RND" adds half the unit of the least
// significant mark to the epoch, and every field is then truncated. False when the leapseconds the system needs are
// missing and the toolkit's error says so.
bool timeInSystem(double et, const Picture& p, PictureFields* f) {
  const Leapseconds* ls = p.sys == Sys::TDB ? &fallbackLeapseconds() : leapseconds();
  if (!ls) {
    if (!failed()) return false;
    ls = &fallbackLeapseconds();
  }
  const double zone = p.zoneMinutes * 60.0;
  double t = et;
  if (p.rnd == 1) t += 0.5 * leastUnit(p);
  double formal = t, leap = -1.0, cont = t;
  if (p.sys == Sys::UTC) {
    etToUtc(*ls, t, formal, leap, &cont);
    f->ls = ls;
  } else if (p.sys == Sys::TDT) {
    formal = cont = tdbToTdt(*ls, t);
  }
  f->formalOut = formal;  // Julian dates and seconds past an epoch ignore the zone
  f->cont = cont + zone;
  f->zone = zone;
  f->t = splitFormal(formal, leap, f->ls, zone);
  const DayTime& d = f->t;
  f->calendar = p.calendar < 0 ? 0 : p.calendar;
  f->julian = p.calendar == 1 || (p.calendar == 2 && d.day < kGregorianStart);
  f->c = f->julian ? julianCalendarFromDay(d.day) : civilFromDay(d.day);
  return true;
}

// Day number (from 2000-01-01) of a date of the Julian calendar; month and
// day may lie outside their ranges and carry over.
long long julianCalendarDay(long long year, long long month, long long day) {
  auto fdiv = [](long long x, long long d) { return x >= 0 ? x / d : -((-x + d - 1) / d); };
  const long long carry = fdiv(month - 1, 12);
  year += carry;
  month -= carry * 12;
  const long long a = (14 - month) / 12;
  const long long y = year + 4800 - a;
  const long long m = month + 12 * a - 3;
  const long long jdn = day + (153 * m + 2) / 5 + 365 * y + fdiv(y, 4) - 32083;
  return jdn - 2451545;
}

// The continuous count (plus the zone) at a formal time of the zone's clock:
// with leap seconds, each counts from the start of the day after it.
double startAt(const PictureFields& f, double formal) {
  if (!f.ls) return formal;
  const double utc = formal - f.zone;
  return formal + deltaAtOnDay(*f.ls, floorDiv(utc + 43200.0, 86400.0));
}

// The part of the span between two formal times of the zone's clock elapsed
// at the fields' time, on the continuous count (leap seconds included).
// (Held within 0..1: a day count held at its limit leaves the fields' time
// far outside their span, as the toolkit holds it.)
double elapsedPart(const PictureFields& f, double from, double to) {
  const double s = startAt(f, from);
  const double part = (f.cont - s) / (startAt(f, to) - s);
  return part < 0.0 ? 0.0 : part > 1.0 ? 1.0 : part;
}

double dayFormal(long long day) { return double(day) * 86400.0 - 43200.0; }

// The day number of a date of the picture's calendar (the mixed one is
// Julian before the first Gregorian day).
long long dateDay(const PictureFields& f, long long y, long long m, long long d) {
  if (f.calendar == 1) return julianCalendarDay(y, m, d);
  const long long g = dayNumberFromJ2000(y, m, d);
  return f.calendar == 2 && g < kGregorianStart ? julianCalendarDay(y, m, d) : g;
}

// A number right-justified in `width` places and its decimals; a value too
// wide for them is written in E notation (at most 14 significant digits)
// right-justified in the same places, as the toolkit writes seconds past an
// epoch and decimal years.
std::string fixedOrE(double v, int width, int decimals) {
  const std::string fixed = fmtComponent(v, width, decimals, true);
  const int places = width + (decimals > 0 ? decimals + 1 : 0);
  if (int(fixed.size()) <= places) return fixed;
  int mantissa = places - 6 - (v < 0 ? 1 : 0);
  if (mantissa > 13) mantissa = 13;
  if (mantissa < 0) mantissa = 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*E", places, mantissa, v);
  return buf;
}

// Writes the picture's items from the fields; trailing blanks are dropped.
// Every numeric field is truncated (rounding, if asked, was done on the time).
std::string writePicture(const Picture& p, const PictureFields& f) {
  const DayTime& t = f.t;
  const Civil& c = f.c;
  const int h = t.h, m = t.m;
  bool hasEra = false;
  for (const PicItem& it : p.items) hasEra = hasEra || it.mark == Mark::EraUpper || it.mark == Mark::EraLower;
  // The parts of the year, month, day, hour and minute elapsed, on the
  // continuous count of the system (a leap second lengthens its minute,
  // hour, day, month and year).
  auto yearPart = [&] {
    return elapsedPart(f, dayFormal(dateDay(f, c.year, 1, 1)), dayFormal(dateDay(f, c.year + 1, 1, 1)));
  };
  auto monthPart = [&] {
    return elapsedPart(f, dayFormal(dateDay(f, c.year, c.month, 1)),
                       dayFormal(dateDay(f, c.year, c.month + 1, 1)));
  };
  const double day0 = dayFormal(t.day);
  auto dayPart = [&] { return elapsedPart(f, day0, day0 + 86400.0); };
  // Hours and minutes are parts of 3600 and 60 seconds, a leap second
  // counted as a second run of their last second.
  const double inLeap = t.sec >= 60.0 ? 1.0 : 0.0;
  auto hourPart = [&] { return (t.sod - inLeap - h * 3600.0) / 3600.0; };
  auto minutePart = [&] { return (t.sec - inLeap) / 60.0; };
  // Seconds past 2000 are the start of the calendar year (on the zone's
  // clock) and the seconds elapsed in it, summed: the bits of the result are
  // those of a count of the size of a year. (A day count held at its limit
  // has no year of its own: the time as it is.)
  auto secondsPast2000 = [&] {
    if (t.held) return f.formalOut;
    const double yearStart = dayFormal(dateDay(f, c.year, 1, 1));
    const double inYear = (f.formalOut + f.zone) - yearStart;
    return (inYear + yearStart) - f.zone;
  };
  auto numeric = [&](double whole, const PicItem& it, int width, auto part) {
    return fmtComponent(whole + (it.decimals ? part() : 0.0), width + it.extraDigits, it.decimals,
                        false);
  };
  std::string s;
  char buf[64];
  for (const PicItem& it : p.items) {
    switch (it.mark) {
      case Mark::Literal: s += it.text; break;
      case Mark::Year: {
        // The year padded with blanks to four places: counted back from
        // 1 A.D. when the picture names the era, else astronomical (1 B.C.
        // is 0). A whole year that does not fit them is written as stars.
        const long long y = hasEra && c.year < 1 ? 1 - c.year : c.year;
        const int width = 4 + it.extraDigits;
        if (it.decimals) {
          s += fixedOrE(double(y) + yearPart(), width, it.decimals);
        } else {
          std::snprintf(buf, sizeof buf, "%*lld", width, y);
          s += int(std::strlen(buf)) > width ? std::string(size_t(width), '*') : std::string(buf);
        }
        break;
      }
      case Mark::Yr: s += numeric(double(((c.year % 100) + 100) % 100), it, 2, yearPart); break;
      case Mark::MonthNum: s += numeric(double(c.month), it, 2, monthPart); break;
      case Mark::Day: s += numeric(double(c.day), it, 2, dayPart); break;
      case Mark::Doy: s += numeric(double(c.doy), it, 3, dayPart); break;
      case Mark::Hour: s += numeric(double(h), it, 2, hourPart); break;
      case Mark::Ap: s += numeric(double(h % 12 == 0 ? 12 : h % 12), it, 2, hourPart); break;
      case Mark::Minute: s += numeric(double(m), it, 2, minutePart); break;
      case Mark::Second: s += fmtComponent(t.sec, 2 + it.extraDigits, it.decimals, false); break;
      case Mark::JulianDate: {
        // From the day count when it was held at its limit (as et2utc_c).
        const double jd = t.held ? 2451544.5 + double(t.day) + (t.sod - f.zone) / 86400.0
                                 : 2451545.0 + f.formalOut / 86400.0;
        s += fmtComponent(jd, it.extraDigits, it.decimals, false);
        break;
      }
      case Mark::Sp2000: s += fixedOrE(secondsPast2000(), 11 + it.extraDigits, it.decimals); break;
      case Mark::Sp1950: s += fixedOrE(secondsPast2000() + 1577880000.0, 11 + it.extraDigits, it.decimals); break;
      case Mark::MonUpper: case Mark::MonCap: case Mark::MonLower:
        s += cased(std::string(kMonthNames[c.month - 1]).substr(0, 3),
                   it.mark == Mark::MonUpper ? 0 : it.mark == Mark::MonCap ? 1 : 2);
        break;
      case Mark::MonthUpper: case Mark::MonthCap: case Mark::MonthLower:
        s += cased(kMonthNames[c.month - 1], it.mark == Mark::MonthUpper ? 0 : it.mark == Mark::MonthCap ? 1 : 2);
        break;
      case Mark::WeekdayUpper: case Mark::WeekdayCap: case Mark::WeekdayLower:
      case Mark::WkdUpper: case Mark::WkdCap: case Mark::WkdLower: {
        const int wd = int(((t.day + 6) % 7 + 7) % 7);
        std::string name = kDayNames[wd];
        bool abbrev = it.mark == Mark::WkdUpper || it.mark == Mark::WkdCap || it.mark == Mark::WkdLower;
        if (abbrev) name = name.substr(0, 3);
        int mode = (it.mark == Mark::WeekdayUpper || it.mark == Mark::WkdUpper) ? 0
                   : (it.mark == Mark::WeekdayCap || it.mark == Mark::WkdCap) ? 1 : 2;
        s += cased(name, mode);
        break;
      }
      case Mark::AmpmUpper: s += h < 12 ? "A.M." : "P.M."; break;
      case Mark::AmpmLower: s += h < 12 ? "a.m." : "p.m."; break;
      case Mark::EraUpper: s += c.year >= 1 ? "A.D." : "B.C."; break;
      case Mark::EraLower: s += c.year >= 1 ? "a.d." : "b.c."; break;
    }
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();  // trailing blanks are not kept
  return s;
}

}  // namespace

bool etToPicture(double et, const std::string& pic, std::string& out) {
  if (!epochWritable(et)) return false;
  Picture picture;
  parsePicture(pic, &picture);
  PictureFields fields;
  if (!timeInSystem(et, picture, &fields)) return false;
  out = writePicture(picture, fields);
  return true;
}

}  // namespace spice
