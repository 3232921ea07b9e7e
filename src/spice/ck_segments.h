// Evaluation of one C-kernel segment (types 1 to 6) at an encoded spacecraft
// clock time, with the toolkit's look-up rules:
//   - discrete types (1, and gaps of 2, 3, 5, 6): the pointing instance or
//     interval end closest to the request within `tol` ticks;
//   - type 2: inside an interval the constant-rate rotation from its start;
//   - type 3: inside an interpolation interval the constant-axis rotation
//     between the two bracketing instances;
//   - type 4: the Chebyshev packet covering the request;
//   - types 5, 6: sliding-window Lagrange or Hermite interpolation of the
//     quaternion (then unitised) inside the interpolation interval.
// Quaternions stored with a length other than one are normalised.
//
// Bad input: a segment whose counts do not fit its size, or whose type or
// subtype is unknown, makes ckSegmentPointing return false with *corrupt set
// to a message (SPICE(BADCKSEGMENT) / SPICE(CKUNKNOWNDATATYPE) kind); the
// caller signals it. Nothing is read outside the segment.
#pragma once

#include <string>

#include "spice/daf.h"

namespace spice {

// Where a CK segment is and what it says of itself.
struct CkSegmentInfo {
  const DafFile* file = nullptr;
  long begin = 0, end = 0;   // word addresses
  double start = 0, stop = 0;  // descriptor clock bounds
  int inst = 0, ref = 0, type = 0;
  bool hasAv = false;
};

// Unpacks a CK descriptor (ND 2, NI 6); false when the file is not shaped so.
bool ckSegmentInfo(const DafFile& file, const DafSegment& seg, CkSegmentInfo* out);

// Pointing of the segment at `sclk` within `tol` ticks. On success cmat is
// the rotation from the segment's base frame to the instrument frame and
// *clkout the clock time the pointing is for. False when the segment has no
// pointing there (corrupt left empty) or is malformed (corrupt set).
bool ckSegmentPointing(const CkSegmentInfo& seg, double sclk, double tol, double cmat[3][3],
                       double* clkout, std::string* corrupt);

// Coverage of a segment: the intervals (clock ticks) over which it gives
// pointing with zero tolerance, appended to `out` as start/stop pairs (for
// discrete type 1, each instance is a zero-length interval).
bool ckSegmentCoverage(const CkSegmentInfo& seg, std::vector<double>* out, std::string* corrupt);

}  // namespace spice
