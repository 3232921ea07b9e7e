// Reference frames: the built-in inertial frames and IAU body-fixed frames,
// frames defined in kernels (FRAME_<name>, FRAME_<id>_NAME/_CLASS/_CLASS_ID/
// _CENTER), and the rotation between any two frames of the tree (pxform_c).
//
// Frame classes: 1 inertial, 2 PCK (text PCK constants or binary PCK type 2;
// IDs 13001-13999 named by a kernel are always PCK frames of the Earth with
// class ID = ID - 10000),
// 3 CK (through ckFrameRotation), 4 TK fixed offset (TKFRAME_<id>_...),
// 5 dynamic (dynamic_frames.h).
//
// Chains: a rotation follows the chain of `from` link by link towards J2000,
// evaluating every link, until it reaches J2000 or `to`; only then the chain
// of `to` until it meets the first. A link that cannot be evaluated (no PCK
// data, a bad definition) fails the call even when the two frames meet
// below it; a CK frame without pointing at et ends its chain quietly.
// Rotations follow the toolkit's convention: r maps vectors given in `from`
// to vectors in `to` (v_to = r * v_from).
#pragma once
#include <string>

namespace spice {

struct FrameInfo {
  int id = 0;
  std::string name;
  int frameClass = 0;
  int classId = 0;
  int center = 0;
};

// Name (any case, blanks trimmed) to frame ID; false when unknown.
bool frameNameToId(const std::string& name, int& id);
// Definition of a frame ID; false when unknown.
bool frameInfo(int id, FrameInfo& info);

// Rotation from frame `from` to frame `to` at et. Signals
// SPICE(UNKNOWNFRAME) for an unknown ID, SPICE(FRAMEDATANOTFOUND) when a
// body-fixed frame on the way has no orientation data at et (no binary PCK
// segment covers it and no text PCK constants), SPICE(NOFRAMECONNECT) when
// the two chains do not meet at et (missing C-kernel data), and the errors
// of bad frame definitions (SPICE(BADFRAMESPEC), SPICE(VARIABLENOTFOUND),
// ...) and of the data a dynamic frame needs.
bool rotationById(int from, int to, double et, double r[3][3]);

// Rotation r from `from` to `to` at et as rotationById gives it, and its
// rate dr (d r / dt, per second): zero between inertial frames, else from
// the rotations 10 s and 20 s before and after et, or 1 s on either side
// near the end of the frames' data.
bool stateRotation(int from, int to, double et, double r[3][3], double dr[3][3]);

// pxform_c without the argument checks of the C layer.
bool rotationByName(const std::string& from, const std::string& to, double et, double r[3][3]);

// An angle unit name as frame kernels give them (RADIANS, DEGREES,
// ARCMINUTES, ARCSECONDS, HOURANGLE, MINUTEANGLE, SECONDANGLE; any case,
// blanks trimmed), as degrees per unit (0 for radians); false when unknown.
bool angleUnitDegrees(const std::string& units, double& degreesPerUnit);
// An angle in such a unit in radians, converted as the toolkit converts it:
// to degrees, then divided by the degrees in a radian (radians unchanged).
double angleInRadians(double value, double degreesPerUnit);

// Rotation from J2000 to a built-in inertial frame (IDs 1..21); false for
// other IDs.
bool inertialFromJ2000(int id, double r[3][3]);

}  // namespace spice
