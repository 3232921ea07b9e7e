// Aberration corrections of spkpos_c: the toolkit's names for them, and
// light time and stellar aberration applied as the toolkit applies them
// (abcorr.req): the one-way light time solved once ("LT") or to convergence
// ("CN"), for reception (target at et - lt) or transmission ("X": et + lt),
// and the position rotated toward (away from) the observer's velocity
// relative to the solar system barycentre ("+S").
#pragma once
#include <string>

namespace spice {

struct AberrationCorrection {
  bool none = true;          // geometric
  bool converged = false;    // "CN" rather than "LT"
  bool transmission = false; // "X..."
  bool stellar = false;      // "+S"
};

// Reads an aberration correction as the toolkit does: blanks ignored, any
// case; the values NONE, LT, LT+S, CN, CN+S, XLT, XLT+S, XCN, XCN+S. False
// for anything else (the caller signals SPICE(SPKINVALIDOPTION)).
bool parseAberrationCorrection(const std::string& text, AberrationCorrection& out);

// Stellar aberration as the toolkit applies it: the direction p turned
// toward the observer's velocity vobs (km/s, relative to the solar system
// barycentre) by the aberration angle, away from it for transmission.
void stellarAberration(const double p[3], const double vobs[3], bool transmission, double out[3]);

// Position (km) of target relative to observer in J2000 at et with the
// light time (and stellar aberration) of `corr` applied, the one-way light
// time, and the observer's state relative to the barycentre (J2000). False
// after signalling when an ephemeris is missing.
bool correctedPositionJ2000(int target, double et, int observer, const AberrationCorrection& corr,
                            double pos[3], double& lt, double obsState[6]);

// State (km, km/s) of target relative to observer in J2000 at et corrected
// as spkezr_c corrects it: the position as correctedPositionJ2000 gives it,
// and its velocity the rate of that corrected position. With light time the
// target's velocity at the light-time epoch is scaled by the rate at which
// that epoch moves, 1 - d(lt)/dt (1 + d(lt)/dt for transmission); stellar
// aberration adds the rate of its correction (from the corrected velocity
// and the observer's acceleration relative to the barycentre). The one-way
// light time and its rate go to lt and dlt. False after signalling when an
// ephemeris is missing.
bool correctedStateJ2000(int target, double et, int observer, const AberrationCorrection& corr,
                         double state[6], double& lt, double& dlt);

// Position (km) of target relative to observer in the inertial frame
// `frame` at et, corrected as `corr` asks (not geometric), with the one-way
// light time (s). False after signalling when an ephemeris is missing or the
// frame is not inertial (SPICE(NOTSUPPORTED): corrections are made in
// inertial frames only).
bool correctedPosition(int target, double et, int frame, const AberrationCorrection& corr,
                       int observer, double pos[3], double& lt);

}  // namespace spice
