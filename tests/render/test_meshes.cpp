/*
 * Builds small meshes in memory for tests. buildSphere and buildFacets produce vertex and triangle
 * lists, and buildMesh copies them into an OwnedShape with every neighbour set to -1. finish then
 * derives centres, normals and radii and points `shape` at the owned vectors. addGravity and
 * addSlopes attach per-facet arrays afterwards. Because `shape` holds raw pointers into the
 * vectors, resizing any of them after these calls leaves `shape` pointing at stale storage.
 */
#include "test_meshes.h"

#include <cmath>

namespace mt_test {

void OwnedShape::finish() {
  const int nf = (int)facets.size(), nv = (int)vertices.size();
  centres.assign(nf, vect{0, 0, 0});
  normals.assign(nf, vect{0, 0, 0});
  vnormals.assign(nv, vect{0, 0, 0});
  // Caller-supplied vertex colours survive only when there is exactly one per vertex; otherwise
  // they are reset to zero.
  if (vcols.size() != (size_t)nv) vcols.assign(nv, vect{0, 0, 0});
  pointers.resize(nf);
  // With no vertices, minR stays at 1e30 and maxR at 0.
  float maxR = 0, minR = 1e30f;
  for (const vect& v : vertices) {
    maxR = std::max(maxR, norm(v));
    minR = std::min(minR, norm(v));
  }
  for (int i = 0; i < nf; ++i) {
    facet& f = facets[i];
    // Facet addresses are stable only because facets is not resized after this point.
    pointers[i] = &f;
    vect a = vertices[f.vertexIndices[0]], b = vertices[f.vertexIndices[1]],
         c = vertices[f.vertexIndices[2]];
    centres[i] = vectDiv(vectAdd(vectAdd(a, b), c), 3.0f);
    // The cross product's length is twice the triangle's area. Summing it unnormalised into each
    // corner's vertex normal weights them by area.
    vect n = cross(vectSubtract(b, a), vectSubtract(c, a));
    f.facetArea = 0.5f * norm(n);
    // A degenerate facet gets a zero normal instead of a division by zero.
    normals[i] = norm(n) > 0 ? normalize(n) : vect{0, 0, 0};
    for (int k = 0; k < 3; ++k) vnormals[f.vertexIndices[k]] = vectAdd(vnormals[f.vertexIndices[k]], n);
  }
  for (vect& n : vnormals)
    if (norm(n) > 0) n = normalize(n);
  shape.nbVertices = nv;
  shape.nbFacets = nf;
  shape.vertexArray = vertices.data();
  shape.facetVertexArray = centres.data();
  shape.facetArray = pointers.data();
  shape.normArray = normals.data();
  shape.vnormArray = vnormals.data();
  shape.vcolArray = vcols.data();
  shape.boundingRadius = maxR;
  shape.maxElevation = maxR;
  shape.minElevation = minR;
  shape.graticuleRes = 30.0f;
  shape.selectedFacet = -1;
}

void OwnedShape::addGravity(const std::vector<float>& magnitudes) {
  gravMag = magnitudes;
  gravDir.assign(magnitudes.size(), vect{0, 0, -1});
  // Facets with a normal get gravity pointing inward; any extra magnitudes keep {0,0,-1}.
  for (size_t i = 0; i < gravDir.size() && i < normals.size(); ++i)
    gravDir[i] = vectMult(normals[i], -1);
  shape.gravMagArray = gravMag.data();
  shape.gravArray = gravDir.data();
}

void OwnedShape::addSlopes(const std::vector<float>& values) {
  slopes = values;
  shape.slopeArray = slopes.data();
}

void buildMesh(OwnedShape* out, const std::vector<vect>& vertices,
               const std::vector<std::array<int, 3>>& triangles) {
  out->vertices = vertices;
  out->facets.clear();
  out->facets.resize(triangles.size());
  for (size_t i = 0; i < triangles.size(); ++i) {
    for (int k = 0; k < 3; ++k) {
      out->facets[i].vertexIndices[k] = triangles[i][k];
      out->facets[i].neighbours[k] = -1;
    }
  }
  out->finish();
}

void buildSphere(OwnedShape* out, float r, int nLat, int nLon) {
  std::vector<vect> v;
  std::vector<std::array<int, 3>> t;
  v.push_back(vect{0, 0, r});
  for (int i = 1; i < nLat; ++i) {
    double th = M_PI * i / nLat;
    for (int j = 0; j < nLon; ++j) {
      double ph = 2 * M_PI * j / nLon;
      v.push_back(vect{(float)(r * std::sin(th) * std::cos(ph)), (float)(r * std::sin(th) * std::sin(ph)),
                       (float)(r * std::cos(th))});
    }
  }
  v.push_back(vect{0, 0, -r});
  const int south = (int)v.size() - 1;
  // j % nLon wraps the last column back to the first, e.g. with nLon 8, ring(2, 8) = 1 + 8 + 0 = 9
  // = ring(2, 0).
  auto ring = [&](int i, int j) { return 1 + (i - 1) * nLon + (j % nLon); };
  for (int j = 0; j < nLon; ++j) t.push_back({0, ring(1, j), ring(1, j + 1)});
  for (int i = 1; i < nLat - 1; ++i) {
    for (int j = 0; j < nLon; ++j) {
      t.push_back({ring(i, j), ring(i + 1, j), ring(i + 1, j + 1)});
      t.push_back({ring(i, j), ring(i + 1, j + 1), ring(i, j + 1)});
    }
  }
  // The reversed order keeps the south cap's winding outward.
  for (int j = 0; j < nLon; ++j) t.push_back({south, ring(nLat - 1, j + 1), ring(nLat - 1, j)});
  buildMesh(out, v, t);
}

void buildFacets(OwnedShape* out, const std::vector<std::array<vect, 3>>& tris) {
  std::vector<vect> v;
  std::vector<std::array<int, 3>> t;
  for (const auto& tri : tris) {
    // Each triangle gets three fresh vertices, so facet i uses vertices 3i to 3i+2.
    int base = (int)v.size();
    for (const vect& p : tri) v.push_back(p);
    t.push_back({base, base + 1, base + 2});
  }
  buildMesh(out, v, t);
}

}  // namespace mt_test
