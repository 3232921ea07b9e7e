// The demo mission's images (see demo_images.h).
#include "demo/demo_images.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/facet_bvh.h"
#include "geometry/parallel.h"
#include "geometry/vectors.h"
#include "spice/errors.h"
#include "spice/spice.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace demo {
namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

unsigned char byte(double v) { return static_cast<unsigned char>(std::max(0.0, std::min(255.0, v * 255.0 + 0.5))); }

bool writePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgb, std::string* error) {
  if (stbi_write_png(path.c_str(), w, h, 3, rgb.data(), 3 * w) != 0) return true;
  *error = "cannot write " + path;
  return false;
}

Vec direction(double lat, double lon) {
  return {std::cos(lat * kDeg) * std::cos(lon * kDeg), std::cos(lat * kDeg) * std::sin(lon * kDeg),
          std::sin(lat * kDeg)};
}

}  // namespace

bool writeGlobalMap(const std::string& path, int width, int height, std::string* error) {
  // Radius on a grid one pixel wider on each side, for the slopes.
  std::vector<double> r(static_cast<size_t>(width + 2) * (height + 2));
  auto at = [&](int col, int row) -> double& { return r[static_cast<size_t>(row + 1) * (width + 2) + col + 1]; };
  parallelPieces(static_cast<size_t>(height + 2), 8, [&](size_t, size_t begin, size_t end) {
    for (int row = static_cast<int>(begin) - 1; row < static_cast<int>(end) - 1; ++row)
      for (int col = -1; col <= width; ++col) {
        const double lat = std::max(-90.0, std::min(90.0, 90.0 - (row + 0.5) * 180.0 / height));
        at(col, row) = cometRadius(direction(lat, -180.0 + (col + 0.5) * 360.0 / width));
      }
  });
  // Colour ramp over the radius, 0.5 to 2.2 km: deep blue, teal, ochre, pale.
  const double stops[4][3] = {{0.10, 0.16, 0.38}, {0.15, 0.50, 0.52}, {0.78, 0.62, 0.30}, {0.95, 0.92, 0.85}};
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  parallelPieces(static_cast<size_t>(height), 8, [&](size_t, size_t begin, size_t end) {
  for (int row = static_cast<int>(begin); row < static_cast<int>(end); ++row)
    for (int col = 0; col < width; ++col) {
      const double lat = 90.0 - (row + 0.5) * 180.0 / height, lon = -180.0 + (col + 0.5) * 360.0 / width;
      const double f = std::max(0.0, std::min(0.999, (at(col, row) - 0.5) / 1.7)) * 3.0;
      const int k = static_cast<int>(f);
      const double u = f - k;
      // Light from the north-west on the slopes (km per pixel step).
      const double slope = (at(col - 1, row) - at(col + 1, row)) + (at(col, row - 1) - at(col, row + 1));
      const double shade = std::max(0.4, std::min(1.3, 1.0 + 40.0 * slope));
      const double albedo = cometAlbedo(direction(lat, lon));
      unsigned char* p = &rgb[(static_cast<size_t>(row) * width + col) * 3];
      for (int c = 0; c < 3; ++c) p[c] = byte((stops[k][c] * (1 - u) + stops[k + 1][c] * u) * shade * albedo);
    }
  });
  return writePng(path, width, height, rgb, error);
}

bool writeCameraImage(const std::string& path, const Mesh& comet, const char* utc, const char* cameraFrame,
                      double ifov, int size, std::string* error) {
  double et = 0, sc[3], sun[3], lt, camToBody[3][3];
  str2et_c(utc, &et);
  spkpos_c(kProbeName, et, kCometFrame, "NONE", kCometName, sc, &lt);
  spkpos_c("SUN", et, kCometFrame, "NONE", kCometName, sun, &lt);
  pxform_c(cameraFrame, kCometFrame, et, camToBody);
  if (failed_c()) {
    *error = std::string("geometry of ") + path + ": " + spice::longMessage();
    reset_c();
    return false;
  }
  const double sunLen = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
  const Vec s{sun[0] / sunLen, sun[1] / sunLen, sun[2] / sunLen};

  // Vertices, facets, facet normals and vertex normals (area-weighted).
  const int nv = static_cast<int>(comet.vertices.size()), nf = static_cast<int>(comet.facets.size());
  std::vector<vect> v(static_cast<size_t>(nv)), n(static_cast<size_t>(nf));
  std::vector<Vec> vn(static_cast<size_t>(nv), Vec{0, 0, 0});
  std::vector<int> idx(3 * static_cast<size_t>(nf));
  for (int i = 0; i < nv; ++i) {
    const Vec& p = comet.vertices[static_cast<size_t>(i)];
    v[static_cast<size_t>(i)] = {float(p[0]), float(p[1]), float(p[2])};
  }
  for (int f = 0; f < nf; ++f) {
    const auto& t = comet.facets[static_cast<size_t>(f)];
    const Vec &a = comet.vertices[t[0]], &b = comet.vertices[t[1]], &c = comet.vertices[t[2]];
    const Vec e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const Vec x{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const double len = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    n[static_cast<size_t>(f)] = {float(x[0] / len), float(x[1] / len), float(x[2] / len)};
    for (int k = 0; k < 3; ++k) {
      idx[3 * static_cast<size_t>(f) + k] = t[k];
      for (int c2 = 0; c2 < 3; ++c2) vn[t[k]][c2] += x[c2];
    }
  }
  FacetBvh bvh;
  bvh.build(v.data(), nv, idx.data(), n.data(), nf);

  std::vector<unsigned char> rgb(static_cast<size_t>(size) * size * 3, 0);
  const vect origin{float(sc[0]), float(sc[1]), float(sc[2])};
  parallelPieces(static_cast<size_t>(size), 8, [&](size_t, size_t begin, size_t end) {
  for (int row = static_cast<int>(begin); row < static_cast<int>(end); ++row)
    for (int col = 0; col < size; ++col) {
      const double dc[3] = {(size * 0.5 - row - 0.5) * ifov, (col + 0.5 - size * 0.5) * ifov, 1.0};
      Vec d{0, 0, 0};
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) d[i] += camToBody[i][k] * dc[k];
      const double dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      for (double& x : d) x /= dl;
      float dist = 0;
      const int f = bvh.nearestHit(origin, {float(d[0]), float(d[1]), float(d[2])}, &dist);
      if (f < 0) continue;
      const Vec p{sc[0] + d[0] * dist, sc[1] + d[1] * dist, sc[2] + d[2] * dist};
      // Normal interpolated over the facet from its vertex normals.
      const auto& t = comet.facets[static_cast<size_t>(f)];
      const Vec &a = comet.vertices[t[0]], &b = comet.vertices[t[1]], &c = comet.vertices[t[2]];
      auto area = [](const Vec& p0, const Vec& p1, const Vec& p2) {
        const Vec e1{p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]}, e2{p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        const Vec x{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        return std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
      };
      const double wa = area(p, b, c), wb = area(a, p, c), wc = area(a, b, p);
      Vec nn{0, 0, 0};
      for (int k = 0; k < 3; ++k) nn[k] = wa * vn[t[0]][k] + wb * vn[t[1]][k] + wc * vn[t[2]][k];
      const double nl = std::sqrt(nn[0] * nn[0] + nn[1] * nn[1] + nn[2] * nn[2]);
      const double mu0 = (nn[0] * s[0] + nn[1] * s[1] + nn[2] * s[2]) / nl;
      const double mu = -(nn[0] * d[0] + nn[1] * d[1] + nn[2] * d[2]) / nl;
      double I = 0;
      if (mu0 > 0 && mu > 0) I = 0.5 * mu0 + 1.0 * mu0 / (mu0 + mu);  // Lambert and Lommel-Seeliger
      const double pl = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
      I *= cometAlbedo({p[0] / pl, p[1] / pl, p[2] / pl});
      const unsigned char g = byte(std::pow(std::min(1.0, 0.75 * I), 0.8));
      unsigned char* px = &rgb[(static_cast<size_t>(row) * size + col) * 3];
      px[0] = px[1] = px[2] = g;
    }
  });
  return writePng(path, size, size, rgb, error);
}

}  // namespace demo
