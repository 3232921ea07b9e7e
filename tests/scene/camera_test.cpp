// The camera class: defaults, the trackball reactions to toolkit events and
// the three eye set-ups, read back from a real GL context under Xvfb.
#include "scene/camera.h"

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include "support/gl_window.h"

#include <cmath>

namespace {

TEST(Camera, ConstructorDefaults) {
  TrackBallCamera cam;
  EXPECT_EQ(cam.getDistance(), 5.0);
  EXPECT_EQ(cam.motionSensivity, 0.5);
  EXPECT_EQ(cam.scrollSensivity, 5.0);
  EXPECT_EQ(cam.getAngleX(), 0.0);
  EXPECT_EQ(cam.getAngleY(), 0.0);
  EXPECT_EQ(cam.getAngleZ(), 0.0);
  EXPECT_EQ(cam.showFootprint, 0);
  EXPECT_FALSE(cam.dragged);
  EXPECT_STREQ(cam.displayName, "");
  EXPECT_EQ(cam.imWidth, 0);
}

TEST(Camera, AccessorsReadAndWriteTheirFields) {
  TrackBallCamera cam;
  cam.setDistance(12.5);
  cam.setAngleX(1);
  cam.setAngleY(2);
  cam.setAngleZ(3);
  cam.setMotionSensivity(0.25);
  cam.setScrollSensivity(7);
  cam.resetPosition(40, 50);
  EXPECT_EQ(cam.getDistance(), 12.5);
  EXPECT_EQ(cam.getAngleX(), 1);
  EXPECT_EQ(cam.getAngleY(), 2);
  EXPECT_EQ(cam.getAngleZ(), 3);
  EXPECT_EQ(cam.motionSensivity, 0.25);
  EXPECT_EQ(cam.scrollSensivity, 7);
  EXPECT_EQ(cam.getScreenX(), 40);
  EXPECT_EQ(cam.getScreenY(), 50);
}

// ---- Mouse reactions, driven through the toolkit's event state --------------

struct DragCase {
  int fromX, fromY, toX, toY;
  double addY, addZ;
};

TEST(Camera, DragTurnsByTheMotionSinceThePreviousStep) {
  const DragCase cases[] = {
      {100, 100, 110, 104, 2.0, 5.0},   // 10 right, 4 down
      {100, 100, 100, 100, 0.0, 0.0},   // no motion: only `dragged`
      {50, 80, 40, 60, -10.0, -5.0},    // left and up
  };
  for (const DragCase& c : cases) {
    TrackBallCamera cam;
    cam.resetPosition(c.fromX, c.fromY);
    Fl::e_x = c.toX;
    Fl::e_y = c.toY;
    cam.OnMouseDrag();
    EXPECT_DOUBLE_EQ(cam.getAngleY(), c.addY);
    EXPECT_DOUBLE_EQ(cam.getAngleZ(), c.addZ);
    EXPECT_TRUE(cam.dragged);
    EXPECT_EQ(cam.getScreenX(), c.fromX) << "the caller records the new position";
  }
}

TEST(Camera, DragWhenTimeSetUsesTheGivenPosition) {
  TrackBallCamera cam;
  cam.resetPosition(100, 100);
  cam.OnMouseDragWhenTimeSet(110.5f, 104.0f);
  EXPECT_DOUBLE_EQ(cam.getAngleY(), 2.0);
  EXPECT_DOUBLE_EQ(cam.getAngleZ(), 5.25);
  EXPECT_TRUE(cam.dragged);
}

struct WheelCase {
  int event;
  int dy;
  double before;
  double after;
};

TEST(Camera, WheelMovesTheEye) {
  const WheelCase cases[] = {
      {FL_MOUSEWHEEL, 1, 3.0, 0.1},    // in, but never nearer than 0.1
      {FL_MOUSEWHEEL, 2, 20.0, 15.0},  // in by one step whatever the amount
      {FL_MOUSEWHEEL, 0, 3.0, 8.0},    // zero moves out
      {FL_MOUSEWHEEL, -3, 3.0, 8.0},   // out
      {FL_PUSH, 1, 3.0, 3.0},          // not a wheel event
      {FL_DRAG, -1, 3.0, 3.0},
  };
  for (const WheelCase& c : cases) {
    TrackBallCamera cam;
    cam.setDistance(c.before);
    Fl::e_number = c.event;
    Fl::e_dy = c.dy;
    cam.OnMouseButton();
    EXPECT_DOUBLE_EQ(cam.getDistance(), c.after) << "event " << c.event << " dy " << c.dy;
  }
  Fl::e_number = 0;
  Fl::e_dy = 0;
}

// ---- Eye set-ups in a real GL context ----------------------------------------

class GlContext : public ::testing::Test {
 protected:
  static Fl_Gl_Window* window;
  static void SetUpTestSuite() {
    // The display is opened with retries first: the toolkit ends the
    // process on the first refused connection.
    if (!mt_test::haveDisplay()) return;
    window = new Fl_Gl_Window(0, 0, 64, 64);
    window->mode(FL_RGB | FL_DEPTH | FL_DOUBLE);
    window->end();
    window->show();
    Fl::check();
  }
  static void TearDownTestSuite() {
    if (!window) return;
    window->hide();
    Fl::check();
    delete window;
    window = nullptr;
  }
  void SetUp() override {
    MT_REQUIRE_DISPLAY();
    window->make_current();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  // The current model-view matrix applied to a world point.
  static void eyeOf(double x, double y, double z, double out[3]) {
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);  // column-major
    for (int r = 0; r < 3; r++) out[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
  }
};
Fl_Gl_Window* GlContext::window = nullptr;

struct EyeCase {
  double angleX, angleY, angleZ;
  double world[3];
  double eye[3];
};

TEST_F(GlContext, LookPutsTheEyeOnPlusXWithZUp) {
  // Eye at (5, 0, 0) looking at the origin, up +Z: world +Y is eye +x,
  // world +Z eye +y; the model turns by angleZ about Z first, then angleY
  // about Y; angleX is never applied.
  const EyeCase cases[] = {
      {0, 0, 0, {0, 0, 0}, {0, 0, -5}},
      {0, 0, 0, {0, 1, 0}, {1, 0, -5}},
      {0, 0, 0, {0, 0, 1}, {0, 1, -5}},
      {0, 0, 0, {1, 0, 0}, {0, 0, -4}},
      {0, 0, 90, {1, 0, 0}, {1, 0, -5}},
      {0, 90, 0, {0, 0, 1}, {0, 0, -4}},
      {90, 0, 0, {0, 1, 0}, {1, 0, -5}},
  };
  TrackBallCamera cam;
  for (const EyeCase& c : cases) {
    glLoadIdentity();
    cam.setAngleX(c.angleX);
    cam.setAngleY(c.angleY);
    cam.setAngleZ(c.angleZ);
    cam.look();
    double e[3];
    eyeOf(c.world[0], c.world[1], c.world[2], e);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(e[k], c.eye[k], 1e-6);  // the GL matrix stack is single precision
  }
}

TEST_F(GlContext, LookWithZeroAnglesEqualsTheBareLookAt) {
  TrackBallCamera cam;
  cam.look();
  GLdouble a[16], b[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, a);
  glLoadIdentity();
  gluLookAt(5, 0, 0, 0, 0, 0, 0, 0, 1);
  glGetDoublev(GL_MODELVIEW_MATRIX, b);
  for (int k = 0; k < 16; k++) EXPECT_DOUBLE_EQ(a[k], b[k]);
}

TEST_F(GlContext, LookTamselTurnsByMinusAngleY) {
  TrackBallCamera cam;
  cam.setAngleY(90);
  cam.lookTamsel(5, 0, 0, 0, 0, 0, 0, 0, 1);
  double e[3];
  eyeOf(0, 0, 1, e);  // turned by -90 about Y: +Z goes to -X
  EXPECT_NEAR(e[0], 0, 1e-6);
  EXPECT_NEAR(e[1], 0, 1e-6);
  EXPECT_NEAR(e[2], -6, 1e-6);
}

TEST_F(GlContext, LookTamselDurnoScalesTheEyeAndTurnsAboutX) {
  TrackBallCamera cam;
  cam.setDistance(2);
  cam.lookTamselDURNO(0, 0, 3);  // eye at (0, 0, 6), up +X
  double e[3];
  eyeOf(0, 0, 0, e);
  EXPECT_NEAR(e[2], -6, 1e-6);
  eyeOf(1, 0, 0, e);  // up
  EXPECT_NEAR(e[1], 1, 1e-6);
  cam.setAngleZ(90);  // about X: +Y goes to +Z, one unit nearer the eye
  glLoadIdentity();
  cam.lookTamselDURNO(0, 0, 3);
  eyeOf(0, 1, 0, e);
  EXPECT_NEAR(e[2], -5, 1e-6);
}

}  // namespace
