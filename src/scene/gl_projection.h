// Where points land in a GL view, computed on the CPU exactly as gluProject
// computes them (double precision, the modelview then the projection, the
// perspective division, then the viewport), so that passes over millions of
// facet centres can run in parallel threads instead of one gluProject call
// each.
#pragma once

#include "geometry/vectors.h"

struct glView {
  double modelview[16];   // column-major, as glGetDoublev gives it
  double projection[16];
  int viewport[4];        // x, y, width, height
};

// The current context's modelview, projection and viewport.
glView currentGlView();

// Whether a and b are the same view (every matrix element and the viewport
// equal).
bool sameGlView(const glView& a, const glView& b);

// Window coordinates of p: x, y in pixels from the viewport's lower left
// corner, z the window depth (0 near, 1 far). False, leaving the outputs
// unset, where gluProject fails (a clip-space w of 0).
// Inline: passes over millions of points call it once a point.
inline bool projectPoint(const glView& view, vect p, double* x, double* y, double* z) {
  const double in[4] = {p.x, p.y, p.z, 1.0};
  double eye[4], clip[4];
  for (int i = 0; i < 4; ++i)
    eye[i] = in[0] * view.modelview[i] + in[1] * view.modelview[4 + i] +
             in[2] * view.modelview[8 + i] + in[3] * view.modelview[12 + i];
  for (int i = 0; i < 4; ++i)
    clip[i] = eye[0] * view.projection[i] + eye[1] * view.projection[4 + i] +
              eye[2] * view.projection[8 + i] + eye[3] * view.projection[12 + i];
  if (clip[3] == 0.0) return false;
  // Division by a w of 1 (orthographic views) changes nothing: skipped.
  if (clip[3] == 1.0)
    for (int i = 0; i < 3; ++i) clip[i] = clip[i] * 0.5 + 0.5;
  else
    for (int i = 0; i < 3; ++i) clip[i] = clip[i] / clip[3] * 0.5 + 0.5;
  *x = clip[0] * view.viewport[2] + view.viewport[0];
  *y = clip[1] * view.viewport[3] + view.viewport[1];
  *z = clip[2];
  return true;
}
