// Coverage: how often each facet has been seen by the camera. After a frame
// has drawn the scene, each facet centre of every object is projected with
// the modelview that object was drawn with and compared with the frame's own
// depth buffer; a centre lying on the visible surface (within a depth
// tolerance of 0.01 / (20 R), R = `_maxRadius`) adds one observation to the
// facet's obsCount and raises the shape's maxObsCount to it.
#pragma once

#include "geometry/shapes.h"
#include "scene/gl_projection.h"

// Records the current modelview as the one object k is drawn with in this
// frame (the frame calls it after placing each object). k outside
// 0 .. MAX_MISSION_OBJECTS - 1 is ignored.
void rememberObjectModelview(int k);

// One coverage pass over the frame just drawn: reads its depth buffer,
// projection and viewport, then counts, for each object drawn in this frame
// (its modelview remembered since the frame count last changed), the facets
// found on the visible surface, printing "Object %i: %i observable facets".
// An object not drawn in 3-D in this frame (a flat map is shown) gets no
// observation and no line. Needs the view's GL context current. When the
// depth image cannot be allocated nothing changes.
void updateCoverage();

// The counting over one shape (plain data, parallel, exact): every facet
// whose centre projects to 0 <= x < w, 0 <= y < h with
// |z - depth[(int) y * w + (int) x]| < tolerance gains one obsCount;
// shape->maxObsCount becomes the largest count when that is larger. Returns
// the number of facets counted.
int coverageFromDepth(shapeModel* shape, const glView& view, const float* depth, int w, int h,
                      float tolerance);
