// Bounding volume hierarchy over facets; see facet_bvh.h.
#include "geometry/facet_bvh.h"

#include <algorithm>
#include <xmmintrin.h>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "geometry/parallel.h"

namespace {

const int kLeafSize = 4;
// The top levels of large builds split their two sides over threads (up to
// 32 subtrees built at once), and ranges of more than kSharedPassItems items
// share their bounding and binning passes among threads, in pieces of
// kItemPiece items.
const int kParallelDepth = 5;
const int kParallelItems = 65536;
const int kSharedPassItems = 1 << 18;
const size_t kItemPiece = 1 << 15;
const int kBins = 16;
// Relative size of the rounding margin of the boxes (about 170 float ulps).
const float kRelativeMargin = 1e-5f;

bool finite(vect v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool hasNaN(vect v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }

struct Box {
  float lo[3], hi[3];
  void clear() {
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::numeric_limits<float>::max();
      hi[a] = -std::numeric_limits<float>::max();
    }
  }
  void add(const Box& b) {
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], b.lo[a]);
      hi[a] = std::max(hi[a], b.hi[a]);
    }
  }
  void addPoint(const float p[3]) {
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], p[a]);
      hi[a] = std::max(hi[a], p[a]);
    }
  }
  float area() const {
    float d[3];
    for (int a = 0; a < 3; ++a) d[a] = std::max(0.0f, hi[a] - lo[a]);
    return d[0] * d[1] + d[1] * d[2] + d[2] * d[0];
  }
};

}  // namespace

// ---- Building ------------------------------------------------------------------

struct FacetBvh::Item {
  Box box;
  float centre[3];
  Tri tri;
};

void FacetBvh::build(const vect* vertices, int nbVertices, const int* indices, const vect* normals,
                     int nbFacets) {
  nodes_.clear();
  nodes4_.clear();
  tris_.clear();
  always_.clear();
  extent_ = 0;
  nbFacets_ = nbFacets > 0 ? nbFacets : 0;
  // Each facet is classified (left out, boxed, or always tested), then the
  // boxed ones are written in facet order at offsets counted per piece: the
  // same items as one pass over the facets, on every thread.
  enum : unsigned char { kLeftOut, kBoxed, kAlways };
  const size_t n = (size_t)nbFacets_;
  std::vector<unsigned char> kind(n);
  std::vector<size_t> boxedIn(pieceCount(n, kItemPiece) + 1, 0);
  auto triOf = [&](int f) {
    const int i0 = indices[3 * f], i1 = indices[3 * f + 1], i2 = indices[3 * f + 2];
    return Tri{vertices[i0], vertices[i1], vertices[i2], normals[f], f, {0, 0, 0}, {0, 0, 0}};
  };
  parallelPieces(n, kItemPiece, [&](size_t piece, size_t begin, size_t end) {
    size_t boxed = 0;
    for (size_t f = begin; f < end; ++f) {
      kind[f] = kLeftOut;
      const int i0 = indices[3 * f], i1 = indices[3 * f + 1], i2 = indices[3 * f + 2];
      if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= nbVertices || i1 >= nbVertices || i2 >= nbVertices)
        continue;
      const Tri t = triOf((int)f);
      // NaN anywhere makes the products of the test NaN: never a hit.
      if (hasNaN(t.p1) || hasNaN(t.p2) || hasNaN(t.p3) || hasNaN(t.normal)) continue;
      if (!finite(t.p1) || !finite(t.p2) || !finite(t.p3) || !finite(t.normal)) {
        kind[f] = kAlways;
        continue;
      }
      // A zero normal (degenerate facet) puts the hit at 0 / 0: never a hit.
      if (t.normal.x == 0 && t.normal.y == 0 && t.normal.z == 0) continue;
      kind[f] = kBoxed;
      ++boxed;
    }
    boxedIn[piece + 1] = boxed;
  });
  for (size_t p = 1; p < boxedIn.size(); ++p) boxedIn[p] += boxedIn[p - 1];
  std::vector<Item> items(boxedIn.back());
  std::vector<float> extents(boxedIn.size(), 0.0f);
  parallelPieces(n, kItemPiece, [&](size_t piece, size_t begin, size_t end) {
    size_t at = boxedIn[piece];
    float extent = 0;
    for (size_t f = begin; f < end; ++f) {
      if (kind[f] != kBoxed) continue;
      Item& item = items[at++];
      item.tri = triOf((int)f);
      const Tri& t = item.tri;
      item.box.clear();
      for (const vect& c : {t.p1, t.p2, t.p3}) {
        const float p[3] = {c.x, c.y, c.z};
        item.box.addPoint(p);
      }
      for (int a = 0; a < 3; ++a) {
        item.tri.lo[a] = item.box.lo[a];
        item.tri.hi[a] = item.box.hi[a];
        item.centre[a] = 0.5f * (item.box.lo[a] + item.box.hi[a]);
        extent = std::max({extent, std::fabs(item.box.lo[a]), std::fabs(item.box.hi[a])});
      }
    }
    extents[piece] = extent;
  });
  for (float e : extents) extent_ = std::max(extent_, e);
  for (size_t f = 0; f < n; ++f)
    if (kind[f] == kAlways) always_.push_back(triOf((int)f));

  if (!items.empty()) {
    Subtree all;
    all.nodes.reserve(2 * items.size() / kLeafSize + 2);
    all.tris.reserve(items.size());
    buildNode(all, items, 0, (int)items.size(), 0);
    nodes_.swap(all.nodes);
    tris_.swap(all.tris);
    root_ = nodes_[0];
    if (root_.count == 0) {
      nodes4_.reserve(nodes_.size() / 2 + 1);
      collapse(0);
    }
    std::vector<Node>().swap(nodes_);  // only the collapsed form is used
  }
}

// Turns the binary inner node into a Node4 holding its grandchildren (or
// children that are leaves), opening the child with the largest box first;
// returns its index in nodes4_.
int FacetBvh::collapse(int node) {
  auto area = [this](int n) {
    const Node& b = nodes_[(size_t)n];
    float d[3];
    for (int a = 0; a < 3; ++a) d[a] = b.hi[a] - b.lo[a];
    return d[0] * d[1] + d[1] * d[2] + d[2] * d[0];
  };
  int lanes[4] = {node + 1, nodes_[(size_t)node].first, -1, -1};
  int used = 2;
  while (used < 4) {
    int open = -1;
    for (int k = 0; k < used; ++k)
      if (nodes_[(size_t)lanes[k]].count == 0 && (open < 0 || area(lanes[k]) > area(lanes[open]))) open = k;
    if (open < 0) break;
    int n = lanes[open];
    lanes[open] = n + 1;
    lanes[used++] = nodes_[(size_t)n].first;
  }
  int index = (int)nodes4_.size();
  nodes4_.push_back(Node4{});
  Node4 out;
  for (int k = 0; k < 4; ++k) {
    for (int a = 0; a < 3; ++a) {
      out.lo[a][k] = k < used ? nodes_[(size_t)lanes[k]].lo[a] : INFINITY;
      out.hi[a][k] = k < used ? nodes_[(size_t)lanes[k]].hi[a] : -INFINITY;
    }
    out.child[k] = 0;
    out.count[k] = -1;
    if (k >= used) continue;
    const Node& c = nodes_[(size_t)lanes[k]];
    if (c.count > 0) {
      out.child[k] = c.first;
      out.count[k] = c.count;
    } else {
      out.count[k] = 0;
      out.child[k] = collapse(lanes[k]);
    }
  }
  nodes4_[(size_t)index] = out;
  return index;
}

void FacetBvh::build(const shapeModel& shape) {
  if (!isShapeLoaded(shape)) {
    build(nullptr, 0, nullptr, nullptr, 0);
    return;
  }
  std::vector<int> indices(3 * (size_t)shape.nbFacets);
  for (int f = 0; f < shape.nbFacets; ++f)
    for (int k = 0; k < 3; ++k) indices[3 * (size_t)f + (size_t)k] = shape.facetArray[f]->vertexIndices[k];
  build(shape.vertexArray, shape.nbVertices, indices.data(), shape.normArray, shape.nbFacets);
}

// Binned surface-area split on the longest axis of the centres (median split
// when the centres coincide); depth first, the first child right after its
// parent. Every step is deterministic, so the hierarchy depends on the input
// only (and the queries do not depend on the hierarchy at all).
int FacetBvh::buildNode(Subtree& out, std::vector<Item>& items, int begin, int end, int depth) const {
  std::vector<Node>& nodes = out.nodes;
  std::vector<Tri>& tris = out.tris;
  int index = (int)nodes.size();
  nodes.push_back(Node{});
  // Large ranges (the top of the tree) share their passes over the items
  // among threads; boxes and counts merge exactly in any order.
  const bool shared = end - begin > kSharedPassItems;
  auto eachPiece = [&](auto fn) {
    if (shared)
      parallelPieces((size_t)(end - begin), kItemPiece,
                     [&](size_t piece, size_t b, size_t e) { fn(piece, begin + (int)b, begin + (int)e); });
    else
      fn(0, begin, end);
  };
  const size_t pieces = shared ? pieceCount((size_t)(end - begin), kItemPiece) : 1;
  Box box, centres;
  box.clear();
  centres.clear();
  {
    std::vector<Box> boxes(pieces), centreBoxes(pieces);
    eachPiece([&](size_t piece, int b, int e) {
      Box bx, cx;
      bx.clear();
      cx.clear();
      for (int i = b; i < e; ++i) {
        bx.add(items[(size_t)i].box);
        cx.addPoint(items[(size_t)i].centre);
      }
      boxes[piece] = bx;
      centreBoxes[piece] = cx;
    });
    for (size_t p = 0; p < pieces; ++p) {
      box.add(boxes[p]);
      centres.add(centreBoxes[p]);
    }
  }
  Node node;
  for (int a = 0; a < 3; ++a) {
    node.lo[a] = box.lo[a];
    node.hi[a] = box.hi[a];
  }
  int count = end - begin;
  if (count <= kLeafSize) {
    node.first = (int)tris.size();
    node.count = count;
    for (int i = begin; i < end; ++i) tris.push_back(items[(size_t)i].tri);
    nodes[(size_t)index] = node;
    return index;
  }
  int axis = 0;
  for (int a = 1; a < 3; ++a)
    if (centres.hi[a] - centres.lo[a] > centres.hi[axis] - centres.lo[axis]) axis = a;
  float lo = centres.lo[axis], width = centres.hi[axis] - centres.lo[axis];

  int mid = begin + count / 2;
  if (width > 0) {
    // Surface-area cost of each of the kBins - 1 bin boundaries.
    Box bins[kBins];
    int counts[kBins] = {0};
    for (Box& b : bins) b.clear();
    auto binOf = [&](const Item& it) {
      int b = (int)((it.centre[axis] - lo) / width * kBins);
      return std::min(std::max(b, 0), kBins - 1);
    };
    {
      struct binned {
        Box bins[kBins];
        int counts[kBins];
      };
      std::vector<binned> perPiece(pieces);
      eachPiece([&](size_t piece, int b, int e) {
        binned& out = perPiece[piece];
        for (int k = 0; k < kBins; ++k) {
          out.bins[k].clear();
          out.counts[k] = 0;
        }
        for (int i = b; i < e; ++i) {
          const int k = binOf(items[(size_t)i]);
          out.bins[k].add(items[(size_t)i].box);
          ++out.counts[k];
        }
      });
      for (const binned& p : perPiece)
        for (int k = 0; k < kBins; ++k) {
          bins[k].add(p.bins[k]);
          counts[k] += p.counts[k];
        }
    }
    float rightArea[kBins];
    int rightCount[kBins];
    Box acc;
    acc.clear();
    int n = 0;
    for (int b = kBins - 1; b > 0; --b) {
      acc.add(bins[b]);
      n += counts[b];
      rightArea[b] = acc.area();
      rightCount[b] = n;
    }
    acc.clear();
    n = 0;
    float bestCost = std::numeric_limits<float>::max();
    int bestSplit = -1;
    for (int b = 1; b < kBins; ++b) {
      acc.add(bins[b - 1]);
      n += counts[b - 1];
      if (n == 0 || rightCount[b] == 0) continue;
      float cost = acc.area() * (float)n + rightArea[b] * (float)rightCount[b];
      if (cost < bestCost) {
        bestCost = cost;
        bestSplit = b;
      }
    }
    if (bestSplit > 0) {
      Item* split = std::partition(items.data() + begin, items.data() + end,
                                   [&](const Item& it) { return binOf(it) < bestSplit; });
      mid = (int)(split - items.data());
    }
  }
  if (mid <= begin || mid >= end) {
    mid = begin + count / 2;
    std::nth_element(items.begin() + begin, items.begin() + mid, items.begin() + end,
                     [axis](const Item& x, const Item& y) {
                       if (x.centre[axis] != y.centre[axis]) return x.centre[axis] < y.centre[axis];
                       return x.tri.facet < y.tri.facet;
                     });
  }
  if (depth < kParallelDepth && count > kParallelItems) {
    // The two sides on two threads, each into a subtree of its own, then
    // joined in the order a one-thread build gives.
    Subtree left, right;
    left.nodes.reserve(2 * (size_t)(mid - begin) / kLeafSize + 2);
    left.tris.reserve((size_t)(mid - begin));
    right.nodes.reserve(2 * (size_t)(end - mid) / kLeafSize + 2);
    right.tris.reserve((size_t)(end - mid));
    std::thread other([&] { buildNode(right, items, mid, end, depth + 1); });
    buildNode(left, items, begin, mid, depth + 1);
    other.join();
    append(out, left);
    node.first = (int)nodes.size();
    append(out, right);
  } else {
    buildNode(out, items, begin, mid, depth + 1);
    node.first = buildNode(out, items, mid, end, depth + 1);
  }
  node.count = 0;
  nodes[(size_t)index] = node;
  return index;
}

// Appends sub to out, moving its node and facet numbers past out's.
void FacetBvh::append(Subtree& out, const Subtree& sub) {
  int nodeOffset = (int)out.nodes.size(), triOffset = (int)out.tris.size();
  out.nodes.reserve(out.nodes.size() + sub.nodes.size());
  for (Node n : sub.nodes) {
    n.first += n.count > 0 ? triOffset : nodeOffset;
    out.nodes.push_back(n);
  }
  out.tris.insert(out.tris.end(), sub.tris.begin(), sub.tris.end());
}

// ---- Queries -------------------------------------------------------------------

void FacetBvh::testTri(const Tri& t, vect origin, vect direction, int* best, float* bestDist) const {
  rayHit hit = testIntersection(origin, direction, t.p1, t.p2, t.p3, t.normal);
  if (!hit.hit) return;
  float d = norm(vectSubtract(hit.point, origin));
  if (*best < 0 || d < *bestDist || (d == *bestDist && t.facet < *best)) {
    *best = t.facet;
    *bestDist = d;
  }
}

namespace {

// A ray prepared for the box tests: for each axis the side of a box it
// enters by (0 lo, 1 hi), 1 / direction, and the margin in ray parameter.
struct PreparedRay {
  float o[3], inv[3], padInv[3];
  int enter[3];
};

// The parameter range [tmin, tmax] of the whole line origin + t direction
// inside the box (lo[3] then hi[3]) widened by the margin; false when the
// line misses it. A zero direction component gives infinities or NaN, which
// the comparisons ignore: the test then keeps the box (never drops one it
// should keep).
inline bool lineBox(const PreparedRay& r, const float* box, float* tmin, float* tmax) {
  float t0 = -INFINITY, t1 = INFINITY;
  for (int a = 0; a < 3; ++a) {
    float tin = (box[3 * r.enter[a] + a] - r.o[a]) * r.inv[a] - r.padInv[a];
    float tout = (box[3 * (1 - r.enter[a]) + a] - r.o[a]) * r.inv[a] + r.padInv[a];
    t0 = tin > t0 ? tin : t0;
    t1 = tout < t1 ? tout : t1;
  }
  if (!(t0 <= t1)) return false;
  *tmin = t0;
  *tmax = t1;
  return true;
}

inline float lowerBound(float tmin, float tmax, float dirLen) {
  return dirLen * (tmin > 0 ? tmin : (tmax < 0 ? -tmax : 0.0f));
}

}  // namespace

int FacetBvh::nearestHit(vect origin, vect direction, float* distance) const {
  int best = -1;
  float bestDist = INFINITY;
  for (const Tri& t : always_) testTri(t, origin, direction, &best, &bestDist);

  if (!tris_.empty()) {
    const float dirLen = norm(direction);
    const float pad = kRelativeMargin * (norm(origin) + 2.0f * extent_);
    PreparedRay ray;
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    for (int a = 0; a < 3; ++a) {
      ray.o[a] = o[a];
      ray.inv[a] = 1.0f / d[a];
      ray.padInv[a] = pad * std::fabs(ray.inv[a]);
      ray.enter[a] = ray.inv[a] >= 0 ? 0 : 1;
    }
    // Whether a box at lower bound lb may hold a hit not farther than the
    // best one (the margins cover the rounding of both distances).
    auto worthVisiting = [&](float lb) {
      return best < 0 || !(lb > bestDist * (1.0f + kRelativeMargin) + pad);
    };
    auto testLeaf = [&](int first, int count) {
      float tmin, tmax;
      for (int i = 0; i < count; ++i) {
        const Tri& t = tris_[(size_t)(first + i)];
        // The facet's own box first: a cheap test that only passes over
        // facets the line cannot meet near enough.
        if (!lineBox(ray, t.lo, &tmin, &tmax) || !worthVisiting(lowerBound(tmin, tmax, dirLen)))
          continue;
        testTri(t, origin, direction, &best, &bestDist);
      }
    };

    float tmin, tmax;
    if (lineBox(ray, root_.lo, &tmin, &tmax)) {
      if (root_.count > 0) {
        testLeaf(root_.first, root_.count);
      } else {
        // Four boxes at once: the same sums as lineBox, lane by lane; a NaN
        // lane value is dropped by max/min (they return their second
        // operand), so a box is never dropped by a NaN.
        __m128 org[3], inv[3], padInv[3];
        for (int a = 0; a < 3; ++a) {
          org[a] = _mm_set1_ps(ray.o[a]);
          inv[a] = _mm_set1_ps(ray.inv[a]);
          padInv[a] = _mm_set1_ps(ray.padInv[a]);
        }
        const __m128 zero = _mm_setzero_ps(), len = _mm_set1_ps(dirLen);
        struct Entry { int child, count; float lb; };
        Entry stack[256];
        int top = 0;
        stack[top++] = {0, 0, 0.0f};
        while (top > 0) {
          Entry e = stack[--top];
          if (!worthVisiting(e.lb)) continue;
          if (e.count > 0) {
            testLeaf(e.child, e.count);
            continue;
          }
          const Node4& n = nodes4_[(size_t)e.child];
          __m128 t0 = _mm_set1_ps(-INFINITY), t1 = _mm_set1_ps(INFINITY);
          for (int a = 0; a < 3; ++a) {
            __m128 lo = _mm_load_ps(n.lo[a]), hi = _mm_load_ps(n.hi[a]);
            __m128 in = ray.enter[a] == 0 ? lo : hi, out = ray.enter[a] == 0 ? hi : lo;
            __m128 tin = _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(in, org[a]), inv[a]), padInv[a]);
            __m128 tout = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(out, org[a]), inv[a]), padInv[a]);
            t0 = _mm_max_ps(tin, t0);
            t1 = _mm_min_ps(tout, t1);
          }
          int hitMask = _mm_movemask_ps(_mm_cmple_ps(t0, t1));
          if (!hitMask) continue;
          // Lower bound of the distance: t0 ahead, -t1 behind, else 0.
          __m128 ahead = _mm_max_ps(t0, zero), behind = _mm_max_ps(_mm_sub_ps(zero, t1), zero);
          __m128 lbv = _mm_mul_ps(len, _mm_max_ps(ahead, behind));
          alignas(16) float lb[4];
          _mm_store_ps(lb, lbv);
          Entry found[4];
          int nf = 0;
          for (int k = 0; k < 4; ++k) {
            if (!(hitMask >> k & 1) || n.count[k] < 0 || !worthVisiting(lb[k])) continue;
            // Keep found[] in descending lb, so the nearest is pushed last.
            int j = nf++;
            while (j > 0 && found[j - 1].lb < lb[k]) {
              found[j] = found[j - 1];
              --j;
            }
            found[j] = {n.child[k], n.count[k], lb[k]};
          }
          for (int k = 0; k < nf && top < 256; ++k) stack[top++] = found[k];
        }
      }
    }
  }
  if (distance) *distance = best >= 0 ? bestDist : 0.0f;
  return best;
}
