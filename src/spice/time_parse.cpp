#include "spice/time_parse.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace spice {

std::string upperCase(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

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


static bool isLeapYear(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysInYear(long long y) { return isLeapYear(y) ? 366 : 365; }
int daysInMonth(long long y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

namespace {

// Years the calendar arithmetic holds exactly (whole days in a double, day
// numbers in a long long); the toolkit's own arithmetic fails far earlier.
const double kMaxYear = 1e8;

const char* const kMonthNames[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                   "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const char* const kWeekdayNames[] = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                                     "THURSDAY", "FRIDAY", "SATURDAY"};
const char* const kMonthsCapitalised[] = {"January", "February", "March",     "April",
                                          "May",     "June",     "July",      "August",
                                          "September", "October", "November", "December"};

// ---- Tokens ------------------------------------------------------------------
// Each token has a class, one character as the toolkit's parser names them:
//   i integer    n decimal number    b blanks    Q quote    [ ] parentheses
//   , - / : .    punctuation          d day-of-year mark ("//" or "::")
//   m month      w weekday            e era (A.D., B.C.)   N A.M. or P.M.
//   s system (UTC, TDB, TDT)          Z time zone (EST.. PDT, or UTC+h:m once
//   O "UTC+"     o "UTC-"             combined)            j "JD"
//   t ISO "T"    z ISO "Z"         x the letters D and E alone (tokens
//                                   the toolkit knows, with no meaning
//                                   in any form)
// Once their meaning is found, numbers are reclassified: Y year, m month,
// D day of month, y day of year, H hour, M minute, S second; '*' marks a
// token to drop.
struct Tok {
  char cls;
  size_t b, e;    // the token's text is s[b, e)
  int value = 0;  // month 1..12, weekday, era (+1 A.D., -1 B.C.), +1 P.M.
};

struct Keyword {
  std::string text;
  char cls;
  int value;
};

// The words of a time string, longest first where one begins another.
const std::vector<Keyword>& keywords() {
  static const std::vector<Keyword> k = [] {
    std::vector<Keyword> v;
    for (int i = 0; i < 12; ++i) {
      const std::string name = kMonthNames[i];
      for (size_t n = name.size(); n >= 3; --n) v.push_back({name.substr(0, n), 'm', i + 1});
    }
    for (int i = 0; i < 7; ++i) {
      const std::string name = kWeekdayNames[i];
      for (size_t n = name.size(); n >= 3; --n) v.push_back({name.substr(0, n), 'w', i});
    }
    const Keyword fixed[] = {
        {"A.D.", 'e', 1}, {"AD", 'e', 1},  {"B.C.", 'e', -1}, {"BC", 'e', -1}, {"A.M.", 'N', 0},
        {"AM", 'N', 0},   {"P.M.", 'N', 1}, {"PM", 'N', 1},  {"UTC+", 'O', 0}, {"UTC-", 'o', 0},
        {"UTC", 's', 0},  {"TDB", 's', 1}, {"TDT", 's', 2},  {"EST", 'Z', -300}, {"EDT", 'Z', -240},
        {"CST", 'Z', -360}, {"CDT", 'Z', -300}, {"MST", 'Z', -420}, {"MDT", 'Z', -360},
        {"PST", 'Z', -480}, {"PDT", 'Z', -420}, {"JD", 'j', 0}, {"T", 't', 0}, {"Z", 'z', 0},
        {"D", 'x', 0},    {"E", 'x', 0},
    };
    for (const Keyword& f : fixed) v.push_back(f);
    return v;
  }();
  return k;
}

// The longest keyword at s[i..] (case ignored), or null.
const Keyword* keywordAt(const std::string& s, size_t i) {
  const Keyword* best = nullptr;
  size_t bestLen = 0;
  for (const Keyword& k : keywords()) {
    const size_t n = k.text.size();
    if (n <= bestLen || i + n > s.size()) continue;
    bool match = true;
    for (size_t j = 0; j < n && match; ++j)
      match = std::toupper(static_cast<unsigned char>(s[i + j])) == k.text[j];
    if (match) {
      best = &k;
      bestLen = n;
    }
  }
  return best;
}

struct Failure {
  std::string shortMsg, longMsg;
};

bool fail(Failure& f, const char* shortMsg, const std::string& longMsg) {
  f.shortMsg = shortMsg;
  f.longMsg = longMsg;
  return false;
}
bool unparsed(Failure& f, const std::string& msg) { return fail(f, "SPICE(UNPARSEDTIME)", msg); }
bool badTime(Failure& f, const std::string& msg) { return fail(f, "SPICE(BADTIMESTRING)", msg); }

std::string fmtE(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*E", digits, v);
  return buf;
}

// The token list of one string and the operations of the toolkit's parser
// on it: combining a run of tokens into one, reclassifying, removing.
class Tokens {
 public:
  explicit Tokens(const std::string& s) : s_(s) {}

  // Cuts the string into tokens; false on a character that starts none.
  bool tokenize(Failure& f) {
    const size_t n = s_.size();
    size_t i = 0;
    while (i < n) {
      const unsigned char c = static_cast<unsigned char>(s_[i]);
      size_t e = i + 1;
      char cls = 0;
      int value = 0;
      if (std::isdigit(c)) {
        while (e < n && std::isdigit(static_cast<unsigned char>(s_[e]))) ++e;
        cls = 'i';
      } else if (c == ' ') {
        while (e < n && s_[e] == ' ') ++e;
        cls = 'b';
      } else if (c == '\t') {
        cls = 'b';
      } else if ((c == '/' || c == ':') && i + 1 < n && s_[i + 1] == char(c)) {
        e = i + 2;
        cls = 'd';
      } else if (c == '(' || c == ')') {
        cls = c == '(' ? '[' : ']';
      } else if (c == '\'') {
        cls = 'Q';
      } else if (c != 0 && std::strchr(",-/:.", c)) {  // (strchr also finds the NUL)
        cls = char(c);
      } else if (const Keyword* k = keywordAt(s_, i)) {
        e = i + k->text.size();
        cls = k->cls;
        value = k->value;
      } else {
        return unparsed(f, "The input string contains an unrecognizable substring beginning at the "
                           "character marked by <" + s_.substr(i, 1) + ">: \"" + marked(i, i + 1) + "\"");
      }
      toks_.push_back(Tok{cls, i, e, value});
      rep_ += cls;
      i = e;
    }
    return true;
  }

  const std::string& rep() const { return rep_; }
  size_t size() const { return toks_.size(); }
  const Tok& operator[](size_t k) const { return toks_[k]; }
  void setClass(size_t k, char cls) {
    toks_[k].cls = cls;
    rep_[k] = cls;
  }
  std::string text(size_t k) const { return s_.substr(toks_[k].b, toks_[k].e - toks_[k].b); }
  double number(size_t k) const { return std::strtod(text(k).c_str(), nullptr); }

  // Combines the first (or last) run of tokens of classes `pat` into one
  // token of class `cls`; false when there is none.
  bool combine(const char* pat, char cls, bool fromRight = false) {
    return combineAt(fromRight ? rep_.rfind(pat) : rep_.find(pat), std::strlen(pat), cls);
  }
  // Combines the `len` tokens from k (k may be npos: false).
  bool combineAt(size_t k, size_t len, char cls) {
    if (k == std::string::npos) return false;
    toks_[k].e = toks_[k + len - 1].e;
    toks_[k].cls = cls;
    toks_[k].value = 0;
    toks_.erase(toks_.begin() + long(k) + 1, toks_.begin() + long(k + len));
    rebuild();
    return true;
  }
  void combineAll(const char* pat, char cls) {
    while (combine(pat, cls)) {
    }
  }

  // Reclassifies the first run of classes `pat` (the last one when `last`)
  // as `to` (same length; '*' drops the token). `anchor` '<' or '>' asks for
  // the run at the start or the end of the list. False when there is none.
  bool substitute(const char* pat, const char* to, char anchor = 0, bool last = false) {
    const size_t len = std::strlen(pat);
    size_t k = std::string::npos;
    if (anchor == '<') k = rep_.compare(0, len, pat) == 0 ? 0 : std::string::npos;
    else if (anchor == '>')
      k = rep_.size() >= len && rep_.compare(rep_.size() - len, len, pat) == 0 ? rep_.size() - len
                                                                                 : std::string::npos;
    else k = last ? rep_.rfind(pat) : rep_.find(pat);
    if (k == std::string::npos) return false;
    for (size_t j = 0; j < len; ++j) toks_[k + j].cls = to[j];
    remove('*');
    return true;
  }
  void substituteAll(const char* pat, const char* to) {
    while (substitute(pat, to)) {
    }
  }

  void dropLast() {
    toks_.pop_back();
    rep_.pop_back();
  }
  void remove(char cls) {
    size_t w = 0;
    for (size_t r = 0; r < toks_.size(); ++r)
      if (toks_[r].cls != cls) toks_[w++] = toks_[r];
    toks_.resize(w);
    rebuild();
  }

  // The string with the text of token k (or of [b, e)) marked "<...>".
  std::string marked(size_t b, size_t e) const {
    return s_.substr(0, b) + "<" + s_.substr(b, e - b) + ">" + s_.substr(e);
  }
  std::string markedTok(size_t k) const { return marked(toks_[k].b, toks_[k].e); }
  const std::string& source() const { return s_; }

 private:
  void rebuild() {
    rep_.clear();
    for (const Tok& t : toks_) rep_ += t.cls;
  }
  const std::string& s_;
  std::vector<Tok> toks_;
  std::string rep_;
};

// ---- Patterns ----------------------------------------------------------------
// Token lists recognised at once and the meaning of their numbers and month
// (the other tokens are punctuation): Y year, m month, D day of month, y day
// of year, H hour, M minute, S second.
struct Pattern {
  const char* rep;
  const char* meaning;
};

// The ISO forms (a string with the "T" must be one of them).
const Pattern kIsoPatterns[] = {
    {"Y-i-it", "YmD"},   {"Y-i-iti", "YmDH"},   {"Y-i-iti:i", "YmDHM"}, {"Y-i-iti:i:i", "YmDHMS"},
    {"Y-i-iti:i:n", "YmDHMS"}, {"Y-i-iti:n", "YmDHM"}, {"Y-i-itn", "YmDH"}, {"Y-it", "Yy"},
    {"Y-iti", "YyH"},    {"Y-iti:i", "YyHM"},   {"Y-iti:i:i", "YyHMS"}, {"Y-iti:i:n", "YyHMS"},
    {"Y-iti:n", "YyHM"}, {"Y-itn", "YyH"},      {"i-i-it", "YmD"},      {"i-i-iti", "YmDH"},
    {"i-i-iti:i", "YmDHM"}, {"i-i-iti:i:i", "YmDHMS"}, {"i-i-iti:i:n", "YmDHMS"},
    {"i-i-iti:n", "YmDHM"}, {"i-i-itn", "YmDH"}, {"i-it", "Yy"}, {"i-iti", "YyH"},
    {"i-iti:i", "YyHM"}, {"i-iti:i:i", "YyHMS"}, {"i-iti:i:n", "YyHMS"}, {"i-iti:n", "YyHM"},
    {"i-itn", "YyH"},
};

// The calendar and day-of-year forms recognised at once.
const Pattern kBuiltinPatterns[] = {
    {"Y-i-it", "YmD"}, {"Y-i-iti", "YmDH"}, {"Y-i-iti:i", "YmDHM"}, {"Y-i-iti:i:i", "YmDHMS"},
    {"Y-i-iti:i:n", "YmDHMS"}, {"Y-i-iti:n", "YmDHM"}, {"Y-i-itn", "YmDH"}, {"Y-i/", "Yy"},
    {"Y-i/i:i", "YyHM"}, {"Y-i/i:i:i", "YyHMS"}, {"Y-i/i:i:n", "YyHMS"}, {"Y-i/i:n", "YyHM"},
    {"Y-id", "Yy"}, {"Y-idi:i", "YyHM"}, {"Y-idi:i:i", "YyHMS"}, {"Y-idi:i:n", "YyHMS"},
    {"Y-idi:n", "YyHM"}, {"Y-it", "Yy"}, {"Y-iti", "YyH"}, {"Y-iti:i", "YyHM"},
    {"Y-iti:i:i", "YyHMS"}, {"Y-iti:i:n", "YyHMS"}, {"Y-iti:n", "YyHM"}, {"Y-itn", "YyH"},
    {"Yid", "Yy"}, {"Yidi:i", "YyHM"}, {"Yidi:i:i", "YyHMS"}, {"Yidi:i:n", "YyHMS"},
    {"Yidi:n", "YyHM"}, {"Yii", "YmD"}, {"Yiii", "YmDH"}, {"Yiii:i", "YmDHM"},
    {"Yiii:i:i", "YmDHMS"}, {"Yiii:i:n", "YmDHMS"}, {"Yiii:n", "YmDHM"}, {"Yiiii", "YmDHM"},
    {"Yiiiii", "YmDHMS"}, {"Yiiiin", "YmDHMS"}, {"Yiiin", "YmDHM"}, {"Yiin", "YmDH"},
    {"Yim", "YDm"}, {"Yimi", "YDmH"}, {"Yimi:i", "YDmHM"}, {"Yimi:i:i", "YDmHMS"},
    {"Yimi:i:n", "YDmHMS"}, {"Yimi:n", "YDmHM"}, {"Yimn", "YDmH"}, {"Yin", "YmD"},
    {"Ymi", "YmD"}, {"Ymii", "YmDH"}, {"Ymii:i", "YmDHM"}, {"Ymii:i:i", "YmDHMS"},
    {"Ymii:i:n", "YmDHMS"}, {"Ymii:n", "YmDHM"}, {"Ymin", "YmDH"}, {"Ymn", "YmD"},
    {"Ynm", "YDm"}, {"i-Y/", "yY"}, {"i-Y/i:i", "yYHM"}, {"i-Y/i:i:i", "yYHMS"},
    {"i-Y/i:i:n", "yYHMS"}, {"i-Y/i:n", "yYHM"}, {"i-Yd", "yY"}, {"i-Ydi:i", "yYHM"},
    {"i-Ydi:i:i", "yYHMS"}, {"i-Ydi:i:n", "yYHMS"}, {"i-Ydi:n", "yYHM"}, {"i-i-Y", "mDY"},
    {"i-i-Yi:i", "mDYHM"}, {"i-i-Yi:i:i", "mDYHMS"}, {"i-i-Yi:i:n", "mDYHMS"},
    {"i-i-Yi:n", "mDYHM"}, {"i-i-it", "YmD"}, {"i-i-iti", "YmDH"}, {"i-i-iti:i", "YmDHM"},
    {"i-i-iti:i:i", "YmDHMS"}, {"i-i-iti:i:n", "YmDHMS"}, {"i-i-iti:n", "YmDHM"},
    {"i-i-itn", "YmDH"}, {"i-i/i:i", "YyHM"}, {"i-i/i:i:i", "YyHMS"}, {"i-i/i:i:n", "YyHMS"},
    {"i-i/i:n", "YyHM"}, {"i-idi:i", "YyHM"}, {"i-idi:i:i", "YyHMS"}, {"i-idi:i:n", "YyHMS"},
    {"i-idi:n", "YyHM"}, {"i-it", "Yy"}, {"i-iti", "YyH"}, {"i-iti:i", "YyHM"},
    {"i-iti:i:i", "YyHMS"}, {"i-iti:i:n", "YyHMS"}, {"i-iti:n", "YyHM"}, {"i-itn", "YyH"},
    {"i/i/Y", "mDY"}, {"i/i/Y/i:n", "mDYHM"}, {"i/i/Yi:i", "mDYHM"}, {"i/i/Yi:i:i", "mDYHMS"},
    {"i/i/Yi:i:n", "mDYHMS"}, {"i/i/i", "mDY"}, {"i/i/ii:i", "mDYHM"}, {"i/i/ii:i:i", "mDYHMS"},
    {"i/i/ii:i:n", "mDYHMS"}, {"i/i/ii:n", "mDYHM"}, {"i:i:ii-i-Y", "HMSmDY"},
    {"i:i:ii/i/Y", "HMSmDY"}, {"i:i:ii/i/i", "HMSmDY"}, {"i:i:iimY", "HMSDmY"},
    {"i:i:imiY", "HMSmDY"}, {"i:i:ni-i-Y", "HMSmDY"}, {"i:i:ni/i/Y", "HMSmDY"},
    {"i:i:ni/i/i", "HMSmDY"}, {"i:i:nimY", "HMSDmY"}, {"i:i:nmiY", "HMSmDY"},
    {"i:ii-i-Y", "HMmDY"}, {"i:ii/i/Y", "HMmDY"}, {"i:ii/i/i", "HMmDY"}, {"i:iimY", "HMDmY"},
    {"i:imiY", "HMmDY"}, {"i:ni-i-Y", "HMmDY"}, {"i:ni/i/Y", "HMmDY"}, {"i:ni/i/i", "HMmDY"},
    {"i:nimY", "HMDmY"}, {"i:nmiY", "HMmDY"}, {"iYd", "yY"}, {"iYdi:i", "yYHM"},
    {"iYdi:i:i", "yYHMS"}, {"iYdi:i:n", "yYHMS"}, {"iYdi:n", "yYHM"}, {"iiY", "mDY"},
    {"iiYi", "mDYH"}, {"iiYi:i", "mDYHM"}, {"iiYi:i:i", "mDYHMS"}, {"iiYi:i:n", "mDYHMS"},
    {"iiYi:n", "mDYHM"}, {"iiYn", "mDYH"}, {"iid", "Yy"}, {"iidi:i", "YyHM"},
    {"iidi:i:i", "YyHMS"}, {"iidi:i:n", "YyHMS"}, {"iidi:n", "YyHM"}, {"iim", "YDm"},
    {"iimi", "YDmH"}, {"iimi:i", "YDmHM"}, {"iimi:i:i", "YDmHMS"}, {"iimi:i:n", "YDmHMS"},
    {"iimi:n", "YDmHM"}, {"iimii", "YDmHM"}, {"iimiii", "YDmHMS"}, {"iimiin", "YDmHMS"},
    {"iimin", "YDmHM"}, {"iimn", "YDmH"}, {"imY", "DmY"}, {"imYi", "DmYH"}, {"imYi:i", "DmYHM"},
    {"imYi:i:i", "DmYHMS"}, {"imYi:i:n", "DmYHMS"}, {"imYi:n", "DmYHM"}, {"imYn", "DmYH"},
    {"imi", "YmD"}, {"imi:i:iY", "DmHMSY"}, {"imi:i:nY", "DmHMSY"}, {"imi:iY", "DmHMY"},
    {"imi:nY", "DmHMY"}, {"imii", "YmDH"}, {"imii:i", "YmDHM"}, {"imii:i:i", "YmDHMS"},
    {"imii:i:n", "YmDHMS"}, {"imii:n", "YmDHM"}, {"imiii", "YmDHM"}, {"imiiii", "YmDHMS"},
    {"imiiin", "YmDHMS"}, {"imiin", "YmDHM"}, {"imin", "YmDH"}, {"imn", "YmD"}, {"inY", "mDY"},
    {"inm", "YDm"}, {"miY", "mDY"}, {"miYi", "mDYH"}, {"miYi:i", "mDYHM"},
    {"miYi:i:i", "mDYHMS"}, {"miYi:i:n", "mDYHMS"}, {"miYi:n", "mDYHM"}, {"miYn", "mDYH"},
    {"mii", "mDY"}, {"mii:i:iY", "mDHMSY"}, {"mii:i:nY", "mDHMSY"}, {"mii:iY", "mDHMY"},
    {"mii:nY", "mDHMY"}, {"miii", "mDYH"}, {"miii:i", "mDYHM"}, {"miii:i:i", "mDYHMS"},
    {"miii:i:n", "mDYHMS"}, {"miii:n", "mDYHM"}, {"miiii", "mDYHM"}, {"miiiii", "mDYHMS"},
    {"miiiin", "mDYHMS"}, {"miiin", "mDYHM"}, {"miin", "mDYH"}, {"mnY", "mDY"}, {"mni", "mDY"},
    {"nmY", "DmY"},
};

template <size_t N>
const char* meaningOf(const Pattern (&table)[N], const std::string& rep) {
  for (const Pattern& p : table)
    if (rep == p.rep) return p.meaning;
  return nullptr;
}

bool isNumberClass(char c) { return c == 'i' || c == 'n' || c == 'Y' || c == 'm'; }

// What the toolkit calls each kind of token in its diagnostics.
const char* tokenName(char cls) {
  switch (cls) {
    case 'Q': return "\"Year Abbreviation Mark\"";
    case '[': return "Left Parenthesis";
    case ']': return "Right Parenthesis";
    case ',': return "comma";
    case '.': return "period";
    case '-': return "dash";
    case '/': return "slash";
    case ':': return "colon";
    case 'd': return "Day-of-Year indicator";
    case 'e': return "Era";
    case 'N': return "AM/PM indicator";
    case 'Z': case 'O': case 'o': return "Time-Zone indicator";
    case 's': return "Time System specification";
    case 'j': return "Julian Date indicator";
    case 'm': return "Month";
    case 'w': return "Weekday";
    case 't': return "ISO Time Separator";
    default: return "substring";
  }
}

// The diagnostic for a token that should not be there: the toolkit calls a
// parenthesis or a "UTC+"/"UTC-" without its offset unresolved, other tokens
// unexpected.
bool strayToken(const Tokens& t, size_t k, Failure& f, bool unexpected = false) {
  const char c = t[k].cls;
  if (!unexpected && (c == '[' || c == ']' || c == 'O' || c == 'o'))
    return unparsed(f, "The substring \"" + t.text(k) + "\" could not be resolved in the input string: '" +
                           t.markedTok(k) + "'");
  return unparsed(f, std::string("An unexpected ") + tokenName(c) + " (\"" + t.text(k) +
                         "\") was encountered in the time string: " + t.markedTok(k));
}

// The diagnostic for tokens left without a meaning: a parenthesis or a
// "UTC+"/"UTC-" without its offset first (the first one), else the last of
// the numbers, day-of-year marks, quotes, ISO "Z"s and lone D and E left.
bool leftover(const Tokens& t, Failure& f) {
  const std::string& r = t.rep();
  const Tokens& tt = t;
  const size_t unresolved = r.find_first_of("[]Oo");
  if (unresolved != std::string::npos) return strayToken(t, unresolved, f);
  const size_t last = r.find_last_of("indQzx");
  if (last != std::string::npos && !std::strchr("in", r[last])) return strayToken(t, last, f);
  const size_t k = r.find_last_of("in");
  if (k != std::string::npos) {
    if (r[k] == 'i')
      return unparsed(f, "The meaning of the integer <" + tt.text(k) + "> could not be determined: ' " +
                             tt.markedTok(k) + "'");
    return unparsed(f, "The meaning of the decimal number <" + tt.text(k) +
                           "> could not be determined: " + tt.markedTok(k));
  }
  for (size_t k = 0; k < r.size(); ++k)
    if (!std::strchr("YmDyHMS", r[k]))
      return unparsed(f, std::string("An unexpected ") + tokenName(r[k]) + " (\"" + tt.text(k) +
                             "\") was encountered in the time string: " + tt.markedTok(k));
  return true;
}

// ---- From tokens to fields ---------------------------------------------------
// What the parse found: the numbers of each meaning with the modifiers.
struct Found {
  bool jd = false;
  double jdValue = 0;
  int system = -1;  // -1 none, 0 UTC, 1 TDB, 2 TDT
  int era = 0;      // +1 A.D., -1 B.C.
  int ampm = -1;    // -1 none, 0 A.M., 1 P.M.
  bool zone = false;
  std::string zoneText;
  int zoneMinutes = 0;
  bool quotedYear = false;
  bool have[7] = {};  // Y m D y H M S
  double v[7] = {};
  size_t tok[7] = {};  // the token each was read from
};
const char kMeanings[] = "YmDyHMS";
enum { kY, kMonth, kDay, kDoy, kHour, kMinute, kSecond };

// Assigns the meanings `meaning` to the numbers and month of the token list
// in order (punctuation skipped); a meaning given twice is an error.
bool assign(Tokens& t, const char* meaning, Found& out, Failure& f) {
  size_t m = 0;
  for (size_t k = 0; k < t.size(); ++k) {
    const char c = t[k].cls;
    // (strchr finds a class of 0 at the list's terminating 0: no meaning.)
    const char* what = meaning || !c ? nullptr : std::strchr(kMeanings, c);
    if (meaning) {
      if (!isNumberClass(c)) continue;
      if (!meaning[m]) return unparsed(f, "The time string has more numbers than its form.");
      what = std::strchr(kMeanings, meaning[m++]);
    }
    if (!what) continue;
    const int slot = int(what - kMeanings);
    if (out.have[slot]) {
      static const char* kNames[] = {"calendar year", "month", "day of month", "day of year",
                                     "hour", "minute", "second"};
      const Tok& first = t[out.tok[slot]];
      const std::string text = t.source();
      return unparsed(f, std::string("Two substrings indicating a ") + kNames[slot] +
                             " were identified in the input time string <" + t.text(k) + "> and <" +
                             t.text(out.tok[slot]) + ">: \" " + text.substr(0, first.b) + "<" +
                             text.substr(first.b, first.e - first.b) + ">" +
                             text.substr(first.e, t[k].b - first.e) + "<" +
                             text.substr(t[k].b, t[k].e - t[k].b) + ">" + text.substr(t[k].e) + "\"");
    }
    out.have[slot] = true;
    out.tok[slot] = k;
    out.v[slot] = c == 'm' && t[k].value > 0 ? double(t[k].value) : t.number(k);
  }
  return true;
}

// Notes and removes the first modifier token of class `cls` (one left
// behind is a duplicate, diagnosed later).
void noteModifier(Tokens& t, char cls, Found& out) {
  for (size_t k = 0; k < t.size(); ++k) {
    if (t[k].cls != cls) continue;
    switch (cls) {
      case 'e': out.era = t[k].value; break;
      case 'N': out.ampm = t[k].value; break;
      case 's': out.system = t[k].value; break;
      case 'Z':
        out.zone = true;
        out.zoneText = t.text(k);
        out.zoneMinutes = t[k].value;
        break;
      default: break;
    }
    t.setClass(k, '*');
    t.remove('*');
    return;
  }
}

// A modifier given twice: the second one named.
bool duplicateModifier(const Tokens& t, Failure& f) {
  const size_t k = t.rep().find_first_of("ewNZs");
  if (k == std::string::npos) return true;
  return unparsed(f, "The substring \"" + t.text(k) + "\" is a duplicate modifier of the input string: '" +
                         t.markedTok(k) + "'");
}

// The Julian date forms: one number with "JD" and perhaps a time system.
bool parseJulian(Tokens& t, Found& out, Failure& f) {
  t.substituteAll("[s]", "*s*");
  t.substituteAll("[j]", "*j*");
  if (t.rep().find('n') == std::string::npos) {
    const size_t k = t.rep().find('i');
    if (k == std::string::npos)
      return unparsed(f, "No numeric components were supplied in the time string.");
    t.setClass(k, 'n');
  }
  t.combine("-n", 'n');
  Found dummy;
  noteModifier(t, 'j', dummy);
  noteModifier(t, 's', out);
  if (t.rep() != "n") {
    // The last token that is not the number.
    const size_t first = t.rep().find('n');
    for (size_t k = t.size(); k-- > 0;) {
      if (k == first) continue;
      if (t[k].cls == 'i')
        return unparsed(f, "The meaning of the integer <" + t.text(k) + "> could not be determined: ' " +
                               t.markedTok(k) + "'");
      return unparsed(f, std::string("An unexpected ") + tokenName(t[k].cls) + " (\"" + t.text(k) +
                             "\") was encountered in the time string: " + t.markedTok(k));
    }
    return unparsed(f, "A Julian date must be a single number.");
  }
  out.jd = true;
  out.jdValue = t.number(0);
  return true;
}

// The last-resort rules for a calendar string that matched no pattern.
bool lastResort(Tokens& t, Found& out, Failure& f) {
  t.remove('-');
  t.remove('/');
  if (const char* m = meaningOf(kBuiltinPatterns, t.rep())) return assign(t, m, out, f);
  static const Pattern kClock[] = {{"i:i:i:n", "D*H*M*S"}, {"i:i:i:i", "D*H*M*S"},
                                   {"i:i:n", "H*M*S"},     {"i:i:i", "H*M*S"},
                                   {"i:n", "H*M"},         {"i:i", "H*M"}};
  for (const Pattern& p : kClock) t.substitute(p.rep, p.meaning, 0, true);
  t.remove(':');
  struct Rule {
    const char* pat;
    const char* to;
    char anchor;
  };
  static const Rule kRules[] = {
      {"miiH", "mDYH", '<'}, {"mi", "mD", '<'}, {"Siim", "SYDm", '>'}, {"im", "Dm", '>'},
      {"miY", "mDY", '>'},   {"Ymi", "YmD", 0}, {"Smi", "SmD", 0},     {"Mmi", "MmD", 0},
      {"imY", "DmY", 0},     {"imH", "DmH", 0}, {"Yid", "Yy*", 0},     {"iYd", "yY*", 0},
      {"Ydi", "Y*y", 0},
  };
  for (const Rule& r : kRules) t.substitute(r.pat, r.to, r.anchor, false);
  if (!leftover(t, f)) return false;
  return assign(t, nullptr, out, f);
}

// The calendar forms: ISO, the patterns, then the last-resort rules.
bool parseCalendar(Tokens& t, Found& out, Failure& f) {
  for (size_t k = 0; k < t.size(); ++k)
    if (t[k].cls == 'i' && t.number(k) >= 1000.0) t.setClass(k, 'Y');
  if (t.rep().find('t') != std::string::npos) {
    // An ISO time with its seconds ends at its "Z": whatever follows is
    // unexpected (the last such token named). A "Z" ends the others only
    // at the end of the string.
    for (const char* end : {"i:i:iz", "i:i:nz"}) {
      const size_t k = t.rep().find(end);
      if (k != std::string::npos && k + 6 < t.size()) return strayToken(t, t.size() - 1, f, true);
    }
    if (t.rep().back() == 'z') t.dropLast();
    const char* m = meaningOf(kIsoPatterns, t.rep());
    if (!m)
      return unparsed(f, "The input string uses the ISO  \"T\" date/time delimiter but does not "
                         "match any of the accepted ISO formats.");
    return assign(t, m, out, f);
  }
  // A quote before one or two digits marks an abbreviated year.
  for (size_t k = 0; k + 1 < t.size(); ++k) {
    if (t[k].cls == 'Q' && t[k + 1].cls == 'i' && t[k + 1].e - t[k + 1].b <= 2) {
      t.setClass(k, '*');
      t.setClass(k + 1, 'Y');
      out.quotedYear = true;
    }
  }
  t.remove('*');
  for (const char* p : {"[e]", "[w]", "[N]", "[Z]", "[s]"}) {
    const char to[] = {'*', p[1], '*', 0};
    t.substituteAll(p, to);
  }
  t.substituteAll("ie", "Ye");
  for (char c : {'e', 'w', 'N', 'Z', 's'}) noteModifier(t, c, out);
  const std::string& r = t.rep();
  if (r.find_first_of("inY") == std::string::npos) {
    const size_t k = r.find_first_not_of("m,-/.:");
    if (k != std::string::npos) return strayToken(t, k, f);
    return unparsed(f, "No numeric components were supplied in the time string.");
  }
  // Delimiters never stand side by side, nor at either end (the first
  // delimiter of the kind found at an end is named).
  for (size_t k = 0; k + 1 < r.size(); ++k)
    if (std::strchr(",-/.d:", r[k]) && std::strchr(",-/.d:", r[k + 1])) {
      const std::string pair = t.source().substr(t[k].b, t[k + 1].e - t[k].b);
      return unparsed(f, "There are two successive delimiters <" + pair +
                             "> in the input string.  This is an ambiguous input. '" +
                             t.marked(t[k].b, t[k + 1].e) + "'");
    }
  for (size_t k : {size_t(0), r.size() - 1})
    if (std::strchr(",-/.", r[k])) {
      const size_t first = r.find(r[k]);
      return unparsed(f, std::string("An unexpected delimiter ('") + r[k] +
                             "') was encountered in the input string. '" + t.markedTok(first) + "'");
    }
  t.remove(',');
  if (const char* m = meaningOf(kBuiltinPatterns, t.rep())) return assign(t, m, out, f);
  if (!duplicateModifier(t, f)) return false;
  return lastResort(t, out, f);
}

// Tokens, their first combinations and the parse of either form.
bool parseTokens(const std::string& s, Found& out, Failure& f) {
  Tokens t(s);
  if (!t.tokenize(f)) return false;
  // Time zone offsets, names with a period, the one decimal number, blanks.
  // (the offset of a "UTC+h:m" zone is read from its text later)
  // Only the first "UTC+" and the first "UTC-" take their offset.
  for (char c : {'O', 'o'}) {
    const size_t k = t.rep().find(c);
    if (k == std::string::npos) continue;
    if (t.rep().compare(k + 1, 3, "i:i") == 0) t.combineAt(k, 4, 'Z');
    else if (t.rep().compare(k + 1, 1, "i") == 0) t.combineAt(k, 2, 'Z');
  }
  t.combineAll("m.", 'm');
  t.combineAll("w.", 'w');
  if (!t.combine("i.i", 'n', true)) t.combine("i.", 'n', true);
  t.remove('b');
  if (t.size() == 0) return unparsed(f, "The input time string is blank.");
  if (t.rep().find('j') != std::string::npos) return parseJulian(t, out, f);
  return parseCalendar(t, out, f);
}

// Reads "UTC+h[:m]" of a zone token into minutes east of Greenwich: the
// hours must not pass 12; minutes of 60 or more are ignored (as the toolkit
// reads them).
bool zoneOffset(Found& out, Failure& f) {
  const std::string& z = out.zoneText;
  if (z.size() < 4 || std::toupper(static_cast<unsigned char>(z[0])) != 'U') return true;  // EST ...
  const int sign = z[3] == '+' ? 1 : -1;
  const size_t colon = z.find(':');
  const std::string hours = z.substr(4, colon == std::string::npos ? std::string::npos : colon - 4);
  const double h = std::strtod(hours.c_str(), nullptr);
  const double m = colon == std::string::npos ? 0.0 : std::strtod(z.c_str() + colon + 1, nullptr);
  if (h > 12.0) return fail(f, "SPICE(TIMEZONEERROR)", z + " is not a legitimate time zone specification.");
  out.zoneMinutes = sign * int(h * 60.0 + (m < 60.0 ? m : 0.0));
  return true;
}

const char* const kSystemNames[] = {"UTC", "TDB", "TDT"};

// The date and time components a calendar string must give together: a
// year; a month with its day, or a day of year; an hour before a minute and
// a minute before a second.
bool componentsComplete(const std::string& s, const Found& in, Failure& f) {
  if (!in.have[kY])
    return unparsed(f, "The input string \"" + s + "\" gives no year: a time of day alone or a "
                       "date without its year names no date.");
  if (!in.have[kMonth] && !in.have[kDoy])
    return unparsed(f, "Neither a month nor day of year could be identified in the input time "
                       "string: \"" + s + "\"");
  if (in.have[kMonth] && !in.have[kDay] && !in.have[kDoy])
    return unparsed(f, "A month was identified in the time string \"" + s +
                           "\", but a day of month could not be identified.");
  if (in.have[kDoy] ? (in.have[kMonth] || in.have[kDay]) : !(in.have[kMonth] && in.have[kDay]))
    return unparsed(f, "The input string \"" + s + "\" does not give both a month and a day, or "
                       "a day of year.");
  if ((in.have[kMinute] && !in.have[kHour]) || (in.have[kSecond] && !in.have[kMinute]))
    return unparsed(f, "The input string \"" + s + "\" gives a time of day without its hour or minute.");
  return true;
}

// A zone as the toolkit names it: "UTC+h:m" as written, a named zone by its
// offset in hours ("UTC-5" for CDT).
std::string zoneName(const Found& in) {
  if (in.zoneText.size() >= 4 && std::toupper(static_cast<unsigned char>(in.zoneText[0])) == 'U')
    return in.zoneText;
  return std::string("UTC") + (in.zoneMinutes < 0 ? "-" : "+") + std::to_string(std::abs(in.zoneMinutes) / 60);
}

bool isLastMinuteOfHalfYear(long long day) {
  // day: days from 2000-01-01; true on June 30 and December 31.
  const Civil c = civilFromDay(day);
  return (c.month == 6 && c.day == 30) || (c.month == 12 && c.day == 31);
}

// The range checks of a parsed calendar time, in the toolkit's order, and
// its conversion to checked fields.
bool checkedFields(const std::string& s, Found& in, ParsedTime& out, Failure& f) {
  if (!componentsComplete(s, in, f)) return false;
  if (in.system >= 0 && in.zone)
    return fail(f, "SPICE(TIMECONFLICT)",
                std::string("Both a time system and time zone have been specified in the input "
                            "string (") + kSystemNames[in.system] + " and " + upperCase(in.zoneText) +
                    "). These are inconsistent. A time zone is a fixed offset from UTC.");
  if (in.zone && !zoneOffset(in, f)) return false;
  double year = in.v[kY];
  if (in.era == 0 && year < 100.0) year += year < 69.0 ? 2000.0 : 1900.0;
  if (in.era < 0) year = 1.0 - year;
  if (!(std::fabs(year) <= kMaxYear))
    return badTime(f, "The year " + fmtE(year, 7) + " is beyond the years this toolkit converts "
                      "(up to 100000000 A.D. and B.C.).");
  out.year = (long long)year;
  if (in.have[kMonth]) {
    const double m = in.v[kMonth];
    if (!(m >= 1.0 && m <= 12.0) || m != std::floor(m)) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.0f", m);
      return badTime(f, std::string("The month specified was ") + (m < 1e15 ? buf : fmtE(m, 1)) +
                            ".  The month must be an integer in the range from 1 to 12 (inclusive).");
    }
    out.month = int(m);
    const double d = in.v[kDay];
    const int n = daysInMonth(out.year, out.month);
    const char* name = kMonthsCapitalised[out.month - 1];
    if (!(d >= 1.0 && d < n + 1.0))
      return badTime(f, std::string("The day of the month specified for the month of ") + name +
                            " was " + fmtE(d, 2) + ".  For " + name +
                            " the day must be at least 1.0D0 and less than " + fmtE(n + 1, 1) + ".");
    out.day = (long long)d;  // a fraction of a day is dropped
  } else {
    const double d = in.v[kDoy];
    const int n = daysInYear(out.year);
    if (!(d >= 1.0 && d < n + 1.0))
      return badTime(f, "Day " + fmtE(d, 7) + " has been specified for the year " +
                            std::to_string(in.era == 0 ? (long long)in.v[kY] : out.year) +
                            ". The correct range for the day of year for this year is from 1 to " +
                            std::to_string(n) + ".");
    out.dayOfYear = true;
    out.day = (long long)d;
  }
  double h = in.v[kHour], mi = in.v[kMinute], sec = in.v[kSecond];
  if (in.ampm >= 0) {
    if (!(h >= 1.0 && h < 13.0))
      return badTime(f, "The hours component of the time specified was " + fmtE(h, 1) +
                            ". When either A.M. or P.M. is specified with the time the hours "
                            "component must be at least 1.0D0 and less than 13.0D0.");
  } else if (!(h >= 0.0 && h < 24.0)) {
    return badTime(f, "The hours component of the time specified was " + fmtE(h, 1) +
                          ".  The hours component must be greater than or equal to 0.0D0 and "
                          "less than 24.0D0.");
  }
  if (!(mi >= 0.0 && mi < 60.0))
    return badTime(f, "The minutes component of the time specified was " + fmtE(mi, 1) +
                          ". This value must be greater than or equal to 0.0 and less than 60.0.");
  if (in.ampm >= 0) {
    if (h >= 12.0) h -= 12.0;
    if (in.ampm == 1) h += 12.0;
  }
  const long long day = out.dayOfYear ? dayNumberFromJ2000(out.year, 1, out.day)
                                      : dayNumberFromJ2000(out.year, out.month, out.day);
  // Seconds up to 61 in the minute a leap second may end: 23:59 of June 30
  // or December 31 in UTC, or that minute's local time in a zone.
  bool leapMinute = false;
  if (h == std::floor(h) && mi == std::floor(mi)) {
    const long long utcMinute = day * 1440 + (long long)h * 60 + (long long)mi - in.zoneMinutes;
    const long long utcDay = utcMinute >= 0 ? utcMinute / 1440 : -((1439 - utcMinute) / 1440);
    leapMinute = utcMinute - utcDay * 1440 == 1439 && isLastMinuteOfHalfYear(utcDay);
  }
  if (!(sec >= 0.0 && sec < (leapMinute || in.zone ? 61.0 : 60.0)))
    return badTime(f, "The seconds component of time must be at least 0.0D0 and less than 60.0D0 "
                      "(61.0D0 during the last minute of June 30 and December 31). The value "
                      "supplied was " + fmtE(sec, 7) + ".");
  if (in.zone && sec >= 60.0 && !leapMinute) {
    // The local time of 23:59:59 UTC, on the day's last or next day.
    const int local = 1439 + in.zoneMinutes;
    const int hhmm = ((local % 1440) + 1440) % 1440;
    char when[16];
    std::snprintf(when, sizeof when, "%02d:%02d:59", hhmm / 60, hhmm % 60);
    return badTime(f, "The seconds component of '" + s + "' is out of range. In the specified time zone  (" +
                          zoneName(in) + ") leapseconds can occur during the year " + std::to_string(out.year) +
                          " only in the second that immediately follows the time " + when + " on  " +
                          (local >= 1440 ? "July 1 and January 1." : "June 30 and December 31."));
  }
  if (in.zone) {
    // In a zone the fraction of an hour becomes minutes, and a fraction of
    // a minute is dropped.
    if (h != std::floor(h)) {
      mi = (h - std::floor(h)) * 60.0;
      h = std::floor(h);
    }
    mi = std::floor(mi);
  }
  out.hour = h;
  out.minute = mi;
  out.second = sec;
  out.zoneMinutes = in.zoneMinutes;
  out.system = in.system == 1 ? ParsedTime::System::TDB
               : in.system == 2 ? ParsedTime::System::TDT
                                : ParsedTime::System::UTC;
  return true;
}

}  // namespace

// ---- Entry points --------------------------------------------------------------
namespace {
// The text as the toolkit sees it: the blanks that end it are no part of it
// (nor of the messages that quote it).
std::string withoutTrailingBlanks(const std::string& text) {
  size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return text.substr(0, n);
}
}  // namespace

bool parseTimeString(const std::string& input, ParsedTime& out, std::string& shortMsg,
                     std::string& longMsg) {
  out = ParsedTime();
  const std::string text = withoutTrailingBlanks(input);
  Failure f;
  Found found;
  bool ok = parseTokens(text, found, f);
  if (ok && found.jd) {
    out.julianDate = true;
    out.jd = found.jdValue;
    out.system = found.system == 1 ? ParsedTime::System::TDB
                 : found.system == 2 ? ParsedTime::System::TDT
                                     : ParsedTime::System::UTC;
  } else if (ok) {
    ok = checkedFields(text, found, out, f);
  }
  if (!ok) {
    shortMsg = f.shortMsg;
    longMsg = f.longMsg;
    return false;
  }
  return true;
}

bool parseAtDate(const std::string& input, double& out, std::string* why) {
  const std::string text = withoutTrailingBlanks(input);
  Found in;
  Failure f;
  auto refuse = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  if (!parseTokens(text, in, f)) return refuse(f.longMsg);
  // These dates are on the formal TDB calendar: no other system, no zone
  // and no 12-hour clock.
  if (in.system >= 0)
    return refuse(std::string("TPARSE does not support the specification of a time system in a "
                              "string.  The time system ") +
                  kSystemNames[in.system] + " was specified.");
  if (in.zone)
    return refuse("TPARSE does not support the specification of a time zone in a string.  The "
                  "time zone '" + upperCase(in.zoneText) + "' was specified.");
  if (in.ampm >= 0) return refuse("TPARSE does not support the AM/PM conventions for time strings.");
  if (in.jd) {
    out = (in.jdValue - 2451545.0) * 86400.0;
    return std::isfinite(out) ? true : refuse("The Julian date is not a finite number.");
  }
  if (!componentsComplete(text, in, f)) return refuse(f.longMsg);
  double year = in.v[kY];
  if (in.era == 0 && year < 100.0) year += year < 69.0 ? 2000.0 : 1900.0;
  if (in.era < 0) year = 1.0 - year;
  const double month = in.have[kMonth] ? in.v[kMonth] : 1.0;
  const double day = in.have[kDoy] ? in.v[kDoy] : in.v[kDay];
  if (!(std::fabs(year) <= kMaxYear) || !(std::fabs(month) <= 1e6) || !(std::fabs(day) <= 1e9))
    return refuse("The date \"" + text + "\" lies beyond the years this toolkit converts.");
  const double h = in.v[kHour];
  const long long dn = dayNumberFromJ2000((long long)year, (long long)month, (long long)day);
  out = double(dn) * 86400.0 - 43200.0 + h * 3600.0 + in.v[kMinute] * 60.0 + in.v[kSecond];
  return std::isfinite(out) ? true : refuse("The time of day is not a finite number.");
}

}  // namespace spice
