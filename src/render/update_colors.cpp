/*
 * Recolours every mission object's facets, and optionally their vertices, from one snapshot of the
 * display switches, so all objects use the same settings. updateColors runs at most one Sun depth
 * pass. Per object it then either sets shadow states and colours in a single parallel sweep, or
 * only colours when no pass ran. It records the photometry it used for
 * photometryChangedSinceColoring, then increments _colorGeneration.
 */
#include "render/update_colors.h"

#include "geometry/parallel.h"
#include "render/facet_colors.h"
#include "render/opengl_box.h"
#include "render/photometry.h"
#include "render/render_globals.h"
#include "render/sun_shadows.h"
#include "scene/scene_globals.h"

unsigned long _colorGeneration = 0;

namespace {
// Both start at -1, so before the first updateColors the comparison differs unless the current
// model and parameter are also -1.
int lastModel = -1;
float lastParameter = -1.0f;
}  // namespace

coloringSwitches currentColoringSwitches() {
  coloringSwitches sw;
  sw.useShadowMask = _useShadowMask;
  sw.showGravity = _showGravity;
  sw.showSlopes = _showSlopes;
  sw.showElevation = _showElevation;
  sw.showRoughness = _showRoughness;
  sw.showFullMap = _showFullMap;
  sw.isPink = _isPink;
  sw.showObservedFacets = _showObservedFacets;
  sw.showAngle = _showAngle;
  sw.realColors = _realColors;
  sw.photModel = _photModel;
  sw.photParameter = currentPhotParameter(_photModel);
  sw.colormap = _currentColormap;
  sw.low = _lowBoundary;
  sw.high = _highBoundary;
  sw.activeColor = _activeColor;
  return sw;
}

bool photometryChangedSinceColoring() {
  return lastModel != _photModel || lastParameter != currentPhotParameter(_photModel);
}

namespace {

// What shadowStatesFromDepth then colorShapeFacets give the object's facets,
// in one pass over the facet records (a facet's colour depends on its own
// state alone): a second pass over records of millions of facets costs as
// much memory traffic as the first.
void statesAndColours(const missionObject& obj, const sunDepthImage& sun, const glView& view,
                      const coloringSwitches& sw) {
  const shapeModel& s = obj.shape;
  // Shapes lacking the arrays the one-pass loop reads go through the two separate routines
  // instead, which do their own checks.
  if (!isShapeLoaded(s) || !s.normArray || !s.facetVertexArray || s.nbFacets <= 0) {
    shadowStatesFromDepth(s, obj.sunDir, view, sun.depth.data(), sun.w, sun.h, sun.texel,
                          sun.depthSpan, _raytracing);
    colorShapeFacets(s, obj.sunDir, obj.scPos, _spiceK.sunDist, sw);
    return;
  }
  const vect obsDir = normalize(obj.scPos);
  const bool raytracing = _raytracing;
  const float sunDist = _spiceK.sunDist;
  parallelPieces((size_t)s.nbFacets, 8192, [&](size_t, size_t begin, size_t end) {
    for (size_t j = begin; j < end; ++j) {
      facet* f = s.facetArray[j];
      // The state is set before the colour, since a facet's colour depends on its own state.
      f->shadowState = facetShadowState(s, j, obj.sunDir, view, sun.depth.data(), sun.w, sun.h,
                                        sun.texel, sun.depthSpan, raytracing);
      f->displayColor = facetColor(s, (int)j, obj.sunDir, obj.scPos, obsDir, sunDist, sw);
    }
  });
}

}  // namespace

void updateColors() {
  sunDepthImage sun;
  // Skipped while the first frame is rendering; without a pass, facets are coloured with the
  // shadow states they already hold.
  const bool shadows = !_isFirstRender && sunDepthPass(&sun);
  const coloringSwitches sw = currentColoringSwitches();
  // Taken from the same snapshot used for colouring, so the next comparison matches what was
  // drawn.
  lastModel = sw.photModel;
  lastParameter = sw.photParameter;

  for (int k = 0; k < _nbMissionObjects; ++k) {
    const missionObject& obj = _missionObjects[k];
    refreshWorkingShape(k);
    if (shadows)
      statesAndColours(obj, sun, sun.views[(size_t)k], sw);
    else
      colorShapeFacets(obj.shape, obj.sunDir, obj.scPos, _spiceK.sunDist, sw);
    if (_useVertexColor && !obj.shape.hasVertexColor)
      shadeVertices(obj.shape, obj.sunDir, normalize(obj.scPos), sw);
  }
  // Leaves _shape holding object 0's record after the per-object refreshes, as the header states.
  refreshWorkingShape();
  ++_colorGeneration;
}
