/*
 * Builds shapes in memory for tests: each generator assembles vertex and triangle lists for
 * makeShape, which fills the facets and calls derive, and derive ends with rebind so that the
 * embedded shapeModel points at this object's vectors. After any change to the vectors, or a copy
 * of the object, derive or rebind must run again.
 */
#include "support/test_shapes.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace mt_test {

void testShape::rebind() {
  // facetPointers holds the address of each facet element, so it must be rebuilt whenever facets
  // is resized.
  facetPointers.resize(facets.size());
  for (size_t i = 0; i < facets.size(); i++) facetPointers[i] = &facets[i];
  shape.nbVertices = (int)vertices.size();
  shape.nbFacets = (int)facets.size();
  shape.vertexArray = vertices.data();
  shape.facetVertexArray = centres.data();
  shape.normArray = normals.data();
  shape.facetArray = facetPointers.data();
  shape.gravArray = grav.data();
  shape.gravMagArray = gravMag.data();
  shape.slopeArray = slope.data();
  shape.vnormArray = vnormals.empty() ? nullptr : vnormals.data();
  shape.vcolArray = vcols.empty() ? nullptr : vcols.data();
}

void testShape::derive() {
  size_t n = facets.size();
  centres.resize(n);
  normals.resize(n);
  grav.assign(n, vect{0, 0, 0});
  gravMag.assign(n, 0.0f);
  slope.assign(n, 0.0f);
  for (size_t i = 0; i < n; i++) {
    const int* v = facets[i].vertexIndices;
    vect p0 = vertices[v[0]], p1 = vertices[v[1]], p2 = vertices[v[2]];
    vect c = vectAdd(vectAdd(p0, p1), p2);
    centres[i] = vectDefine(c.x / 3, c.y / 3, c.z / 3);
    // The normal follows the winding: counter-clockwise seen from outside gives an outward normal.
    normals[i] = normalize(cross(vectSubtract(p1, p0), vectSubtract(p2, p0)));
    float a = norm(vectSubtract(p1, p0)), b = norm(vectSubtract(p2, p0)), cc = norm(vectSubtract(p2, p1));
    // Heron's formula with s the half perimeter: sides 3, 4 and 5 give s = 6 and area sqrt(6 * 3 *
    // 2 * 1) = 6.
    float s = (a + b + cc) * 0.5f;
    facets[i].facetArea = std::sqrt((s - a) * s * (s - b) * (s - cc));
  }
  vnormals.assign(vertices.size(), vect{0, 0, 0});
  for (size_t i = 0; i < n; i++) {
    const int* v = facets[i].vertexIndices;
    // Each facet adds its area-weighted normal to its three vertices, so larger facets count more;
    // a vertex in no facet stays zero and is not normalised.
    vect w = vectMult(normals[i], facets[i].facetArea);
    for (int k = 0; k < 3; k++) vnormals[v[k]] = vectAdd(vnormals[v[k]], w);
  }
  for (vect& vn : vnormals)
    if (norm(vn) > 0) vn = normalize(vn);
  if (vcols.size() != vertices.size()) vcols.assign(vertices.size(), vect{0, 0, 0});
  float minR = vertices.empty() ? 0.0f : norm(vertices[0]), maxR = minR;
  for (const vect& p : vertices) {
    minR = std::min(minR, norm(p));
    maxR = std::max(maxR, norm(p));
  }
  shape.boundingRadius = shape.maxElevation = maxR;
  shape.minElevation = minR;
  rebind();
}

double testShape::volume() const {
  double v = 0;
  for (const facet& f : facets) {
    vect a = vertices[f.vertexIndices[0]], b = vertices[f.vertexIndices[1]], c = vertices[f.vertexIndices[2]];
    // The signed volume of the tetrahedron from the origin to the facet; over a closed surface
    // wound outwards the sum is the enclosed volume, positive.
    v += dot(a, cross(b, c)) / 6.0;
  }
  return v;
}

testShape makeShape(const std::vector<vect>& vertices, const std::vector<std::array<int, 3>>& tris) {
  testShape s;
  s.vertices = vertices;
  s.facets.resize(tris.size());
  for (size_t i = 0; i < tris.size(); i++) {
    s.facets[i] = facet{};
    for (int j = 0; j < 3; j++) s.facets[i].vertexIndices[j] = tris[i][j];
    for (int j = 0; j < 3; j++) s.facets[i].neighbours[j] = -1;
  }
  s.derive();
  return s;
}

testShape icosphere(int levels, float r) {
  const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
  std::vector<vect> v = {{-1, t, 0}, {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                         {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
  std::vector<std::array<int, 3>> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                       {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                       {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                       {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  for (vect& p : v) p = vectMult(normalize(p), r);
  for (int l = 0; l < levels; l++) {
    std::map<std::pair<int, int>, int> mid;
    // The key orders the two indices so that both facets sharing an edge reuse one midpoint,
    // lifted back onto the radius r; one level turns 12 vertices and 20 facets into 42 (one per
    // each of the 30 edges) and 80.
    auto middle = [&](int a, int b) {
      auto key = std::make_pair(std::min(a, b), std::max(a, b));
      auto it = mid.find(key);
      if (it != mid.end()) return it->second;
      vect m = vectMult(normalize(vectAdd(v[a], v[b])), r);
      v.push_back(m);
      return mid[key] = (int)v.size() - 1;
    };
    std::vector<std::array<int, 3>> g;
    for (auto& tri : f) {
      int a = middle(tri[0], tri[1]), b = middle(tri[1], tri[2]), c = middle(tri[2], tri[0]);
      // Three corner triangles and the middle one, each keeping the parent's winding.
      g.push_back({tri[0], a, c});
      g.push_back({tri[1], b, a});
      g.push_back({tri[2], c, b});
      g.push_back({a, b, c});
    }
    f = g;
  }
  return makeShape(v, f);
}

testShape makeTriangles(const std::vector<std::array<vect, 3>>& tris) {
  std::vector<vect> v;
  std::vector<std::array<int, 3>> f;
  for (const auto& t : tris) {
    // b is the index of the triangle's first vertex: the second triangle uses 3, 4 and 5.
    int b = (int)v.size();
    v.insert(v.end(), t.begin(), t.end());
    f.push_back({b, b + 1, b + 2});
  }
  return makeShape(v, f);
}

void perturb(testShape& s, float amount) {
  for (size_t i = 0; i < s.vertices.size(); i++) {
    // The factor lies in [1 - amount, 1 + amount] and depends only on the vertex index, so runs
    // repeat.
    float k = 1.0f + amount * std::sin(12.9898f * (float)i + 78.233f);
    s.vertices[i] = vectMult(s.vertices[i], k);
  }
  s.derive();
}

testShape scatteredTriangles(int n) {
  std::vector<vect> v;
  std::vector<std::array<int, 3>> f;
  for (int i = 0; i < n; i++) {
    // Centres step 0.7 radians around a circle of radius 3, z cycling from 0 to 0.6 every seven
    // triangles; the corners are offset along different directions, so no triangle is degenerate.
    float a = 0.7f * (float)i, z = 0.1f * (float)(i % 7);
    vect c = vectDefine(3 * std::cos(a), 3 * std::sin(a), z);
    int b = (int)v.size();
    v.push_back(vectAdd(c, vectDefine(0.3f, 0, 0)));
    v.push_back(vectAdd(c, vectDefine(0, 0.3f, 0.05f)));
    v.push_back(vectAdd(c, vectDefine(0, 0, 0.3f)));
    f.push_back({b, b + 1, b + 2});
  }
  return makeShape(v, f);
}

}  // namespace mt_test
