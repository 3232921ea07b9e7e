// The point of a shape that a ray from the spacecraft meets first.
#pragma once

#include "geometry/shapes.h"
#include "geometry/vectors.h"

// Nearest facet hit of the ray from origin along direction (not normalised):
// every facet of shape is tested with testIntersection (its three vertices in
// the order of vertexIndices, its normal from normArray); a hit counts when
// its distance d = |origin - point| is below *dist, and then *dist = d and
// *point = the hit. A hit at exactly the current distance does not replace
// it, so of equally near hits the earlier facet wins. With no such hit,
// *dist and *point are unchanged. Returns the facet index, or -1.
//
// The facets are split into fixed pieces of consecutive facets searched on
// several threads; the pieces are merged in facet order with the same rule,
// so the result is the one of a single pass over the facets, bit for bit. A
// shape of kLargeShapeFacets or more is searched through its ray-casting
// hierarchy once that is ready (shape_hierarchy.h; the first call starts its
// build on a thread of its own and scans meanwhile), with the same result. A shape
// without facets, or with facets whose vertex indices are out of range
// (skipped), is handled without reading outside its arrays.
int nearestFacetHit(const shapeModel& shape, vect origin, vect direction, vect* point, float* dist);
