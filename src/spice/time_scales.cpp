#include "spice/time_scales.h"

#include <cmath>
#include <string>

#include "spice/errors.h"
#include "spice/pool.h"

namespace spice {

namespace {
struct Cache {
  bool valid = false;
  std::uint64_t generation = 0;
  Leapseconds data;
};
Cache& cache() {
  static Cache c;
  return c;
}
}  // namespace

const Leapseconds* leapseconds() {
  Cache& c = cache();
  if (failed()) return c.valid && c.generation == pool::generation() ? &c.data : nullptr;
  if (c.valid && c.generation == pool::generation()) return &c.data;
  c.valid = false;
  const std::vector<double>* at = pool::doubles("DELTET/DELTA_AT");
  if (!at) {
    setError("SPICE(NOLEAPSECONDS)",
             "The variable that points to the leapseconds (DELTET/DELTA_AT) could not be located "
             "in the kernel pool.  It is likely that the leapseconds kernel has not been loaded "
             "via the routine FURNSH.");
    return nullptr;
  }
  Leapseconds ls;
  const char* names[] = {"DELTET/DELTA_T_A", "DELTET/K", "DELTET/EB", "DELTET/M"};
  for (const char* n : names) {
    const std::vector<double>* v = pool::doubles(n);
    if (!v || v->empty() || (std::string(n) == "DELTET/M" && v->size() < 2)) {
      setError("SPICE(MISSINGTIMEINFO)",
               std::string("The kernel variable ") + n +
                   " needed to convert between UTC and ET is missing or incomplete in the "
                   "kernel pool. Load a complete leapseconds kernel.");
      return nullptr;
    }
  }
  ls.deltaTA = (*pool::doubles("DELTET/DELTA_T_A"))[0];
  ls.k = (*pool::doubles("DELTET/K"))[0];
  ls.eb = (*pool::doubles("DELTET/EB"))[0];
  ls.m0 = (*pool::doubles("DELTET/M"))[0];
  ls.m1 = (*pool::doubles("DELTET/M"))[1];
  if (at->empty() || at->size() % 2 != 0) {
    setError("SPICE(BADLEAPSECONDS)",
             "The number of values of DELTET/DELTA_AT is " + std::to_string(at->size()) +
                 "; it must be a positive even number (pairs of TAI-UTC and date).");
    return nullptr;
  }
  for (size_t i = 0; i < at->size(); i += 2) {
    ls.deltaAt.push_back((*at)[i]);
    ls.epochs.push_back((*at)[i + 1]);
    if (i > 0 && !(ls.epochs.back() > ls.epochs[ls.epochs.size() - 2])) {
      setError("SPICE(BADLEAPSECONDS)",
               "The dates of DELTET/DELTA_AT are not in increasing order.");
      return nullptr;
    }
  }
  c.data = std::move(ls);
  c.valid = true;
  c.generation = pool::generation();
  return &c.data;
}

double tdbMinusTdt(const Leapseconds& ls, double t) {
  const double m = ls.m0 + ls.m1 * t;
  const double e = m + ls.eb * std::sin(m);
  return ls.k * std::sin(e);
}

namespace {

// The leap-second entry in force on a day (its index, 0 before the first) and
// TAI-UTC then: before the first entry the toolkit takes one second less than
// it.
size_t entryOnDay(const Leapseconds& ls, long long day, double* dAt) {
  const double start = double(day) * 86400.0 - 43200.0;
  size_t i = 0;
  *dAt = ls.deltaAt.empty() ? 0.0 : ls.deltaAt[0] - 1.0;
  for (size_t j = 0; j < ls.epochs.size(); ++j) {
    if (start >= ls.epochs[j]) {
      i = j;
      *dAt = ls.deltaAt[j];
    } else {
      break;
    }
  }
  return i;
}

}  // namespace

double deltaAtOnDay(const Leapseconds& ls, long long day) {
  double d;
  entryOnDay(ls, day, &d);
  return d;
}

double utcToEt(const Leapseconds& ls, long long day, double sod) {
  // TAI is counted from the start (in TAI) of the leap-second entry in force
  // on that day, in whole days and seconds, as the toolkit counts it (which
  // fixes the bits of the result).
  const double start = double(day) * 86400.0 - 43200.0;
  double dAt;
  const size_t i = entryOnDay(ls, day, &dAt);
  double tai;
  if (ls.epochs.empty()) {
    tai = start + sod;
  } else {
    const double e = ls.epochs[i];
    const double entryDay = std::floor((e + 43200.0) / 86400.0);
    tai = (e + dAt) + ((double(day) - entryDay) * 86400.0 + sod) -
          (e - (entryDay * 86400.0 - 43200.0));
  }
  const double tdt = tai + ls.deltaTA;
  return tdt + tdbMinusTdt(ls, tdt);
}

void etToUtc(const Leapseconds& ls, double et, double& formalUtc, double& leap, double* taiOut) {
  const double tai = (et - ls.deltaTA - tdbMinusTdt(ls, et));
  if (taiOut) *taiOut = tai;
  taiToUtc(ls, tai, formalUtc, leap);
}

void taiToUtc(const Leapseconds& ls, double tai, double& formalUtc, double& leap) {
  leap = -1.0;
  size_t n = ls.epochs.size();
  // Last entry whose start (in TAI) is not after tai.
  long i = -1;
  for (size_t j = 0; j < n; ++j) {
    if (tai >= ls.epochs[j] + ls.deltaAt[j]) i = long(j);
    else break;
  }
  const double dAt = i >= 0 ? ls.deltaAt[size_t(i)] : (n ? ls.deltaAt[0] - 1.0 : 0.0);
  formalUtc = tai - dAt;
  const size_t next = size_t(i + 1);
  if (next < n && formalUtc >= ls.epochs[next]) {
    // Inside the seconds inserted before the next entry.
    leap = formalUtc - ls.epochs[next];
    formalUtc = ls.epochs[next];
  }
}

double tdbToTdt(const Leapseconds& ls, double tdb) {
  // One step, the periodic term taken at TDB, as the toolkit takes it.
  return tdb - tdbMinusTdt(ls, tdb);
}

}  // namespace spice
