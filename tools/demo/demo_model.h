// The demo mission's made-up world: names and ID codes, the time span, and
// the motions and attitudes that the kernels record. Everything here is
// invented for the demo; no code or name belongs to a real body or mission
// (the ID codes are outside the toolkit's built-in body table).
//
// Times are TDB seconds past J2000 (ephemeris time); lengths km; rotation
// matrices row-major, turning column vectors (to = m x from).
#pragma once

#include <array>

namespace demo {

using Vec = std::array<double, 3>;
using Mat = std::array<double, 9>;

// ---- Names and ID codes ------------------------------------------------------
constexpr const char* kMissionName = "Demo Comet (generated)";
constexpr const char* kMissionDir = "missions/Demo_Comet";  // relative to the working directory
constexpr const char* kPackageFile = "missions/Demo_Comet/Demo_Comet.json";

constexpr int kCometId = 1999901;
constexpr const char* kCometName = "DEMO_COMET";
constexpr int kCometFrameId = 1999901;
constexpr const char* kCometFrame = "DEMO_COMET_FIXED";

constexpr int kMoonletId = 1999902;
constexpr const char* kMoonletName = "DEMO_MOONLET";
constexpr int kMoonletFrameId = 1999902;
constexpr const char* kMoonletFrame = "DEMO_MOONLET_FIXED";

constexpr int kProbeId = -991;
constexpr const char* kProbeName = "DEMO_PROBE";
constexpr int kProbeFrameId = -991000;
constexpr const char* kProbeFrame = "DEMO_PROBE_SPACECRAFT";

constexpr int kNacFrameId = -991100;
constexpr const char* kNacFrame = "DEMO_PROBE_NAC";
constexpr const char* kNacDisplayName = "Narrow camera";
constexpr int kNacSize = 2048;
constexpr double kNacIfov = 3.5e-5;  // rad/pixel: a 4.1 degree field

constexpr int kWacFrameId = -991200;
constexpr const char* kWacFrame = "DEMO_PROBE_WAC";
constexpr const char* kWacDisplayName = "Wide camera";
constexpr int kWacSize = 2048;
constexpr double kWacIfov = 1.0e-4;  // a 11.7 degree field

// ---- Times (UTC) -------------------------------------------------------------
constexpr const char* kCoverageStart = "2031-06-13T23:00:00";  // kernels cover this span
constexpr const char* kCoverageEnd = "2031-06-16T01:00:00";
constexpr const char* kDefaultTime = "2031-06-14T04:00:00";
constexpr const char* kMovieStart = "2031-06-14T04:00:00";
constexpr const char* kMovieEnd = "2031-06-14T08:00:00";
constexpr int kMovieStep = 1200;  // s

// ---- Rotation of the bodies (text PCK constants) --------------------------
constexpr double kPoleRa = 69.0, kPoleDec = 64.0;  // degrees, both bodies
constexpr double kCometSpin = 360.0 / (12.4 / 24.0);   // degrees/day: a 12.4 h day
constexpr double kMoonletSpin = 360.0 / (27.0 / 24.0);  // locked to its 27 h orbit
constexpr double kCometW0 = -25.0, kMoonletW0 = 200.0;

// The epoch of the default time, from which the motions below are counted;
// set by the generator (str2et of kDefaultTime) before any of them is used.
struct Epochs {
  double reference = 0;  // kDefaultTime
  double start = 0, end = 0;  // coverage
};

// State (position, velocity) of the comet relative to the Sun, J2000: an
// elliptic orbit (perihelion 1.25 AU, eccentricity 0.64) passed 30 days
// before the reference time.
std::array<double, 6> cometFromSun(const Epochs& e, double et);

// State of the probe relative to the comet, J2000: 50 km at the reference
// time, 20 km a day later, 50 km again two days after it, on the lit side
// (phase angle 50 degrees) and turning slowly about the Sun direction.
std::array<double, 6> probeFromComet(const Epochs& e, double et);

// State of the moonlet relative to the comet, J2000: a circular orbit of
// 4 km radius in the comet's equator, one turn in 27 h.
std::array<double, 6> moonletFromComet(const Epochs& e, double et);

// Rotation from J2000 to the probe's frame at et: the narrow camera's
// boresight on the comet's centre, moved across it by a slow scan (0.35 km
// either way, period 5 h, centred at the reference time), the camera's up
// direction towards the comet's pole.
Mat j2000ToProbe(const Epochs& e, double et);

// Fixed rotations from each camera's frame to the probe's frame.
Mat nacToProbe();
Mat wacToProbe();

// Rotation from J2000 to a body-fixed frame given by the pole and prime
// meridian of the PCK constants (right ascension and declination of the
// pole, degrees; W in degrees at et).
Mat j2000ToBodyFixed(double poleRa, double poleDec, double w);
double cometW(double et);
double moonletW(double et);

// Small helpers.
Mat multiply(const Mat& a, const Mat& b);
Mat transpose(const Mat& a);
Vec apply(const Mat& m, const Vec& v);

}  // namespace demo
