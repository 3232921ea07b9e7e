// Facets binned by direction from the origin: exact answers from few tests.
#include "geometry/direction_index.h"

#include <algorithm>
#include <cmath>

#include "geometry/shapes.h"

namespace {

const double kDeg = 180.0 / 3.14159265358979323846;
// Widening of every cap, degrees: far above the float rounding of the exact
// tests (the angle of a float acos near 0 is off by at most ~0.04 degrees).
const double kMarginDeg = 0.2;
// Facets whose corners lie farther than this from their centre direction are
// tested for every ray (the cap bound needs corners less than 90 degrees
// apart so that a hit lies on the ray's forward side).
const double kWideDeg = 40.0;

void latLon(double x, double y, double z, double& lat, double& lon) {
  // lat comes from asin(z / r), clamped against rounding; a zero vector gets lat 0 and, from
  // atan2(0, 0), lon 0, while (0, -1, 0) gives lat 0 and lon 270.
  double r = std::sqrt(x * x + y * y + z * z);
  double s = r > 0 ? z / r : 0.0;
  lat = std::asin(std::max(-1.0, std::min(1.0, s))) * kDeg;
  lon = std::atan2(y, x) * kDeg;
  if (lon < 0) lon += 360.0;
  // A tiny negative lon plus 360 rounds to exactly 360; it is folded to 0, as is a NaN lon.
  if (!(lon < 360.0)) lon = 0.0;
}

}  // namespace

int centreRayHit(vect d, vect p1, vect p2, vect p3, vect normal) {
  return testIntersectionFromCentre(vect{0, 0, 0}, d, p1, p2, p3, normal).hit;
}

int facetDirectionIndex::cellOf(double lat, double lon) const {
  int i = (int)std::floor((lat + 90.0) / 180.0 * nLat_);
  int j = (int)std::floor(lon / 360.0 * nLon_);
  // With nLat = 4 and nLon = 8, lat 90 gives i = 4, held at 3; the modulo wraps a negative or too
  // large column.
  i = std::max(0, std::min(nLat_ - 1, i));
  j = ((j % nLon_) + nLon_) % nLon_;
  return i * nLon_ + j;
}

void facetDirectionIndex::capCells(double lat, double lon, double rho,
                                   std::vector<int>& cells) const {
  cells.clear();
  double lat0 = lat - rho, lat1 = lat + rho;
  bool allLon = lat1 >= 90.0 || lat0 <= -90.0;
  double halfWidth = 180.0;
  if (!allLon) {
    // Half width in longitude of the cap: asin(sin rho / cos lat); lat 60 and rho 10 give
    // asin(0.347), about 20.3 degrees. A cap reaching a pole, or with s >= 1, takes every
    // longitude.
    double s = std::sin(rho / kDeg) / std::cos(lat / kDeg);
    if (s >= 1.0)
      allLon = true;
    else
      halfWidth = std::asin(s) * kDeg;
  }
  int i0 = std::max(0, (int)std::floor((std::max(lat0, -90.0) + 90.0) / 180.0 * nLat_));
  int i1 = std::min(nLat_ - 1, (int)std::floor((std::min(lat1, 90.0) + 90.0) / 180.0 * nLat_));
  int j0 = 0, j1 = nLon_ - 1;
  if (!allLon) {
    j0 = (int)std::floor((lon - halfWidth) / 360.0 * nLon_);
    j1 = (int)std::floor((lon + halfWidth) / 360.0 * nLon_);
    // A span of nLon columns or more takes the whole row once, so no cell is listed twice.
    if (j1 - j0 + 1 >= nLon_) {
      j0 = 0;
      j1 = nLon_ - 1;
    }
  }
  for (int i = i0; i <= i1; i++)
    for (int j = j0; j <= j1; j++) cells.push_back(i * nLon_ + ((j % nLon_) + nLon_) % nLon_);
}

facetDirectionIndex::facetDirectionIndex(const shapeModel& shape, int expectedQueries)
    : shape_(&shape) {
  const int n = std::max(0, shape.nbFacets);
  nbFacets_ = n;
  nLat_ = nLon_ = 0;
  // Under 40 expected queries indexed_ stays false and every query scans all facets.
  if (expectedQueries < 40) return;
  indexed_ = true;
  // n = 80000 gives sqrt(10000) = 100 rows and 200 columns: 20000 cells, four facets a cell on
  // average.
  nLat_ = std::max(4, std::min(1024, (int)std::sqrt((double)n / 8.0)));
  nLon_ = 2 * nLat_;
  const int nCells = nLat_ * nLon_;

  // Cells of every facet's cone (or the always list), counted then filled so
  // that each cell lists its facets in ascending order.
  std::vector<int> cells;
  auto coneCells = [&](int f, std::vector<int>& out) -> bool {
    const int* v = shape.facetArray[f]->vertexIndices;
    const vect p[3] = {shape.vertexArray[v[0]], shape.vertexArray[v[1]], shape.vertexArray[v[2]]};
    // The cone's axis is the mean of the corners' unit directions; rho is the largest angle
    // between a corner and that axis.
    double ux = 0, uy = 0, uz = 0;
    for (const vect& q : p) {
      double l = std::sqrt((double)q.x * q.x + (double)q.y * q.y + (double)q.z * q.z);
      // A corner at the origin, or one not finite, gives no direction, so the facet goes to
      // always_.
      if (!(l > 0) || !std::isfinite(l)) return false;
      ux += q.x / l;
      uy += q.y / l;
      uz += q.z / l;
    }
    double ul = std::sqrt(ux * ux + uy * uy + uz * uz);
    // Corners whose directions cancel out leave no axis.
    if (!(ul > 1e-9)) return false;
    ux /= ul;
    uy /= ul;
    uz /= ul;
    double rho = 0;
    for (const vect& q : p) {
      double l = std::sqrt((double)q.x * q.x + (double)q.y * q.y + (double)q.z * q.z);
      double c = (q.x * ux + q.y * uy + q.z * uz) / l;
      rho = std::max(rho, std::acos(std::max(-1.0, std::min(1.0, c))) * kDeg);
    }
    if (rho > kWideDeg) return false;
    double lat, lon;
    latLon(ux, uy, uz, lat, lon);
    // The cap is widened by kMarginDeg so that rounding in the exact test cannot put a hit outside
    // its cells.
    capCells(lat, lon, rho + kMarginDeg, out);
    return true;
  };
  corners_.start.assign((size_t)nCells + 1, 0);
  for (int f = 0; f < n; f++) {
    if (!coneCells(f, cells)) {
      always_.push_back(f);
      continue;
    }
    // Counting sort: each cell's count goes to start[c + 1], the sums below turn the counts into
    // offsets, and a second pass fills items.
    for (int c : cells) corners_.start[(size_t)c + 1]++;
  }
  for (int c = 0; c < nCells; c++) corners_.start[(size_t)c + 1] += corners_.start[(size_t)c];
  corners_.items.resize((size_t)corners_.start[(size_t)nCells]);
  {
    std::vector<int> fill(corners_.start.begin(), corners_.start.end() - 1);
    size_t a = 0;
    for (int f = 0; f < n; f++) {
      // always_ was filled in facet order, so one pointer skips its facets; coneCells gives the
      // same cells again, and each cell receives its facets in ascending order.
      if (a < always_.size() && always_[a] == f) {
        a++;
        continue;
      }
      coneCells(f, cells);
      for (int c : cells) corners_.items[(size_t)fill[(size_t)c]++] = f;
    }
  }

  // Centre directions: one cell each.
  centres_.start.assign((size_t)nCells + 1, 0);
  std::vector<int> centreCell((size_t)n, -1);
  for (int f = 0; f < n; f++) {
    vect c = shape.facetVertexArray[f];
    // A zero or non-finite centre gets no cell, so the indexed facetsWithin (cap under 90 degrees)
    // never lists that facet.
    if (!(c.x != 0 || c.y != 0 || c.z != 0) || !std::isfinite(norm(c))) continue;
    double lat, lon;
    latLon(c.x, c.y, c.z, lat, lon);
    centreCell[(size_t)f] = cellOf(lat, lon);
    centres_.start[(size_t)centreCell[(size_t)f] + 1]++;
  }
  for (int c = 0; c < nCells; c++) centres_.start[(size_t)c + 1] += centres_.start[(size_t)c];
  centres_.items.resize((size_t)centres_.start[(size_t)nCells]);
  std::vector<int> fill(centres_.start.begin(), centres_.start.end() - 1);
  for (int f = 0; f < n; f++)
    if (centreCell[(size_t)f] >= 0) centres_.items[(size_t)fill[(size_t)centreCell[(size_t)f]]++] = f;
}

int facetDirectionIndex::cellOfDirection(vect d) const {
  double lat, lon;
  latLon(d.x, d.y, d.z, lat, lon);
  // A NaN coordinate makes lat NaN and the answer -1.
  if (!std::isfinite(lat)) return -1;
  return cellOf(lat, lon);
}

int facetDirectionIndex::outermostFacetHit(vect d) const {
  const shapeModel& s = *shape_;
  return outermostFacetWhere(d, [&](int f) {
    const int* v = s.facetArray[f]->vertexIndices;
    const rayHit h = testIntersectionFromCentre(vect{0, 0, 0}, d, s.vertexArray[v[0]],
                                                s.vertexArray[v[1]], s.vertexArray[v[2]],
                                                s.normArray[f]);
    // The crossing is the hit point's distance from the origin, or -1 for no hit, so the facet
    // kept is the farthest one crossed.
    return h.hit == 1 ? norm(h.point) : -1.0f;
  });
}

void facetDirectionIndex::facetsWithin(vect d, float radius, std::vector<int>& out) const {
  out.clear();
  const shapeModel& s = *shape_;
  // A negative or NaN radius lists nothing.
  if (radius < 0 || std::isnan(radius)) return;
  double rho = (double)radius + kMarginDeg;
  // A cap of 90 degrees or more, or no index, is answered by scanning every facet, which is
  // already in index order.
  if (rho >= 90.0 || !indexed_) {
    for (int f = 0; f < s.nbFacets; f++)
      if (angleV(s.facetVertexArray[f], d) <= radius) out.push_back(f);
    return;
  }
  double lat, lon;
  latLon(d.x, d.y, d.z, lat, lon);
  std::vector<int> cells;
  capCells(lat, lon, rho, cells);
  // Each facet's centre sits in one cell only, so no facet is listed twice; the cells come row by
  // row, hence the sort into index order.
  for (int c : cells)
    for (int k = centres_.start[(size_t)c]; k < centres_.start[(size_t)c + 1]; k++) {
      int f = centres_.items[(size_t)k];
      if (angleV(s.facetVertexArray[f], d) <= radius) out.push_back(f);
    }
  std::sort(out.begin(), out.end());
}
