// The SPK segment evaluators: position of the segment's body relative to its
// centre, in the segment's frame. Every count, degree and size read from the
// segment is checked against the segment's length before use.
#include <algorithm>
#include <cmath>
#include <string>

#include "spice/chebyshev.h"
#include "spice/interpolation.h"
#include "spice/rotation_math.h"
#include "spice/spk.h"

namespace spice {

namespace {

// ---- Numerical helpers -------------------------------------------------------
// Integral from 0 to s of sum c[i] T_i, for any number of coefficients: the
// Chebyshev polynomials are carried along (T_i-1, T_i, T_i+1 at s and at 0).
double chebyshevIntegral(const double* c, int n, double s) {
  double tPrev = 1.0, t = s, tNext = 2.0 * s * s - 1.0;  // T_0, T_1, T_2 at s
  double zPrev = 1.0, z = 0.0, zNext = -1.0;              // the same at 0
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    double iv;
    if (i == 0) iv = t - z;                                // T_1 - T_1(0)
    else if (i == 1) iv = (tNext - zNext) / 4.0;           // s^2/2 = (T2 + T0)/4, from 0
    else iv = 0.5 * ((tNext - zNext) / (i + 1) - (tPrev - zPrev) / (i - 1));
    sum += c[i] * iv;
    // Shift to T_i, T_i+1, T_i+2 for the next i (i >= 1 uses T_i-1 and T_i+1).
    if (i >= 1) {
      const double t2 = 2.0 * s * tNext - t, z2 = -z;
      tPrev = t; t = tNext; tNext = t2;
      zPrev = z; z = zNext; zNext = z2;
    }
  }
  return sum;
}

// First index of the window of size w among n sorted epochs e, centred on t
// (the toolkit's rule: for even w, t after the first central epoch and at
// most the second; for odd w, the epoch nearest t at the centre, the later one
// on a tie), shifted to stay inside 0..n-1.
long centredWindow(const double* e, long n, long w, double t) {
  long hi = long(std::upper_bound(e, e + n, t) - e);  // first epoch > t
  long first;
  if (w % 2 == 0) {
    long i = long(std::lower_bound(e, e + n, t) - e) - 1;  // e[i] < t <= e[i+1]
    if (i < 0) i = 0;
    first = i - w / 2 + 1;
  } else {
    long c = hi;  // nearest of hi-1, hi
    if (c >= n || (c > 0 && t - e[c - 1] < e[c] - t)) c = c - 1;
    if (c < 0) c = 0;
    first = c - (w - 1) / 2;
  }
  if (first > n - w) first = n - w;
  if (first < 0) first = 0;
  return first;
}

bool bad(std::string& err, const std::string& what) {
  err = what;
  return false;
}

bool countOk(double v, long maxv, long& out) {
  if (!(v >= 0.0) || v > double(maxv)) return false;
  out = long(v);
  return double(out) == v;
}

// ---- Type 1 and 21: modified difference arrays --------------------------------
bool evalMda(const double* rec, int maxdim, double et, double pos[3], double* vel) {
  double g[32], refpos[3], refvel[3], dt[3][32], fc[32], wc[32], w[40];
  const double tl = rec[0];
  for (int i = 0; i < maxdim; ++i) g[i] = rec[1 + i];
  for (int k = 0; k < 3; ++k) {
    refpos[k] = rec[maxdim + 1 + 2 * k];
    refvel[k] = rec[maxdim + 2 + 2 * k];
  }
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < maxdim; ++j) dt[k][j] = rec[maxdim + 7 + k * maxdim + j];
  // The integration order and the three difference counts, checked before
  // any conversion: they size the loops over the arrays above.
  long kqmax1, kq[3];
  if (!countOk(rec[4 * maxdim + 7], maxdim + 1, kqmax1) || kqmax1 < 2) return false;
  for (int k = 0; k < 3; ++k)
    if (!countOk(rec[4 * maxdim + 8 + k], maxdim, kq[k])) return false;
  // 1-based arrays below, as the method is usually written.
  const double delta = et - tl;
  double tp = delta;
  const int mq2 = int(kqmax1) - 2;
  int ks = int(kqmax1) - 1;
  fc[1] = 1.0;
  for (int j = 1; j <= mq2; ++j) {
    if (g[j - 1] == 0.0) return false;
    fc[j + 1] = tp / g[j - 1];
    wc[j] = delta / g[j - 1];
    tp = delta + g[j - 1];
  }
  for (int j = 1; j <= kqmax1; ++j) w[j] = 1.0 / double(j);
  int jx = 0, ks1 = ks - 1;
  while (ks >= 2) {
    ++jx;
    for (int j = 1; j <= jx; ++j) w[j + ks] = fc[j + 1] * w[j + ks1] - wc[j] * w[j + ks];
    ks = ks1;
    --ks1;
  }
  for (int i = 0; i < 3; ++i) {
    double sum = 0.0;
    for (int j = int(kq[i]); j >= 1; --j) sum += dt[i][j - 1] * w[j + ks];
    pos[i] = refpos[i] + delta * (refvel[i] + delta * sum);
  }
  if (!vel) return true;
  // The velocity: one more step of the coefficient recurrence.
  for (int j = 1; j <= jx; ++j) w[j + ks] = fc[j + 1] * w[j + ks1] - wc[j] * w[j + ks];
  --ks;
  for (int i = 0; i < 3; ++i) {
    double sum = 0.0;
    for (int j = int(kq[i]); j >= 1; --j) sum += dt[i][j - 1] * w[j + ks];
    vel[i] = refvel[i] + delta * sum;
  }
  return true;
}

bool evalType1or21(int type, const double* d, long n, double et, double pos[3], double* vel, std::string& err) {
  int maxdim = 15;
  long nrec, trailer = 1;
  if (type == 21) {
    if (n < 2) return bad(err, "type 21 segment too short");
    long dl;
    if (!countOk(d[n - 2], 4 * 25 + 11, dl) || dl < 15 || (dl - 11) % 4 != 0)
      return bad(err, "type 21 segment has a bad difference line size");
    maxdim = int((dl - 11) / 4);
    trailer = 2;
  }
  if (n < trailer + 1) return bad(err, "segment too short");
  const long dlsize = 4 * maxdim + 11;
  if (!countOk(d[n - 1], n, nrec) || nrec < 1) return bad(err, "bad record count");
  const long ndir = nrec / 100;
  if (nrec * dlsize + nrec + ndir + trailer != n) return bad(err, "record count does not fit the segment");
  const double* epochs = d + nrec * dlsize;
  long i = long(std::lower_bound(epochs, epochs + nrec, et) - epochs);
  if (i >= nrec) i = nrec - 1;
  if (!evalMda(d + i * dlsize, maxdim, et, pos, vel)) return bad(err, "bad difference line record");
  return true;
}

// ---- Types 2, 3: Chebyshev, equal intervals ----------------------------------
bool evalType2or3(int type, const double* d, long n, double et, double pos[3], double* vel, std::string& err) {
  if (n < 4) return bad(err, "segment too short");
  const double init = d[n - 4], intlen = d[n - 3];
  long rsize, nrec;
  if (!countOk(d[n - 2], n, rsize) || !countOk(d[n - 1], n, nrec) || nrec < 1)
    return bad(err, "bad record size or count");
  const int comps = type == 2 ? 3 : 6;
  if (rsize < 2 + comps || (rsize - 2) % comps != 0 || rsize * nrec + 4 != n || !(intlen > 0))
    return bad(err, "record size or count does not fit the segment");
  const long i = recordIndex((et - init) / intlen, nrec);
  const double* r = d + i * rsize;
  const int ncoef = int((rsize - 2) / comps);
  if (r[1] == 0.0) return bad(err, "zero record radius");
  const double s = (et - r[0]) / r[1];
  for (int k = 0; k < 3; ++k) pos[k] = chebyshevSum(r + 2 + k * ncoef, ncoef, s);
  if (vel) {
    for (int k = 0; k < 3; ++k)
      vel[k] = type == 3 ? chebyshevSum(r + 2 + (k + 3) * ncoef, ncoef, s)
                         : chebyshevDerivative(r + 2 + k * ncoef, ncoef, s) / r[1];
  }
  return true;
}

// ---- Type 5: two-body propagation --------------------------------------------
// Stumpff functions c2, c3.
void stumpff(double z, double& c2, double& c3) {
  if (z > 1e-6) {
    const double s = std::sqrt(z);
    c2 = (1.0 - std::cos(s)) / z;
    c3 = (s - std::sin(s)) / (s * z);
  } else if (z < -1e-6) {
    const double s = std::sqrt(-z);
    c2 = (std::cosh(s) - 1.0) / (-z);
    c3 = (std::sinh(s) - s) / (s * -z);
  } else {
    c2 = 0.5 - z / 24.0 + z * z / 720.0;
    c3 = 1.0 / 6.0 - z / 120.0 + z * z / 5040.0;
  }
}

// Universal-variable propagation of a state by dt under gm.
bool propagate2b(double gm, const double s0[6], double dt, double out[3], double* vout = nullptr) {
  const double r0v[3] = {s0[0], s0[1], s0[2]}, v0v[3] = {s0[3], s0[4], s0[5]};
  const double r0 = std::sqrt(r0v[0] * r0v[0] + r0v[1] * r0v[1] + r0v[2] * r0v[2]);
  const double v02 = v0v[0] * v0v[0] + v0v[1] * v0v[1] + v0v[2] * v0v[2];
  if (!(gm > 0) || !(r0 > 0)) return false;
  if (dt == 0.0) {
    for (int k = 0; k < 3; ++k) out[k] = r0v[k];
    if (vout)
      for (int k = 0; k < 3; ++k) vout[k] = v0v[k];
    return true;
  }
  const double rv = r0v[0] * v0v[0] + r0v[1] * v0v[1] + r0v[2] * v0v[2];
  const double sq = std::sqrt(gm);
  const double alpha = 2.0 / r0 - v02 / gm;
  double x = alpha > 1e-12 ? sq * dt * alpha : sq * dt / r0;
  for (int it = 0; it < 100; ++it) {
    const double z = alpha * x * x;
    double c2, c3;
    stumpff(z, c2, c3);
    const double r = x * x * c2 + rv / sq * x * (1.0 - z * c3) + r0 * (1.0 - z * c2);
    const double t = x * x * x * c3 + rv / sq * x * x * c2 + r0 * x * (1.0 - z * c3);
    const double dx = (sq * dt - t) / r;
    x += dx;
    if (std::fabs(dx) <= 1e-13 * (std::fabs(x) + 1e-300)) break;
  }
  const double z = alpha * x * x;
  double c2, c3;
  stumpff(z, c2, c3);
  const double f = 1.0 - x * x / r0 * c2;
  const double g = dt - x * x * x / sq * c3;
  for (int k = 0; k < 3; ++k) out[k] = f * r0v[k] + g * v0v[k];
  if (vout) {
    const double r = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    const double fdot = sq * x / (r * r0) * (z * c3 - 1.0);
    const double gdot = 1.0 - x * x / r * c2;
    for (int k = 0; k < 3; ++k) vout[k] = fdot * r0v[k] + gdot * v0v[k];
  }
  return std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]);
}

bool evalType5(const double* d, long n, double et, double pos[3], double* vel, std::string& err) {
  if (n < 2) return bad(err, "segment too short");
  long ns;
  if (!countOk(d[n - 1], n, ns) || ns < 1) return bad(err, "bad state count");
  const double gm = d[n - 2];
  if (ns * 7 + ns / 100 + 2 != n) return bad(err, "state count does not fit the segment");
  const double* epochs = d + ns * 6;
  long hi = long(std::lower_bound(epochs, epochs + ns, et) - epochs);
  if (hi < ns && epochs[hi] == et) {
    for (int k = 0; k < 3; ++k) pos[k] = d[hi * 6 + k];
    if (vel)
      for (int k = 0; k < 3; ++k) vel[k] = d[hi * 6 + 3 + k];
    return true;
  }
  if (hi == 0 || hi >= ns) {  // outside the states: propagate the nearest one
    long i = hi == 0 ? 0 : ns - 1;
    if (!propagate2b(gm, d + i * 6, et - epochs[i], pos, vel)) return bad(err, "two-body propagation failed");
    return true;
  }
  const long lo = hi - 1;
  double p1[3], p2[3], v1[3], v2[3];
  if (!propagate2b(gm, d + lo * 6, et - epochs[lo], p1, v1) || !propagate2b(gm, d + hi * 6, et - epochs[hi], p2, v2))
    return bad(err, "two-body propagation failed");
  const double span = epochs[hi] - epochs[lo];
  const double w = 0.5 + 0.5 * std::cos(M_PI * (et - epochs[lo]) / span);
  for (int k = 0; k < 3; ++k) pos[k] = w * p1[k] + (1.0 - w) * p2[k];
  if (vel) {
    const double dw = -0.5 * std::sin(M_PI * (et - epochs[lo]) / span) * M_PI / span;
    for (int k = 0; k < 3; ++k) vel[k] = w * v1[k] + (1.0 - w) * v2[k] + dw * (p1[k] - p2[k]);
  }
  return true;
}

// ---- Type 15: precessing conic -----------------------------------------------
// One record of 16 numbers: the epoch of periapsis; the orbit's pole; the
// direction of periapsis; the semi-latus rectum p; the eccentricity e; the
// J2 flag; the central body's pole; its GM, J2 and equatorial radius R. The
// conic is propagated from periapsis. For an ellipse that passes above the
// body's radius (periapsis beyond it) the line of apsides then turns about the orbit's pole by (3/2) J2 (R/p)^2 n dt (5/2 cos^2 i -
// 1/2), and the line of nodes about the body's pole by -(3/2) J2 (R/p)^2 n dt
// cos i (n the mean motion, i the angle between the poles): flag 1 leaves
// out the apsides' turn, 2 the nodes', 3 both. The velocity is turned with
// the position. A non-positive p or GM, a negative e or R, or a zero
// direction is refused.
bool evalType15(const double* d, long n, double et, double pos[3], double* vel, std::string& err) {
  if (n < 16) return bad(err, "segment too short");
  const double tp = d[0], p = d[7], ecc = d[8], flag = d[9], gm = d[13], j2 = d[14], radius = d[15];
  if (!(p > 0)) return bad(err, "the semi-latus rectum is not positive");
  if (!(gm > 0)) return bad(err, "the central mass is not positive");
  if (!(ecc >= 0)) return bad(err, "the eccentricity is negative");
  if (!(radius >= 0)) return bad(err, "the central body's radius is negative");
  double pole[3], peri[3], body[3];
  const double np = vectorNorm(d + 1), nb = vectorNorm(d + 10);
  if (!(np > 0) || !(nb > 0) || !(vectorNorm(d + 4) > 0)) return bad(err, "a zero direction");
  for (int k = 0; k < 3; ++k) {
    pole[k] = d[1 + k] / np;
    body[k] = d[10 + k] / nb;
  }
  // Periapsis in the orbit's plane.
  const double along = d[4] * pole[0] + d[5] * pole[1] + d[6] * pole[2];
  for (int k = 0; k < 3; ++k) peri[k] = d[4 + k] - along * pole[k];
  const double nperi = vectorNorm(peri);
  if (!(nperi > 0)) return bad(err, "periapsis along the orbit's pole");
  for (int k = 0; k < 3; ++k) peri[k] /= nperi;
  const double nearest = p / (1.0 + ecc);
  const double speed = std::sqrt(gm / p) * (1.0 + ecc);
  const double across[3] = {pole[1] * peri[2] - pole[2] * peri[1], pole[2] * peri[0] - pole[0] * peri[2],
                            pole[0] * peri[1] - pole[1] * peri[0]};
  const double s0[6] = {nearest * peri[0], nearest * peri[1], nearest * peri[2],
                        speed * across[0], speed * across[1], speed * across[2]};
  const double dt = et - tp;
  double v[3];
  if (!propagate2b(gm, s0, dt, pos, v)) return bad(err, "two-body propagation failed");
  if (ecc < 1.0 && nearest > radius && flag != 3.0 && j2 != 0.0) {
    const double a = p / ((1.0 - ecc) * (1.0 + ecc));
    const double motion = std::sqrt(gm / a) / a;
    const double cosinc = pole[0] * body[0] + pole[1] * body[1] + pole[2] * body[2];
    const double z = dt * 1.5 * j2 * (radius / p) * (radius / p) * motion;
    const double turns[2] = {std::fmod(z * (2.5 * cosinc * cosinc - 0.5), 2.0 * M_PI),
                             std::fmod(-z * cosinc, 2.0 * M_PI)};
    const double* axes[2] = {pole, body};
    const bool apply[2] = {flag != 1.0, flag != 2.0};
    for (int r = 0; r < 2; ++r) {
      if (!apply[r]) continue;
      double m[3][3];
      axisAngleRotation(axes[r], turns[r], m);
      const double p0[3] = {pos[0], pos[1], pos[2]}, v0[3] = {v[0], v[1], v[2]};
      for (int i = 0; i < 3; ++i) {
        pos[i] = m[i][0] * p0[0] + m[i][1] * p0[1] + m[i][2] * p0[2];
        v[i] = m[i][0] * v0[0] + m[i][1] * v0[1] + m[i][2] * v0[2];
      }
    }
  }
  if (vel)
    for (int k = 0; k < 3; ++k) vel[k] = v[k];
  return true;
}

// ---- Types 8, 9, 12, 13: Lagrange and Hermite on states -----------------------
bool evalDiscrete(int type, const double* d, long n, double et, double pos[3], double* vel, std::string& err) {
  const bool equal = type == 8 || type == 12;
  const bool herm = type == 12 || type == 13;
  long ns, par;
  if (n < 4) return bad(err, "segment too short");
  if (!countOk(d[n - 1], n, ns) || ns < 1 || !countOk(d[n - 2], 100, par))
    return bad(err, "bad state count or degree");
  const long w = herm ? par + 1 : par + 1;  // window size: (W-1)+1, or degree+1
  if (w < 1 || w > 30 || w > ns) return bad(err, "window larger than the states");
  double epochs[32];
  const double* s0;
  long first;
  double t = et, dscale = 1.0;
  if (equal) {
    if (ns * 6 + 4 != n) return bad(err, "state count does not fit the segment");
    const double start = d[n - 4], step = d[n - 3];
    if (!(step > 0)) return bad(err, "bad step");
    // Index of the window as for unequal epochs, computed directly.
    const double u = (et - start) / step;
    if (w % 2 == 0) first = recordIndex(u, ns) - w / 2 + 1;
    else first = recordIndex(u + 0.5, ns) - (w - 1) / 2;
    if (first > ns - w) first = ns - w;
    if (first < 0) first = 0;
    // Interpolated on the window's own normalised time: nodes 0..w-1,
    // derivatives per step.
    unitNodes(epochs, int(w));
    t = (et - (start + double(first) * step)) / step + 1.0;
    dscale = step;
    s0 = d + first * 6;
  } else {
    const long ndir = (ns - 1) / 100;
    if (ns * 7 + ndir + 2 != n) return bad(err, "state count does not fit the segment");
    const double* e = d + ns * 6;
    first = centredWindow(e, ns, w, et);
    for (long i = 0; i < w; ++i) epochs[i] = e[first + i];
    s0 = d + first * 6;
  }
  for (int k = 0; k < 3; ++k) {
    if (herm) {
      // The velocity is the derivative of the position's interpolant (per
      // step on the normalised time).
      double dp = 0.0;
      pos[k] = hermite(epochs, s0 + k, s0 + 3 + k, 6, int(w), t, vel ? &dp : nullptr, dscale);
      if (vel) vel[k] = dp / dscale;
    } else {
      pos[k] = lagrange(epochs, s0 + k, 6, int(w), t);
      if (vel) vel[k] = lagrange(epochs, s0 + 3 + k, 6, int(w), t);
    }
  }
  return true;
}

// ---- Generic segments: meta data --------------------------------------------
struct GenericMeta {
  long conBase, nCon, refBase, nRef, pktBase, nPkt, pktSize, pktOff;
};

bool genericMeta(const double* d, long n, GenericMeta& m) {
  if (n < 1) return false;
  long nmeta;
  if (!countOk(d[n - 1], n, nmeta) || nmeta < 15) return false;
  const double* md = d + n - nmeta;  // md[i-1] = meta item i
  long v[16] = {};  // items past the meta data count are zero
  for (int i = 0; i < 16 && i < nmeta; ++i)
    if (!countOk(md[i], n, v[i])) return false;
  m.conBase = v[0]; m.nCon = v[1]; m.refBase = v[5]; m.nRef = v[6];
  m.pktBase = v[10]; m.nPkt = v[11]; m.pktSize = v[14]; m.pktOff = v[15];
  if (m.conBase + m.nCon > n || m.refBase + m.nRef > n)
    return false;
  return true;
}

// ---- Type 14: Chebyshev, unequal intervals -----------------------------------
bool evalType14(const double* d, long n, double et, double pos[3], double* vel, std::string& err) {
  GenericMeta m;
  if (!genericMeta(d, n, m) || m.nPkt < 1 || m.nRef < m.nPkt)
    return bad(err, "bad generic segment meta data");
  // Each packet: pktOff leading words, then MID, RADIUS and six sets of
  // Chebyshev coefficients.
  const long stride = m.pktSize + m.pktOff;
  if (m.pktSize < 2 + 6 || (m.pktSize - 2) % 6 != 0 || m.pktBase + m.nPkt * stride > n)
    return bad(err, "packet size does not fit the segment");
  const long ncoef = (m.pktSize - 2) / 6;
  const double* refs = d + m.refBase;
  long i = long(std::upper_bound(refs, refs + m.nPkt, et) - refs) - 1;
  if (i < 0) i = 0;
  const double* p = d + m.pktBase + i * stride + m.pktOff;
  if (p[1] == 0.0) return bad(err, "zero packet radius");
  const double s = (et - p[0]) / p[1];
  for (int k = 0; k < 3; ++k) pos[k] = chebyshevSum(p + 2 + k * ncoef, int(ncoef), s);
  if (vel)
    for (int k = 0; k < 3; ++k) vel[k] = chebyshevSum(p + 2 + (k + 3) * ncoef, int(ncoef), s);
  return true;
}

// ---- Type 17: equinoctial elements -------------------------------------------
bool evalType17(const double* d, long n, double et, double pos[3], std::string& err) {
  if (n < 12) return bad(err, "segment too short");
  const double t0 = d[0], a = d[1], h = d[2], k = d[3], lam0 = d[4], p = d[5], q = d[6];
  const double dperi = d[7], dlam = d[8], dnode = d[9], ra = d[10], dec = d[11];
  const double dt = et - t0;
  const double e = std::sqrt(h * h + k * k);
  if (!(e < 1.0)) return bad(err, "equinoctial elements of a non-elliptic orbit");
  const double peri = std::atan2(h, k) + dperi * dt;
  const double hh = e * std::sin(peri), kk = e * std::cos(peri);
  const double tanHalfI = std::sqrt(p * p + q * q);
  const double node = std::atan2(p, q) + dnode * dt;
  const double pp = tanHalfI * std::sin(node), qq = tanHalfI * std::cos(node);
  const double lam = lam0 + dlam * dt;
  // Kepler's equation in equinoctial form: lam = F + h cos F - k sin F.
  double f = lam;
  for (int it = 0; it < 50; ++it) {
    const double g = f + hh * std::cos(f) - kk * std::sin(f) - lam;
    const double dg = 1.0 - hh * std::sin(f) - kk * std::cos(f);
    const double df = g / dg;
    f -= df;
    if (std::fabs(df) < 1e-15) break;
  }
  const double b = 1.0 / (1.0 + std::sqrt(1.0 - hh * hh - kk * kk));
  const double cf = std::cos(f), sf = std::sin(f);
  const double x = a * ((1.0 - hh * hh * b) * cf + hh * kk * b * sf - kk);
  const double y = a * ((1.0 - kk * kk * b) * sf + hh * kk * b * cf - hh);
  const double den = 1.0 + pp * pp + qq * qq;
  const double fv[3] = {(1.0 - pp * pp + qq * qq) / den, 2.0 * pp * qq / den, -2.0 * pp / den};
  const double gv[3] = {2.0 * pp * qq / den, (1.0 + pp * pp - qq * qq) / den, 2.0 * qq / den};
  double v[3];
  for (int i = 0; i < 3; ++i) v[i] = x * fv[i] + y * gv[i];
  // From the central body's equatorial frame to the segment frame.
  const double ca = std::cos(ra), sa = std::sin(ra), cd = std::cos(dec), sd = std::sin(dec);
  // Columns: the equator's x (node direction), y, and the pole.
  const double xe[3] = {-sa, ca, 0.0};
  const double ze[3] = {cd * ca, cd * sa, sd};
  const double ye[3] = {ze[1] * xe[2] - ze[2] * xe[1], ze[2] * xe[0] - ze[0] * xe[2], ze[0] * xe[1] - ze[1] * xe[0]};
  for (int i = 0; i < 3; ++i) pos[i] = xe[i] * v[0] + ye[i] * v[1] + ze[i] * v[2];
  return true;
}

// ---- Types 18, 19: ESOC/DDID packets -----------------------------------------
// One type 18 segment (or type 19 mini-segment) of n words; the window is
// truncated at the ends (and at lo/hi limits of usable tags, for padding).
bool evalType18Data(const double* d, long n, double et, double pos[3], double* vel, std::string& err) {
  if (n < 3) return bad(err, "segment too short");
  long sub, wnd, np;
  if (!countOk(d[n - 3], 2, sub) || !countOk(d[n - 2], 30, wnd) || !countOk(d[n - 1], n, np) || np < 1 || wnd < 1)
    return bad(err, "bad subtype, window size or packet count");
  const long psize = sub == 0 ? 12 : 6;
  const long ndir = (np - 1) / 100;
  if (np * (psize + 1) + ndir + 3 != n) return bad(err, "packet count does not fit the segment");
  const double* e = d + np * psize;
  const bool hermiteSub = sub == 0 || sub == 2;
  // The window is centred on the last epoch before et (for an even size, on
  // the interval after it) and cut short at the ends of the segment.
  long i = long(std::lower_bound(e, e + np, et) - e) - 1;
  if (i < 0) i = 0;
  if (i > np - 1) i = np - 1;
  long first = i - wnd / 2 + 1, last = i + wnd / 2;
  if (wnd % 2 == 1) { first = i - wnd / 2; last = i + wnd / 2; }
  first = std::max(0L, first);
  last = std::min(np - 1, last);
  const long cnt = last - first + 1;
  if (cnt < 1 || cnt > 30) return bad(err, "bad window");
  const double* p0 = d + first * psize;
  for (int k = 0; k < 3; ++k) {
    if (!hermiteSub) {
      pos[k] = lagrange(e + first, p0 + k, int(psize), int(cnt), et);
      if (vel) vel[k] = lagrange(e + first, p0 + 3 + k, int(psize), int(cnt), et);
    } else if (sub == 0) {
      // Twelve components: position and velocity, then velocity and
      // acceleration, each pair interpolated on its own.
      pos[k] = hermite(e + first, p0 + k, p0 + 3 + k, int(psize), int(cnt), et);
      if (vel) vel[k] = hermite(e + first, p0 + 6 + k, p0 + 9 + k, int(psize), int(cnt), et);
    } else {
      pos[k] = hermite(e + first, p0 + k, p0 + 3 + k, int(psize), int(cnt), et, vel ? vel + k : nullptr);
    }
  }
  return true;
}

bool evalType19(const double* d, long n, double et, double pos[3], double* vel, std::string& err) {
  if (n < 2) return bad(err, "segment too short");
  long nint, flag;
  if (!countOk(d[n - 1], n, nint) || nint < 1 || !countOk(d[n - 2], 1, flag))
    return bad(err, "bad interval count");
  const long ndir = nint / 100;
  // Layout from the end: N, flag, N+1 pointers, directory, N+1 boundaries.
  const long ptrStart = n - 2 - (nint + 1);
  const long dirStart = ptrStart - ndir;
  const long bStart = dirStart - (nint + 1);
  if (bStart < 0) return bad(err, "interval count does not fit the segment");
  const double* b = d + bStart;
  long i;
  if (flag == 1) i = long(std::upper_bound(b, b + nint + 1, et) - b) - 1;
  else i = long(std::lower_bound(b, b + nint + 1, et) - b) - 1;
  if (i < 0) i = 0;
  if (i > nint - 1) i = nint - 1;
  long p1, p2;
  if (!countOk(d[ptrStart + i], n, p1) || !countOk(d[ptrStart + i + 1], n + 1, p2) || p1 < 1 || p2 <= p1 || p2 - 1 > bStart)
    return bad(err, "bad mini-segment pointers");
  return evalType18Data(d + p1 - 1, p2 - p1, et, pos, vel, err);
}

// ---- Type 20: Chebyshev velocity ---------------------------------------------
bool evalType20(const double* d, long n, double et, double pos[3], double* vel, std::string& err) {
  if (n < 7) return bad(err, "segment too short");
  const double dscale = d[n - 7], tscale = d[n - 6], initjd = d[n - 5], initfr = d[n - 4], intlen = d[n - 3];
  long rsize, nrec;
  if (!countOk(d[n - 2], n, rsize) || !countOk(d[n - 1], n, nrec) || nrec < 1 || rsize < 6 || rsize % 3 != 0 ||
      rsize * nrec + 7 != n || !(intlen > 0) || tscale == 0.0)
    return bad(err, "record size or count does not fit the segment");
  const double jdOff = (initjd - 2451545.0) + initfr;  // days from J2000 to the first record
  const double days = et / 86400.0 - jdOff;
  const long i = recordIndex(days / intlen, nrec);
  const double radius = intlen * 0.5 * 86400.0;
  const double mid = (jdOff + (double(i) + 0.5) * intlen) * 86400.0;
  const double s = (et - mid) / radius;
  const long per = rsize / 3;
  const double* r = d + i * rsize;
  for (int k = 0; k < 3; ++k) {
    const double* c = r + k * per;
    const int ncoef = int(per - 1);
    pos[k] = c[ncoef] * dscale + radius * chebyshevIntegral(c, ncoef, s) * dscale / tscale;
    if (vel) vel[k] = chebyshevSum(c, ncoef, s) * dscale / tscale;
  }
  return true;
}

}  // namespace

bool spkTypeSupported(int type) {
  switch (type) {
    case 1: case 2: case 3: case 5: case 8: case 9: case 12: case 13: case 14: case 15: case 17:
    case 18: case 19: case 20: case 21:
      return true;
    default:
      return false;
  }
}

bool spkEvaluate(int type, const double* data, long n, double et, double pos[3], std::string& err,
                 double* vel) {
  if (!data || n <= 0) return bad(err, "empty segment");
  switch (type) {
    case 1: case 21: return evalType1or21(type, data, n, et, pos, vel, err);
    case 2: case 3: return evalType2or3(type, data, n, et, pos, vel, err);
    case 5: return evalType5(data, n, et, pos, vel, err);
    case 8: case 9: case 12: case 13: return evalDiscrete(type, data, n, et, pos, vel, err);
    case 14: return evalType14(data, n, et, pos, vel, err);
    case 15: return evalType15(data, n, et, pos, vel, err);
    case 17: {
      if (!evalType17(data, n, et, pos, err)) return false;
      if (vel) {
        // Equinoctial elements: the velocity as the central difference of
        // positions a second apart.
        double a[3], b[3];
        if (!evalType17(data, n, et + 0.5, a, err) || !evalType17(data, n, et - 0.5, b, err)) return false;
        for (int k = 0; k < 3; ++k) vel[k] = a[k] - b[k];
      }
      return true;
    }
    case 18: return evalType18Data(data, n, et, pos, vel, err);
    case 19: return evalType19(data, n, et, pos, vel, err);
    case 20: return evalType20(data, n, et, pos, vel, err);
    default: return bad(err, "SPK data type " + std::to_string(type) + " is not supported");
  }
}

}  // namespace spice
