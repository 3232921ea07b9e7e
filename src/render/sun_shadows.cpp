#include "render/sun_shadows.h"

#include <FL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "geometry/helpers.h"
#include "geometry/parallel.h"
#include "render/offscreen_target.h"
#include "render/opengl_box.h"
#include "render/overlays.h"
#include "render/render_globals.h"
#include "scene/object_gl.h"
#include "scene/scene_globals.h"

sunDepthRange sunViewDepthRange(const missionObject* objects, int count, vect sunDir,
                                double eyeDistance) {
  double lo = 0, hi = 0;
  bool any = false;
  for (int k = 0; k < count; ++k) {
    const shapeModel& s = objects[k].shape;
    if (!isShapeLoaded(s) || !(s.boundingRadius >= 0)) continue;
    const double centre = eyeDistance - dot(objects[k].position, sunDir);
    if (!any || centre - s.boundingRadius < lo) lo = centre - s.boundingRadius;
    if (!any || centre + s.boundingRadius > hi) hi = centre + s.boundingRadius;
    any = true;
  }
  if (!any || !std::isfinite(lo) || !std::isfinite(hi)) return {0.01, 2 * eyeDistance + 0.01};
  // A little room on both sides, so that no surface point lands on a plane.
  const double pad = 0.01 * (hi - lo) + 1e-6;
  return {lo - pad, hi + pad};
}

sunViewBox sunViewSides(const missionObject* objects, int count, vect sunDir, vect up,
                        double aspect, double fallbackHalfHeight) {
  // The eye's axes as the look-at gives them: x = forward x up, y = x x forward.
  const vect forward = vectMult(sunDir, -1.0f);
  const vect xAxis = normalize(cross(forward, up));
  const vect yAxis = cross(xAxis, forward);
  double lo[2] = {0, 0}, hi[2] = {0, 0};
  bool any = false;
  for (int k = 0; k < count; ++k) {
    const shapeModel& s = objects[k].shape;
    if (!isShapeLoaded(s) || !(s.boundingRadius >= 0)) continue;
    const double r = s.boundingRadius;
    const double c[2] = {dot(objects[k].position, xAxis), dot(objects[k].position, yAxis)};
    for (int i = 0; i < 2; ++i) {
      if (!any || c[i] - r < lo[i]) lo[i] = c[i] - r;
      if (!any || c[i] + r > hi[i]) hi[i] = c[i] + r;
    }
    any = true;
  }
  if (!(aspect > 0) || !std::isfinite(aspect)) aspect = 1;
  bool finite = any;
  for (int i = 0; i < 2; ++i) finite = finite && std::isfinite(lo[i]) && std::isfinite(hi[i]);
  if (!finite) {
    const double h = fallbackHalfHeight;
    return {-h * aspect, h * aspect, -h, h};
  }
  // Square texels: the narrower side widened about its middle; a little room
  // all round, so that no silhouette lands on the border.
  double halfW = 0.5 * (hi[0] - lo[0]), halfH = 0.5 * (hi[1] - lo[1]);
  if (halfW < halfH * aspect) halfW = halfH * aspect;
  halfH = halfW / aspect;
  const double pad = 1.01, midX = 0.5 * (lo[0] + hi[0]), midY = 0.5 * (lo[1] + hi[1]);
  halfW = halfW * pad + 1e-9;
  halfH = halfH * pad + 1e-9;
  return {midX - halfW, midX + halfW, midY - halfH, midY + halfH};
}

vect sunViewUp(vect s) {
  const float n = norm(s);
  if (!(n > 0) || std::fabs(s.z) / n > 0.9999f) return vect{0, 1, 0};
  return vect{0, 0, 1};
}

namespace {
// A few steps of a 24-bit depth buffer.
const float kDepthRounding = 4.0f / (1 << 24);
// Depth slope (tangent of the Sun's incidence) beyond which the bias grows
// no more: a grazing facet would otherwise never be shadowed.
const double kMaxBiasSlope = 4.0;
}  // namespace

double shadowBias(double incidenceCos, double texel, double facetSize) {
  const double c = clampf(incidenceCos, 0.0, 1.0);
  const double slope = c > 0 ? std::min(std::sqrt(1 - c * c) / c, kMaxBiasSlope) : kMaxBiasSlope;
  return 0.5 * texel + (texel + 0.5 * facetSize) * slope;
}

namespace {

// angleV(n, s) > 90, with the arccosine taken only near 90 degrees: away
// from it the sign of the dot product decides (an angle whose cosine
// exceeds 0.002 in size, compared squared, lies more than 0.1 degree from
// 90, far beyond any rounding of either).
bool turnedAway(vect n, vect s) {
  const float d = dot(n, s);
  if (d * d > 4e-6f * (dot(n, n) * dot(s, s))) return d < 0;
  return angleV(n, s) > 90.0f;  // NaN and zero vectors included
}

}  // namespace

int facetShadowState(const shapeModel& shape, size_t j, vect sunDir, const glView& view,
                     const float* depth, int w, int h, double texel, double depthSpan,
                     bool raytracing) {
  const vect n = shape.normArray[j];
  if (turnedAway(n, sunDir)) return SHADOW_TURNED_AWAY;
  if (!raytracing) return SHADOW_LIT;
  double x, y, z;
  if (!projectPoint(view, shape.facetVertexArray[j], &x, &y, &z)) return SHADOW_LIT;
  if (!(x >= 0 && x < w && y >= 0 && y < h)) return SHADOW_LIT;
  // No bias is below kDepthRounding: a centre no deeper than the sample by
  // that much is lit whatever its bias (most lit facets).
  const float sample = depth[(size_t)(int)y * w + (int)x];
  if (!(z > kDepthRounding + sample)) return SHADOW_LIT;
  const double facetSize = std::sqrt(2.0 * std::max(shape.facetArray[j]->facetArea, 0.0f));
  float bias = (float)(shadowBias(dot(n, sunDir), texel, facetSize) / depthSpan);
  // A facet facing the Sun squarely has no bias at all, and the rounding of
  // the stored depth (24 bits) would then shadow it half of the time.
  if (bias < kDepthRounding) bias = kDepthRounding;
  return z > bias + sample ? SHADOW_CAST : SHADOW_LIT;
}

void shadowStatesFromDepth(const shapeModel& shape, vect sunDir, const glView& view,
                           const float* depth, int w, int h, double texel, double depthSpan,
                           bool raytracing) {
  if (!isShapeLoaded(shape)) return;
  parallelPieces((size_t)shape.nbFacets, 8192, [&](size_t, size_t begin, size_t end) {
    for (size_t j = begin; j < end; ++j)
      shape.facetArray[j]->shadowState =
          facetShadowState(shape, j, sunDir, view, depth, w, h, texel, depthSpan, raytracing);
  });
}

namespace {

// Viewport, projection and modelview of the Sun's view (and the cleared
// buffers), as the depth pass and the test pass both need them.
void setSunView(int w, int h, const sunViewBox& box, const sunDepthRange& range) {
  const double R = _maxRadius;
  const vect s = _missionObjects[0].sunDir;
  const vect E = vectMult(s, (float)(2 * R));
  const vect up = sunViewUp(s);
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(box.left, box.right, box.bottom, box.top, range.nearPlane, range.farPlane);
  glMatrixMode(GL_MODELVIEW);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  gluLookAt(E.x, E.y, E.z, 0, 0, 0, up.x, up.y, up.z);
}

}  // namespace

bool sunDepthPass(sunDepthImage* image) {
  if (_nbMissionObjects <= 0) return false;
  // Menu and console callbacks recolour outside the frame: the pass belongs
  // in the view's context, and without any context there is nothing to do.
  if (_GL_Box && _GL_Box->shown()) _GL_Box->make_current();
  if (!glXGetCurrentContext()) return false;
  int w = 0, h = 0;
  viewSize(&w, &h);
  if (w <= 0 || h <= 0) return false;
  try {
    image->depth.assign((size_t)w * h, 0.0f);
    image->views.resize((size_t)_nbMissionObjects);
  } catch (const std::bad_alloc&) {
    return false;
  }
  image->w = w;
  image->h = h;

  // What the caller's frame needs back.
  GLint matrixMode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  GLdouble projection[16], modelview[16];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glPushAttrib(GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT |
               GL_POLYGON_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT | GL_CLIENT_PIXEL_STORE_BIT);

  offscreenTarget target;
  const bool offscreen = target.begin(w, h);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);

  // Depth pass, each object's view of the Sun kept for its test pass.
  const vect sun0 = _missionObjects[0].sunDir;
  const sunDepthRange range =
      sunViewDepthRange(_missionObjects, _nbMissionObjects, sun0, 2.0 * _maxRadius);
  const sunViewBox box = sunViewSides(_missionObjects, _nbMissionObjects, sun0, sunViewUp(sun0),
                                      (double)w / h, 2.0 * _maxRadius);
  image->texel = (box.top - box.bottom) / h;
  image->depthSpan = range.farPlane - range.nearPlane;
  setSunView(w, h, box, range);
  for (int k = 0; k < _nbMissionObjects; ++k) {
    glPushMatrix();
    placeObject(_missionObjects[k]);
    image->views[(size_t)k] = currentGlView();
    drawShapeDepth(_missionObjects[k].shape);
    glPopMatrix();
  }
  glReadPixels(0, 0, w, h, GL_DEPTH_COMPONENT, GL_FLOAT, image->depth.data());
  // Without an offscreen target the pass went to the back buffer: leave it
  // as a frame would find it.
  if (!offscreen) glClear(GL_DEPTH_BUFFER_BIT);

  target.end();
  glPopClientAttrib();
  glPopAttrib();
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(projection);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(modelview);
  glMatrixMode((GLenum)matrixMode);
  return true;
}

void updateShadows() {
  sunDepthImage image;
  if (!sunDepthPass(&image)) return;
  // Test pass: each object's facets in parallel.
  for (int k = 0; k < _nbMissionObjects; ++k)
    shadowStatesFromDepth(_missionObjects[k].shape, _missionObjects[k].sunDir,
                          image.views[(size_t)k], image.depth.data(), image.w, image.h, image.texel,
                          image.depthSpan, _raytracing);
}
