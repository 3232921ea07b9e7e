// Turning a shape in place about an axis through the origin (the spin).
#pragma once

#include "geometry/shapes.h"

// Turns the vertices, facet centres, facet normals and the graticule pieces
// (of facets whose flag is set) by angle degrees about axis (taken as a unit
// vector; a positive angle turns counter-clockwise seen from the axis' tip).
// Vertex normals, gravity directions, label points, outline segments,
// latLonArray, the bounding box and the radii keep their values.
void rotateShape(shapeModel* shape, vect axis, float angle);
