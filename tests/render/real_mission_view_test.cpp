// The view of a real mission: NEAR at Eros from the shared kernels and shape,
// in the free view and through the spacecraft's camera at a reference time.
#include <gtest/gtest.h>

#include <cmath>

#include "real_missions.h"
#include "render/opengl_box.h"
#include "render/render_globals.h"
#include "render/update_colors.h"
#include "scene/camera.h"
#include "scene/mission_load.h"
#include "scene/scene_at_time.h"
#include "scene/scene_globals.h"
#include "scene_fixtures.h"
#include "spice/spice.h"
#include "support/gl_window.h"
#include "support/paths.h"

namespace {

mt_test::GlImage* g_image = nullptr;
void readBack(OpenGL_Box* box) {
  if (g_image) *g_image = mt_test::readColor(box->w(), box->h());
}

class RealMissionView : public ::testing::Test {
 protected:
  void SetUp() override {
    MT_REQUIRE_DISPLAY();
    scene_test::resetScene();
    setRenderDefaults();
    _isGL = false;
    _realColors = false;  // every drawn facet at least 0.2 grey
    std::string mk = scene_test::writeMetaKernel(dir_, scene_test::kNear.set);
    dir_.write("missions/test/pkg.json", scene_test::missionJson(scene_test::kNear, mk));
    loadMissionPackage("missions/test/pkg.json");
    ASSERT_TRUE(dialogs_.alerts.empty()) << dialogs_.alerts[0];
    ASSERT_TRUE(_isMissionLoaded);
    _camera = _cameras[0];  // MSI, looking at Eros at the reference time
    _currentCamera = 0;
    box_ = new OpenGL_Box(0, 0, 800, 800, "view");
    _GL_Box = box_;
    _viewHooks.frameEnd = readBack;
    ASSERT_TRUE(mt_test::showAndWait(box_));
    updateColors();
  }
  void TearDown() override {
    if (box_) {
      box_->hide();
      delete box_;
    }
    _GL_Box = nullptr;
    _viewHooks = viewHooks();
    if (failed_c()) reset_c();
    scene_test::resetScene();
    setRenderDefaults();
  }
  mt_test::GlImage frame() {
    mt_test::GlImage img;
    g_image = &img;
    mt_test::drawNow(box_);
    g_image = nullptr;
    return img;
  }
  static bool lit(const mt_test::GlImage& img, int x, int y) { return img.r(x, y) >= 40; }

  scene_test::ScratchDir dir_;
  scene_test::ScriptedDialogs dialogs_;
  OpenGL_Box* box_ = nullptr;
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
  char time[256];
  snprintf(time, sizeof time, "%s", scene_test::kNear.time);
  ASSERT_EQ(spiceInit(time), 1);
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

}  // namespace
