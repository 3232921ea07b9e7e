// updateColors: recolours every facet of every mission object (and the shaded
// vertex colours) for the scene and the display switches of the moment.
#pragma once

#include "render/facet_colors.h"

// Runs the Sun shadow pass first (except while the first frame is still
// colouring without it), then colours each object's facets with its own Sun
// direction and spacecraft position. With vertex shading on, every object
// whose shape has vertex colours gets the photometric grey lit by its own
// directions; colours read from the shape file are kept instead (shapes
// whose hasVertexColor is set). _shape holds object 0's record on return.
void updateColors();

// The switches as the globals hold them now.
coloringSwitches currentColoringSwitches();

// Incremented by every updateColors: drawing caches what it derives from the
// colours against it.
extern unsigned long _colorGeneration;

// The photometric model and parameter the last updateColors used; the frame
// recolours for a moved L or k slider only when they differ from the current.
bool photometryChangedSinceColoring();
