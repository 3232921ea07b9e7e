// Writers of the five shape file formats, for tests and benchmarks: a mesh
// (vertices, 0-based triangles) written as a program that makes shape files
// would write it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/vectors.h"

namespace shape_files {

// A triangle mesh in the form every writer below takes.
struct mesh {
  std::vector<vect> vertices;
  std::vector<int> triangles;  // 3 per facet, 0-based
  // Read only by writePly, and only when not empty; it must then hold one entry per vertex.
  std::vector<vect> colours;   // optional, one per vertex, in [0, 1]
};

// Binary mode writes line ends and bytes unchanged; a file that cannot be opened is skipped
// silently, so the later load is what fails.
inline void writeText(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

inline void appendVertex(std::string& s, const char* prefix, vect v) {
  char line[128];
  // %.9g keeps nine significant digits, enough to read back exactly the same float.
  std::snprintf(line, sizeof line, "%s%.9g %.9g %.9g\n", prefix, v.x, v.y, v.z);
  s += line;
}

inline void appendTriangle(std::string& s, const char* prefix, int a, int b, int c) {
  char line[96];
  std::snprintf(line, sizeof line, "%s%d %d %d\n", prefix, a, b, c);
  s += line;
}

// ".shape"/".shp", or ".ver" (each facet preceded by a line "3").
inline void writeShape(const std::string& path, const mesh& m, bool ver = false) {
  std::string s;
  s.reserve(m.vertices.size() * 40 + m.triangles.size() * 10);
  // The header is the vertex count then the facet count, "4 4" for the tetrahedron; indices below
  // are written 1-based.
  s += std::to_string(m.vertices.size()) + " " + std::to_string(m.triangles.size() / 3) + "\n";
  for (vect v : m.vertices) appendVertex(s, "", v);
  for (size_t i = 0; i < m.triangles.size(); i += 3) {
    if (ver) s += "3\n";
    appendTriangle(s, "", m.triangles[i] + 1, m.triangles[i + 1] + 1, m.triangles[i + 2] + 1);
  }
  writeText(path, s);
}

inline void writeObj(const std::string& path, const mesh& m) {
  // One object named body; face indices are made 1-based as the format needs.
  std::string s = "# written by the tests\no body\n";
  s.reserve(m.vertices.size() * 40 + m.triangles.size() * 10);
  for (vect v : m.vertices) appendVertex(s, "v ", v);
  for (size_t i = 0; i < m.triangles.size(); i += 3)
    appendTriangle(s, "f ", m.triangles[i] + 1, m.triangles[i + 1] + 1, m.triangles[i + 2] + 1);
  writeText(path, s);
}

template <class T>
void put(std::string& s, T value, bool bigEndian = false) {
  char b[sizeof(T)];
  // Copies the value's bytes in host order; with bigEndian set their order is reversed before
  // appending.
  std::memcpy(b, &value, sizeof(T));
  if (bigEndian)
    for (size_t i = 0; i < sizeof(T) / 2; i++) std::swap(b[i], b[sizeof(T) - 1 - i]);
  s.append(b, sizeof(T));
}

inline void writeShb(const std::string& path, const mesh& m) {
  std::string s;
  // Counts as 32-bit integers, then each coordinate's raw bytes, then the indices left 0-based,
  // unlike the text formats.
  put<int32_t>(s, (int32_t)m.vertices.size());
  put<int32_t>(s, (int32_t)(m.triangles.size() / 3));
  for (vect v : m.vertices) put(s, v.x), put(s, v.y), put(s, v.z);
  for (int i : m.triangles) put<int32_t>(s, i);
  writeText(path, s);
}

enum class plyEncoding { binaryLittle, binaryBig, ascii };

// PLY with x, y, z (float), colours (uchar) when the mesh has them, and a
// face list of uchar count and int indices.
inline void writePly(const std::string& path, const mesh& m,
                     plyEncoding enc = plyEncoding::binaryLittle, const char* lineEnd = "\n") {
  // Colour properties are declared and written only when the mesh has colours.
  bool colour = !m.colours.empty();
  std::string s = std::string("ply") + lineEnd;
  s += std::string("format ") +
       (enc == plyEncoding::ascii ? "ascii" : enc == plyEncoding::binaryBig ? "binary_big_endian" : "binary_little_endian") +
       " 1.0" + lineEnd;
  s += "element vertex " + std::to_string(m.vertices.size()) + lineEnd;
  s += std::string("property float x") + lineEnd + "property float y" + lineEnd + "property float z" + lineEnd;
  if (colour)
    s += std::string("property uchar red") + lineEnd + "property uchar green" + lineEnd +
         "property uchar blue" + lineEnd;
  s += "element face " + std::to_string(m.triangles.size() / 3) + lineEnd;
  s += std::string("property list uchar int vertex_indices") + lineEnd + "end_header" + lineEnd;
  bool big = enc == plyEncoding::binaryBig;
  for (size_t i = 0; i < m.vertices.size(); i++) {
    vect v = m.vertices[i];
    if (enc == plyEncoding::ascii) {
      char line[160];
      std::snprintf(line, sizeof line, "%.9g %.9g %.9g", v.x, v.y, v.z);
      s += line;
      // Colours scale from [0, 1] to 0 to 255 with rounding: 0.5 gives 127.5 + 0.5, stored as 128.
      if (colour)
        s += " " + std::to_string((int)(m.colours[i].x * 255 + 0.5f)) + " " +
             std::to_string((int)(m.colours[i].y * 255 + 0.5f)) + " " +
             std::to_string((int)(m.colours[i].z * 255 + 0.5f));
      // ASCII body lines end with \n whatever lineEnd the header uses.
      s += "\n";
      continue;
    }
    // A binary vertex record: three coordinates, then three colour bytes when there are colours.
    put(s, v.x, big), put(s, v.y, big), put(s, v.z, big);
    if (colour)
      for (float c : {m.colours[i].x, m.colours[i].y, m.colours[i].z})
        put<uint8_t>(s, (uint8_t)(c * 255 + 0.5f));
  }
  for (size_t i = 0; i < m.triangles.size(); i += 3) {
    if (enc == plyEncoding::ascii) {
      s += "3 " + std::to_string(m.triangles[i]) + " " + std::to_string(m.triangles[i + 1]) + " " +
           std::to_string(m.triangles[i + 2]) + "\n";
      continue;
    }
    // Each face: a count byte of 3, then three 32-bit 0-based indices.
    put<uint8_t>(s, 3);
    for (int k = 0; k < 3; k++) put<int32_t>(s, m.triangles[i + k], big);
  }
  writeText(path, s);
}

// The regular tetrahedron of the examples.
inline mesh tetrahedron() {
  // Vertices, 0-based triangles, and no colours.
  return {{{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}}, {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2}, {}};
}

// A closed sphere of radius about r: each face of an icosahedron cut into
// n x n triangles (20 n^2 facets, 10 n^2 + 2 vertices), every vertex moved
// radially by a smooth bump of relative size `bump` (deterministic).
inline mesh geodesicSphere(int n, float r, float bump) {
  // The golden ratio; the twelve points below are an icosahedron's corners.
  const double t = (1 + std::sqrt(5.0)) / 2;
  const double ico[12][3] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                             {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                            {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                            {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                            {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  mesh m;
  std::unordered_map<uint64_t, int> index;
  // Reserved for 10 n^2 + 2 vertices and 20 n^2 facets of 3 indices each.
  index.reserve((size_t)10 * n * n + 2);
  m.vertices.reserve((size_t)10 * n * n + 2);
  m.triangles.reserve((size_t)60 * n * n);
  // The vertex of face f at weights (n - i - j, i, j) over its corners.
  auto vertexAt = [&](const int* c, int i, int j) {
    // The weights always add to n; a corner has one nonzero weight, an edge point two, an inner
    // point three.
    int w[3] = {n - i - j, i, j};
    std::pair<int, int> parts[3];
    int k = 0;
    for (int q = 0; q < 3; q++)
      if (w[q]) parts[k++] = {c[q], w[q]};
    for (int a = 1; a < k; a++)  // sort the (corner, weight) parts by corner
      for (int b = a; b > 0 && parts[b] < parts[b - 1]; b--) std::swap(parts[b], parts[b - 1]);
    // The key depends only on the sorted (corner, weight) pairs, so a point on an edge or corner
    // shared by two faces gets the same key from both and is created once.
    uint64_t key = (uint64_t)k;
    for (int q = 0; q < k; q++) key = key * 4096 * 4096 + (uint64_t)parts[q].first * 4096 + (uint64_t)parts[q].second;
    auto found = index.find(key);
    if (found != index.end()) return found->second;
    // The point on the flat face, then its direction u from the origin.
    double p[3];
    for (int a = 0; a < 3; a++)
      p[a] = (w[0] * ico[c[0]][a] + w[1] * ico[c[1]][a] + w[2] * ico[c[2]][a]) / n;
    double len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    double u[3] = {p[0] / len, p[1] / len, p[2] / len};
    // The sine and cosine product lies in [-1, 1], so the radius stays within r (1 - bump) to r (1
    // + bump).
    double radius = r * (1 + bump * std::sin(3 * u[0] + 1) * std::cos(2 * u[1]) * std::sin(4 * u[2] + 0.5));
    m.vertices.push_back({(float)(u[0] * radius), (float)(u[1] * radius), (float)(u[2] * radius)});
    int id = (int)m.vertices.size() - 1;
    index.emplace(key, id);
    return id;
  };
  for (const auto& face : faces) {
    // Each grid cell gives an upward triangle for every i + j < n and a downward one when i + j +
    // 2 <= n, n(n+1)/2 + n(n-1)/2 = n^2 per face; n = 2 gives 3 + 1 = 4.
    for (int i = 0; i < n; i++)
      for (int j = 0; i + j < n; j++) {
        int a = vertexAt(face, i, j), b = vertexAt(face, i + 1, j), c = vertexAt(face, i, j + 1);
        m.triangles.insert(m.triangles.end(), {a, b, c});
        if (i + j + 2 <= n) {
          int d = vertexAt(face, i + 1, j + 1);
          m.triangles.insert(m.triangles.end(), {b, d, c});
        }
      }
  }
  // Turn every facet outwards.
  for (size_t f = 0; f < m.triangles.size(); f += 3) {
    vect p0 = m.vertices[(size_t)m.triangles[f]], p1 = m.vertices[(size_t)m.triangles[f + 1]];
    vect p2 = m.vertices[(size_t)m.triangles[f + 2]];
    vect e1 = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z}, e2 = {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
    // The cross product of two edges, the facet's normal in corner order.
    vect c = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    // Dotted with three times the centroid; a negative result means the facet faces the origin,
    // and swapping two corners turns it outwards.
    if (c.x * (p0.x + p1.x + p2.x) + c.y * (p0.y + p1.y + p2.y) + c.z * (p0.z + p1.z + p2.z) < 0)
      std::swap(m.triangles[f + 1], m.triangles[f + 2]);
  }
  return m;
}

}  // namespace shape_files
