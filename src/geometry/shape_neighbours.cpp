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

// One facet seen from an edge's smaller end lo: the facet g holds the larger
// end hi; oppositeUp and oppositeDown tell whether g counts as running the
// edge back for a facet running it lo -> hi, and for one running it hi -> lo.
// (For each direction a -> b: the corner after g's first corner on b is a.)
struct edgeUse {
  int hi, facet;
  bool oppositeUp, oppositeDown;
};

// The first corner of t holding v (t holds v).
int cornerOf(const int* t, int v) { return t[0] == v ? 0 : t[1] == v ? 1 : 2; }

// The two lowest facets of a set, -1 when absent.
struct lowestTwo {
  int first = -1, second = -1;
  void add(int g) {  // called in increasing facet order
    if (first < 0)
      first = g;
    else if (second < 0)
      second = g;
  }
  int other(int f) const { return first != f ? first : second; }
};

}  // namespace

bool facetNeighbours(const int* triangles, int nbFacets, int nbVertices, const vertexFacets& around,
                     int* neighbours) {
  // Pass 1, per vertex lo: the edges (lo, hi > lo) of the facets around lo,
  // grouped by hi. Each group is an edge with every facet that holds both
  // ends, in increasing facet order; each facet edge on it gets its answer
  // in its own slot neighbours[3 g + k]. Pieces write disjoint slots.
  const size_t vertexPiece = 4096;
  std::vector<char> pieceClosed(pieceCount((size_t)nbVertices, vertexPiece), 1);
  parallelPieces((size_t)nbVertices, vertexPiece, [&](size_t p, size_t begin, size_t end) {
    std::vector<edgeUse> uses;
    bool closed = true;
    for (size_t lo = begin; lo < end; lo++) {
      uses.clear();
      int previous = -1;
      for (int k = around.offsets[lo]; k < around.offsets[lo + 1]; k++) {
        const int g = around.facets[(size_t)k];
        if (g == previous) continue;  // a facet naming lo twice is listed twice, side by side
        previous = g;
        const int* t = triangles + (size_t)g * 3;
        for (int c = 0; c < 3; c++) {
          const int hi = t[c];
          if (hi <= (int)lo || (c > 0 && t[0] == hi) || (c > 1 && t[1] == hi)) continue;
          const bool up = t[(cornerOf(t, hi) + 1) % 3] == (int)lo;
          const bool down = t[(cornerOf(t, (int)lo) + 1) % 3] == hi;
          uses.push_back(edgeUse{hi, g, up, down});
        }
      }
      // By larger end, then facet (insertion sort for the few of a vertex of
      // an ordinary mesh, no allocation).
      std::sort(uses.begin(), uses.end(), [](const edgeUse& x, const edgeUse& y) {
        return x.hi < y.hi || (x.hi == y.hi && x.facet < y.facet);
      });
      for (size_t i = 0; i < uses.size();) {
        size_t j = i;
        lowestTwo all, up, down;
        for (; j < uses.size() && uses[j].hi == uses[i].hi; j++) {
          all.add(uses[j].facet);
          if (uses[j].oppositeUp) up.add(uses[j].facet);
          if (uses[j].oppositeDown) down.add(uses[j].facet);
        }
        // Closed: two facets on the edge, running it opposite ways.
        if (j - i != 2 || uses[i].oppositeUp == uses[i + 1].oppositeUp) closed = false;
        const int hi = uses[i].hi;
        for (size_t u = i; u < j; u++) {
          const int g = uses[u].facet;
          const int* t = triangles + (size_t)g * 3;
          for (int k = 0; k < 3; k++) {
            const int a = t[k], b = t[(k + 1) % 3];
            const bool lohi = a == (int)lo && b == hi;
            if (!lohi && !(a == hi && b == (int)lo)) continue;
            int across = (lohi ? up : down).other(g);
            if (across < 0) across = all.other(g);
            neighbours[(size_t)g * 3 + k] = across;
          }
        }
        i = j;
      }
    }
    pieceClosed[p] = closed;
  });

  // Pass 2, per facet: the answers of its edges in the order of the edges'
  // keys (smaller end, then larger end), the -1 slots last.
  const size_t facetPiece = 1 << 14;
  std::vector<char> facetsClosed(pieceCount((size_t)nbFacets, facetPiece), 1);
  parallelPieces((size_t)nbFacets, facetPiece, [&](size_t p, size_t begin, size_t end) {
    for (size_t f = begin; f < end; f++) {
      const int* t = triangles + f * 3;
      int* n = neighbours + f * 3;
      struct edge {
        int lo, hi, across;
      } e[3];
      for (int k = 0; k < 3; k++) {
        const int a = t[k], b = t[(k + 1) % 3];
        // An edge whose two ends are one vertex has no neighbour.
        e[k] = {std::min(a, b), std::max(a, b), a == b ? -1 : n[k]};
        if (a == b) facetsClosed[p] = 0;
      }
      auto before = [](const edge& x, const edge& y) {
        return x.lo < y.lo || (x.lo == y.lo && x.hi < y.hi);
      };
      if (before(e[1], e[0])) std::swap(e[0], e[1]);
      if (before(e[2], e[1])) std::swap(e[1], e[2]);
      if (before(e[1], e[0])) std::swap(e[0], e[1]);
      n[0] = n[1] = n[2] = -1;
      int slot = 0;
      for (int k = 0; k < 3; k++)
        if (e[k].across >= 0) n[slot++] = e[k].across;
    }
  });
  for (char c : pieceClosed)
    if (!c) return false;
  for (char c : facetsClosed)
    if (!c) return false;
  return nbFacets > 0;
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
