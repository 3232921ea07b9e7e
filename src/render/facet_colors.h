// Facet colouring: the colour of every facet (and the shaded vertex colours)
// from the display switches of the moment.
//
// A facet's colour is chosen by the first rule that applies:
//   (a shadowed facet skips straight to the default rules when the shadow
//    mask is on)
//   gravity magnitude, slope, distance of the centre from the origin, mean
//   roughness of the facet and its neighbours (each through the colormap over
//   the colour range), white under the full map texture;
//   default rules: selected (active colour), user data colour, pink,
//   coverage count (colormap over 0..maxObsCount), shadow grey (0.02 with
//   real colours, else 0.2), incidence / emission / phase angle through the
//   colormap, the three angles as r, g, b (/90, /90, /180), and otherwise the
//   photometric grey level.
//
// Angles at facet i with centre c, unit normal n, Sun direction S (unit),
// spacecraft position P (km), Sun distance d (km):
//   incidence = angle(n, S), emission = angle(n, P),
//   phase = angle(S d - c, P - c): the angle at the facet between the Sun and
//   the spacecraft's real position (near the body the parallax counts).
//
// Degenerate input: a mode whose per-facet array is missing (gravity or slope
// not computed) does not apply and the next rule is tried; a neighbour index
// of -1 (open shape) or outside the facet array is left out of the roughness
// mean, which then averages the facet and its valid neighbours.
#pragma once

#include "geometry/shapes.h"
#include "geometry/vectors.h"

// The switches and parameters the colouring reads, taken once per pass.
struct coloringSwitches {
  bool useShadowMask = false;
  bool showGravity = false;
  bool showSlopes = false;
  bool showElevation = false;
  bool showRoughness = false;
  bool showFullMap = false;
  bool isPink = false;
  bool showObservedFacets = false;
  int showAngle = 0;
  bool realColors = true;
  int photModel = 0;
  float photParameter = 0.49f;
  int colormap = 8;
  float low = 0;
  float high = 0;
  vect activeColor = {0, 0, 1};
};

// The switches as the globals hold them now.
coloringSwitches currentColoringSwitches();

// The colour of facet i (see above); obsDir is the unit vector of scPos.
vect facetColor(const shapeModel& shape, int i, vect sunDir, vect scPos, vect obsDir,
                float sunDist, const coloringSwitches& sw);

// Writes displayColor of every facet of shape. Facets are independent, so the
// pass runs on several threads with the same result as a plain loop. A shape
// without facets, centres or normals is left as it is.
void colorShapeFacets(const shapeModel& shape, vect sunDir, vect scPos, float sunDist,
                      const coloringSwitches& sw);

// Writes the photometric grey of every vertex into vcolArray (nothing when
// the shape has no vcolArray).
void shadeVertices(const shapeModel& shape, vect sunDir, vect obsDir, const coloringSwitches& sw);
