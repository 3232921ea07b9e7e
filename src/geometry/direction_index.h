// Facets of a shape binned by their direction seen from the body's centre
// (the frame's origin), so that a question about one direction tests a few
// facets instead of all of them, and still answers exactly as the test of
// every facet would.
//
//  - outermostFacetHit(d): among the facets for which
//    centreRayHit(d, p1, p2, p3, normal) is 1, the one crossed farthest from
//    the origin: the surface seen from outside along that direction.
//  - facetsWithin(d, radius): every facet whose centre c satisfies
//    angleV(c, d) <= radius (degrees), in index order.
//
// Binning: a latitude/longitude grid. A facet is filed under every cell that
// the cone from the origin through its corners can reach (a cap around its
// centre direction, widened by a margin far above float rounding); facets
// whose corners span a wide angle, or that have no direction, are tested for
// every query. Candidates are then tested with the very functions the plain
// loops use, so the answers are identical.
#pragma once

#include <cstddef>
#include <vector>

#include "geometry/vectors.h"

struct shapeModel;

// The ray from the frame's origin along d against the facet p1, p2, p3 (file
// order) with the given normal: 1 when the ray passes strictly inside the
// facet (edges excluded) and the facet faces away from the origin, as the
// outer surface of a body does seen from its centre; 0 when p1 lies behind
// the origin, for a ray parallel to the facet or a degenerate facet.
int centreRayHit(vect d, vect p1, vect p2, vect p3, vect normal);

class facetDirectionIndex {
 public:
  // Indexes the facets of shape as they are now (the index does not follow
  // later rotations). The shape's arrays must outlive the index. Building
  // costs about as much as 40 scans of every facet, so for fewer expected
  // queries nothing is built and each query scans every facet (same answers).
  explicit facetDirectionIndex(const shapeModel& shape, int expectedQueries = 1 << 30);

  // -1 when no facet is hit; on equal distances the smallest facet index.
  int outermostFacetHit(vect direction) const;
  // The same search with another crossing: crossing(f) gives the distance
  // along the ray at which it passes through facet f, or a negative value or
  // NaN when it does not. Returns the facet of the largest distance (the
  // smallest index among equal ones), among the facets whose cone from the
  // origin can contain direction (and the facets tested for every ray).
  // Exact for any crossing that can only be found when the ray from the
  // origin along direction passes through the facet.
  template <class Crossing>
  int outermostFacetWhere(vect direction, Crossing crossing) const;
  // Appends to out (cleared first).
  void facetsWithin(vect direction, float radius, std::vector<int>& out) const;

 private:
  struct grid {
    std::vector<int> start;  // nLat * nLon + 1 offsets into items
    std::vector<int> items;  // facet indices, ascending within a cell
  };
  int cellOf(double lat, double lon) const;
  // The cell of a direction; -1 for a direction without one (zero, NaN).
  int cellOfDirection(vect d) const;
  // Cells of the cap around (lat, lon) of angular radius rho (degrees).
  void capCells(double lat, double lon, double rho, std::vector<int>& cells) const;

  bool indexed_ = false;
  int nbFacets_ = 0;  // facets of the shape
  const shapeModel* shape_;
  int nLat_, nLon_;
  grid corners_;             // facets by the cells their cone reaches
  std::vector<int> always_;  // facets tested for every ray
  grid centres_;             // facets by the cell of their centre direction
};

template <class Crossing>
int facetDirectionIndex::outermostFacetWhere(vect d, Crossing crossing) const {
  int best = -1;
  float farthest = 0;
  auto consider = [&](int f) {
    const float t = crossing(f);
    if (!(t >= 0)) return;
    if (best < 0 || t > farthest || (t == farthest && f < best)) {
      best = f;
      farthest = t;
    }
  };
  if (!indexed_) {
    for (int f = 0; f < nbFacets_; f++) consider(f);
    return best;
  }
  for (int f : always_) consider(f);
  const int c = cellOfDirection(d);
  if (c < 0) return best;
  for (int k = corners_.start[(std::size_t)c]; k < corners_.start[(std::size_t)c + 1]; k++)
    consider(corners_.items[(std::size_t)k]);
  return best;
}
