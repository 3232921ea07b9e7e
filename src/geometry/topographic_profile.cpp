// Topographic profile; see topographic_profile.h.
#include "geometry/topographic_profile.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "geometry/atomic_file.h"
#include "geometry/helpers.h"

shapeModel topographicProfile(shapeModel shape, const vect* points, vect direction) {
  if (!points || !isShapeLoaded(shape)) return shape;
  const vect p0 = points[0], p1 = points[1];
  const vect d = vectSubtract(p1, p0);
  const float l = norm(d);
  const vect n = cross(d, direction);

  // One row per kept piece: midpoint x, y, z and its position along D.
  std::vector<float> rows;
  rows.reserve(64);
  float length = 0;
  for (int f = 0; f < shape.nbFacets; ++f) {
    facet* fc = shape.facetArray[f];
    const int* vi = fc->vertexIndices;
    vect* cut = trianglePlaneIntersection(shape.vertexArray[vi[0]], shape.vertexArray[vi[1]],
                                          shape.vertexArray[vi[2]], p0, n);
    vect e0 = cut[0], e1 = cut[1];
    delete[] cut;
    if (vectEqual(e0, e1)) continue;
    if (!(angleV(direction, shape.normArray[f]) < 90)) continue;
    vect fromP0 = vectSubtract(e0, p0);
    if (!(dot(fromP0, d) > 0) || !(norm(fromP0) < l)) continue;
    fc->hasOutline = true;
    fc->outlineSegment[0] = vectMult(e0, 1.001f);
    fc->outlineSegment[1] = vectMult(e1, 1.001f);
    vect mid = vectDiv(vectAdd(e0, e1), 2);
    rows.insert(rows.end(), {mid.x, mid.y, mid.z, dot(vectSubtract(mid, p0), d)});
    length += norm(vectSubtract(e1, e0));
  }

  ++_outlineGeneration;
  int kept = (int)(rows.size() / 4);
  std::vector<float*> order((size_t)kept);
  for (int i = 0; i < kept; ++i) order[(size_t)i] = &rows[4 * (size_t)i];
  if (kept > 1) quicksort2df(order.data(), kept, 3);

  AtomicFile file(MT_TOPO_PROFILE_FILE, AtomicFile::kAppend);
  if (FILE* out = file.file()) {
    std::time_t now = std::time(nullptr);
    std::fprintf(out, "\n# %s# X Y Z\n", std::asctime(std::localtime(&now)));
    for (const float* r : order) std::fprintf(out, "%f %f %f\n", (double)r[0], (double)r[1], (double)r[2]);
  }
  commitOrReport(file);

  shape.topoDistance = norm(vectSubtract(p1, p0));
  shape.topoLength = length;
  return shape;
}
