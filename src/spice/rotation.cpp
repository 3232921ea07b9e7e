#include "spice/rotation.h"

#include <cmath>
#include <string>

#include "spice/errors.h"

namespace spice {

void axisRotation(int axis, double angle, double r[3][3]) {
  identity(r);
  if (axis < 1 || axis > 3) return;
  const double c = std::cos(angle), s = std::sin(angle);
  const int i = axis % 3, j = (axis + 1) % 3;  // the two other axes, cyclic
  r[i][i] = c;
  r[i][j] = s;
  r[j][i] = -s;
  r[j][j] = c;
}

void identity(double r[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = i == j ? 1.0 : 0.0;
}

void rotateMatrix(const double m[3][3], double angle, int axis, double out[3][3]) {
  if (axis < 1 || axis > 3) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) out[i][j] = m[i][j];
    return;
  }
  const double c = std::cos(angle), s = std::sin(angle);
  const int i1 = axis - 1, i2 = axis % 3, i3 = (axis + 1) % 3;
  for (int k = 0; k < 3; ++k) {
    out[i1][k] = m[i1][k];
    out[i2][k] = c * m[i2][k] + s * m[i3][k];
    out[i3][k] = -s * m[i2][k] + c * m[i3][k];
  }
}

void eulerToMatrix(double angle3, double angle2, double angle1, int axis3, int axis2, int axis1,
                   double r[3][3]) {
  double a[3][3], b[3][3];
  axisRotation(axis1, angle1, a);
  rotateMatrix(a, angle2, axis2, b);
  rotateMatrix(b, angle3, axis3, r);
}

namespace {
double clamp1(double x) { return x > 1.0 ? 1.0 : (x < -1.0 ? -1.0 : x); }
}  // namespace

bool matrixToEuler(const double rin[3][3], int a3, int a2, int a1, double& angle3, double& angle2,
                   double& angle1) {
  if (a3 < 1 || a3 > 3 || a2 < 1 || a2 > 3 || a1 < 1 || a1 > 3) {
    setError("SPICE(BADAXISNUMBERS)", "Axis numbers are " + std::to_string(a3) + ",  " +
                                          std::to_string(a2) + ",  " + std::to_string(a1) + ".");
    return false;
  }
  if (a2 == a3 || a2 == a1) {
    setError("SPICE(BADAXISNUMBERS)", "Middle axis matches neighbor: " + std::to_string(a3) + " " +
                                          std::to_string(a2) + " " + std::to_string(a1) + ".");
    return false;
  }
  // Each column made a unit vector (the scaled norm), then the result checked
  // to be a rotation.
  double r[3][3];
  for (int j = 0; j < 3; ++j) {
    const double col[3] = {rin[0][j], rin[1][j], rin[2][j]};
    const double n = vectorNorm(col);
    if (!(std::fabs(n - 1.0) <= 0.1)) {
      setError("SPICE(NOTAROTATION)", "Input matrix is not a rotation.");
      return false;
    }
    for (int i = 0; i < 3; ++i) r[i][j] = col[i] / n;
  }
  const double det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                     r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                     r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
  if (!(std::fabs(det - 1.0) <= 0.1)) {
    setError("SPICE(NOTAROTATION)", "Input matrix is not a rotation.");
    return false;
  }
  // Every sequence is factored as the toolkit factors it: a-b-a as 3-1-3 and
  // a-b-c as 1-2-3, in a right-handed basis whose axes are signed unit
  // vectors of the original one. The change of basis is multiplied out in
  // full (r * change, then change^T times that), so the zeros of the result
  // carry the signs those products give them, and those signs choose between
  // 0 and -0, pi and -pi. The middle angle comes from the one element that
  // holds its cosine or sine; at gimbal lock (that element at +-1) the first
  // angle is 0 and the last carries the whole turn about the remaining axis.
  static const int kNext[3] = {2, 3, 1};
  double change[3][3] = {};
  double lastSign = 1.0;
  if (a3 == a1) {
    // Basis {e(b), e(next b), e(a)} when b follows a, else {e(b), -e(next a), e(a)}.
    change[a2 - 1][0] = 1.0;
    if (a2 == kNext[a3 - 1])
      change[kNext[a2 - 1] - 1][1] = 1.0;
    else
      change[kNext[a3 - 1] - 1][1] = -1.0;
    change[a3 - 1][2] = 1.0;
  } else {
    // Basis {e(a), e(b), e(c)} when b follows a, else {e(a), e(b), -e(c)}:
    // the third axis reversed, which reverses the last angle.
    change[a3 - 1][0] = 1.0;
    change[a2 - 1][1] = 1.0;
    if (a2 != kNext[a3 - 1]) lastSign = -1.0;
    change[a1 - 1][2] = lastSign;
  }
  double turned[3][3], m[3][3];
  matMul(r, change, turned);
  matTMul(change, turned, m);
  if (a3 == a1) {
    angle2 = std::acos(clamp1(m[2][2]));
    if (std::fabs(m[2][2]) >= 1.0) {
      angle3 = 0.0;
      angle1 = std::atan2(m[0][1], m[0][0]);
    } else {
      angle3 = std::atan2(m[0][2], m[1][2]);
      angle1 = std::atan2(m[2][0], -m[2][1]);
    }
  } else {
    angle2 = std::asin(clamp1(-m[0][2]));
    if (std::fabs(m[0][2]) >= 1.0) {
      angle3 = 0.0;
      angle1 = lastSign * std::atan2(-m[1][0], m[1][1]);
    } else {
      angle3 = std::atan2(m[1][2], m[2][2]);
      angle1 = lastSign * std::atan2(m[0][1], m[0][0]);
    }
  }
  return true;
}

}  // namespace spice
