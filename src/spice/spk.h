// Ephemerides: the loaded SPK files, the segment search with the toolkit's
// precedence (the file loaded last wins; within a file the later segment
// wins), the segment evaluators and the chaining of positions through
// centres of motion.
#pragma once
#include <memory>
#include <string>

#include "spice/daf.h"

namespace spice {

// Registers a loaded "DAF/SPK" file (its segments take precedence over those
// of files registered before it) / forgets the file registered under path.
void spkAddFile(std::shared_ptr<DafFile> file);
void spkRemoveFile(const std::string& path);
// Number of SPK files registered.
int spkFileCount();

// Position (km) of one segment's body relative to its centre, in the
// segment's frame, at et. type is the SPK data type; data/n the segment's
// words. Types 1, 2, 3, 5, 8, 9, 12, 13, 14, 15, 17, 18, 19, 20, 21. Returns
// false with err set for an unsupported type or malformed data (counts,
// sizes or degrees that do not fit the segment). The segment must cover et.
// When vel is given it receives the velocity (km/s) as the segment type
// defines it (the derivative of the position's series or interpolant, or
// the interpolated velocities where the records hold them).
bool spkEvaluate(int type, const double* data, long n, double et, double pos[3], std::string& err,
                 double* vel = nullptr);

// True for the SPK data types spkEvaluate evaluates; a segment of any other
// type is refused with SPICE(SPKTYPENOTSUPP) when a position needs it.
bool spkTypeSupported(int type);

// Geometric position of target relative to observer in frame `frame` (ID)
// at et, chained through the centres of the segments as the toolkit chains
// them: sums stay in the segments' frames and are rotated only where the
// frame changes (a position asked for in its segments' own frame needs no
// orientation data); only the links below the first node the target's and
// the observer's chains share are rotated, so links above it need no frame
// data. Signals SPICE(NOLOADEDFILES) when no SPK is loaded,
// SPICE(SPKINSUFFDATA) when the chain does not connect at et, and the
// frame system's errors for a rotation it cannot make.
bool spkGeometric(int target, double et, int frame, int observer, double pos[3]);

// State (position km, velocity km/s) of target relative to observer in
// frame `frame` at et, through the same chains as spkGeometric. Velocities
// are rotated with the frames' rates (see stateRotation).
bool spkGeometricState(int target, double et, int frame, int observer, double state[6]);

// spkpos_c without the argument checks of the C layer: names or integer
// strings for the bodies, a frame name, an aberration correction (any case,
// blanks ignored; see aberration.h). Geometric light time = distance / c.
// A body seen from itself is the zero vector in any frame, known or not
// (with a correction other than NONE the frame must be known, as in the
// toolkit); a bad correction is SPICE(SPKINVALIDOPTION).
bool positionByName(const std::string& target, double et, const std::string& ref,
                    const std::string& abcorr, const std::string& observer, double pos[3],
                    double& lt);

}  // namespace spice
