// Small 3x3 rotation and quaternion helpers with the toolkit's conventions.
//
// Quaternions are (q0, q1, q2, q3) with q0 the scalar part; a quaternion
// q = (cos(a/2), sin(a/2) u) gives the matrix that rotates vectors by the
// angle a about u (the toolkit's "SPICE" quaternion style, as stored in CKs).
#pragma once

namespace spice {

// Length of v with every component first divided by the largest magnitude
// (no overflow or underflow; the toolkit's order of operations, to the bit).
double vectorNorm(const double v[3]);

// Matrix of quaternion q. A quaternion that is not of unit length is
// normalised (the matrix is that of q/|q|); the zero quaternion gives the
// identity.
void quaternionToMatrix(const double q[4], double m[3][3]);

// q divided by its length, the length taken with every component first
// divided by the largest magnitude (the toolkit's unitising of a 4-vector, to
// the bit); the zero quaternion stays zero.
void unitQuaternion(const double q[4], double out[4]);

// Unit quaternion of rotation matrix m, with q0 >= 0. m is assumed to be a
// rotation (no check).
void matrixToQuaternion(const double m[3][3], double q[4]);

// Axis (unit) and angle (radians, in [0, pi]) of rotation matrix m, such that
// m rotates vectors by angle about axis. The identity gives axis (0, 0, 1) and
// angle 0.
void rotationAxisAngle(const double m[3][3], double axis[3], double* angle);

// Matrix that rotates vectors by `angle` about `axis` (any non-zero length; a
// zero axis gives the identity).
void axisAngleRotation(const double axis[3], double angle, double m[3][3]);

// out = a * b, out = a * b^T, out = a^T * b. out may alias neither input.
// Makes a nearly orthonormal matrix a rotation the toolkit's way: column 1
// normalised, column 3 = unit(column 1 x column 2), column 2 = unit(column 3
// x column 1). Columns of zero length stay as they are.
void orthonormalizeColumns(double m[3][3]);

void matMul(const double a[3][3], const double b[3][3], double out[3][3]);
void matMulT(const double a[3][3], const double b[3][3], double out[3][3]);
void matTMul(const double a[3][3], const double b[3][3], double out[3][3]);
void transpose(const double a[3][3], double out[3][3]);

}  // namespace spice
