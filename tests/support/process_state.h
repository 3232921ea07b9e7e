// One reset for the fixtures that run the scene and the view in this test
// process: every global they share goes back to the program's start-up
// defaults with nothing loaded, whatever the previous test left behind, so a
// test program run whole in one process sees what each test sees alone.
#pragma once

namespace mt_test {

// The scene's globals as scene_test::resetScene leaves them (start-up
// defaults, no mission, no time, no movie started, the headless scene
// hooks), the view's start-up defaults (setRenderDefaults) with every display
// option, map, overlay and saving flag off, screenshots in the working
// directory, and no view (_GL_Box null, no texture names of its context, the
// headless view hooks installed: mt_test::headlessViewHooks).
void resetProcessState();

}  // namespace mt_test
