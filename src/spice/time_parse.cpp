#include "spice/time_parse.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace spice {

long long dayNumberFromJ2000(long long y, long long m, long long d) {
  // Carry months outside 1..12 into the year.
  long long m0 = m - 1;
  y += (m0 >= 0 ? m0 / 12 : -((11 - m0) / 12));
  m0 = ((m0 % 12) + 12) % 12;
  long long mm = m0 + 1;
  // Days from civil (Howard Hinnant's algorithm), relative to 1970-01-01.
  y -= mm <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (mm + (mm > 2 ? -3 : 9)) + 2) / 5 + 1 - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long long days1970 = era * 146097 + doe - 719468;
  return days1970 - 10957 + (d - 1);
}

namespace {
int monthFromName(const std::string& w) {
  static const char* kNames[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  if (w.size() < 3) return 0;
  std::string u;
  for (char c : w) u += char(std::toupper(static_cast<unsigned char>(c)));
  for (int i = 0; i < 12; ++i)
    if (u.compare(0, 3, kNames[i]) == 0) return i + 1;
  return 0;
}
}  // namespace

bool parseAtDate(const std::string& text, double& out) {
  // Split into words and numbers.
  std::vector<std::string> toks;
  std::string cur;
  for (size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    // 'T' separates only between digits (ISO), not inside a month name ("OCT").
    const bool isoT = c == 'T' && k > 0 && k + 1 < text.size() && std::isdigit((unsigned char)text[k - 1]) &&
                      std::isdigit((unsigned char)text[k + 1]);
    if (c == '-' || c == '/' || c == ':' || c == ' ' || isoT || c == ',') {
      if (!cur.empty()) toks.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) toks.push_back(cur);
  if (toks.size() < 3) return false;
  long long y = 0, m = 0, d = 0;
  int mon = 0, monAt = -1;
  for (int i = 0; i < 3; ++i)
    if ((mon = monthFromName(toks[i])) != 0) { monAt = i; break; }
  auto num = [](const std::string& s, long long& v) {
    char* e = nullptr;
    v = std::strtoll(s.c_str(), &e, 10);
    return !s.empty() && *e == '\0';
  };
  if (monAt == 1) {  // YYYY-MON-DD or DD-MON-YYYY
    long long a, b;
    if (!num(toks[0], a) || !num(toks[2], b)) return false;
    if (toks[0].size() >= 3) { y = a; d = b; } else { d = a; y = b; }
    m = mon;
  } else if (monAt == 0) {  // MON-DD-YYYY
    if (!num(toks[1], d) || !num(toks[2], y)) return false;
    m = mon;
  } else if (monAt < 0) {  // YYYY-MM-DD
    if (!num(toks[0], y) || !num(toks[1], m) || !num(toks[2], d)) return false;
  } else {
    return false;
  }
  double secs = 0;
  double mult[3] = {3600.0, 60.0, 1.0};
  for (size_t i = 3; i < toks.size() && i < 6; ++i) {
    char* e = nullptr;
    double v = std::strtod(toks[i].c_str(), &e);
    if (*e != '\0') return false;
    secs += v * mult[i - 3];
  }
  if (toks.size() > 6) return false;
  out = double(dayNumberFromJ2000(y, m, d)) * 86400.0 - 43200.0 + secs;
  return true;
}

}  // namespace spice
