#include "spice/dynamic_frames.h"

#include <erfa.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "spice/aberration.h"
#include "spice/bodies.h"
#include "spice/errors.h"
#include "spice/pool.h"
#include "spice/rotation.h"
#include "spice/spk.h"

namespace spice {

namespace {

// ---- Reading the definition ------------------------------------------------------
// The keywords of frame f, FRAME_<id>_<item> or else FRAME_<name>_<item>.
struct Keys {
  const FrameInfo& f;
  std::string key(const std::string& item) const {
    const std::string byId = "FRAME_" + std::to_string(f.id) + "_" + item;
    if (pool::exists(byId)) return byId;
    const std::string byName = "FRAME_" + f.name + "_" + item;
    if (pool::exists(byName)) return byName;
    return byId;
  }
  bool has(const std::string& item) const { return pool::exists(key(item)); }
  bool missing(const std::string& item) const {
    setError("SPICE(KERNELVARNOTFOUND)",
             "The kernel variable " + key(item) + " needed to define the dynamic frame " + f.name +
                 " (" + std::to_string(f.id) + ") is not in the kernel pool.");
    return false;
  }
  bool text(const std::string& item, std::string& out) const {
    std::string v;
    if (!pool::getString(key(item), v)) return missing(item);
    out = v;
    return true;
  }
  bool number(const std::string& item, double& out) const {
    if (!pool::getDouble(key(item), out)) return missing(item);
    return true;
  }
  bool numbers(const std::string& item, std::vector<double>& out) const {
    if (!pool::getDoubles(key(item), out) || out.empty()) return missing(item);
    return true;
  }
  // A body given by name or by code.
  bool body(const std::string& item, int& code) const {
    double d;
    if (pool::getDouble(key(item), d)) {
      code = int(std::lround(d));
      return true;
    }
    std::string s;
    if (!text(item, s)) return false;
    if (!bodyNameToCode(s, code)) return bad("the body '" + s + "' of " + key(item) + " is not known.");
    return true;
  }
  // A frame given by name.
  bool frame(const std::string& item, int& id) const {
    std::string s;
    if (!text(item, s)) return false;
    if (!frameNameToId(s, id)) return bad("the frame '" + s + "' of " + key(item) + " is not known.");
    return true;
  }
  bool bad(const std::string& what) const {
    setError("SPICE(BADFRAMESPEC)",
             "The definition of the dynamic frame " + f.name + " (" + std::to_string(f.id) + ") is not valid: " + what);
    return false;
  }
};

std::string squeezeUpper(const std::string& s) {
  std::string r;
  for (char c : s)
    if (!std::isspace(static_cast<unsigned char>(c))) r += char(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

bool notSupported(const FrameInfo& f, const std::string& what) {
  setError("SPICE(NOTSUPPORTED)",
           "The dynamic frame " + f.name + " (" + std::to_string(f.id) + ") uses " + what +
               ", which this toolkit does not support.");
  return false;
}

bool angleUnitOf(const Keys& k, const std::string& item, double& degreesPerUnit) {
  std::string units;
  if (!k.text(item, units)) return false;
  if (!angleUnitDegrees(units, degreesPerUnit)) return k.bad("the angular unit '" + units + "' is not recognised.");
  return true;
}

// ---- Vectors ---------------------------------------------------------------------
double norm(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void cross(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

void unitize(double v[3]) {
  const double n = norm(v);
  if (n > 0.0)
    for (int i = 0; i < 3; ++i) v[i] /= n;
}

// Angle between a and b (0 when either is zero), accurate near 0 and pi.
double separation(const double a[3], const double b[3]) {
  const double na = norm(a), nb = norm(b);
  if (na == 0.0 || nb == 0.0) return 0.0;
  double u[3], w[3];
  for (int i = 0; i < 3; ++i) {
    u[i] = a[i] / na;
    w[i] = b[i] / nb;
  }
  const double dot = u[0] * w[0] + u[1] * w[1] + u[2] * w[2];
  double d[3];
  if (dot > 0.0) {
    for (int i = 0; i < 3; ++i) d[i] = u[i] - w[i];
    return 2.0 * std::asin(0.5 * norm(d));
  }
  if (dot < 0.0) {
    for (int i = 0; i < 3; ++i) d[i] = u[i] + w[i];
    return M_PI - 2.0 * std::asin(0.5 * norm(d));
  }
  return M_PI / 2;
}

void rotate(const double r[3][3], const double v[3], double out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = r[i][0] * v[0] + r[i][1] * v[1] + r[i][2] * v[2];
}

// ---- Aberration corrections (as spkezr_c applies them) ----------------------------
struct Correction {
  bool lightTime = false;  // LT or CN
  bool converged = false;  // CN: iterated to convergence (at most 3 times)
  bool transmit = false;   // X...: towards et + lt
  bool stellar = false;    // ...+S, or S alone for constant vectors
};

// The vector's ABCORR (NONE when absent). Constant vectors take S or XS
// alone, or light time alone; the others any of spkezr_c's values.
bool correctionOf(const Keys& k, const std::string& pre, bool constant, Correction& c) {
  c = Correction();
  if (!k.has(pre + "ABCORR")) return true;
  std::string text;
  if (!k.text(pre + "ABCORR", text)) return false;
  std::string v = squeezeUpper(text);
  if (v == "NONE") return true;
  if (!v.empty() && v[0] == 'X') {
    c.transmit = true;
    v.erase(0, 1);
  }
  if (v.size() >= 2 && v.compare(v.size() - 2, 2, "+S") == 0) {
    c.stellar = true;
    v.erase(v.size() - 2);
  }
  if (v == "LT") c.lightTime = true;
  else if (v == "CN") c.lightTime = c.converged = true;
  else if (v == "S" && constant && !c.stellar) c.stellar = true;
  else return k.bad("the aberration correction '" + text + "' of " + k.key(pre + "ABCORR") + " is not valid.");
  if (constant && c.lightTime && c.stellar)
    return k.bad("a constant vector takes light time or stellar aberration corrections, not both.");
  return true;
}

// Position of targ relative to obs in J2000 at et with light time (and, if
// asked, stellar aberration) corrections, as spkpos_c makes them; the
// one-way light time in *lt. obsState receives the observer's state
// relative to the barycentre.
bool correctedPosition(int targ, double et, int obs, const Correction& c, double out[3], double* lt,
                       double obsState[6]) {
  AberrationCorrection a;
  a.none = !c.lightTime && !c.stellar;
  a.converged = c.converged;
  a.transmission = c.transmit;
  a.stellar = c.stellar;
  return correctedPositionJ2000(targ, et, obs, a, out, *lt, obsState);
}

// Velocity of targ relative to obs in frame vframe at et, the velocity of
// the corrected state spkezr_c gives: the corrected state in J2000 taken
// into vframe as seen from the observer, a non-inertial frame evaluated at
// the epoch light leaves (reaches) its centre, et -+ ltc, whose rate
// 1 -+ d(ltc)/dt scales the frame's rotation rate.
bool correctedVelocity(int targ, double et, int obs, const Correction& c, int vframe, double out[3]) {
  AberrationCorrection a;
  a.none = false;
  a.converged = c.converged;
  a.transmission = c.transmit;
  a.stellar = c.stellar;
  double st[6], lt, dlt;
  if (!correctedStateJ2000(targ, et, obs, a, st, lt, dlt)) return false;
  double r[3][3], dr[3][3];
  if (inertialFromJ2000(vframe, r)) {
    rotate(r, st + 3, out);
    return true;
  }
  FrameInfo vf;
  if (!frameInfo(vframe, vf)) {
    setError("SPICE(UNKNOWNFRAME)", "The reference frame with ID code " + std::to_string(vframe) +
                                        " is not recognized.");
    return false;
  }
  // The light time to the frame's centre and its rate: none when the
  // observer is the centre, the target's when the target is.
  double ltc = 0.0, dltc = 0.0;
  if (vf.center == targ) {
    ltc = lt;
    dltc = dlt;
  } else if (vf.center != obs) {
    AberrationCorrection light = a;
    light.stellar = false;
    double centre[6];
    if (!correctedStateJ2000(vf.center, et, obs, light, centre, ltc, dltc)) return false;
  }
  const double sign = c.transmit ? 1.0 : -1.0;
  if (!stateRotation(1, vframe, et + sign * ltc, r, dr)) return false;
  double a1[3], a2[3];
  rotate(r, st + 3, a1);
  rotate(dr, st, a2);
  for (int i = 0; i < 3; ++i) out[i] = a1[i] + (1.0 + sign * dltc) * a2[i];
  return true;
}

// The body-fixed frame of a body: OBJECT_<code>_FRAME or OBJECT_<name>_FRAME
// (a frame name or ID), else the built-in frame centred on the body.
bool bodyFixedFrame(int body, int& frame) {
  std::string name;
  std::vector<std::string> keys = {"OBJECT_" + std::to_string(body) + "_FRAME"};
  if (bodyCodeToName(body, name)) keys.push_back("OBJECT_" + name + "_FRAME");
  for (const std::string& k : keys) {
    double d;
    if (pool::getDouble(k, d)) {
      frame = int(std::lround(d));
      return true;
    }
    std::string s;
    if (pool::getString(k, s) && frameNameToId(s, frame)) return true;
  }
  for (int id = 10001; id <= 10124; ++id) {
    FrameInfo fi;
    if (frameInfo(id, fi) && fi.frameClass == 2 && fi.center == body) {
      frame = id;
      return true;
    }
  }
  return false;
}

// Nearest point to p on the ellipsoid of semi-axes r (all positive).
void nearestPoint(const double p[3], const double r[3], double q[3]) {
  // The point is x_i = p_i r_i^2 / (r_i^2 + t) for the root t of
  // f(t) = sum (p_i r_i / (r_i^2 + t))^2 - 1, decreasing and convex for
  // t > -min r_i^2; Newton's method from the side where f > 0 converges.
  const double rmin2 = std::min(r[0] * r[0], std::min(r[1] * r[1], r[2] * r[2]));
  auto f = [&](double t, double& df) {
    double s = 0.0;
    df = 0.0;
    for (int i = 0; i < 3; ++i) {
      const double a2 = r[i] * r[i], u = p[i] * r[i] / (a2 + t);
      s += u * u;
      df += -2.0 * u * u / (a2 + t);
    }
    return s - 1.0;
  };
  double df;
  double lo = -rmin2, t;
  if (f(0.0, df) >= 0.0) {
    t = 0.0;  // outside or on the surface
  } else {
    // Inside: start just above the pole of the smallest axis.
    t = -rmin2 * (1.0 - 1e-12);
    for (int it = 0; it < 200 && f(t, df) < 0.0; ++it) t = lo + (t - lo) * 0.5;
  }
  for (int it = 0; it < 200; ++it) {
    const double v = f(t, df);
    if (!(df < 0.0)) break;
    const double step = v / df;
    const double nt = t - step;
    if (!(nt > lo) || nt == t) break;
    t = nt;
    if (std::fabs(step) <= 1e-16 * std::max(1.0, std::fabs(t))) break;
  }
  for (int i = 0; i < 3; ++i) q[i] = p[i] * r[i] * r[i] / (r[i] * r[i] + t);
}

// One defining vector of a two-vector frame ("PRI_" or "SEC_"), in the base
// frame at et.
bool definingVector(const Keys& k, const std::string& pre, double et, int base, double out[3]) {
  std::string def;
  if (!k.text(pre + "VECTOR_DEF", def)) return false;
  def = squeezeUpper(def);
  if (def == "OBSERVER_TARGET_POSITION") {
    int obs, targ;
    Correction c;
    if (!k.body(pre + "OBSERVER", obs) || !k.body(pre + "TARGET", targ) || !correctionOf(k, pre, false, c))
      return false;
    if (!c.lightTime && !c.stellar) return spkGeometric(targ, et, base, obs, out);
    double v[3], lt, st[6], r[3][3];
    if (!correctedPosition(targ, et, obs, c, v, &lt, st) || !rotationById(1, base, et, r)) return false;
    rotate(r, v, out);
    return true;
  }
  if (def == "OBSERVER_TARGET_VELOCITY") {
    int obs, targ, vframe;
    Correction c;
    if (!k.body(pre + "OBSERVER", obs) || !k.body(pre + "TARGET", targ) || !k.frame(pre + "FRAME", vframe) ||
        !correctionOf(k, pre, false, c))
      return false;
    double st[6], r[3][3];
    if (!c.lightTime && !c.stellar) {
      if (!spkGeometricState(targ, et, vframe, obs, st)) return false;
      if (!rotationById(vframe, base, et, r)) return false;
      rotate(r, st + 3, out);
      return true;
    }
    double v[3];
    if (!correctedVelocity(targ, et, obs, c, vframe, v) || !rotationById(vframe, base, et, r)) return false;
    rotate(r, v, out);
    return true;
  }
  if (def == "TARGET_NEAR_POINT") {
    int obs, targ, bf;
    Correction c;
    if (!k.body(pre + "OBSERVER", obs) || !k.body(pre + "TARGET", targ) || !correctionOf(k, pre, false, c))
      return false;
    std::vector<double> radii;
    const std::string rk = "BODY" + std::to_string(targ) + "_RADII";
    if (!pool::getDoubles(rk, radii) || radii.size() != 3) {
      setError("SPICE(KERNELVARNOTFOUND)", "The radii of body " + bodyLabel(targ) + " (" + rk +
                                               ") needed by the dynamic frame " + k.f.name +
                                               " are not in the kernel pool.");
      return false;
    }
    if (!(radii[0] > 0 && radii[1] > 0 && radii[2] > 0))
      return k.bad("the radii " + rk + " of the near point's target are not all positive.");
    if (!bodyFixedFrame(targ, bf)) return k.bad("the near point's target " + bodyLabel(targ) + " has no body-fixed frame.");
    const double rr[3] = {radii[0], radii[1], radii[2]};
    double fromCentre[3], q[3], v[3];
    if (!c.lightTime && !c.stellar) {
      double toTarget[3], r[3][3];
      if (!spkGeometric(targ, et, bf, obs, toTarget)) return false;
      if (!rotationById(bf, base, et, r)) return false;
      for (int i = 0; i < 3; ++i) fromCentre[i] = -toTarget[i];
      nearestPoint(fromCentre, rr, q);
      for (int i = 0; i < 3; ++i) v[i] = q[i] - fromCentre[i];
      rotate(r, v, out);
      return true;
    }
    // Light time moves the target's centre and its orientation back (or
    // forward) by lt; stellar aberration moves the centre only.
    Correction light = c;
    light.stellar = false;
    double centre[3], apparent[3], lt, st[6], toBody[3][3], toBase[3][3], offset[3];
    if (!correctedPosition(targ, et, obs, light, centre, &lt, st)) return false;
    const double tb = !c.lightTime ? et : c.transmit ? et + lt : et - lt;
    if (!rotationById(1, bf, tb, toBody) || !rotationById(1, base, et, toBase)) return false;
    rotate(toBody, centre, v);
    for (int i = 0; i < 3; ++i) fromCentre[i] = -v[i];
    nearestPoint(fromCentre, rr, q);
    double bodyToJ2000[3][3];
    transpose(toBody, bodyToJ2000);
    rotate(bodyToJ2000, q, offset);
    if (c.stellar) stellarAberration(centre, st + 3, c.transmit, apparent);
    else
      for (int i = 0; i < 3; ++i) apparent[i] = centre[i];
    for (int i = 0; i < 3; ++i) v[i] = apparent[i] + offset[i];
    rotate(toBase, v, out);
    return true;
  }
  if (def == "CONSTANT") {
    int cframe;
    std::string spec;
    Correction c;
    if (!k.frame(pre + "FRAME", cframe) || !k.text(pre + "SPEC", spec) || !correctionOf(k, pre, true, c))
      return false;
    spec = squeezeUpper(spec);
    double v[3];
    if (spec == "RECTANGULAR") {
      std::vector<double> c;
      if (!k.numbers(pre + "VECTOR", c)) return false;
      if (c.size() != 3) return k.bad(k.key(pre + "VECTOR") + " must hold 3 numbers.");
      for (int i = 0; i < 3; ++i) v[i] = c[size_t(i)];
    } else if (spec == "LATITUDINAL" || spec == "RA/DEC") {
      const bool lat = spec == "LATITUDINAL";
      double unit, lon, la;
      if (!angleUnitOf(k, pre + "UNITS", unit) || !k.number(pre + (lat ? "LONGITUDE" : "RA"), lon) ||
          !k.number(pre + (lat ? "LATITUDE" : "DEC"), la))
        return false;
      lon = angleInRadians(lon, unit);
      la = angleInRadians(la, unit);
      v[0] = std::cos(lon) * std::cos(la);
      v[1] = std::sin(lon) * std::cos(la);
      v[2] = std::sin(la);
    } else {
      return notSupported(k.f, "the coordinate system '" + spec + "'");
    }
    double r[3][3];
    if (!c.lightTime && !c.stellar) {
      if (!rotationById(cframe, base, et, r)) return false;
      rotate(r, v, out);
      return true;
    }
    // Corrections seen by an observer: light time evaluates the vector's
    // frame at the epoch light left (or reaches) the frame's centre;
    // stellar aberration turns the vector with the observer's velocity.
    int obs;
    if (!k.body(pre + "OBSERVER", obs)) return false;
    double w[3], toBase[3][3];
    if (c.lightTime) {
      FrameInfo cf;
      double centre[3], lt, st[6];
      if (!frameInfo(cframe, cf)) return k.bad("the constant vector's frame is not known.");
      if (!correctedPosition(cf.center, et, obs, c, centre, &lt, st)) return false;
      if (!rotationById(cframe, 1, c.transmit ? et + lt : et - lt, r)) return false;
      rotate(r, v, w);
    } else {
      double st[6];
      if (!rotationById(cframe, 1, et, r) || !spkGeometricState(obs, et, 1, 0, st)) return false;
      double j[3];
      rotate(r, v, j);
      stellarAberration(j, st + 3, c.transmit, w);
    }
    if (!rotationById(1, base, et, toBase)) return false;
    rotate(toBase, w, out);
    return true;
  }
  return notSupported(k.f, "the vector definition '" + def + "'");
}

// Axis label: X, Y, Z with an optional sign; index 0..2 and sign.
bool axisLabel(const Keys& k, const std::string& item, int& index, double& sign) {
  std::string s;
  if (!k.text(item, s)) return false;
  std::string a = squeezeUpper(s);
  sign = 1.0;
  if (!a.empty() && (a[0] == '+' || a[0] == '-')) {
    if (a[0] == '-') sign = -1.0;
    a.erase(0, 1);
  }
  if (a == "X") index = 0;
  else if (a == "Y") index = 1;
  else if (a == "Z") index = 2;
  else return k.bad("the axis label '" + s + "' of " + k.key(item) + " is not X, Y or Z.");
  return true;
}

bool twoVector(const Keys& k, double et, int base, double rot[3][3]) {
  int ip, is;
  double sp, ss;
  if (!axisLabel(k, "PRI_AXIS", ip, sp) || !axisLabel(k, "SEC_AXIS", is, ss)) return false;
  if (ip == is) return k.bad("the primary and secondary axes are the same axis.");
  double tol = 1e-3;
  if (k.has("ANGLE_SEP_TOL") && !k.number("ANGLE_SEP_TOL", tol)) return false;
  double pri[3], sec[3];
  if (!definingVector(k, "PRI_", et, base, pri) || !definingVector(k, "SEC_", et, base, sec)) return false;
  const double sep = separation(pri, sec);
  if (sep < tol || sep > M_PI - tol) {
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "The angular separation of the vectors defining the two-vector frame %s is %.15g "
                  "radians; the separation from 0 or pi must be at least %.15g radians.",
                  k.f.name.c_str(), sep, tol);
    setError("SPICE(DEGENERATECASE)", buf);
    return false;
  }
  // Rows of rot: the frame's axes in the base frame. The primary axis along
  // the primary vector, the third axis along the cross product of the two
  // (ordered so that the frame is right-handed), the secondary completing it.
  double a[3][3];
  for (int i = 0; i < 3; ++i) {
    a[ip][i] = sp * pri[i];
    sec[i] *= ss;
  }
  unitize(a[ip]);
  const int i3 = 3 - ip - is;
  const bool cyclic = is == (ip + 1) % 3;  // (ip, is, i3) is a cyclic order
  if (cyclic) {
    cross(a[ip], sec, a[i3]);
    unitize(a[i3]);
    cross(a[i3], a[ip], a[is]);
  } else {
    cross(sec, a[ip], a[i3]);
    unitize(a[i3]);
    cross(a[ip], a[i3], a[is]);
  }
  unitize(a[is]);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) rot[i][j] = a[i][j];
  return true;
}

bool euler(const Keys& k, double et, double rot[3][3]) {
  double t0, unit;
  std::vector<double> axes, c[3];
  if (!k.number("EPOCH", t0) || !k.numbers("AXES", axes) || !angleUnitOf(k, "UNITS", unit)) return false;
  for (int i = 0; i < 3; ++i)
    if (!k.numbers("ANGLE_" + std::to_string(i + 1) + "_COEFFS", c[i])) return false;
  int ax[3];
  bool ok = axes.size() == 3;
  for (int i = 0; ok && i < 3; ++i) {
    ax[i] = int(std::lround(axes[size_t(i)]));
    ok = ax[i] >= 1 && ax[i] <= 3 && double(ax[i]) == axes[size_t(i)];
  }
  if (!ok || ax[1] == ax[0] || ax[1] == ax[2])
    return k.bad(k.key("AXES") + " must hold three axes 1, 2 or 3, the middle one differing from the others.");
  const double dt = et - t0;
  double ang[3];
  for (int i = 0; i < 3; ++i) {
    double v = 0.0;
    for (size_t j = c[i].size(); j-- > 0;) v = v * dt + c[i][j];
    ang[i] = angleInRadians(v, unit);
  }
  // [angle_1] [angle_2] [angle_3] maps the frame to its base.
  double r[3][3];
  eulerToMatrix(ang[0], ang[1], ang[2], ax[0], ax[1], ax[2], r);
  transpose(r, rot);
  return true;
}

// The Earth's 1976 IAU precession from J2000 to the mean equator and equinox
// of date.
void precession1976(double et, double p[3][3]) {
  const double t = et / (86400.0 * 36525.0);
  const double as = M_PI / 648000.0;
  const double zeta = t * (2306.2181 + t * (0.30188 + t * 0.017998)) * as;
  const double z = t * (2306.2181 + t * (1.09468 + t * 0.018203)) * as;
  const double theta = t * (2004.3109 + t * (-0.42665 - t * 0.041833)) * as;
  eulerToMatrix(-z, theta, -zeta, 3, 2, 3, p);
}

// The 1980 IAU mean obliquity of the ecliptic (radians).
double obliquity1980(double et) {
  const double t = et / (86400.0 * 36525.0);
  return (84381.448 + t * (-46.8150 + t * (-0.00059 + t * 0.001813))) * M_PI / 648000.0;
}

bool ofDate(const Keys& k, const std::string& family, double et, double rot[3][3]) {
  std::string prec;
  if (!k.text("PREC_MODEL", prec)) return false;
  if (squeezeUpper(prec) != "EARTH_IAU_1976") return notSupported(k.f, "the precession model '" + prec + "'");
  if (!k.has("ROTATION_STATE") && !k.has("FREEZE_EPOCH"))
    return k.bad("it gives neither a rotation state nor a freeze epoch.");
  double p[3][3];
  precession1976(et, p);
  if (family == "MEAN_EQUATOR_AND_EQUINOX_OF_DATE") {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) rot[i][j] = p[i][j];
    return true;
  }
  if (family == "MEAN_ECLIPTIC_AND_EQUINOX_OF_DATE") {
    std::string obl;
    if (!k.text("OBLIQ_MODEL", obl)) return false;
    if (squeezeUpper(obl) != "EARTH_IAU_1980") return notSupported(k.f, "the obliquity model '" + obl + "'");
    double e[3][3];
    axisRotation(1, obliquity1980(et), e);
    matMul(e, p, rot);
    return true;
  }
  if (family == "TRUE_EQUATOR_AND_EQUINOX_OF_DATE") {
    std::string nut;
    if (!k.text("NUT_MODEL", nut)) return false;
    if (squeezeUpper(nut) != "EARTH_IAU_1980") return notSupported(k.f, "the nutation model '" + nut + "'");
    // The 1980 IAU nutation in longitude and obliquity, from the mean to
    // the true equator and equinox: [-(eps + deps)]1 [-dpsi]3 [eps]1.
    double dpsi, deps;
    eraNut80(2451545.0, et / 86400.0, &dpsi, &deps);
    const double eps = obliquity1980(et);
    double n[3][3];
    eulerToMatrix(-(eps + deps), -dpsi, eps, 1, 3, 1, n);
    matMul(n, p, rot);
    return true;
  }
  return notSupported(k.f, "the family '" + family + "'");
}

// Dynamic frames evaluated through each other nest these calls.
struct DepthGuard {
  static int& depth() {
    static int d = 0;
    return d;
  }
  DepthGuard() { ++depth(); }
  ~DepthGuard() { --depth(); }
};

}  // namespace

bool dynamicFrameRotation(const FrameInfo& f, double et, double rot[3][3], int* base) {
  DepthGuard guard;
  if (DepthGuard::depth() > 6) {
    setError("SPICE(RECURSIONTOODEEP)",
             "The dynamic frame " + f.name + " (" + std::to_string(f.id) +
                 ") is defined through more levels of dynamic frames than can be evaluated.");
    return false;
  }
  const Keys k{f};
  std::string style, family;
  int rel;
  if (!k.frame("RELATIVE", rel)) return false;
  if (!k.text("DEF_STYLE", style)) return false;
  if (squeezeUpper(style) != "PARAMETERIZED") return notSupported(f, "the definition style '" + style + "'");
  if (!k.text("FAMILY", family)) return false;
  family = squeezeUpper(family);
  // A frame is frozen at an epoch, or rotating or inertial (which differ
  // only in the rate of the rotation), never both.
  if (k.has("ROTATION_STATE")) {
    std::string state;
    if (!k.text("ROTATION_STATE", state)) return false;
    state = squeezeUpper(state);
    if (state != "ROTATING" && state != "INERTIAL")
      return k.bad("the rotation state '" + state + "' is not ROTATING or INERTIAL.");
    if (k.has("FREEZE_EPOCH")) return k.bad("it gives both a rotation state and a freeze epoch.");
  }
  double t = et;
  if (k.has("FREEZE_EPOCH") && !k.number("FREEZE_EPOCH", t)) return false;
  bool ok;
  if (family == "TWO-VECTOR") ok = twoVector(k, t, rel, rot);
  else if (family == "EULER") ok = euler(k, t, rot);
  else if (family == "MEAN_EQUATOR_AND_EQUINOX_OF_DATE" || family == "MEAN_ECLIPTIC_AND_EQUINOX_OF_DATE" ||
           family == "TRUE_EQUATOR_AND_EQUINOX_OF_DATE")
    ok = ofDate(k, family, t, rot);
  else ok = notSupported(f, "the family '" + family + "'");
  if (!ok) return false;
  *base = rel;
  return true;
}

}  // namespace spice
