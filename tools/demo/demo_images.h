// The demo mission's images: a global map of the comet in longitude and
// latitude, and grey camera images of the comet as a camera of the probe
// sees it at a time (for draping). PNG files of three channels (the
// program's draping takes RGB or RGBA images only).
#pragma once

#include <string>

#include "demo/demo_shape.h"

namespace demo {

// Equirectangular map, width x height pixels (longitude -180 at the left
// edge to 180 at the right, latitude 90 at the top to -90 at the bottom): a
// height map (distance from the centre in colour, shaded by its slopes)
// times the surface brightness.
bool writeGlobalMap(const std::string& path, int width, int height, std::string* error);

// Image of `comet` (the mesh of cometShape) seen through the camera frame
// `cameraFrame` at the UTC time `utc`, size x size pixels of `ifov` radians;
// the camera's +X is up in the image, +Y right, +Z the boresight. Uses the
// loaded kernels (the demo's meta-kernel); false with *error set when they
// cannot give the geometry.
bool writeCameraImage(const std::string& path, const Mesh& comet, const char* utc, const char* cameraFrame,
                      double ifov, int size, std::string* error);

}  // namespace demo
