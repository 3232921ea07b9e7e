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

namespace {
void multiply(const double m[16], const double in[4], double out[4]) {
  for (int i = 0; i < 4; ++i)
    out[i] = in[0] * m[i] + in[1] * m[4 + i] + in[2] * m[8 + i] + in[3] * m[12 + i];
}
}  // namespace

bool projectPoint(const glView& view, vect p, double* x, double* y, double* z) {
  double in[4] = {p.x, p.y, p.z, 1.0}, eye[4], clip[4];
  multiply(view.modelview, in, eye);
  multiply(view.projection, eye, clip);
  if (clip[3] == 0.0) return false;
  for (int i = 0; i < 3; ++i) clip[i] = clip[i] / clip[3] * 0.5 + 0.5;
  *x = clip[0] * view.viewport[2] + view.viewport[0];
  *y = clip[1] * view.viewport[3] + view.viewport[1];
  *z = clip[2];
  return true;
}
