// The mission objects in OpenGL: the pose of an object on the current
// modelview and its facets drawn for depth only. The view's frame, the Sun's
// shadow pass and the image draping's depth pass all place and draw the
// objects through these, so that every pass sees the same surfaces.
#pragma once

#include <vector>

#include "geometry/shapes.h"

typedef unsigned int GLuint;

struct missionObject;

// Object pose on the current modelview: translate by its position, then turn
// by its angles about X, then Y, then Z (degrees).
void placeObject(const missionObject& o);

// The facets of the shape as triangles of its vertices, with the current
// state (a depth pass sets the colour mask off), back faces culled where
// backFacesHidden allows it. A facet with a vertex index outside the shape
// collapses onto vertex 0 (no area, no pixels); a shape that is not loaded
// draws nothing. The indices are kept from one pass to the next while the
// shape's facets are the same (the same arrays and counts, _shapeGeneration
// unchanged); up to eight shapes are kept.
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

// The corners of the facets that may face the eye (mayFaceEye), in facet
// order, into *out: corners[3 f .. 3 f + 2] of each such facet f, or, when
// corners is null, 3 f, 3 f + 1, 3 f + 2 (arrays of three corners per
// facet). Needs the shape's normArray and facetVertexArray. Runs in
// parallel pieces; the result does not depend on the threads.
void facingCorners(const shapeModel& s, const viewEye& eye, const GLuint* corners,
                   std::vector<GLuint>* out);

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
