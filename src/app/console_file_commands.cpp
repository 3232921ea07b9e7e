/*
 * Reads and writes the small text files behind the cam, exportgrat, exportgrav and illum commands.
 * Writers print into an AtomicFile and return commitOrReport's verdict, while the camera reader
 * opens its file through openRegularFile with a size bound. exportGraticuleGrid casts one ray per
 * latitude and longitude step from a point near the origin, finds candidate facets through a
 * direction index built over the shifted shape, and tests the rays in parallel pieces. It then
 * writes one row of farthest-hit distances per latitude.
 */
#include "app/console_file_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "geometry/atomic_file.h"
#include "geometry/atomic_file.h"
#include "geometry/direction_index.h"
#include "geometry/helpers.h"
#include "geometry/parallel.h"

namespace {

// Every facet's three vertex indices must lie inside the vertex array before they are used to
// index it.
bool allIndicesValid(const shapeModel& s) {
  for (int i = 0; i < s.nbFacets; i++) {
    const int* v = s.facetArray[i]->vertexIndices;
    for (int k = 0; k < 3; k++)
      if (v[k] < 0 || v[k] >= s.nbVertices) return false;
  }
  return true;
}

// Checks that every array the ray test reads is present.
bool hasFacets(const shapeModel& s) {
  return s.nbFacets > 0 && s.facetArray && s.vertexArray && s.normArray && s.facetVertexArray;
}

}  // namespace

// ---- cam ------------------------------------------------------------------------

bool writeCameraFile(const char* path, vect p, vect a, vect u, float zoom) {
  // Nothing is printed when the AtomicFile has no file, and the result is left to commitOrReport.
  AtomicFile out(path);
  if (FILE* f = out.file()) {
    std::fprintf(f, "%f %f %f\n", p.x, p.y, p.z);
    std::fprintf(f, "%f %f %f\n", a.x, a.y, a.z);
    std::fprintf(f, "%f %f %f\n", u.x, u.y, u.z);
    // Position, aim point and up vector take a line each, then the zoom: the order readCameraFile
    // reads back.
    std::fprintf(f, "%f\n", zoom);
  }
  return commitOrReport(out);
}

bool readCameraFile(const char* path, vect* position, vect* aimPoint, vect* up, float* zoom) {
  FILE* f = openRegularFile(path, kTextFileMaxBytes, nullptr);
  if (!f) return false;
  float v[10];
  int n = 0;
  while (n < 10 && std::fscanf(f, "%f", &v[n]) == 1) n++;
  std::fclose(f);
  if (n < 10) return false;
  for (float x : v)
    if (!std::isfinite(x)) return false;
  *position = vect{v[0], v[1], v[2]};
  *aimPoint = vect{v[3], v[4], v[5]};
  *up = vect{v[6], v[7], v[8]};
  *zoom = v[9];
  return true;
}

// ---- exportgrat --------------------------------------------------------------------

vect gridDirection(float lat, float lon) {
  // Degrees are converted to radians before the spherical-to-Cartesian formula.
  const double la = (double)lat * 3.141592 / 180.0;
  const double lo = (double)lon * 3.141592 / 180.0;
  return vect{(float)(std::cos(la) * std::cos(lo)), (float)(std::cos(la) * std::sin(lo)),
              (float)std::sin(la)};
}

bool exportGraticuleGrid(const shapeModel& s, float step, float scale, const char* path) {
  if (!(step >= kMinGridStep)) return false;
  // The grid's angles, as the single-precision loops reach them.
  std::vector<float> lats, lons;
  // With step 10 the latitudes run 90, 80 … -90 (19 values) and the longitudes 0 … 360 (37, both
  // ends included), giving 703 rays.
  for (float lat = 90; lat >= -90; lat = lat - step) lats.push_back(lat);
  for (float lon = 0; lon <= 360; lon = lon + step) lons.push_back(lon);
  const size_t nLon = lons.size();
  const size_t nRays = lats.size() * nLon;

  // Rays start at o, not the origin, and the vertices are shifted by -o so that the index sees the
  // shape from the same point.
  const vect o = vect{0.001f, 0.001f, 0.001f};
  std::vector<float> dist(nRays, 0.0f);
  std::vector<char> found(nRays, 0);
  if (hasFacets(s) && allIndicesValid(s)) {
    // A hit lies inside the facet, so only facets whose cone seen from o can
    // hold the ray's direction are candidates: the direction index of the
    // shape moved by -o finds them, and the grid's own test decides.
    std::vector<vect> moved((size_t)s.nbVertices);
    for (int v = 0; v < s.nbVertices; v++) moved[(size_t)v] = vectSubtract(s.vertexArray[v], o);
    shapeModel seenFromO = s;
    seenFromO.vertexArray = moved.data();
    // The count passed to the index is capped at 2^30 to keep it in int range.
    const facetDirectionIndex index(seenFromO, (int)std::min<size_t>(nRays, 1 << 30));
    // Each ray writes only its own dist and found slots, so the pieces share nothing they change.
    parallelPieces(nRays, 16, [&](size_t, size_t begin, size_t end) {
      for (size_t r = begin; r < end; r++) {
        // r / nLon gives the latitude row and r % nLon the longitude column: r = 40 with nLon = 37
        // is row 1, column 3.
        const vect d = gridDirection(lats[r / nLon], lons[r % nLon]);
        // A ray from inside a concave body may leave it, enter again and leave
        // once more: the surface seen from outside is its last crossing.
        float farthest = 0;
        const int f = index.outermostFacetWhere(d, [&](int i) {
          const int* v = s.facetArray[i]->vertexIndices;
          const rayHit h = testIntersectionFromCentre(o, d, s.vertexArray[v[0]], s.vertexArray[v[1]],
                                                      s.vertexArray[v[2]], s.normArray[i]);
          // A miss returns -1 to the index's callback.
          if (h.hit != 1) return -1.0f;
          const float t = norm(h.point);
          if (t > farthest) farthest = t;
          return t;
        });
        // Rays that hit nothing stay unfound and are left out of their row, so a row can hold
        // fewer than nLon numbers.
        if (f >= 0) {
          dist[r] = farthest * scale;
          found[r] = 1;
        }
      }
    });
  }

  AtomicFile out(path);
  FILE* f = out.file();
  for (size_t i = 0; f && i < lats.size(); i++) {
    for (size_t j = 0; j < nLon; j++)
      if (found[i * nLon + j]) std::fprintf(f, "%.6f ", dist[i * nLon + j]);
    // Every latitude ends its line even when empty, so line i is still latitude row i.
    std::fprintf(f, "\n");
  }
  return commitOrReport(out);
}

// ---- exportgrav ------------------------------------------------------------------

bool exportGravityTable(const shapeModel& s, const char* path) {
  // Facet points and magnitudes are both needed. A shape with no facets gives an empty table.
  if (s.nbFacets > 0 && (!s.gravMagArray || !s.facetVertexArray)) return false;
  float R = 0;
  for (int i = 0; i < s.nbFacets; i++) {
    const float r = norm(s.facetVertexArray[i]);
    if (r > R) R = r;
  }
  // R is the largest distance of a facet point from the origin, and Rk adds 0.001 to it.
  const float Rk = (float)((double)R + 0.001);
  AtomicFile out(path);
  FILE* f = out.file();
  for (int i = 0; f && i < s.nbFacets; i++) {
    const sphVect c = vect2sph(s.facetVertexArray[i]);
    const float g = s.gravMagArray[i];
    const float gR = std::fabs(g) * Rk;
    // The columns are Rk × 1000, latitude, longitude, g, and |g| × Rk × 1000.
    std::fprintf(f, "%f %f %f %f %f\n", Rk * 1000.0f, c.lat, c.lon, g, gR * 1000.0f);
  }
  return commitOrReport(out);
}

// ---- illum ------------------------------------------------------------------------

bool exportShadowStates(const shapeModel& s, const char* path, int* shadowed) {
  *shadowed = 0;
  AtomicFile out(path);
  FILE* f = out.file();
  int k = 0;
  for (int i = 0; f && i < s.nbFacets; i++) {
    const int state = s.facetArray[i]->shadowState;
    std::fprintf(f, "%i\n", state);
    // Any state other than SHADOW_LIT counts as shadowed. The count is stored even when writing
    // fails.
    if (state != SHADOW_LIT) k++;
  }
  *shadowed = k;
  return commitOrReport(out);
}
