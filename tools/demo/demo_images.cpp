// The demo mission's images (see demo_images.h).
#include "demo/demo_images.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "geometry/facet_bvh.h"
#include "geometry/parallel.h"
#include "geometry/vectors.h"
#include "render/screenshot.h"
#include "spice/errors.h"
#include "spice/spice.h"

namespace demo {
namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Maps 0 to 1 onto 0 to 255, rounded and clamped at both ends: 0.5 gives 127.5 + 0.5 = 128, and
// anything above 1 gives 255.
unsigned char byte(double v) { return static_cast<unsigned char>(std::max(0.0, std::min(255.0, v * 255.0 + 0.5))); }

// Rows from the top, `channels` bytes a pixel (1 grey, 3 RGB).
bool writePng(const std::string& path, int w, int h, int channels, const std::vector<unsigned char>& pixels,
              std::string* error) {
  return writePngFile(path.c_str(), w, h, channels, pixels.data(), false, error);
}

// Unit vector from latitude and longitude in degrees: lat 0, lon 90 gives about (0, 1, 0), and lat
// 90 gives (0, 0, 1) for any longitude.
Vec direction(double lat, double lon) {
  return {std::cos(lat * kDeg) * std::cos(lon * kDeg), std::cos(lat * kDeg) * std::sin(lon * kDeg),
          std::sin(lat * kDeg)};
}

}  // namespace

bool writeGlobalMap(const std::string& path, int width, int height, std::string* error) {
  // Radius on a grid one pixel wider on each side, for the slopes.
  std::vector<double> r(static_cast<size_t>(width + 2) * (height + 2));
  auto at = [&](int col, int row) -> double& { return r[static_cast<size_t>(row + 1) * (width + 2) + col + 1]; };
  // Rows are split over the padded height; a piece from begin to end fills grid rows begin-1 to
  // end-2, so the pieces together cover rows -1 to height.
  parallelPieces(static_cast<size_t>(height + 2), 8, [&](size_t, size_t begin, size_t end) {
    for (int row = static_cast<int>(begin) - 1; row < static_cast<int>(end) - 1; ++row)
      for (int col = -1; col <= width; ++col) {
        // The border rows fall past the poles (row -1 gives 90.5), hence the clamp; border columns
        // need none, as cos and sin wrap longitudes past plus or minus 180.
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
      // Radius 0.5 to 2.2 km becomes 0 to 3, capped just below 3 so that stop k+1 exists: 1.35 km
      // gives 1.5, so k = 1 and u = 0.5, halfway from teal to ochre.
      const double f = std::max(0.0, std::min(0.999, (at(col, row) - 0.5) / 1.7)) * 3.0;
      const int k = static_cast<int>(f);
      const double u = f - k;
      // Light from the north-west on the slopes (km per pixel step).
      const double slope = (at(col - 1, row) - at(col + 1, row)) + (at(col, row - 1) - at(col, row + 1));
      // The slope value 0.005 gives 1.2; the clamp to 0.4 and 1.3 keeps steep slopes from going
      // black or washing out.
      const double shade = std::max(0.4, std::min(1.3, 1.0 + 40.0 * slope));
      const double albedo = cometAlbedo(direction(lat, lon));
      unsigned char* p = &rgb[(static_cast<size_t>(row) * width + col) * 3];
      for (int c = 0; c < 3; ++c) p[c] = byte((stops[k][c] * (1 - u) + stops[k + 1][c] * u) * shade * albedo);
    }
  });
  return writePng(path, width, height, 3, rgb, error);
}

bool writeCameraImage(const std::string& path, const std::vector<ImagedBody>& bodies, const char* utc,
                      const char* cameraFrame, double ifov, int width, int height, std::string* error) {
  // Nothing is written for an empty body list or a size of zero or less; the error names the path.
  if (bodies.empty() || width <= 0 || height <= 0) {
    *error = "nothing to image in " + path;
    return false;
  }
  // Everything in the frame of the first body, from its centre.
  const char* frame = bodies[0].fixedFrame;
  const char* centre = bodies[0].spiceName;
  double et = 0, sc[3], sun[3], lt, camToFrame[3][3];
  // All places are relative to the first body, in its fixed frame, without light-time correction;
  // the Sun only gives the light's direction. Errors from these calls are checked together after
  // the loop through failed_c.
  str2et_c(utc, &et);
  spkpos_c(kProbeName, et, frame, "NONE", centre, sc, &lt);
  spkpos_c("SUN", et, frame, "NONE", centre, sun, &lt);
  pxform_c(cameraFrame, frame, et, camToFrame);
  // Each body's place and turn: point in `frame` = turn x point + place.
  struct Pose {
    double place[3], turn[3][3];
  };
  std::vector<Pose> poses(bodies.size());
  // The loop stops at the first error, so later bodies keep no partial geometry.
  for (size_t b = 0; b < bodies.size() && !failed_c(); ++b) {
    spkpos_c(bodies[b].spiceName, et, frame, "NONE", centre, poses[b].place, &lt);
    pxform_c(bodies[b].fixedFrame, frame, et, poses[b].turn);
  }
  if (failed_c()) {
    *error = std::string("geometry of ") + path + ": " + spice::longMessage();
    // Clears the toolkit's error state so that later calls are not refused.
    reset_c();
    return false;
  }
  const double sunLen = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
  const Vec s{sun[0] / sunLen, sun[1] / sunLen, sun[2] / sunLen};

  // All bodies in one list of vertices (placed and turned) and facets;
  // vertex normals (area-weighted) and each facet's body.
  std::vector<Vec> pv;
  std::vector<std::array<int, 3>> tri;
  std::vector<int> owner;
  for (size_t b = 0; b < bodies.size(); ++b) {
    const Pose& q = poses[b];
    const int first = static_cast<int>(pv.size());
    for (const Vec& p : bodies[b].mesh->vertices) {
      Vec w{q.place[0], q.place[1], q.place[2]};
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) w[i] += q.turn[i][k] * p[k];
      pv.push_back(w);
    }
    for (const auto& t : bodies[b].mesh->facets) {
      // Indices are shifted by the vertex count before this body, so each facet points into the
      // merged vertex list.
      tri.push_back({t[0] + first, t[1] + first, t[2] + first});
      owner.push_back(static_cast<int>(b));
    }
  }
  const int nv = static_cast<int>(pv.size()), nf = static_cast<int>(tri.size());
  std::vector<vect> v(static_cast<size_t>(nv)), n(static_cast<size_t>(nf));
  std::vector<Vec> vn(static_cast<size_t>(nv), Vec{0, 0, 0});
  std::vector<int> idx(3 * static_cast<size_t>(nf));
  for (int i = 0; i < nv; ++i) {
    const Vec& p = pv[static_cast<size_t>(i)];
    v[static_cast<size_t>(i)] = {float(p[0]), float(p[1]), float(p[2])};
  }
  for (int f = 0; f < nf; ++f) {
    const auto& t = tri[static_cast<size_t>(f)];
    const Vec &a = pv[t[0]], &b = pv[t[1]], &c = pv[t[2]];
    const Vec e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    // The unnormalised cross product's length is twice the facet's area, so adding it to each
    // corner gives area-weighted vertex normals.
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

  std::vector<unsigned char> grey(static_cast<size_t>(width) * height, 0);
  const vect origin{float(sc[0]), float(sc[1]), float(sc[2])};
  parallelPieces(static_cast<size_t>(height), 8, [&](size_t, size_t begin, size_t end) {
  for (int row = static_cast<int>(begin); row < static_cast<int>(end); ++row)
    for (int col = 0; col < width; ++col) {
      // Direction in the camera frame, boresight along +z: rows above the centre give a positive
      // first component, columns right of it a positive second. With width 1024, column 512 gives
      // 0.5 * ifov.
      const double dc[3] = {(height * 0.5 - row - 0.5) * ifov, (col + 0.5 - width * 0.5) * ifov, 1.0};
      Vec d{0, 0, 0};
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) d[i] += camToFrame[i][k] * dc[k];
      const double dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      for (double& x : d) x /= dl;
      float dist = 0;
      const int f = bvh.nearestHit(origin, {float(d[0]), float(d[1]), float(d[2])}, &dist);
      // A ray that meets no facet leaves the pixel at 0, black.
      if (f < 0) continue;
      const Vec p{sc[0] + d[0] * dist, sc[1] + d[1] * dist, sc[2] + d[2] * dist};
      // Normal interpolated over the facet from its vertex normals.
      const auto& t = tri[static_cast<size_t>(f)];
      const Vec &a = pv[t[0]], &b = pv[t[1]], &c = pv[t[2]];
      auto area = [](const Vec& p0, const Vec& p1, const Vec& p2) {
        const Vec e1{p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]}, e2{p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        const Vec x{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        return std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
      };
      // Barycentric weights from the sub-triangles opposite each corner: at p = a, wa is the whole
      // area and wb = wc = 0, so the normal is a's.
      const double wa = area(p, b, c), wb = area(a, p, c), wc = area(a, b, p);
      Vec nn{0, 0, 0};
      for (int k = 0; k < 3; ++k) nn[k] = wa * vn[t[0]][k] + wb * vn[t[1]][k] + wc * vn[t[2]][k];
      const double nl = std::sqrt(nn[0] * nn[0] + nn[1] * nn[1] + nn[2] * nn[2]);
      const double mu0 = (nn[0] * s[0] + nn[1] * s[1] + nn[2] * s[2]) / nl;
      // The view ray points away from the camera, hence the minus sign: mu is the cosine of
      // emission and mu0 that of incidence.
      const double mu = -(nn[0] * d[0] + nn[1] * d[1] + nn[2] * d[2]) / nl;
      double I = 0;
      // Only points both lit and facing the camera get light; at mu0 = mu = 1 the two terms give
      // 0.5 + 0.5 = 1.
      if (mu0 > 0 && mu > 0) I = 0.5 * mu0 + 1.0 * mu0 / (mu0 + mu);  // Lambert and Lommel-Seeliger
      const ImagedBody& body = bodies[static_cast<size_t>(owner[static_cast<size_t>(f)])];
      if (body.albedo) {
        // The hit point in the body's own frame: turn^T (p - place).
        const Pose& q = poses[static_cast<size_t>(owner[static_cast<size_t>(f)])];
        Vec local{0, 0, 0};
        for (int i = 0; i < 3; ++i)
          for (int k = 0; k < 3; ++k) local[i] += q.turn[k][i] * (p[k] - q.place[k]);
        const double ll = std::sqrt(local[0] * local[0] + local[1] * local[1] + local[2] * local[2]);
        I *= body.albedo({local[0] / ll, local[1] / ll, local[2] / ll});
      }
      // Scaled by 0.75, clamped at 1, then raised to 0.8: I = 1 gives 0.75 ^ 0.8, about 0.794, so
      // the byte is 203.
      grey[static_cast<size_t>(row) * width + col] = byte(std::pow(std::min(1.0, 0.75 * I), 0.8));
    }
  });
  return writePng(path, width, height, 1, grey, error);
}

}  // namespace demo
