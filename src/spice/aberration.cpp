#include "spice/aberration.h"

#include <cctype>
#include <cmath>

#include "spice/errors.h"
#include "spice/frames.h"
#include "spice/rotation_math.h"
#include "spice/spk.h"

namespace spice {

namespace {

const double kLightSpeed = 299792.458;  // km/s
const int kJ2000 = 1;
// The converged solution ("CN") stops after this many solutions at most;
// three reach the limit of double precision in practice.
const int kMaxIterations = 5;

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cross(const double a[3], const double b[3], double c[3]) {
  const double x = a[1] * b[2] - a[2] * b[1];
  const double y = a[2] * b[0] - a[0] * b[2];
  const double z = a[0] * b[1] - a[1] * b[0];
  c[0] = x, c[1] = y, c[2] = z;
}

// v / |v| (zero stays zero), as the toolkit's VHAT.
void unit(const double v[3], double u[3]) {
  const double n = vectorNorm(v);
  for (int i = 0; i < 3; ++i) u[i] = n > 0 ? v[i] / n : 0.0;
}

// The projection of a onto b, as the toolkit's VPROJ (scaled).
void project(const double a[3], const double b[3], double p[3]) {
  const double biga = std::fmax(std::fabs(a[0]), std::fmax(std::fabs(a[1]), std::fabs(a[2])));
  const double bigb = std::fmax(std::fabs(b[0]), std::fmax(std::fabs(b[1]), std::fabs(b[2])));
  if (biga == 0 || bigb == 0) {
    p[0] = p[1] = p[2] = 0;
    return;
  }
  double r[3], t[3];
  for (int i = 0; i < 3; ++i) r[i] = a[i] / biga, t[i] = b[i] / bigb;
  const double scale = dot(r, t) * biga / dot(t, t);
  for (int i = 0; i < 3; ++i) p[i] = scale * t[i];
}

// v rotated by theta about axis, as the toolkit's VROTV.
void rotateAbout(const double v[3], const double axis[3], double theta, double r[3]) {
  if (vectorNorm(axis) == 0) {
    r[0] = v[0], r[1] = v[1], r[2] = v[2];
    return;
  }
  double x[3], p[3], v1[3], v2[3];
  unit(axis, x);
  const double c = std::cos(theta), s = std::sin(theta);
  project(v, x, p);
  for (int i = 0; i < 3; ++i) v1[i] = v[i] - p[i];
  cross(x, v1, v2);
  for (int i = 0; i < 3; ++i) r[i] = (c * v1[i] + s * v2[i]) + p[i];
}

}  // namespace

bool parseAberrationCorrection(const std::string& text, AberrationCorrection& out) {
  if (text == "NONE") {  // the common case, without building a copy
    out = AberrationCorrection();
    return true;
  }
  std::string c;
  for (char ch : text)
    if (ch != ' ') c += char(std::toupper(static_cast<unsigned char>(ch)));
  out = AberrationCorrection();
  if (c == "NONE") return true;
  size_t i = 0;
  if (c.compare(0, 1, "X") == 0) out.transmission = true, i = 1;
  if (c.compare(i, 2, "LT") == 0) out.converged = false;
  else if (c.compare(i, 2, "CN") == 0) out.converged = true;
  else return false;
  i += 2;
  if (i == c.size()) {
  } else if (c.compare(i, std::string::npos, "+S") == 0) {
    out.stellar = true;
  } else {
    return false;
  }
  out.none = false;
  return true;
}

void stellarAberration(const double pobj[3], const double vobs[3], bool transmission,
                       double app[3]) {
  // The toolkit's STELAB (STLABX for transmission: the velocity negated).
  double u[3], vbyc[3], h[3];
  unit(pobj, u);
  const double sign = transmission ? -1.0 : 1.0;
  for (int i = 0; i < 3; ++i) vbyc[i] = sign * vobs[i] * (1.0 / kLightSpeed);
  cross(u, vbyc, h);
  const double sinphi = vectorNorm(h);
  if (sinphi == 0) {
    app[0] = pobj[0], app[1] = pobj[1], app[2] = pobj[2];
    return;
  }
  rotateAbout(pobj, h, std::asin(std::fmin(1.0, sinphi)), app);
}

namespace {

// The target relative to the barycentre at the light-time epoch (its
// position, or its state when `withVelocity`) as seen by the observer of
// state obs at et, its position p relative to the observer and the one-way
// light time: solved once, to convergence, or not at all (geometric).
bool solveLightTime(int target, double et, const double obs[6], const AberrationCorrection& corr,
                    bool withVelocity, double tgt[6], double p[3], double& lt) {
  auto at = [&](double t) {
    return withVelocity ? spkGeometricState(target, t, kJ2000, 0, tgt) : spkGeometric(target, t, kJ2000, 0, tgt);
  };
  if (!at(et)) return false;
  for (int i = 0; i < 3; ++i) p[i] = tgt[i] - obs[i];
  lt = vectorNorm(p) / kLightSpeed;
  const double sign = corr.transmission ? 1.0 : -1.0;
  const int iterations = corr.none ? 0 : corr.converged ? kMaxIterations : 1;
  for (int k = 0; k < iterations; ++k) {
    const double previous = lt;
    if (!at(et + sign * lt)) return false;
    for (int i = 0; i < 3; ++i) p[i] = tgt[i] - obs[i];
    lt = vectorNorm(p) / kLightSpeed;
    if (lt == previous) break;
  }
  return true;
}

}  // namespace

bool correctedPositionJ2000(int target, double et, int observer, const AberrationCorrection& corr,
                            double pos[3], double& lt, double obs[6]) {
  double tgt[6], p[3];
  if (!spkGeometricState(observer, et, kJ2000, 0, obs)) return false;
  if (!solveLightTime(target, et, obs, corr, false, tgt, p, lt)) return false;
  if (corr.stellar) {
    stellarAberration(p, obs + 3, corr.transmission, pos);
  } else {
    for (int i = 0; i < 3; ++i) pos[i] = p[i];
  }
  return true;
}

bool correctedStateJ2000(int target, double et, int observer, const AberrationCorrection& corr,
                         double state[6], double& lt, double& dlt) {
  double obs[6], tgt[6], p[3];
  if (!spkGeometricState(observer, et, kJ2000, 0, obs)) return false;
  if (!solveLightTime(target, et, obs, corr, true, tgt, p, lt)) return false;
  const double sign = corr.transmission ? 1.0 : -1.0;
  // p(t) = target(t + sign lt(t)) - observer(t) and lt = |p| / c, so
  // dlt/dt = u.(v_target - v_observer) / c / (1 - sign u.v_target / c),
  // u the direction of p.
  double u[3], vt[3], vo[3];
  unit(p, u);
  for (int i = 0; i < 3; ++i) vt[i] = tgt[3 + i], vo[i] = obs[3 + i];
  double rel[3];
  for (int i = 0; i < 3; ++i) rel[i] = vt[i] - vo[i];
  const double toward = dot(u, rel) / kLightSpeed;
  dlt = corr.none ? toward : toward / (1.0 - sign * dot(u, vt) / kLightSpeed);
  const double scale = corr.none ? 1.0 : 1.0 + sign * dlt;
  double v[3];
  for (int i = 0; i < 3; ++i) v[i] = scale * vt[i] - vo[i];
  if (!corr.stellar) {
    for (int i = 0; i < 3; ++i) state[i] = p[i], state[3 + i] = v[i];
    return true;
  }
  // Stellar aberration turns p by phi about h = u x w (w = v_observer / c,
  // negated for transmission; sin phi = |h|), which makes it
  //   p cos(phi) + |p| (w - (u.w) u);
  // its rate follows from the corrected velocity and the observer's
  // acceleration (the central difference of its velocity over a second).
  double app[3];
  stellarAberration(p, vo, corr.transmission, app);
  double before[6], after[6];
  if (!spkGeometricState(observer, et - 1.0, kJ2000, 0, before) ||
      !spkGeometricState(observer, et + 1.0, kJ2000, 0, after))
    return false;
  const double s = corr.transmission ? -1.0 : 1.0;
  double w[3], dw[3];
  for (int i = 0; i < 3; ++i) {
    w[i] = s * vo[i] / kLightSpeed;
    dw[i] = s * (after[3 + i] - before[3 + i]) / 2.0 / kLightSpeed;
  }
  const double r = vectorNorm(p);
  const double dr = dot(u, v);
  double du[3];
  for (int i = 0; i < 3; ++i) du[i] = r > 0 ? (v[i] - dr * u[i]) / r : 0.0;
  double h[3], dh[3], a[3], b[3];
  cross(u, w, h);
  cross(du, w, a);
  cross(u, dw, b);
  for (int i = 0; i < 3; ++i) dh[i] = a[i] + b[i];
  const double cosPhi = std::sqrt(std::fmax(0.0, 1.0 - dot(h, h)));
  const double dCosPhi = cosPhi > 0 ? -dot(h, dh) / cosPhi : 0.0;
  const double uw = dot(u, w), duw = dot(du, w) + dot(u, dw);
  for (int i = 0; i < 3; ++i) {
    const double rate = v[i] * cosPhi + p[i] * dCosPhi + dr * (w[i] - uw * u[i]) +
                        r * (dw[i] - duw * u[i] - uw * du[i]);
    state[i] = app[i];
    state[3 + i] = rate;
  }
  return true;
}

bool correctedPosition(int target, double et, int frame, const AberrationCorrection& corr,
                       int observer, double pos[3], double& lt) {
  double toFrame[3][3];
  if (!inertialFromJ2000(frame, toFrame)) {
    setError("SPICE(NOTSUPPORTED)",
             "Aberration corrections are made in inertial frames only; the frame of ID " +
                 std::to_string(frame) + " is not one.",
             "SPKEZP");
    return false;
  }
  double app[3], obs[6];
  if (!correctedPositionJ2000(target, et, observer, corr, app, lt, obs)) return false;
  for (int i = 0; i < 3; ++i)
    pos[i] = toFrame[i][0] * app[0] + toFrame[i][1] * app[1] + toFrame[i][2] * app[2];
  return true;
}

}  // namespace spice
