// The view of a real mission: NEAR at Eros from the shared kernels and shape,
// in the free view and through the spacecraft's camera at a reference time;
// then through cameras that a package describes: vectors written as users
// naturally write them, whose FITS render shows the view's own picture, and
// a line instrument, whose whole field shows as a band across a view of
// usable height.
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "render/opengl_box.h"
#include "render/render_globals.h"
#include "render/update_colors.h"
#include "render/view_labels.h"
#include "scene/camera.h"
#include "scene/camera_render.h"
#include "scene/mission_load.h"
#include "scene/scene_at_time.h"
#include "scene/scene_globals.h"
#include "scene/set_time.h"
#include "spice/spice.h"
#include "support/fits_check.h"
#include "support/gl_window.h"
#include "support/paths.h"
#include "support/process_state.h"
#include "support/real_missions.h"
#include "support/scene_fixtures.h"
#include "support/view_window.h"

namespace {

// A view of NEAR at Eros: the package of a mission spec loaded, the view
// shown at a given size, frames read back.
class NearView : public ::testing::Test {
 protected:
  void SetUp() override {
    MT_REQUIRE_DISPLAY();
    mt_test::resetProcessState();
    _realColors = false;  // every drawn facet at least 0.2 grey
  }
  void TearDown() override {
    view_.close();
    if (failed_c()) reset_c();
    scene_test::releaseLoadedMission();
    mt_test::resetProcessState();
  }
  // Loads the package of m; its trace goes to *trace when given.
  void load(const scene_test::missionSpec& m, std::string* trace = nullptr) {
    std::string mk = scene_test::writeMetaKernel(dir_, m.set);
    dir_.write("missions/test/pkg.json", scene_test::missionJson(m, mk));
    if (trace) testing::internal::CaptureStdout();
    loadMissionPackage("missions/test/pkg.json");
    if (trace) *trace = testing::internal::GetCapturedStdout();
  }
  // Camera 0 current, a W x H view shown.
  void show(int W, int H) {
    _camera = _cameras[0];
    _currentCamera = 0;
    ASSERT_TRUE(view_.open(W, H));
    updateColors();
  }
  int setTime(const char* text) {
    char time[256];
    snprintf(time, sizeof time, "%s", text);
    return spiceInit(time);
  }
  mt_test::GlImage frame() { return view_.frame(); }
  static bool lit(const mt_test::GlImage& img, int x, int y) { return img.r(x, y) >= 40; }

  scene_test::ScratchDir dir_;
  scene_test::ScriptedDialogs dialogs_;
  mt_test::viewWindow view_;
};

class RealMissionView : public NearView {
 protected:
  void SetUp() override {
    NearView::SetUp();
    load(scene_test::kNear);
    ASSERT_TRUE(dialogs_.alerts.empty()) << dialogs_.alerts[0];
    ASSERT_TRUE(_isMissionLoaded);
    show(800, 800);  // MSI, looking at Eros at the reference time
  }
};

TEST_F(RealMissionView, FreeViewShowsTheWholeBodyInTheMiddle) {
  mt_test::GlImage img = frame();
  EXPECT_TRUE(lit(img, 400, 400));
  int edge = 0;
  for (int k = 0; k < 800; k += 4) {
    edge += lit(img, k, 100) + lit(img, k, 700) + lit(img, 100, k) + lit(img, 700, k);
  }
  EXPECT_EQ(edge, 0) << "the body reaches the edges of the free view";
  if (HasFailure()) img.writePng("near_free_view.png");
}

TEST_F(RealMissionView, CameraViewCentresTheBoresightPoint) {
  ASSERT_EQ(setTime(scene_test::kNear.time), 1);
  ASSERT_TRUE(_timeSet);
  mt_test::GlImage img = frame();
  EXPECT_TRUE(lit(img, 400, 400));
  // The surface under the centre pixel lies on the boresight: the view looks
  // from the spacecraft at the aim point. When the boresight meets the body
  // before its centre, the aim point is that surface point itself.
  vect p = screen2OGL(400, 400);
  vect aim = _spiceK.aimPoint;
  vect toAim = normalize(vectSubtract(aim, _Spacecraft));
  vect toPicked = normalize(vectSubtract(p, _Spacecraft));
  EXPECT_GT(dot(toAim, toPicked), 1 - 1e-7f);
  EXPECT_LT(norm(p), 20.0f);  // on Eros, not on the far plane
  if (_spiceK.surfDist < _spiceK.scDist) {
    EXPECT_LT(norm(vectSubtract(p, aim)), 0.2f);
  }
  if (HasFailure()) img.writePng("near_camera_view.png");
}

// NEAR at Eros through a square camera on the MSI frame, its right written
// as +X beside a boresight +Z and an up +Y (boresight x up is -X).
scene_test::missionSpec naturallyWritten() {
  scene_test::missionSpec m = scene_test::kNear;
  m.instruments = {{"NEAR_MSI", "Square", 200, 200, 4.3e-4, "[0, 0, 1]", "[0, 1, 0]", "[1, 0, 0]"}};
  return m;
}

// Camera views without labels or scale bar: only the body is drawn.
class CameraView : public NearView {
 protected:
  void SetUp() override {
    NearView::SetUp();
    _showLabels = false;
    _showScalebar = false;
  }
};

TEST_F(CameraView, NaturallyWrittenVectorsAreToldAndTheFitsRenderShowsTheView) {
  const scene_test::missionSpec m = naturallyWritten();
  std::string trace;
  load(m, &trace);
  ASSERT_TRUE(_isMissionLoaded);

  // The user is told once, in an alert naming the vector used (the toolkit's
  // alert also writes it on standard error): the trace does not repeat it.
  const std::string said = "camRight [1, 0, 0] is not camBoresight x camUp [-1, 0, 0]";
  const std::string used =
      "The program uses camBoresight [0, 0, 1], camUp [0, 1, 0], camRight [-1, 0, 0]";
  ASSERT_EQ(dialogs_.alerts.size(), 1u);
  EXPECT_NE(dialogs_.alerts[0].find(said), std::string::npos) << dialogs_.alerts[0];
  EXPECT_NE(dialogs_.alerts[0].find(used), std::string::npos) << dialogs_.alerts[0];
  EXPECT_EQ(trace.find(said), std::string::npos) << trace;
  EXPECT_EQ(trace.find(used), std::string::npos) << trace;
  EXPECT_EQ(_cameras[0]->camRight.x, -1.0f);

  // The view through the camera at the reference time, one view pixel per
  // detector pixel.
  show(200, 200);
  ASSERT_EQ(setTime(m.time), 1);
  mt_test::GlImage view = frame();
  ASSERT_EQ(view.w, 200);
  ASSERT_EQ(view.h, 200);

  testing::internal::CaptureStdout();
  ASSERT_TRUE(renderToFITS("view", nullptr));
  testing::internal::GetCapturedStdout();
  fits_check::image fits = fits_check::readImage("view.fits");
  ASSERT_TRUE(fits.read);
  ASSERT_EQ(fits.width, 200);
  ASSERT_EQ(fits.height, 200);

  // FITS rows count from the bottom, as the view's read-back does: pixel
  // (x, y) of both is the same direction. The body is where the render
  // meets it and where the view draws it.
  long body = 0, same = 0, mirrored = 0, turned = 0;
  auto hit = [&](int x, int y) { return fits.pixels[(size_t)y * 200 + x] != 0.0f; };
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 200; x++) {
      const bool drawn = view.r(x, y) >= 40;
      body += drawn;
      same += drawn == hit(x, y);
      mirrored += drawn == hit(199 - x, y);
      turned += drawn == hit(199 - x, 199 - y);
    }
  EXPECT_GT(body, 2000) << "Eros fills too little of the view to compare";
  EXPECT_LT(body, 38000) << "Eros fills the whole view: nothing to compare";
  EXPECT_GT(same, 0.98 * 40000) << "mirrored " << mirrored << ", turned " << turned;
  EXPECT_LT(mirrored, same - 1000);
  EXPECT_LT(turned, same - 1000);
  if (HasFailure()) view.writePng("camera_vectors_view.png");
}

TEST_F(CameraView, LineInstrumentShowsItsWholeFieldAsABandAcrossTheView) {
  // A 256 x 1 pixel line on the MSI frame, in the least view height the
  // window keeps under the menu bar.
  scene_test::missionSpec m = scene_test::kNear;
  m.instruments = {{"NEAR_MSI", "Line", 256, 1, 1e-4, "[0, 0, 1]", "[0, -1, 0]", "[1, 0, 0]"}};
  std::string trace;
  load(m, &trace);
  ASSERT_TRUE(_isMissionLoaded);
  ASSERT_TRUE(dialogs_.alerts.empty()) << dialogs_.alerts[0];
  const int W = 800, H = windowHeightForCamera(W, 256, 1) - 20;
  ASSERT_EQ(H, kMinViewHeight);
  show(W, H);
  ASSERT_EQ(setTime(m.time), 1);
  // The line's field twice as wide as Eros seen from the spacecraft.
  _camera->IFOV = (float)(2.0 * 2.0 * _shape.boundingRadius / _spiceK.scDist / 256.0);
  mt_test::GlImage img = frame();
  ASSERT_EQ(img.h, H);

  // Across the middle row, the body takes about half the width (the field
  // is twice its size; a body wider or narrower than its bounding sphere
  // takes less): the whole width of the field is in the view.
  int lit = 0;
  for (int x = 0; x < W; x++) lit += img.r(x, H / 2) >= 40;
  EXPECT_GT(lit, W / 10);
  EXPECT_LT(lit, W * 6 / 10);
  // Above and below the field's band (3 rows), the view is dimmed: the black
  // sky turns grey there, and stays black beside the body in the band.
  EXPECT_EQ(img.r(2, H / 2), 0);
  for (int y : {2, H / 4, 3 * H / 4, H - 3}) {
    EXPECT_GT(img.r(2, y), 40) << y;
    EXPECT_LT(img.r(2, y), 100) << y;
  }
  if (HasFailure()) img.writePng("line_instrument_view.png");
}

// A camera whose frame the toolkit cannot turn into the current camera's:
// its footprint is said once (trace and alert), the toolkit's error is
// cleared, the current camera's own footprint is placed, and the next scene
// computation works.
TEST_F(RealMissionView, AFootprintThatCannotBePlacedIsSaidOnceAndTheOthersAreDrawn) {
  char time[256];
  snprintf(time, sizeof time, "%s", scene_test::kNear.time);
  ASSERT_EQ(spiceInit(time), 1);
  ASSERT_GE(_nbCamerasLoaded, 2);
  snprintf(_cameras[1]->spiceName, sizeof _cameras[1]->spiceName, "NO_SUCH_FRAME");
  for (int k = 0; k < 2; ++k) {
    _cameras[k]->showFootprint = 1;
    _cameras[k]->fovOffsetSet = 0;
  }
  testing::internal::CaptureStdout();
  for (int i = 0; i < 3; ++i) {
    frame();
    Fl::check();
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(failed_c());
  size_t said = 0;
  for (size_t at = out.find("The footprint of Bus"); at != std::string::npos;
       at = out.find("The footprint of Bus", at + 1))
    ++said;
  EXPECT_EQ(said, 1u) << out;
  ASSERT_EQ(dialogs_.alerts.size(), 1u);
  EXPECT_NE(dialogs_.alerts[0].find("The footprint of Bus cannot be shown"), std::string::npos);
  EXPECT_EQ(_cameras[0]->fovOffsetSet, 1);
  EXPECT_EQ(_cameras[1]->fovOffsetSet, -1);
  fovRectangle r;
  EXPECT_TRUE(fovRectangleOf(_cameras[0], _camera, 800, 800, &r));
  EXPECT_FALSE(fovRectangleOf(_cameras[1], _camera, 800, 800, &r));
  EXPECT_EQ(spiceInit(time), 1);
  EXPECT_EQ(dialogs_.alerts.size(), 1u);
  _cameras[0]->showFootprint = _cameras[1]->showFootprint = 0;
}

// A footprint that could not be placed at one time is tried again at the
// next new time: still failing, it is not said again; once the toolkit
// knows its frame (a frame kernel loaded meanwhile), it is placed and drawn.
TEST_F(RealMissionView, AFootprintThatCouldNotBePlacedIsTriedAgainAtTheNextNewTime) {
  ASSERT_GE(_nbCamerasLoaded, 2);
  snprintf(_cameras[1]->spiceName, sizeof _cameras[1]->spiceName, "LATER_FRAME");
  for (int k = 0; k < 2; ++k) _cameras[k]->showFootprint = 1;
  struct Step {
    bool defineFrame;  // the frame kernel loaded before the new time
    int offsetSet;     // camera 1's after the frames of the new time
    size_t alerts;     // said so far
  } steps[] = {{false, -1, 1}, {false, -1, 1}, {true, 1, 1}};
  const std::string kernel = dir_.write(
      "later_frame.tf", std::string("\\begindata\n"
                                    "FRAME_LATER_FRAME = -93999\n"
                                    "FRAME_-93999_NAME = 'LATER_FRAME'\n"
                                    "FRAME_-93999_CLASS = 4\n"
                                    "FRAME_-93999_CLASS_ID = -93999\n"
                                    "FRAME_-93999_CENTER = -93\n"
                                    "TKFRAME_-93999_RELATIVE = '") +
                            _cameras[0]->spiceName +
                            "'\n"
                            "TKFRAME_-93999_SPEC = 'MATRIX'\n"
                            "TKFRAME_-93999_MATRIX = (1 0 0 0 1 0 0 0 1)\n"
                            "\\begintext\n");
  for (const Step& step : steps) {
    if (step.defineFrame) {
      furnsh_c(kernel.c_str());
      ASSERT_FALSE(failed_c());
    }
    ASSERT_EQ(setTime(scene_test::kNear.time), 1);
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3; ++i) {
      frame();
      Fl::check();
    }
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(failed_c());
    EXPECT_EQ(_cameras[0]->fovOffsetSet, 1);
    EXPECT_EQ(_cameras[1]->fovOffsetSet, step.offsetSet);
    EXPECT_EQ(dialogs_.alerts.size(), step.alerts);
  }
  fovRectangle r;
  EXPECT_TRUE(fovRectangleOf(_cameras[1], _camera, 800, 800, &r));
  unload_c(kernel.c_str());
  _cameras[0]->showFootprint = _cameras[1]->showFootprint = 0;
}

}  // namespace
