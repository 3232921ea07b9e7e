// TrackBallCamera: the one camera class of the program.
//
// Each instance is at once the trackball of the free 3-D view (an eye on +X at
// `distance` from the origin, turned by two angles that a mouse drag changes)
// and the record of one spacecraft instrument (names, detector size, pixel
// field of view, boresight/up/right directions in the instrument frame, the
// footprint switch, the eye of the spacecraft view and a cached offset of its
// field-of-view rectangle in the current camera's view).
//
// Cameras are made with new and never deleted: cameras of an earlier mission
// stay allocated and `_camera` may still point at one of them.
#pragma once

#include <string>

#include "geometry/vectors.h"

class TrackBallCamera {
 public:
  // Instrument record (filled by the mission loader; zero until then).
  char displayName[256] = {0};
  char spiceName[256] = {0};
  int imWidth = 0;
  int imHeight = 0;
  float IFOV = 0.0f;
  int showFootprint = 0;
  bool dragged = false;
  vect position = {0.0f, 0.0f, 0.0f};
  vect camBoresight = {0.0f, 0.0f, 0.0f};
  vect camUp = {0.0f, 0.0f, 0.0f};
  vect camRight = {0.0f, 0.0f, 0.0f};
  // The footprint's place in the current camera's view: 0 not computed yet,
  // 1 computed (fovOffsetX, fovOffsetY), -1 the toolkit could not turn this
  // camera's frame into the current camera's (not drawn until the offsets
  // are asked for again or a new time is set).
  int fovOffsetSet = 0;
  // The failure last reported for this footprint ("" once it is placed), so
  // that one tried again at each new time reports the same failure once.
  std::string footprintFailure;
  float fovOffsetX = 0.0f;
  float fovOffsetY = 0.0f;

  // Trackball.
  int screenX = 0;
  int screenY = 0;
  double distance;
  double motionSensivity;
  double scrollSensivity;
  double angleX;
  double angleY;
  double angleZ;

  // distance 5, motion sensitivity 0.5 degree per pixel, scroll sensitivity
  // 5 km per wheel step, all angles 0, footprint hidden, not dragged.
  TrackBallCamera();
  virtual ~TrackBallCamera();

  // A drag step of the current toolkit event: vertical motion since
  // (screenX, screenY) turns about Y, horizontal motion about Z, each by
  // motionSensivity degrees per pixel; sets `dragged`. The caller records the
  // new position with resetPosition afterwards.
  virtual void OnMouseDrag();
  // Mouse wheel of the current toolkit event: a positive amount moves the eye
  // in by scrollSensivity (never nearer than 0.1 km), zero or negative moves it
  // out. Any other event changes nothing.
  virtual void OnMouseButton();

  // Multiply the current OpenGL matrix by the eye set-up. The caller has
  // selected the model-view matrix.
  virtual void look();
  virtual void lookTamsel(float eyeX, float eyeY, float eyeZ, float centerX, float centerY,
                          float centerZ, float upX, float upY, float upZ);
  virtual void lookTamselDURNO(float x, float y, float z);

  virtual void setDistance(double d);
  virtual double getDistance();
  virtual double getAngleX();
  virtual double getAngleY();
  virtual double getAngleZ();
  virtual void setAngleX(double a);
  virtual void setAngleY(double a);
  virtual void setAngleZ(double a);
  virtual void setMotionSensivity(double s);
  virtual void setScrollSensivity(double s);
  virtual void resetPosition(int x, int y);
  virtual int getScreenX();
  virtual int getScreenY();

  // The drag step of OnMouseDrag with a given position instead of the event's;
  // the differences are taken in single precision.
  void OnMouseDragWhenTimeSet(float x, float y);
};
