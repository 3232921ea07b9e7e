// The table of loaded C-kernels, the segment search, and CK frame rotations.
// See ck.h.
#include "spice/ck.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "spice/ck_segments.h"
#include "spice/errors.h"
#include "spice/pool.h"
#include "spice/sclk.h"

namespace spice {

namespace {

// Loaded CK files, in load order.
std::vector<std::shared_ptr<DafFile>> g_files;
// Per instrument, its segments in search order: the last loaded file first,
// within a file the last segment first.
std::map<int, std::vector<CkSegmentInfo>> g_index;

void rebuildIndex() {
  g_index.clear();
  for (auto f = g_files.rbegin(); f != g_files.rend(); ++f) {
    const auto& segs = (*f)->segments();
    for (auto s = segs.rbegin(); s != segs.rend(); ++s) {
      CkSegmentInfo info;
      if (ckSegmentInfo(**f, *s, &info)) g_index[info.inst].push_back(info);
    }
  }
}

}  // namespace

void ckLoad(std::shared_ptr<DafFile> file) {
  if (!file) return;
  // Loading a file again moves it to the top of the search order.
  const std::string path = file->path();
  g_files.erase(std::remove_if(g_files.begin(), g_files.end(),
                               [&](const std::shared_ptr<DafFile>& f) { return f->path() == path; }),
                g_files.end());
  g_files.push_back(std::move(file));
  rebuildIndex();
}

void ckUnload(const std::string& path) {
  const size_t before = g_files.size();
  g_files.erase(std::remove_if(g_files.begin(), g_files.end(),
                               [&](const std::shared_ptr<DafFile>& f) { return f->path() == path; }),
                g_files.end());
  if (g_files.size() != before) rebuildIndex();
}

int ckClockId(int inst) {
  // Cached per instrument while the pool is unchanged (the frame system asks
  // at every CK frame rotation).
  static std::map<int, int> cache;
  static std::uint64_t generation = ~std::uint64_t(0);
  if (generation != pool::generation()) {
    cache.clear();
    generation = pool::generation();
  }
  auto it = cache.find(inst);
  if (it != cache.end()) return it->second;
  int id;
  if (!pool::getInt("CK_" + std::to_string(inst) + "_SCLK", id))
    id = (inst <= -1000 || inst >= 1000) ? inst / 1000 : inst;
  cache[inst] = id;
  return id;
}

bool ckPointing(int inst, double sclk, double tol, double cmat[3][3], int* refFrameId, double* clkout) {
  auto it = g_index.find(inst);
  if (it == g_index.end()) return false;
  std::string corrupt;
  for (const CkSegmentInfo& s : it->second) {
    if (sclk < s.start - tol || sclk > s.stop + tol) continue;
    if (ckSegmentPointing(s, sclk, tol, cmat, clkout, &corrupt)) {
      *refFrameId = s.ref;
      return true;
    }
    if (!corrupt.empty()) {
      setError("SPICE(BADCKSEGMENT)", corrupt);
      return false;
    }
  }
  return false;
}

bool ckClockLoaded(int inst) {
  const std::string n = std::to_string(-ckClockId(inst));
  return pool::exists("SCLK_DATA_TYPE_" + n) || pool::exists("SCLK01_COEFFICIENTS_" + n);
}

bool ckFrameRotation(int classId, double et, double R[3][3], int* refFrameId) {
  // Without any C-kernel there is no pointing; with one, et is converted to
  // the instrument's clock ticks first (a missing clock or an et outside it
  // is the clock's error), whether or not a segment exists for the
  // instrument.
  if (g_files.empty()) return false;
  double sclk;
  if (!sclkEtToTicks(ckClockId(classId), et, &sclk)) return false;
  if (g_index.find(classId) == g_index.end()) return false;
  double clkout;
  return ckPointing(classId, sclk, 0.0, R, refFrameId, &clkout);
}

std::vector<double> ckCoverage(int inst) {
  std::vector<double> iv;
  auto it = g_index.find(inst);
  if (it == g_index.end()) return iv;
  for (const CkSegmentInfo& s : it->second) {
    std::string corrupt;
    ckSegmentCoverage(s, &iv, &corrupt);
  }
  // Sort and merge.
  std::vector<std::pair<double, double>> p;
  for (size_t i = 0; i + 1 < iv.size(); i += 2) p.emplace_back(iv[i], iv[i + 1]);
  std::sort(p.begin(), p.end());
  std::vector<double> out;
  for (const auto& q : p) {
    if (!out.empty() && q.first <= out.back())
      out.back() = std::max(out.back(), q.second);
    else {
      out.push_back(q.first);
      out.push_back(q.second);
    }
  }
  return out;
}

}  // namespace spice
