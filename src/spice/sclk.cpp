// Type 1 spacecraft clocks and the calls sce2c_c, sct2e_c, scencd_c. See sclk.h.
#include "spice/sclk.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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
    setError("SPICE(KERNELVARNOTFOUND)",
             "The variable " + name + " needed for the clock of spacecraft " + std::to_string(sc) +
                 " is not in the kernel pool. Load an SCLK kernel for this spacecraft.");
  return false;
}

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
                                        std::to_string(static_cast<long long>(v[0])) +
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
  if (c.moduli.size() < n || c.offsets.size() < n) return invalid(sc, "fewer moduli or offsets than fields");
  c.moduli.resize(n);
  c.offsets.resize(n);
  for (size_t i = 0; i < n; ++i)
    if (!(c.moduli[i] >= 1.0) || c.moduli[i] != std::floor(c.moduli[i]) || c.offsets[i] != std::floor(c.offsets[i]))
      return invalid(sc, "moduli must be positive integers and offsets integers");
  c.unit.assign(n, 1.0);
  for (size_t i = n - 1; i > 0; --i) c.unit[i - 1] = c.unit[i] * c.moduli[i];
  c.ticksPerMostSignificant = c.unit[0];
  c.outputDelim = 1;
  if (pool::getDoubles("SCLK01_OUTPUT_DELIM_" + s, v) && !v.empty()) c.outputDelim = static_cast<int>(v[0]);
  if (!required("SCLK_PARTITION_START_" + s, sc, c.partStart) ||
      !required("SCLK_PARTITION_END_" + s, sc, c.partEnd))
    return false;
  if (c.partStart.size() != c.partEnd.size()) return invalid(sc, "partition start and end counts differ");
  c.partBase.resize(c.partStart.size());
  double total = 0;
  for (size_t p = 0; p < c.partStart.size(); ++p) {
    if (!(c.partEnd[p] >= c.partStart[p])) return invalid(sc, "a partition ends before it starts");
    c.partBase[p] = total;
    total += c.partEnd[p] - c.partStart[p];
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
  if (!(ticks >= 0.0) || ticks > c->totalTicks) {
    setError("SPICE(VALUEOUTOFRANGE)", "The encoded clock value " + std::to_string(ticks) +
                                           " is outside the range of the clock of spacecraft " +
                                           std::to_string(sc) + " (0 to " + std::to_string(c->totalTicks) +
                                           " ticks).");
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
  const long n = static_cast<long>(c->coefPar.size());
  long i = static_cast<long>(std::upper_bound(c->coefPar.begin(), c->coefPar.end(), par) - c->coefPar.begin()) - 1;
  if (i < 0) {
    setError("SPICE(VALUEOUTOFRANGE)", "The epoch " + std::to_string(et) +
                                           " TDB is before the start of the clock of spacecraft " +
                                           std::to_string(sc) + ".");
    return false;
  }
  if (i >= n) i = n - 1;
  *ticks = c->coefTicks[i] + (par - c->coefPar[i]) * (c->ticksPerMostSignificant / c->coefRate[i]);
  return true;
}

bool sclkEncode(int sc, const std::string& text, double* ticks) {
  const Sclk1* c = sclkFor(sc);
  if (!c) return false;
  std::string s = text;
  int part = 0;
  const size_t slash = s.find('/');
  if (slash != std::string::npos) {
    const std::string ps = trim(s.substr(0, slash));
    bool ok = !ps.empty() && ps.size() < 10;
    for (char ch : ps) ok = ok && ch >= '0' && ch <= '9';
    if (!ok) {
      setError("SPICE(BADPARTNUMBER)", "The partition number '" + ps + "' of the clock string '" + text +
                                           "' is not an integer.");
      return false;
    }
    part = std::stoi(ps);
    if (part < 1 || part > static_cast<int>(c->partStart.size())) {
      setError("SPICE(BADPARTNUMBER)", "Partition " + std::to_string(part) + " of the clock string '" + text +
                                           "' does not exist; the clock of spacecraft " + std::to_string(sc) +
                                           " has " + std::to_string(c->partStart.size()) + " partitions.");
      return false;
    }
    s = s.substr(slash + 1);
  }
  // Fields: integers separated by - . , : or blanks; consecutive delimiters
  // other than blanks delimit zero values.
  s = trim(s);
  std::vector<double> fields;
  auto badString = [&](const std::string& why) {
    setError("SPICE(INVALIDSCLKSTRING)", "The clock string '" + text + "' for spacecraft " + std::to_string(sc) +
                                             " is invalid: " + why + ".");
    return false;
  };
  if (s.empty()) return badString("it has no fields");
  size_t i = 0;
  while (i <= s.size()) {
    // Skip blanks around a delimiter.
    while (i < s.size() && s[i] == ' ') ++i;
    std::string digits;
    while (i < s.size() && !isDelimiter(s[i])) digits += s[i++];
    for (char ch : digits)
      if (ch < '0' || ch > '9') return badString("field '" + digits + "' is not an integer");
    fields.push_back(digits.empty() ? 0.0 : std::stod(digits));
    const size_t blanks = i;
    while (i < s.size() && s[i] == ' ') ++i;
    if (i >= s.size()) break;
    if (isDelimiter(s[i]))
      ++i;  // the delimiter
    else if (i == blanks)
      return badString("character '" + std::string(1, s[i]) + "' is not a delimiter");
    if (i >= s.size()) {
      fields.push_back(0.0);
      break;
    }
  }
  if (fields.size() > c->moduli.size())
    return badString("it has " + std::to_string(fields.size()) + " fields; the clock has " +
                     std::to_string(c->moduli.size()));
  double count = 0;
  for (size_t k = 0; k < fields.size(); ++k) {
    if (fields[k] < c->offsets[k]) return badString("a field is less than its offset");
    count += (fields[k] - c->offsets[k]) * c->unit[k];
  }
  if (part > 0) {
    const size_t p = static_cast<size_t>(part - 1);
    if (count < c->partStart[p] || count > c->partEnd[p]) {
      setError("SPICE(NOTINPART)", "The clock count of '" + text + "' is not within partition " +
                                       std::to_string(part) + " of the clock of spacecraft " +
                                       std::to_string(sc) + ".");
      return false;
    }
    *ticks = c->partBase[p] + count - c->partStart[p];
    return true;
  }
  for (size_t p = 0; p < c->partStart.size(); ++p) {
    if (count >= c->partStart[p] && count <= c->partEnd[p]) {
      *ticks = c->partBase[p] + count - c->partStart[p];
      return true;
    }
  }
  setError("SPICE(NOPARTITION)", "The clock count of '" + text +
                                     "' is not within any partition of the clock of spacecraft " +
                                     std::to_string(sc) + ".");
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
  if (!sclkch) {
    spice::setError("SPICE(NULLPOINTER)", "The input string pointer is null.");
    return;
  }
  if (!*sclkch) {
    spice::setError("SPICE(EMPTYSTRING)", "The input string has zero length.");
    return;
  }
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
