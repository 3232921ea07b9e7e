// The latitude/longitude grid drawn over a shape: on every facet the piece of
// one meridian and one parallel that cross it, and a thinned-out set of label
// points where a meridian piece crosses a parallel piece.
#pragma once

#include "geometry/shapes.h"

// Rebuilds the grid of shape at the spacing shape->graticuleRes (its whole
// degrees): every facet's hasMeridian/meridianSegment and hasParallel/
// parallelSegment (the last cutting plane in the order of the planes wins;
// ends pushed out by 1.001), the label points (graticulePoint: where the
// lines of the facet's two pieces cross, when that lies within the parallel
// piece, its start included) and the list
// graticulePoints (most recent first; a candidate closer than twice the mean
// facet size to a point already kept is dropped), then prints "Calculated %i
// graticule points\n" and sets isGraticuleLoaded.
//
// A spacing below 1 degree (or NaN) is refused: it prints "Graticule spacing
// must be at least 1 degree (got %g)\n", changes nothing and returns false.
bool loadGraticule(shapeModel* shape);
