// make_shape: writes the shape model of a made-up two-lobed nucleus as an OBJ
// file, for a working directory that has no real data (scripts/run.sh).
//
//   make_shape OUT.obj [SUBDIVISIONS]
//
// The mesh is an icosahedron whose facets are split in four SUBDIVISIONS
// times (0 to 7, default 5: 20 x 4^5 = 20480 facets), with every vertex then
// moved along its direction to a radius that draws two lobes joined by a neck
// along X (2 km at the lobes' tips, 1.2 km at the neck) with a little relief.
// The body stays star-shaped about the origin, so the mesh is closed, every
// facet keeps its outward vertex order (counter-clockwise seen from outside)
// and none is degenerate. Lengths in km; vertices and facets 1-based, "v x y
// z" and "f i j k" lines. Exit status 0 on success, 1 with a message on bad
// arguments or when the file cannot be written.
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace {

struct point {
  double x, y, z;
};

point normalised(point p) {
  double n = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  return {p.x / n, p.y / n, p.z / n};
}

// Radius of the body in the unit direction d, km.
double radiusAlong(point d) {
  double lobes = 0.6 + 0.4 * d.x * d.x;  // 1 at the tips, 0.6 at the neck
  double lat = std::asin(d.z);
  double lon = std::atan2(d.y, d.x);
  double relief = 1.0 + 0.04 * std::sin(5.0 * lon) * std::cos(3.0 * lat);
  return 2.0 * lobes * relief;
}

struct mesh {
  std::vector<point> vertices;            // unit directions
  std::vector<std::array<int, 3>> facets; // 0-based, counter-clockwise from outside
};

mesh icosahedron() {
  const double t = (1.0 + std::sqrt(5.0)) / 2.0;
  mesh m;
  const point v[12] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                       {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  for (const point& p : v) m.vertices.push_back(normalised(p));
  m.facets = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
              {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
              {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  return m;
}

// Splits every facet in four through the midpoints of its edges, shared
// between neighbours, pushed out to the unit sphere.
void subdivide(mesh& m) {
  std::map<std::pair<int, int>, int> midpoints;
  auto midpoint = [&](int a, int b) {
    std::pair<int, int> key(std::min(a, b), std::max(a, b));
    auto it = midpoints.find(key);
    if (it != midpoints.end()) return it->second;
    const point& p = m.vertices[a];
    const point& q = m.vertices[b];
    m.vertices.push_back(normalised({(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2}));
    int index = static_cast<int>(m.vertices.size()) - 1;
    midpoints.emplace(key, index);
    return index;
  };
  std::vector<std::array<int, 3>> facets;
  facets.reserve(m.facets.size() * 4);
  for (const auto& f : m.facets) {
    int ab = midpoint(f[0], f[1]);
    int bc = midpoint(f[1], f[2]);
    int ca = midpoint(f[2], f[0]);
    facets.push_back({f[0], ab, ca});
    facets.push_back({f[1], bc, ab});
    facets.push_back({f[2], ca, bc});
    facets.push_back({ab, bc, ca});
  }
  m.facets.swap(facets);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: make_shape OUT.obj [SUBDIVISIONS 0..7, default 5]\n");
    return 1;
  }
  int subdivisions = 5;
  if (argc == 3) {
    char* end = nullptr;
    long n = std::strtol(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || n < 0 || n > 7) {
      std::fprintf(stderr, "make_shape: SUBDIVISIONS must be a whole number from 0 to 7, not \"%s\"\n",
                   argv[2]);
      return 1;
    }
    subdivisions = static_cast<int>(n);
  }

  mesh m = icosahedron();
  for (int i = 0; i < subdivisions; ++i) subdivide(m);

  FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::fprintf(stderr, "make_shape: cannot write %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  std::fprintf(out, "# two-lobed test nucleus made by make_shape, km\n");
  for (const point& d : m.vertices) {
    double r = radiusAlong(d);
    std::fprintf(out, "v %.6f %.6f %.6f\n", d.x * r, d.y * r, d.z * r);
  }
  for (const auto& f : m.facets) std::fprintf(out, "f %d %d %d\n", f[0] + 1, f[1] + 1, f[2] + 1);
  bool ok = std::ferror(out) == 0;
  if (std::fclose(out) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "make_shape: writing %s failed\n", argv[1]);
    return 1;
  }
  std::printf("make_shape: %s: %zu vertices, %zu facets\n", argv[1], m.vertices.size(),
              m.facets.size());
  return 0;
}
