#include "geometry/shape_neighbours.h"

#include <algorithm>
#include <cmath>

#include "geometry/parallel.h"

void buildVertexFacets(const int* triangles, int nbFacets, int nbVertices, vertexFacets* out) {
  out->offsets.assign((size_t)nbVertices + 1, 0);
  size_t corners = (size_t)nbFacets * 3;
  for (size_t i = 0; i < corners; i++) out->offsets[(size_t)triangles[i] + 1]++;
  for (int v = 0; v < nbVertices; v++) out->offsets[(size_t)v + 1] += out->offsets[(size_t)v];
  out->facets.resize(corners);
  std::vector<int> fill(out->offsets.begin(), out->offsets.end() - 1);
  for (size_t i = 0; i < corners; i++) out->facets[(size_t)fill[(size_t)triangles[i]]++] = (int)(i / 3);
}

namespace {

// The facet across the edge a -> b of facet f, or -1.
int facetAcross(const int* triangles, const vertexFacets& around, int f, int a, int b) {
  if (a == b) return -1;
  // Scan the facets around whichever end has fewer.
  int s = a;
  if (around.offsets[(size_t)b + 1] - around.offsets[(size_t)b] <
      around.offsets[(size_t)a + 1] - around.offsets[(size_t)a])
    s = b;
  int best = -1, bestOpposite = -1, previous = -1;
  for (int k = around.offsets[(size_t)s]; k < around.offsets[(size_t)s + 1]; k++) {
    int g = around.facets[(size_t)k];
    if (g == f || g == previous) continue;  // lists are sorted: duplicates are adjacent
    previous = g;
    const int* t = triangles + (size_t)g * 3;
    int ia = -1, ib = -1;
    for (int c = 0; c < 3; c++) {
      if (t[c] == a && ia < 0) ia = c;
      if (t[c] == b && ib < 0) ib = c;
    }
    if (ia < 0 || ib < 0) continue;
    if (best < 0) best = g;
    // g runs b -> a when b is followed by a in its cyclic order.
    bool opposite = t[(ib + 1) % 3] == a;
    if (opposite && bestOpposite < 0) bestOpposite = g;
  }
  return bestOpposite >= 0 ? bestOpposite : best;
}

}  // namespace

void facetNeighbours(const int* triangles, int nbFacets, const vertexFacets& around,
                     int* neighbours) {
  parallelPieces((size_t)nbFacets, 1 << 14, [&](size_t, size_t begin, size_t end) {
    for (size_t f = begin; f < end; f++) {
      const int* t = triangles + f * 3;
      struct edge {
        int lo, hi, a, b;
      } e[3];
      for (int k = 0; k < 3; k++) {
        int a = t[k], b = t[(k + 1) % 3];
        e[k] = {std::min(a, b), std::max(a, b), a, b};
      }
      // The edges in the order of their keys (smaller end, then larger end).
      auto before = [](const edge& x, const edge& y) {
        return x.lo < y.lo || (x.lo == y.lo && x.hi < y.hi);
      };
      if (before(e[1], e[0])) std::swap(e[0], e[1]);
      if (before(e[2], e[1])) std::swap(e[1], e[2]);
      if (before(e[1], e[0])) std::swap(e[0], e[1]);
      int* n = neighbours + f * 3;
      n[0] = n[1] = n[2] = -1;
      int slot = 0;
      for (int k = 0; k < 3; k++) {
        int g = facetAcross(triangles, around, (int)f, e[k].a, e[k].b);
        if (g >= 0) n[slot++] = g;
      }
    }
  });
}

void facetRoughness(const vect* normals, const int* neighbours, int nbFacets, float* roughness,
                    float* minRoughness, float* maxRoughness) {
  const size_t piece = 1 << 14;
  size_t pieces = pieceCount((size_t)nbFacets, piece);
  std::vector<float> lo(pieces, 360.0f), hi(pieces, 0.0f);
  parallelPieces((size_t)nbFacets, piece, [&](size_t p, size_t begin, size_t end) {
    for (size_t f = begin; f < end; f++) {
      const int* n = neighbours + f * 3;
      float sum = 0;
      int count = 0;
      for (int k = 0; k < 3; k++) {
        if (n[k] < 0) continue;
        sum = sum + angleV(normals[f], normals[(size_t)n[k]]);
        count++;
      }
      float r = count ? sum / (float)count : 0.0f;
      if (std::isnan(r)) r = 0;
      roughness[f] = r;
      if (lo[p] > r) lo[p] = r;
      if (r > hi[p]) hi[p] = r;
    }
  });
  *minRoughness = 360.0f;
  *maxRoughness = 0.0f;
  for (size_t p = 0; p < pieces; p++) {
    if (*minRoughness > lo[p]) *minRoughness = lo[p];
    if (hi[p] > *maxRoughness) *maxRoughness = hi[p];
  }
}
