// The scene's upward hooks for a run without the application: tests,
// benchmarks and fuzz targets that run the scene install this whole struct,
// or a copy of it with the members they record replaced, so that every hook
// the scene calls is connected (a null one aborts, see SCENE_HOOK).
#pragma once

#include "scene/scene_hooks.h"

namespace mt_test {

// Every step does nothing and there is no view: the colours, boundaries,
// redraws, draped images, full map and progress bars are not touched, no
// sequence frame is saved, viewContext answers false (draping is refused),
// saveFrames answers false.
// menuBar and mainWindow are a menu bar and an 800 x 820 window of their own,
// the same in every copy and never shown (scene_test::resetScene empties the
// menu bar and gives the window its size back).
sceneHooks headlessSceneHooks();

}  // namespace mt_test
