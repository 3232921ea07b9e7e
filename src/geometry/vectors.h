// The three-component vector of the whole program, its spherical counterpart
// and the free functions every module uses for geometry.
//
// Single precision throughout unless a function says otherwise. Angles given
// to or returned by these functions are in degrees, except angleV_rad. Every
// degree/radian conversion uses pi = 3.141592, so a quarter turn is 1.570796
// rad and acos(0) comes back as about 90.00002 degrees.
//
// None of these functions reports an error: degenerate input propagates as
// IEEE values (a zero vector gives NaN where a length divides).
#pragma once

#include <cmath>

// A point or direction in km in the body-fixed frame, or an r, g, b colour in
// [0, 1].
struct vect {
  float x;
  float y;
  float z;  // the body's rotation axis for shape coordinates
};

// Spherical coordinates: degrees and distance from the origin.
struct sphVect {
  float lat;  // -90 to 90, positive towards +z
  float lon;  // 0 to 360, from +x towards +y
  float r;
};

// Result of testIntersection: point is meaningful only when hit is 1.
struct rayHit {
  int hit;
  vect point;
};

// ---- One-line operations ---------------------------------------------------
// Defined here so that the compiler inlines them in the loops over facets;
// without contraction into fused multiply-adds (the build targets plain
// x86-64) every result has the bits of the out-of-line functions.
inline vect vectDefine(float x, float y, float z) { return vect{x, y, z}; }
inline vect vectAdd(vect a, vect b) { return vect{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline vect vectSubtract(vect a, vect b) { return vect{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline vect vectMult(vect a, float s) { return vect{s * a.x, s * a.y, s * a.z}; }
inline vect vectDiv(vect a, float s) { return vect{a.x / s, a.y / s, a.z / s}; }
// sqrt((x x + y y) + z z)
inline float norm(vect a) {
  float s = a.x * a.x + a.y * a.y;
  s = s + a.z * a.z;
  return std::sqrt(s);
}
// (a.x b.x + a.y b.y) + a.z b.z
inline float dot(vect a, vect b) {
  float s = a.x * b.x + a.y * b.y;
  return s + a.z * b.z;
}
inline vect cross(vect a, vect b) {
  return vect{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// a / norm(a); a zero vector gives NaN components.
inline vect normalize(vect a) {
  float n = norm(a);
  return vect{a.x / n, a.y / n, a.z / n};
}
// Exact float comparison of each component (NaN never equal, +0 == -0).
inline bool vectEqual(vect a, vect b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
// M times the column vector a; M is [row][column].
inline vect rotateVec(vect a, const float M[3][3]) {
  return vect{M[0][0] * a.x + M[0][1] * a.y + M[0][2] * a.z,
              M[1][0] * a.x + M[1][1] * a.y + M[1][2] * a.z,
              M[2][0] * a.x + M[2][1] * a.y + M[2][2] * a.z};
}
// The transpose of M times a: for a rotation M, the inverse turn.
inline vect rotateVecTransposed(vect a, const float M[3][3]) {
  return vect{M[0][0] * a.x + M[1][0] * a.y + M[2][0] * a.z,
              M[0][1] * a.x + M[1][1] * a.y + M[2][1] * a.z,
              M[0][2] * a.x + M[1][2] * a.y + M[2][2] * a.z};
}
// Prints "label: [x, y, z] (norm)" on standard output.
void vectPrint(const char* label, vect a);

// ---- Rotations, angles, spherical coordinates ------------------------------
// Rotates a about axis (used as given: pass a unit vector) by angle degrees,
// right-hand rule.
vect rotateVecAxis(vect a, vect axis, float angle);
// Angle between a and b in degrees / radians, from the float cosine except
// within about a quarter degree of 0 or 180, where it is taken in double from
// the sine and cosine: parallel vectors give exactly 0 and antiparallel
// exactly 180 (pi); angleV never exceeds 180. A zero-length argument gives
// NaN.
float angleV(vect a, vect b);
float angleV_rad(vect a, vect b);
// Phase angle at a surface point, degrees: the angle at point between the
// directions to the Sun (sunDir, a unit vector, times sunDist km) and to the
// spacecraft (scPos, a position in km in the same frame).
float phaseAngle(vect point, vect sunDir, float sunDist, vect scPos);
// Latitude, longitude in [0, 360) and radius of a. On the z axis lon = 0 and
// lat is about +-90.00002; at the origin lat is NaN.
sphVect vect2sph(vect a);
vect sph2vect(sphVect s);

// ---- Triangles -------------------------------------------------------------
// 1 when (px, py) lies in the 2-D triangle, edges and corners included; a
// degenerate triangle contains nothing.
int isPointInTriangle2D(float x1, float y1, float x2, float y2, float x3, float y3, float px,
                        float py);

// The ray (origin, direction) against the facet p1, p2, p3 (file order) whose
// normal is given. No hit when the first vertex lies behind the ray's origin
// (point is then not computed), when the ray does not meet the facet's front
// side (the side the file-order winding faces: reversed order means no hit),
// when the ray is parallel to the plane, for a degenerate facet, and unless
// the point of the plane lies strictly inside the triangle (edges excluded).
// Neither the normal nor the direction needs unit length.
rayHit testIntersection(vect origin, vect direction, vect p1, vect p2, vect p3, vect normal);

// The ray (origin, direction) against the facet p1, p2, p3 (file order) for
// rays cast outward from inside a body (from its centre, or near it): no hit
// when p1 lies behind the origin; otherwise the point of the facet's plane on
// the ray's line, a hit when it lies strictly inside the facet and the facet
// faces away from the frame's centre (0, 0, 0) (the inside test is made about
// the centre), so a ray from the centre meets the outer surface. No hit for a
// ray parallel to the plane or a degenerate facet. testIntersection, which
// asks for the facet's front side, serves rays that come from outside.
rayHit testIntersectionFromCentre(vect origin, vect direction, vect p1, vect p2, vect p3,
                                  vect normal);

// The piece of the plane through c with normal n inside the triangle: a new
// array of two vects (release with delete[]). Both ends (0, 0, 0) when the
// plane does not cross the triangle; callers treat equal ends as no cut.
vect* trianglePlaneIntersection(vect p1, vect p2, vect p3, vect c, vect n);
// The same cut written into segment[0..1], without allocating; returns
// whether the plane crosses the triangle (ends left at (0, 0, 0) if not).
bool trianglePlaneCut(vect p1, vect p2, vect p3, vect c, vect n, vect segment[2]);

// Maps q from the frame spanned at a by b - a and c - a onto the frame t0,
// t1, t2; exact only when b - a and c - a are orthonormal.
vect vectTransform(vect a, vect b, vect c, vect t0, vect t1, vect t2, vect q);
