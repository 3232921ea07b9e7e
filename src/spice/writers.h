// Kernel writers: SPK segments (types 2, 9, 13) and CK type 3 segments added to
// a DafWriter, and text kernels (leapseconds, PCK, frames, spacecraft clock).
// The layouts are the standard ones, checked as the toolkit's writers check
// them; each function returns false with *err set (the toolkit's short
// message: SPICE(INVALIDDEGREE), SPICE(TOOFEWSTATES), SPICE(BADDESCRTIMES),
// SPICE(TIMESOUTOFORDER), SPICE(INVALIDNUMRECS), SPICE(INVALIDNUMINTS),
// SPICE(INVALIDSTARTTIME), SPICE(TIMESDONTMATCH), SPICE(INVALIDDESCRTIME),
// SPICE(INVALIDSCLKTIME), SPICE(ZEROQUATERNION), SPICE(SEGIDTOOLONG), ...)
// and the writer unchanged when the data are refused.
//
// Typical use (a demo mission):
//   DafWriter spk("SPK", 2, 6, "DEMO SPK");
//   spkAddType13(spk, {-999, 2000001, 1, t0, t1, "DEMO"}, 7, states, epochs, &err);
//   spk.write("demo.bsp", &err);
#pragma once

#include <array>
#include <string>
#include <vector>

#include "spice/daf_writer.h"

namespace spice {

// ---- SPK ---------------------------------------------------------------------
struct SpkSegmentHeader {
  int body = 0;
  int center = 0;
  int frame = 1;  // frame ID code (1 = J2000)
  double first = 0, last = 0;  // coverage, TDB seconds past J2000
  std::string segid;           // up to 40 printable characters
};

using State = std::array<double, 6>;  // km, km/s

// Type 9: Lagrange interpolation of unequally spaced states; degree 1..27,
// at least degree+1 states, epochs strictly increasing and covering [first, last].
bool spkAddType9(DafWriter& spk, const SpkSegmentHeader& h, int degree, const std::vector<State>& states,
                 const std::vector<double>& epochs, DafError* err);

// Type 13: Hermite interpolation of unequally spaced states (positions and
// velocities); odd degree 1..27, at least (degree+1)/2 states.
bool spkAddType13(DafWriter& spk, const SpkSegmentHeader& h, int degree, const std::vector<State>& states,
                  const std::vector<double>& epochs, DafError* err);

// Type 2: Chebyshev position coefficients over records of equal length.
// records[i] = x coefficients, then y, then z (same count each, 1..): record i
// covers [init + i*intlen, init + (i+1)*intlen].
bool spkAddType2(DafWriter& spk, const SpkSegmentHeader& h, double init, double intlen,
                 const std::vector<std::vector<double>>& records, DafError* err);

// ---- CK ------------------------------------------------------------------------
struct CkSegmentHeader {
  int inst = 0;
  int ref = 1;  // base frame ID code
  double begin = 0, end = 0;  // coverage, encoded clock ticks
  bool hasAv = false;
  std::string segid;
};

using Quaternion = std::array<double, 4>;  // (cos, sin * axis), base -> instrument
using Vector3 = std::array<double, 3>;

// Type 3: pointing instances with linear interpolation inside the intervals
// that start at `starts` (each an instance time; the first the first time).
// av is used (one per instance) when h.hasAv.
bool ckAddType3(DafWriter& ck, const CkSegmentHeader& h, const std::vector<double>& sclk,
                const std::vector<Quaternion>& quats, const std::vector<Vector3>& av,
                const std::vector<double>& starts, DafError* err);

// ---- Text kernels ------------------------------------------------------------
// One assignment of a text kernel: numbers (written exactly, 17 digits),
// strings (quotes doubled), or @-dates (written as given after '@').
struct KernelAssignment {
  std::string name;
  std::vector<double> numbers;
  std::vector<std::string> strings;
  std::vector<std::string> dates;
};

// A text kernel: "KPL/<kind>", the comment text, then the assignments in a
// data block. Lines stay under 80 characters where values allow.
std::string textKernel(const std::string& kind, const std::string& comments,
                       const std::vector<KernelAssignment>& assignments);

// Leapseconds kernel: DELTET/DELTA_T_A, K, EB, M and DELTA_AT as pairs of
// (TAI-UTC, "YYYY-MON-D" date). Defaults are the standard constants.
struct LeapSecond {
  double deltaAt;
  std::string date;  // e.g. "2017-JAN-1"
};
std::string leapsecondsKernel(const std::vector<LeapSecond>& table, double deltaTA = 32.184, double k = 1.657e-3,
                              double eb = 1.671e-2, double m0 = 6.239996, double m1 = 1.99096871e-7);

// Body constants of a text PCK: BODY<id>_RADII, _POLE_RA, _POLE_DEC, _PM
// (each a polynomial in degrees and days / centuries, as the PCK reads them).
struct PckBody {
  int id = 0;
  Vector3 radii{};
  std::vector<double> poleRa, poleDec, pm;
};
std::string pckKernel(const std::vector<PckBody>& bodies, const std::string& comments = "");

// A fixed-offset (TK) frame relative to another, given by the rotation
// matrix from the frame to `relative` (row-major), plus optional other frames
// of a frames kernel.
struct FrameDefinition {
  std::string name;
  int id = 0;
  int frameClass = 4;  // 2 PCK, 3 CK, 4 TK
  int classId = 0;
  int center = 0;
  std::string relative;                 // TK frames
  std::array<double, 9> matrix{};       // TK frames: rotation from this frame to `relative`
  int ckSclk = 0, ckSpk = 0;            // CK frames: CK_<id>_SCLK / _SPK when non-zero
};
std::string framesKernel(const std::vector<FrameDefinition>& frames, const std::string& comments = "");

// Type 1 spacecraft clock kernel for spacecraft `sc` (negative ID).
struct SclkDefinition {
  int sc = 0;
  int timeSystem = 1;  // 1 TDB, 2 TDT
  std::vector<double> moduli{4294967296.0, 65536.0};
  std::vector<double> offsets{0.0, 0.0};
  int outputDelim = 1;
  std::vector<double> partitionStart{0.0}, partitionEnd{2.8147497671065e14};
  std::vector<std::array<double, 3>> coefficients;  // (ticks, parallel time, rate)
};
std::string sclkKernel(const SclkDefinition& clock, const std::string& comments = "");

// Writes text to a file (replacing it); false with *err set on failure.
bool writeTextFile(const std::string& path, const std::string& text, DafError* err);

}  // namespace spice
