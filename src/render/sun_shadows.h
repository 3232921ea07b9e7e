// Sun shadows: for every facet of every mission object, whether it is lit
// (shadowState 0), turned away from the Sun (1) or in the shadow another part
// of the scene casts (2, only while `_raytracing` is set).
//
// The scene is rendered from the Sun side into a depth map in an offscreen
// framebuffer the size of the view (one pass, read back once); each facet
// centre is then projected into that map on the CPU, in parallel, and is in a
// cast shadow when it lies deeper than the map by more than a bias, a length
// (shadowBias) that grows with the map's texel, the facet's size and the
// Sun's incidence on the facet.
//
// The Sun's view: an orthographic box looking at the origin from 2R (R =
// `_maxRadius`) along object 0's Sun direction, its sides (sunViewSides) and
// its near and far planes (sunViewDepthRange) fitted to every object's
// bounding sphere, so that an object off the Sun line or larger than object
// 0 is in the depth map, and the 24-bit depth resolves metres on a small
// body; up is +Z, or +Y when the Sun lies along the Z axis.
// Shadows are computed with filled facets whatever the drawing mode
// (wire frame included).
#pragma once

#include <cstddef>
#include <vector>

#include "geometry/shapes.h"
#include "geometry/vectors.h"
#include "scene/gl_projection.h"

struct missionObject;

// Recomputes shadowState of every facet of every mission object. Needs the
// view's GL context current. Leaves the GL state as it found it (bound
// framebuffer, viewport, both matrices, matrix mode, clear colour), so the
// frame being drawn and the picks that follow are not disturbed. Without
// mission objects, or when the depth image cannot be allocated, no facet
// changes. Without framebuffer objects the pass falls back to the back
// buffer (whose content the next frame redraws).
void updateShadows();

// One depth pass of the Sun's view, for the test passes of every object.
struct sunDepthImage {
  std::vector<float> depth;  // w x h samples, rows from the bottom
  int w = 0, h = 0;
  double texel = 0;           // km, a sample's side
  double depthSpan = 0;       // km between the view's near and far planes
  std::vector<glView> views;  // object k's view of the Sun
};
// The depth pass of updateShadows into *image, with the same needs and the
// same GL state left as it found it. False where updateShadows changes no
// facet (no mission objects, no context, an empty view, no memory for the
// image).
bool sunDepthPass(sunDepthImage* image);

// Near and far planes of the Sun's view, km from the eye along the view.
struct sunDepthRange {
  double nearPlane;
  double farPlane;
};
// The planes for an eye at eyeDistance km from the origin along sunDir,
// looking back at it: they enclose every loaded object's bounding sphere
// (its position, radius boundingRadius) with 1% of the range to spare on
// each side. Without a loaded object: 0.01 km to 2 eyeDistance + 0.01 km.
sunDepthRange sunViewDepthRange(const missionObject* objects, int count, vect sunDir,
                                double eyeDistance);
// Sides of the Sun's view, km about the look-at's centre line, in the eye's
// axes (x = -sunDir x up normalised, y = x x -sunDir).
struct sunViewBox {
  double left, right, bottom, top;
};
// The sides for a view along -sunDir with the look-at up vector `up`: they
// enclose every loaded object's bounding sphere (its position, radius
// boundingRadius) with 1% to spare, widened about their middle so that
// (right - left) / (top - bottom) = aspect (square texels; a non-positive or
// non-finite aspect counts as 1). Without a loaded object, or with a
// non-finite extent: half-height fallbackHalfHeight about the centre line.
sunViewBox sunViewSides(const missionObject* objects, int count, vect sunDir, vect up,
                        double aspect, double fallbackHalfHeight);
// The depth test's bias, km, for a facet whose normal makes the cosine
// incidenceCos with the Sun, in a depth map of square texels texel km wide,
// the facet's size facetSize km: half a texel, plus (texel + facetSize / 2)
// times the depth slope tan(incidence), the slope taken at most 4 (the facet
// centre lies up to ~0.7 texel from the sample, which may come from a
// neighbouring facet when facets are smaller than texels).
double shadowBias(double incidenceCos, double texel, double facetSize);
// The look-at up vector of the Sun's view for the Sun direction s: (0, 0, 1),
// or (0, 1, 0) when s is (nearly) parallel to the Z axis.
vect sunViewUp(vect s);

// The test pass over one object's facets: states from a depth image of w x h
// samples (rows from the bottom) rendered through view. Per facet j:
// 1 when angleV(normal, sunDir) > 90 degrees; otherwise, with raytracing, 2
// when the centre's window depth exceeds the sample under it by more than
// the bias shadowBias(normal . sunDir, texel, sqrt(2 facetArea)) over
// depthSpan (the km between the view's near and far planes), and at least
// four steps of a 24-bit depth, so that depth rounding never shadows a facet
// facing the Sun squarely; else 0.
// A centre projected outside the image, or not projectable, is lit (0): no
// sample says otherwise. A degenerate facet (zero normal) is lit. Runs in
// parallel threads; the result does not depend on their number.
// The state shadowStatesFromDepth gives facet j of the shape.
int facetShadowState(const shapeModel& shape, size_t j, vect sunDir, const glView& view,
                     const float* depth, int w, int h, double texel, double depthSpan,
                     bool raytracing);
void shadowStatesFromDepth(const shapeModel& shape, vect sunDir, const glView& view,
                           const float* depth, int w, int h, double texel, double depthSpan,
                           bool raytracing);
