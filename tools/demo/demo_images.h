// The demo mission's images: a global map of the comet in longitude and
// latitude, and camera images of the comet and its moonlet as a camera of
// the probe sees them at a time (for draping). The map is an RGB PNG file, the camera
// images grey ones (the draping takes grey images as grey RGB).
#pragma once

#include <string>
#include <vector>

#include "demo/demo_shape.h"

namespace demo {

// Equirectangular map, width x height pixels (longitude -180 at the left
// edge to 180 at the right, latitude 90 at the top to -90 at the bottom): a
// height map (distance from the centre in colour, shaded by its slopes)
// times the surface brightness.
bool writeGlobalMap(const std::string& path, int width, int height, std::string* error);

// A body in a camera image: its mesh (km, in its body-fixed frame), its
// SPICE name and body-fixed frame, and its relative surface brightness along
// a direction of that frame (null: uniform).
struct ImagedBody {
  const Mesh* mesh;
  const char* spiceName;
  const char* fixedFrame;
  double (*albedo)(const Vec& d);
};

// Grey image of `bodies` seen through the camera frame `cameraFrame` at the
// UTC time `utc`, width x height pixels of `ifov` radians: the whole field
// of a camera of that size, so that the image draped at its time lines up
// with the camera's view. The camera's +X is up in the image, +Y right, +Z
// the boresight; pixel (column, row) looks along (+X, +Y, +Z) = ((height / 2
// - row - 0.5) ifov, (column + 0.5 - width / 2) ifov, 1). Every body is
// placed and turned as the loaded kernels (the demo's meta-kernel) give it
// at that time, in the frame of the first one; a nearer body hides a farther
// one. False with *error set when the kernels cannot give the geometry.
bool writeCameraImage(const std::string& path, const std::vector<ImagedBody>& bodies, const char* utc,
                      const char* cameraFrame, double ifov, int width, int height, std::string* error);

}  // namespace demo
