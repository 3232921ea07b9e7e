// Field-of-view painting in the view's active colour (the console's
// "paintfov" and "exportfov"); the painting itself is paintFOVInColor
// (scene/field_of_view.h).
#pragma once

#include <string>

// 0 paints only; any other value paints and appends the painted facets to
// "exported_fov.txt". The caller recolours afterwards (updateColors). False,
// with the reason in *error, when the export file cannot be written (the
// facets are painted all the same).
bool paintFOV(int exportMode, std::string* error = nullptr);
