// "View/Set time " and the camera choice on the paths that need no kernel:
// the refusals, the resets of the free view, the offered time, the window's
// aspect ratio and the camera checks.
#include "scene/set_time.h"

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Bar.H>
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "scene/camera.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"
#include "support/scene_fixtures.h"

namespace {

// Counts calls to the updateColors hook, so a test can tell whether cb_setTime asked for the scene
// to be recoloured; SetUp sets it back to zero before each test.
int colourings = 0;
void countColouring() { colourings++; }

// Each test starts from a reset scene with a free view moved away from its defaults, so
// expectFreeViewReset can tell whether cb_setTime put the view back.
class SetTime : public ::testing::Test {
 protected:
  scene_test::ScriptedDialogs dialogs;
  void SetUp() override {
    scene_test::resetScene();
    colourings = 0;
    _sceneHooks.updateColors = countColouring;
    // A free view somewhere else: turned, panned, zoomed, lit from elsewhere.
    _X = vectDefine(0, 1, 0);
    _Sun = vectDefine(0, 0, 1);
    _Spacecraft = vectDefine(5, 5, 5);
    _shiftShape = vectDefine(2, 3, 4);
    _zoom = 3.5f;
    _rotation = 90.0f;
  }
  void TearDown() override { scene_test::resetScene(); }
  void expectFreeViewReset() {
    EXPECT_TRUE(vectEqual(_X, vectDefine(1, 0, 0)));
    EXPECT_TRUE(vectEqual(_Y, vectDefine(0, 1, 0)));
    EXPECT_TRUE(vectEqual(_Z, vectDefine(0, 0, 1)));
    EXPECT_TRUE(vectEqual(_shiftShape, vectDefine(0, 0, 0)));
    // The scene's Sun and spacecraft are not the free view's: only a new
    // time changes them.
    EXPECT_TRUE(vectEqual(_Sun, vectDefine(0, 0, 1)));
    EXPECT_TRUE(vectEqual(_Spacecraft, vectDefine(5, 5, 5)));
    EXPECT_EQ(_rotation, 0.0f);
    EXPECT_EQ(_zoom, 1.0f);
  }
};

// With the movie controls open, cb_setTime stops at the message: zoom and rotation keep SetUp's
// 3.5 and 90, no time is asked for and nothing is recoloured.
TEST_F(SetTime, MovieControlsOpenChangeNothing) {
  _movie.controlsOpen = 1;
  cb_setTime(nullptr, nullptr);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0],
            "Close the movie control window if you want to set the time manually");
  EXPECT_EQ(_zoom, 3.5f);
  EXPECT_EQ(_rotation, 90.0f);
  EXPECT_TRUE(dialogs.inputLabels.empty());
  EXPECT_EQ(colourings, 0);
}

// The free view is reset before the kernel is checked, so a refused time still leaves the view
// reset, and no input box is shown.
TEST_F(SetTime, WithoutKernelTheViewIsResetThenTheAlertFollows) {
  cb_setTime(nullptr, nullptr);
  expectFreeViewReset();
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0], "You must load a SPICE meta kernel first.");
  EXPECT_TRUE(dialogs.inputLabels.empty());
}

// Worked turn: vertex (0,1,0) turned by -90 degrees about Z becomes (1,0,0), while the marker
// (0,0,2) on the Z axis stays put.
TEST_F(SetTime, SpinIsUndoneOnEveryObjectAndMarker) {
  vect markers[2] = {vectDefine(0, 1, 0), vectDefine(0, 0, 2)};
  _markers = markers;
  _nbMarkers = 2;
  for (int i = 0; i < 2; i++)
    _missionObjects[i].shape =
        scene_test::makeShape({{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, {{0, 1, 2}});
  _nbMissionObjects = 2;
  _shape = _missionObjects[0].shape;
  cb_setTime(nullptr, nullptr);  // spun by 90 degrees: turned back by -90 about Z
  EXPECT_NEAR(markers[0].x, 1, 1e-6);
  EXPECT_NEAR(markers[0].y, 0, 1e-6);
  EXPECT_TRUE(vectEqual(markers[1], vectDefine(0, 0, 2)));
  for (int i = 0; i < 2; i++) {
    const vect v = _missionObjects[i].shape.vertexArray[0];
    EXPECT_NEAR(v.x, 1, 1e-6) << "object " << i << " turned once";
    EXPECT_NEAR(v.y, 0, 1e-6);
  }
  // _shape holds the same vertex array as object 0, so turning the objects also turns what _shape
  // draws, with no second turn.
  EXPECT_EQ(_shape.vertexArray, _missionObjects[0].shape.vertexArray);
}

// SPICE is flagged as loaded, but slot 0 holds only a free camera, so the time is refused after
// the view reset and that camera stays current.
TEST_F(SetTime, AMissionWithoutCameraCannotSetATime) {
  _isSpiceLoaded = true;
  _cameras[0] = scene_test::newCamera();  // the free camera of such a mission
  cb_setTime(nullptr, nullptr);
  expectFreeViewReset();
  EXPECT_EQ(_camera, _cameras[0]);
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0], "The mission has no instrument camera.");
}

TEST_F(SetTime, CancellingResetsTheFreeViewKeepsTheSceneAndRecolours) {
  _isSpiceLoaded = true;
  _cameras[0] = scene_test::newCamera();
  _cameras[1] = scene_test::newCamera();
  _nbCamerasLoaded = 2;
  _currentCamera = 1;
  strcpy(_defaultTime, "2000-02-25T11:40:00");
  // The scripted dialogs give no answer, which counts as cancelling; the recolouring still happens
  // once.
  cb_setTime(nullptr, nullptr);  // no answer queued: cancelled
  expectFreeViewReset();
  EXPECT_EQ(_camera, _cameras[1]);
  ASSERT_EQ(dialogs.inputLabels.size(), 1u);
  EXPECT_EQ(dialogs.inputLabels[0], "Time of observation:");
  EXPECT_EQ(dialogs.inputDefaults[0], "2000-02-25T11:40:00");
  EXPECT_FALSE(_timeSet);
  EXPECT_EQ(colourings, 1);
}

// Precedence traced: the local clock while _defaultTime is empty, then the mission default, and
// the scene's own time string only once _timeSet is true.
TEST(DefaultTimeText, SceneTimeThenMissionDefaultThenLocalClock) {
  scene_test::resetScene();
  struct tm t = {};
  t.tm_year = 2024 - 1900;
  // tm_mon counts from zero, so 2 is March and the expected text reads 03.
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 9;
  t.tm_min = 7;
  t.tm_sec = 3;
  // A negative tm_isdst lets mktime settle daylight saving itself, so the local time reads back as
  // 09:07:03.
  t.tm_isdst = -1;
  time_t now = mktime(&t);
  char out[256];
  defaultTimeText(now, out, sizeof out);
  EXPECT_STREQ(out, "2024-03-05T09:07:03");
  strcpy(_defaultTime, "2015-123T10:12:34");
  defaultTimeText(now, out, sizeof out);
  EXPECT_STREQ(out, "2015-123T10:12:34");
  strcpy(_spiceK.timeString, "2016-01-01T00:00:00");
  defaultTimeText(now, out, sizeof out);
  EXPECT_STREQ(out, "2015-123T10:12:34") << "no time set yet";
  _timeSet = true;
  defaultTimeText(now, out, sizeof out);
  EXPECT_STREQ(out, "2016-01-01T00:00:00");
  scene_test::resetScene();
}

TEST(WindowHeightForCamera, KeepsTheCameraAspectBelowTheMenuBar) {
  // Height is width * imHeight / imWidth plus 20 for the menu bar: 800 * 512 / 1024 = 400, then
  // 420.
  EXPECT_EQ(windowHeightForCamera(800, 1024, 512), 420);
  EXPECT_EQ(windowHeightForCamera(800, 1024, 1024), 820);
  EXPECT_EQ(windowHeightForCamera(801, 1024, 1000), 802);  // 782.2 truncated, + 20
  // 800 * 2000000000 does not fit in a 32-bit int; the exact result 800 * 2e9 / 1e5 = 16000000
  // shows the product is formed without overflow.
  EXPECT_EQ(windowHeightForCamera(800, 100000, 2000000000), 16000000 + 20);  // no overflow
}

// ---- Choosing the camera ----------------------------------------------------------

class ChooseCamera : public ::testing::Test {
 protected:
  scene_test::ScriptedDialogs dialogs;
  Fl_Double_Window* window = nullptr;
  // Three cameras: cam0 is 1024 x 512, cam1 is square and cam2 has zero width. Each has a nonzero
  // IFOV and fovOffsetSet at 1, so tests can see them kept or cleared. The 800 x 820 window
  // already matches the square camera.
  void SetUp() override {
    scene_test::resetScene();
    window = new Fl_Double_Window(100, 50, 800, 820);
    window->end();
    // The window goes through the hooks so that cb_FoV can resize it.
    _sceneHooks.mainWindow = window;
    const int sizes[3][2] = {{1024, 512}, {1024, 1024}, {0, 512}};
    for (int i = 0; i < 3; i++) {
      TrackBallCamera* c = scene_test::newCamera();
      snprintf(c->displayName, sizeof c->displayName, "cam%d", i);
      c->imWidth = sizes[i][0];
      c->imHeight = sizes[i][1];
      c->IFOV = 1e-4f;
      c->fovOffsetSet = 1;
      _cameras[i] = c;
    }
    _nbCamerasLoaded = 3;
    _camera = _cameras[0];
    _zoom = 2.0f;
  }
  void TearDown() override {
    _sceneHooks.mainWindow = nullptr;
    delete window;
    scene_test::resetScene();
  }
};

TEST_F(ChooseCamera, BeforeAnyTimeOnlyTheCameraZoomAndWindowChange) {
  _Sun = vectDefine(0, 0, 1);
  // The camera index travels as the callback's user data, an integer cast to a pointer.
  cb_FoV(nullptr, (void*)(fl_intptr_t)1);
  EXPECT_EQ(_currentCamera, 1);
  EXPECT_EQ(_camera, _cameras[1]);
  EXPECT_EQ(_zoom, 1.0f);
  for (int i = 0; i < 3; i++) EXPECT_EQ(_cameras[i]->fovOffsetSet, 0);
  EXPECT_TRUE(vectEqual(_Sun, vectDefine(0, 0, 1)));
  EXPECT_FALSE(_timeSet);
  // The square camera needs 800 * 1024 / 1024 + 20 = 820, so the window keeps its size; going back
  // to cam0 gives 800 * 512 / 1024 + 20 = 420.
  EXPECT_EQ(window->w(), 800);
  EXPECT_EQ(window->h(), 820);
  cb_FoV(nullptr, (void*)(fl_intptr_t)0);
  EXPECT_EQ(window->h(), 420);
  EXPECT_TRUE(dialogs.messages.empty());
}

// Every refused choice shows one message and changes nothing: camera 0 stays current, zoom stays 2
// and cam1 keeps its offset flag.
TEST_F(ChooseCamera, UnusableCamerasAreRefused) {
  _cameras[1]->IFOV = 0;
  // Zero IFOV, zero width, no camera loaded there, out of range on both sides.
  for (int index : {1, 2, 3, -1, 25}) {
    dialogs.messages.clear();
    cb_FoV(nullptr, (void*)(fl_intptr_t)index);
    EXPECT_EQ(dialogs.messages.size(), 1u) << index;
    EXPECT_EQ(_currentCamera, 0) << index;
    EXPECT_EQ(_camera, _cameras[0]);
    EXPECT_EQ(_zoom, 2.0f);
    EXPECT_EQ(_cameras[1]->fovOffsetSet, 1);
  }
  // The last index tried, 25, is out of range, and its message names the missing camera.
  EXPECT_NE(dialogs.messages.back().find("no such camera"), std::string::npos);
}

}  // namespace
