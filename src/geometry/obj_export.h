// Textured OBJ/MTL export: the shape as a Wavefront object file with a
// materials file in which each draped camera image is the texture of the
// facets it covers.
#pragma once

#include "geometry/shapes.h"

// Writes "<baseName>.mtl" (only when imageCount > 0) then "<baseName>.obj":
//
//   materials: "newmtl default" (Ka/Kd 1.0, Ks 0.0), then per image i
//              "newmtl texture_<i>" with "map_Kd <image file>";
//   object:    "mtllib <materials file>" (imageCount > 0), every vertex
//              "v %f %f %f" as it stands (a turned shape in its turned
//              place), the "vt %f %f" (u, 1 - v) of each textured facet
//              image by image, one mesh "o mesh<j>" / "usemtl texture_<j>"
//              per image with "f v/vt v/vt v/vt", and last "o non_textured" /
//              "usemtl default" with "f v v v" for every other facet.
//
// Every facet is written exactly once: a facet whose isTextured is set but
// whose textureIndex is not an image number in [0, imageCount) goes to the
// untextured mesh.
//
// Files are named relative to the object file, as OBJ readers resolve them:
// with a base name that has no directory part the output is as above with
// the names as given; with a directory part ("out/model"), "mtllib" names
// "model.mtl" and a relative image path is written made absolute against
// the working directory (an absolute one as it is).
//
// Returns 1 when both files were written. Returns 0, printing
// "Error: cannot write %s\n" (the file) on standard output, when a file
// cannot be created or written completely; returns 0 and writes nothing for
// an empty or null base name (a cancelled file choice), a negative image
// count, a null table with imageCount > 0, or a shape without arrays.
int exportTexturedShape(shapeModel shape, const char* baseName, int imageCount,
                        const char* const* imageNames);
