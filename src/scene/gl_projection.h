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
bool projectPoint(const glView& view, vect p, double* x, double* y, double* z);
