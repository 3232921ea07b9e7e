#include "geometry/graticule.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "geometry/parallel.h"

namespace {

inline double radians(double degrees) { return degrees * 3.141592 / 180.0; }

// Keeps the label points already accepted in cells of a uniform grid so that
// the "closer than 2 s to a kept point" test looks at nearby points only. It
// gives the same answers as comparing with every kept point.
class labelGrid {
 public:
  explicit labelGrid(float minDistance) : minDistance_(minDistance) {
    // Slightly larger cells: two points closer than minDistance are always
    // in the same or adjacent cells, whatever the rounding of the quotients.
    cell_ = (double)minDistance * 1.0001;
    usable_ = minDistance > 0 && std::isfinite(minDistance);
  }

  bool tooClose(vect x) const {
    if (!usable_) return false;  // no distance is smaller than 0 (or NaN)
    int64_t c[3];
    cellOf(x, c);
    for (int64_t dx = -1; dx <= 1; dx++)
      for (int64_t dy = -1; dy <= 1; dy++)
        for (int64_t dz = -1; dz <= 1; dz++) {
          auto found = cells_.find(key(c[0] + dx, c[1] + dy, c[2] + dz));
          if (found == cells_.end()) continue;
          for (vect p : found->second)
            if (norm(vectSubtract(p, x)) < minDistance_) return true;
        }
    return false;
  }

  void add(vect x) {
    if (!usable_) return;
    int64_t c[3];
    cellOf(x, c);
    cells_[key(c[0], c[1], c[2])].push_back(x);
  }

 private:
  void cellOf(vect x, int64_t c[3]) const {
    c[0] = (int64_t)std::floor(x.x / cell_);
    c[1] = (int64_t)std::floor(x.y / cell_);
    c[2] = (int64_t)std::floor(x.z / cell_);
  }
  static uint64_t key(int64_t x, int64_t y, int64_t z) {
    return ((uint64_t)x * 73856093u) ^ ((uint64_t)y * 19349663u) ^ ((uint64_t)z * 83492791u);
  }

  float minDistance_;
  double cell_;
  bool usable_;
  std::unordered_map<uint64_t, std::vector<vect>> cells_;
};

}  // namespace

bool loadGraticule(shapeModel* shape) {
  if (!shape) return false;
  if (!(shape->graticuleRes >= 1.0f)) {
    std::printf("Graticule spacing must be at least 1 degree (got %g)\n", shape->graticuleRes);
    return false;
  }
  float s = std::sqrt(shape->totalArea / (float)shape->nbFacets);
  shape->graticulePoints = emptyList(shape->graticulePoints);
  // Above 360 no plane is ever cut; keep the integer in range.
  int d = shape->graticuleRes > 1000.0f ? 1000 : (int)shape->graticuleRes;

  // The meridian planes, L = 0, d, ... <= 180 - d.
  std::vector<vect> meridians;
  for (int L = 0; L <= 180 - d; L += d)
    meridians.push_back(vectDefine((float)-std::sin(radians(L)), (float)-std::cos(radians(L)), 0));
  // The parallel latitudes in their order: 0, d, ... <= 90 - d, then -d, ... >= d - 90.
  std::vector<int> latitudes;
  if (90 - d >= 0) {
    for (int p = 0; p <= 90 - d; p += d) latitudes.push_back(p);
    for (int p = -d; p >= d - 90; p -= d) latitudes.push_back(p);
  }

  const vect origin = {0, 0, 0};
  const int nf = shape->nbFacets;
  std::vector<char> candidate((size_t)(nf > 0 ? nf : 0), 0);

  // Cut every facet; the last cutting plane wins, so the planes are tried
  // from the last one back and the first cut found is kept.
  parallelPieces((size_t)nf, 1 << 12, [&](size_t, size_t b, size_t e) {
    for (size_t i = b; i < e; i++) {
      facet* f = shape->facetArray[i];
      vect q1 = shape->vertexArray[f->vertexIndices[0]];
      vect q2 = shape->vertexArray[f->vertexIndices[1]];
      vect q3 = shape->vertexArray[f->vertexIndices[2]];
      f->hasParallel = false;
      f->hasMeridian = false;
      vect seg[2];
      for (size_t k = meridians.size(); k-- > 0;) {
        if (trianglePlaneCut(q1, q2, q3, origin, meridians[k], seg) && !vectEqual(seg[0], seg[1])) {
          f->hasMeridian = true;
          f->meridianSegment[0] = vectMult(seg[0], 1.001f);
          f->meridianSegment[1] = vectMult(seg[1], 1.001f);
          break;
        }
      }
      if (!latitudes.empty()) {
        double lc = radians(vect2sph(shape->facetVertexArray[i]).lon);
        double cl = std::cos(lc), sl = std::sin(lc);
        for (size_t k = latitudes.size(); k-- > 0;) {
          double p = radians(latitudes[k]);
          vect n = vectDefine((float)(-std::sin(p) * cl), (float)(-std::sin(p) * sl), (float)std::cos(p));
          if (trianglePlaneCut(q1, q2, q3, origin, n, seg) && !vectEqual(seg[0], seg[1])) {
            f->hasParallel = true;
            f->parallelSegment[0] = vectMult(seg[0], 1.001f);
            f->parallelSegment[1] = vectMult(seg[1], 1.001f);
            break;
          }
        }
      }
      // Label candidate: where the meridian piece crosses the parallel piece.
      if (f->hasParallel && f->hasMeridian) {
        vect P0 = f->parallelSegment[0], M0 = f->meridianSegment[0];
        vect dP = vectSubtract(f->parallelSegment[1], P0);
        vect dM = vectSubtract(f->meridianSegment[1], M0);
        vect w = vectSubtract(M0, P0);
        // Signed parameter of the crossing along the parallel piece: both
        // pieces lie in the facet's plane, so (w x dM) is parallel to
        // (dP x dM). Taking the lengths of the two would turn a crossing
        // before P0 into one after it and put the label off the grid.
        vect a = cross(dP, dM);
        float t = dot(cross(w, dM), a) / dot(a, a);
        if (t >= 0 && t < 1) {
          f->graticulePoint = vectAdd(P0, vectMult(dP, t));
          candidate[i] = 1;
        }
      }
    }
  });

  // Keep the candidates in facet order, each far enough from those kept.
  labelGrid kept(2 * s);
  for (int i = 0; i < nf; i++) {
    if (!candidate[(size_t)i]) continue;
    vect x = shape->facetArray[i]->graticulePoint;
    if (kept.tooClose(x)) continue;
    kept.add(x);
    shape->graticulePoints = addFirst(shape->graticulePoints, i);
  }
  std::printf("Calculated %i graticule points\n", sizeList(shape->graticulePoints));
  shape->isGraticuleLoaded = 1;
  return true;
}
