// What one action leaves for the next, on the demo mission in the program's
// own main window (menus, view and wiring of the real start-up) under Xvfb:
// after each action that sets no new time, "paintfov", "exportfov" and
// "render" give what they gave before it (each action taken alone, from the
// scene of the default time). The actions go through the
// program's paths: right-clicks in the view, "View/Set time" answered by
// the dialogs, the cameras' menu callback, and "File/Missions" on a package
// that is refused.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/console_buffer.h"
#include "app/console_commands.h"
#include "app/global_defaults.h"
#include "app/menu_callbacks.h"
#include "app/mission_discovery.h"
#include "app/startup.h"
#include "demo/demo_kernels.h"
#include "demo/demo_model.h"
#include "generated_demo.h"
#include "render/opengl_box.h"
#include "render/render_globals.h"
#include "scene/camera.h"
#include "scene/field_of_view.h"
#include "scene/mission_load.h"
#include "scene/scene_globals.h"
#include "scene/set_time.h"
#include "spice/spice.h"
#include "spice/toolkit_state.h"
#include "support/gl_window.h"
#include "support/paths.h"
#include "support/process.h"
#include "support/process_state.h"
#include "support/scene_fixtures.h"
#include "support/temp_dir.h"

namespace {

// What the three field-of-view commands give.
struct fovResults {
  int painted = -1;         // "%i facets in FOV" of paintfov
  std::string exported;     // the block exportfov wrote
  std::string fits;         // the render's file, byte for byte
  long litFitsBytes = 0;    // its non-zero bytes after the header
};

class DemoSceneActions : public demo_test::GeneratedDemo {
 public:
  void SetUp() override {
    MT_REQUIRE_DISPLAY();
    // A package that "File/Missions" lists but that cannot load: it names
    // neither objects nor spacecraft.
    ASSERT_TRUE(demoDir().write("missions/Broken/Broken.json", "{\"mission\": \"Broken\"}\n"));
    ASSERT_NO_FATAL_FAILURE(enterDemo());
    mt_test::resetProcessState();
    setGlobalDefaults();
    testing::internal::CaptureStdout();
    buildMainWindow("actions");
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(mt_test::showAndWait(_morlaTessixWindow));
    console_init();
  }
  void TearDown() override {
    if (_morlaTessixWindow) {
      _morlaTessixWindow->hide();
      Fl::flush();
      delete _morlaTessixWindow;
    }
    _morlaTessixWindow = nullptr;
    _GL_Box = nullptr;
    _mb = nullptr;
    if (failed_c()) reset_c();
    unload_c(demo::kMetaKernel);
    reset_c();
    scene_test::releaseLoadedMission();
    mt_test::resetProcessState();
    setGlobalDefaults();
    leaveDemo();
  }

  // The index of a package in "File/Missions"; -1 when not listed.
  static int missionItem(const std::string& path) {
    for (int n = 0; n < kMaxMissions; ++n)
      if (path == _missionPaths[n]) return n;
    return -1;
  }
  static int cameraIndex(const char* name) {
    for (int i = 0; i < _nbCamerasLoaded; ++i)
      if (std::strcmp(_cameras[i]->displayName, name) == 0) return i;
    return -1;
  }
  // Types line at the console's prompt and presses Enter; its standard output.
  static std::string enter(const std::string& line) {
    std::snprintf(_console[9], kConsoleRowSize, "> %s", line.c_str());
    testing::internal::CaptureStdout();
    console_eval(_console[9]);
    return testing::internal::GetCapturedStdout();
  }
  // One frame of the view, as the event loop draws it.
  static void frame() {
    _GL_Box->redraw();
    mt_test::drawNow(_GL_Box);
  }
  // A right-click at detector pixel (column, row) of the current camera, the
  // view showing the whole detector; its trace.
  static std::string rightClickAtDetector(float column, float row) {
    return rightClickAt((int)(column / _camera->imWidth * _GL_Box->w()),
                        (int)(row / _camera->imHeight * _GL_Box->h()));
  }
  // A right-click at view pixel (x, y), y from the top; its trace.
  static std::string rightClickAt(int x, int y) {
    frame();
    Fl::e_x = x;
    Fl::e_y = y;
    Fl::e_keysym = FL_Button + 3;
    testing::internal::CaptureStdout();
    _GL_Box->handle(FL_PUSH);
    _GL_Box->handle(FL_RELEASE);
    return testing::internal::GetCapturedStdout();
  }
  // Right-clicks where object k's centre lies in the current camera's image.
  static std::string pickObject(int k) {
    const vect centre = k == 0 ? _spiceK.aimPoint : _missionObjects[k].position;
    float column = 0, row = 0;
    EXPECT_TRUE(projectInDetector(currentDetectorView(), centre, &column, &row)) << k;
    return rightClickAtDetector(column, row);
  }

  // paintfov, exportfov and render, each on a shape without paint.
  fovResults fovCommands(const std::string& tag) {
    fovResults r;
    auto clearPaint = [] {
      for (int f = 0; f < _shape.nbFacets; ++f) _shape.facetArray[f]->hasData = 0;
    };
    clearPaint();
    const std::string out = enter("paintfov");
    const size_t at = out.rfind(" facets in FOV");
    if (at != std::string::npos) {
      const size_t start = out.rfind('\n', at);
      r.painted = std::atoi(out.c_str() + (start == std::string::npos ? 0 : start + 1));
    }
    clearPaint();
    std::remove("exported_fov.txt");
    enter("exportfov");
    r.exported = mt_test::readWholeFile("exported_fov.txt");
    clearPaint();
    const std::string name = "render_" + tag;
    enter("render " + name);
    r.fits = mt_test::readWholeFile(name + ".fits");
    for (size_t b = 2880; b < r.fits.size(); ++b) r.litFitsBytes += r.fits[b] != 0;
    std::remove((name + ".fits").c_str());
    return r;
  }

  scene_test::ScriptedDialogs dialogs_;
};

// The demo chosen in "File/Missions" and its wide camera (comet and
// moonlet in the field).
void chooseDemoAndWideCamera() {
  const int demoItem = DemoSceneActions::missionItem(demo::kPackageFile);
  ASSERT_GE(demoItem, 0);
  testing::internal::CaptureStdout();
  cb_loadMission(nullptr, reinterpret_cast<void*>((intptr_t)demoItem));
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(_isMissionLoaded);
  ASSERT_EQ(_nbMissionObjects, 2);
  const int wide = DemoSceneActions::cameraIndex(demo::kWacDisplayName);
  ASSERT_GE(wide, 0);
  ASSERT_GE(DemoSceneActions::cameraIndex(demo::kNacDisplayName), 0);
  testing::internal::CaptureStdout();
  cb_FoV(nullptr, reinterpret_cast<void*>((intptr_t)wide));
  testing::internal::GetCapturedStdout();
}

TEST_F(DemoSceneActions, ActionsThatSetNoNewTimeLeaveTheFieldOfViewCommandsAsTheyWere) {
  ASSERT_GE(missionItem("missions/Broken/Broken.json"), 0);
  ASSERT_NO_FATAL_FAILURE(chooseDemoAndWideCamera());
  // Each action starts from the same scene: no point picked, the comet
  // active, the default time set anew through "View/Set time".
  auto freshScene = [this] {
    testing::internal::CaptureStdout();
    cb_clearLocalSelection(nullptr, nullptr);
    cb_setActiveObject(nullptr, nullptr);
    dialogs_.answers = {demo::kDefaultTime};
    cb_setTime(nullptr, nullptr);
    testing::internal::GetCapturedStdout();
    frame();
  };
  freshScene();
  ASSERT_TRUE(_timeSet);
  ASSERT_TRUE(dialogs_.alerts.empty()) << dialogs_.alerts[0];

  const fovResults before = fovCommands("before");
  std::printf("Before the actions: %d facets painted, %zu bytes exported, %ld non-zero render bytes\n",
              before.painted, before.exported.size(), before.litFitsBytes);
  ASSERT_GT(before.painted, 1000);
  ASSERT_NE(before.exported.find("\nf "), std::string::npos);
  ASSERT_GT(before.fits.size(), 2880u);
  ASSERT_GT(before.litFitsBytes, 10000);

  static const std::string longTime(300, '2');
  struct Case {
    const char* action;
    std::function<void(scene_test::ScriptedDialogs&)> run;
  };
  const Case cases[] = {
      {"right-click on the comet (object 0)",
       [](scene_test::ScriptedDialogs&) {
         const std::string trace = pickObject(0);
         EXPECT_NE(trace.find(std::string("Clicked on ") + demo::kCometName), std::string::npos)
             << trace;
       }},
      {"right-click on the moonlet (object 1)",
       [](scene_test::ScriptedDialogs&) {
         const std::string trace = pickObject(1);
         EXPECT_NE(trace.find(std::string("Clicked on ") + demo::kMoonletName), std::string::npos)
             << trace;
         EXPECT_EQ(_currentActiveObject, 1);
       }},
      {"View/Set time cancelled",
       [](scene_test::ScriptedDialogs& d) {
         d.answers.clear();
         testing::internal::CaptureStdout();
         cb_setTime(nullptr, nullptr);
         testing::internal::GetCapturedStdout();
       }},
      {"View/Set time with a time text over 255 characters",
       [](scene_test::ScriptedDialogs& d) {
         d.answers = {longTime.c_str()};
         testing::internal::CaptureStdout();
         cb_setTime(nullptr, nullptr);
         testing::internal::GetCapturedStdout();
         ASSERT_FALSE(d.alerts.empty());
         EXPECT_EQ(d.alerts.back(), "The time text is longer than 255 characters.");
       }},
      {"the narrow camera, then the wide camera again",
       [](scene_test::ScriptedDialogs&) {
         testing::internal::CaptureStdout();
         cb_FoV(nullptr, reinterpret_cast<void*>((intptr_t)cameraIndex(demo::kNacDisplayName)));
         frame();
         cb_FoV(nullptr, reinterpret_cast<void*>((intptr_t)cameraIndex(demo::kWacDisplayName)));
         testing::internal::GetCapturedStdout();
       }},
      {"right-click on the moonlet, then the narrow camera and the wide camera again",
       [](scene_test::ScriptedDialogs&) {
         pickObject(1);
         EXPECT_EQ(_currentActiveObject, 1);
         testing::internal::CaptureStdout();
         cb_FoV(nullptr, reinterpret_cast<void*>((intptr_t)cameraIndex(demo::kNacDisplayName)));
         frame();
         cb_FoV(nullptr, reinterpret_cast<void*>((intptr_t)cameraIndex(demo::kWacDisplayName)));
         testing::internal::GetCapturedStdout();
       }},
      {"File/Missions on a package that is refused",
       [](scene_test::ScriptedDialogs& d) {
         const size_t alerts = d.alerts.size();
         testing::internal::CaptureStdout();
         cb_loadMission(nullptr,
                        reinterpret_cast<void*>((intptr_t)missionItem("missions/Broken/Broken.json")));
         testing::internal::GetCapturedStdout();
         EXPECT_GT(d.alerts.size(), alerts) << "the package was not refused";
         EXPECT_STREQ(_currentMissionPath, demo::kMissionDir);
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    freshScene();
    c.run(dialogs_);
    frame();
    const fovResults after = fovCommands(std::to_string(n++));
    EXPECT_EQ(after.painted, before.painted);
    EXPECT_TRUE(after.exported == before.exported) << "exportfov's block differs";
    EXPECT_EQ(after.litFitsBytes, before.litFitsBytes);
    EXPECT_TRUE(after.fits == before.fits) << "the render differs";
  }
}

// A right-click on the comet while the moonlet is active picks what the
// same click picks with the comet active: the point is carried from the
// moonlet's frame into the comet's. In the free view the moonlet is made
// active in "View/Active Object... " (there it lies within the comet's
// picking sphere): as the start-up lays it out (turned by -90 degrees), and
// after "File/Missions" has reset the free view (not turned); in the camera
// view at the default time it is picked (turned about 95 degrees from its
// comet).
TEST_F(DemoSceneActions, APickOnTheCometFromTheMoonletFindsWhatAPickFromTheCometFinds) {
  enum view { startUp, afterMissionChoice, cameraView };
  for (const view v : {startUp, afterMissionChoice, cameraView}) {
    SCOPED_TRACE(v == startUp ? "free view at start-up"
                              : v == afterMissionChoice ? "free view after File/Missions"
                                                        : "camera view");
    if (v == startUp) {
      testing::internal::CaptureStdout();
      ASSERT_TRUE(loadMissionPackage(demo::kPackageFile));
      testing::internal::GetCapturedStdout();
      ASSERT_EQ(_missionObjects[1].angles.z, -90.0f);
    } else if (v == afterMissionChoice) {
      ASSERT_NO_FATAL_FAILURE(chooseDemoAndWideCamera());
    } else {
      dialogs_.answers = {demo::kDefaultTime};
      testing::internal::CaptureStdout();
      cb_setTime(nullptr, nullptr);
      testing::internal::GetCapturedStdout();
      ASSERT_TRUE(_timeSet);
    }
    testing::internal::CaptureStdout();
    cb_setActiveObject(nullptr, nullptr);
    testing::internal::GetCapturedStdout();
    // The comet: the aim point, or the view's centre in the free view.
    auto pickComet = [v] {
      return v == cameraView ? pickObject(0) : rightClickAt(_GL_Box->w() / 2, _GL_Box->h() / 2);
    };
    pickComet();
    ASSERT_EQ(_currentActiveObject, 0);
    const int facet = _missionObjects[0].shape.selectedFacet;
    const vect point = _unProj;
    const float lat = _lat, lon = _lon;
    ASSERT_GE(facet, 0);
    std::string picked;
    if (v == cameraView)
      picked = pickObject(1);
    else
      cb_setActiveObject(nullptr, reinterpret_cast<void*>(1));
    ASSERT_EQ(_currentActiveObject, 1) << picked;
    const std::string trace = pickComet();
    ASSERT_EQ(_currentActiveObject, 0) << trace;
    EXPECT_EQ(_missionObjects[0].shape.selectedFacet, facet) << trace;
    EXPECT_LT(norm(vectSubtract(_unProj, point)), 0.01f) << trace;
    EXPECT_NEAR(_lat, lat, 0.05f);
    EXPECT_NEAR(_lon, lon, 0.05f);
  }
}

// "View/Set time" while a map of the active moonlet is shown finds the
// boresight's surface point on the comet, as in the 3-D view: a map frame
// leaves the comet the working shape between frames (in each projection).
TEST_F(DemoSceneActions, SetTimeWhileTheMoonletsMapIsShownFindsTheSurfacePointOnTheComet) {
  ASSERT_NO_FATAL_FAILURE(chooseDemoAndWideCamera());
  // The trace's line of the boresight's surface distance.
  auto setDefaultTime = [this] {
    dialogs_.answers = {demo::kDefaultTime};
    testing::internal::CaptureStdout();
    cb_setTime(nullptr, nullptr);
    const std::string trace = testing::internal::GetCapturedStdout();
    const size_t at = trace.find("  - Distance S/C - target surface:");
    return at == std::string::npos ? trace : trace.substr(at, trace.find('\n', at) - at);
  };
  const std::string surface = setDefaultTime();
  ASSERT_TRUE(_timeSet);
  const vect aim = _spiceK.aimPoint;
  ASSERT_LT(norm(vectSubtract(aim, _Spacecraft)), _spiceK.scDist - 0.1f);  // on the comet
  frame();
  for (int map = 1; map <= 4; ++map) {
    SCOPED_TRACE("map projection " + std::to_string(map));
    cb_setActiveObject(nullptr, reinterpret_cast<void*>(1));
    cb_proj(nullptr, reinterpret_cast<void*>((intptr_t)map));
    frame();
    EXPECT_EQ(_shape.facetArray, _missionObjects[0].shape.facetArray);
    EXPECT_EQ(setDefaultTime(), surface);
    EXPECT_LT(norm(vectSubtract(_spiceK.aimPoint, aim)), 1e-3f);
    cb_proj(nullptr, nullptr);
    cb_setActiveObject(nullptr, nullptr);
    frame();
  }
}

}  // namespace
