#include "scene/object_gl.h"

#include <FL/gl.h>

#include <cmath>
#include <vector>

#include "geometry/parallel.h"
#include "scene/scene_globals.h"

void placeObject(const missionObject& o) {
  glTranslatef(o.position.x, o.position.y, o.position.z);
  glRotatef(o.angles.x, 1, 0, 0);
  glRotatef(o.angles.y, 0, 1, 0);
  glRotatef(o.angles.z, 0, 0, 1);
}

namespace {

// backFacesHidden, with the eye of the matrices when true.
bool hiddenFrom(const shapeModel& s, viewEye* eye) {
  if (!s.isClosed || s.nbFacets <= 0 || !(s.boundingRadius >= 0)) return false;
  GLdouble m[16], p[16];  // column-major: element (row i, column j) at [4 j + i]
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  glGetDoublev(GL_PROJECTION_MATRIX, p);
  // The modelview keeps handedness (a mirror would swap front and back).
  const double det = m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
                     m[8] * (m[1] * m[6] - m[5] * m[2]);
  if (!(det > 0)) return false;
  // Upright projections only: x and y scaled up the right way, no shear
  // between them, w either -z (perspective) or a positive constant.
  if (!(p[0] > 0 && p[5] > 0 && p[4] == 0 && p[1] == 0 && p[3] == 0 && p[7] == 0)) return false;
  const bool perspective = p[11] == -1 && p[15] == 0;
  const bool orthographic = p[11] == 0 && p[15] > 0;
  if (!perspective && !orthographic) return false;
  // The near plane in the shape's frame: rows 2 + 3 of projection x modelview.
  double q[4];
  for (int j = 0; j < 4; ++j) {
    q[j] = 0;
    for (int k = 0; k < 4; ++k) q[j] += (p[4 * k + 2] + p[4 * k + 3]) * m[4 * j + k];
  }
  const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
  // The sphere, a hundredth larger, on the inner side of the plane.
  if (!(std::isfinite(length) && length > 0 && q[3] > 1.01 * s.boundingRadius * length)) return false;
  // The eye: the inverse of the modelview's linear part A applied to the
  // eye's origin less the translation (perspective), or to +z (orthographic).
  const double a[3][3] = {{m[0], m[4], m[8]}, {m[1], m[5], m[9]}, {m[2], m[6], m[10]}};
  double inv[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      inv[j][i] = (a[(i + 1) % 3][(j + 1) % 3] * a[(i + 2) % 3][(j + 2) % 3] -
                   a[(i + 1) % 3][(j + 2) % 3] * a[(i + 2) % 3][(j + 1) % 3]) /
                  det;
  double v[3];
  const double t[3] = {m[12], m[13], m[14]};
  for (int i = 0; i < 3; ++i)
    v[i] = perspective ? -(inv[i][0] * t[0] + inv[i][1] * t[1] + inv[i][2] * t[2]) : inv[i][2];
  if (!perspective) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (double& x : v) x /= l;
  }
  eye->perspective = perspective;
  eye->at = vect{(float)v[0], (float)v[1], (float)v[2]};
  return std::isfinite(eye->at.x) && std::isfinite(eye->at.y) && std::isfinite(eye->at.z);
}

}  // namespace

bool backFacesHidden(const shapeModel& s) {
  viewEye eye;
  return hiddenFrom(s, &eye);
}

backFaceCulling::backFaceCulling(const shapeModel& s, bool allowed) {
  // In the body: eye_ is initialised after on_, and would lose the eye.
  on_ = allowed && hiddenFrom(s, &eye_);
  if (!on_) return;
  wasEnabled_ = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
  GLint v = 0;
  glGetIntegerv(GL_CULL_FACE_MODE, &v);
  cullFace_ = v;
  glGetIntegerv(GL_FRONT_FACE, &v);
  frontFace_ = v;
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
}

backFaceCulling::~backFaceCulling() {
  if (!on_) return;
  glFrontFace((GLenum)frontFace_);
  glCullFace((GLenum)cullFace_);
  if (!wasEnabled_) glDisable(GL_CULL_FACE);
}

namespace {

// The depth pass's indices of one shape, with what they were made from.
struct keptIndices {
  facet** facets = nullptr;
  const vect* vertices = nullptr;
  int nbFacets = -1, nbVertices = -1;
  unsigned long shapeGeneration = 0;
  std::vector<GLuint> indices;
};
const int kKeptIndices = 8;  // more than the mission objects
keptIndices kept[kKeptIndices];
int nextKept = 0;

// The indices of the shape's facets (3 per facet), made when not kept.
const std::vector<GLuint>& indicesOf(const shapeModel& s) {
  for (keptIndices& k : kept)
    if (k.facets == s.facetArray && k.vertices == s.vertexArray && k.nbFacets == s.nbFacets &&
        k.nbVertices == s.nbVertices && k.shapeGeneration == _shapeGeneration)
      return k.indices;
  keptIndices& k = kept[nextKept];
  nextKept = (nextKept + 1) % kKeptIndices;
  k.facets = nullptr;  // not valid until filled
  std::vector<GLuint>& indices = k.indices;
  indices.resize(3 * (size_t)s.nbFacets);
  parallelPieces((size_t)s.nbFacets, 65536, [&](size_t, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      const facet* f = s.facetArray[i];
      bool ok = true;
      for (int c = 0; c < 3; ++c) {
        const int v = f->vertexIndices[c];
        ok = ok && v >= 0 && v < s.nbVertices;
      }
      // Facets with a bad index collapse onto vertex 0 (no area, no pixels).
      for (int c = 0; c < 3; ++c) indices[3 * i + c] = ok ? (GLuint)f->vertexIndices[c] : 0;
    }
  });
  k.facets = s.facetArray;
  k.vertices = s.vertexArray;
  k.nbFacets = s.nbFacets;
  k.nbVertices = s.nbVertices;
  k.shapeGeneration = _shapeGeneration;
  return indices;
}

}  // namespace

namespace {

// The window position of every vertex of the shape in the view (x, y per
// vertex, as projectPoint gives them, through the product of the view's
// matrices), NaN where the GL's clip-space w is not positive or the
// position lies too far off to trust.
void windowPositions(const shapeModel& s, const glView& view, std::vector<float>* xy) {
  double m[16];  // projection x modelview, column-major
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += view.projection[4 * k + i] * view.modelview[4 * j + k];
      m[4 * j + i] = sum;
    }
  const double halfW = 0.5 * view.viewport[2], halfH = 0.5 * view.viewport[3];
  const double x0 = view.viewport[0] + halfW, y0 = view.viewport[1] + halfH;
  const float kFar = 1e7f;  // pixels
  xy->resize(2 * (size_t)s.nbVertices);
  float* out = xy->data();
  parallelPieces((size_t)s.nbVertices, 65536, [&](size_t, size_t begin, size_t end) {
    for (size_t v = begin; v < end; ++v) {
      const vect p = s.vertexArray[v];
      const double w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
      const double x = (m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / w * halfW + x0;
      const double y = (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / w * halfH + y0;
      const bool ok = w > 0 && std::fabs(x) < kFar && std::fabs(y) < kFar;
      out[2 * v] = ok ? (float)x : NAN;
      out[2 * v + 1] = ok ? (float)y : NAN;
    }
  });
}

}  // namespace

bool pixelCentreView(glView* view) {
  GLint modes[2] = {0, 0};
  glGetIntegerv(GL_POLYGON_MODE, modes);
  if (modes[0] != GL_FILL || modes[1] != GL_FILL || glIsEnabled(GL_POLYGON_SMOOTH)) return false;
  GLint sampleBuffers = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
  if (sampleBuffers > 0 && glIsEnabled(GL_MULTISAMPLE)) return false;
  *view = currentGlView();
  return true;
}

void drawnCorners(const shapeModel& s, const viewEye* eye, const glView* view,
                  const GLuint* corners, std::vector<GLuint>* out) {
  const size_t n = (size_t)s.nbFacets, piece = 65536;
  static std::vector<float> xy;  // the GL's thread only
  if (view) windowPositions(s, *view, &xy);
  // The facets' vertices from the kept indices (bad facets collapsed onto
  // vertex 0, no area) rather than from the facet records.
  const GLuint* vertices = corners ? corners : view ? indicesOf(s).data() : nullptr;
  std::vector<size_t> counts(pieceCount(n, piece) + 1, 0);
  std::vector<unsigned char> keep(n);
  parallelPieces(n, piece, [&](size_t p, size_t begin, size_t end) {
    size_t count = 0;
    for (size_t i = begin; i < end; ++i) {
      bool k = !eye || mayFaceEye(*eye, s.normArray[i], s.facetVertexArray[i]);
      if (k && view) {
        const GLuint* v = vertices + 3 * i;
        k = mayCoverPixel(&xy[2 * (size_t)v[0]], &xy[2 * (size_t)v[1]], &xy[2 * (size_t)v[2]],
                          view->viewport);
      }
      keep[i] = k;
      count += k;
    }
    counts[p + 1] = count;
  });
  for (size_t p = 1; p < counts.size(); ++p) counts[p] += counts[p - 1];
  out->resize(3 * counts.back());
  parallelPieces(n, piece, [&](size_t p, size_t begin, size_t end) {
    GLuint* o = out->data() + 3 * counts[p];
    for (size_t i = begin; i < end; ++i)
      if (keep[i]) {
        const GLuint* c = corners ? corners + 3 * i : nullptr;
        for (int k = 0; k < 3; ++k) *o++ = c ? c[k] : (GLuint)(3 * i + (size_t)k);
      }
  });
}

void drawShapeDepth(const shapeModel& s) {
  if (!isShapeLoaded(s) || s.nbFacets <= 0) return;
  const std::vector<GLuint>* indices = &indicesOf(s);
  backFaceCulling cull(s);
  // The facets that may face the eye when culling, and that may cover a
  // pixel centre: the same depths, the GL's work on the others saved.
  static std::vector<GLuint> drawn;
  const bool facing = cull.culling() && s.normArray && s.facetVertexArray;
  glView view;
  const bool byPixel = pixelCentreView(&view);
  if (facing || byPixel) {
    drawnCorners(s, facing ? &cull.eye() : nullptr, byPixel ? &view : nullptr, indices->data(),
                 &drawn);
    indices = &drawn;
  }
  // The corners packed, drawn with one glDrawArrays: the GL's cost is then
  // that of the corners drawn, where indices into the vertex array cost it
  // the whole array's range.
  static std::vector<vect> packed;
  const size_t m = indices->size();
  packed.resize(m);
  parallelPieces(m, 3 * 65536, [&](size_t, size_t begin, size_t end) {
    for (size_t c = begin; c < end; ++c) packed[c] = s.vertexArray[(*indices)[c]];
  });
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(vect), packed.data());
  if (m > 0) glDrawArrays(GL_TRIANGLES, 0, (GLsizei)m);
  glDisableClientState(GL_VERTEX_ARRAY);
}
