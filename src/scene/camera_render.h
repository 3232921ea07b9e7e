// Camera-view render: one ray per detector pixel from the spacecraft into the
// working shape; the pixel takes the cosine of the Sun's incidence on the
// facet the ray meets nearest to the spacecraft (negative where the Sun does
// not light it), 0 where it meets nothing. Cast shadows are not considered.
//
// The result is the one a scan of every facet per pixel gives, bit for bit;
// the rays go through a FacetBvh and the rows are shared among threads.
#pragma once

#include <string>

#include "geometry/vectors.h"

class FacetBvh;

// What one render needs, in plain values.
struct CameraRenderInput {
  int imWidth;                // detector columns
  int imHeight;               // detector rows
  float IFOV;                 // radians per pixel
  vect camBoresight, camUp, camRight;  // instrument frame
  float cameraToBody[3][3];   // camera frame -> object 0's frame
  vect origin;                // the spacecraft, km, object 0's frame
  vect sun;                   // unit Sun direction, object 0's frame
};

// The ray of pixel (row, column), row in [0, imHeight), column in
// [0, imWidth): the boresight turned about camRight by
// a = (imHeight x 0.5 - row) x IFOV, then about camUp by
// b = (column - imWidth x 0.5) x IFOV (each computed in double and stored as
// a float, then turned into degrees with pi = 3.141592 in double and stored
// as a float), then turned into object 0's frame. Row 0 is turned by
// +imHeight/2 pixels about camRight, column 0 by -imWidth/2 about camUp; each
// axis is centred on its own size, so a detector that is not square is
// rendered without distortion.
vect renderPixelRay(const CameraRenderInput& in, int row, int column);

// Fills image (imWidth x imHeight floats, row 0 first, imWidth values per
// row) with dot(normal of the facet hit, sun), or 0 for no hit. bvh must be
// built over the shape whose facet normals are normals. A detector with a
// zero or negative dimension fills nothing.
void renderCameraImage(const CameraRenderInput& in, const FacetBvh& bvh, const vect* normals,
                       float* image);

// The console's "render": renders the current camera's view of the working
// shape at the current time and writes it to "<name>.fits" (NAXIS1 = imWidth,
// NAXIS2 = imHeight) as the view shows it: for a camera whose camRight is
// camBoresight x camUp (the view's right; the mission loader makes them
// agree), the render's row 0 lies towards +camUp and its column 0 towards
// +camRight, so the file takes the rendered image turned by 180 degrees:
// its first row is the bottom of the view and each row runs from the view's
// left to its right, as FITS images are displayed. Then prints
// "Time elapsed: %f\n" (processor seconds).
// False when no camera is chosen, the image cannot be allocated or the file
// cannot be written, with the reason in *error (when not null) and on the
// terminal as "Error: <reason>" (nothing is then reported as rendered). The
// facet hierarchy of the working shape is kept from one render to the next
// while the shape's vertices, facets and normals stay the same: the same
// arrays, and _shapeGeneration unchanged.
bool renderToFITS(const char* name, std::string* error);

// Hierarchies built since the program started (shapeHierarchyBuilds: the
// render shares them with the boresight search).
unsigned long renderHierarchyBuilds();
