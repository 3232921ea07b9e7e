// C-kernels (pointing): loaded CK files, segment types 1-6, and the rotation
// of CK-based (class 3) frames.
#pragma once

#include <memory>
#include <string>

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
// Returns false, signalling nothing, when no loaded CK has pointing at `et`
// (or the spacecraft clock needed to convert `et` is missing, which signals
// the clock's error); the frame system then reports the missing frame link.
bool ckFrameRotation(int classId, double et, double R[3][3], int* refFrameId);

}  // namespace spice
