#include "scene/object_gl.h"

#include <FL/gl.h>

#include <vector>

#include "geometry/parallel.h"
#include "scene/scene_globals.h"

void placeObject(const missionObject& o) {
  glTranslatef(o.position.x, o.position.y, o.position.z);
  glRotatef(o.angles.x, 1, 0, 0);
  glRotatef(o.angles.y, 0, 1, 0);
  glRotatef(o.angles.z, 0, 0, 1);
}

void drawShapeDepth(const shapeModel& s) {
  if (!isShapeLoaded(s)) return;
  static std::vector<GLuint> indices;
  indices.resize(3 * (size_t)s.nbFacets);
  std::vector<unsigned char> valid((size_t)s.nbFacets);
  parallelPieces((size_t)s.nbFacets, 65536, [&](size_t, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      const facet* f = s.facetArray[i];
      bool ok = true;
      for (int k = 0; k < 3; ++k) {
        const int v = f->vertexIndices[k];
        ok = ok && v >= 0 && v < s.nbVertices;
        indices[3 * i + k] = ok ? (GLuint)v : 0;
      }
      valid[i] = ok;
    }
  });
  // Facets with a bad index collapse onto vertex 0 (no area, no pixels).
  for (size_t i = 0; i < valid.size(); ++i)
    if (!valid[i]) indices[3 * i] = indices[3 * i + 1] = indices[3 * i + 2] = 0;
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(vect), s.vertexArray);
  glDrawElements(GL_TRIANGLES, (GLsizei)indices.size(), GL_UNSIGNED_INT, indices.data());
  glDisableClientState(GL_VERTEX_ARRAY);
}
