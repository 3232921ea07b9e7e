// What the current camera sees of the working shape at the current time:
// painting the facets it sees whole (and exporting them to
// "exported_fov.txt"), outlining its field of view on the surface, and the
// per-camera footprint switches of the frame.
//
// Projection into the detector (single precision): c = the point relative to
// the spacecraft turned into the camera frame (c.z along the boresight, +c.y
// to the right of the image, +c.x up); column = floor(c.y / (c.z IFOV) +
// W / 2), row = floor(H / 2 - c.x / (c.z IFOV)). A point is inside when it is
// in front of the camera (c.z > 0) and 0 < column < W, 0 < row < H, all
// strict (column 0 and row 0 are outside; a NaN fails).
#pragma once

#include <FL/Fl_Widget.H>

#include <string>
#include <vector>

#include "geometry/shapes.h"
#include "geometry/vectors.h"
#include "scene/image_draping.h"
#include "scene/scene_globals.h"

// The camera a projection goes through: the spacecraft as an eye (scPos,
// toCamera) for the pinhole projection that draping also uses.
struct detectorView {
  missionObject eye;   // scPos = the spacecraft (object 0's frame, km), toCamera = bodyToCamera
  float W, H;          // detector width and height, pixels
  float IFOV;          // radians per pixel
};

// The current scene's camera (`_camera`, `_Spacecraft`, `_spiceK`).
detectorView currentDetectorView();

// True, with the pixel column and row, when q projects inside the detector.
bool projectInDetector(const detectorView& d, vect q, float* column, float* row);

// The candidates of painting, in facet order: facets facing the spacecraft's
// direction (normal . scDir > 0) whose centre and three vertices all project
// inside; their indices in *facets and their records in *records. Facets
// with a vertex index out of range are never candidates.
void fovCandidates(const shapeModel& shape, const detectorView& d, vect scDir,
                   std::vector<int>* facets, std::vector<facetProjection>* records);

// Which candidates are seen: hiddenCandidates (scene/image_draping.h), the
// grid search that draping shares: candidate a is hidden when a candidate
// nearer than a has a projected triangle containing a's projected centre.

// Painting in a given colour: every visible candidate of the working shape
// `_shape` gets dataColor = color and hasData = 1 (painting only adds).
// Prints "\n%i facets potentially in FOV\n" and "%i facets in FOV\n". With
// exportMode not 0 it appends one block to "exported_fov.txt" (header lines,
// a row per painted facet, an empty line); when that file cannot be opened
// or written it says so on standard output and error, paints all the same,
// returns false and puts the reason (no "; Err: " prefix) in *error.
bool paintFOVInColor(int exportMode, vect color, std::string* error = nullptr);

// The outline: the four side planes of the current camera's viewing pyramid
// cut every facet (of every mission object) facing the spacecraft, inside
// the circle through the detector's corners; each cut is stored in the
// facet (hasOutline, outlineSegment). Also sets `_spiceK`.surfDist and
// aimPoint from the nearest boresight hit and the four fovCorners to
// (0, 0, 0); the scene's `_Spacecraft` is left as it is. Does nothing
// without a current camera.
void outlineFOV();

// The toggle of "View/Footprint... /<camera>": flips the showFootprint of
// camera (fl_intptr_t)data, alerts "Footprint is ON, but will only be shown
// after a time has been set." when it was just switched on with no time set
// and the movie controls closed, and makes every loaded camera recompute its
// rectangle's offset (fovOffsetSet = 0). An index that names no camera does
// nothing.
void cb_Footprint(Fl_Widget* widget, void* data);
