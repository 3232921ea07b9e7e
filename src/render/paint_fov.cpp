#include "render/paint_fov.h"

#include "render/render_globals.h"
#include "scene/field_of_view.h"

void paintFOV(int exportMode) { paintFOVInColor(exportMode, _activeColor); }
