// Topographic profile: the cut of a shape's surface by the plane through two
// surface points that also holds a given direction.
#pragma once

#include "geometry/shapes.h"

// Name of the text file every profile is appended to (working directory).
#define MT_TOPO_PROFILE_FILE "topoProfiles.txt"

// Cuts every facet of shape with the plane through points[0] (P0) whose
// normal is (P1 - P0) x direction. A facet's piece (ends E0, E1) is kept
// when the ends differ, the facet faces the direction (angleV(direction,
// facet normal) < 90), and its first end lies ahead of P0 towards P1 and
// nearer to P0 than P1 is: (E0 - P0) . (P1 - P0) > 0 and |E0 - P0| < |P1 - P0|.
// A kept piece sets the facet's hasOutline and outlineSegment (E0 and E1
// times 1.001, just above the surface) in place, through the shared arrays.
//
// Appends to "topoProfiles.txt" a block: an empty line, "# <asctime>",
// "# X Y Z" and one "%f %f %f" line per kept piece (its midpoint), in
// ascending order of the midpoint's position (midpoint - P0) . (P1 - P0).
// When the file cannot be opened, "Error: cannot write topoProfiles.txt" is
// printed and the profile is still computed.
//
// Returns the record with topoDistance = |P1 - P0| and topoLength = the
// summed length of the kept pieces (0 when none). A null points or a shape
// without arrays returns the record unchanged.
shapeModel topographicProfile(shapeModel shape, const vect* points, vect direction);
