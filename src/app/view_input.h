// Mouse and keyboard of the 3-D view: the trackball of the free view, the
// orbit of the eye in the spacecraft view, the pan of the maps, picking, zoom,
// pan of the shape, spin rate, movie scrubbing and play/pause, the console
// keys and the area tool.
//
// What a left drag does depends on the view's mode: free view (no time set,
// no map), spacecraft camera view (time set, no map), map view, movie
// controls open (scrubbing in the bottom strip, the lowest 29 pixel rows).
#pragma once

#include "scene/scene_globals.h"  // kMinZoom, kMaxZoom

class OpenGL_Box;

// The view's event handler (OpenGL_Box::handle calls it through the view's
// hook). Returns 1 when the event was used; events passed on return what
// Fl_Gl_Window::handle returns.
int handleViewEvent(OpenGL_Box* box, int event);

// The picked point and its angles, for the view's labels: false when no
// point is picked.
struct pickedPointInfo;
bool pickedPointHook(pickedPointInfo* out);

// The movie time under pixel column x of a view w pixels wide: the fraction
// x / w, held within [0, 1] so that a drag beyond the view's edges stays in
// the movie's span; stored in *fraction.
double movieTimeAt(int x, int w, float* fraction);

// The wheel's new zoom: zoom - dy x zoomFactor, held within [kMinZoom,
// kMaxZoom] (a NaN result keeps the zoom).
float zoomAfterWheel(float zoom, int dy, float zoomFactor);

// The area tool's export (Enter): appends the facets of _shape selected with
// the area tool to path ("facets.txt" from the view), with one random colour
// in [0, 1] for the whole export, and counts them and their area into
// _shape.nbSelected and selectedArea. False, with a message on standard
// output, when the file cannot be opened (the counts are still made).
bool exportSelectedFacets(const char* path);
