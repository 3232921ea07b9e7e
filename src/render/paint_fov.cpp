/*
 * Paints the field of view in the view's active colour, passing on the export mode and error.
 */
#include "render/paint_fov.h"

#include "render/render_globals.h"
#include "scene/field_of_view.h"

bool paintFOV(int exportMode, std::string* error) {
  return paintFOVInColor(exportMode, _activeColor, error);
}
