// Dynamic frames (class 5): frames defined in a frame kernel by a family
// and its parameters (FRAME_<id>_DEF_STYLE = 'PARAMETERIZED'), evaluated at
// each epoch from other kernels' data.
//
// Families:
//   TWO-VECTOR: a primary vector along one axis (PRI_AXIS) and a secondary
//     vector whose component orthogonal to it lies along another (SEC_AXIS).
//     Vectors: OBSERVER_TARGET_POSITION, OBSERVER_TARGET_VELOCITY (in
//     <vec>_FRAME), TARGET_NEAR_POINT (on the target's reference
//     ellipsoid, BODY<id>_RADII, in its body-fixed frame) and CONSTANT
//     (RECTANGULAR, LATITUDINAL or RA/DEC in <vec>_FRAME). Aberration
//     corrections (<vec>_ABCORR) as spkezr_c applies them: light time (LT,
//     CN, XLT, XCN) and stellar aberration (+S) on positions and near points
//     (light time also to the target's orientation, stellar aberration to
//     the centre only); on velocities the velocity of the corrected state
//     (light time with its rate, stellar aberration with its rate; a
//     non-inertial velocity frame evaluated when light leaves or reaches its
//     centre, its rate scaled by that epoch's rate); light time (to the
//     frame, through its centre) or stellar aberration (S, XS) on constant
//     vectors, which then name an OBSERVER.
//   EULER: three angles, polynomials in seconds past EPOCH, about AXES.
//   MEAN_EQUATOR_AND_EQUINOX_OF_DATE, MEAN_ECLIPTIC_AND_EQUINOX_OF_DATE,
//     TRUE_EQUATOR_AND_EQUINOX_OF_DATE: the Earth's 1976 IAU precession
//     (PREC_MODEL 'EARTH_IAU_1976'), with the 1980 IAU mean obliquity
//     (OBLIQ_MODEL 'EARTH_IAU_1980') or nutation (NUT_MODEL
//     'EARTH_IAU_1980', the series of the system's ERFA library).
// A FREEZE_EPOCH evaluates the frame at that epoch whatever et is asked; a
// ROTATION_STATE ('ROTATING' or 'INERTIAL', required by the of-date
// families unless frozen) excludes it and does not change the rotation.
//
// Errors (signalled; the outputs are then left unchanged):
//   SPICE(KERNELVARNOTFOUND)  a keyword the definition needs is missing
//   SPICE(NOTSUPPORTED)       another definition style, family, model,
//                             vector definition or coordinate system
//   SPICE(BADFRAMESPEC)       an axis label, axis sequence, unit, frame,
//                             body name, aberration correction or rotation
//                             state the definition gives is not valid, or
//                             both a rotation state and a freeze epoch
//   SPICE(DEGENERATECASE)     the two defining vectors are closer than
//                             ANGLE_SEP_TOL (default 1 milliradian) to
//                             parallel or anti-parallel, or one is zero
//   SPICE(RECURSIONTOODEEP)   dynamic frames defined through each other
//                             more than a few levels deep
//   and the errors of the ephemeris and frame data the vectors need (e.g.
//   SPICE(SPKINSUFFDATA)).
#pragma once

#include "spice/frames.h"

namespace spice {

// Rotation of dynamic frame f at et: rot maps vectors from its base frame
// (FRAME_<id>_RELATIVE), whose ID goes to *base, to f. False after
// signalling an error.
bool dynamicFrameRotation(const FrameInfo& f, double et, double rot[3][3], int* base);

}  // namespace spice
