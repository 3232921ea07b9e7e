// Small shapes built in memory for the view's tests: the record's arrays are
// owned by std::vectors here, and `shape` views them.
#pragma once

#include <array>
#include <vector>

#include "geometry/shapes.h"

namespace mt_test {

struct OwnedShape {
  std::vector<vect> vertices, centres, normals, vnormals, vcols;
  std::vector<facet> facets;
  std::vector<facet*> pointers;
  std::vector<float> gravMag, slopes;
  std::vector<vect> gravDir;
  shapeModel shape{};

  OwnedShape() = default;
  OwnedShape(const OwnedShape&) = delete;
  OwnedShape& operator=(const OwnedShape&) = delete;

  // Derives centres, unit facet normals, unit vertex normals (area-weighted)
  // and radii from vertices and facets, and points `shape` at the arrays.
  void finish();
  // Adds gravity magnitudes/directions and slopes (one per facet).
  void addGravity(const std::vector<float>& magnitudes);
  void addSlopes(const std::vector<float>& values);
};

// A mesh from vertices and triangles (outward by their winding).
void buildMesh(OwnedShape* out, const std::vector<vect>& vertices,
               const std::vector<std::array<int, 3>>& triangles);
// A closed UV sphere of radius r centred at the origin, outward winding.
void buildSphere(OwnedShape* out, float r, int nLat, int nLon);
// Separate facets (no shared vertices): facet i is the triangle tris[i].
void buildFacets(OwnedShape* out, const std::vector<std::array<vect, 3>>& tris);

}  // namespace mt_test
