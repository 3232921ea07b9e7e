// The demo mission's shape models (see demo_shape.h).
#include "demo/demo_shape.h"
#include "geometry/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace demo {

// Each entry acts twice: cometRadius sinks the surface within its angular radius, and cometAlbedo
// darkens it there, so editing one changes the mesh and the images together.
const Depression kDepressions[] = {
    {"Pit Anvo", 25.0, -160.0, 10.0, 0.12},    {"Basin Brelle", -15.0, 170.0, 16.0, 0.18},
    {"Pit Cadrin", 40.0, 30.0, 8.0, 0.08},     {"Hollow Dessa", -35.0, -20.0, 12.0, 0.10},
    {"Pit Ervane", 5.0, 95.0, 9.0, 0.09},      {"Pit Folmar", 60.0, -90.0, 7.0, 0.07},
};
// Counted from the array itself, so adding or removing an entry needs no other edit.
const int kDepressionCount = sizeof(kDepressions) / sizeof(kDepressions[0]);

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// ---- Relief on the unit sphere ----------------------------------------------
uint32_t hash(uint32_t a, uint32_t b, uint32_t c) {
  // Unsigned arithmetic wraps modulo 2^32, so the same inputs give the same bits on every
  // platform, which keeps the meshes identical from run to run.
  uint32_t h = a * 0x9e3779b9u ^ (b + 0x7f4a7c15u) * 0x85ebca6bu ^ (c + 0x165667b1u) * 0xc2b2ae35u;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  h *= 0x297a2d39u;
  return h ^ (h >> 15);
}

// The top 24 bits over 2^24 give a value in [0, 1): at most 16777215 / 16777216.
double uniform(uint32_t a, uint32_t b, uint32_t c) { return (hash(a, b, c) >> 8) / 16777216.0; }

// Relative relief: five octaves of 16 plane waves each, in directions and
// phases drawn from the seed, the amplitude halved as the frequency doubles.
// Smooth everywhere (no lattice shows in the shading).
struct Wave {
  double x, y, z, k, phase, amplitude;
};

std::vector<Wave> waves(uint32_t seed) {
  constexpr int kWaves = 16;
  constexpr double kPi = 3.14159265358979323846;
  std::vector<Wave> w;
  // A cosine of amplitude a has rms a/√2, so 16 uncorrelated waves of 0.35/√8 sum to an rms of
  // about 0.35 in the first octave.
  double freq = 3.0, amplitude = 0.35 / std::sqrt(kWaves / 2.0);
  for (uint32_t o = 0; o < 5; ++o) {
    for (uint32_t k = 0; k < kWaves; ++k) {
      // A uniform z in [-1, 1) with a uniform azimuth spreads directions evenly over the sphere;
      // the third hash input 3k, 3k+1, 3k+2 keeps each wave's three draws distinct.
      const double z = 2.0 * uniform(seed, o, 3 * k) - 1.0, phi = 2.0 * kPi * uniform(seed, o, 3 * k + 1);
      const double s = std::sqrt(1.0 - z * z);
      // With freq 3, 6, 12, 24, 48 over the octaves, k runs from 3π to 48π against a dot product
      // in [-1, 1].
      w.push_back({s * std::cos(phi), s * std::sin(phi), z, kPi * freq, 2.0 * kPi * uniform(seed, o, 3 * k + 2),
                   amplitude});
    }
    freq *= 2.0;
    amplitude *= 0.5;
  }
  return w;
}

double relief(const std::vector<Wave>& w, const Vec& d, double amplitude) {
  double sum = 0;
  for (const Wave& v : w) sum += v.amplitude * std::cos(v.k * (d[0] * v.x + d[1] * v.y + d[2] * v.z) + v.phase);
  return amplitude * sum;
}

// Built once, on the first call; each seed gives an independent pattern for the comet's shape, its
// albedo and the moonlet.
const std::vector<Wave>& cometWaves() {
  static const std::vector<Wave> w = waves(17u);
  return w;
}
const std::vector<Wave>& albedoWaves() {
  static const std::vector<Wave> w = waves(53u);
  return w;
}
const std::vector<Wave>& moonletWaves() {
  static const std::vector<Wave> w = waves(91u);
  return w;
}

// Distance from the origin (inside the ellipsoid) to its surface along d.
double ellipsoidExit(const Vec& d, const Vec& c, const Vec& r) {
  // Solves |(t d - c) / r|² = 1 as A t² + B t + C = 0. With the origin inside, C < 0, so the
  // larger root is the positive exit. Example: d = (1, 0, 0), c = 0, r = 0.32 gives A = 1/0.1024,
  // B = 0, t = 0.32.
  double A = 0, B = 0, C = -1;
  for (int i = 0; i < 3; ++i) {
    A += d[i] * d[i] / (r[i] * r[i]);
    B -= 2 * d[i] * c[i] / (r[i] * r[i]);
    C += c[i] * c[i] / (r[i] * r[i]);
  }
  return (-B + std::sqrt(B * B - 4 * A * C)) / (2 * A);
}

Vec direction(double lat, double lon) {
  return {std::cos(lat * kDeg) * std::cos(lon * kDeg), std::cos(lat * kDeg) * std::sin(lon * kDeg),
          std::sin(lat * kDeg)};
}

// Facets keep their order, so they stay outward only while radius gives a star-shaped body.
Mesh displaced(int n, double (*radius)(const Vec&)) {
  Mesh m = geodesicSphere(n);
  for (Vec& v : m.vertices) {
    const double r = radius(v);
    v = {v[0] * r, v[1] * r, v[2] * r};
  }
  return m;
}

}  // namespace

Mesh geodesicSphere(int n) {
  const double t = (1.0 + std::sqrt(5.0)) / 2.0;
  const Vec ico[12] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                       {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                            {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                            {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  Mesh m;
  // 10 n² + 2 vertices and 20 n² facets; for n = 100, 100 002 and 200 000.
  m.vertices.reserve(10 * static_cast<size_t>(n) * n + 2);
  m.facets.reserve(20 * static_cast<size_t>(n) * n);
  // A point k A + i B + j C of a face is keyed by its weights on the
  // icosahedron's vertices in vertex order, so a point on an edge shared by
  // two faces gets one key, and one position computed the same way.
  std::map<std::array<int, 6>, int> index;
  auto point = [&](const int f[3], int i, int j) {
    // Weights n-i-j, i and j on the face's corners, sorted by vertex index, with zero weights
    // dropped. For n = 2, the midpoint of edge 0-11 gets the key {0,1,11,1,-1,0} from both faces
    // that share that edge.
    std::array<std::pair<int, int>, 3> w{{{f[0], n - i - j}, {f[1], i}, {f[2], j}}};
    std::sort(w.begin(), w.end());
    std::array<int, 6> key{-1, 0, -1, 0, -1, 0};
    int used = 0;
    for (const auto& p : w)
      if (p.second > 0) {
        key[2 * used] = p.first;
        key[2 * used + 1] = p.second;
        ++used;
      }
    auto it = index.find(key);
    if (it != index.end()) return it->second;
    Vec p{0, 0, 0};
    for (int u = 0; u < used; ++u)
      for (int c = 0; c < 3; ++c) p[c] += key[2 * u + 1] * ico[key[2 * u]][c];
    // The position comes from the key alone, so a shared point has one vertex with one position.
    const double len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    m.vertices.push_back({p[0] / len, p[1] / len, p[2] / len});
    const int id = static_cast<int>(m.vertices.size()) - 1;
    index.emplace(key, id);
    return id;
  };
  for (const auto& f : faces)
    for (int i = 0; i < n; ++i)
      for (int j = 0; i + j < n; ++j) {
        // The upward triangle, then a downward one where it fits: n(n+1)/2 + n(n-1)/2 = n² per
        // face, in the face's own vertex order.
        m.facets.push_back({point(f, i, j), point(f, i + 1, j), point(f, i, j + 1)});
        if (i + j < n - 1) m.facets.push_back({point(f, i + 1, j), point(f, i + 1, j + 1), point(f, i, j + 1)});
      }
  return m;
}

double cometRadius(const Vec& d) {
  // Two overlapping ellipsoids, both holding the origin, joined smoothly.
  const double big = ellipsoidExit(d, {-1.0, 0.0, 0.0}, {1.2, 1.05, 0.95});
  const double small = ellipsoidExit(d, {0.95, 0.05, 0.0}, {1.0, 0.85, 0.8});
  // A smooth maximum of the two exits: where one is far larger it wins, and where they are equal r
  // is about 1.09 times either, which fills the neck.
  double r = std::pow(std::pow(big, 8.0) + std::pow(small, 8.0), 1.0 / 8.0);
  r *= 1.0 + relief(cometWaves(), d, 0.035);
  for (int k = 0; k < kDepressionCount; ++k) {
    const Depression& p = kDepressions[k];
    const Vec c = direction(p.lat, p.lon);
    // Clamped so rounding past ±1 cannot make acos return NaN.
    const double cosA = std::max(-1.0, std::min(1.0, d[0] * c[0] + d[1] * c[1] + d[2] * c[2]));
    // x is the angle from the centre in units of the depression's radius; x < 1 is inside.
    const double x = std::acos(cosA) / (p.radius * kDeg);
    // A bowl p.depth deep at the centre, shallowing to zero at the edge.
    if (x < 1.0) r -= p.depth * (1.0 - x * x);
    // A Gaussian in x, centred on the edge, 0.15 wide and 15% of the depth high; added everywhere,
    // but negligible far away.
    r += 0.15 * p.depth * std::exp(-((x - 1.0) / 0.15) * ((x - 1.0) / 0.15));  // raised rim
  }
  return r;
}

double moonletRadius(const Vec& d) {
  return ellipsoidExit(d, {0, 0, 0}, {0.32, 0.26, 0.22}) * (1.0 + relief(moonletWaves(), d, 0.06));
}

double cometAlbedo(const Vec& d) {
  double a = 1.0 + relief(albedoWaves(), d, 0.3);
  for (int k = 0; k < kDepressionCount; ++k) {
    const Depression& p = kDepressions[k];
    const Vec c = direction(p.lat, p.lon);
    const double cosA = std::max(-1.0, std::min(1.0, d[0] * c[0] + d[1] * c[1] + d[2] * c[2]));
    // Each depression containing d multiplies the brightness by 0.8, so overlapping ones compound.
    if (std::acos(cosA) < p.radius * kDeg) a *= 0.8;
  }
  return a;
}

// n = 100 gives 200 000 facets; n = 20 gives 8 000.
Mesh cometShape() { return displaced(100, cometRadius); }
Mesh moonletShape() { return displaced(20, moonletRadius); }

bool writeObj(const std::string& path, const Mesh& mesh, const std::string& comment, std::string* error) {
  AtomicFile file(path);
  // When the file cannot be opened, nothing is written and commit reports the failure.
  if (FILE* out = file.file()) {
    std::fprintf(out, "# %s\n", comment.c_str());
    for (const Vec& v : mesh.vertices) std::fprintf(out, "v %.6f %.6f %.6f\n", v[0], v[1], v[2]);
    // OBJ indices are 1-based.
    for (const auto& f : mesh.facets) std::fprintf(out, "f %d %d %d\n", f[0] + 1, f[1] + 1, f[2] + 1);
  }
  const bool ok = file.commit();
  // error is written only on failure.
  if (!ok) *error = "cannot write " + file.error();
  return ok;
}

}  // namespace demo
