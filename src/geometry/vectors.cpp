#include "geometry/vectors.h"

#include <cmath>
#include <cstdio>

void vectPrint(const char* label, vect a) {
  std::printf("%s: [%.3f, %.3f, %.3f] (%.3f)\n", label ? label : "", a.x, a.y, a.z, norm(a));
}

// ---- Rotations, angles, spherical coordinates ------------------------------

vect rotateVecAxis(vect a, vect axis, float angle) {
  double theta = (double)angle * 3.141592 / 180.0;
  float s = (float)std::sin(theta);
  float c = (float)std::cos(theta);
  float t = 1.0f - c;
  float u = axis.x, v = axis.y, w = axis.z;
  float M[3][3] = {{u * u * t + c, u * v * t - w * s, u * w * t + v * s},
                   {u * v * t + w * s, v * v * t + c, v * w * t - u * s},
                   {u * w * t - v * s, v * w * t + u * s, w * w * t + c}};
  return rotateVec(a, M);
}

float angleV_rad(vect a, vect b) {
  float d = dot(a, b);
  float la = norm(a);
  float lb = norm(b);
  float q = d / (lb * la);
  // Near +-1 a float cosine is one rounding step from the end (about 0.02
  // degrees: (1, 2, 3) and (-1, -2, -3) came out at 179.98), so there the
  // angle is taken from the sine and cosine in double: parallel vectors give
  // exactly 0 and antiparallel exactly pi. A NaN quotient (zero-length
  // argument) fails both comparisons and stays NaN.
  if (std::fabs(q) > 0.99999f) {
    const double cx = (double)a.y * b.z - (double)a.z * b.y;
    const double cy = (double)a.z * b.x - (double)a.x * b.z;
    const double cz = (double)a.x * b.y - (double)a.y * b.x;
    const double c = (double)a.x * b.x + (double)a.y * b.y + (double)a.z * b.z;
    return (float)std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), c);
  }
  return std::acos(q);
}

// Degrees with the program's pi; the angle between two vectors is at most 180
// degrees, which pi itself (3.1415927 as a float) would overshoot by 4e-5.
float angleV(vect a, vect b) {
  const double degrees = (double)angleV_rad(a, b) * 180.0 / 3.141592;
  return degrees > 180.0 ? 180.0f : (float)degrees;
}

float phaseAngle(vect point, vect sunDir, float sunDist, vect scPos) {
  return angleV(vectSubtract(vectMult(sunDir, sunDist), point), vectSubtract(scPos, point));
}

sphVect vect2sph(vect a) {
  sphVect s;
  float rho2 = a.x * a.x + a.y * a.y;
  float rho = std::sqrt(rho2);
  if (rho2 == 0.0f) {
    s.lon = 0.0f;
  } else {
    float L = std::acos(a.x / rho);
    if (a.y < 0) L = -L;
    s.lon = (float)((double)(L * 180.0f) / 3.141592);
    if (s.lon < 0) s.lon += 360.0f;
  }
  float la = std::atan(a.z / rho);
  s.lat = (float)((double)(la * 180.0f) / 3.141592);
  s.r = std::sqrt(a.z * a.z + rho2);
  return s;
}

vect sph2vect(sphVect s) {
  double phi = (double)s.lat * 3.141592 / 180.0;
  double lambda = (double)s.lon * 3.141592 / 180.0;
  return vect{(float)(s.r * std::cos(phi) * std::cos(lambda)),
              (float)(s.r * std::cos(phi) * std::sin(lambda)), (float)(s.r * std::sin(phi))};
}

// ---- Triangles -------------------------------------------------------------

int isPointInTriangle2D(float x1, float y1, float x2, float y2, float x3, float y3, float px,
                        float py) {
  float den = (y1 - y3) * (x3 - x2) + (y2 - y3) * (x1 - x3);
  float l1 = ((y2 - y3) * (px - x3) + (x3 - x2) * (py - y3)) / den;
  if (!(l1 >= 0.0f && l1 <= 1.0f)) return 0;
  float l2 = ((y3 - y1) * (px - x3) + (x1 - x3) * (py - y3)) / den;
  if (!(l2 >= 0.0f && l2 <= 1.0f)) return 0;
  float l3 = (float)(1.0 - (double)l1 - (double)l2);
  return (l3 >= 0.0f && l3 <= 1.0f) ? 1 : 0;
}

rayHit testIntersection(vect origin, vect direction, vect p1, vect p2, vect p3, vect normal) {
  rayHit r;
  r.hit = 0;
  r.point = vect{0, 0, 0};
  vect toP1 = vectSubtract(p1, origin);
  if (dot(toP1, direction) < 0) return r;

  float t = dot(toP1, normal) / dot(normal, direction);
  r.point = vectAdd(origin, vectMult(direction, t));

  // The facet's own winding decides its front side and the inside test, so
  // the result does not depend on where the frame's origin lies (a concave
  // body has facets whose plane has the origin in front of it).
  vect e1 = vectSubtract(p2, p1);
  vect e2 = vectSubtract(p3, p2);
  vect e3 = vectSubtract(p1, p3);
  vect facing = cross(e1, vectSubtract(p3, p1));
  if (!(dot(facing, direction) < 0)) return r;  // back side, parallel or degenerate
  vect q = r.point;
  if (dot(cross(e1, vectSubtract(q, p1)), facing) > 0 &&
      dot(cross(e2, vectSubtract(q, p2)), facing) > 0 &&
      dot(cross(e3, vectSubtract(q, p3)), facing) > 0)
    r.hit = 1;
  return r;
}

rayHit testIntersectionFromCentre(vect origin, vect direction, vect p1, vect p2, vect p3,
                                  vect normal) {
  rayHit r;
  r.hit = 0;
  r.point = vect{0, 0, 0};
  if (dot(vectSubtract(p1, origin), direction) < 0) return r;
  const float t = dot(vectSubtract(p1, origin), normal) / dot(normal, direction);
  r.point = vectAdd(origin, vectMult(direction, t));
  const vect q = r.point;
  r.hit = dot(q, cross(p2, p3)) > 0 && dot(q, cross(p3, p1)) > 0 && dot(q, cross(p1, p2)) > 0;
  return r;
}

vect* trianglePlaneIntersection(vect p1, vect p2, vect p3, vect c, vect n) {
  vect* seg = new vect[2];
  trianglePlaneCut(p1, p2, p3, c, n, seg);
  return seg;
}

bool trianglePlaneCut(vect p1, vect p2, vect p3, vect c, vect n, vect seg[2]) {
  seg[0] = vect{0, 0, 0};
  seg[1] = vect{0, 0, 0};
  const vect p[3] = {p1, p2, p3};
  bool pos[3];
  for (int k = 0; k < 3; k++) pos[k] = dot(vectSubtract(p[k], c), n) > 0;
  int count = (int)pos[0] + (int)pos[1] + (int)pos[2];
  if (count == 0 || count == 3) return false;
  // The lone vertex is the one whose side differs from the other two.
  int lone;
  if (pos[0] != pos[1] && pos[0] != pos[2])
    lone = 0;
  else if (pos[1] != pos[0] && pos[1] != pos[2])
    lone = 1;
  else
    lone = 2;
  vect pk = p[lone];
  int end = 0;
  for (int a = 0; a < 3; a++) {
    if (a == lone) continue;
    vect pa = p[a];
    vect d = vectSubtract(pk, pa);
    float t = dot(vectSubtract(c, pa), n) / dot(d, n);
    seg[end++] = vectAdd(pa, vectMult(d, t));
  }
  return true;
}

vect vectTransform(vect a, vect b, vect c, vect t0, vect t1, vect t2, vect q) {
  vect qa = vectSubtract(q, a);
  float s = dot(vectSubtract(b, a), qa);
  float w = dot(vectSubtract(c, a), qa);
  return vect{t0.x + s * (t1.x - t0.x) + w * (t2.x - t0.x),
              t0.y + s * (t1.y - t0.y) + w * (t2.y - t0.y),
              t0.z + s * (t1.z - t0.z) + w * (t2.z - t0.z)};
}
