// Bounding volume hierarchy over facets; see facet_bvh.h.
#include "geometry/facet_bvh.h"

#include <algorithm>
#include <cmath>
#include <limits>

// ---- Building ------------------------------------------------------------------

struct FacetBvh::Item {
  float lo[3], hi[3], centre[3];
  float scale;
  Tri tri;
};

namespace {

const int kLeafSize = 4;
// A facet whose margin scale exceeds this is tested for every ray instead.
const double kMaxScale = 1000.0;
// Relative size of the rounding margin (about 170 float ulps).
const float kRelativeMargin = 1e-5f;

double dotD(vect a, double x, double y, double z) { return (double)a.x * x + (double)a.y * y + (double)a.z * z; }

bool finite(vect v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool hasNaN(vect v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }

}  // namespace

void FacetBvh::build(const vect* vertices, int nbVertices, const int* indices, const vect* normals,
                     int nbFacets) {
  nodes_.clear();
  tris_.clear();
  always_.clear();
  extent_ = 0;
  nbFacets_ = nbFacets > 0 ? nbFacets : 0;
  std::vector<Item> items;
  items.reserve((size_t)nbFacets_);

  for (int f = 0; f < nbFacets_; ++f) {
    int i0 = indices[3 * f], i1 = indices[3 * f + 1], i2 = indices[3 * f + 2];
    if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= nbVertices || i1 >= nbVertices || i2 >= nbVertices)
      continue;
    Tri t{vertices[i0], vertices[i1], vertices[i2], normals[f], f};
    // NaN anywhere makes every product of the test NaN: never a hit.
    if (hasNaN(t.p1) || hasNaN(t.p2) || hasNaN(t.p3) || hasNaN(t.normal)) continue;
    if (!finite(t.p1) || !finite(t.p2) || !finite(t.p3) || !finite(t.normal)) {
      always_.push_back(t);
      continue;
    }
    // Corners of the cone's cut with the facet's plane: v * h / (v . n).
    double nx = t.normal.x, ny = t.normal.y, nz = t.normal.z;
    double h = dotD(t.p1, nx, ny, nz);
    const vect corners[3] = {t.p1, t.p2, t.p3};
    Item item;
    item.tri = t;
    bool bounded = h != 0;
    double scale = 1.0;
    for (int a = 0; a < 3; ++a) {
      item.lo[a] = std::numeric_limits<float>::max();
      item.hi[a] = -std::numeric_limits<float>::max();
    }
    for (int k = 0; k < 3 && bounded; ++k) {
      double s = dotD(corners[k], nx, ny, nz);
      if (!(s * h > 0)) {
        bounded = false;
        break;
      }
      double q = h / s;
      double c[3] = {corners[k].x * q, corners[k].y * q, corners[k].z * q};
      double v[3] = {corners[k].x, corners[k].y, corners[k].z};
      double len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
      scale = std::max(scale, len / std::fabs(h));
      for (int a = 0; a < 3; ++a) {
        double lo = std::min(c[a], v[a]), hi = std::max(c[a], v[a]);
        item.lo[a] = std::min(item.lo[a], (float)lo);
        item.hi[a] = std::max(item.hi[a], (float)hi);
        // Round outwards: the float box must hold the double one.
        if ((double)item.lo[a] > lo) item.lo[a] = std::nextafter(item.lo[a], -INFINITY);
        if ((double)item.hi[a] < hi) item.hi[a] = std::nextafter(item.hi[a], INFINITY);
      }
    }
    if (!bounded || !(scale <= kMaxScale)) {
      always_.push_back(t);
      continue;
    }
    item.scale = (float)scale;
    for (int a = 0; a < 3; ++a) {
      item.centre[a] = 0.5f * (item.lo[a] + item.hi[a]);
      extent_ = std::max(extent_, std::max(std::fabs(item.lo[a]), std::fabs(item.hi[a])));
    }
    items.push_back(item);
  }
  for (const Tri& t : always_) {
    for (vect v : {t.p1, t.p2, t.p3})
      if (finite(v)) extent_ = std::max({extent_, std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
  }

  if (!items.empty()) {
    nodes_.reserve(2 * items.size() / kLeafSize + 2);
    tris_.reserve(items.size());
    buildNode(items, 0, (int)items.size());
  }
}

// Median split on the longest axis of the centres; depth first, the first
// child right after its parent.
int FacetBvh::buildNode(std::vector<Item>& items, int begin, int end) {
  int index = (int)nodes_.size();
  nodes_.push_back(Node{});
  Node node;
  float clo[3], chi[3];
  for (int a = 0; a < 3; ++a) {
    node.lo[a] = clo[a] = std::numeric_limits<float>::max();
    node.hi[a] = chi[a] = -std::numeric_limits<float>::max();
  }
  node.scale = 1.0f;
  for (int i = begin; i < end; ++i) {
    const Item& it = items[(size_t)i];
    for (int a = 0; a < 3; ++a) {
      node.lo[a] = std::min(node.lo[a], it.lo[a]);
      node.hi[a] = std::max(node.hi[a], it.hi[a]);
      clo[a] = std::min(clo[a], it.centre[a]);
      chi[a] = std::max(chi[a], it.centre[a]);
    }
    node.scale = std::max(node.scale, it.scale);
  }
  if (end - begin <= kLeafSize) {
    node.first = (int)tris_.size();
    node.count = end - begin;
    for (int i = begin; i < end; ++i) tris_.push_back(items[(size_t)i].tri);
    nodes_[(size_t)index] = node;
    return index;
  }
  int axis = 0;
  for (int a = 1; a < 3; ++a)
    if (chi[a] - clo[a] > chi[axis] - clo[axis]) axis = a;
  int mid = begin + (end - begin) / 2;
  std::nth_element(items.begin() + begin, items.begin() + mid, items.begin() + end,
                   [axis](const Item& x, const Item& y) {
                     if (x.centre[axis] != y.centre[axis]) return x.centre[axis] < y.centre[axis];
                     return x.tri.facet < y.tri.facet;
                   });
  buildNode(items, begin, mid);
  node.first = buildNode(items, mid, end);
  node.count = 0;
  nodes_[(size_t)index] = node;
  return index;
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

// The parameter range [tmin, tmax] of the whole line origin + t direction
// inside the box widened by pad; false when the line misses it.
inline bool lineBox(const float o[3], const float d[3], const float inv[3], const float lo[3],
                    const float hi[3], float pad, float* tmin, float* tmax) {
  float t0 = -INFINITY, t1 = INFINITY;
  for (int a = 0; a < 3; ++a) {
    float l = lo[a] - pad, h = hi[a] + pad;
    if (d[a] == 0.0f) {
      if (o[a] < l || o[a] > h) return false;
      continue;
    }
    float ta = (l - o[a]) * inv[a], tb = (h - o[a]) * inv[a];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
  }
  if (t0 > t1) return false;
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

  if (!nodes_.empty()) {
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    const float inv[3] = {1.0f / d[0], 1.0f / d[1], 1.0f / d[2]};
    const float dirLen = norm(direction);
    const float tolBase = kRelativeMargin * (norm(origin) + 2.0f * extent_);
    // Whether a box at lower bound lb (widened by pad) may hold a hit that
    // is not farther than the best one.
    auto worthVisiting = [&](float lb, float pad) {
      return best < 0 || !(lb > bestDist * (1.0f + kRelativeMargin) + pad);
    };

    struct Entry { int node; float lb, pad; };
    Entry stack[128];
    int top = 0;
    float tmin, tmax;
    const Node& root = nodes_[0];
    float rootPad = tolBase * root.scale;
    if (lineBox(o, d, inv, root.lo, root.hi, rootPad, &tmin, &tmax))
      stack[top++] = {0, lowerBound(tmin, tmax, dirLen), rootPad};
    while (top > 0) {
      Entry e = stack[--top];
      if (!worthVisiting(e.lb, e.pad)) continue;
      const Node& n = nodes_[(size_t)e.node];
      if (n.count > 0) {
        for (int i = 0; i < n.count; ++i)
          testTri(tris_[(size_t)(n.first + i)], origin, direction, &best, &bestDist);
        continue;
      }
      Entry child[2];
      int nc = 0;
      for (int c : {e.node + 1, n.first}) {
        const Node& cn = nodes_[(size_t)c];
        float pad = tolBase * cn.scale;
        if (lineBox(o, d, inv, cn.lo, cn.hi, pad, &tmin, &tmax)) {
          float lb = lowerBound(tmin, tmax, dirLen);
          if (worthVisiting(lb, pad)) child[nc++] = {c, lb, pad};
        }
      }
      if (nc == 2 && child[0].lb < child[1].lb) std::swap(child[0], child[1]);
      for (int i = 0; i < nc && top < 128; ++i) stack[top++] = child[i];
    }
  }
  if (distance) *distance = best >= 0 ? bestDist : 0.0f;
  return best;
}
