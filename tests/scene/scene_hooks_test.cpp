// The scene's upward hooks are never skipped: the tests' headless double
// connects every one, and a hook left null aborts the scene's call with its
// name instead of dropping the step silently.
#include "scene/scene_hooks.h"

#include <FL/Fl_Widget.H>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/camera.h"
#include "scene/image_draping.h"
#include "scene/movie_mode.h"
#include "scene/picking.h"
#include "scene/scene_globals.h"
#include "scene/set_time.h"
#include "support/headless_scene_hooks.h"
#include "support/scene_fixtures.h"

namespace {

TEST(SceneHooks, TheHeadlessDoubleConnectsEveryHook) {
  EXPECT_EQ(missingSceneHooks(mt_test::headlessSceneHooks()), std::vector<std::string>());
}

// A usable camera as a mission's first, without a time.
void oneCamera() {
  TrackBallCamera* c = scene_test::newCamera();
  c->imWidth = c->imHeight = 1024;
  c->IFOV = 1e-4f;
  _cameras[0] = c;
  _nbCamerasLoaded = 1;
}

// Each entry point of the scene, run with the headless hooks less one, stops
// at that hook and names it.
TEST(SceneHooksDeathTest, ANullHookAbortsNamingIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    void (*remove)(sceneHooks* h);
    void (*run)();
  } cases[] = {
      {"sceneHooks.updateColors", [](sceneHooks* h) { h->updateColors = nullptr; },
       [] {  // View/Set time cancelled: the colours follow the unchanged scene
         _isSpiceLoaded = true;
         oneCamera();
         scene_test::ScriptedDialogs dialogs;
         dialogs.answers = {nullptr};
         cb_setTime(nullptr, nullptr);
       }},
      {"sceneHooks.menuBar", [](sceneHooks* h) { h->menuBar = nullptr; },
       [] { tickActiveObjectItem(0); }},
      {"sceneHooks.mainWindow", [](sceneHooks* h) { h->mainWindow = nullptr; },
       [] {  // the window takes the chosen camera's aspect ratio
         oneCamera();
         cb_FoV(nullptr, (void*)(fl_intptr_t)0);
       }},
      {"sceneHooks.viewContext", [](sceneHooks* h) { h->viewContext = nullptr; },
       [] {
         std::string why;
         loadFullMapFile("map.png", &why);
       }},
      {"sceneHooks.saveFrames", [](sceneHooks* h) { h->saveFrames = nullptr; },
       [] { cb_saveFrames(nullptr, nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene_test::resetScene();
    c.run();  // with every hook connected the step runs
    scene_test::resetScene();
    sceneHooks hooks = mt_test::headlessSceneHooks();
    c.remove(&hooks);
    _sceneHooks = hooks;
    EXPECT_DEATH(c.run(), std::string(c.name) + " is not connected");
  }
  scene_test::resetScene();
}

}  // namespace
