// The demo mission's shape models: a two-lobed comet nucleus (about 4.1 km
// long, a neck of about 0.6 km radius, rough, with six depressions) and a
// small moonlet, both closed triangle meshes whose facets turn
// counter-clockwise seen from outside.
//
// Each body is star-shaped about its centre: a geodesic sphere (every
// facet of an icosahedron split into n x n triangles, 20 n^2 facets) whose
// vertices are pushed along their directions to the body's radius there.
// Deterministic: the same mesh, to the last bit, on every run.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "demo/demo_model.h"

namespace demo {

struct Mesh {
  std::vector<Vec> vertices;               // km
  std::vector<std::array<int, 3>> facets;  // 0-based vertex indices
};

// Unit sphere of 20 n^2 facets and 10 n^2 + 2 vertices (n >= 1).
Mesh geodesicSphere(int n);

// A depression of the comet: centre direction (latitude, longitude,
// degrees, in the body-fixed frame), angular radius (degrees), depth (km).
struct Depression {
  const char* name;
  double lat, lon, radius, depth;
};
extern const Depression kDepressions[];
extern const int kDepressionCount;

// Radius of each body along the unit direction d, km.
double cometRadius(const Vec& d);
double moonletRadius(const Vec& d);

// Relative surface brightness of the comet along d (about 0.7 to 1.3): the
// pattern of its camera images and of its global map; darker in the
// depressions.
double cometAlbedo(const Vec& d);

// The two shapes: the comet of 200 000 facets, the moonlet of 8 000.
Mesh cometShape();
Mesh moonletShape();

// Writes an OBJ file ("v x y z", "f i j k" 1-based lines) under a comment
// line; false with *error set when it cannot be written.
bool writeObj(const std::string& path, const Mesh& mesh, const std::string& comment, std::string* error);

}  // namespace demo
