// Rotation and quaternion helpers. See rotation_math.h.
#include "spice/rotation_math.h"

#include <algorithm>
#include <cmath>

namespace spice {

// Divides each component by the largest magnitude before squaring, so the squares neither overflow
// nor underflow: {3e200, 4e200, 0} gives big = 4e200, a = 0.75, b = 1, sqrt(1.5625) = 1.25, and
// the result is 5e200. A zero vector returns 0 before any division.
double vectorNorm(const double v[3]) {
  const double big = std::max(std::fabs(v[0]), std::max(std::fabs(v[1]), std::fabs(v[2])));
  if (big == 0.0) return 0.0;
  const double a = v[0] / big, b = v[1] / big, c = v[2] / big;
  return big * std::sqrt(a * a + b * b + c * c);
}

// Uses the same largest-component scaling over four components. An all-zero quaternion yields all
// zeros rather than dividing by a zero length.
void unitQuaternion(const double q[4], double out[4]) {
  double big = 0.0;
  for (int i = 0; i < 4; ++i) big = std::max(big, std::fabs(q[i]));
  if (big == 0.0) {
    for (int i = 0; i < 4; ++i) out[i] = 0.0;
    return;
  }
  double sum = 0.0;
  for (int i = 0; i < 4; ++i) {
    const double a = q[i] / big;
    sum = sum + a * a;
  }
  const double len = big * std::sqrt(sum);
  for (int i = 0; i < 4; ++i) out[i] = q[i] / len;
}

void quaternionToMatrix(const double q[4], double m[3][3]) {
  // Dividing every product by the squared length l2 lets a quaternion of any nonzero length give a
  // rotation. For example, {2, 0, 0, 0} has l2 = 4, every product holding q[1..3] is zero, and the
  // result is the identity.
  const double l2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
  if (l2 == 0.0) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = i == j ? 1.0 : 0.0;
    return;
  }
  const double s = 1.0 / l2;
  const double q01 = q[0] * q[1] * s, q02 = q[0] * q[2] * s, q03 = q[0] * q[3] * s;
  const double q11 = q[1] * q[1] * s, q12 = q[1] * q[2] * s, q13 = q[1] * q[3] * s;
  const double q22 = q[2] * q[2] * s, q23 = q[2] * q[3] * s, q33 = q[3] * q[3] * s;
  m[0][0] = 1.0 - 2.0 * (q22 + q33);
  m[0][1] = 2.0 * (q12 - q03);
  m[0][2] = 2.0 * (q13 + q02);
  m[1][0] = 2.0 * (q12 + q03);
  m[1][1] = 1.0 - 2.0 * (q11 + q33);
  m[1][2] = 2.0 * (q23 - q01);
  m[2][0] = 2.0 * (q13 - q02);
  m[2][1] = 2.0 * (q23 + q01);
  m[2][2] = 1.0 - 2.0 * (q11 + q22);
}

// The four candidates satisfy cc4 = 4c² and s114, s224, s334 = 4s[k]², and they sum to 4 for any
// trace. At least one is therefore at least 1, so the chosen root is at least 0.5 and the divisor
// 4 times it is at least 2. The identity gives cc4 = 4, c = 1 and a zero vector part.
void matrixToQuaternion(const double m[3][3], double q[4]) {
  // Pick the best-conditioned of the four component formulas.
  const double trace = m[0][0] + m[1][1] + m[2][2];
  const double mtrace = 1.0 - trace;
  const double cc4 = 1.0 + trace;
  const double s114 = mtrace + 2.0 * m[0][0];
  const double s224 = mtrace + 2.0 * m[1][1];
  const double s334 = mtrace + 2.0 * m[2][2];
  double c, s[3];
  if (cc4 >= 1.0) {
    c = std::sqrt(cc4 * 0.25);
    const double f = 1.0 / (c * 4.0);
    s[0] = (m[2][1] - m[1][2]) * f;
    s[1] = (m[0][2] - m[2][0]) * f;
    s[2] = (m[1][0] - m[0][1]) * f;
  } else if (s114 >= 1.0) {
    s[0] = std::sqrt(s114 * 0.25);
    const double f = 1.0 / (s[0] * 4.0);
    c = (m[2][1] - m[1][2]) * f;
    s[1] = (m[0][1] + m[1][0]) * f;
    s[2] = (m[0][2] + m[2][0]) * f;
  } else if (s224 >= 1.0) {
    s[1] = std::sqrt(s224 * 0.25);
    const double f = 1.0 / (s[1] * 4.0);
    c = (m[0][2] - m[2][0]) * f;
    s[0] = (m[0][1] + m[1][0]) * f;
    s[2] = (m[1][2] + m[2][1]) * f;
  } else {
    s[2] = std::sqrt(s334 * 0.25);
    const double f = 1.0 / (s[2] * 4.0);
    c = (m[1][0] - m[0][1]) * f;
    s[0] = (m[0][2] + m[2][0]) * f;
    s[1] = (m[1][2] + m[2][1]) * f;
  }
  // Polished to unit length, as the toolkit does.
  const double l2 = c * c + s[0] * s[0] + s[1] * s[1] + s[2] * s[2];
  if (l2 != 1.0) {
    const double polish = 1.0 / std::sqrt(l2);
    c *= polish;
    s[0] *= polish;
    s[1] *= polish;
    s[2] *= polish;
  }
  // q and -q give the same matrix, so the sign is chosen to make the scalar part nonnegative.
  if (c < 0.0) {
    c = -c;
    s[0] = -s[0];
    s[1] = -s[1];
    s[2] = -s[2];
  }
  q[0] = c;
  q[1] = s[0];
  q[2] = s[1];
  q[3] = s[2];
}

// The scalar part comes first and is nonnegative from matrixToQuaternion, so the angle 2 atan2(n,
// q[0]) lies in [0, pi]. A quarter turn about z gives q = {cos 45°, 0, 0, sin 45°}, n = sin 45°,
// and an angle of 90°.
void rotationAxisAngle(const double m[3][3], double axis[3], double* angle) {
  double q[4];
  matrixToQuaternion(m, q);
  const double n = vectorNorm(q + 1);
  // A zero vector part means no rotation, and the axis is reported as +z by convention.
  if (n == 0.0) {
    axis[0] = 0.0;
    axis[1] = 0.0;
    axis[2] = 1.0;
    *angle = 0.0;
    return;
  }
  // A zero scalar part is a half turn, where the vector part is already unit length after
  // polishing.
  if (q[0] == 0.0) {
    axis[0] = q[1];
    axis[1] = q[2];
    axis[2] = q[3];
    *angle = M_PI;
    return;
  }
  axis[0] = q[1] / n;
  axis[1] = q[2] / n;
  axis[2] = q[3] / n;
  *angle = 2.0 * std::atan2(n, q[0]);
}

void axisAngleRotation(const double axis[3], double angle, double m[3][3]) {
  const double n = vectorNorm(axis);
  // A zero axis has no direction, so the identity is returned.
  if (n == 0.0) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = i == j ? 1.0 : 0.0;
    return;
  }
  const double x[3] = {axis[0] / n, axis[1] / n, axis[2] / n};
  const double c = std::cos(angle), s = std::sin(angle);
  // Column j is basis vector e_j rotated about x, in the toolkit's steps:
  // its projection p on x (x scaled by its largest component first), the
  // rest v1 = e_j - p, v2 = x cross v1, then (c v1 + s v2) + p.
  const double big = std::max(std::fabs(x[0]), std::max(std::fabs(x[1]), std::fabs(x[2])));
  const double r[3] = {x[0] / big, x[1] / big, x[2] / big};
  const double rr = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
  for (int j = 0; j < 3; ++j) {
    // Dividing r[j] by r·r equals (e_j · x)/(x · x) because r is parallel to x, so p is the
    // projection of e_j on the axis.
    const double scale = r[j] * 1.0 / rr;  // (e_j . r) |e_j|_max / (r . r)
    const double p[3] = {scale * r[0], scale * r[1], scale * r[2]};
    double v1[3] = {0.0 - p[0], 0.0 - p[1], 0.0 - p[2]};
    v1[j] = 1.0 - p[j];
    const double v2[3] = {x[1] * v1[2] - x[2] * v1[1], x[2] * v1[0] - x[0] * v1[2],
                          x[0] * v1[1] - x[1] * v1[0]};
    for (int i = 0; i < 3; ++i) m[i][j] = (c * v1[i] + s * v2[i]) + p[i];
  }
}

namespace {

// Unit vector along v, the length scaled by the largest component first (no
// overflow or underflow); v unchanged when zero.
void unitInPlace(double v[3]) {
  const double len = vectorNorm(v);
  if (len == 0.0) return;
  for (int i = 0; i < 3; ++i) v[i] /= len;
}

// Unit vector along a x b; each factor is first scaled by its largest
// component (the toolkit's order of operations, to the bit).
void unitCross(const double a[3], const double b[3], double out[3]) {
  const double ma = std::max(std::fabs(a[0]), std::max(std::fabs(a[1]), std::fabs(a[2])));
  const double mb = std::max(std::fabs(b[0]), std::max(std::fabs(b[1]), std::fabs(b[2])));
  double x[3] = {a[0], a[1], a[2]}, y[3] = {b[0], b[1], b[2]};
  for (int i = 0; i < 3; ++i) {
    if (ma != 0.0) x[i] /= ma;
    if (mb != 0.0) y[i] /= mb;
  }
  out[0] = x[1] * y[2] - x[2] * y[1];
  out[1] = x[2] * y[0] - x[0] * y[2];
  out[2] = x[0] * y[1] - x[1] * y[0];
  unitInPlace(out);
}

}  // namespace

// Column 1 keeps its direction. Column 3 becomes unit(c1 × c2), and column 2 is then rebuilt as
// unit(c3 × c1), giving right-handed orthonormal columns. The third input column is never read,
// and c3 must be formed before c2 is overwritten.
void orthonormalizeColumns(double m[3][3]) {
  double c1[3] = {m[0][0], m[1][0], m[2][0]}, c2[3] = {m[0][1], m[1][1], m[2][1]}, c3[3];
  unitInPlace(c1);
  unitCross(c1, c2, c3);
  unitCross(c3, c1, c2);
  for (int i = 0; i < 3; ++i) {
    m[i][0] = c1[i];
    m[i][1] = c2[i];
    m[i][2] = c3[i];
  }
}

// Computes out = a b. Every out element is written while later ones still read a and b, so out may
// not alias either input.
void matMul(const double a[3][3], const double b[3][3], double out[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
}

// Computes out = a bᵀ by reading row j of b in place of column j.
void matMulT(const double a[3][3], const double b[3][3], double out[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = a[i][0] * b[j][0] + a[i][1] * b[j][1] + a[i][2] * b[j][2];
}

// Computes out = aᵀ b by reading column i of a in place of row i; matrixToEuler relies on it for
// changeᵀ times the turned matrix.
void matTMul(const double a[3][3], const double b[3][3], double out[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = a[0][i] * b[0][j] + a[1][i] * b[1][j] + a[2][i] * b[2][j];
}

// Writes out[i][j] from a[j][i], so out may not alias a.
void transpose(const double a[3][3], double out[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = a[j][i];
}

}  // namespace spice
