#include "render/update_colors.h"

#include "render/opengl_box.h"
#include "render/photometry.h"
#include "render/render_globals.h"
#include "render/sun_shadows.h"
#include "scene/scene_globals.h"

unsigned long _colorGeneration = 0;

namespace {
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

void updateColors() {
  if (!_isFirstRender) updateShadows();
  const coloringSwitches sw = currentColoringSwitches();
  lastModel = sw.photModel;
  lastParameter = sw.photParameter;

  for (int k = 0; k < _nbMissionObjects; ++k) {
    const missionObject& obj = _missionObjects[k];
    refreshWorkingShape(k);
    colorShapeFacets(obj.shape, obj.sunDir, obj.scPos, _spiceK.sunDist, sw);
    if (_useVertexColor && !obj.shape.hasVertexColor)
      shadeVertices(obj.shape, obj.sunDir, normalize(obj.scPos), sw);
  }
  refreshWorkingShape();
  ++_colorGeneration;
}
