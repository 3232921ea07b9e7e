/*
 * Implements the trackball side of TrackBallCamera. Mouse drags turn two angles, measured from the
 * anchor stored by resetPosition, and the wheel changes the eye distance. The three look methods
 * then multiply the current OpenGL matrix by an eye set-up that uses those values. Here the
 * instrument fields only get their starting values.
 */
#include "scene/camera.h"

#include <FL/Fl.H>
#include <FL/Enumerations.H>
#include <FL/gl.h>
#include <GL/glu.h>

TrackBallCamera::TrackBallCamera()
    : distance(5.0),
      motionSensivity(0.5),
      scrollSensivity(5.0),
      angleX(0.0),
      angleY(0.0),
      angleZ(0.0) {
  showFootprint = 0;
  dragged = false;
}

TrackBallCamera::~TrackBallCamera() {}

// ---- Mouse reactions --------------------------------------------------------

void TrackBallCamera::OnMouseDrag() {
  // The motion is measured from the position last stored by resetPosition, not from the previous
  // event, so the caller must store each new position. For example, 10 pixels to the right at
  // sensitivity 0.5 turns angleZ by 5 degrees.
  int dx = Fl::event_x() - screenX;
  int dy = Fl::event_y() - screenY;
  angleY += motionSensivity * dy;
  angleZ += motionSensivity * dx;
  dragged = true;
}

void TrackBallCamera::OnMouseDragWhenTimeSet(float x, float y) {
  // The differences are taken in float, so a fractional position gives a fractional turn; the turn
  // is otherwise the same as in OnMouseDrag.
  float dx = x - (float)screenX;
  float dy = y - (float)screenY;
  angleY += motionSensivity * dy;
  angleZ += motionSensivity * dx;
  dragged = true;
}

void TrackBallCamera::OnMouseButton() {
  if (Fl::event() != FL_MOUSEWHEEL) return;
  // The clamp keeps distance at 0.1 or more, so the eye in look() stays on the +X side of the
  // origin. Zooming out has no upper limit.
  if (Fl::event_dy() > 0) {
    distance -= scrollSensivity;
    if (distance < 0.1) distance = 0.1;
  } else {
    distance += scrollSensivity;
  }
}

// ---- Eye set-ups ------------------------------------------------------------

void TrackBallCamera::look() {
  // The eye sits on +X at distance, looks at the origin and has +Z up. Because the matrix is
  // L·Ry·Rz, vertices are turned about Z first and then about Y.
  gluLookAt(distance, 0, 0, 0, 0, 0, 0, 0, 1);
  glRotated(angleY, 0, 1, 0);
  glRotated(angleZ, 0, 0, 1);
}

void TrackBallCamera::lookTamsel(float eyeX, float eyeY, float eyeZ, float centerX, float centerY,
                                 float centerZ, float upX, float upY, float upZ) {
  // Unlike look, angleY is applied with its sign flipped here, so the same vertical drag turns the
  // scene the opposite way.
  gluLookAt(eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ);
  glRotated(-angleY, 0, 1, 0);
  glRotated(angleZ, 0, 0, 1);
}

void TrackBallCamera::lookTamselDURNO(float x, float y, float z) {
  // The eye is at (x, y, z) scaled by distance, with +X as up, and the second turn is about X
  // rather than Z.
  gluLookAt(x * distance, y * distance, z * distance, 0, 0, 0, 1, 0, 0);
  glRotated(angleY, 0, 1, 0);
  glRotated(angleZ, 1, 0, 0);
}

// ---- Accessors --------------------------------------------------------------

void TrackBallCamera::setDistance(double d) { distance = d; }
double TrackBallCamera::getDistance() { return distance; }
double TrackBallCamera::getAngleX() { return angleX; }
double TrackBallCamera::getAngleY() { return angleY; }
double TrackBallCamera::getAngleZ() { return angleZ; }
void TrackBallCamera::setAngleX(double a) { angleX = a; }
void TrackBallCamera::setAngleY(double a) { angleY = a; }
void TrackBallCamera::setAngleZ(double a) { angleZ = a; }
void TrackBallCamera::setMotionSensivity(double s) { motionSensivity = s; }
void TrackBallCamera::setScrollSensivity(double s) { scrollSensivity = s; }
// This stores the anchor from which the next drag step measures its motion.
void TrackBallCamera::resetPosition(int x, int y) {
  screenX = x;
  screenY = y;
}
int TrackBallCamera::getScreenX() { return screenX; }
int TrackBallCamera::getScreenY() { return screenY; }
