// The view widget's frame, read back from a real 800 x 800 window under Xvfb:
// free and camera views of a small mission, display-mode colours, the four
// photometric models on a sphere, object poses, scale bar, picking.
#include "render/opengl_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "render/colors.h"
#include "render/photometry.h"
#include "render/render_globals.h"
#include "render/update_colors.h"
#include "render/view_labels.h"
#include "scene/camera.h"
#include "scene/free_view.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"
#include "spice/spice.h"
#include "support/gl_window.h"
#include "support/headless_view_hooks.h"
#include "support/paths.h"
#include "support/process.h"
#include "support/process_state.h"
#include "support/test_shapes.h"
#include "support/view_window.h"

namespace {

class ViewFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    resetGlobals();
    if (!mt_test::haveDisplay()) GTEST_FAIL() << "no X display";
    ASSERT_TRUE(view_.open(800, 800));
  }
  void TearDown() override {
    view_.close();
    resetGlobals();
    delete camera_;
  }
  void resetGlobals() {
    mt_test::resetProcessState();
    _showLabels = false;
    _camera = nullptr;  // each test gives its own
    _spiceK.sunDist = 1.5e8f;
  }
  // One object: the given shape at the origin, Sun and spacecraft given.
  void oneObject(const shapeModel& s, vect sunDir, vect scPos) {
    _nbMissionObjects = 1;
    missionObject& o = _missionObjects[0];
    o.shape = s;
    o.position = vect{0, 0, 0};
    o.angles = vect{0, 0, 0};
    o.sunDir = sunDir;
    o.scPos = scPos;
    _shape = s;
    _maxRadius = s.boundingRadius;
    if (!camera_) camera_ = new TrackBallCamera();
    _camera = camera_;
    updateColors();  // as the mission loader does
  }
  mt_test::GlImage frame() { return view_.frame(); }
  // Pixel of world point (0, y, z) in the free view with the default camera.
  static int freeX(float y, float v) { return (int)(400 + y / v * 400); }
  static int freeY(float z, float v) { return (int)(400 + z / v * 400); }

  mt_test::viewWindow view_;
  TrackBallCamera* camera_ = nullptr;
};

TEST_F(ViewFrame, FreeViewOfASphere) {
  mt_test::testShape s = mt_test::icosphere(5, 2.0f);
  oneObject(s.shape, vect{1, 0, 0}, vect{1000, 0, 0});
  mt_test::GlImage img = frame();
  ASSERT_EQ(img.w, 800);
  // Half-height of the view: 1.5 radii, so the disc has a radius of 266 px.
  EXPECT_NEAR(img.r(400, 400), 229, 2);  // Lambert, facing the Sun: 0.9
  EXPECT_GT(img.r(400 + 250, 400), 20);
  EXPECT_EQ(img.r(400 + 280, 400), 0);
  EXPECT_EQ(img.r(400, 400 + 280), 0);
  EXPECT_EQ(img.r(10, 10), 0);
  // Half-way out along y: mu0 = sqrt(1 - 0.75^2).
  EXPECT_NEAR(img.r(600, 400), 0.9 * std::sqrt(1 - 0.75 * 0.75) * 255, 4);
  if (HasFailure()) img.writePng("free_view_sphere.png");
}

TEST_F(ViewFrame, PhotometricModelsOnASphereMatchTheirFormulas) {
  mt_test::testShape s = mt_test::icosphere(6, 1.0f);
  const vect sun = normalize(vect{1, 0.5f, 0.3f});
  oneObject(s.shape, sun, vect{1000, 0, 0});
  const float v = 1.5f;
  for (int model = 0; model <= 3; ++model) {
    _photModel = model;
    _realColors = model % 2 == 0;
    _isFirstRender = true;
    mt_test::GlImage img = frame();
    const float param = currentPhotParameter(model);
    int checked = 0;
    double worst = 0;
    for (int py = 160; py <= 640; py += 40) {
      for (int px = 160; px <= 640; px += 40) {
        float y = (px + 0.5f - 400) / 400 * v, z = (py + 0.5f - 400) / 400 * v;
        float r2 = y * y + z * z;
        if (r2 > 0.8f) continue;
        vect n = vect{std::sqrt(1 - r2), y, z};
        float want = photometricIntensity(n, model, sun, vect{1, 0, 0}, _realColors, param);
        double diff = std::fabs(img.r(px, py) - std::min(want, 1.0f) * 255);  // GL clamps
        worst = std::max(worst, diff);
        ++checked;
      }
    }
    EXPECT_GT(checked, 50);
    EXPECT_LE(worst, 6) << "model " << model;
    if (HasFailure()) img.writePng("photometry_model_" + std::to_string(model) + ".png");
  }
}

TEST_F(ViewFrame, DisplayModeColoursOnKnownFacets) {
  // Seven triangles facing +x (the viewer) at different heights.
  std::vector<std::array<vect, 3>> tris;
  for (int i = 0; i < 7; ++i) {
    float y = -3.0f + i, h = 1.0f + 0.25f * i;
    tris.push_back({vect{h, y - 0.4f, -0.4f}, vect{h, y + 0.4f, -0.4f}, vect{h, y, 0.5f}});
  }
  mt_test::testShape s = mt_test::makeTriangles(tris);
  for (int i = 0; i < 7; ++i) {
    s.facets[i].roughness = 2.0f * i;
    s.facets[i].obsCount = i;
  }
  s.shape.maxObsCount = 6;
  s.shape.boundingRadius = 4;
  const vect sc = {6, 0, 0};  // close: emission and phase differ per facet
  const vect sun = normalize(vect{1, 0, 1});
  oneObject(s.shape, sun, sc);
  _maxRadius = 4;
  const float v = 4 * 1.5f;

  struct Mode {
    const char* name;
    void (*set)();
    float (*value)(const mt_test::testShape& s, int i);
    float low, high;
  };
  const Mode modes[] = {
      {"elevation", [] { _showElevation = true; }, [](const mt_test::testShape& s, int i) { return norm(s.centres[i]); }, 1, 4},
      {"roughness", [] { _showRoughness = true; }, [](const mt_test::testShape& s, int i) { return s.facets[i].roughness; }, 0, 12},
      {"incidence", [] { _showAngle = 1; }, [](const mt_test::testShape& s, int i) { return angleV(s.normals[i], normalize(vect{1, 0, 1})); }, 0, 90},
      {"emission", [] { _showAngle = 2; }, [](const mt_test::testShape& s, int i) { return angleV(s.normals[i], vect{6, 0, 0}); }, 0, 90},
      {"phase", [] { _showAngle = 3; }, [](const mt_test::testShape& s, int i) {
         vect c = s.centres[i];
         return angleV(vectSubtract(vectMult(normalize(vect{1, 0, 1}), 1.5e8f), c), vectSubtract(vect{6, 0, 0}, c));
       }, 0, 180},
      {"coverage", [] { _showObservedFacets = true; }, [](const mt_test::testShape& s, int i) { return (float)s.facets[i].obsCount; }, 0, 6},
  };
  for (const Mode& m : modes) {
    _showElevation = _showRoughness = _showObservedFacets = false;
    _showAngle = 0;
    m.set();
    _lowBoundary = m.low;
    _highBoundary = m.high;
    updateColors();
    mt_test::GlImage img = frame();
    for (int i = 0; i < 7; ++i) {
      if (m.set == modes[5].set && i == 0) continue;  // never observed: illumination
      vect c = s.centres[i];
      int px = freeX(c.y, v), py = freeY(c.z, v);
      rgbColor want = cmap2rgb(_currentColormap, m.value(s, i), m.low, m.high);
      EXPECT_NEAR(img.r(px, py), want.r, 1) << m.name << " facet " << i;
      EXPECT_NEAR(img.g(px, py), want.g, 1) << m.name << " facet " << i;
      EXPECT_NEAR(img.b(px, py), want.b, 1) << m.name << " facet " << i;
    }
    if (HasFailure()) {
      img.writePng(std::string("mode_") + m.name + ".png");
      break;
    }
  }
  // User data colours.
  _showObservedFacets = false;
  s.facets[3].hasData = 1;
  s.facets[3].dataColor = vect{1, 0.5f, 0};
  updateColors();
  mt_test::GlImage img = frame();
  int px = freeX(s.centres[3].y, v), py = freeY(s.centres[3].z, v);
  EXPECT_NEAR(img.r(px, py), 255, 1);
  EXPECT_NEAR(img.g(px, py), 128, 1);
  EXPECT_NEAR(img.b(px, py), 0, 1);
}

TEST_F(ViewFrame, CameraViewThroughTheSpacecraft) {
  mt_test::testShape s = mt_test::icosphere(5, 1.0f);
  oneObject(s.shape, vect{1, 0, 0}, vect{10, 0, 0});
  camera_->imWidth = camera_->imHeight = 1024;
  camera_->IFOV = 20.0f * 3.141592f / 180.0f / 1024.0f;  // 20 degrees high
  camera_->position = vect{10, 0, 0};
  _spiceK.aimPoint = vect{0, 0, 0};
  _spiceK.camUp = vect{0, 0, 1};
  _spiceK.camRight = vect{0, 1, 0};
  _spiceK.scDist = 10;
  _timeSet = true;
  mt_test::GlImage img = frame();
  // Angular radius asin(0.1): 228 px against a 10 degree half-height.
  EXPECT_GT(img.r(400 + 220, 400), 10);
  EXPECT_EQ(img.r(400 + 236, 400), 0);
  EXPECT_GT(img.r(400, 400 - 220), 10);
  EXPECT_EQ(img.r(400, 400 - 236), 0);
  // Zoom 2 doubles it (the disc fills past 456 px).
  _zoom = 2;
  img = frame();
  EXPECT_GT(img.r(400 + 380, 400), 10);
  if (HasFailure()) img.writePng("camera_view.png");
}

TEST_F(ViewFrame, EveryObjectWithItsOwnPoseAndTheActiveOneLeftOnTheStack) {
  mt_test::testShape a = mt_test::icosphere(4, 1.0f);
  mt_test::testShape b = mt_test::icosphere(3, 0.3f);
  mt_test::testShape c = mt_test::icosphere(3, 0.3f);
  oneObject(a.shape, vect{1, 0, 0}, vect{1000, 0, 0});
  _nbMissionObjects = 3;
  _missionObjects[1].shape = b.shape;
  _missionObjects[1].position = vect{0, 3, 0};
  _missionObjects[1].angles = vect{0, 0, 90};
  _missionObjects[1].sunDir = vect{0, -1, 0};  // in its own (turned) frame: towards the viewer
  _missionObjects[1].scPos = vect{0, -1000, 0};
  _missionObjects[2].shape = c.shape;
  _missionObjects[2].position = vect{0, -3, 0};
  _missionObjects[2].angles = vect{0, 0, 0};
  _missionObjects[2].sunDir = vect{1, 0, 0};
  _missionObjects[2].scPos = vect{1000, 0, 0};
  _currentActiveObject = 1;
  _maxRadius = 4;  // half-height 6 km: 1 km = 66.7 px
  updateColors();
  mt_test::GlImage img = frame();
  EXPECT_GT(img.r(400, 400), 100);  // object 0 at the centre
  EXPECT_GT(img.r(600, 400), 100);  // object 1 at y = +3
  EXPECT_GT(img.r(200, 400), 100);  // object 2 at y = -3, not moved by object 1's pose
  EXPECT_EQ(img.r(400, 600), 0);
  // The modelview left behind is object 1's: y = 3 km appears as eye x = 3.
  EXPECT_NEAR(view_.modelview()[12], 3, 1e-4);
  EXPECT_NEAR(view_.modelview()[13], 0, 1e-4);
  EXPECT_NEAR(view_.modelview()[14], -5, 1e-4);
  // screen2OGL unprojects into object 1's frame: its centre pixel gives a
  // point 0.3 km from its centre.
  vect p = screen2OGL(600, 400);
  EXPECT_NEAR(norm(p), 0.3f, 0.02f);
  if (HasFailure()) img.writePng("poses.png");
}

TEST_F(ViewFrame, PickingUnprojectsTheSurface) {
  mt_test::testShape s = mt_test::icosphere(5, 2.0f);
  oneObject(s.shape, vect{1, 0, 0}, vect{1000, 0, 0});
  frame();
  vect p = screen2OGL(400, 400);
  EXPECT_NEAR(p.x, 2.0f, 0.02f);
  EXPECT_NEAR(p.y, 0.0f, 0.02f);
  EXPECT_NEAR(p.z, 0.0f, 0.02f);
  vect q = screen2OGL(400 + 133, 400);  // y = 1 km
  EXPECT_NEAR(q.y, 1.0f, 0.02f);
  EXPECT_NEAR(q.x, std::sqrt(3.0f), 0.03f);

  // A read-back between frames sees a whole finished frame.
  unsigned char centre[3] = {0, 0, 0};
  auto readCentre = [](void* data) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(400, 400, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, data);
  };
  const int before = _frameCount;
  ASSERT_TRUE(readViewAtFrameEnd(readCentre, centre));
  EXPECT_EQ(_frameCount, before + 1);
  EXPECT_NEAR(centre[0], 229, 2);
  view_.box()->hide();
  Fl::flush();
  EXPECT_FALSE(readViewAtFrameEnd(readCentre, centre));
}

TEST_F(ViewFrame, ScaleBarAndLabelsInTheFreeView) {
  mt_test::testShape s = mt_test::icosphere(3, 2.0f);
  oneObject(s.shape, vect{1, 0, 0}, vect{1000, 0, 0});
  _showScalebar = true;
  _showLabels = true;
  mt_test::GlImage img = frame();
  // 200 m over a view 6 km high on 800 px: 26.7 px ending 10 px from the right.
  EXPECT_NEAR(scaleBarLength(800, 800), 26.67f, 0.01f);
  EXPECT_GT(img.r(800 - 10 - 20, 30), 200);
  EXPECT_EQ(img.r(800 - 10 - 40, 30), 0);
  // The two hint lines of the free view, in yellow, at H - 40 and H - 60.
  int yellow = 0;
  for (int y = 735; y < 775; ++y)
    for (int x = 10; x < 400; ++x) yellow += img.r(x, y) > 200 && img.g(x, y) > 200 && img.b(x, y) < 60;
  EXPECT_GT(yellow, 200);
  if (HasFailure()) img.writePng("scalebar_labels.png");
}

TEST_F(ViewFrame, ScaleBarInTheCameraView) {
  // 1000 m bar, 1 km from the surface, 1e-4 rad per pixel: 10000 px.
  TrackBallCamera cam;
  cam.imWidth = 800;
  cam.IFOV = 1e-4f;
  _camera = &cam;
  _timeSet = true;
  _scalebarDist = 1000;
  _spiceK.surfDist = 1;
  _spiceK.scDist = 3;
  _shape.boundingRadius = 2.5f;
  EXPECT_NEAR(scaleBarLength(800, 800), 10000, 1);
  _camera = nullptr;
}

TEST_F(ViewFrame, PhotometryRecolouredOnlyWhenTheSliderMoves) {
  mt_test::testShape s = mt_test::icosphere(3, 1.0f);
  oneObject(s.shape, vect{1, 0, 0}, vect{1000, 0, 0});
  _photModel = 2;
  frame();
  unsigned long after = _colorGeneration;
  frame();
  frame();
  EXPECT_EQ(_colorGeneration, after);
  Fl_Value_Slider slider(0, 0, 100, 20);
  slider.bounds(0, 1);
  slider.value(0.8);
  _photSlider = &slider;
  frame();
  EXPECT_EQ(_colorGeneration, after + 1);
  frame();
  EXPECT_EQ(_colorGeneration, after + 1);
  _photSlider = nullptr;
}

TEST_F(ViewFrame, VertexColoursFromTheFileSurvive) {
  mt_test::testShape s = mt_test::icosphere(3, 1.0f);
  for (vect& c : s.vcols) c = vect{1, 0, 0};
  s.shape.hasVertexColor = 1;
  oneObject(s.shape, vect{1, 0, 0}, vect{1000, 0, 0});
  _useVertexColor = true;
  mt_test::GlImage img = frame();
  EXPECT_EQ(img.r(400, 400), 255);
  EXPECT_EQ(img.g(400, 400), 0);
  // Without file colours the vertices are shaded grey.
  s.shape.hasVertexColor = 0;
  _missionObjects[0].shape.hasVertexColor = 0;
  updateColors();
  img = frame();
  EXPECT_NEAR(img.r(400, 400), img.g(400, 400), 1);
  EXPECT_GT(img.g(400, 400), 200);
}

TEST_F(ViewFrame, NoObjectsStillDrawsOverlays) {
  _camera = camera_ = new TrackBallCamera();
  _showLabels = true;
  _showProgressBar = true;
  _progressBar.progress = 1;
  _showMap = false;
  mt_test::GlImage img = frame();
  EXPECT_NEAR(img.r(400, 10), 77, 1);  // progress bar
  // A map type outside 1..4 draws no map and the frame goes on.
  _showMap = true;
  _mapType = 9;
  int before = _frameCount;
  frame();
  EXPECT_EQ(_frameCount, before + 1);
}

// The first frame colours once (with the shadow pass, see FrameCoverage);
// later frames do not colour again while nothing the colours depend on
// changes.
TEST_F(ViewFrame, TheFirstFrameColoursOnce) {
  mt_test::testShape s = mt_test::icosphere(3, 1.0f);
  oneObject(s.shape, vect{1, 0, 0}, vect{1000, 0, 0});
  _isFirstRender = true;
  const unsigned long before = _colorGeneration;
  frame();
  EXPECT_EQ(_colorGeneration, before + 1);
  frame();
  EXPECT_EQ(_colorGeneration, before + 1);
  EXPECT_FALSE(_isFirstRender);
}

// The view's own event loop draws a frame only when something it shows has
// changed: none at rest, one after input to its window, after a setting or
// the colours changed behind its back, and frames without pause while the
// spin runs. Frames drawn because other windows of the shared test display
// uncovered the view (exposure alone) are not counted.
int g_askedFrames = 0;
// Every frame drawn, exposures included: a change may be shown by a frame that
// another window's exposure happened to cause first (the change is then on
// screen, and no further frame is due).
int g_drawnFrames = 0;
void countAskedFrame(OpenGL_Box* box) {
  ++g_drawnFrames;
  if (box->damage() & ~FL_DAMAGE_EXPOSE) ++g_askedFrames;
}

int framesOver(double seconds) {
  const int before = g_askedFrames;
  const double end = mt_test::monotonicSeconds() + seconds;
  while (mt_test::monotonicSeconds() < end) Fl::wait(0.01);
  return g_askedFrames - before;
}

// Frames drawn until there are `wanted` of them or `timeout` seconds have
// passed; on a busy machine a frame may take a while, so the wait is long and
// ends as soon as the frames are there. What follows at once (the frame in
// progress) is drained for a tenth of a second.
int framesUntil(int wanted, double timeout) {
  const int before = g_drawnFrames;
  const double end = mt_test::monotonicSeconds() + timeout;
  while (g_drawnFrames - before < wanted && mt_test::monotonicSeconds() < end) Fl::wait(0.01);
  const int got = g_drawnFrames - before;
  framesOver(0.1);
  return got;
}

TEST_F(ViewFrame, DrawnOnlyWhenWhatItShowsChanges) {
  _viewHooks.frameEnd = countAskedFrame;
  mt_test::testShape s = mt_test::icosphere(2, 1.0f);
  oneObject(s.shape, vect{1, 0, 0}, vect{1000, 0, 0});
  framesOver(0.3);  // whatever showing the window asked for
  EXPECT_EQ(framesOver(0.5), 0) << "at rest";

  Fl::e_keysym = 'x';
  Fl::handle(FL_KEYDOWN, view_.box());  // a key the view does not use
  EXPECT_GE(framesUntil(1, 10.0), 1) << "after a key";
  EXPECT_EQ(framesOver(0.3), 0);

  struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"axes shown", [] { _showAxis = true; }},
      {"zoom", [] { _zoom = 2; }},
      {"colours", [] { updateColors(); }},
      {"progress", [] { _progressBar.progress2 = 0.5f; }},
  };
  for (const auto& c : changes) {
    c.change();
    EXPECT_GE(framesUntil(1, 10.0), 1) << c.what;
    EXPECT_EQ(framesOver(0.3), 0) << "at rest after " << c.what;
  }

  _rotationRate = 1;
  _spinOn = true;
  EXPECT_GE(framesUntil(3, 10.0), 3) << "spinning";
  _spinOn = false;
  framesOver(0.1);
  EXPECT_EQ(framesOver(0.3), 0) << "at rest after the spin";
}

TEST_F(ViewFrame, IdleSpinWrapsAndResetReturnsToTheFreeView) {
  _rotation = 359.5f;
  _rotationRate = 0.5f;
  _spinOn = true;
  IdleCallback(view_.box());
  EXPECT_FLOAT_EQ(_rotation, 0.0f);
  IdleCallback(nullptr);  // nothing
  EXPECT_FLOAT_EQ(_rotation, 0.0f);

  // A spin of 90 degrees turns every object's shape and the axes; resetFrame
  // turns them back and returns to the free view.
  mt_test::testShape s = mt_test::icosphere(1, 1.0f);
  const std::vector<vect> before = s.vertices;
  oneObject(s.shape, vect{0, 1, 0}, vect{0, 1000, 0});
  _missionObjects[0].offset = 0;
  _missionObjects[0].angles = vect{10, 20, 30};
  _rotationRate = 90;
  IdleCallback(view_.box());
  _spinOn = false;
  EXPECT_FLOAT_EQ(_rotation, 90);
  EXPECT_NEAR(s.vertices[0].x, -before[0].y, 1e-4);
  EXPECT_NEAR(s.vertices[0].y, before[0].x, 1e-4);
  EXPECT_NEAR(_X.y, 1, 1e-4);  // pi is 3.141592 here
  _timeSet = true;
  _zoom = 3;
  resetFrame();
  for (size_t i = 0; i < before.size(); ++i) {
    ASSERT_NEAR(s.vertices[i].x, before[i].x, 1e-5) << i;
    ASSERT_NEAR(s.vertices[i].y, before[i].y, 1e-5) << i;
  }
  EXPECT_FLOAT_EQ(_rotation, 0);
  EXPECT_FALSE(_timeSet);
  EXPECT_FLOAT_EQ(_zoom, 1);
  EXPECT_FLOAT_EQ(_missionObjects[0].angles.z, 0);
  EXPECT_FLOAT_EQ(_missionObjects[0].sunDir.x, 1);
  EXPECT_FLOAT_EQ(_Spacecraft.x, 1000);
  EXPECT_FLOAT_EQ(_X.x, 1);
}

TEST_F(ViewFrame, CurrentCameraRectangleFillsTheHeightAndScalesWithZoom) {
  TrackBallCamera cam;
  cam.imWidth = cam.imHeight = 1024;
  cam.IFOV = 1e-4f;
  cam.showFootprint = 1;
  snprintf(cam.displayName, sizeof cam.displayName, "NAC");
  _cameras[0] = &cam;
  _nbCamerasLoaded = 1;
  _camera = &cam;
  _timeSet = true;  // no object: only the overlays
  mt_test::GlImage img = frame();
  fovRectangle r;
  ASSERT_TRUE(fovRectangleOf(&cam, &cam, 800, 800, &r));
  EXPECT_FLOAT_EQ(r.height, 798);
  EXPECT_FLOAT_EQ(r.width, 798);
  EXPECT_FLOAT_EQ(r.cx, 400);
  EXPECT_FLOAT_EQ(r.cy, 400);
  // White frame one pixel inside the window's edges, nothing in the middle.
  auto litNear = [&](int x, int y, bool alongX) {
    int m = 0;
    for (int d = -1; d <= 1; ++d) m = std::max(m, alongX ? img.r(x + d, y) : img.r(x, y + d));
    return m;
  };
  EXPECT_EQ(litNear(400, 1, false), 255);  // bottom edge at 400 - 399
  EXPECT_EQ(litNear(400, 798, false), 255);  // top edge at 400 + 399
  EXPECT_EQ(litNear(1, 400, true), 255);
  EXPECT_EQ(litNear(798, 400, true), 255);
  EXPECT_EQ(img.r(400, 400), 0);
  _zoom = 2;
  ASSERT_TRUE(fovRectangleOf(&cam, &cam, 800, 800, &r));
  EXPECT_FLOAT_EQ(r.height, 2 * 800 - 2);
  _cameras[0] = nullptr;
  _nbCamerasLoaded = 0;
  _camera = nullptr;
}

std::vector<std::string> g_saved;
void recordScreenshot(const char* name, int, int) { g_saved.push_back(name); }
void quietAlert(const char*) {}

// Without a camera no step has a scene: the movie steps through to the end
// and stops, and saves no frame (it would show a scene of another time).
TEST_F(ViewFrame, MovieWithoutASceneStepsToTheEndAndSavesNoFrame) {
  furnsh_c(mt_test::dataPath("kernels/generic/naif0012.tls").c_str());
  ASSERT_FALSE(failed_c());
  sceneDialogs saved = _sceneDialogs;
  _sceneDialogs.alert = quietAlert;  // no camera: the scene computation refuses quietly
  TrackBallCamera cam;
  snprintf(cam.displayName, sizeof cam.displayName, "NAC");
  _camera = &cam;
  double t = 0;
  str2et_c("2014-08-06T10:00:00", &t);
  _movie.startEt = _movie.currentEt = t;
  _movie.endEt = t + 10;
  _movie.step = 5;
  _movie.playing = 1;
  _movie.controlsOpen = 1;
  _movie.frame = 0;
  _saveFrames = true;
  _viewHooks.takeScreenshot = recordScreenshot;
  g_saved.clear();
  screen2OGL(400, 400);  // a click's read-back frame leaves the movie alone
  EXPECT_EQ(_movie.frame, 0);
  EXPECT_EQ(_movie.currentEt, t);
  testing::internal::CaptureStdout();
  for (int i = 0; i < 6; ++i) frame();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(_movie.playing, 0);
  // 10:00:00, :05 and :10, the end: no step past it, and no frame saved.
  EXPECT_EQ(_movie.frame, 3);
  EXPECT_TRUE(g_saved.empty());
  EXPECT_NE(out.find("  Frame 0002 skipped: no scene at this step\n"), std::string::npos) << out;
  _saveFrames = false;
  _sceneDialogs = saved;
  _camera = nullptr;
  _timeSet = false;
}

bool g_havePick = false;
bool pickAt(pickedPointInfo* out) {
  if (!g_havePick) return false;
  *out = pickedPointInfo{10, 20, 30, 40, 50, vect{1, 0, 0}};
  return true;
}

// Yellow pixels in the label line whose baseline is at y.
int yellowInLine(const mt_test::GlImage& img, int y) {
  int n = 0;
  for (int yy = y - 3; yy < y + 12; ++yy)
    for (int x = 10; x < 500; ++x) n += img.r(x, yy) > 200 && img.g(x, yy) > 200 && img.b(x, yy) < 60;
  return n;
}

TEST_F(ViewFrame, LabelsOfThePickedPointInTheCameraView) {
  mt_test::testShape s = mt_test::icosphere(2, 1.0f);
  s.gravMag = std::vector<float>(s.facets.size(), 2e-4f);
  s.rebind();
  oneObject(s.shape, vect{1, 0, 0}, vect{10, 0, 0});
  camera_->imWidth = camera_->imHeight = 512;
  camera_->IFOV = 1e-3f;
  camera_->position = vect{10, 0, 0};
  _spiceK.camUp = vect{0, 0, 1};
  _spiceK.scDist = 10;
  _timeSet = true;
  _showLabels = true;
  _showGravity = true;
  _isRClicked = true;
  _sunElev = 5;
  _viewHooks.pickedPoint = pickAt;
  g_havePick = true;
  snprintf(_missionObjects[0].spiceName, sizeof _missionObjects[0].spiceName, "TEST BODY");
  snprintf(_displayTime, sizeof _displayTime, "2014-08-06 10:00:00");
  snprintf(camera_->displayName, sizeof camera_->displayName, "NAC");
  snprintf(_spiceK.scName, sizeof _spiceK.scName, "PROBE");
  struct Case {
    int selectedFacet;
    bool gravityLine;
  };
  for (Case c : {Case{3, true}, Case{-1, false}}) {
    _missionObjects[0].shape.selectedFacet = c.selectedFacet;
    mt_test::GlImage img = frame();
    for (int line = 1; line <= 7; ++line) EXPECT_GT(yellowInLine(img, 800 - 20 * line), 20) << "line " << line;
    // After the Sun elevation and angles comes the gravity of the picked facet.
    EXPECT_EQ(yellowInLine(img, 800 - 160) > 20, c.gravityLine) << "facet " << c.selectedFacet;
    if (HasFailure()) img.writePng("labels_camera_view.png");
  }
  g_havePick = false;
  _isRClicked = false;
  _showGravity = false;
}

TEST(ColourRange, BoundariesFromTheActiveObjectsExtremes) {
  setRenderDefaults();
  _nbMissionObjects = 2;
  _currentActiveObject = 1;
  shapeModel& s = _missionObjects[1].shape;
  s.minElevation = 1, s.maxElevation = 2;
  s.minGrav = 3, s.maxGrav = 4;
  s.minSlope = 5, s.maxSlope = 6;
  s.minRoughness = 7, s.maxRoughness = 8;
  struct Case {
    bool elevation, gravity, arrows, slopes, roughness;
    float low, high;
  };
  const Case cases[] = {
      {true, true, false, true, true, 1, 2}, {false, true, false, true, false, 3, 4},
      {false, false, true, false, false, 3, 4}, {false, false, false, true, true, 5, 6},
      {false, false, false, false, true, 7, 8}, {false, false, false, false, false, 7, 8},  // unchanged
  };
  for (const Case& c : cases) {
    _showElevation = c.elevation;
    _showGravity = c.gravity;
    _showGravityArrows = c.arrows;
    _showSlopes = c.slopes;
    _showRoughness = c.roughness;
    updateBoundaries();
    EXPECT_FLOAT_EQ(_lowBoundary, c.low);
    EXPECT_FLOAT_EQ(_highBoundary, c.high);
  }
  _showElevation = _showGravity = _showGravityArrows = _showSlopes = _showRoughness = false;
  _missionObjects[1].shape = shapeModel{};
  _nbMissionObjects = 0;
  _currentActiveObject = 0;
}

const char* markerName(int k) { return k == 0 ? "CRATER" : nullptr; }

TEST_F(ViewFrame, MarkersInTheActiveObjectsFrame) {
  mt_test::testShape s = mt_test::icosphere(2, 1.0f);
  oneObject(s.shape, vect{1, 0, 0}, vect{1000, 0, 0});
  _maxRadius = 4;  // 1 km = 66.7 px
  vect markers[2] = {vect{0, 3, 3}, vect{0, -3, -3}};
  _markers = markers;
  _nbMarkers = 2;
  _showMarkers = true;
  _viewHooks.markerLabel = markerName;
  mt_test::GlImage img = frame();
  auto yellow = [&](int x, int y) { return img.r(x, y) > 200 && img.g(x, y) > 200 && img.b(x, y) < 60; };
  // A yellow line from the centre to each marker (outside the sphere).
  EXPECT_TRUE(yellow(400 + 133, 400 + 133) || yellow(401 + 133, 400 + 133) || yellow(400 + 133, 401 + 133));
  EXPECT_TRUE(yellow(400 - 133, 400 - 133) || yellow(399 - 133, 400 - 133) || yellow(400 - 133, 399 - 133));
  // The first marker's label right of its point at (600, 600).
  int label = 0;
  for (int y = 598; y < 618; ++y)
    for (int x = 600; x < 680; ++x) label += yellow(x, y);
  EXPECT_GT(label, 20);
  _markers = nullptr;
  _nbMarkers = 0;
  _showMarkers = false;
}

TEST(ViewHooks, TheHeadlessDoubleConnectsEveryHookTheViewNeeds) {
  EXPECT_EQ(missingViewHooks(mt_test::headlessViewHooks()), std::vector<std::string>());
}

// The view's input, and a frame that shows a marker, stop at a hook that is
// null and name it (the other hooks are the headless ones).
using ViewFrameDeathTest = ViewFrame;
TEST_F(ViewFrameDeathTest, ANullHookAbortsNamingIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  _viewHooks.handle = nullptr;
  EXPECT_DEATH(view_.box()->handle(FL_ENTER), "viewHooks.handle is not connected");
  _viewHooks = mt_test::headlessViewHooks();

  mt_test::testShape s = mt_test::icosphere(2, 1.0f);
  oneObject(s.shape, vect{1, 0, 0}, vect{1000, 0, 0});
  vect markers[1] = {vect{0, 3, 3}};
  _markers = markers;
  _nbMarkers = 1;
  _showMarkers = true;
  frame();  // with every hook connected the frame is drawn
  _viewHooks.markerLabel = nullptr;
  EXPECT_DEATH(frame(), "viewHooks.markerLabel is not connected");
  _viewHooks = mt_test::headlessViewHooks();
  _markers = nullptr;
  _nbMarkers = 0;
  _showMarkers = false;
}

}  // namespace
