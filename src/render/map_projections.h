// Flat maps of the active object, drawn instead of the 3-D scene: the
// equirectangular map, the Kavrayskiy VII map and the north and south polar
// azimuthal maps. Each facet is a flat triangle at the map positions of its
// three vertices (latitude and longitude from latLonArray, buildMap), in its
// display colour, under the global map when it is shown, and under its draped
// image when images are shown (the image over the global map, as in the 3-D
// view: the map shows where no image is); then a latitude/longitude grid
// with labels, the title, the colour bar and the progress bar. Map units are
// degrees; _mapShift pans, _zoom zooms.
//
// Degenerate input: a shape without facets or without latLonArray draws the
// background, grid and title only; a facet with a vertex index outside the
// vertex array, or a corner whose latitude or longitude is not a number, is
// skipped. A grid step (graticuleRes) that is not a positive number is taken
// as 30 degrees, and one below a degree advances by at least one degree, so
// the grid always ends.
//
// Textures: the global map is drawn with its own texture name
// (_fullMapTexture) and each draped image with its own (drapedImageTextures),
// all uploaded once when loaded; nothing is uploaded per frame. The polar
// maps show the global map too.
#pragma once

#include <vector>

#include "geometry/shapes.h"

void drawEqMap(shapeModel shape);
void drawKavMap(shapeModel shape);
void drawOrthMapN(shapeModel shape);
void drawOrthMapS(shapeModel shape);
// The map of _mapType (1 equirectangular, 2 north, 3 south, 4 Kavrayskiy VII)
// of _shape; any other type draws nothing.
void drawMap(int mapType);

// Kavrayskiy VII abscissa: 1.5 x lon x sqrt(1/3 - (lat / 180)^2).
float lonk(float lat, float lon);

// ---- Plain parts (no GL) ------------------------------------------------------

// Seam rule of a facet's three longitudes: when all three are beyond +-130
// degrees and one differs in sign from the other two, that one moves by 360
// degrees to their side (rules applied in a fixed order, comparisons strict).
void seamRule(float* a, float* b, float* c);
// The same for a segment: e < -130 and f > 130 gives e + 360; else f < -130
// and e > 130 gives f + 360.
void seamRuleSegment(float* e, float* f);

// Map position (x, y) of a point for map type 1..4 (longitude as given, the
// seam rule already applied for types 1 and 4).
void mapPosition(int mapType, float lat, float lon, float* x, float* y);

// The orthographic projection of a map for a w x h view: left, right,
// bottom, top.
void mapExtent(int mapType, int w, int h, float zoom, float shiftX, float shiftY, double out[4]);

// Pixels from the view's top edge down to the baseline of the top longitude
// labels, at least: the title's line (baseline 20 pixels below the top, in
// an 18-pixel font) and a gap above the labels' 14-pixel digits.
constexpr int kTitleBand = 42;

// Factor (at least 1) by which the extent of a map of type 1 or 4 grows
// about its centre when the title is drawn, so that at zoom 1 the top
// longitude labels (y = 95) lie kTitleBand pixels or more below the top
// edge: in views wider than about twice their height they would otherwise
// share the title's line. 1 for the polar maps and for views up to
// 2 x kTitleBand pixels high.
double mapTitleRoom(int mapType, int w, int h);

// Every how many grid values a label is drawn along an edge where the
// labels lie pixelsPerStep apart and each takes labelPixels (text and
// gap): the least stride at which neighbours do not run into each other
// (1 when they fit, or when the spacing is not a positive number).
int labelStride(double pixelsPerStep, double labelPixels);

// True when a polar map (2 north, 3 south) leaves out a facet whose first
// vertex has this latitude: below -10 for the north map, above 10 for the
// south map. Always false for the other maps.
bool polarMapSkips(int mapType, float firstLatitude);

// The grid values: v = start, then v = truncate(v + step) while v <= end.
// A step that is not a positive number counts as 30; a truncated value that
// does not advance moves on by one.
std::vector<int> gridValuesUp(int start, int end, float step);
// The circles of the polar maps: t = truncate(90 - step), then
// t = truncate(t - step) while t > -10 (same guards).
std::vector<int> polarCircleValues(float step);
