#include "scene/boresight_point.h"

#include <algorithm>
#include <thread>
#include <vector>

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

  // Below some ten thousand facets a thread costs more than it saves.
  const int minPerThread = 8192;
  int threads = (int)std::min<unsigned>(std::max(1u, std::thread::hardware_concurrency()), 8u);
  threads = std::max(1, std::min(threads, n / minPerThread));

  std::vector<rangeResult> results(threads);
  if (threads == 1) {
    results[0] = searchRange(s, origin, direction, *dist, 0, n);
  } else {
    std::vector<std::thread> pool;
    const float limit = *dist;
    for (int t = 0; t < threads; t++) {
      int begin = (int)((long long)n * t / threads);
      int end = (int)((long long)n * (t + 1) / threads);
      pool.emplace_back([&, t, begin, end] {
        results[t] = searchRange(s, origin, direction, limit, begin, end);
      });
    }
    for (std::thread& th : pool) th.join();
  }

  // Merge in facet order: a later range wins only when strictly nearer.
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
