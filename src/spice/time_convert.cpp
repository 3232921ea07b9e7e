#include "spice/time_convert.h"

#include <cctype>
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

struct Civil {
  long long year;
  int month, day, doy;
};

// Proleptic Gregorian date of a day number (days from 2000-01-01).
Civil civilFromDay(long long dayFromJ2000) {
  long long z = dayFromJ2000 + 10957 + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = yoe + era * 400;
  const long long doyMar = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doyMar + 2) / 153;
  const int d = int(doyMar - (153 * mp + 2) / 5 + 1);
  const int m = int(mp < 10 ? mp + 3 : mp - 9);
  y += m <= 2;
  Civil c{y, m, d, 0};
  c.doy = int(dayFromJ2000 - dayNumberFromJ2000(y, 1, 1)) + 1;
  return c;
}

long long floorDiv(double x, double unit) { return (long long)std::floor(x / unit); }

// True when the day (from 2000-01-01) ends with a leap second.
bool dayEndsWithLeap(const Leapseconds& ls, long long day) {
  const double next = double(day + 1) * 86400.0 - 43200.0;
  for (size_t i = 1; i < ls.epochs.size(); ++i)
    if (ls.epochs[i] == next) return ls.deltaAt[i] > ls.deltaAt[i - 1];
  return false;
}

// A time split into a day and the seconds of that day (which reach 86400 and
// more only inside a leap second).
struct DayTime {
  long long day;
  double sod;
  bool leapDay;  // the day ends with a leap second (UTC only)
};

DayTime splitFormal(double formal, double leap, const Leapseconds* ls) {
  DayTime t;
  t.day = floorDiv(formal + 43200.0, 86400.0);
  t.sod = formal - (double(t.day) * 86400.0 - 43200.0);
  if (t.sod < 0) { t.day -= 1; t.sod = formal - (double(t.day) * 86400.0 - 43200.0); }
  if (t.sod >= 86400.0) { t.day += 1; t.sod = formal - (double(t.day) * 86400.0 - 43200.0); }
  if (leap >= 0.0) {
    t.day -= 1;
    t.sod = 86400.0 + leap;
  }
  t.leapDay = ls && dayEndsWithLeap(*ls, t.day);
  return t;
}

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Formats v (already truncated or rounded to `decimals`) with at most 14
// significant digits, then pads the fraction with zeros to `decimals` places;
// the integer part is zero padded to intWidth digits (or space padded when
// spacePad), as the toolkit writes numeric time components.
std::string fmt14(double v, int intWidth, int decimals, bool spacePad) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.13e", v);
  // buf = [-]d.ddddddddddddde[+-]xx
  bool neg = buf[0] == '-';
  const char* p = buf + (neg ? 1 : 0);
  std::string digits;
  digits += p[0];
  digits.append(p + 2, 13);
  int exp10 = std::atoi(std::strchr(buf, 'e') + 1);
  std::string ip, fp;
  if (exp10 >= 0) {
    size_t n = size_t(exp10) + 1;
    if (n <= digits.size()) { ip = digits.substr(0, n); fp = digits.substr(n); }
    else { ip = digits + std::string(n - digits.size(), '0'); }
  } else {
    ip = "0";
    fp = std::string(size_t(-exp10 - 1), '0') + digits;
  }
  if (int(fp.size()) > decimals) fp.resize(size_t(decimals));
  while (int(fp.size()) < decimals) fp += '0';
  // Strip leading zeros of the integer part (keep one).
  size_t nz = 0;
  while (nz + 1 < ip.size() && ip[nz] == '0') ++nz;
  ip = ip.substr(nz);
  if (v == 0.0) { ip = "0"; neg = false; }
  std::string out = ip;
  if (spacePad) {
    if (neg) out = "-" + out;
    while (int(out.size()) < intWidth) out = " " + out;
  } else {
    while (int(out.size()) < intWidth) out = "0" + out;
    if (neg) out = "-" + out;
  }
  if (decimals > 0) out += "." + fp;
  return out;
}

double pow10i(int d) {
  double p = 1.0;
  for (int i = 0; i < d; ++i) p *= 10.0;
  return p;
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
  using S = ParsedTime::System;
  if (t.julianDate) {
    const double formal = (t.jd - 2451545.0) * 86400.0;
    if (t.system == S::TDB) { et = formal; return true; }
    const Leapseconds* ls = t.system == S::TDT ? nullptr : leapseconds();
    if (t.system == S::TDT) {
      Leapseconds zero;
      et = formal;
      // TDB = TDT + periodic term; the term needs the leapseconds constants.
      const Leapseconds* l = leapseconds();
      if (!l) return false;
      et = formal + tdbMinusTdt(*l, formal);
      (void)zero;
      return true;
    }
    if (!ls) return false;
    const long long day = floorDiv(formal + 43200.0, 86400.0);
    et = utcToEt(*ls, day, formal - (double(day) * 86400.0 - 43200.0));
    return true;
  }
  const long long day = t.dayOfYear ? dayNumberFromJ2000(t.year, 1, t.day)
                                    : dayNumberFromJ2000(t.year, t.month, t.day);
  const double sod = t.hour * 3600.0 + t.minute * 60.0 + t.second - t.zoneMinutes * 60.0;
  if (t.system == S::TDB) {
    et = double(day) * 86400.0 - 43200.0 + sod;
    return true;
  }
  const Leapseconds* ls = leapseconds();
  if (!ls) return false;
  if (t.system == S::TDT) {
    const double tdt = double(day) * 86400.0 - 43200.0 + sod;
    et = tdt + tdbMinusTdt(*ls, tdt);
    return true;
  }
  et = utcToEt(*ls, day, sod);
  return true;
}

// ---- et2utc ------------------------------------------------------------------
bool etToUtcText(double et, const std::string& format, int prec, std::string& out) {
  if (failed()) return false;
  const std::string f = upper(format);
  if (f != "C" && f != "D" && f != "J" && f != "ISOC" && f != "ISOD") {
    setError("SPICE(INVALIDTIMEFORMAT)",
             "ET2UTC: Format specification for output time string is not recognized. Valid "
             "specifications are: 'C', 'D', 'J', 'ISOC', or 'ISOD'. The supplied format was '" +
                 format + "'.",
             "ET2UTC");
    return false;
  }
  const Leapseconds* ls = leapseconds();
  if (!ls) return false;
  if (prec < 0) prec = 0;
  if (prec > 14) prec = 14;
  double formal, leap;
  etToUtc(*ls, et, formal, leap);
  char buf[128];
  if (f == "J") {
    const double jd = 2451545.0 + formal / 86400.0;
    int decimals = prec > 7 ? 7 : prec;
    std::snprintf(buf, sizeof buf, "JD %.*f", decimals, jd);
    out = buf;
    if (decimals == 0) out += ".";
    return true;
  }
  DayTime t = splitFormal(formal, leap, ls);
  int decimals = prec > 13 ? 13 : prec;
  int h = int(t.sod / 3600.0);
  if (h > 23) h = 23;
  int m = int((t.sod - h * 3600.0) / 60.0);
  if (m > 59) m = 59;
  double sec = t.sod - h * 3600.0 - m * 60.0;
  char sbuf[64];
  std::snprintf(sbuf, sizeof sbuf, "%0*.*f", decimals ? decimals + 3 : 2, decimals, sec);
  const double minuteLen = (t.leapDay && h == 23 && m == 59) ? 61.0 : 60.0;
  if (std::strtod(sbuf, nullptr) >= minuteLen) {
    // Rounded up into the next minute.
    std::snprintf(sbuf, sizeof sbuf, "%0*.*f", decimals ? decimals + 3 : 2, decimals, 0.0);
    if (++m == 60) {
      m = 0;
      if (++h == 24) { h = 0; t.day += 1; }
    }
  }
  Civil c = civilFromDay(t.day);
  std::string year;
  if (c.year >= 1) std::snprintf(buf, sizeof buf, "%04lld", c.year), year = buf;
  else year = std::to_string(1 - c.year) + " B.C.";
  if (f == "C") {
    std::snprintf(buf, sizeof buf, " %.3s %02d %02d:%02d:", kMonthNames[c.month - 1], c.day, h, m);
  } else if (f == "D") {
    std::snprintf(buf, sizeof buf, "-%03d // %02d:%02d:", c.doy, h, m);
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

}  // namespace

bool etToPicture(double et, const std::string& pic, std::string& out) {
  // Parse the picture.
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
  enum class Sys { Unset, UTC, TDB, TDT };
  Sys sys = Sys::Unset;
  int rnd = -1;  // -1 unset, 0 truncate, 1 round
  int zoneMinutes = 0;
  std::vector<PicItem> items;
  size_t i = 0;
  while (i < pic.size()) {
    if (pic.compare(i, 2, "::") == 0) {
      std::string rest = pic.substr(i + 2);
      auto starts = [&](const char* w) { return rest.compare(0, std::strlen(w), w) == 0; };
      if (starts("UTC")) {
        size_t j = i + 5;
        int zm = 0;
        if (j < pic.size() && (pic[j] == '+' || pic[j] == '-') && j + 1 < pic.size() &&
            std::isdigit(static_cast<unsigned char>(pic[j + 1]))) {
          int sign = pic[j] == '+' ? 1 : -1;
          ++j;
          int hh = 0, mm = 0;
          while (j < pic.size() && std::isdigit(static_cast<unsigned char>(pic[j]))) hh = hh * 10 + (pic[j++] - '0');
          if (j + 1 < pic.size() && pic[j] == ':' && std::isdigit(static_cast<unsigned char>(pic[j + 1]))) {
            ++j;
            while (j < pic.size() && std::isdigit(static_cast<unsigned char>(pic[j]))) mm = mm * 10 + (pic[j++] - '0');
          }
          zm = sign * (hh * 60 + mm);
        }
        if (sys == Sys::Unset) { sys = Sys::UTC; zoneMinutes = zm; }
        i = j;
        continue;
      }
      if (starts("TDB") || starts("TDT")) {
        if (sys == Sys::Unset) sys = starts("TDB") ? Sys::TDB : Sys::TDT;
        i += 5;
        continue;
      }
      if (starts("RND")) { if (rnd < 0) rnd = 1; i += 5; continue; }
      if (starts("TRNC")) { if (rnd < 0) rnd = 0; i += 6; continue; }
      if (starts("GCAL") || starts("JCAL") || starts("MCAL")) { i += 6; continue; }
    }
    bool found = false;
    for (const Named& n : kMarks) {
      size_t len = std::strlen(n.text);
      if (pic.compare(i, len, n.text) == 0) {
        PicItem it{n.mark, "", 0};
        i += len;
        if (numericMark(n.mark) && i + 1 < pic.size() && pic[i] == '.' && pic[i + 1] == '#') {
          ++i;
          while (i < pic.size() && pic[i] == '#') { ++it.decimals; ++i; }
        }
        items.push_back(it);
        found = true;
        break;
      }
    }
    if (found) continue;
    if (!items.empty() && items.back().mark == Mark::Literal) items.back().text += pic[i];
    else items.push_back(PicItem{Mark::Literal, std::string(1, pic[i]), 0});
    ++i;
  }
  if (sys == Sys::Unset) sys = Sys::UTC;
  const bool round = rnd == 1;

  // The time in the chosen system.
  const Leapseconds* ls = leapseconds();
  if (!ls) {
    if (!failed()) return false;
    ls = &fallbackLeapseconds();
  }
  double formal = et, leap = -1.0;
  if (sys == Sys::UTC) {
    etToUtc(*ls, et, formal, leap);
    formal += zoneMinutes * 60.0;
  } else if (sys == Sys::TDT) {
    formal = tdbToTdt(*ls, et);
  }
  DayTime t = splitFormal(formal, leap, sys == Sys::UTC ? ls : nullptr);

  // Rounding: to the least significant clock or day component.
  int finest = -1;  // 0 day, 1 hour, 2 minute, 3 second
  int finestDecimals = 0;
  for (const PicItem& it : items) {
    int level = -1;
    if (it.mark == Mark::Day || it.mark == Mark::Doy) level = 0;
    else if (it.mark == Mark::Hour || it.mark == Mark::Ap) level = 1;
    else if (it.mark == Mark::Minute) level = 2;
    else if (it.mark == Mark::Second) level = 3;
    if (level > finest || (level == finest && it.decimals > finestDecimals)) {
      finest = level;
      finestDecimals = it.decimals;
    }
  }
  const double dayLen = t.leapDay ? 86401.0 : 86400.0;
  int h, m;
  double sec;
  bool exactClock = false;
  long long units = 0, perSecond = 1;
  if (round && finest >= 0) {
    static const double kUnit[] = {86400.0, 3600.0, 60.0, 1.0};
    const int d = finestDecimals > 13 ? 13 : finestDecimals;
    perSecond = (long long)pow10i(finest == 3 ? d : 0);
    const double unit = kUnit[finest] / pow10i(d);
    long long k = std::llround(t.sod / unit);
    long long dayUnits = std::llround(dayLen / unit);
    if (k >= dayUnits) { t.day += 1; k -= dayUnits; t.leapDay = false; }
    // Whole seconds * perSecond for the clock fields.
    units = (long long)std::llround(double(k) * unit * double(perSecond));
    exactClock = true;
    t.sod = double(units) / double(perSecond);
  }
  if (exactClock) {
    const long long hourU = 3600 * perSecond, minU = 60 * perSecond;
    long long hh = units / hourU;
    if (hh > 23) hh = 23;
    long long mm = (units - hh * hourU) / minU;
    if (mm > 59) mm = 59;
    h = int(hh);
    m = int(mm);
    sec = double(units - hh * hourU - mm * minU) / double(perSecond);
  } else {
    h = int(t.sod / 3600.0);
    if (h > 23) h = 23;
    m = int((t.sod - h * 3600.0) / 60.0);
    if (m > 59) m = 59;
    sec = t.sod - h * 3600.0 - m * 60.0;
  }
  const Civil c = civilFromDay(t.day);
  const double formalOut = double(t.day) * 86400.0 - 43200.0 + (t.sod < 86400.0 ? t.sod : 86400.0);

  auto numeric = [&](double v, int width, int decimals, bool spacePad) {
    const double p = pow10i(decimals);
    double w = round ? std::round(v * p) / p : std::floor(v * p) / p;
    return fmt14(w, width, decimals, spacePad);
  };
  std::string s;
  char buf[64];
  for (const PicItem& it : items) {
    switch (it.mark) {
      case Mark::Literal: s += it.text; break;
      case Mark::Year:
        std::snprintf(buf, sizeof buf, "%04lld", c.year >= 1 ? c.year : 1 - c.year);
        s += buf;
        break;
      case Mark::Yr:
        std::snprintf(buf, sizeof buf, "%02lld", ((c.year % 100) + 100) % 100);
        s += buf;
        break;
      case Mark::MonthNum: std::snprintf(buf, sizeof buf, "%02d", c.month); s += buf; break;
      case Mark::Day: s += numeric(double(c.day) + (it.decimals ? t.sod / dayLen : 0.0), 2, it.decimals, false); break;
      case Mark::Doy: s += numeric(double(c.doy) + (it.decimals ? t.sod / dayLen : 0.0), 3, it.decimals, false); break;
      case Mark::Hour: s += numeric(double(h) + (it.decimals ? (t.sod - h * 3600.0) / 3600.0 : 0.0), 2, it.decimals, false); break;
      case Mark::Ap: {
        int ap = h % 12 == 0 ? 12 : h % 12;
        s += numeric(double(ap) + (it.decimals ? (t.sod - h * 3600.0) / 3600.0 : 0.0), 2, it.decimals, false);
        break;
      }
      case Mark::Minute: s += numeric(double(m) + (it.decimals ? sec / 60.0 : 0.0), 2, it.decimals, false); break;
      case Mark::Second: s += numeric(sec, 2, it.decimals, false); break;
      case Mark::JulianDate: s += numeric(2451545.0 + formalOut / 86400.0, 0, it.decimals, false); break;
      case Mark::Sp2000: s += numeric(formalOut, 11, it.decimals, true); break;
      case Mark::Sp1950: s += numeric(formalOut + 1577923200.0, 11, it.decimals, true); break;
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
  out = s;
  return true;
}

}  // namespace spice
