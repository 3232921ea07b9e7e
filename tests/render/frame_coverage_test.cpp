// The frame loop's coverage request and the shadow pass of its recolouring,
// in the real view widget (800 x 800 under Xvfb): each object is counted
// with the modelview it was drawn with, once per request, and a frame that
// shows a flat map counts nothing.
#include <FL/Fl.H>
#include <FL/gl.h>
#include <gtest/gtest.h>

#include "render/coverage.h"
#include "render/opengl_box.h"
#include "render/render_globals.h"
#include "render/sun_shadows.h"
#include "render/update_colors.h"
#include "scene/camera.h"
#include "scene/scene_globals.h"
#include "support/gl_window.h"
#include "support/process_state.h"
#include "support/test_shapes.h"
#include "support/view_window.h"

namespace {

class FrameCoverage : public ::testing::Test {
 protected:
  mt_test::viewWindow view;
  TrackBallCamera* camera = nullptr;
  mt_test::testShape a = mt_test::icosphere(3, 1), b = mt_test::icosphere(3, 1);

  void SetUp() override {
    mt_test::resetProcessState();
    if (!mt_test::haveDisplay()) GTEST_FAIL() << "no X display";
    ASSERT_TRUE(view.open(800, 800));
    a.rebind();
    b.rebind();
    camera = new TrackBallCamera();
    _camera = camera;
    _nbMissionObjects = 2;
    _missionObjects[0].shape = a.shape;
    _missionObjects[0].sunDir = vect{1, 0, 0};
    _missionObjects[1].shape = b.shape;
    _missionObjects[1].position = vect{0, 2.5f, 0};
    _missionObjects[1].angles = vect{0, 0, 90};  // its +Y faces the eye on +X
    _missionObjects[1].sunDir = vect{0, -1, 0};
    _shape = a.shape;
    _maxRadius = 3;
    _spiceK.sunDist = 1.5e8f;
  }
  void TearDown() override {
    view.close();
    mt_test::resetProcessState();
    delete camera;
  }
  // Facets of object k whose normal, turned by the object's pose, faces the
  // eye on +X squarely: counted `n` times; those on the far side: never.
  // (The free view's depth range is 2000 R, so the tolerance of 0.01 / (20 R)
  // in window depth is 1 km: the method also counts back facets less than
  // 1 km behind the visible surface.)
  void expectCounts(int k, int n, vect eyeward) {
    const shapeModel& s = _missionObjects[k].shape;
    int squarely = 0;
    for (int f = 0; f < s.nbFacets; ++f) {
      const float d = dot(s.normArray[f], eyeward);
      if (d > 0.8f) {
        ++squarely;
        EXPECT_EQ(s.facetArray[f]->obsCount, n) << "object " << k << " facet " << f;
      }
      if (d < -0.8f) {
        EXPECT_EQ(s.facetArray[f]->obsCount, 0) << "object " << k << " facet " << f;
      }
    }
    EXPECT_GT(squarely, 20);
    EXPECT_EQ(s.maxObsCount, n) << "object " << k;
  }
};

TEST_F(FrameCoverage, EachObjectCountedWithItsOwnPoseOncePerRequest) {
  _updateCoverage = true;
  mt_test::drawNow(view.box());
  EXPECT_FALSE(_updateCoverage);
  expectCounts(0, 1, vect{1, 0, 0});
  // Object 1 is turned by 90 degrees about Z: its own +Y points to world -X,
  // so its -Y faces the eye.
  expectCounts(1, 1, vect{0, -1, 0});
  mt_test::drawNow(view.box());  // no request: nothing more
  _updateCoverage = true;
  mt_test::drawNow(view.box());
  expectCounts(0, 2, vect{1, 0, 0});
  expectCounts(1, 2, vect{0, -1, 0});
  // A flat map in the view: the request is served and counts nothing.
  _showMap = true;
  _mapType = 1;
  _updateCoverage = true;
  mt_test::drawNow(view.box());
  _showMap = false;
  expectCounts(0, 2, vect{1, 0, 0});
}

// The recolouring in the frame runs the shadow pass: object 0 lit by a Sun
// on +X is 1 on its far side; object 1 by a Sun along its own -Y.
TEST_F(FrameCoverage, TheFramesRecolouringComputesShadows) {
  _isFirstRender = true;  // the first frame colours (twice, the second with shadows)
  mt_test::drawNow(view.box());
  for (int k = 0; k < 2; ++k) {
    const shapeModel& s = _missionObjects[k].shape;
    for (int f = 0; f < s.nbFacets; ++f) {
      const int want = angleV(s.normArray[f], _missionObjects[k].sunDir) > 90.0f ? 1 : 0;
      if (want == 1) {
        ASSERT_EQ(s.facetArray[f]->shadowState, 1) << k << " " << f;
      } else {
        ASSERT_NE(s.facetArray[f]->shadowState, 1) << k << " " << f;
      }
    }
  }
}

}  // namespace
