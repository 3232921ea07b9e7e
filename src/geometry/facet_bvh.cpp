// Bounding volume hierarchy over facets; see facet_bvh.h.
#include "geometry/facet_bvh.h"

#include <algorithm>
#include <emmintrin.h>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "geometry/parallel.h"

namespace {

const int kLeafSize = 4;
// The top levels of large builds split their two sides over threads (up to
// 32 subtrees built at once), and ranges of more than kSharedPassItems
// references share their binning and partitioning passes among threads, in
// pieces of kItemPiece references (as do the passes over all facets).
const int kParallelDepth = 5;
const int kParallelItems = 65536;
const int kSharedPassItems = 1 << 19;
const size_t kItemPiece = 1 << 15;
const int kBins = 16;
// Down to this depth a partition also bins each side for its own split.
const int kFusedDepth = 48;
// Subtrees of at most kCollapsePiece references are collapsed on threads of
// their own, then joined in the order a one-thread collapse gives.
const int kCollapsePiece = 1 << 13;
// Relative size of the rounding margin of the boxes (about 170 float ulps).
const float kRelativeMargin = 1e-5f;
// Stack entries a query holds without allocating.
const int kLocalStack = 256;

bool finite(vect v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool hasNaN(vect v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }

}  // namespace

// A box in lanes 0 to 2 of two SSE registers (lane 3 unused).
struct FacetBvh::Bounds {
  __m128 lo, hi;
  void clear() {
    lo = _mm_set1_ps(std::numeric_limits<float>::max());
    hi = _mm_set1_ps(-std::numeric_limits<float>::max());
  }
  void add(__m128 l, __m128 h) {
    lo = _mm_min_ps(lo, l);
    hi = _mm_max_ps(hi, h);
  }
  void add(const Bounds& b) { add(b.lo, b.hi); }
  float area() const {
    alignas(16) float d[4];
    _mm_store_ps(d, _mm_max_ps(_mm_sub_ps(hi, lo), _mm_setzero_ps()));
    return d[0] * d[1] + d[1] * d[2] + d[2] * d[0];
  }
  void get(float l[3], float h[3]) const {
    alignas(16) float x[4], y[4];
    _mm_store_ps(x, lo);
    _mm_store_ps(y, hi);
    for (int a = 0; a < 3; ++a) {
      l[a] = x[a];
      h[a] = y[a];
    }
  }
};

// ---- Building ------------------------------------------------------------------

// What the build moves about: a facet's box and number (32 bytes, loaded as
// two SSE registers; lane 3 of lo is zero, that of hi the facet's number).
struct alignas(16) FacetBvh::Ref {
  float lo[3];
  float zero;
  float hi[3];
  int facet;
  __m128 loLanes() const { return _mm_load_ps(lo); }
  __m128 hiLanes() const {
    return _mm_and_ps(_mm_load_ps(hi), _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1)));
  }
  float centre(int a) const { return 0.5f * (lo[a] + hi[a]); }
  // Grows box by the reference's box and centres by its centre (in lanes 0
  // to 2, as centre() gives it).
  void addTo(Bounds& box, Bounds& centres) const {
    const __m128 l = loLanes(), h = hiLanes();
    box.add(l, h);
    const __m128 c = _mm_mul_ps(_mm_add_ps(l, h), _mm_set1_ps(0.5f));
    centres.add(c, c);
  }
};

// References binned along one axis: each bin's box, the box of its
// references' centres, and its count.
struct FacetBvh::Bins {
  Bounds box[kBins], centres[kBins];
  int counts[kBins];
  void clear() {
    for (int k = 0; k < kBins; ++k) {
      box[k].clear();
      centres[k].clear();
      counts[k] = 0;
    }
  }
  void add(int k, const Ref& r) {
    r.addTo(box[k], centres[k]);
    ++counts[k];
  }
  void add(const Bins& o) {
    for (int k = 0; k < kBins; ++k) {
      box[k].add(o.box[k]);
      centres[k].add(o.centres[k]);
      counts[k] += o.counts[k];
    }
  }
};

namespace {

// The axis along which a box is longest (the first of equals).
template <class Bounds>
int longestAxis(const Bounds& b) {
  float lo[3], hi[3];
  b.get(lo, hi);
  int axis = 0;
  for (int a = 1; a < 3; ++a)
    if (hi[a] - lo[a] > hi[axis] - lo[axis]) axis = a;
  return axis;
}

// How a range's references are binned: along the longest axis of their
// centres' box, kBins bins over its width; none when the centres coincide
// along it (valid false).
struct Binning {
  int axis = 0;
  float lo = 0, scale = 0;
  bool valid = false;
  template <class Ref>
  int binOf(const Ref& r) const {
    const int b = (int)((r.centre(axis) - lo) * scale);
    return std::min(std::max(b, 0), kBins - 1);
  }
};

template <class Bounds>
Binning binningOf(const Bounds& centres) {
  Binning bn;
  float lo[3], hi[3];
  centres.get(lo, hi);
  bn.axis = longestAxis(centres);
  bn.lo = lo[bn.axis];
  const float width = hi[bn.axis] - lo[bn.axis];
  bn.valid = width > 0;
  bn.scale = bn.valid ? (float)kBins / width : 0.0f;
  return bn;
}

}  // namespace

// A collapsed tree or subtree: its Node4s (the first is its root), its
// leaves as ranges of references, and the stack a query needs in it.
struct FacetBvh::Collapsed {
  std::vector<Node4> nodes;
  int stack = 0;
};
// A subtree left for a thread: its binary root, and the lane of the Node4
// that leads to it, depth Node4 levels down.
struct FacetBvh::Pending {
  int binary, node4, lane, depth;
};

namespace {

// The box of refs [begin, end) and that of their centres.
template <class Ref, class Bounds>
void boundsOf(const Ref* refs, int begin, int end, Bounds* box, Bounds* centres) {
  box->clear();
  centres->clear();
  for (int i = begin; i < end; ++i) refs[i].addTo(*box, *centres);
}

}  // namespace

void FacetBvh::build(const vect* vertices, int nbVertices, const int* indices, const vect* normals,
                     int nbFacets) {
  nodes4_.reset();
  tris_.reset();
  always_.clear();
  extent_ = 0;
  stackSize_ = 0;
  nbFacets_ = nbFacets > 0 ? nbFacets : 0;
  // Each facet is classified (left out, boxed, or always tested) and a boxed
  // one gets its reference at its own number, in one pass; the references
  // are then closed up in facet order when some facets are not boxed.
  enum : unsigned char { kLeftOut, kBoxed, kAlways };
  const size_t n = (size_t)nbFacets_;
  std::vector<unsigned char> kind(n);
  auto triOf = [&](int f) {
    const int i0 = indices[3 * f], i1 = indices[3 * f + 1], i2 = indices[3 * f + 2];
    return Tri{vertices[i0], vertices[i1], vertices[i2], normals[f], f};
  };
  // Filled below, never read before (so not cleared).
  std::unique_ptr<Ref[]> refs(new Ref[n]);
  const size_t pieces = pieceCount(n, kItemPiece);
  std::vector<size_t> boxedIn(pieces, 0);
  std::vector<float> extents(pieces, 0.0f);
  std::vector<Bounds> boxes(pieces), centreBoxes(pieces);
  parallelPieces(n, kItemPiece, [&](size_t piece, size_t begin, size_t end) {
    size_t boxed = 0;
    float extent = 0;
    Bounds box, centres;
    box.clear();
    centres.clear();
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
      Ref& r = refs[f];
      const float c[3][3] = {{t.p1.x, t.p1.y, t.p1.z}, {t.p2.x, t.p2.y, t.p2.z}, {t.p3.x, t.p3.y, t.p3.z}};
      for (int a = 0; a < 3; ++a) {
        r.lo[a] = std::min(std::min(c[0][a], c[1][a]), c[2][a]);
        r.hi[a] = std::max(std::max(c[0][a], c[1][a]), c[2][a]);
        extent = std::max({extent, std::fabs(r.lo[a]), std::fabs(r.hi[a])});
      }
      r.zero = 0;
      r.facet = (int)f;
      r.addTo(box, centres);
    }
    boxedIn[piece] = boxed;
    extents[piece] = extent;
    boxes[piece] = box;
    centreBoxes[piece] = centres;
  });
  size_t nbRefs = 0;
  for (size_t b : boxedIn) nbRefs += b;
  if (nbRefs < n) {
    size_t at = 0;
    for (size_t f = 0; f < n; ++f)
      if (kind[f] == kBoxed) refs[at++] = refs[f];
  }
  for (float e : extents) extent_ = std::max(extent_, e);
  for (size_t f = 0; f < n; ++f)
    if (kind[f] == kAlways) always_.push_back(triOf((int)f));
  if (nbRefs == 0) return;

  // Slots for at most 2 nbRefs - 1 nodes, and room for the partitions: both
  // filled before being read (so not cleared).
  std::unique_ptr<Node[]> nodes(new Node[2 * nbRefs]);
  std::unique_ptr<Ref[]> scratch(new Ref[nbRefs > (size_t)kSharedPassItems ? nbRefs : 0]);
  Bounds box, centres;
  box.clear();
  centres.clear();
  for (size_t p = 0; p < boxes.size(); ++p) {
    box.add(boxes[p]);
    centres.add(centreBoxes[p]);
  }
  // The leaves' facets, in leaf order (written as the leaves are made), and
  // three empty records after them for the last leaf's unused lanes.
  tris_.reset(new TriRecord[nbRefs + 3]);
  for (size_t i = nbRefs; i < nbRefs + 3; ++i) tris_[i] = TriRecord{};
  std::vector<Bins> pool(2 * kFusedDepth);
  buildNode(Building{nodes.get(), refs.get(), scratch.get(), tris_.get(), vertices, indices, normals}, 0, 0,
            (int)nbRefs, 0, box, centres, nullptr, pool.data());
  // The leaves hold their facets now: the references go before the tree's
  // collapse (which reads only the binary nodes), lowering the build's peak.
  scratch.reset();
  refs.reset();
  // The binary tree becomes one of four children a node: the top of the
  // tree here, its subtrees on threads, then joined.
  Collapsed top;
  std::vector<Pending> pending;
  if (nodes[0].count < 0) {
    collapse(nodes.get(), 0, 1, top, nbRefs > 4 * (size_t)kCollapsePiece ? &pending : nullptr);
  } else {
    // A single leaf: a root with one lane.
    Node4 root;
    const Node& leaf = nodes[0];
    for (int k = 0; k < 4; ++k) {
      for (int a = 0; a < 3; ++a) {
        root.lo[a][k] = k == 0 ? leaf.lo[a] : INFINITY;
        root.hi[a][k] = k == 0 ? leaf.hi[a] : -INFINITY;
      }
      root.child[k] = ~(4 * leaf.first + leaf.count - 1);
    }
    root.lanes = 1;
    top.nodes.push_back(root);
    top.stack = 4;
  }
  std::vector<Collapsed> parts(pending.size());
  parallelPieces(pending.size(), 1, [&](size_t p, size_t, size_t) {
    // Room enough: leaves of two references or more, nodes of two leaves.
    const size_t below = (size_t)-nodes[(size_t)pending[p].binary].count;
    parts[p].nodes.reserve(below / 4 + 4);
    collapse(nodes.get(), pending[p].binary, pending[p].depth, parts[p], nullptr);
  });
  nodes.reset();  // only the collapsed form is used: gone before it is joined
  std::vector<size_t> nodeAt(parts.size() + 1, top.nodes.size());
  stackSize_ = top.stack;
  for (size_t p = 0; p < parts.size(); ++p) {
    nodeAt[p + 1] = nodeAt[p] + parts[p].nodes.size();
    stackSize_ = std::max(stackSize_, parts[p].stack);
    top.nodes[(size_t)pending[p].node4].child[pending[p].lane] = (int)nodeAt[p];
  }
  // Filled below, never read before (so not cleared).
  nodes4_.reset(new Node4[nodeAt.back()]);
  std::copy(top.nodes.begin(), top.nodes.end(), nodes4_.get());
  parallelPieces(parts.size(), 1, [&](size_t p, size_t, size_t) {
    for (size_t i = 0; i < parts[p].nodes.size(); ++i) {
      Node4 n = parts[p].nodes[i];
      for (int k = 0; k < 4; ++k)
        if ((n.lanes >> k & 1) && n.child[k] >= 0) n.child[k] += (int)nodeAt[p];
      nodes4_[nodeAt[p] + i] = n;
    }
  });
  std::vector<Collapsed>().swap(parts);
}

// Turns the binary inner node into a Node4 holding its grandchildren (or
// children that are leaves), opening the child with the largest box first;
// returns its index in out.nodes. depth counts the Node4 levels down to this
// one (for the query's stack size). With pending, an
// inner child of at most kCollapsePiece references is not collapsed here but
// listed there, its lane to be filled in by the caller.
int FacetBvh::collapse(const Node* nodes, int node, int depth, Collapsed& out,
                       std::vector<Pending>* pending) {
  auto area = [&nodes](int n) {
    const Node& b = nodes[(size_t)n];
    float d[3];
    for (int a = 0; a < 3; ++a) d[a] = b.hi[a] - b.lo[a];
    return d[0] * d[1] + d[1] * d[2] + d[2] * d[0];
  };
  int lanes[4] = {node + 1, nodes[(size_t)node].first, -1, -1};
  int used = 2;
  while (used < 4) {
    int open = -1;
    for (int k = 0; k < used; ++k)
      if (nodes[(size_t)lanes[k]].count < 0 && (open < 0 || area(lanes[k]) > area(lanes[open]))) open = k;
    if (open < 0) break;
    int n = lanes[open];
    lanes[open] = n + 1;
    lanes[used++] = nodes[(size_t)n].first;
  }
  // Each level leaves at most three siblings on the stack.
  out.stack = std::max(out.stack, 3 * depth + 4);
  int index = (int)out.nodes.size();
  out.nodes.push_back(Node4{});
  Node4 n4;
  n4.lanes = 0;
  for (int k = 0; k < 4; ++k) {
    for (int a = 0; a < 3; ++a) {
      n4.lo[a][k] = k < used ? nodes[(size_t)lanes[k]].lo[a] : INFINITY;
      n4.hi[a][k] = k < used ? nodes[(size_t)lanes[k]].hi[a] : -INFINITY;
    }
    n4.child[k] = 0;
    if (k >= used) continue;
    n4.lanes |= 1 << k;
    const Node& c = nodes[(size_t)lanes[k]];
    if (c.count > 0) {
      n4.child[k] = ~(4 * c.first + c.count - 1);
    } else if (pending && -c.count <= kCollapsePiece) {
      pending->push_back(Pending{lanes[k], index, k, depth + 1});
    } else {
      n4.child[k] = collapse(nodes, lanes[k], depth + 1, out, pending);
    }
  }
  out.nodes[(size_t)index] = n4;
  return index;
}

void FacetBvh::build(const shapeModel& shape) {
  if (!isShapeLoaded(shape)) {
    build(nullptr, 0, nullptr, nullptr, 0);
    return;
  }
  std::vector<int> indices(3 * (size_t)shape.nbFacets);
  facetVertexIndices(shape, indices.data());
  build(shape.vertexArray, shape.nbVertices, indices.data(), shape.normArray, shape.nbFacets);
}

// Binned surface-area split on the longest axis of the centres (median split
// when the centres coincide), leaves as ranges of references. The node of
// [begin, end) goes to nodes[slot], its subtree to the 2 (end - begin) - 1
// slots from there: the first child's at slot + 1, the second's after it
// (so each thread writes slots of its own). Every step is deterministic, so
// the hierarchy depends on the input only (and the queries do not depend on
// the hierarchy at all).
void FacetBvh::buildNode(const Building& bl, int slot, int begin, int end, int depth, const Bounds& box,
                         const Bounds& centres, const Bins* given, Bins* pool) const {
  Ref* const refs = bl.refs;
  Node node;
  box.get(node.lo, node.hi);
  int count = end - begin;
  if (count <= kLeafSize) {
    // The leaf's facets, as its queries test them.
    for (int i = begin; i < end; ++i) {
      const int f = refs[i].facet;
      const vect p[3] = {bl.vertices[bl.indices[3 * (size_t)f]], bl.vertices[bl.indices[3 * (size_t)f + 1]],
                         bl.vertices[bl.indices[3 * (size_t)f + 2]]};
      const vect nrm = bl.normals[f];
      bl.tris[i] = TriRecord{{p[0].x, p[0].y, p[0].z, nrm.x}, {p[1].x, p[1].y, p[1].z, nrm.y},
                             {p[2].x, p[2].y, p[2].z, nrm.z}, f, {0, 0, 0}};
    }
    node.first = begin;
    node.count = count;
    bl.nodes[slot] = node;
    return;
  }
  // Large ranges (the top of the tree) share their passes over the
  // references among threads; boxes and counts merge exactly in any order.
  const bool shared = count > kSharedPassItems;
  const size_t pieces = shared ? pieceCount((size_t)count, kItemPiece) : 1;
  auto eachPiece = [&](auto fn) {
    if (shared)
      parallelPieces((size_t)count, kItemPiece,
                     [&](size_t piece, size_t b, size_t e) { fn(piece, begin + (int)b, begin + (int)e); });
    else
      fn(0, begin, end);
  };
  const Binning bn = binningOf(centres);

  int mid = begin + count / 2;
  // The children's boxes and those of their centres, when the binning gave
  // them, and their bins when the partition made them.
  Bounds childBox[2], childCentres[2];
  bool bounded = false;
  Bins* childBins = depth + 1 < kFusedDepth ? pool + 2 * (depth + 1) : nullptr;
  bool childBinned[2] = {false, false};
  if (bn.valid) {
    Bins own;
    const Bins* bins = given;
    if (!bins) {
      if (shared) {
        std::vector<Bins> perPiece(pieces);
        eachPiece([&](size_t piece, int b, int e) {
          perPiece[piece].clear();
          for (int i = b; i < e; ++i) perPiece[piece].add(bn.binOf(refs[i]), refs[i]);
        });
        own.clear();
        for (const Bins& p : perPiece) own.add(p);
      } else {
        own.clear();
        for (int i = begin; i < end; ++i) own.add(bn.binOf(refs[i]), refs[i]);
      }
      bins = &own;
    }
    // Surface-area cost of each of the kBins - 1 bin boundaries.
    float rightArea[kBins];
    int rightCount[kBins];
    Bounds acc;
    acc.clear();
    int n = 0;
    for (int b = kBins - 1; b > 0; --b) {
      acc.add(bins->box[b]);
      n += bins->counts[b];
      rightArea[b] = acc.area();
      rightCount[b] = n;
    }
    acc.clear();
    n = 0;
    float bestCost = std::numeric_limits<float>::max();
    int bestSplit = -1;
    for (int b = 1; b < kBins; ++b) {
      acc.add(bins->box[b - 1]);
      n += bins->counts[b - 1];
      if (n == 0 || rightCount[b] == 0) continue;
      float cost = acc.area() * (float)n + rightArea[b] * (float)rightCount[b];
      if (cost < bestCost) {
        bestCost = cost;
        bestSplit = b;
      }
    }
    if (bestSplit > 0) {
      for (int side = 0; side < 2; ++side) {
        childBox[side].clear();
        childCentres[side].clear();
      }
      for (int k = 0; k < kBins; ++k) {
        childBox[k < bestSplit ? 0 : 1].add(bins->box[k]);
        childCentres[k < bestSplit ? 0 : 1].add(bins->centres[k]);
      }
      bounded = true;
      auto left = [&](const Ref& r) { return bn.binOf(r) < bestSplit; };
      if (shared) {
        // Each piece's references keep their order on their side: counted,
        // then copied out to their places and back.
        std::vector<int> leftIn(pieces + 1, 0), rightIn(pieces + 1, 0);
        eachPiece([&](size_t piece, int b, int e) {
          int l = 0;
          for (int i = b; i < e; ++i) l += left(refs[i]);
          leftIn[piece + 1] = l;
          rightIn[piece + 1] = (e - b) - l;
        });
        for (size_t p = 1; p <= pieces; ++p) {
          leftIn[p] += leftIn[p - 1];
          rightIn[p] += rightIn[p - 1];
        }
        Ref* moved = bl.scratch + begin;
        eachPiece([&](size_t piece, int b, int e) {
          Ref* l = moved + leftIn[piece];
          Ref* r = moved + leftIn[pieces] + rightIn[piece];
          for (int i = b; i < e; ++i) *(left(refs[i]) ? l++ : r++) = refs[i];
        });
        eachPiece([&](size_t, int b, int e) { std::copy(moved + (b - begin), moved + (e - begin), refs + b); });
        mid = begin + leftIn[pieces];
      } else {
        // The partition bins each reference for the side it goes to, as that
        // side will bin it (when it is no leaf and has a binning): one pass
        // instead of two.
        int sideCount[2] = {0, 0};
        for (int k = 0; k < kBins; ++k) sideCount[k < bestSplit ? 0 : 1] += bins->counts[k];
        Binning sideBinning[2];
        for (int side = 0; side < 2; ++side) {
          sideBinning[side] = binningOf(childCentres[side]);
          childBinned[side] = childBins && sideCount[side] > kLeafSize && sideBinning[side].valid;
          if (childBinned[side]) childBins[side].clear();
        }
        auto place = [&](int side, const Ref& r) {
          if (childBinned[side]) childBins[side].add(sideBinning[side].binOf(r), r);
        };
        int i = begin, j = end;  // [begin, i) left, [j, end) right
        for (;;) {
          while (i < j && left(refs[i])) place(0, refs[i++]);
          while (i < j && !left(refs[j - 1])) place(1, refs[--j]);
          if (i >= j) break;
          std::swap(refs[i], refs[j - 1]);
          place(0, refs[i++]);
          place(1, refs[--j]);
        }
        mid = i;
      }
    }
  }
  if (mid <= begin || mid >= end) {
    mid = begin + count / 2;
    const int axis = bn.valid ? bn.axis : longestAxis(centres);
    std::nth_element(refs + begin, refs + mid, refs + end, [axis](const Ref& x, const Ref& y) {
      const float cx = x.centre(axis), cy = y.centre(axis);
      if (cx != cy) return cx < cy;
      return x.facet < y.facet;
    });
    bounded = false;
    childBinned[0] = childBinned[1] = false;
  }
  if (!bounded) {
    boundsOf(refs, begin, mid, &childBox[0], &childCentres[0]);
    boundsOf(refs, mid, end, &childBox[1], &childCentres[1]);
  }
  const Bins* sideBins[2] = {childBinned[0] ? &childBins[0] : nullptr, childBinned[1] ? &childBins[1] : nullptr};
  const int second = slot + 2 * (mid - begin);
  if (depth < kParallelDepth && count > kParallelItems) {
    // The two sides on two threads, the second with bins of its own for
    // its subtree's partitions.
    std::thread other([&] {
      std::vector<Bins> own(2 * kFusedDepth);
      buildNode(bl, second, mid, end, depth + 1, childBox[1], childCentres[1], sideBins[1], own.data());
    });
    buildNode(bl, slot + 1, begin, mid, depth + 1, childBox[0], childCentres[0], sideBins[0], pool);
    other.join();
  } else {
    buildNode(bl, slot + 1, begin, mid, depth + 1, childBox[0], childCentres[0], sideBins[0], pool);
    buildNode(bl, second, mid, end, depth + 1, childBox[1], childCentres[1], sideBins[1], pool);
  }
  node.first = second;
  node.count = -count;
  bl.nodes[slot] = node;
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

// Three lanes of coordinates (x, y, z of four points or vectors).
struct V4 {
  __m128 x, y, z;
};
inline V4 load3(const float (*p)[4]) { return {_mm_load_ps(p[0]), _mm_load_ps(p[1]), _mm_load_ps(p[2])}; }
inline V4 sub(V4 a, V4 b) { return {_mm_sub_ps(a.x, b.x), _mm_sub_ps(a.y, b.y), _mm_sub_ps(a.z, b.z)}; }
// dot and cross of vectors.h, lane by lane: the same products and sums in
// the same order.
inline __m128 dot(V4 a, V4 b) {
  __m128 s = _mm_add_ps(_mm_mul_ps(a.x, b.x), _mm_mul_ps(a.y, b.y));
  return _mm_add_ps(s, _mm_mul_ps(a.z, b.z));
}
inline V4 cross(V4 a, V4 b) {
  return {_mm_sub_ps(_mm_mul_ps(a.y, b.z), _mm_mul_ps(a.z, b.y)),
          _mm_sub_ps(_mm_mul_ps(a.z, b.x), _mm_mul_ps(a.x, b.z)),
          _mm_sub_ps(_mm_mul_ps(a.x, b.y), _mm_mul_ps(a.y, b.x))};
}

}  // namespace

int FacetBvh::nearestHit(vect origin, vect direction, float* distance) const {
  int best = -1;
  float bestDist = INFINITY;
  for (const Tri& t : always_) testTri(t, origin, direction, &best, &bestDist);
  if (!nodes4_) {
    if (distance) *distance = best >= 0 ? bestDist : 0.0f;
    return best;
  }

  const float dirLen = norm(direction);
  const float pad = kRelativeMargin * (norm(origin) + 2.0f * extent_);
  // A box at lower bound lb may hold a hit not farther than the best one
  // when !(lb > limit) (the margins cover the rounding of both distances).
  float limit = INFINITY;
  auto setLimit = [&] { limit = best < 0 ? INFINITY : bestDist * (1.0f + kRelativeMargin) + pad; };
  setLimit();

  // For each axis the side of a box the line enters by (the first or the
  // second half of a Node4, as an offset in floats), 1 / direction, and the
  // margin in ray parameter.
  const float o[3] = {origin.x, origin.y, origin.z};
  const float d[3] = {direction.x, direction.y, direction.z};
  __m128 org[3], inv[3], padInv[3];
  int nearOff[3], farOff[3];
  for (int a = 0; a < 3; ++a) {
    const float invA = 1.0f / d[a];
    org[a] = _mm_set1_ps(o[a]);
    inv[a] = _mm_set1_ps(invA);
    padInv[a] = _mm_set1_ps(pad * std::fabs(invA));
    nearOff[a] = invA >= 0 ? 4 * a : 12 + 4 * a;
    farOff[a] = invA >= 0 ? 12 + 4 * a : 4 * a;
  }
  const int nearX = nearOff[0], nearY = nearOff[1], nearZ = nearOff[2];
  const int farX = farOff[0], farY = farOff[1], farZ = farOff[2];
  const __m128 minusInf = _mm_set1_ps(-INFINITY), plusInf = _mm_set1_ps(INFINITY);
  const __m128 zero = _mm_setzero_ps(), len = _mm_set1_ps(dirLen);
  const V4 rayO{org[0], org[1], org[2]};
  const V4 rayD{_mm_set1_ps(d[0]), _mm_set1_ps(d[1]), _mm_set1_ps(d[2])};

  // testIntersection on the four lanes of a leaf, then the scan's rule on
  // those that hit.
  auto testLeaf = [&](int code) {
    // The leaf's records side by side, turned into lanes; the lanes past its
    // count (records of the next leaf) are dropped.
    const int first = code >> 2, count = (code & 3) + 1;
    const TriRecord* r = &tris_[(size_t)first];
    __m128 a0 = _mm_load_ps(r[0].p1nx), a1 = _mm_load_ps(r[1].p1nx), a2 = _mm_load_ps(r[2].p1nx),
           a3 = _mm_load_ps(r[3].p1nx);
    __m128 b0 = _mm_load_ps(r[0].p2ny), b1 = _mm_load_ps(r[1].p2ny), b2 = _mm_load_ps(r[2].p2ny),
           b3 = _mm_load_ps(r[3].p2ny);
    __m128 c0 = _mm_load_ps(r[0].p3nz), c1 = _mm_load_ps(r[1].p3nz), c2 = _mm_load_ps(r[2].p3nz),
           c3 = _mm_load_ps(r[3].p3nz);
    _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
    _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    const V4 p1{a0, a1, a2}, p2{b0, b1, b2}, p3{c0, c1, c2}, nrm{a3, b3, c3};
    const __m128 used = _mm_castsi128_ps(_mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(count)));
    // The facing vector, as testIntersection computes it.
    const V4 e1 = sub(p2, p1), facing = cross(e1, sub(p3, p1));
    const V4 toP1 = sub(p1, rayO);
    // Not behind (a NaN goes on, as in the function), and the front side.
    __m128 ok = _mm_and_ps(_mm_cmpnlt_ps(dot(toP1, rayD), zero), _mm_cmplt_ps(dot(facing, rayD), zero));
    ok = _mm_and_ps(ok, used);
    if (!_mm_movemask_ps(ok)) return;
    const __m128 t = _mm_div_ps(dot(toP1, nrm), dot(nrm, rayD));
    const V4 q{_mm_add_ps(rayO.x, _mm_mul_ps(t, rayD.x)), _mm_add_ps(rayO.y, _mm_mul_ps(t, rayD.y)),
               _mm_add_ps(rayO.z, _mm_mul_ps(t, rayD.z))};
    ok = _mm_and_ps(ok, _mm_cmpgt_ps(dot(cross(e1, sub(q, p1)), facing), zero));
    ok = _mm_and_ps(ok, _mm_cmpgt_ps(dot(cross(sub(p3, p2), sub(q, p2)), facing), zero));
    ok = _mm_and_ps(ok, _mm_cmpgt_ps(dot(cross(sub(p1, p3), sub(q, p3)), facing), zero));
    int hits = _mm_movemask_ps(ok);
    if (!hits) return;
    const V4 toQ = sub(q, rayO);
    alignas(16) float dist[4];
    _mm_store_ps(dist, _mm_sqrt_ps(dot(toQ, toQ)));
    for (int k = 0; k < 4; ++k) {
      if (!(hits >> k & 1)) continue;
      const int f = r[k].facet;
      if (best < 0 || dist[k] < bestDist || (dist[k] == bestDist && f < best)) {
        best = f;
        bestDist = dist[k];
      }
    }
    setLimit();
  };

  // Entries left for later: a child (as Node4::child gives it) and the lower
  // bound of its distance.
  struct Entry {
    int child;
    float lb;
  };
  Entry local[kLocalStack];
  std::vector<Entry> large;
  Entry* stack = local;
  if (stackSize_ > kLocalStack) {
    large.resize((size_t)stackSize_);
    stack = large.data();
  }
  int top = 0;
  int at = 0;  // the root
  for (;;) {
    if (at < 0) {
      testLeaf(~at);
    } else {
      // Four boxes at once, over the whole line, each widened by the margin;
      // a NaN lane value is dropped by max/min (they return their second
      // operand), so a box is never dropped by a NaN.
      const Node4& n = nodes4_[(size_t)at];
      const float* box = n.lo[0];
      auto enter = [&](int a, int offset) {
        return _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(_mm_load_ps(box + offset), org[a]), inv[a]), padInv[a]);
      };
      auto leave = [&](int a, int offset) {
        return _mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_load_ps(box + offset), org[a]), inv[a]), padInv[a]);
      };
      const __m128 t0 = _mm_max_ps(enter(2, nearZ), _mm_max_ps(enter(1, nearY), _mm_max_ps(enter(0, nearX), minusInf)));
      const __m128 t1 = _mm_min_ps(leave(2, farZ), _mm_min_ps(leave(1, farY), _mm_min_ps(leave(0, farX), plusInf)));
      // Lower bound of the distance: t0 ahead, -t1 behind, else 0.
      const __m128 ahead = _mm_max_ps(t0, zero), behind = _mm_max_ps(_mm_sub_ps(zero, t1), zero);
      const __m128 lbv = _mm_mul_ps(len, _mm_max_ps(ahead, behind));
      // Lanes used, met by the line and near enough: !(lb > limit), as at
      // the pop.
      int hitMask = n.lanes & _mm_movemask_ps(_mm_and_ps(_mm_cmple_ps(t0, t1),
                                                         _mm_cmpngt_ps(lbv, _mm_set1_ps(limit))));
      if (hitMask) {
        alignas(16) float lb[4];
        _mm_store_ps(lb, lbv);
        // The nearest child next, the others pushed farthest first.
        int k = __builtin_ctz((unsigned)hitMask);
        hitMask &= hitMask - 1;
        if (!hitMask) {
          at = n.child[k];
          continue;
        }
        const int base = top;
        Entry nearest{n.child[k], lb[k]};
        for (;;) {
          // Insert lane k into stack[base, top) kept in descending lb.
          k = __builtin_ctz((unsigned)hitMask);
          hitMask &= hitMask - 1;
          Entry e{n.child[k], lb[k]};
          if (e.lb < nearest.lb) std::swap(e, nearest);
          // What is left for later is fetched meanwhile.
          const char* later = e.child >= 0 ? (const char*)&nodes4_[(size_t)e.child]
                                           : (const char*)&tris_[(size_t)(~e.child >> 2)];
          _mm_prefetch(later, _MM_HINT_T0);
          _mm_prefetch(later + 64, _MM_HINT_T0);
          int j = top++;
          while (j > base && stack[j - 1].lb < e.lb) {
            stack[j] = stack[j - 1];
            --j;
          }
          stack[j] = e;
          if (!hitMask) break;
        }
        at = nearest.child;
        continue;
      }
    }
    // The next entry still worth a visit, if any.
    for (;;) {
      if (top == 0) {
        if (distance) *distance = best >= 0 ? bestDist : 0.0f;
        return best;
      }
      const Entry e = stack[--top];
      if (!(e.lb > limit)) {
        at = e.child;
        break;
      }
    }
  }
}

