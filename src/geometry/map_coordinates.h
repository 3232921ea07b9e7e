// Latitude and longitude of every vertex of a shape, for the flat maps.
#pragma once

#include "geometry/shapes.h"

// Fills shape->latLonArray (allocated here, replacing an earlier one) with
// (latitude, longitude) in degrees per vertex: latitude positive towards +z,
// longitude from -180 to 180 counted from +x towards +y (negative where
// y < 0; y = 0 counts as positive). On the z axis the longitude is 0 and the
// latitude about +-90.00002; at the origin the latitude is NaN.
void buildMap(shapeModel* shape);
