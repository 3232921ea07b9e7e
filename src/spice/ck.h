// C-kernels (pointing): loaded CK files, segment types 1-6, and the rotation
// of CK-based (class 3) frames.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "spice/daf.h"

namespace spice {

// Registers a loaded "DAF/CK" file; its segments take precedence over those of
// files loaded before it (and within a file, later segments over earlier ones).
void ckLoad(std::shared_ptr<DafFile> file);

// Forgets the CK file loaded under `path` (as given to ckLoad). No effect when
// it is not loaded.
void ckUnload(const std::string& path);

// Rotation R from the segment's reference frame to the CK frame whose class ID
// is `classId` (the CK's instrument/structure ID) at ephemeris time `et`, and
// that reference frame's ID in *refFrameId. Looks up pointing as pxform does:
// no tolerance, interpolation only inside type 3 interpolation intervals.
// Returns false without signalling when no C-kernel is loaded or no loaded
// CK has pointing at `et` (the frame system then reports the missing link,
// SPICE(NOFRAMECONNECT)), and false after signalling when `et` cannot be
// converted with the instrument's clock, which is needed as soon as any CK
// is loaded (the clock's error: SPICE(KERNELVARNOTFOUND) without it,
// SPICE(VALUEOUTOFRANGE) before its start), or a segment is malformed
// (SPICE(BADCKSEGMENT)); callers tell the two apart with failed().
bool ckFrameRotation(int classId, double et, double R[3][3], int* refFrameId);

// Whether the kernel pool holds the spacecraft clock of CK instrument `inst`
// (its SCLK_DATA_TYPE_ or SCLK01_COEFFICIENTS_ variable).
bool ckClockLoaded(int inst);

// ID of the spacecraft clock of CK instrument `inst`: the pool's
// CK_<inst>_SCLK, else inst / 1000 for IDs of four or more digits, else inst.
int ckClockId(int inst);

// Clock-tick intervals (start/stop pairs, sorted and merged) over which the
// loaded CKs give pointing for `inst` with zero tolerance. Empty when none.
std::vector<double> ckCoverage(int inst);

// Pointing of `inst` at encoded clock time `sclk` within `tol` ticks from the
// loaded CKs (the first segment able to give it, in search order): cmat from
// the segment's base frame to the instrument, that frame's ID and the clock
// time of the pointing. False when none; false with an error signalled when
// a segment is malformed.
bool ckPointing(int inst, double sclk, double tol, double cmat[3][3], int* refFrameId, double* clkout);

}  // namespace spice
