#include "spice/spk.h"

#include <cctype>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "spice/bodies.h"
#include "spice/errors.h"
#include "spice/frames.h"
#include "spice/time_convert.h"

namespace spice {

// ---- Loaded files and segment index ----------------------------------------
namespace {

struct SpkSeg {
  int body, center, frame, type;
  double start, end;
  const double* data;
  long n;
  const DafFile* file;
};

struct Registry {
  std::vector<std::shared_ptr<DafFile>> files;  // load order
  // Per body: segments in search order (highest precedence first).
  std::unordered_map<int, std::vector<SpkSeg>> byBody;
  // Last segment used per body (index into byBody[body]).
  std::unordered_map<int, size_t> lastUsed;

  void rebuild() {
    byBody.clear();
    lastUsed.clear();
    for (auto f = files.rbegin(); f != files.rend(); ++f) {
      const auto& segs = (*f)->segments();
      for (auto s = segs.rbegin(); s != segs.rend(); ++s) {
        if (s->dc.size() < 2 || s->ic.size() < 6) continue;
        SpkSeg g;
        g.body = s->ic[0];
        g.center = s->ic[1];
        g.frame = s->ic[2];
        g.type = s->ic[3];
        g.start = s->dc[0];
        g.end = s->dc[1];
        g.data = (*f)->words(s->begin, s->end);
        g.n = long(s->end) - long(s->begin) + 1;
        g.file = f->get();
        if (!g.data || g.n <= 0) continue;
        byBody[g.body].push_back(g);
      }
    }
  }
};

Registry& registry() {
  static Registry r;
  return r;
}

// The segment for body at et, or null.
const SpkSeg* findSegment(int body, double et) {
  Registry& r = registry();
  auto it = r.byBody.find(body);
  if (it == r.byBody.end()) return nullptr;
  const std::vector<SpkSeg>& v = it->second;
  // The cached segment stays valid when no segment of higher precedence
  // also covers et.
  auto last = r.lastUsed.find(body);
  size_t from = 0;
  if (last != r.lastUsed.end()) {
    const SpkSeg& s = v[last->second];
    if (et >= s.start && et <= s.end) {
      bool shadowed = false;
      for (size_t i = 0; i < last->second; ++i)
        if (et >= v[i].start && et <= v[i].end) { shadowed = true; break; }
      if (!shadowed) return &s;
    }
  }
  for (size_t i = from; i < v.size(); ++i) {
    if (et >= v[i].start && et <= v[i].end) {
      r.lastUsed[body] = i;
      return &v[i];
    }
  }
  return nullptr;
}

}  // namespace

void spkAddFile(std::shared_ptr<DafFile> file) {
  Registry& r = registry();
  r.files.push_back(std::move(file));
  r.rebuild();
}

void spkRemoveFile(const std::string& path) {
  Registry& r = registry();
  for (size_t i = r.files.size(); i-- > 0;)
    if (r.files[i]->path() == path) r.files.erase(r.files.begin() + long(i));
  r.rebuild();
}

int spkFileCount() { return int(registry().files.size()); }

// ---- Chaining ------------------------------------------------------------------
namespace {

// A position and the frame it is expressed in (0 while it is still zero
// and has no frame).
struct FramedPosition {
  double p[3];
  int frame;
};
const FramedPosition kOrigin = {{0.0, 0.0, 0.0}, 0};

// Expresses v in frame `to`; a rotation is looked up only when the frame
// changes.
bool reframe(FramedPosition& v, int to, double et) {
  if (v.frame == to || v.frame == 0) {
    v.frame = to;
    return true;
  }
  double r[3][3];
  if (!rotationById(v.frame, to, et, r)) return false;
  const double x = v.p[0], y = v.p[1], z = v.p[2];
  for (int k = 0; k < 3; ++k) v.p[k] = r[k][0] * x + r[k][1] * y + r[k][2] * z;
  v.frame = to;
  return true;
}

// Adds the position of seg's body relative to its centre to acc, which ends
// up in the segment's frame.
bool addSegment(const SpkSeg& seg, double et, FramedPosition& acc) {
  double p[3];
  std::string err;
  if (!spkEvaluate(seg.type, seg.data, seg.n, et, p, err)) {
    setError("SPICE(BADSPKSEGMENT)", "The SPK segment for body " + bodyLabel(seg.body) +
                                         " in file " + seg.file->path() + " cannot be evaluated: " +
                                         err + ".");
    return false;
  }
  if (!reframe(acc, seg.frame, et)) return false;
  acc.p[0] += p[0];
  acc.p[1] += p[1];
  acc.p[2] += p[2];
  return true;
}

std::string epochText(double et) {
  std::string s;
  if (!(std::fabs(et) < 1e14) || !etToPicture(et, "YYYY MON DD HR:MN:SC.### ::TDB", s)) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", et);
    s = buf;
  }
  return s;
}

}  // namespace

bool spkGeometric(int target, double et, int frame, int observer, double pos[3]) {
  if (target == observer) {
    pos[0] = pos[1] = pos[2] = 0.0;
    return true;
  }
  if (registry().files.empty()) {
    setError("SPICE(NOLOADEDFILES)",
             "At least one SPK file needs to be loaded by FURNSH before beginning a search.",
             "SPKEZP --> SPKGPS --> SPKSFS");
    return false;
  }
  // Positions stay in the frames of their segments; they are rotated only
  // where the chain changes frame, and at the end into the frame asked for.
  auto finish = [&](FramedPosition v) {
    if (!reframe(v, frame, et)) return false;
    for (int k = 0; k < 3; ++k) pos[k] = v.p[k];
    return true;
  };
  const int kMaxChain = 100;
  // Chain of the target: bodies and positions relative to the target's start.
  int ctarg[kMaxChain + 1];
  FramedPosition starg[kMaxChain + 1];  // filled as the chain grows
  int nt = 1;
  ctarg[0] = target;
  starg[0] = kOrigin;
  while (nt <= kMaxChain) {
    const int body = ctarg[nt - 1];
    if (body == observer) return finish(starg[nt - 1]);
    const SpkSeg* s = findSegment(body, et);
    if (!s) break;
    FramedPosition acc = starg[nt - 1];
    if (!addSegment(*s, et, acc)) return false;
    if (nt == kMaxChain) break;
    ctarg[nt] = s->center;
    starg[nt] = acc;
    ++nt;
  }
  // Walk the observer until it meets the target's chain.
  int cobs = observer;
  FramedPosition sobs = kOrigin;
  for (int step = 0; step <= kMaxChain; ++step) {
    for (int i = 0; i < nt; ++i) {
      if (ctarg[i] == cobs) {
        FramedPosition v = starg[i];
        if (v.frame == 0) v.frame = sobs.frame;
        if (!reframe(sobs, v.frame, et)) return false;
        for (int k = 0; k < 3; ++k) v.p[k] -= sobs.p[k];
        return finish(v);
      }
    }
    const SpkSeg* s = findSegment(cobs, et);
    if (!s) break;
    if (!addSegment(*s, et, sobs)) return false;
    cobs = s->center;
  }
  setError("SPICE(SPKINSUFFDATA)",
           "Insufficient ephemeris data has been loaded to compute the position of " +
               bodyLabel(target) + " relative to " + bodyLabel(observer) +
               " at the ephemeris epoch " + epochText(et) + ".",
           "SPKEZP --> SPKGPS");
  return false;
}

bool positionByName(const std::string& target, double et, const std::string& ref,
                    const std::string& abcorr, const std::string& observer, double pos[3],
                    double& lt) {
  int t, o;
  if (!bodyNameToCode(target, t)) {
    setError("SPICE(IDCODENOTFOUND)",
             "The target, '" + target +
                 "', is not a recognized name for an ephemeris object. The cause of this problem "
                 "may be that you need an updated version of the SPICE toolkit. Alternatively you "
                 "may call SPKEZP directly if you know the SPICE id-codes for both '" +
                 target + "' and '" + observer + "'");
    return false;
  }
  if (!bodyNameToCode(observer, o)) {
    setError("SPICE(IDCODENOTFOUND)",
             "The observer, '" + observer +
                 "', is not a recognized name for an ephemeris object. The cause of this problem "
                 "may be that you need an updated version of the SPICE toolkit. Alternatively you "
                 "may call SPKEZP directly if you know the SPICE id-codes for both '" +
                 target + "' and '" + observer + "'");
    return false;
  }
  std::string corr;
  for (char c : abcorr)
    if (!std::isspace(static_cast<unsigned char>(c))) corr += char(std::toupper(static_cast<unsigned char>(c)));
  if (corr != "NONE") {
    static const char* kKnown[] = {"LT", "LT+S", "CN", "CN+S", "XLT", "XLT+S", "XCN", "XCN+S"};
    for (const char* k : kKnown)
      if (corr == k) {
        setError("SPICE(NOTSUPPORTED)",
                 "The aberration correction " + corr +
                     " is not supported by this toolkit; only NONE (geometric positions) is.",
                 "SPKEZP");
        return false;
      }
    setError("SPICE(SPKINVALIDOPTION)", "Requested aberration correction was " + abcorr + ".",
             "SPKEZP");
    return false;
  }
  int frame;
  if (!frameNameToId(ref, frame)) {
    setError("SPICE(UNKNOWNFRAME)",
             "The string supplied to specify the reference frame was '" + ref +
                 "'.  This frame is not recognized. Possible causes for this error are: 1. "
                 "failure to load the frame definition into the kernel pool; 2. An out-of-date "
                 "edition of the toolkit.",
             "SPKEZP");
    return false;
  }
  if (!spkGeometric(t, et, frame, o, pos)) return false;
  lt = std::sqrt(pos[0] * pos[0] + pos[1] * pos[1] + pos[2] * pos[2]) / 299792.458;
  return true;
}

}  // namespace spice
