/*
 * Turns each vertex of a shape into latitude and longitude in degrees and writes one pair per
 * vertex into a freshly allocated latLonArray. Vertices are processed in parallel pieces of 65536,
 * and each piece writes only its own rows.
 */
#include "geometry/map_coordinates.h"

#include <cmath>
#include <cstdlib>

#include "geometry/parallel.h"

namespace {

// Single-precision radians to degrees: (r * 180 in float) / 3.141592 in double.
inline float degrees(float radians) { return (float)((double)(radians * 180.0f) / 3.141592); }

}  // namespace

void buildMap(shapeModel* shape) {
  if (!shape) return;
  std::free(shape->latLonArray);
  int n = shape->nbVertices > 0 ? shape->nbVertices : 0;
  // At least one pair is allocated, so a shape without vertices still gets a non-null array.
  shape->latLonArray = (float(*)[2])std::malloc(sizeof(float[2]) * (size_t)(n ? n : 1));
  if (!shape->latLonArray || !shape->vertexArray) return;
  parallelPieces((size_t)n, 1 << 16, [&](size_t, size_t b, size_t e) {
    for (size_t i = b; i < e; i++) {
      vect v = shape->vertexArray[i];
      float rho2 = v.x * v.x + v.y * v.y;
      float rho = std::sqrt(rho2);
      float lon = 0;
      if (rho2 != 0) {
        lon = degrees(std::acos(v.x / rho));
        if (v.y < 0) lon = -lon;
      }
      shape->latLonArray[i][0] = degrees(std::atan(v.z / rho));
      shape->latLonArray[i][1] = lon;
    }
  });
}
