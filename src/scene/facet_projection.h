// The per-facet working record of field-of-view painting and of pinhole
// draping: where a facet lands in a camera's detector.
#pragma once

// Nine floats in this order: the three vertices' image coordinates (in
// vertexIndices order), the centre's, and the centre's distance from the
// spacecraft (km). Image coordinates are whole pixel columns and rows divided
// by the detector's width and height, so each lies in (0, 1).
struct facetProjection {
  float x1, y1, x2, y2, x3, y3;
  float xc, yc;
  float dist;
};
