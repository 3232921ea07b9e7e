// A console script run with "run" on a mission of two spheres, without a
// display: the commands call the program's own functions (without a view the
// picture commands answer that there is none), the dialogs are answered at
// once. Inputs that would write files ("export...") or close the console
// ("exit") are left out: this target is about reading and evaluating lines.
#include <string>

#include "app/app_globals.h"
#include "app/console_buffer.h"
#include "app/console_commands.h"
#include "fuzz_support.h"
#include "render/render_globals.h"
#include "scene/camera.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"
#include "support/headless_scene_hooks.h"
#include "support/scene_fixtures.h"
#include "support/test_shapes.h"

namespace {

void noAlert(const char*) {}

void setUpMission() {
  static mt_test::testShape sphere = mt_test::icosphere(1, 1.0f);
  static TrackBallCamera camera;
  _sceneHooks = mt_test::headlessSceneHooks();  // the commands run the scene without a view
  // Dialogs answered at once: alerts dropped, questions cancelled.
  _sceneDialogs.alert = noAlert;
  _sceneDialogs.message = noAlert;
  _sceneDialogs.input = [](const char*, const char*) -> const char* { return nullptr; };
  _sceneDialogs.chooseFile = [](const char*) -> const char* { return nullptr; };
  _sceneDialogs.choice = [](const char*, const char*, const char*) { return 0; };
  sphere.rebind();
  // What the previous script built on the objects goes with them.
  scene_test::installTwoObjectMission(sphere.shape, &camera);
  _isConsoleActive = true;
  console_init();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mt_fuzz::setUp();
  const std::string t = mt_fuzz::text(data, size);
  for (const char* word : {"export", "exit"})
    if (t.find(word) != std::string::npos) return -1;
  setUpMission();  // each script starts from the same state
  const std::string path = mt_fuzz::writeInput(data, size, "script.txt");
  console_runScript(path.c_str());
  return 0;
}
