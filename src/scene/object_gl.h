// The mission objects in OpenGL: the pose of an object on the current
// modelview and its facets drawn for depth only. The view's frame, the Sun's
// shadow pass and the image draping's depth pass all place and draw the
// objects through these, so that every pass sees the same surfaces.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/shapes.h"
#include "scene/gl_projection.h"

typedef unsigned int GLuint;

struct missionObject;

// Object pose on the current modelview: translate by its position, then turn
// by its angles about X, then Y, then Z (degrees).
void placeObject(const missionObject& o);

// The facets of the shape as triangles of its vertices, with the current
// state (a depth pass sets the colour mask off), back faces culled where
// backFacesHidden allows it. A facet with a vertex index outside the shape
// collapses onto vertex 0 (no area, no pixels); a shape that is not loaded
// draws nothing. Facets that cannot cover a pixel centre of the viewport
// are left out (drawnCorners): the depths are the same. The corners drawn
// are packed into one array for one glDrawArrays. The indices are
// kept from one pass to the next while the shape's facets are the same (the
// same arrays and counts, _shapeGeneration unchanged); up to eight shapes
// are kept.
void drawShapeDepth(const shapeModel& s);

// Whether culling the shape's back faces leaves the picture of the current
// modelview and projection exactly as it is: the shape is closed and faces
// outwards (isClosed), the modelview keeps the handedness of space, the
// projection is an upright glOrtho, glFrustum or gluPerspective, and the
// shape's bounding sphere (about the origin of the current modelview, radius
// boundingRadius) lies wholly beyond the near plane. Every ray of the picture
// then starts outside the body, and the first surface it meets faces it; a
// facet turned away is always behind one that faces the eye. False for a
// shape without facets.
bool backFacesHidden(const shapeModel& s);

// The eye of the current modelview, in the modelview's own frame (the
// shape's): a point for a perspective projection, a unit direction towards
// the viewer for an orthographic one.
struct viewEye {
  bool perspective = false;
  vect at = {0, 0, 0};
};

// Whether the facet of unit normal n and centre c may face the eye: false
// only when it is turned away by more than half a degree past edge-on, so
// that no rounding of its corners can make the GL draw it facing the eye. A
// facet of zero (or NaN) normal may. Passes that cull back faces may leave
// out the facets for which it is false: the picture stays the one of the
// culling alone.
inline bool mayFaceEye(const viewEye& e, vect n, vect c) {
  const float kEdgeOn = 0.01f;  // cosine of 90.57 degrees, negated
  if (!e.perspective) return !(dot(n, e.at) < -kEdgeOn);
  const vect d = vectSubtract(e.at, c);
  return !(dot(n, d) < -kEdgeOn * norm(d));
}

// Margin, pixels, by which mayCoverPixel widens a triangle's bounding box:
// well beyond the GL's own rounding of window positions (its single-precision
// transform and its snapping of corners to a fraction of a pixel).
const float kPixelMargin = 1.0f / 16;

// Whether the GL may draw a fragment of the filled triangle whose corners
// project to the window positions a, b, c (x, y in pixels, as projectPoint
// gives them) in the viewport vp (x, y, width, height): false only when no
// pixel centre of the viewport lies within the corners' bounding box widened
// by kPixelMargin. A fragment is drawn only where a pixel centre lies inside
// the triangle (no multisampling), and the part of the triangle the GL keeps
// after clipping projects within the corners' box while every corner lies
// in front of the eye; a corner without a position (NaN: behind the eye, or
// too far off to trust) makes the answer true.
inline bool mayCoverPixel(const float* a, const float* b, const float* c, const int* vp) {
  if (!(a[0] == a[0] && b[0] == b[0] && c[0] == c[0])) return true;
  for (int k = 0; k < 2; ++k) {
    const float lo = std::min(a[k], std::min(b[k], c[k])) - kPixelMargin - 0.5f;
    const float hi = std::max(a[k], std::max(b[k], c[k])) + kPixelMargin - 0.5f;
    // Pixel centres vp[k] + 0.5 .. vp[k] + vp[k + 2] - 0.5 within [lo + 0.5, hi + 0.5].
    const float first = std::max(std::ceil(lo), (float)vp[k]);
    const float last = std::min(std::floor(hi), (float)(vp[k] + vp[k + 2] - 1));
    if (!(first <= last)) return false;
  }
  return true;
}

// The corners of the facets the GL may draw, in facet order, into *out:
// corners[3 f .. 3 f + 2] of each such facet f, or, when corners is null,
// 3 f, 3 f + 1, 3 f + 2 (arrays of three corners per facet, the facet's
// vertices in order). A facet is left out when eye is given and it may not
// face it (mayFaceEye), or when view is given and it cannot cover a pixel
// centre of the view's viewport (mayCoverPixel over its corners' window
// positions); the picture drawn from the rest is the same (a facet with a
// vertex index outside the shape, which draws nothing, may be kept or left
// out). Needs the shape's normArray and facetVertexArray when eye is given.
// Runs in parallel pieces; the result does not depend on the threads.
void drawnCorners(const shapeModel& s, const viewEye* eye, const glView* view,
                  const GLuint* corners, std::vector<GLuint>* out);

// The current matrices and viewport into *view, true when the GL fills
// triangles by pixel centres alone (both faces filled, no polygon
// smoothing, no multisampling), so that drawnCorners may leave out the
// facets that cover no pixel centre.
bool pixelCentreView(glView* view);

// Culls the shape's back faces (counter-clockwise fronts) from construction
// to destruction when `allowed` and backFacesHidden allows it; the culling
// state in force before is restored.
class backFaceCulling {
 public:
  explicit backFaceCulling(const shapeModel& s, bool allowed = true);
  ~backFaceCulling();
  backFaceCulling(const backFaceCulling&) = delete;
  backFaceCulling& operator=(const backFaceCulling&) = delete;
  bool culling() const { return on_; }
  // The eye of the matrices at construction (when culling).
  const viewEye& eye() const { return eye_; }

 private:
  bool on_ = false;
  viewEye eye_;
  bool wasEnabled_ = false;
  int cullFace_ = 0, frontFace_ = 0;
};
