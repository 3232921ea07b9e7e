/*
 * Reads the current context's modelview, projection and viewport into a glView for projectPoint,
 * and compares two captures exactly, element by element, with no tolerance.
 */
#include "scene/gl_projection.h"

#include <FL/gl.h>

glView currentGlView() {
  glView v;
  glGetDoublev(GL_MODELVIEW_MATRIX, v.modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, v.projection);
  glGetIntegerv(GL_VIEWPORT, v.viewport);
  return v;
}

bool sameGlView(const glView& a, const glView& b) {
  for (int i = 0; i < 16; ++i)
    if (a.modelview[i] != b.modelview[i] || a.projection[i] != b.projection[i]) return false;
  for (int i = 0; i < 4; ++i)
    if (a.viewport[i] != b.viewport[i]) return false;
  return true;
}
