// C-kernel segment evaluation, types 1-6. See ck_segments.h.
#include "spice/ck_segments.h"

#include <algorithm>
#include <cmath>

#include "spice/chebyshev.h"
#include "spice/interpolation.h"
#include "spice/rotation_math.h"

namespace spice {

namespace {

// ---- Small helpers ----------------------------------------------------------

// Reads a count stored as a double; false unless a non-negative integer <= limit.
bool countOf(double d, long limit, long* out) {
  if (!(d >= 0.0) || d > double(limit) || d != std::floor(d)) return false;
  *out = static_cast<long>(d);
  return true;
}

// Index of the last element <= x in t[0..n-1], or -1.
long lastNotAfter(const double* t, long n, double x) {
  return static_cast<long>(std::upper_bound(t, t + n, x) - t) - 1;
}

void cmatFromQuaternion(const double* q, double cmat[3][3]) { quaternionToMatrix(q, cmat); }

bool bad(std::string* corrupt, const CkSegmentInfo& s, const std::string& what) {
  if (corrupt)
    *corrupt = "The type " + std::to_string(s.type) + " CK segment for instrument " + std::to_string(s.inst) +
               " at addresses " + std::to_string(s.begin) + ".." + std::to_string(s.end) + " of '" +
               s.file->path() + "' is malformed: " + what + ".";
  return false;
}

// Picks, among candidate clock times (NaN = absent), the one closest to sclk
// within tol; the later one (candidates are in time order) exactly midway.
// Returns its index or -1.
int closestWithin(double sclk, double tol, const double* cand, int n) {
  int best = -1;
  double bestD = 0;
  for (int k = 0; k < n; ++k) {
    if (std::isnan(cand[k])) continue;
    const double d = std::fabs(cand[k] - sclk);
    if (d <= tol && (best < 0 || d <= bestD)) {
      best = k;
      bestD = d;
    }
  }
  return best;
}

// ---- Type 1: discrete instances ---------------------------------------------
bool type1(const CkSegmentInfo& s, const double* w, long size, double sclk, double tol, double cmat[3][3],
           double* clkout, std::string* corrupt) {
  long n;
  const long ps = s.hasAv ? 7 : 4;
  if (!countOf(w[size - 1], size, &n) || n < 1 || ps * n + n + (n - 1) / 100 + 1 != size)
    return bad(corrupt, s, "its record count does not match its size");
  const double* t = w + ps * n;
  const long i = lastNotAfter(t, n, sclk);
  const double cand[2] = {i >= 0 ? t[i] : NAN, i + 1 < n ? t[i + 1] : NAN};
  const int k = closestWithin(sclk, tol, cand, 2);
  if (k < 0) return false;
  const long r = i + k;
  cmatFromQuaternion(w + ps * r, cmat);
  *clkout = t[r];
  return true;
}

// ---- Type 2: constant-rate intervals ----------------------------------------
void type2Eval(const double* rec, double start, double t, double cmat[3][3]) {
  const double* av = rec + 4;
  const double seconds = (t - start) * rec[7];
  const double angle = seconds * vectorNorm(av);
  double rot[3][3], c0[3][3];
  axisAngleRotation(av, angle, rot);
  cmatFromQuaternion(rec, c0);
  matMulT(c0, rot, cmat);
}

bool type2(const CkSegmentInfo& s, const double* w, long size, double sclk, double tol, double cmat[3][3],
           double* clkout, std::string* corrupt) {
  long n = size / 10;
  while (n > 0 && 10 * n + (n - 1) / 100 > size) --n;
  if (n < 1 || 10 * n + (n - 1) / 100 != size) return bad(corrupt, s, "its size fits no record count");
  const double* starts = w + 8 * n;
  const double* stops = w + 9 * n;
  const long i = lastNotAfter(starts, n, sclk);
  if (i >= 0 && sclk <= stops[i]) {
    type2Eval(w + 8 * i, starts[i], sclk, cmat);
    *clkout = sclk;
    return true;
  }
  const double cand[2] = {i >= 0 ? stops[i] : NAN, i + 1 < n ? starts[i + 1] : NAN};
  const int k = closestWithin(sclk, tol, cand, 2);
  if (k < 0) return false;
  const long r = i + k;
  type2Eval(w + 8 * r, starts[r], cand[k], cmat);
  *clkout = cand[k];
  return true;
}

// ---- Interpolation intervals shared by types 3 and 5 ---------------------------
enum class Interval { Found, Gap, Malformed };

// Given instance times t[0..n-1] and interval starts st[0..m-1], finds the
// interval containing sclk: [lo, hi] instance indices. In a gap,
// *gapPrev/*gapNext are the indices of the instances ending the previous
// interval and starting the next one (-1 when none). An interval that holds
// no instance (starts out of order, or a start past the next one's) makes the
// segment malformed.
Interval findInterval(const double* t, long n, const double* st, long m, double sclk, long* lo, long* hi,
                      long* gapPrev, long* gapNext) {
  const long j = lastNotAfter(st, m, sclk);
  // First instance of interval j and of interval j+1.
  long first = j >= 0 ? static_cast<long>(std::lower_bound(t, t + n, st[j]) - t) : 0;
  long nextFirst = j + 1 < m ? static_cast<long>(std::lower_bound(t, t + n, st[j + 1]) - t) : n;
  if (j >= 0 && nextFirst <= first) return Interval::Malformed;
  if (j >= 0 && sclk <= t[nextFirst - 1]) {
    *lo = first;
    *hi = nextFirst - 1;
    return Interval::Found;
  }
  *gapPrev = j >= 0 ? nextFirst - 1 : -1;
  *gapNext = nextFirst < n ? nextFirst : -1;
  return Interval::Gap;
}

// In a gap between interpolation intervals: the stored pointing of the
// interval end (instance gp) or start (gn) closest to sclk within tol.
bool gapEndpoint(const double* w, long ps, const double* t, long gp, long gn, double sclk, double tol,
                 double cmat[3][3], double* clkout) {
  const double cand[2] = {gp >= 0 ? t[gp] : NAN, gn >= 0 ? t[gn] : NAN};
  const int k = closestWithin(sclk, tol, cand, 2);
  if (k < 0) return false;
  const long r = k == 0 ? gp : gn;
  cmatFromQuaternion(w + ps * r, cmat);
  *clkout = t[r];
  return true;
}

// ---- Type 3: linear interpolation of the rotation -----------------------------
bool type3(const CkSegmentInfo& s, const double* w, long size, double sclk, double tol, double cmat[3][3],
           double* clkout, std::string* corrupt) {
  long n, m;
  const long ps = s.hasAv ? 7 : 4;
  if (size < 2 || !countOf(w[size - 1], size, &n) || !countOf(w[size - 2], size, &m) || n < 1 || m < 1 ||
      ps * n + n + (n - 1) / 100 + m + (m - 1) / 100 + 2 != size)
    return bad(corrupt, s, "its instance and interval counts do not match its size");
  const double* t = w + ps * n;
  const double* st = t + n + (n - 1) / 100;
  long lo, hi, gp, gn;
  const Interval where = findInterval(t, n, st, m, sclk, &lo, &hi, &gp, &gn);
  if (where == Interval::Malformed) return bad(corrupt, s, "an interpolation interval holds no instance");
  if (where == Interval::Found) {
    const long i = std::max(lo, lastNotAfter(t, n, sclk));
    if (t[i] == sclk || i == hi) {
      cmatFromQuaternion(w + ps * i, cmat);
    } else {
      const double t1 = t[i], t2 = t[i + 1];
      double c1[3][3], c2[3][3], rot[3][3], delta[3][3], axis[3], angle;
      cmatFromQuaternion(w + ps * i, c1);
      cmatFromQuaternion(w + ps * (i + 1), c2);
      // ROT12 = CMAT2^T CMAT1 takes the first frame to the second; the
      // pointing is CMAT1 ROT1t^T, ROT1t a fraction of ROT12's angle about
      // its axis. Built in exactly these steps (rather than the equivalent
      // CMAT1^T CMAT2 and CMAT1 ROT1t), the result agrees with the toolkit's
      // to the last bit.
      matTMul(c2, c1, rot);
      rotationAxisAngle(rot, axis, &angle);
      const double frac = (sclk - t1) / (t2 - t1);
      axisAngleRotation(axis, frac * angle, delta);
      matMulT(c1, delta, cmat);
    }
    *clkout = sclk;
    return true;
  }
  return gapEndpoint(w, ps, t, gp, gn, sclk, tol, cmat, clkout);
}

// ---- Types 5 and 6: sliding-window interpolation ------------------------------
long packetSize(int subtype) {
  switch (subtype) {
    case 0: return 8;
    case 1: return 4;
    case 2: return 14;
    case 3: return 7;
    default: return 0;
  }
}

// Interpolated pointing from packets [first, last] of a window.
void windowEval(const double* packets, const double* t, long first, long last, int subtype, long ps, double rate,
                double sclk, double cmat[3][3]) {
  const int n = static_cast<int>(last - first + 1);
  double q[4];
  if (n == 1) {
    for (int c = 0; c < 4; ++c) q[c] = packets[ps * first + c];
  } else if (subtype == 1 || subtype == 3) {
    // Lagrange on quaternions whose signs are made consistent along the window.
    double qs[32 * 4];
    for (int k = 0; k < n; ++k) {
      const double* p = packets + ps * (first + k);
      double sign = 1.0;
      if (k > 0) {
        const double* prev = qs + 4 * (k - 1);
        if (p[0] * prev[0] + p[1] * prev[1] + p[2] * prev[2] + p[3] * prev[3] < 0.0) sign = -1.0;
      }
      for (int c = 0; c < 4; ++c) qs[4 * k + c] = sign * p[c];
    }
    for (int c = 0; c < 4; ++c) q[c] = lagrange(t + first, qs + c, 4, n, sclk);
  } else {
    // Hermite on quaternions and their derivatives (per second -> per tick).
    double f[32 * 4], df[32 * 4];
    for (int k = 0; k < n; ++k) {
      const double* p = packets + ps * (first + k);
      for (int c = 0; c < 4; ++c) {
        f[4 * k + c] = p[c];
        df[4 * k + c] = p[4 + c] * rate;
      }
    }
    for (int c = 0; c < 4; ++c) q[c] = hermite(t + first, f + c, df + c, 4, n, sclk);
  }
  // The interpolated quaternion is unitised before it becomes a matrix.
  double unit[4];
  unitQuaternion(q, unit);
  cmatFromQuaternion(unit, cmat);
}

// Window of at most wndsiz/2 instances on each side of sclk within [lo, hi].
void windowAround(const double* t, long lo, long hi, long wndsiz, double sclk, long* first, long* last) {
  long i = lastNotAfter(t + lo, hi - lo + 1, sclk) + lo;
  if (i < lo) i = lo;
  const long half = std::max(1L, wndsiz / 2);
  *first = std::max(lo, i - half + 1);
  *last = std::min(hi, i + half);
  if (*first > *last) *first = *last;
}

bool type5(const CkSegmentInfo& s, const double* w, long size, double sclk, double tol, double cmat[3][3],
           double* clkout, std::string* corrupt) {
  long n, m, wnd, sub;
  if (size < 5 || !countOf(w[size - 1], size, &n) || !countOf(w[size - 2], size, &m) ||
      !countOf(w[size - 3], 32, &wnd) || !countOf(w[size - 4], 3, &sub) || n < 1 || m < 1 || wnd < 1)
    return bad(corrupt, s, "its trailing counts are invalid");
  const double rate = w[size - 5];
  const long ps = packetSize(static_cast<int>(sub));
  if (ps * n + n + (n - 1) / 100 + m + (m - 1) / 100 + 5 != size)
    return bad(corrupt, s, "its packet and interval counts do not match its size");
  const double* t = w + ps * n;
  const double* st = t + n + (n - 1) / 100;
  long lo, hi, gp, gn;
  const Interval where = findInterval(t, n, st, m, sclk, &lo, &hi, &gp, &gn);
  if (where == Interval::Malformed) return bad(corrupt, s, "an interpolation interval holds no instance");
  if (where == Interval::Found) {
    long first, last;
    windowAround(t, lo, hi, wnd, sclk, &first, &last);
    windowEval(w, t, first, last, static_cast<int>(sub), ps, rate, sclk, cmat);
    *clkout = sclk;
    return true;
  }
  return gapEndpoint(w, ps, t, gp, gn, sclk, tol, cmat, clkout);
}

// One type 6 mini-segment evaluated at a clock time within its interpolation
// interval [ivStart, ivEnd].
bool miniSegmentEval(const CkSegmentInfo& s, const double* w, long size, double sclk, double cmat[3][3],
                     double* lastTag, std::string* corrupt) {
  long n, wnd, sub;
  if (size < 4 || !countOf(w[size - 1], size, &n) || !countOf(w[size - 2], 32, &wnd) ||
      !countOf(w[size - 3], 3, &sub) || n < 1 || wnd < 1)
    return bad(corrupt, s, "a mini-segment has invalid trailing counts");
  const double rate = w[size - 4];
  const long ps = packetSize(static_cast<int>(sub));
  if (ps * n + n + (n - 1) / 100 + 4 != size)
    return bad(corrupt, s, "a mini-segment's packet count does not match its size");
  const double* t = w + ps * n;
  *lastTag = t[n - 1];
  if (cmat) {
    long first, last;
    windowAround(t, 0, n - 1, wnd, sclk, &first, &last);
    windowEval(w, t, first, last, static_cast<int>(sub), ps, rate, sclk, cmat);
  }
  return true;
}

bool type6(const CkSegmentInfo& s, const double* w, long size, double sclk, double tol, double cmat[3][3],
           double* clkout, std::string* corrupt) {
  long nint, flag;
  if (size < 4 || !countOf(w[size - 1], size, &nint) || !countOf(w[size - 2], 1, &flag) || nint < 1)
    return bad(corrupt, s, "its interval count or selection flag is invalid");
  const long ptrOff = size - 2 - (nint + 1);
  const long boundOff = ptrOff - nint / 100 - (nint + 1);
  if (boundOff < 0) return bad(corrupt, s, "its interval count does not fit its size");
  const double* b = w + boundOff;
  const double* ptr = w + ptrOff;
  // Pointers are offsets from the segment start; the first mini-segment
  // starts at the segment start whatever the origin of the offsets.
  const double base = ptr[0];
  auto mini = [&](long k, const double** mw, long* msize) {
    long a, e;
    if (!countOf(ptr[k] - base, boundOff, &a) || !countOf(ptr[k + 1] - base, boundOff, &e) || e <= a) return false;
    *mw = w + a;
    *msize = e - a;
    return true;
  };
  if (sclk < b[0] - tol || sclk > b[nint] + tol) return false;
  long k;
  if (flag == 1)
    k = lastNotAfter(b, nint + 1, sclk);
  else
    k = static_cast<long>(std::lower_bound(b, b + nint + 1, sclk) - b) - 1;
  k = std::max(0L, std::min(nint - 1, k));
  const double* mw;
  long msize;
  if (!mini(k, &mw, &msize)) return bad(corrupt, s, "its mini-segment pointers are invalid");
  double lastTag;
  if (!miniSegmentEval(s, mw, msize, sclk, nullptr, &lastTag, corrupt)) return false;
  const double ivStart = b[k], ivEnd = std::min(b[k + 1], lastTag);
  double at = sclk;
  if (sclk < ivStart || sclk > ivEnd) {
    // Outside the interpolation interval: the nearest end within tolerance.
    const double cand[2] = {ivStart, ivEnd};
    const int c = closestWithin(sclk, tol, cand, 2);
    if (c < 0) return false;
    at = cand[c];
  }
  if (!miniSegmentEval(s, mw, msize, at, cmat, &lastTag, corrupt)) return false;
  *clkout = at;
  return true;
}

// ---- Type 4: Chebyshev packets in a generic segment ---------------------------
// Metadata (last 17 words, the count last): offsets of the constants,
// reference directory, reference times, packet directory and packets, counts,
// packet size and offset.
bool type4(const CkSegmentInfo& s, const double* w, long size, double sclk, double tol, double cmat[3][3],
           double* clkout, std::string* corrupt) {
  long nmeta;
  if (size < 17 || !countOf(w[size - 1], size, &nmeta) || nmeta < 15 || nmeta > size)
    return bad(corrupt, s, "its generic segment metadata is invalid");
  const double* meta = w + size - nmeta;  // meta[0] = item 1
  long refBase, nRef, pdrBase, nPdr, pktBase, nPkt;
  if (!countOf(meta[5], size, &refBase) || !countOf(meta[6], size, &nRef) || !countOf(meta[7], size, &pdrBase) ||
      !countOf(meta[8], size, &nPdr) || !countOf(meta[10], size, &pktBase) || !countOf(meta[11], size, &nPkt) ||
      nPkt < 1 || nRef < nPkt || refBase + nRef > size || pdrBase + nPdr > size || nPdr < nPkt + 1)
    return bad(corrupt, s, "its generic segment metadata is out of range");
  const double* ref = w + refBase;
  const double* pdr = w + pdrBase;
  long i = lastNotAfter(ref, nPkt, sclk);
  if (i < 0) i = 0;
  auto packet = [&](long k, const double** p, long* psz) {
    long a, e;
    if (!countOf(pdr[k], size, &a) || !countOf(pdr[k + 1], size, &e) || e <= a || pktBase + e > size) return false;
    *p = w + pktBase + a;
    *psz = e - a;
    return true;
  };
  const double* p;
  long psz;
  if (!packet(i, &p, &psz) || psz < 3) return bad(corrupt, s, "a packet lies outside the segment");
  // Packet: midpoint, radius, packed coefficient counts, coefficients.
  double mid = p[0], rad = p[1];
  double at = sclk;
  if (sclk < mid - rad || sclk > mid + rad) {
    // Between packets: the nearest packet end within tolerance.
    double cand[2] = {mid + rad, NAN};
    const double* p2 = nullptr;
    long psz2 = 0;
    if (sclk < mid - rad) cand[0] = mid - rad;
    if (sclk > mid + rad && i + 1 < nPkt && packet(i + 1, &p2, &psz2) && psz2 >= 3) cand[1] = p2[0] - p2[1];
    const int c = closestWithin(sclk, tol, cand, 2);
    if (c < 0) return false;
    if (c == 1) {
      p = p2;
      psz = psz2;
      mid = p[0];
      rad = p[1];
    }
    at = cand[c];
  }
  long counts[7];
  double packed = p[2];
  if (!(packed >= 0.0 && packed < 0x1p63)) return bad(corrupt, s, "a packet's coefficient counts are invalid");
  long total = 0;
  for (int c = 0; c < 7; ++c) {
    const double r = std::fmod(packed, 128.0);
    counts[c] = static_cast<long>(r);
    packed = std::floor(packed / 128.0);
    if (c < 4) total += counts[c];
  }
  if (3 + total > psz) return bad(corrupt, s, "a packet's coefficient counts exceed its size");
  const double x = rad != 0.0 ? (at - mid) / rad : 0.0;
  double q[4];
  const double* coef = p + 3;
  for (int c = 0; c < 4; ++c) {
    q[c] = chebyshevSum(coef, static_cast<int>(counts[c]), x);
    coef += counts[c];
  }
  cmatFromQuaternion(q, cmat);
  *clkout = at;
  return true;
}

}  // namespace

bool ckSegmentInfo(const DafFile& file, const DafSegment& seg, CkSegmentInfo* out) {
  if (seg.dc.size() != 2 || seg.ic.size() != 6) return false;
  out->file = &file;
  out->begin = seg.begin;
  out->end = seg.end;
  out->start = seg.dc[0];
  out->stop = seg.dc[1];
  out->inst = seg.ic[0];
  out->ref = seg.ic[1];
  out->type = seg.ic[2];
  out->hasAv = seg.ic[3] != 0;
  return true;
}

bool ckSegmentPointing(const CkSegmentInfo& s, double sclk, double tol, double cmat[3][3], double* clkout,
                       std::string* corrupt) {
  if (corrupt) corrupt->clear();
  const long size = s.end - s.begin + 1;
  const double* w = s.file->words(s.begin, s.end);
  if (!w || size < 1) return bad(corrupt, s, "it is empty");
  switch (s.type) {
    case 1: return type1(s, w, size, sclk, tol, cmat, clkout, corrupt);
    case 2: return type2(s, w, size, sclk, tol, cmat, clkout, corrupt);
    case 3: return type3(s, w, size, sclk, tol, cmat, clkout, corrupt);
    case 4: return type4(s, w, size, sclk, tol, cmat, clkout, corrupt);
    case 5: return type5(s, w, size, sclk, tol, cmat, clkout, corrupt);
    case 6: return type6(s, w, size, sclk, tol, cmat, clkout, corrupt);
    default:
      if (corrupt)
        *corrupt = "The CK segment for instrument " + std::to_string(s.inst) + " in '" + s.file->path() +
                   "' has data type " + std::to_string(s.type) + ", which is not supported.";
      return false;
  }
}

bool ckSegmentCoverage(const CkSegmentInfo& s, std::vector<double>* out, std::string* corrupt) {
  if (corrupt) corrupt->clear();
  const long size = s.end - s.begin + 1;
  const double* w = s.file->words(s.begin, s.end);
  if (!w || size < 2) return bad(corrupt, s, "it is empty");
  if (s.type == 3 || s.type == 5) {
    long n, m;
    if (!countOf(w[size - 1], size, &n) || !countOf(w[size - 2], size, &m) || n < 1 || m < 1)
      return bad(corrupt, s, "its counts are invalid");
    long ps = s.hasAv ? 7 : 4, extra = 2;
    if (s.type == 5) {
      long sub;
      if (size < 5 || !countOf(w[size - 4], 3, &sub)) return bad(corrupt, s, "its subtype is invalid");
      ps = packetSize(static_cast<int>(sub));
      extra = 5;
    }
    if (ps * n + n + (n - 1) / 100 + m + (m - 1) / 100 + extra != size)
      return bad(corrupt, s, "its counts do not match its size");
    const double* t = w + ps * n;
    const double* st = t + n + (n - 1) / 100;
    for (long j = 0; j < m; ++j) {
      const long first = static_cast<long>(std::lower_bound(t, t + n, st[j]) - t);
      const long next = j + 1 < m ? static_cast<long>(std::lower_bound(t, t + n, st[j + 1]) - t) : n;
      if (next <= first) return bad(corrupt, s, "an interpolation interval holds no instance");
      out->push_back(std::max(st[j], s.start));
      out->push_back(std::min(t[next - 1], s.stop));
    }
    return true;
  }
  if (s.type == 2) {
    long n = size / 10;
    while (n > 0 && 10 * n + (n - 1) / 100 > size) --n;
    if (n < 1 || 10 * n + (n - 1) / 100 != size) return bad(corrupt, s, "its size fits no record count");
    for (long i = 0; i < n; ++i) {
      out->push_back(w[8 * n + i]);
      out->push_back(w[9 * n + i]);
    }
    return true;
  }
  if (s.type == 1) {
    long n;
    const long ps = s.hasAv ? 7 : 4;
    if (!countOf(w[size - 1], size, &n) || n < 1 || ps * n + n + (n - 1) / 100 + 1 != size)
      return bad(corrupt, s, "its record count does not match its size");
    for (long i = 0; i < n; ++i) {
      out->push_back(w[ps * n + i]);
      out->push_back(w[ps * n + i]);
    }
    return true;
  }
  // Continuous types 4 and 6: the descriptor's bounds.
  out->push_back(s.start);
  out->push_back(s.stop);
  return true;
}

}  // namespace spice
