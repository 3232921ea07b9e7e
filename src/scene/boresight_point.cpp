#include "scene/boresight_point.h"

#include <vector>

#include "geometry/parallel.h"
#include "scene/shape_hierarchy.h"

namespace {

struct rangeResult {
  int facet = -1;
  float dist = 0.0f;
  vect point = {0, 0, 0};
};

// One pass over facets [begin, end) with the strict nearer-than rule.
rangeResult searchRange(const shapeModel& s, vect origin, vect direction, float limit, int begin,
                        int end) {
  rangeResult best;
  best.dist = limit;
  const int nv = s.nbVertices;
  for (int i = begin; i < end; i++) {
    const facet* f = s.facetArray[i];
    if (!f) continue;
    const int a = f->vertexIndices[0], b = f->vertexIndices[1], c = f->vertexIndices[2];
    if (a < 0 || b < 0 || c < 0 || a >= nv || b >= nv || c >= nv) continue;
    rayHit r = testIntersection(origin, direction, s.vertexArray[a], s.vertexArray[b],
                                s.vertexArray[c], s.normArray[i]);
    if (!r.hit) continue;
    float d = norm(vectSubtract(origin, r.point));
    if (d < best.dist) {
      best.dist = d;
      best.point = r.point;
      best.facet = i;
    }
  }
  return best;
}

}  // namespace

int nearestFacetHit(const shapeModel& s, vect origin, vect direction, vect* point, float* dist) {
  const int n = s.nbFacets;
  if (n <= 0 || !s.facetArray || !s.vertexArray || !s.normArray) return -1;

  // A large shape whose hierarchy is ready: its nearest hit (the smallest
  // distance, then the lowest facet) is the scan's when it is nearer than
  // *dist, and the point is testIntersection's on the same values.
  if (n >= kLargeShapeFacets) {
    if (const FacetBvh* bvh = readyShapeHierarchy(s)) {
      float d = 0;
      const int f = bvh->nearestHit(origin, direction, &d);
      if (f < 0 || !(d < *dist)) return -1;
      const int* v = s.facetArray[f]->vertexIndices;
      const rayHit r = testIntersection(origin, direction, s.vertexArray[v[0]], s.vertexArray[v[1]],
                                        s.vertexArray[v[2]], s.normArray[f]);
      if (!r.hit) return -1;  // never: the hierarchy tested the same values
      *dist = d;
      *point = r.point;
      return f;
    }
  }

  // Fixed pieces of consecutive facets, each searched with the rule of the
  // single pass; the pieces are then merged in facet order with the same rule.
  const size_t pieceSize = 16384;
  const float limit = *dist;
  std::vector<rangeResult> results(pieceCount((size_t)n, pieceSize));
  parallelPieces((size_t)n, pieceSize, [&](size_t piece, size_t begin, size_t end) {
    results[piece] = searchRange(s, origin, direction, limit, (int)begin, (int)end);
  });

  int facetIndex = -1;
  for (const rangeResult& r : results) {
    if (r.facet >= 0 && r.dist < *dist) {
      *dist = r.dist;
      *point = r.point;
      facetIndex = r.facet;
    }
  }
  return facetIndex;
}
