#include "spice/spk.h"

#include <cctype>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "spice/aberration.h"
#include "spice/bodies.h"
#include "spice/errors.h"
#include "spice/frames.h"
#include "spice/rotation_math.h"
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
  // Some file's summaries could not be read (see DafFile::deferredError).
  bool anyUnreadable = false;

  void rebuild() {
    byBody.clear();
    lastUsed.clear();
    anyUnreadable = false;
    for (const auto& f : files) anyUnreadable = anyUnreadable || f->deferredError();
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

// The search reaches a file whose summaries could not be read (loaded from
// a truncated file) before one that holds the data, `found` (null when no
// file does): signals that file's error, as the toolkit's search does when
// it reads the summaries.
bool reachesUnreadableFile(const SpkSeg* found) {
  const Registry& r = registry();
  for (auto f = r.files.rbegin(); f != r.files.rend(); ++f) {
    if (found && f->get() == found->file) return false;
    if (const DafError* e = (*f)->deferredError()) {
      setError(e->shortMsg, e->longMsg, "SPKEZP --> SPKGPS --> SPKSFS");
      return true;
    }
  }
  return false;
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

namespace {

// One link of a chain: the position (and velocity) of a body relative to
// the centre of its segment, in the segment's frame.
struct ChainLink {
  double p[3];
  double v[3];
  int frame;
};

const int kMaxChain = 100;

// Evaluates seg at et into link (the velocity too when withVelocity).
bool evaluateLink(const SpkSeg& seg, double et, bool withVelocity, ChainLink& link) {
  if (!spkTypeSupported(seg.type)) {
    setError("SPICE(SPKTYPENOTSUPP)",
             "SPK type " + std::to_string(seg.type) +
                 " is not supported in your version of the SPICE library.  You will need to upgrade "
                 "your version of the library to make use of ephemerides that contain this SPK data "
                 "type.",
             "SPKEZP --> SPKGPS --> SPKPVN");
    return false;
  }
  std::string err;
  if (!spkEvaluate(seg.type, seg.data, seg.n, et, link.p, err, withVelocity ? link.v : nullptr)) {
    setError("SPICE(BADSPKSEGMENT)", "The SPK segment for body " + bodyLabel(seg.body) +
                                         " in file " + seg.file->path() + " cannot be evaluated: " +
                                         err + ".");
    return false;
  }
  link.frame = seg.frame;
  return true;
}

bool insufficientData(int target, int observer, double et, bool state) {
  setError("SPICE(SPKINSUFFDATA)",
           "Insufficient ephemeris data has been loaded to compute the " +
               std::string(state ? "state" : "position") + " of " +
               bodyLabel(target) + " relative to " + bodyLabel(observer) +
               " at the ephemeris epoch " + epochText(et) + ".",
           "SPKEZP --> SPKGPS");
  return false;
}

// The two chains of a target and an observer up to their first common
// node, as the toolkit walks them: the target's chain up to the observer or
// the end of the data (the solar system barycentre), then the observer's
// chain until it meets the target's. Only these links are evaluated; none
// is rotated yet.
struct Chains {
  std::vector<ChainLink> target;    // target -> ... -> common node
  std::vector<ChainLink> observer;  // observer -> ... -> common node
};

bool walkChains(int target, double et, int observer, bool withVelocity, Chains& c) {
  if (registry().files.empty()) {
    setError("SPICE(NOLOADEDFILES)",
             "At least one SPK file needs to be loaded by FURNSH before beginning a search.",
             "SPKEZP --> SPKGPS --> SPKSFS");
    return false;
  }
  int bodies[kMaxChain + 1];
  std::vector<ChainLink> links;
  int nt = 1;
  bodies[0] = target;
  while (nt <= kMaxChain) {
    const int body = bodies[nt - 1];
    if (body == observer) {
      c.target = std::move(links);
      return true;
    }
    const SpkSeg* s = findSegment(body, et);
    if (registry().anyUnreadable && reachesUnreadableFile(s)) return false;
    if (!s) break;
    ChainLink l;
    if (!evaluateLink(*s, et, withVelocity, l)) return false;
    links.push_back(l);
    if (nt == kMaxChain) break;
    bodies[nt] = s->center;
    ++nt;
  }
  int cobs = observer;
  for (int step = 0; step <= kMaxChain; ++step) {
    for (int i = 0; i < nt; ++i) {
      if (bodies[i] == cobs) {
        links.resize(size_t(i));
        c.target = std::move(links);
        return true;
      }
    }
    const SpkSeg* s = findSegment(cobs, et);
    if (registry().anyUnreadable && reachesUnreadableFile(s)) return false;
    if (!s) break;
    ChainLink l;
    if (!evaluateLink(*s, et, withVelocity, l)) return false;
    c.observer.push_back(l);
    cobs = s->center;
  }
  return insufficientData(target, observer, et, withVelocity);
}

// Sum of a chain's links, kept in the links' frames and rotated only where
// the frame changes.
bool sumLinks(const std::vector<ChainLink>& links, double et, FramedPosition& acc) {
  acc = kOrigin;
  for (const ChainLink& l : links) {
    if (!reframe(acc, l.frame, et)) return false;
    for (int k = 0; k < 3; ++k) acc.p[k] += l.p[k];
  }
  return true;
}

}  // namespace

bool spkGeometric(int target, double et, int frame, int observer, double pos[3]) {
  if (target == observer) {
    pos[0] = pos[1] = pos[2] = 0.0;
    return true;
  }
  Chains c;
  if (!walkChains(target, et, observer, false, c)) return false;
  // Only the links below the common node are rotated.
  FramedPosition v, o;
  if (!sumLinks(c.target, et, v) || !sumLinks(c.observer, et, o)) return false;
  // The target's part is taken into the frame of the observer's, and the
  // difference from there into the frame asked for.
  if (o.frame == 0) o.frame = v.frame;
  if (!reframe(v, o.frame, et)) return false;
  for (int k = 0; k < 3; ++k) v.p[k] -= o.p[k];
  if (!reframe(v, frame, et)) return false;
  for (int k = 0; k < 3; ++k) pos[k] = v.p[k];
  return true;
}

bool spkGeometricState(int target, double et, int frame, int observer, double state[6]) {
  for (int k = 0; k < 6; ++k) state[k] = 0.0;
  if (target == observer) return true;
  Chains c;
  if (!walkChains(target, et, observer, true, c)) return false;
  // Each link's state into the frame asked for, then target minus observer.
  for (int part = 0; part < 2; ++part) {
    const double sign = part == 0 ? 1.0 : -1.0;
    for (const ChainLink& l : part == 0 ? c.target : c.observer) {
      double r[3][3], dr[3][3];
      if (!stateRotation(l.frame, frame, et, r, dr)) return false;
      for (int i = 0; i < 3; ++i) {
        double p = 0.0, v = 0.0;
        for (int j = 0; j < 3; ++j) {
          p += r[i][j] * l.p[j];
          v += r[i][j] * l.v[j] + dr[i][j] * l.p[j];
        }
        state[i] += sign * p;
        state[i + 3] += sign * v;
      }
    }
  }
  return true;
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
  AberrationCorrection corr;
  const bool corrKnown = parseAberrationCorrection(abcorr, corr);
  if (!corrKnown || !corr.none) {
    // On this path the toolkit looks up the frame before it reads the
    // correction.
    int frame;
    if (!frameNameToId(ref, frame)) {
      setError("SPICE(UNKNOWNFRAME)",
               "The requested output frame '" + ref +
                   "' is not recognized by the reference frame subsystem. Please check that the "
                   "appropriate kernels have been loaded and that you have correctly entered the "
                   "name of the output frame.",
               "SPKEZP");
      return false;
    }
    if (!corrKnown) {
      setError("SPICE(SPKINVALIDOPTION)", "Requested aberration correction was " + abcorr + ".",
               "SPKEZP");
      return false;
    }
    if (t == o) {
      pos[0] = pos[1] = pos[2] = 0.0;
      lt = 0.0;
      return true;
    }
    return correctedPosition(t, et, frame, corr, o, pos, lt);
  }
  // A body seen from itself is at the origin in any frame, known or not.
  if (t == o) {
    pos[0] = pos[1] = pos[2] = 0.0;
    lt = 0.0;
    return true;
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
  lt = vectorNorm(pos) / 299792.458;
  return true;
}

}  // namespace spice
