// A bounding volume hierarchy over the facets of a shape, for ray queries
// that must give exactly what a scan of every facet with testIntersection
// gives: the facet whose hit point is nearest to the ray's origin, an equal
// distance keeping the lower facet index.
//
// How exactness is kept:
// - Each candidate facet is tested with testIntersection's own operations in
//   the same order (on four facets at once in SSE lanes, which round each
//   operation as the scalar code does; facets tested for every ray go
//   through the function itself), on copies of the same vertex and normal
//   values, and its distance is the same float norm(point - origin); the
//   winner is the smallest (distance, index) pair,
//   which is the scan's "strictly nearer replaces" rule.
// - testIntersection accepts a point of the facet's plane inside the facet
//   (its own edges decide), at any ray parameter: a point behind the ray's
//   origin counts when the facet's first vertex is not behind it. So the
//   whole line of the ray is tested against the boxes, not only its forward
//   half, and every box is widened by a margin that covers the rounding of
//   the hit point (1e-5 of the scene's size).
// - A box is passed over only when its nearest point along the line is
//   farther than the best hit by more than that margin, so equal distances
//   are always compared.
// - Facets with an infinite coordinate are kept apart and tested for every
//   ray; facets with a NaN value or a zero normal (a degenerate facet) never
//   hit and are left out.
//
// Layout: a binned surface-area binary tree (leaves of at most 4 facets),
// built over compact references (a facet's box and number) with threads over
// its subtrees, then collapsed into nodes of four children whose boxes are
// tested at once with SSE; the nearest child is visited first, the others
// left on a stack nearest last. Each leaf's facets are records side by side
// (one cache line each, in leaf order), turned into the four lanes of the
// test.
//
// Degenerate input: an empty shape gives an empty hierarchy (no hit);
// facets with vertex indices out of range are left out.
#pragma once

#include <memory>
#include <vector>

#include "geometry/shapes.h"
#include "geometry/vectors.h"

class FacetBvh {
 public:
  // Builds the hierarchy. Facet f has the vertices vertices[indices[3f]],
  // vertices[indices[3f + 1]], vertices[indices[3f + 2]] (in that order, as
  // testIntersection takes them) and the normal normals[f]. The values are
  // copied; the arrays may change afterwards without affecting the queries.
  void build(const vect* vertices, int nbVertices, const int* indices, const vect* normals,
             int nbFacets);

  // The same over a loaded shape: its vertexArray, the vertexIndices of its
  // facets and its normArray. A shape without arrays gives an empty hierarchy.
  void build(const shapeModel& shape);

  // The facet the ray meets nearest to origin (see above), or -1 when none;
  // *distance (when not null) receives norm(point - origin) of that hit.
  // Safe to call from several threads at once.
  int nearestHit(vect origin, vect direction, float* distance) const;

  int facetCount() const { return nbFacets_; }
  // Facets tested for every ray (see above).
  int alwaysTestedCount() const { return (int)always_.size(); }

 private:
  struct Node {
    float lo[3], hi[3];
    int first;  // leaf: first reference; inner: slot of the second child
    int count;  // leaf: number of references; inner: minus the references
                // below it (the first child follows)
  };
  struct Tri {
    vect p1, p2, p3, normal;
    int facet;
  };

  // Four children side by side, for testing their boxes at once (two cache
  // lines). Lane k is used when bit k of lanes is set; child[k] >= 0 is an
  // inner node (indexing nodes4_), child[k] < 0 a leaf: ~child[k] is
  // 4 first + count - 1, its facets being tris_[first, first + count).
  struct alignas(64) Node4 {
    float lo[3][4], hi[3][4];
    int child[4];
    int lanes;
  };
  // A facet as the leaves test it (one cache line): p1 and the normal's x,
  // p2 and its y, p3 and its z, the facet's number.
  struct alignas(64) TriRecord {
    float p1nx[4], p2ny[4], p3nz[4];
    int facet, unused[3];
  };

  struct Ref;
  struct Bounds;
  // What one build shares among its threads.
  struct Building {
    Node* nodes;    // the binary tree, by slot (see buildNode)
    Ref* refs;      // the references, reordered into leaf ranges
    Ref* scratch;   // room for the shared partitions, as long as refs
    TriRecord* tris;  // the leaves' facets, written as the leaves are made
    const vect* vertices;  // the facets' corners and normals (see build)
    const int* indices;
    const vect* normals;
  };
  struct Bins;
  // given: the range's bins when its parent's partition made them; pool:
  // two bins a level for the partitions of this thread's subtree.
  void buildNode(const Building& b, int slot, int begin, int end, int depth, const Bounds& box,
                 const Bounds& centres, const Bins* given, Bins* pool) const;
  struct Collapsed;
  struct Pending;
  static int collapse(const Node* nodes, int node, int depth, Collapsed& out,
                      std::vector<Pending>* pending);
  void testTri(const Tri& t, vect origin, vect direction, int* best, float* bestDist) const;

  std::unique_ptr<Node4[]> nodes4_;  // nodes4_[0] is the root when there are facets to box
  std::unique_ptr<TriRecord[]> tris_;  // in leaf order, then three empty ones
  std::vector<Tri> always_;    // tested for every ray
  float extent_ = 0;           // largest absolute coordinate of the boxed facets
  int stackSize_ = 0;          // entries a query's stack may hold at once
  int nbFacets_ = 0;
};
