// The mission objects in OpenGL: the pose of an object on the current
// modelview and its facets drawn for depth only. The view's frame, the Sun's
// shadow pass and the image draping's depth pass all place and draw the
// objects through these, so that every pass sees the same surfaces.
#pragma once

#include "geometry/shapes.h"

struct missionObject;

// Object pose on the current modelview: translate by its position, then turn
// by its angles about X, then Y, then Z (degrees).
void placeObject(const missionObject& o);

// The facets of the shape as triangles of its vertices, with the current
// state (a depth pass sets the colour mask off). A facet with a vertex index
// outside the shape collapses onto vertex 0 (no area, no pixels); a shape
// that is not loaded draws nothing.
void drawShapeDepth(const shapeModel& s);
