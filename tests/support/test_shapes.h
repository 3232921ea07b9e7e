// Small shapes built in memory for tests: a tiled sphere, a
// perturbed copy, a set of scattered triangles.
#pragma once

#include <array>
#include <vector>

#include "geometry/shapes.h"

namespace mt_test {

// A shape record whose arrays live in this object (copy, then rebind()).
struct testShape {
  std::vector<vect> vertices, centres, normals, grav;
  std::vector<vect> vnormals, vcols;  // unit vertex normals; vertex colours (zero)
  std::vector<float> gravMag, slope;
  std::vector<facet> facets;
  std::vector<facet*> facetPointers;
  shapeModel shape{};

  // Points shape's arrays at this object's storage.
  void rebind();
  // Recomputes centres, normals, areas, vertex normals (area-weighted) and
  // the radii (bounding, smallest and largest vertex distance) from the
  // vertices.
  void derive();
  // Enclosed volume (divergence theorem), km^3.
  double volume() const;
};

testShape makeShape(const std::vector<vect>& vertices, const std::vector<std::array<int, 3>>& tris);
// An icosahedron subdivided `levels` times, projected on a sphere of radius r,
// facets facing outwards: 20 * 4^levels facets.
testShape icosphere(int levels, float r);
// Separate triangles (no shared vertices), facet i being tris[i].
testShape makeTriangles(const std::vector<std::array<vect, 3>>& tris);
// Moves every vertex radially by up to +-amount (relative), deterministically.
void perturb(testShape& s, float amount);
// n separate, non-degenerate triangles scattered around the origin.
testShape scatteredTriangles(int n);

}  // namespace mt_test
