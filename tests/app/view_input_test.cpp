// The view's mouse and keyboard, driven in process: a real 800 x 800 view
// under Xvfb, events synthesised as the toolkit delivers them (position,
// button or key, wheel step) and handed to the view's handler.
#include "app/view_input.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/global_defaults.h"
#include "app/menu_bar.h"
#include "render/opengl_box.h"
#include "render/render_globals.h"
#include "render/update_colors.h"
#include "render/view_labels.h"
#include "scene/camera.h"
#include "scene/picking.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"
#include "spice/spice.h"
#include "support/gl_window.h"
#include "support/paths.h"
#include "support/process_state.h"
#include "support/temp_dir.h"
#include "support/test_shapes.h"
#include "support/view_window.h"

namespace {

std::vector<std::string> g_alerts;
void recordAlert(const char* text) { g_alerts.push_back(text); }

class ViewInput : public ::testing::Test {
 protected:
  void SetUp() override {
    MT_REQUIRE_DISPLAY();
    mt_test::resetProcessState();
    setGlobalDefaults();
    _X = vect{1, 0, 0};  // the body axes as a mission load leaves them
    _Y = vect{0, 1, 0};
    _Z = vect{0, 0, 1};
    saved_ = _sceneDialogs;
    _sceneDialogs.alert = recordAlert;
    g_alerts.clear();
    bar_ = new Fl_Menu_Bar(0, 0, 800, 20);
    addStaticMenuRows(bar_);
    _mb = bar_;
    _viewHooks.handle = handleViewEvent;
    _viewHooks.pickedPoint = pickedPointHook;
    _sceneHooks.updateBoundaries = updateBoundaries;
    sphere_ = mt_test::icosphere(3, 2.0f);
    setShape(sphere_.shape);
    ASSERT_TRUE(view_.open(800, 800));
    mt_test::drawNow(view_.box());
  }
  void TearDown() override {
    view_.close();
    _sceneDialogs = saved_;
    _mb = nullptr;
    delete bar_;
    mt_test::resetProcessState();
  }
  void setShape(const shapeModel& s) {
    _nbMissionObjects = 1;
    _missionObjects[0] = missionObject();
    missionObject& o = _missionObjects[0];
    o.shape = s;
    o.sunDir = normalize(vect{1, 0.3f, 0.2f});
    o.scPos = vect{1000, 0, 0};
    snprintf(o.spiceName, sizeof o.spiceName, "TARGET");
    _shape = s;
    _maxRadius = s.boundingRadius;
    _spiceK.sunDist = 1.5e8f;
    _spiceK.scDist = 1000;
    _spiceK.scDir = vect{1, 0, 0};
    updateColors();
  }
  // An event at (x, y) (view pixels, y from the top) with the given button
  // (1 left, 3 right) or key.
  int mouse(int event, int x, int y, int button) {
    Fl::e_x = x;
    Fl::e_y = y;
    Fl::e_keysym = FL_Button + button;
    return view_.box()->handle(event);
  }
  int key(int k, const char* text = "") {
    Fl::e_keysym = k;
    Fl::e_state = 0;
    Fl::e_text = const_cast<char*>(text);
    Fl::e_length = (int)strlen(text);
    return view_.box()->handle(FL_KEYDOWN);
  }
  int wheel(int dy) {
    Fl::e_dy = dy;
    return view_.box()->handle(FL_MOUSEWHEEL);
  }
  void rightClick(int x, int y) {
    testing::internal::CaptureStdout();
    mouse(FL_PUSH, x, y, 3);
    mouse(FL_RELEASE, x, y, 3);
    pickOutput_ = testing::internal::GetCapturedStdout();
  }

  mt_test::viewWindow view_;
  Fl_Menu_Bar* bar_ = nullptr;
  mt_test::testShape sphere_;
  sceneDialogs saved_;
  std::string pickOutput_;
};

// The independent pick: the view ray of pixel (px, py) (from the bottom) in
// the default free view (eye on +x, y to the right, z up, half-height v)
// against every facet in double precision; the facet nearest to the eye. The
// ray passes through the pixel's corner, where the view unprojects a click.
struct rayPick {
  int facet = -1;
  double hit[3] = {0, 0, 0};
};
rayPick bruteForceViewRay(const shapeModel& s, int px, int py, double v) {
  const double y = (px - 400.0) / 400 * v, z = (py - 400.0) / 400 * v;
  rayPick best;
  double bestX = -1e300;
  for (int f = 0; f < s.nbFacets; f++) {
    const int* vi = s.facetArray[f]->vertexIndices;
    double P[3][3];
    for (int k = 0; k < 3; k++) {
      const vect p = s.vertexArray[vi[k]];
      P[k][0] = p.x, P[k][1] = p.y, P[k][2] = p.z;
    }
    // 2-D barycentric test in the (y, z) plane, then x on the facet's plane.
    const double d = (P[1][1] - P[0][1]) * (P[2][2] - P[0][2]) - (P[2][1] - P[0][1]) * (P[1][2] - P[0][2]);
    if (d == 0) continue;
    const double a = ((P[1][1] - y) * (P[2][2] - z) - (P[2][1] - y) * (P[1][2] - z)) / d;
    const double b = ((P[2][1] - y) * (P[0][2] - z) - (P[0][1] - y) * (P[2][2] - z)) / d;
    const double c = 1 - a - b;
    if (a < 0 || b < 0 || c < 0) continue;
    const double x = a * P[0][0] + b * P[1][0] + c * P[2][0];
    if (x > bestX) {
      bestX = x;
      best.facet = f;
      best.hit[0] = x, best.hit[1] = y, best.hit[2] = z;
    }
  }
  return best;
}

double angleDeg(const double* a, vect b) {
  const double d = a[0] * b.x + a[1] * b.y + a[2] * b.z;
  const double n = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) *
                   std::sqrt((double)b.x * b.x + (double)b.y * b.y + (double)b.z * b.z);
  return std::acos(std::max(-1.0, std::min(1.0, d / n))) * 180 / M_PI;
}

}  // namespace

// ---- Wheel and keys ------------------------------------------------------------------

TEST_F(ViewInput, WheelZoomsWithinItsBounds) {
  EXPECT_EQ(wheel(1), 1);
  EXPECT_FLOAT_EQ(_zoom, 0.9f);
  for (int k = 0; k < 30; k++) wheel(1);
  EXPECT_EQ(_zoom, kMinZoom);  // never zero or negative
  for (int k = 0; k < 20000; k++) wheel(-1);
  EXPECT_EQ(_zoom, kMaxZoom);
  EXPECT_EQ(zoomAfterWheel(1, 0, NAN), 1);
}

TEST_F(ViewInput, KeysPanChangeTheSpinRateAndPlayTheMovie) {
  const float step = (float)((double)sphere_.shape.boundingRadius / 10);
  struct Case {
    int key;
    float dx, dy;
  } arrows[] = {{FL_Left, -step, 0}, {FL_Right, step, 0}, {FL_Up, 0, step}, {FL_Down, 0, -step}};
  for (const Case& c : arrows) {
    _shiftShape = vect{0, 0, 0};
    key(c.key);
    EXPECT_EQ(_shiftShape.x, c.dx);
    EXPECT_EQ(_shiftShape.y, c.dy);
  }
  _showMap = true;  // a map view: arrows change nothing
  _shiftShape = vect{0, 0, 0};
  for (const Case& c : arrows) key(c.key);
  EXPECT_TRUE(vectEqual(_shiftShape, vect{0, 0, 0}));
  _showMap = false;

  EXPECT_EQ(_rotationRate, 0.5f);
  key('[', "[");
  key('[', "[");
  EXPECT_EQ(_rotationRate, 0.125f);
  key(']', "]");
  EXPECT_EQ(_rotationRate, 0.25f);

  key(' ', " ");  // controls closed: nothing
  EXPECT_EQ(_movie.playing, 0);
  _movie.controlsOpen = 1;
  key(' ', " ");
  EXPECT_EQ(_movie.playing, 1);
  key(' ', " ");
  EXPECT_EQ(_movie.playing, 0);

  EXPECT_EQ(key(FL_Enter), 1);  // used, not passed on, nothing written
  EXPECT_EQ(view_.box()->handle(FL_FOCUS), 1);
  EXPECT_EQ(view_.box()->handle(FL_UNFOCUS), 1);
}

// ---- Drags -------------------------------------------------------------------------------

TEST_F(ViewInput, DragsTurnTheFreeViewPanTheMapAndOrbitTheSpacecraftView) {
  // Free view: the trackball turns.
  const double angleZ = _camera->getAngleZ();
  mouse(FL_PUSH, 400, 400, 1);
  mouse(FL_DRAG, 440, 400, 1);
  EXPECT_NE(_camera->getAngleZ(), angleZ);
  EXPECT_EQ(_camera->getScreenX(), 440);

  // Map view: a full-width drag pans by 360 map degrees.
  _showMap = true;
  _mapShift = vect{0, 0, 0};
  mouse(FL_PUSH, 800, 400, 1);
  mouse(FL_DRAG, 0, 400, 1);
  EXPECT_FLOAT_EQ(_mapShift.x, 360);
  EXPECT_FLOAT_EQ(_mapShift.y, 0);
  _showMap = false;

  // Spacecraft view: 10 pixels to the left turn the eye 5 degrees about camUp.
  _timeSet = true;
  _spiceK.camUp = vect{0, 0, 1};
  _spiceK.camRight = vect{0, 1, 0};
  _camera->position = vect{100, 0, 0};
  mouse(FL_PUSH, 400, 400, 1);
  mouse(FL_DRAG, 390, 400, 1);
  const vect expected = rotateVecAxis(vect{100, 0, 0}, vect{0, 0, 1}, 5);
  EXPECT_NEAR(_camera->position.x, expected.x, 1e-4);
  EXPECT_NEAR(_camera->position.y, expected.y, 1e-4);
  _timeSet = false;
}

TEST_F(ViewInput, MovieScrubStaysInTheSpanAndWaitsForMoreThanFivePixels) {
  const std::string lsk = mt_test::dataPath("kernels/generic/naif0012.tls");
  furnsh_c(lsk.c_str());
  _movie.startEt = 1000;
  _movie.endEt = 2000;
  _movie.currentEt = 1000;
  _movie.controlsOpen = 1;
  const int h = view_.box()->h();
  // A left release just above the strip does nothing; in it, sets the time
  // (the scene update then says what it lacks: no instrument here).
  mouse(FL_PUSH, 200, h - 30, 1);
  mouse(FL_RELEASE, 200, h - 30, 1);
  EXPECT_EQ(_movie.currentEt, 1000);
  testing::internal::CaptureStdout();
  mouse(FL_PUSH, 200, h - 29, 1);
  mouse(FL_RELEASE, 200, h - 29, 1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(_movie.currentEt, 1250);
  EXPECT_EQ(_progressBar.progress2, 0.25f);
  EXPECT_EQ(g_alerts.size(), 1u);

  // Drag in the strip of the spacecraft view: 5 pixels move the bar only.
  _timeSet = true;
  _movie.showProgress = 1;
  mouse(FL_PUSH, 400, h - 10, 1);
  mouse(FL_DRAG, 405, h - 10, 1);
  EXPECT_EQ(_progressBar.progress2, 405 / 800.0f);
  EXPECT_EQ(_movie.currentEt, 1250);
  EXPECT_EQ(_movie.lastDragX, 400);
  // Beyond the view's right edge the time stays at the end of the span.
  testing::internal::CaptureStdout();
  mouse(FL_DRAG, 900, h - 10, 1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(_movie.lastDragX, 900);
  EXPECT_EQ(_movie.currentEt, 2000);
  EXPECT_EQ(_progressBar.progress2, 1.0f);
  float f;
  EXPECT_EQ(movieTimeAt(-50, 800, &f), 1000);
  EXPECT_EQ(f, 0.0f);
  _timeSet = false;
  unload_c(lsk.c_str());
}

// ---- Picking -------------------------------------------------------------------------------

TEST_F(ViewInput, RightClickPicksTheFacetUnderThePointerOnARealShape) {
  shapeModel s = loadShape(mt_test::dataPath("shapes/itokawa_8.obj").c_str());
  ASSERT_TRUE(isShapeLoaded(s));
  setShape(s);
  mt_test::drawNow(view_.box());
  const double v = s.boundingRadius * _distInit;
  EXPECT_FALSE(bar_->find_item(kMenuClearSelection)->active());
  // Pixels (from the bottom) across the body, each well inside one facet
  // (the same facet two pixels around it), since the view reads the depth at
  // the pixel's centre and unprojects it at the pixel's corner.
  int tested = 0;
  for (int k = 0; k < 64 && tested < 6; k++) {
    const int p[2] = {300 + (k % 8) * 25, 300 + (k / 8) * 25};
    const rayPick ref = bruteForceViewRay(s, p[0], p[1], v);
    bool inside = ref.facet >= 0;
    for (int dx = -2; dx <= 2 && inside; dx += 2)
      for (int dy = -2; dy <= 2 && inside; dy += 2)
        inside = bruteForceViewRay(s, p[0] + dx, p[1] + dy, v).facet == ref.facet;
    if (!inside) continue;
    tested++;
    rightClick(p[0], 800 - p[1]);
    SCOPED_TRACE(pickOutput_);
    EXPECT_TRUE(_isRClicked);
    EXPECT_TRUE(bar_->find_item(kMenuClearSelection)->active());
    const int f = _missionObjects[0].shape.selectedFacet;
    EXPECT_EQ(f, ref.facet) << p[0] << ", " << p[1];
    // The point lies on the surface under the pointer (depth precision).
    EXPECT_NEAR(_unProj.x, ref.hit[0], 1e-2 * s.boundingRadius);
    EXPECT_NEAR(_unProj.y, ref.hit[1], 1e-3 * s.boundingRadius);
    EXPECT_NEAR(_unProj.z, ref.hit[2], 1e-3 * s.boundingRadius);
    // Latitude, longitude and the angles from the definitions.
    const double r = std::sqrt(ref.hit[0] * ref.hit[0] + ref.hit[1] * ref.hit[1] + ref.hit[2] * ref.hit[2]);
    double lon = std::atan2(ref.hit[1], ref.hit[0]) * 180 / M_PI;
    if (lon < 0) lon += 360;
    EXPECT_NEAR(_lat, std::asin(ref.hit[2] / r) * 180 / M_PI, 0.1);
    EXPECT_NEAR(_lon, lon, 0.1);
    const vect N = s.normArray[ref.facet], P = s.facetVertexArray[ref.facet];
    const vect sun = _missionObjects[0].sunDir, sc = _missionObjects[0].scPos;
    const double sunD[3] = {sun.x, sun.y, sun.z}, scD[3] = {sc.x, sc.y, sc.z};
    EXPECT_NEAR(_i, angleDeg(sunD, N), 1e-3);
    EXPECT_NEAR(_e, angleDeg(scD, N), 1e-3);
    const double ph1[3] = {sun.x * 1.5e8 - P.x, sun.y * 1.5e8 - P.y, sun.z * 1.5e8 - P.z};
    const vect ph2 = vectSubtract(sc, P);  // from the facet to the spacecraft
    EXPECT_NEAR(_phase, angleDeg(ph1, ph2), 1e-2);
    EXPECT_NE(pickOutput_.find("Clicked on TARGET"), std::string::npos);
  }
  EXPECT_GE(tested, 4);
  // The background: the far plane, no object within reach; the facet of
  // that direction from the centre is still looked up.
  rightClick(5, 5);
  EXPECT_TRUE(_isRClicked);
  EXPECT_EQ(pickOutput_.find("Clicked on"), std::string::npos);
  _nbMissionObjects = 0;
  freeShape(&s);
}

TEST_F(ViewInput, AreaToolTogglesFacetsAndEnterExportsThem) {
  _measureArea = true;
  const double v = sphere_.shape.boundingRadius * _distInit;
  const rayPick ref = bruteForceViewRay(sphere_.shape, 413, 389, v);
  ASSERT_GE(ref.facet, 0);
  rightClick(413, 800 - 389);
  facet* fc = sphere_.shape.facetArray[ref.facet];
  EXPECT_EQ(fc->isSelected, 1);
  EXPECT_TRUE(vectEqual(fc->displayColor, vect{0, 0, 1}));
  rightClick(413, 800 - 389);
  EXPECT_EQ(fc->isSelected, 0);
  rightClick(413, 800 - 389);

  mt_test::tempDir dir("area");
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  EXPECT_EQ(key(FL_Enter), 1);
  EXPECT_EQ(chdir(previous), 0);
  const std::string text = mt_test::readWholeFile(dir / "facets.txt");
  EXPECT_NE(text.find("#d facetID R G B x y z nx ny nz\n"), std::string::npos);
  char line[64];
  snprintf(line, sizeof line, "f %i ", ref.facet);
  EXPECT_NE(text.find(line), std::string::npos);
  EXPECT_EQ(_shape.nbSelected, 1);
  EXPECT_NEAR(_shape.selectedArea, sphere_.shape.facetArray[ref.facet]->facetArea, 1e-4);
  // The colour is in [0, 1] whatever the C library's RAND_MAX.
  float R, G, B;
  ASSERT_EQ(sscanf(text.c_str() + text.find(line) + strlen(line), "%f %f %f", &R, &G, &B), 3);
  for (float c : {R, G, B}) EXPECT_TRUE(c >= 0 && c <= 1) << c;
  // A file that cannot be opened: the counts are made, false comes back.
  EXPECT_FALSE(exportSelectedFacets((dir / "missing/facets.txt").c_str()));
  EXPECT_EQ(_shape.nbSelected, 1);
}
