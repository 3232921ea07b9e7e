/*
 * Turns a loaded shape in place: one rotation matrix is built from axis and angle, then applied in
 * parallel pieces, first to the vertices and then to each facet's centre, normal and graticule
 * segments.
 */
#include "geometry/shape_rotation.h"

#include <cmath>

#include "geometry/parallel.h"

void rotateShape(shapeModel* shape, vect axis, float angle) {
  if (!shape || !isShapeLoaded(*shape)) return;
  double a = (double)angle * 3.141592 / 180.0;
  float s = (float)std::sin(a), c = (float)std::cos(a);
  float k = 1 - c;
  float x = axis.x, y = axis.y, z = axis.z;
  // Axis-angle matrix with k = 1 - cos; it stays a pure rotation only when axis is a unit vector.
  const float M[3][3] = {{x * x * k + c, x * y * k - z * s, x * z * k + y * s},
                         {x * y * k + z * s, y * y * k + c, y * z * k - x * s},
                         {x * z * k - y * s, y * z * k + x * s, z * z * k + c}};
  parallelPieces((size_t)shape->nbVertices, 1 << 16, [&](size_t, size_t b, size_t e) {
    for (size_t i = b; i < e; i++) shape->vertexArray[i] = rotateVec(shape->vertexArray[i], M);
  });
  parallelPieces((size_t)shape->nbFacets, 1 << 14, [&](size_t, size_t b, size_t e) {
    for (size_t i = b; i < e; i++) {
      shape->facetVertexArray[i] = rotateVec(shape->facetVertexArray[i], M);
      shape->normArray[i] = rotateVec(shape->normArray[i], M);
      facet* f = shape->facetArray[i];
      if (f->hasParallel)
        for (vect& v : f->parallelSegment) v = rotateVec(v, M);
      if (f->hasMeridian)
        for (vect& v : f->meridianSegment) v = rotateVec(v, M);
    }
  });
  // Signals that data cached from this shape's geometry is stale.
  ++_shapeGeneration;
}
