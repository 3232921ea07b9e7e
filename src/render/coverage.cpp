/*
 * Counts how often each facet of each mission object lies on the visible surface of the frame just
 * drawn. While the frame is drawn, rememberObjectModelview stores each object's modelview together
 * with the frame number. Afterwards, updateCoverage reads the depth buffer once. For each object
 * stamped with the current frame, it runs coverageFromDepth with that modelview, which tests each
 * facet's point in parallel pieces.
 */
#include "render/coverage.h"

#include <FL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "geometry/parallel.h"
#include "render/overlays.h"
#include "render/render_globals.h"
#include "scene/scene_globals.h"

namespace {
struct drawnPose {
  double modelview[16];
  int frame = -1;  // _frameCount when recorded
  bool set = false;
};
drawnPose poses[MAX_MISSION_OBJECTS];
}  // namespace

void rememberObjectModelview(int k) {
  if (k < 0 || k >= MAX_MISSION_OBJECTS) return;
  glGetDoublev(GL_MODELVIEW_MATRIX, poses[k].modelview);
  poses[k].frame = _frameCount;
  poses[k].set = true;
}

int coverageFromDepth(shapeModel* shape, const glView& view, const float* depth, int w, int h,
                      float tolerance) {
  if (!shape || !isShapeLoaded(*shape)) return 0;
  const size_t n = (size_t)shape->nbFacets, piece = 8192;
  // Each piece keeps its own count and its own largest obsCount, and these are merged after the
  // parallel pass, so no piece writes another's counters.
  std::vector<int> counted(pieceCount(n, piece), 0), largest(pieceCount(n, piece), 0);
  parallelPieces(n, piece, [&](size_t p, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      double x, y, z;
      if (!projectPoint(view, shape->facetVertexArray[i], &x, &y, &z)) continue;
      if (!(x >= 0 && x < w && y >= 0 && y < h)) continue;
      // x and y are truncated to pick the depth pixel; because the test is negated, a NaN depth
      // difference is also rejected.
      if (!(std::fabs(z - depth[(size_t)(int)y * w + (int)x]) < tolerance)) continue;
      facet* f = shape->facetArray[i];
      f->obsCount += 1;
      if (f->obsCount > largest[p]) largest[p] = f->obsCount;
      counted[p] += 1;
    }
  });
  int c = 0;
  for (size_t p = 0; p < counted.size(); ++p) {
    c += counted[p];
    if (largest[p] > shape->maxObsCount) shape->maxObsCount = largest[p];
  }
  return c;
}

void updateCoverage() {
  int w = 0, h = 0;
  viewSize(&w, &h);
  if (w <= 0 || h <= 0) return;
  float* depth = static_cast<float*>(std::calloc((size_t)w * h, sizeof(float)));
  if (!depth) return;
  // The pixel-store state is saved and restored around the read, so each row of w floats is packed
  // without padding and the caller's settings are kept.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, w, h, GL_DEPTH_COMPONENT, GL_FLOAT, depth);
  glPopClientAttrib();
  glView view = currentGlView();
  const float R = _maxRadius;
  // For R = 10, the tolerance is 0.01 / 200 = 0.00005.
  const float tolerance = (float)(0.01 / (20.0 * R));
  for (int k = 0; k < _nbMissionObjects; ++k) {
    // Objects whose pose was recorded in an earlier frame are skipped.
    if (!poses[k].set || poses[k].frame != _frameCount) continue;
    for (int i = 0; i < 16; ++i) view.modelview[i] = poses[k].modelview[i];
    const int c = coverageFromDepth(&_missionObjects[k].shape, view, depth, w, h, tolerance);
    std::printf("Object %i: %i observable facets\n", k, c);
  }
  std::free(depth);
}
