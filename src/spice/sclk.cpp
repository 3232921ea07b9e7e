// Type 1 spacecraft clocks and the calls sce2c_c, sct2e_c, scencd_c. See sclk.h.
#include "spice/sclk.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>

#include "spice/errors.h"
#include "spice/pool.h"
#include "spice/spice.h"

namespace spice {

namespace {

std::map<int, Sclk1> g_clocks;
std::uint64_t g_clocksGeneration = ~std::uint64_t(0);

std::string suffix(int sc) { return std::to_string(-static_cast<long long>(sc)); }

bool required(const std::string& name, int sc, std::vector<double>& out) {
  if (pool::getDoubles(name, out) && !out.empty()) return true;
  // The clock type is the first variable the toolkit looks up: its words
  // when there is no clock at all.
  if (name.compare(0, 15, "SCLK_DATA_TYPE_") == 0)
    setError("SPICE(KERNELVARNOTFOUND)",
             "Kernel variable " + name + " was not found in the kernel pool.");
  else
    setError("SPICE(KERNELVARNOTFOUND)", "Kernel variable " + name + " for spacecraft clock " +
                                             std::to_string(sc) +
                                             " was not found. An SCLK kernel for this clock may "
                                             "not have been loaded.");
  return false;
}

// A kernel number in a message: whole numbers as integers, any other value
// (a fraction, a huge or non-finite one) as %g, never converted out of range.
std::string numberText(double v) {
  if (std::fabs(v) < 1e15 && v == std::floor(v)) return std::to_string(static_cast<long long>(v));
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

// The most partitions a clock may have (partition numbers have at most
// four digits).
const size_t kMaxPartitions = 9999;

bool invalid(int sc, const std::string& what) {
  setError("SPICE(INVALIDSCLKKERNEL)",
           "The SCLK kernel data for spacecraft " + std::to_string(sc) + " are invalid: " + what + ".");
  return false;
}

bool loadClock(int sc, Sclk1& c) {
  const std::string s = suffix(sc);
  c.sc = sc;
  std::vector<double> v;
  if (!required("SCLK_DATA_TYPE_" + s, sc, v)) return false;
  if (v[0] != 1.0) {
    setError("SPICE(NOTSUPPORTED)", "The clock of spacecraft " + std::to_string(sc) + " is of type " +
                                        numberText(v[0]) +
                                        "; only type 1 clocks are supported.");
    return false;
  }
  c.timeSystem = 1;
  if (pool::getDoubles("SCLK01_TIME_SYSTEM_" + s, v) && !v.empty()) {
    if (v[0] != 1.0 && v[0] != 2.0) return invalid(sc, "SCLK01_TIME_SYSTEM_" + s + " must be 1 (TDB) or 2 (TDT)");
    c.timeSystem = static_cast<int>(v[0]);
  }
  if (!required("SCLK01_N_FIELDS_" + s, sc, v)) return false;
  const double nf = v[0];
  if (!(nf >= 1 && nf <= 10) || nf != std::floor(nf)) return invalid(sc, "the number of fields must be 1 to 10");
  const size_t n = static_cast<size_t>(nf);
  if (!required("SCLK01_MODULI_" + s, sc, c.moduli) || !required("SCLK01_OFFSETS_" + s, sc, c.offsets))
    return false;
  for (const auto& [count, what] : {std::make_pair(c.offsets.size(), "Offset"),
                                     std::make_pair(c.moduli.size(), "Modulus")}) {
    if (count != n) {
      setError("SPICE(INVALIDSIZE)", std::string(what) + " count " + std::to_string(count) +
                                         " does not match field count " + std::to_string(n) +
                                         " for SCLK " + std::to_string(sc) + ".");
      return false;
    }
  }
  for (size_t i = 0; i < n; ++i)
    if (!(c.moduli[i] >= 1.0) || c.moduli[i] != std::floor(c.moduli[i]) || c.offsets[i] != std::floor(c.offsets[i]))
      return invalid(sc, "moduli must be positive integers and offsets integers");
  c.unit.assign(n, 1.0);
  for (size_t i = n - 1; i > 0; --i) c.unit[i - 1] = c.unit[i] * c.moduli[i];
  c.ticksPerMostSignificant = c.unit[0];
  c.outputDelim = 1;
  // The delimiter code (1 to 5) matters only to writing clock strings, which
  // no call here does: a value out of that range is not taken, and never
  // converted (a huge one would not fit an int).
  if (pool::getDoubles("SCLK01_OUTPUT_DELIM_" + s, v) && !v.empty() && v[0] >= 1 && v[0] <= 5)
    c.outputDelim = static_cast<int>(v[0]);
  if (!required("SCLK_PARTITION_START_" + s, sc, c.partStart) ||
      !required("SCLK_PARTITION_END_" + s, sc, c.partEnd))
    return false;
  if (c.partStart.size() != c.partEnd.size()) return invalid(sc, "partition start and end counts differ");
  if (c.partStart.size() > kMaxPartitions) {
    setError("SPICE(TOOMANYPARTS)", "The number of partitions, " + std::to_string(c.partStart.size()) +
                                        ", for spacecraft " + std::to_string(sc) +
                                        " exceeds the value for parameter MXPART, " +
                                        std::to_string(kMaxPartitions) + ".");
    return false;
  }
  // As the toolkit counts them: the clock's last tick from each
  // partition's length rounded to whole ticks, and the clock strings from
  // the bounds rounded to whole ticks.
  c.partBase.resize(c.partStart.size());
  double total = 0, base = 0;
  for (size_t p = 0; p < c.partStart.size(); ++p) {
    if (!(c.partEnd[p] >= c.partStart[p])) return invalid(sc, "a partition ends before it starts");
    total += std::round(c.partEnd[p] - c.partStart[p]);
    c.partStart[p] = std::round(c.partStart[p]);
    c.partEnd[p] = std::round(c.partEnd[p]);
    c.partBase[p] = base;
    base += c.partEnd[p] - c.partStart[p];
  }
  c.totalTicks = total;
  std::vector<double> coef;
  if (!required("SCLK01_COEFFICIENTS_" + s, sc, coef)) return false;
  if (coef.size() % 3 != 0) return invalid(sc, "the coefficients are not a whole number of triples");
  const size_t nc = coef.size() / 3;
  c.coefTicks.resize(nc);
  c.coefPar.resize(nc);
  c.coefRate.resize(nc);
  for (size_t i = 0; i < nc; ++i) {
    c.coefTicks[i] = coef[3 * i];
    c.coefPar[i] = coef[3 * i + 1];
    c.coefRate[i] = coef[3 * i + 2];
    if (c.coefRate[i] == 0.0 || !std::isfinite(c.coefRate[i])) return invalid(sc, "a clock rate is zero");
    if (i > 0 && !(c.coefTicks[i] > c.coefTicks[i - 1]))
      return invalid(sc, "the coefficient clock values are not increasing");
  }
  return true;
}

// TDB - TDT at epoch t (periodic term of the leapseconds kernel, DELTET/K,
// DELTET/EB, DELTET/M); false after signalling when the kernel is missing.
bool tdbMinusTdtAt(double t, double* delta) {
  static std::uint64_t generation = ~std::uint64_t(0);
  static std::vector<double> k, eb, m;
  if (generation != pool::generation()) {
    k.clear();
    eb.clear();
    m.clear();
    pool::getDoubles("DELTET/K", k);
    pool::getDoubles("DELTET/EB", eb);
    pool::getDoubles("DELTET/M", m);
    generation = pool::generation();
  }
  if (k.empty() || eb.empty() || m.size() < 2) {
    std::string missing;
    for (const char* n : {"DELTET/DELTA_T_A", "DELTET/K", "DELTET/EB", "DELTET/M"})
      if (!pool::exists(n)) missing += (missing.empty() ? "" : ", ") + std::string(n);
    if (missing.empty()) missing = "DELTET/K, DELTET/EB, DELTET/M";
    setError("SPICE(MISSINGTIMEINFO)",
             "The following variables, needed to convert between the input uniform time scales, "
             "were not found in the kernel pool: " + missing +
                 ". Your program may have failed to load a leapseconds kernel. Other possible "
                 "causes of this problem include loading an invalid leapseconds kernel---one that "
                 "lacks an initial \\begindata marker or final newline character, or is otherwise "
                 "corrupted---or deleting previously loaded kernel pool variables via calls to "
                 "routines that clear the kernel pool.");
    return false;
  }
  const double ma = m[0] + m[1] * t;
  *delta = k[0] * std::sin(ma + eb[0] * std::sin(ma));
  return true;
}

// Parallel time <-> TDB.
bool parallelToEt(const Sclk1& c, double par, double* et) {
  if (c.timeSystem == 1) {
    *et = par;
    return true;
  }
  double d;
  if (!tdbMinusTdtAt(par, &d)) {
    *et = par;  // the toolkit's conversion leaves the time unconverted
    return false;
  }
  *et = par + d;
  return true;
}

bool etToParallel(const Sclk1& c, double et, double* par) {
  if (c.timeSystem == 1) {
    *par = et;
    return true;
  }
  double d;
  if (!tdbMinusTdtAt(et, &d)) return false;
  *par = et - d;
  return true;
}

bool isDelimiter(char ch) { return ch == '-' || ch == '.' || ch == ',' || ch == ':' || ch == ' '; }

std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

}  // namespace

const Sclk1* sclkFor(int sc) {
  if (g_clocksGeneration != pool::generation()) {
    g_clocks.clear();
    g_clocksGeneration = pool::generation();
  }
  auto it = g_clocks.find(sc);
  if (it != g_clocks.end()) return &it->second;
  Sclk1 c;
  if (!loadClock(sc, c)) return nullptr;
  return &g_clocks.emplace(sc, std::move(c)).first->second;
}

bool sclkTicksToEt(int sc, double ticks, double* et) {
  const Sclk1* c = sclkFor(sc);
  if (!c) return false;
  // From the first coefficient record to the clock's last tick.
  if (!(ticks >= c->coefTicks.front()) || ticks > c->totalTicks) {
    setError("SPICE(VALUEOUTOFRANGE)", "Invalid value of SCLKDP. Value was " + messageNumber(ticks) + ".");
    return false;
  }
  const long n = static_cast<long>(c->coefTicks.size());
  long i = static_cast<long>(std::upper_bound(c->coefTicks.begin(), c->coefTicks.end(), ticks) -
                             c->coefTicks.begin()) - 1;
  if (i < 0) i = 0;
  if (i >= n) i = n - 1;
  const double par = c->coefPar[i] + (c->coefRate[i] / c->ticksPerMostSignificant) * (ticks - c->coefTicks[i]);
  return parallelToEt(*c, par, et);
}

bool sclkEtToTicks(int sc, double et, double* ticks) {
  const Sclk1* c = sclkFor(sc);
  if (!c) return false;
  double par;
  if (!etToParallel(*c, et, &par)) return false;
  auto outOfRange = [&] {
    setError("SPICE(VALUEOUTOFRANGE)", "Invalid value of ET. Value was " + messageNumber(et) + ".");
    return false;
  };
  const long n = static_cast<long>(c->coefPar.size());
  long i = static_cast<long>(std::upper_bound(c->coefPar.begin(), c->coefPar.end(), par) - c->coefPar.begin()) - 1;
  if (i < 0) return outOfRange();
  if (i >= n) i = n - 1;
  const double t = c->coefTicks[i] + (par - c->coefPar[i]) * (c->ticksPerMostSignificant / c->coefRate[i]);
  // Beyond the end of the last partition the clock does not run.
  if (!(t <= c->totalTicks)) return outOfRange();
  *ticks = t;
  return true;
}

namespace {

// A number as the toolkit's parser reads one, its fraction dropped
// (the partition number of a clock string); false when the text is none.
bool readRoundedInteger(const std::string& text, double* value) {
  double v;
  if (!pool::parseKernelNumber(trim(text), v) || !(std::fabs(v) < 2147483647.0)) return false;
  *value = std::trunc(v);
  return true;
}

// A field of a clock string: its text, or no count at all (two delimiters
// with nothing between them).
struct ClockField {
  std::string text;
  bool zero = false;
};

// Cuts the fields of a clock string at the delimiters . : - , and blanks
// (blanks next to another delimiter, and runs of blanks, make one
// delimiter). Two delimiters with nothing between them delimit a zero; a
// delimiter at either end delimits an empty field, which is no number.
std::vector<ClockField> clockFields(const std::string& text) {
  const std::string s = trim(text);
  std::vector<ClockField> fields(1);
  size_t i = 0;
  while (i < s.size()) {
    if (!isDelimiter(s[i])) {
      fields.back().text += s[i++];
      continue;
    }
    while (i < s.size() && s[i] == ' ') ++i;
    if (i < s.size() && isDelimiter(s[i]) && s[i] != ' ') {
      ++i;
      while (i < s.size() && s[i] == ' ') ++i;
    }
    if (fields.back().text.empty() && fields.size() > 1) fields.back().zero = true;
    fields.emplace_back();
  }
  return fields;
}

// The ticks of the fields of a clock string counted from the clock's zero
// (each field less its offset, times the ticks of one of its counts).
bool clockStringTicks(const Sclk1& c, const std::string& text, double* ticks) {
  auto bad = [&](const std::string& why) {
    setError("SPICE(INVALIDSCLKSTRING)", why);
    return false;
  };
  const std::vector<ClockField> fields = clockFields(text);
  if (fields.size() > c.moduli.size())
    return bad("CLKSTR has " + std::to_string(fields.size()) + " fields, which is too many.");
  std::vector<double> values(fields.size());
  for (size_t k = 0; k < fields.size(); ++k)
    if (fields[k].zero)
      values[k] = c.offsets[k];
    else if (!pool::parseKernelNumber(trim(fields[k].text), values[k]))
      return bad("Could not parse SCLK component " + messageText(fields[k].text) + " from " + messageText(text) +
                 " as a number.");
  double count = 0;
  for (size_t k = 0; k < fields.size(); ++k) {
    if (values[k] < c.offsets[k])
      return bad("Component number " + std::to_string(k + 1) +
                 " in the SCLK string, counting left to right, is invalid: component " +
                 messageNumber(values[k]) + " is less than field offset " + messageNumber(c.offsets[k]) +
                 ".");
    count += (values[k] - c.offsets[k]) * c.unit[k];
  }
  *ticks = count;
  return true;
}

bool isBlank(const std::string& s) { return trim(s).empty(); }

}  // namespace

bool sclkEncode(int sc, const std::string& text, double* ticks) {
  const Sclk1* c = sclkFor(sc);
  if (!c) return false;
  if (isBlank(text)) {
    setError("SPICE(INVALIDSCLKSTRING)", "CLKSTR is blank.");
    return false;
  }
  // The toolkit reads the fields before the partition number, so a bad
  // field is reported before a bad partition.
  const size_t slash = text.find('/');
  const bool withPart = slash != std::string::npos;
  const std::string partText = withPart ? text.substr(0, slash) : std::string();
  const std::string rest = withPart ? text.substr(slash + 1) : text;
  const std::string quoted = messageText(text);
  auto badPart = [&] {
    setError("SPICE(BADPARTNUMBER)", "Unable to parse the partition number from SCLK string " + quoted + ".");
    return false;
  };
  if (withPart && isBlank(partText)) return badPart();
  if (withPart && isBlank(rest)) {
    setError("SPICE(INVALIDSCLKSTRING)", "No SCLK components follow slash in SCLK string " + quoted + ".");
    return false;
  }
  double count;
  if (!clockStringTicks(*c, rest, &count)) return false;
  const size_t parts = c->partStart.size();
  if (withPart) {
    double part;
    if (!readRoundedInteger(partText, &part)) return badPart();
    if (part < 1 || part > double(parts)) {
      setError("SPICE(BADPARTNUMBER)", "Partition number " + std::to_string(static_cast<long long>(part)) +
                                           " taken from SCLK string " + quoted +
                                           " is not in acceptable range 1 to " + std::to_string(parts) + ".");
      return false;
    }
    const size_t p = static_cast<size_t>(part) - 1;
    if (count < c->partStart[p] || count > c->partEnd[p]) {
      setError("SPICE(NOTINPART)", "SCLK count " + quoted +
                                       " does not fall in the boundaries of partition number " +
                                       std::to_string(p + 1) + ".");
      return false;
    }
    *ticks = c->partBase[p] + (count - c->partStart[p]);
    return true;
  }
  for (size_t p = 0; p < parts; ++p) {
    if (count >= c->partStart[p] && count <= c->partEnd[p]) {
      *ticks = c->partBase[p] + (count - c->partStart[p]);
      return true;
    }
  }
  setError("SPICE(NOPARTITION)", "SCLK count " + quoted +
                                     " does not fall in the boundaries of any of the partitions for "
                                     "spacecraft " + std::to_string(sc) + ".");
  return false;
}

}  // namespace spice

// ---- The C calls ---------------------------------------------------------------
extern "C" {

void sce2c_c(int sc, double et, double* sclkdp) try {
  if (spice::returnNow()) return;
  spice::CallScope scope("sce2c_c");
  double t;
  if (spice::sclkEtToTicks(sc, et, &t) && sclkdp) *sclkdp = t;
} catch (...) {
  spice::signalCaughtException();
}

void sct2e_c(int sc, double sclkdp, double* et) try {
  if (spice::returnNow()) return;
  spice::CallScope scope("sct2e_c");
  // A clock in TDT without the leapseconds kernel: the toolkit signals the
  // error and still writes the time, unconverted.
  double e = std::numeric_limits<double>::quiet_NaN();
  if ((spice::sclkTicksToEt(sc, sclkdp, &e) || !std::isnan(e)) && et) *et = e;
} catch (...) {
  spice::signalCaughtException();
}

void scencd_c(int sc, const char* sclkch, double* sclkdp) try {
  if (spice::returnNow()) return;
  spice::CallScope scope("scencd_c");
  if (!spice::checkInString(sclkch, "sclkch")) return;
  // The toolkit reads the number of fields first.
  const std::string fields = "SCLK01_N_FIELDS_" + std::to_string(-static_cast<long long>(sc));
  if (!spice::pool::exists(fields)) {
    spice::setError("SPICE(KERNELVARNOTFOUND)", fields + " not found. Did you load the SCLK kernel?");
    return;
  }
  double t;
  if (spice::sclkEncode(sc, sclkch, &t) && sclkdp) *sclkdp = t;
} catch (...) {
  spice::signalCaughtException();
}

}  // extern "C"
