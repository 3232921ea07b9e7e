// The demo mission's motions and attitudes (see demo_model.h).
#include "demo/demo_model.h"

#include <cmath>

namespace demo {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kDay = 86400.0;
constexpr double kAu = 149597870.7;            // km
constexpr double kGmSun = 1.32712440018e11;    // km^3/s^2
constexpr double kObliquity = 23.43928 * kDeg;  // ecliptic to J2000 equator

Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec scale(const Vec& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
Vec add(const Vec& a, const Vec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec unit(const Vec& a) { return scale(a, 1.0 / std::sqrt(dot(a, a))); }

// The toolkit's frame rotations [angle]_axis.
Mat rot1(double a) { return {1, 0, 0, 0, std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a)}; }
Mat rot2(double a) { return {std::cos(a), 0, -std::sin(a), 0, 1, 0, std::sin(a), 0, std::cos(a)}; }
Mat rot3(double a) { return {std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a), 0, 0, 0, 1}; }

// Unit vector of the pole from its right ascension and declination, in J2000.
Vec cometPole() {
  return {std::cos(kPoleDec * kDeg) * std::cos(kPoleRa * kDeg), std::cos(kPoleDec * kDeg) * std::sin(kPoleRa * kDeg),
          std::sin(kPoleDec * kDeg)};
}

// Unit direction from the comet to the Sun at the reference time.
Vec sunwardAtReference(const Epochs& e) {
  // Taken at the reference time only, so the probe's orbit geometry stays fixed rather than
  // following the Sun.
  std::array<double, 6> s = cometFromSun(e, e.reference);
  return unit({-s[0], -s[1], -s[2]});
}

}  // namespace

Mat multiply(const Mat& a, const Mat& b) {
  Mat m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) m[3 * i + j] += a[3 * i + k] * b[3 * k + j];
  return m;
}

Mat transpose(const Mat& a) { return {a[0], a[3], a[6], a[1], a[4], a[7], a[2], a[5], a[8]}; }

Vec apply(const Mat& m, const Vec& v) {
  return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
          m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

std::array<double, 6> cometFromSun(const Epochs& e, double et) {
  // Perihelion 1.25 AU with e = 0.64 gives a = 1.25 / 0.36 ≈ 3.47 AU, and the mean motion n
  // follows from Kepler's third law.
  const double ecc = 0.64, q = 1.25 * kAu, a = q / (1.0 - ecc);
  const double inc = 11.0 * kDeg, node = 52.0 * kDeg, peri = 13.0 * kDeg;
  const double n = std::sqrt(kGmSun / (a * a * a));
  // The mean anomaly is zero 30 days before the reference epoch, so perihelion falls then.
  const double mean = n * (et - (e.reference - 30.0 * kDay));
  double E = mean;
  // Newton's method on Kepler's equation E − e sin E = M, starting from E = M, with a fixed 30
  // iterations.
  for (int k = 0; k < 30; ++k) E -= (E - ecc * std::sin(E) - mean) / (1.0 - ecc * std::cos(E));
  const double b = a * std::sqrt(1.0 - ecc * ecc), den = 1.0 - ecc * std::cos(E);
  // Position and velocity in the orbital plane with periapsis along +x. The velocity uses dE/dt =
  // n / (1 − e cos E).
  const Vec p{a * (std::cos(E) - ecc), b * std::sin(E), 0.0};
  const Vec v{-a * n * std::sin(E) / den, b * n * std::cos(E) / den, 0.0};
  // Orbital plane -> ecliptic -> J2000: to = R(x) from with R the transpose
  // of the frame rotations [peri]3 [inc]1 [node]3, then the obliquity.
  const Mat toEcliptic = transpose(multiply(rot3(peri), multiply(rot1(inc), rot3(node))));
  const Mat toJ2000 = multiply(transpose(rot1(kObliquity)), toEcliptic);
  const Vec P = apply(toJ2000, p), V = apply(toJ2000, v);
  return {P[0], P[1], P[2], V[0], V[1], V[2]};
}

std::array<double, 6> probeFromComet(const Epochs& e, double et) {
  const Vec us = sunwardAtReference(e);
  // us is sunward, e1 is perpendicular to the pole and to us, and e2 completes a right-handed
  // basis. This needs a pole that is not parallel to us.
  const Vec e1 = unit(cross(cometPole(), us)), e2 = cross(us, e1);
  const double alpha = 50.0 * kDeg;
  const double wPhi = 2 * kPi / (3 * kDay), wR = 2 * kPi / (2 * kDay);
  const double t = et - e.reference;
  const double phi = 0.7 + wPhi * t;
  const double r = 35.0 + 15.0 * std::cos(wR * t), dr = -15.0 * wR * std::sin(wR * t);
  // The probe moves on a cone of half-angle 50° about the sunward direction, making one turn in
  // azimuth per 3 days. Its range runs 35 ± 15 km (20 to 50 km) with a 2-day period, and the
  // velocity is the exact time derivative.
  const Vec d = add(scale(us, std::cos(alpha)), scale(add(scale(e1, std::cos(phi)), scale(e2, std::sin(phi))),
                                                      std::sin(alpha)));
  const Vec dd = scale(add(scale(e1, -std::sin(phi)), scale(e2, std::cos(phi))), std::sin(alpha) * wPhi);
  const Vec p = scale(d, r), v = add(scale(d, dr), scale(dd, r));
  return {p[0], p[1], p[2], v[0], v[1], v[2]};
}

std::array<double, 6> moonletFromComet(const Epochs& e, double et) {
  const Vec pole = cometPole();
  // a lies in the J2000 xy-plane, perpendicular to the pole, so the moonlet circles at 4 km in the
  // comet's equatorial plane, once per 27 h.
  const Vec a = unit(cross({0, 0, 1}, pole)), b = cross(pole, a);
  const double radius = 4.0, w = 2 * kPi / (27.0 * 3600.0);
  const double th = 1.0 + w * (et - e.reference);
  const Vec p = scale(add(scale(a, std::cos(th)), scale(b, std::sin(th))), radius);
  const Vec v = scale(add(scale(a, -std::sin(th)), scale(b, std::cos(th))), radius * w);
  return {p[0], p[1], p[2], v[0], v[1], v[2]};
}

Mat j2000ToProbe(const Epochs& e, double et) {
  const std::array<double, 6> s = probeFromComet(e, et);
  const Vec toComet{-s[0], -s[1], -s[2]};
  const Vec pole = cometPole();
  auto axes = [&](const Vec& boresight, Vec& x, Vec& y, Vec& z) {
    z = unit(boresight);
    x = unit(add(pole, scale(z, -dot(pole, z))));  // up: the pole across the line of sight
    y = cross(z, x);                                // right
  };
  Vec x, y, z;
  axes(toComet, x, y, z);
  // The boresight is pushed sideways along the image's right axis by up to 0.35 km, with a 5-hour
  // period. That is about 1.0° at 20 km range and 0.4° at 50 km. The second axes call recomputes
  // up and right for the shifted boresight.
  const double scan = 0.35 * std::sin(2 * kPi * (et - e.reference) / (5 * 3600.0));
  axes(add(toComet, scale(y, scan)), x, y, z);
  // The rows are the NAC axes in J2000, so this matrix maps J2000 components to NAC ones.
  // Composing it with nacToProbe yields J2000 to probe, which means it is the NAC, not the probe
  // frame, that points at the comet.
  const Mat j2000ToNac{x[0], x[1], x[2], y[0], y[1], y[2], z[0], z[1], z[2]};
  return multiply(nacToProbe(), j2000ToNac);
}

// The cameras' frames turned a little from the probe's: the rotation from
// the camera frame to the probe frame.
Mat nacToProbe() { return transpose(rot2(0.02 * kDeg)); }
Mat wacToProbe() { return transpose(rot1(0.25 * kDeg)); }

Mat j2000ToBodyFixed(double poleRa, double poleDec, double w) {
  // Body-fixed rotation [W]3 [90° − dec]1 [90° + ra]3 built from the frame rotations above, with
  // all three angles in degrees.
  return multiply(rot3(w * kDeg), multiply(rot1((90.0 - poleDec) * kDeg), rot3((90.0 + poleRa) * kDeg)));
}

// W in degrees at et seconds past J2000, the same linear law as the prime-meridian terms
// writeKernels puts in the PCK.
double cometW(double et) { return kCometW0 + kCometSpin * et / kDay; }
double moonletW(double et) { return kMoonletW0 + kMoonletSpin * et / kDay; }

}  // namespace demo
