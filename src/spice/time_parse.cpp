#include "spice/time_parse.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace spice {

// ---- Calendar ----------------------------------------------------------------
long long dayNumberFromJ2000(long long y, long long m, long long d) {
  // Carry months outside 1..12 into the year.
  long long m0 = m - 1;
  long long carry = m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
  y += carry;
  m0 -= carry * 12;
  const long long mm = m0 + 1;
  // Days from civil (the era-based algorithm), relative to 1970-01-01.
  y -= mm <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (mm + (mm > 2 ? -3 : 9)) + 2) / 5;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long long days1970 = era * 146097 + doe - 719468;
  return days1970 - 10957 + (d - 1);
}

static bool isLeapYear(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysInYear(long long y) { return isLeapYear(y) ? 366 : 365; }
int daysInMonth(long long y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

// ---- Tokens ------------------------------------------------------------------
namespace {

enum class TokType { Num, Word, Sep };
struct Tok {
  TokType type;
  std::string text;  // upper case for words
  size_t pos;        // offset in the input
  double value = 0;
  bool dot = false;  // number written with a decimal point
  bool used = false;
};

const char* kMonths[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                         "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const char* kWeekdays[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY",
                           "SATURDAY"};

// Index+1 of the name of which w is a prefix of at least 3 letters, or 0.
int prefixOf(const std::string& w, const char* const* names, int n) {
  if (w.size() < 3) return 0;
  for (int i = 0; i < n; ++i) {
    std::string name = names[i];
    if (w.size() <= name.size() && name.compare(0, w.size(), w) == 0) return i + 1;
  }
  if (w == "SEPT") return 9;
  return 0;
}

std::string marked(const std::string& s, size_t pos, size_t len) {
  return s.substr(0, pos) + "<" + s.substr(pos, len) + ">" + s.substr(pos + len);
}

struct Failure {
  std::string shortMsg, longMsg;
};

bool unparsed(Failure& f, const std::string& msg) {
  f.shortMsg = "SPICE(UNPARSEDTIME)";
  f.longMsg = msg;
  return false;
}
bool badTime(Failure& f, const std::string& msg) {
  f.shortMsg = "SPICE(BADTIMESTRING)";
  f.longMsg = msg;
  return false;
}

std::string fmtE(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*E", digits, v);
  return buf;
}

bool tokenize(const std::string& s, std::vector<Tok>& toks, Failure& f) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || c == '\t') { ++i; continue; }
    if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      size_t b = i;
      bool dot = false;
      while (i < n && (std::isdigit(static_cast<unsigned char>(s[i])) || (s[i] == '.' && !dot))) {
        if (s[i] == '.') dot = true;
        ++i;
      }
      Tok t{TokType::Num, s.substr(b, i - b), b};
      t.dot = dot;
      t.value = std::strtod(t.text.c_str(), nullptr);
      toks.push_back(t);
      continue;
    }
    if (std::isalpha(c)) {
      size_t b = i;
      std::string w;
      while (i < n && (std::isalpha(static_cast<unsigned char>(s[i])) || s[i] == '.')) {
        if (s[i] != '.') w += char(std::toupper(static_cast<unsigned char>(s[i])));
        ++i;
      }
      toks.push_back(Tok{TokType::Word, w, b});
      continue;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '/') {
      toks.push_back(Tok{TokType::Sep, "//", i});
      i += 2;
      continue;
    }
    if (c == '-' || c == '/' || c == ':' || c == ',' || c == '+') {
      toks.push_back(Tok{TokType::Sep, std::string(1, char(c)), i});
      ++i;
      continue;
    }
    return unparsed(f, "The input string contains an unrecognizable substring beginning at the "
                       "character marked by <" + std::string(1, char(c)) + ">: \"" +
                       marked(s, i, 1) + "\"");
  }
  return true;
}

long long expandYear(const Tok& t, bool era) {
  long long y = static_cast<long long>(t.value);
  if (!era && t.text.size() <= 2) y += y < 69 ? 2000 : 1900;
  return y;
}

// ---- ISO forms ---------------------------------------------------------------
// Digits at s[i..]: value and count; false when none.
bool digitsAt(const std::string& s, size_t& i, long long& v, int& count) {
  v = 0;
  count = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    if (count < 15) v = v * 10 + (s[i] - '0');
    ++count;
    ++i;
  }
  return count > 0;
}

// 1 = ISO form read, 0 = not an ISO "T" form, -1 = "T" form that does not match.
int parseIso(const std::string& s, ParsedTime& out) {
  size_t i = 0;
  long long a, b, c = 0;
  int na, nb, nc = 0;
  if (!digitsAt(s, i, a, na) || i >= s.size() || s[i] != '-') return 0;
  ++i;
  if (!digitsAt(s, i, b, nb)) return 0;
  bool doy = true;
  if (i < s.size() && s[i] == '-') {
    ++i;
    if (!digitsAt(s, i, c, nc)) return 0;
    doy = false;
  }
  if (i >= s.size() || (s[i] != 'T' && s[i] != 't')) return 0;
  ++i;
  long long h, m = 0;
  int nh, nm = 0;
  double sec = 0.0;
  if (!digitsAt(s, i, h, nh)) return -1;
  if (i < s.size() && s[i] == ':') {
    ++i;
    if (!digitsAt(s, i, m, nm)) return -1;
    if (i < s.size() && s[i] == ':') {
      ++i;
      size_t b0 = i;
      long long sv;
      int ns;
      if (!digitsAt(s, i, sv, ns)) return -1;
      if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
      }
      sec = std::strtod(s.substr(b0, i - b0).c_str(), nullptr);
    }
  }
  if (i < s.size() && (s[i] == 'Z' || s[i] == 'z')) ++i;
  if (i != s.size()) return -1;
  Tok ty{TokType::Num, std::string(size_t(na), '0'), 0};
  ty.value = double(a);
  out.year = expandYear(ty, false);
  if (doy) {
    out.dayOfYear = true;
    out.day = int(b);
  } else {
    out.month = int(b);
    out.day = int(c);
  }
  out.hour = int(h);
  out.minute = int(m);
  out.second = sec;
  return 1;
}

// ---- Range checks ------------------------------------------------------------
bool checkRanges(const ParsedTime& t, bool ampm, Failure& f) {
  static const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
  if (t.dayOfYear) {
    int n = daysInYear(t.year);
    if (t.day < 1 || t.day > n)
      return badTime(f, "Day " + fmtE(t.day, 7) + " has been specified for the year " +
                            std::to_string(t.year) +
                            ". The correct range for the day of year for this year is from 1 to " +
                            std::to_string(n) + ".");
  } else {
    if (t.month < 1 || t.month > 12)
      return badTime(f, "The month specified was " + std::to_string(t.month) +
                            ". The month must be an integer in the range from 1 to 12 (inclusive).");
    int n = daysInMonth(t.year, t.month);
    if (t.day < 1 || t.day > n)
      return badTime(f, "The day of the month specified for the month of " +
                            std::string(kMonthNames[t.month - 1]) + " was " + fmtE(t.day, 2) +
                            ".  For " + kMonthNames[t.month - 1] +
                            " the day must be at least 1.0D0 and less than " + fmtE(n + 1, 1) + ".");
  }
  if (ampm) {
    if (t.hour < 1 || t.hour >= 13)
      return badTime(f, "The hours component of the time specified was " + fmtE(t.hour, 1) +
                            ". When either A.M. or P.M. is specified with the time the hours "
                            "component must be at least 1.0D0 and less than 13.0D0.");
  } else if (t.hour < 0 || t.hour >= 24) {
    return badTime(f, "The hours component of the time specified was " + fmtE(t.hour, 1) +
                          ".  The hours component must be greater than or equal to 0.0D0 and "
                          "less than 24.0D0.");
  }
  if (t.minute < 0 || t.minute >= 60)
    return badTime(f, "The minutes component of the time specified was " + fmtE(t.minute, 1) +
                          ". This value must be greater than or equal to 0.0 and less than 60.0.");
  bool lastMinute = false;
  if (t.hour == 23 && t.minute == 59) {
    if (t.dayOfYear) {
      int jun30 = 181 + (daysInYear(t.year) == 366);
      lastMinute = t.day == jun30 || t.day == daysInYear(t.year);
    } else {
      lastMinute = (t.month == 6 && t.day == 30) || (t.month == 12 && t.day == 31);
    }
  }
  if (!(t.second >= 0.0) || t.second >= (lastMinute ? 61.0 : 60.0))
    return badTime(f, "The seconds component of time must be at least 0.0D0 and less than 60.0D0 "
                      "(61.0D0 during the last minute of June 30 and December 31). The value "
                      "supplied was " + fmtE(t.second, 7) + ".");
  return true;
}

// ---- General forms -----------------------------------------------------------
// The words of a general time string: what they set besides the fields of
// the parsed time, and where the era and month words stand.
struct GeneralWords {
  bool haveSystem = false, haveZone = false, ampm = false, pm = false;
  int era = 0;  // 0 none, 1 A.D., -1 B.C.
  size_t eraTok = 0;
  int monthTok = -1;
};

// Reads every word of the string: "JD", the time system with a "UTC+h:m"
// offset, a US time zone, the era, A.M./P.M., a month (sets out.month) and
// weekdays (ignored). A word given twice, or one that is none of these, is
// an error naming it.
bool readWords(const std::string& s, std::vector<Tok>& toks, ParsedTime& out, GeneralWords& g,
               Failure& f) {
  auto duplicate = [&](const Tok& t) {
    return unparsed(f, "The substring \"" + s.substr(t.pos, t.text.size()) +
                           "\" is a duplicate modifier of the input string: '" +
                           marked(s, t.pos, t.text.size()) + "'");
  };
  for (size_t i = 0; i < toks.size(); ++i) {
    Tok& t = toks[i];
    if (t.type != TokType::Word) continue;
    const std::string& w = t.text;
    t.used = true;
    if (w == "JD") {
      if (out.julianDate) return duplicate(t);
      out.julianDate = true;
    } else if (w == "UTC" || w == "TDB" || w == "TDT") {
      if (g.haveSystem) return duplicate(t);
      g.haveSystem = true;
      out.system = w == "UTC" ? ParsedTime::System::UTC
                   : w == "TDB" ? ParsedTime::System::TDB
                                : ParsedTime::System::TDT;
      if (w == "UTC" && i + 2 < toks.size() && toks[i + 1].type == TokType::Sep &&
          (toks[i + 1].text == "+" || toks[i + 1].text == "-") && toks[i + 2].type == TokType::Num) {
        int sign = toks[i + 1].text == "+" ? 1 : -1;
        toks[i + 1].used = toks[i + 2].used = true;
        int hours = int(toks[i + 2].value), minutes = 0;
        if (i + 4 < toks.size() && toks[i + 3].text == ":" && toks[i + 4].type == TokType::Num) {
          minutes = int(toks[i + 4].value);
          toks[i + 3].used = toks[i + 4].used = true;
        }
        if (hours > 12 || minutes > 59) {
          f.shortMsg = "SPICE(TIMEZONEERROR)";
          f.longMsg = "The time zone offset in \"" + s +
                      "\" is out of range: the hours must be from 0 to 12 and the minutes from "
                      "0 to 59.";
          return false;
        }
        out.zoneMinutes = sign * (hours * 60 + minutes);
        g.haveZone = true;
      }
    } else if (w == "PST" || w == "PDT" || w == "MST" || w == "MDT" || w == "CST" ||
               w == "CDT" || w == "EST" || w == "EDT") {
      if (g.haveZone || g.haveSystem) return duplicate(t);
      g.haveZone = g.haveSystem = true;
      int base = w[0] == 'P' ? -8 : w[0] == 'M' ? -7 : w[0] == 'C' ? -6 : -5;
      out.zoneMinutes = (base + (w[1] == 'D' ? 1 : 0)) * 60;
    } else if (w == "AD" || w == "BC") {
      if (g.era) return duplicate(t);
      g.era = w == "AD" ? 1 : -1;
      g.eraTok = i;
    } else if (w == "AM" || w == "PM") {
      if (g.ampm) return duplicate(t);
      g.ampm = true;
      g.pm = w == "PM";
    } else if (int m = prefixOf(w, kMonths, 12)) {
      if (g.monthTok >= 0) return duplicate(t);
      g.monthTok = int(i);
      out.month = m;
    } else if (prefixOf(w, kWeekdays, 7)) {
      // weekdays are allowed and ignored
    } else {
      return unparsed(f, "The input string contains an unrecognizable substring beginning at the "
                         "character marked by <" + s.substr(t.pos, 1) + ">: \"" +
                         marked(s, t.pos, 1) + "\"");
    }
  }
  return true;
}

// Reads the time of day, N:N[:N], into out's hour, minute and second (a
// decimal minute without seconds gives the seconds) and marks its tokens
// used. Only one time of day is allowed, and only the last of its numbers
// may be decimal.
bool readClock(const std::string& s, std::vector<Tok>& toks, ParsedTime& out, bool& haveClock,
               Failure& f) {
  haveClock = false;
  for (size_t i = 0; i + 2 < toks.size(); ++i) {
    if (toks[i].used || toks[i].type != TokType::Num || toks[i + 1].text != ":" ||
        toks[i + 2].type != TokType::Num)
      continue;
    if (haveClock)
      return unparsed(f, "The input string contains two times of day: \"" + s + "\"");
    haveClock = true;
    toks[i].used = toks[i + 1].used = toks[i + 2].used = true;
    out.hour = int(toks[i].value);
    if (toks[i].dot)
      return unparsed(f, "The meaning of the decimal number <" + toks[i].text +
                             "> could not be determined: " + marked(s, toks[i].pos, toks[i].text.size()));
    out.minute = int(toks[i + 2].value);
    double minuteFrac = toks[i + 2].value - out.minute;
    if (i + 4 < toks.size() && toks[i + 3].text == ":" && toks[i + 4].type == TokType::Num &&
        !toks[i + 4].used) {
      if (toks[i + 2].dot)
        return unparsed(f, "The meaning of the decimal number <" + toks[i + 2].text +
                               "> could not be determined: " +
                               marked(s, toks[i + 2].pos, toks[i + 2].text.size()));
      toks[i + 3].used = toks[i + 4].used = true;
      out.second = toks[i + 4].value;
    } else {
      out.second = minuteFrac * 60.0;
    }
  }
  return true;
}

// Finds the year an era word belongs to: the number just before it, else
// just after it (*eraYearTok, -1 without an era). That number must not be
// part of the time of day, which would make two years.
bool findEraYear(const std::string& s, const std::vector<Tok>& toks, const GeneralWords& g,
                 int& eraYearTok, Failure& f) {
  eraYearTok = -1;
  if (!g.era) return true;
  const size_t eraTok = g.eraTok;
  if (eraTok > 0 && toks[eraTok - 1].type == TokType::Num)
    eraYearTok = int(eraTok - 1);
  else if (eraTok + 1 < toks.size() && toks[eraTok + 1].type == TokType::Num)
    eraYearTok = int(eraTok + 1);
  if (eraYearTok < 0) return unparsed(f, "The era marker in \"" + s + "\" is not next to a year.");
  if (toks[size_t(eraYearTok)].used) {
    // The number next to the era belongs to the time of day: two years.
    const Tok& a = toks[size_t(eraYearTok)];
    const Tok* other = nullptr;
    for (const Tok& t : toks)
      if (t.type == TokType::Num && !t.used && t.text.size() >= 3) other = &t;
    std::string o = other ? other->text : std::string("?");
    std::string m = s;
    if (other) m = marked(m, other->pos, other->text.size());
    size_t shift = other && other->pos < a.pos ? 2 : 0;
    m = marked(m, a.pos + shift, a.text.size());
    return unparsed(f,
                    "Two substrings indicating a calendar year were identified in the input "
                    "time string <" +
                        a.text + "> and <" + o + ">: \" " + m + "\"");
  }
  return true;
}

// The date of a string with a month word: the two numbers left are the day
// and the year, told apart by the era, by which one cannot be a day, or
// else by order ("77 JUL 1" is year, month, day).
bool readMonthDate(const std::string& s, const std::vector<Tok>& toks,
                   const std::vector<size_t>& nums, int monthTok, int eraYearTok, bool eraSet,
                   ParsedTime& out, Failure& f, const std::function<bool(size_t)>& meaningless) {
  if (nums.size() != 2) {
    if (nums.size() > 2) return meaningless(nums[2]);
    return unparsed(f, "The input string \"" + s + "\" does not give both a day and a year.");
  }
  const Tok& a = toks[nums[0]];
  const Tok& b = toks[nums[1]];
  bool aYear;
  if (eraYearTok >= 0)
    aYear = size_t(eraYearTok) == nums[0];
  else if (a.text.size() >= 3 || a.value > 31)
    aYear = true;
  else if (b.text.size() >= 3 || b.value > 31)
    aYear = false;
  else
    aYear = nums[0] < size_t(monthTok);  // "77 JUL 1"
  const Tok& y = aYear ? a : b;
  const Tok& d = aYear ? b : a;
  out.year = expandYear(y, eraSet);
  out.day = int(d.value);
  return true;
}

// The date of a string of numbers only: year // day of year, or three
// numbers with the year first or last (three digits or the era's number).
bool readNumericDate(const std::vector<Tok>& toks, const std::vector<size_t>& nums,
                     bool doubleSlash, int eraYearTok, bool eraSet, ParsedTime& out,
                     const std::function<bool(size_t)>& meaningless) {
  if (nums.size() == 2 && doubleSlash) {
    out.year = expandYear(toks[nums[0]], eraSet);
    out.dayOfYear = true;
    out.day = int(toks[nums[1]].value);
  } else if (nums.size() == 3) {
    const Tok& a = toks[nums[0]];
    const Tok& c = toks[nums[2]];
    if (a.text.size() >= 3 || (eraYearTok >= 0 && size_t(eraYearTok) == nums[0])) {
      out.year = expandYear(a, eraSet);
      out.month = int(toks[nums[1]].value);
      out.day = int(c.value);
    } else if (c.text.size() >= 3 || (eraYearTok >= 0 && size_t(eraYearTok) == nums[2])) {
      out.month = int(a.value);
      out.day = int(toks[nums[1]].value);
      out.year = expandYear(c, eraSet);
    } else {
      return meaningless(nums[2]);
    }
  } else {
    return meaningless(nums.size() > 1 ? nums[1] : nums[0]);
  }
  return true;
}

// Reads the date from the numbers no word or time of day took, or the
// single number of a Julian date.
bool readDate(const std::string& s, std::vector<Tok>& toks, const GeneralWords& g, int eraYearTok,
              bool haveClock, ParsedTime& out, Failure& f) {
  std::vector<size_t> nums;
  bool doubleSlash = false;
  for (size_t i = 0; i < toks.size(); ++i) {
    if (toks[i].used) continue;
    if (toks[i].type == TokType::Num) nums.push_back(i);
    else if (toks[i].text == "//") doubleSlash = true;
  }
  if (nums.empty() && !haveClock)
    return unparsed(f, "No numeric components were supplied in the time string.");
  // A time of day alone names no date.
  if (nums.empty() && !out.julianDate)
    return unparsed(f, "The input string \"" + s + "\" gives a time of day but no date.");
  std::function<bool(size_t)> meaningless = [&](size_t k) {
    const Tok& t = toks[k];
    if (t.dot)
      return unparsed(f, "The meaning of the decimal number <" + t.text +
                             "> could not be determined: " + marked(s, t.pos, t.text.size()));
    return unparsed(f, "The meaning of the integer <" + t.text + "> could not be determined: ' " +
                           marked(s, t.pos, t.text.size()) + "'");
  };
  // A leading '-' is a minus sign only before a Julian date: there are no
  // negative years (B.C. says it), months or days.
  if (!out.julianDate && !toks.empty() && toks[0].text == "-")
    return unparsed(f, "The input string begins with a minus sign, which only a Julian date may "
                       "have; a year before 1 A.D. is written with B.C.: \"" +
                           marked(s, toks[0].pos, 1) + "\"");
  if (out.julianDate) {
    if (nums.size() != 1 || haveClock || g.monthTok >= 0)
      return unparsed(f, "A Julian date must be a single number: \"" + s + "\"");
    out.jd = toks[nums[0]].value;
    return true;
  }
  for (size_t k : nums)
    if (toks[k].dot) return meaningless(k);
  bool eraSet = g.era != 0;
  if (g.monthTok >= 0)
    return readMonthDate(s, toks, nums, g.monthTok, eraYearTok, eraSet, out, f, meaningless);
  return readNumericDate(toks, nums, doubleSlash, eraYearTok, eraSet, out, meaningless);
}

bool parseGeneral(const std::string& s, ParsedTime& out, Failure& f) {
  std::vector<Tok> toks;
  if (!tokenize(s, toks, f)) return false;
  GeneralWords g;
  if (!readWords(s, toks, out, g, f)) return false;
  bool haveClock = false;
  if (!readClock(s, toks, out, haveClock, f)) return false;
  int eraYearTok = -1;
  if (!findEraYear(s, toks, g, eraYearTok, f)) return false;
  if (!readDate(s, toks, g, eraYearTok, haveClock, out, f)) return false;
  if (out.julianDate) return true;
  // The era's year counts back from 1 A.D., and a 12-hour clock becomes a
  // 24-hour one once its range is checked.
  if (g.era < 0) out.year = 1 - out.year;
  if (g.ampm) {
    if (!checkRanges(out, true, f)) return false;
    if (out.hour == 12) out.hour = 0;
    if (g.pm) out.hour += 12;
  }
  return true;
}

}  // namespace

// ---- Entry points --------------------------------------------------------------
bool parseTimeString(const std::string& text, ParsedTime& out, std::string& shortMsg,
                     std::string& longMsg) {
  out = ParsedTime();
  Failure f;
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  if (b == e) {
    shortMsg = "SPICE(UNPARSEDTIME)";
    longMsg = "The input time string is blank.";
    return false;
  }
  const std::string s = text.substr(b, e - b);
  int iso = parseIso(s, out);
  bool ok = true;
  if (iso < 0) {
    // A "T" form that matches none of the ISO forms; a stray character gets
    // the more precise message.
    std::vector<Tok> toks;
    if (!tokenize(s, toks, f)) ok = false;
    else ok = unparsed(f, "The input string uses the ISO  \"T\" date/time delimiter but does not "
                          "match any of the accepted ISO formats.");
  } else if (iso == 0) {
    ok = parseGeneral(s, out, f);
  }
  if (ok && !out.julianDate) ok = checkRanges(out, false, f);
  if (!ok) {
    shortMsg = f.shortMsg;
    longMsg = f.longMsg;
    return false;
  }
  return true;
}

bool parseAtDate(const std::string& text, double& out, std::string* why) {
  ParsedTime t;
  std::string s, l;
  if (!parseTimeString(text, t, s, l) || t.julianDate) {
    if (why) *why = l;
    return false;
  }
  long long day = t.dayOfYear ? dayNumberFromJ2000(t.year, 1, t.day)
                              : dayNumberFromJ2000(t.year, t.month, t.day);
  out = double(day) * 86400.0 - 43200.0 + t.hour * 3600.0 + t.minute * 60.0 + t.second;
  return true;
}

}  // namespace spice
