// The program's wiring: start-up fills every upward hook the program needs,
// the check names a missing one, and what the hooks serve reaches the screen
// (a user-data marker's label, drawn through the wiring of the real start-up).
#include "app/layer_wiring.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Bar.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/global_defaults.h"
#include "app/startup.h"
#include "app/user_data.h"
#include "render/opengl_box.h"
#include "render/render_globals.h"
#include "render/update_colors.h"
#include "scene/camera.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"
#include "support/gl_window.h"
#include "support/process_state.h"
#include "support/temp_dir.h"
#include "support/test_shapes.h"

namespace {

// The main window of the real start-up (menu bar, view, wiring), released
// with every hook and widget global it set.
class StartupWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    MT_REQUIRE_DISPLAY();
    mt_test::resetProcessState();
    setGlobalDefaults();
    testing::internal::CaptureStdout();  // the mission search's lines
    buildMainWindow("wiring");
    testing::internal::GetCapturedStdout();
  }
  void TearDown() override {
    clearMarkers();
    if (_morlaTessixWindow) {
      _morlaTessixWindow->hide();
      Fl::flush();
      delete _morlaTessixWindow;
    }
    _morlaTessixWindow = nullptr;
    _mb = nullptr;
    mt_test::resetProcessState();
    delete camera_;
    setGlobalDefaults();
  }

  TrackBallCamera* camera_ = nullptr;
};

TEST_F(StartupWindow, FillsEveryHookTheProgramNeeds) {
  EXPECT_TRUE(missingLayerHooks().empty()) << missingLayerHooks()[0];
  EXPECT_EQ(_sceneHooks.menuBar, _mb);
  EXPECT_EQ(_sceneHooks.redrawView, &redrawView);  // redraws _GL_Box
  EXPECT_EQ(_sceneHooks.mainWindow, _morlaTessixWindow);
  std::string error = "untouched";
  EXPECT_TRUE(connectAndCheckLayers(&error));
  EXPECT_EQ(error, "untouched");
}

// Each hook the program needs, removed alone, is named by the check.
TEST_F(StartupWindow, AMissingHookIsNamed) {
  struct Case {
    const char* name;
    void (*remove)();
  } cases[] = {
      {"sceneHooks.updateColors", [] { _sceneHooks.updateColors = nullptr; }},
      {"sceneHooks.menuBar", [] { _sceneHooks.menuBar = nullptr; }},
      {"sceneHooks.viewContext", [] { _sceneHooks.viewContext = nullptr; }},
      {"sceneHooks.setSaveFrames", [] { _sceneHooks.setSaveFrames = nullptr; }},
      {"viewHooks.handle", [] { _viewHooks.handle = nullptr; }},
      {"viewHooks.markerLabel", [] { _viewHooks.markerLabel = nullptr; }},
      {"sceneHooks.screenshot", [] { _sceneHooks.screenshot = nullptr; }},
  };
  for (const Case& c : cases) {
    connectLayers();
    c.remove();
    const std::vector<std::string> missing = missingLayerHooks();
    ASSERT_EQ(missing.size(), 1u) << c.name;
    EXPECT_EQ(missing[0], c.name);
  }
  connectLayers();
  _sceneHooks = sceneHooks();  // a whole struct left empty: every scene hook named
  EXPECT_EQ(missingLayerHooks().size(), missingSceneHooks(sceneHooks()).size());
  EXPECT_EQ(missingSceneHooks(sceneHooks()).size(), 18u);
  EXPECT_EQ(missingViewHooks(viewHooks()).size(), 5u);
}

// A marker of a user-data file, loaded as File/Load user data does, is drawn
// with its label by the view of the real start-up.
TEST_F(StartupWindow, DrawsTheLabelOfAUserDataMarker) {
  mt_test::testShape s = mt_test::icosphere(2, 1.0f);
  _nbMissionObjects = 1;
  missionObject& o = _missionObjects[0];
  o.shape = s.shape;
  o.sunDir = vect{1, 0, 0};
  o.scPos = vect{1000, 0, 0};
  _shape = s.shape;
  _maxRadius = 4;  // 1 km = 66.7 px in the 800 x 800 view
  camera_ = new TrackBallCamera();
  _camera = camera_;
  updateColors();

  mt_test::tempDir dir("wiring");
  ASSERT_TRUE(dir.write("markers.txt", "mc 0 3 3 CRATER\nmc 0 -3 -3 RIDGE\n"));
  loadData((dir / "markers.txt").c_str());
  ASSERT_EQ(_nbMarkers, 2);
  ASSERT_TRUE(_showMarkers);

  ASSERT_TRUE(mt_test::showAndWait(_morlaTessixWindow));
  mt_test::GlImage img;
  auto read = [](void* data) {
    *static_cast<mt_test::GlImage*>(data) = mt_test::readColor(_GL_Box->w(), _GL_Box->h());
  };
  ASSERT_TRUE(readViewAtFrameEnd(read, &img));
  ASSERT_EQ(img.w, 800);
  ASSERT_EQ(img.h, 800);
  auto yellow = [&](int x, int y) {
    return img.r(x, y) > 200 && img.g(x, y) > 200 && img.b(x, y) < 60;
  };
  // Marker (0, 3, 3) is at pixel (600, 600): its label runs to its right,
  // above the line from the centre; the unlabelled side below it stays empty.
  int label = 0, belowLine = 0;
  for (int y = 598; y < 618; ++y)
    for (int x = 612; x < 680; ++x) label += yellow(x, y);
  for (int y = 560; y < 580; ++y)
    for (int x = 612; x < 680; ++x) belowLine += yellow(x, y);
  if (label <= 20) img.writePng("marker_label.png");
  EXPECT_GT(label, 20);
  EXPECT_EQ(belowLine, 0);
}

}  // namespace
