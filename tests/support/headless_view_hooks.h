// The view's upward hooks for frames drawn without the application: tests
// and benchmarks that draw the view install this whole struct, or a copy of
// it with the members they record replaced, so that every hook the view
// calls is connected (a null one aborts, see VIEW_HOOK).
#pragma once

#include "render/opengl_box.h"

namespace mt_test {

// The toolkit's own event handling (no input of the application), no
// console, no marker labels, no picked point; drawMap, takeScreenshot and
// frameEnd null (the program's own steps).
viewHooks headlessViewHooks();

}  // namespace mt_test
