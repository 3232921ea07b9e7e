// Time scales: UTC (with leap seconds from the leapseconds kernel), TAI, TDT
// and TDB, which the toolkit calls ephemeris time (ET). The leapseconds data is
// read from the kernel pool (DELTET/...) and cached until the pool changes.
#pragma once
#include <vector>

namespace spice {

struct Leapseconds {
  double deltaTA = 32.184;  // TDT - TAI
  double k = 0, eb = 0, m0 = 0, m1 = 0;
  std::vector<double> deltaAt;   // TAI - UTC from the matching day on
  std::vector<double> epochs;    // formal UTC seconds past J2000 of those days (00:00)
};

// The leapseconds data, or null after signalling SPICE(NOLEAPSECONDS) (or
// SPICE(MISSINGTIMEINFO) / SPICE(BADLEAPSECONDS) for incomplete or malformed
// DELTET variables). While an error is signalled, the pool is not read again:
// the data cached by an earlier successful call is used, or null comes back
// without a new error (as the toolkit behaves under the REPORT action).
const Leapseconds* leapseconds();

// TDB - TDT at the given TDT (or, nearly equal, TDB) epoch.
double tdbMinusTdt(const Leapseconds& ls, double t);

// TAI - UTC in force on the given day (days from 2000-01-01).
double deltaAtOnDay(const Leapseconds& ls, long long day);

// ET of a UTC calendar instant: the day (from 2000-01-01) and the seconds of
// that day, which may reach 86401 on a day ending with a leap second.
double utcToEt(const Leapseconds& ls, long long day, double secondsOfDay);

// UTC of an ET: the formal UTC seconds past J2000 (no leap seconds counted;
// during a leap second, the start of the next day) and, during a leap second,
// leap = the seconds elapsed in it (0 <= leap < 1), else -1. When tai is
// given it receives TAI seconds past J2000, the continuous count the formal
// time comes from.
void etToUtc(const Leapseconds& ls, double et, double& formalUtc, double& leap,
             double* tai = nullptr);

// UTC of a TAI epoch (seconds past J2000), as etToUtc gives it.
void taiToUtc(const Leapseconds& ls, double tai, double& formalUtc, double& leap);

// TDT from TDB: TDB less the periodic term taken at TDB, as the toolkit
// computes it (which fixes the last bits of the pictures written in TDT).
double tdbToTdt(const Leapseconds& ls, double tdb);

}  // namespace spice
