#include "spice/pck.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "spice/chebyshev.h"
#include "spice/frames.h"
#include "spice/pool.h"
#include "spice/rotation.h"

namespace spice {

// ---- Binary PCK files ----------------------------------------------------------
namespace {

struct PckSeg {
  int body, frame, type;
  double start, end;
  const double* data;
  long n;
};

struct BinaryPcks {
  std::vector<std::shared_ptr<DafFile>> files;
  std::unordered_map<int, std::vector<PckSeg>> byBody;  // highest precedence first
  void rebuild() {
    byBody.clear();
    for (auto f = files.rbegin(); f != files.rend(); ++f) {
      const auto& segs = (*f)->segments();
      for (auto s = segs.rbegin(); s != segs.rend(); ++s) {
        if (s->dc.size() < 2 || s->ic.size() < 5) continue;
        PckSeg g{s->ic[0], s->ic[1], s->ic[2], s->dc[0], s->dc[1], (*f)->words(s->begin, s->end),
                 long(s->end) - long(s->begin) + 1};
        if (!g.data || g.n <= 0) continue;
        byBody[g.body].push_back(g);
      }
    }
  }
};

BinaryPcks& binaries() {
  static BinaryPcks b;
  return b;
}

// Euler angles RA, DEC, W of a type 2 segment at et.
bool type2Angles(const PckSeg& s, double et, double ang[3]) {
  const double* d = s.data;
  const long n = s.n;
  if (n < 4) return false;
  const double init = d[n - 4], intlen = d[n - 3];
  const double rs = d[n - 2], nr = d[n - 1];
  if (!(rs >= 5 && rs <= n && nr >= 1 && nr <= n) || !(intlen > 0)) return false;
  const long rsize = long(rs), nrec = long(nr);
  if (double(rsize) != rs || double(nrec) != nr) return false;
  if ((rsize - 2) % 3 != 0 || rsize * nrec + 4 != n) return false;
  const long i = recordIndex((et - init) / intlen, nrec);
  const double* r = d + i * rsize;
  if (r[1] == 0.0) return false;
  const int nc = int((rsize - 2) / 3);
  const double x = (et - r[0]) / r[1];
  for (int k = 0; k < 3; ++k) ang[k] = chebyshevSum(r + 2 + k * nc, nc, x);
  return true;
}

// ---- Text PCK constants ----------------------------------------------------------
struct BodyConstants {
  bool present = false;
  double ra[3] = {0, 0, 0}, dec[3] = {0, 0, 0}, pm[3] = {0, 0, 0};
  std::vector<double> nutRa, nutDec, nutPm;
  std::vector<double> angles;  // per angle: degree+1 coefficients
  int angleDegree = 1;
  int refFrame = 1;
  double epochOffset = 0.0;  // seconds from J2000 to the constants epoch
  std::string missing;       // what is missing when !present
};

bool coeffs(const std::string& name, double out[3], std::string& missing) {
  const std::vector<double>* v = pool::doubles(name);
  if (!v || v->empty()) {
    missing = name;
    return false;
  }
  for (size_t i = 0; i < 3; ++i) out[i] = i < v->size() ? (*v)[i] : 0.0;
  return true;
}

const BodyConstants& constantsFor(int body) {
  static std::unordered_map<int, BodyConstants> cache;
  static std::uint64_t gen = 0;
  if (gen != pool::generation()) {
    cache.clear();
    gen = pool::generation();
  }
  auto it = cache.find(body);
  if (it != cache.end()) return it->second;
  BodyConstants c;
  const std::string b = "BODY" + std::to_string(body);
  c.present = coeffs(b + "_POLE_RA", c.ra, c.missing) && coeffs(b + "_POLE_DEC", c.dec, c.missing) &&
              coeffs(b + "_PM", c.pm, c.missing);
  // Planets and satellites take the frame, epoch and nutation angles of
  // their system's barycentre.
  const int sys = (body >= 100 && body < 1000) ? body / 100 : body;
  const std::string s = "BODY" + std::to_string(sys);
  if (c.present) {
    pool::getDoubles(b + "_NUT_PREC_RA", c.nutRa);
    pool::getDoubles(b + "_NUT_PREC_DEC", c.nutDec);
    pool::getDoubles(b + "_NUT_PREC_PM", c.nutPm);
    if (!c.nutRa.empty() || !c.nutDec.empty() || !c.nutPm.empty()) {
      pool::getDoubles(s + "_NUT_PREC_ANGLES", c.angles);
      int deg = 1;
      pool::getInt(s + "_MAX_PHASE_DEGREE", deg);
      c.angleDegree = deg < 1 ? 1 : deg;
    }
  }
  int ref = 1;
  if (pool::getInt(s + "_CONSTANTS_REF_FRAME", ref)) c.refFrame = ref;
  double jed;
  if (pool::getDouble(s + "_CONSTANTS_JED_EPOCH", jed)) c.epochOffset = (jed - 2451545.0) * 86400.0;
  return cache.emplace(body, std::move(c)).first->second;
}

const double kRad = M_PI / 180.0;

// x reduced by whole multiples of `period` towards zero: x - period
// trunc(x / period), rounded at each step (the toolkit's remainder).
double reduceAngle(double x, double period) {
  return x - period * std::trunc(x / period);
}

// A body's orientation is always given from J2000, as the toolkit's frame
// system asks for it: r (from the inertial frame *ref) is turned into the
// rotation from J2000 and *ref becomes J2000.
void fromJ2000(double r[3][3], int* ref) {
  double base[3][3], out[3][3];
  if (*ref == 1 || !inertialFromJ2000(*ref, base)) return;
  matMul(r, base, out);
  std::memcpy(r, out, sizeof out);
  *ref = 1;
}

}  // namespace

void pckAddFile(std::shared_ptr<DafFile> file) {
  binaries().files.push_back(std::move(file));
  binaries().rebuild();
}

void pckRemoveFile(const std::string& path) {
  auto& f = binaries().files;
  for (size_t i = f.size(); i-- > 0;)
    if (f[i]->path() == path) f.erase(f.begin() + long(i));
  binaries().rebuild();
}

PckStatus pckRotation(int body, double et, double r[3][3], int* refFrame, std::string& errShort,
                      std::string& errLong) {
  // Binary PCK first.
  auto bit = binaries().byBody.find(body);
  if (bit != binaries().byBody.end()) {
    for (const PckSeg& s : bit->second) {
      if (et < s.start || et > s.end) continue;
      double ang[3];
      if (s.type != 2 || !type2Angles(s, et, ang)) {
        errShort = "SPICE(BADPCKSEGMENT)";
        errLong = "A binary PCK segment for body " + std::to_string(body) +
                  " is of an unsupported type or malformed (type " + std::to_string(s.type) + ").";
        return PckStatus::Error;
      }
      // A binary PCK stores the Euler angles themselves (phi, delta, w):
      // no right-angle offsets as for a text PCK's pole RA and declination.
      // w is first reduced to one turn as the toolkit reduces it.
      eulerToMatrix(reduceAngle(ang[2], 2.0 * M_PI), ang[1], ang[0], 3, 1, 3, r);
      *refFrame = s.frame;
      fromJ2000(r, refFrame);
      return PckStatus::Ok;
    }
  }
  const BodyConstants& c = constantsFor(body);
  if (!c.present) {
    errShort = "SPICE(FRAMEDATANOTFOUND)";
    errLong = "The orientation of body " + std::to_string(body) +
              " is not available: no binary PCK segment covers the epoch and the kernel variable " +
              c.missing + " is not in the kernel pool.";
    return PckStatus::NoData;
  }
  const double t = et - c.epochOffset;
  const double d = t / 86400.0;
  const double T = t / (86400.0 * 36525.0);  // centuries, from the seconds directly
  double ra = c.ra[0] + T * (c.ra[1] + T * c.ra[2]);
  double dec = c.dec[0] + T * (c.dec[1] + T * c.dec[2]);
  double w = c.pm[0] + d * (c.pm[1] + d * c.pm[2]);
  const size_t per = size_t(c.angleDegree) + 1;
  const size_t nang = c.angles.size() / per;
  auto theta = [&](size_t i) {
    double v = 0.0, tp = 1.0;
    for (size_t k = 0; k < per; ++k) {
      v += c.angles[i * per + k] * tp;
      tp *= T;
    }
    return v * kRad;
  };
  if (nang > 0) {
    // The nutation-precession terms are summed first, then added (the
    // toolkit's order, which matters in the last bits of large angles).
    double sr = 0.0, sd = 0.0, sw = 0.0;
    const size_t n = std::max(c.nutRa.size(), std::max(c.nutDec.size(), c.nutPm.size()));
    for (size_t i = 0; i < n && i < nang; ++i) {
      const double th = theta(i);
      const double sn = std::sin(th), cs = std::cos(th);
      if (i < c.nutRa.size()) sr += c.nutRa[i] * sn;
      if (i < c.nutDec.size()) sd += c.nutDec[i] * cs;
      if (i < c.nutPm.size()) sw += c.nutPm[i] * sn;
    }
    ra += sr;
    dec += sd;
    w += sw;
  }
  // The prime meridian angle is reduced to one turn the way the toolkit
  // reduces it (w - trunc(w / 2pi) 2pi, rounded at each step), which keeps
  // the last bits of large angles identical to the toolkit's.
  double wr = w * kRad;
  const double twoPi = 2.0 * M_PI;
  const double turns = std::trunc(wr / twoPi);
  const double whole = turns * twoPi;
  wr = wr - whole;
  eulerToMatrix(wr, M_PI / 2 - dec * kRad, M_PI / 2 + ra * kRad, 3, 1, 3, r);
  *refFrame = c.refFrame;
  fromJ2000(r, refFrame);
  return PckStatus::Ok;
}

}  // namespace spice
