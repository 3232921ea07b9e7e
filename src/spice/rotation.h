// Rotation matrices as the toolkit writes them: [angle]_axis is the matrix
// that rotates a coordinate frame by angle about axis (1 = x, 2 = y, 3 = z),
// so it maps vectors from the old frame to the new one.
#pragma once

#include "spice/rotation_math.h"

namespace spice {

using Mat3 = double[3][3];

// [angle]_axis; axis outside 1..3 gives the identity.
void axisRotation(int axis, double angle, double r[3][3]);
void identity(double r[3][3]);
// out = [angle]_axis m, row by row as the toolkit forms it (the row of the
// axis copied, the other two combined with the angle's cosine and sine).
// out may not alias m.
void rotateMatrix(const double m[3][3], double angle, int axis, double out[3][3]);
// [angle3]_axis3 [angle2]_axis2 [angle1]_axis1, formed as the toolkit forms
// it: [angle1]_axis1, then rotated by angle2 and by angle3.
void eulerToMatrix(double angle3, double angle2, double angle1, int axis3, int axis2, int axis1,
                   double r[3][3]);

// m2eul: the angles of r = [angle3]_axis3 [angle2]_axis2 [angle1]_axis1.
// Signals SPICE(BADAXISNUMBERS) for axes outside 1..3 or a middle axis equal
// to a neighbour, SPICE(NOTAROTATION) when r is not a rotation within the
// toolkit's tolerance (columns are normalised first). In the degenerate case
// (angle2 at 0 or pi for a3 == a1, at +-pi/2 otherwise) angle3 is 0 and angle1
// carries the whole rotation. Angles: angle3, angle1 in [-pi, pi];
// angle2 in [0, pi] when axis3 == axis1, else in [-pi/2, pi/2].
bool matrixToEuler(const double r[3][3], int axis3, int axis2, int axis1, double& angle3,
                   double& angle2, double& angle1);

}  // namespace spice
