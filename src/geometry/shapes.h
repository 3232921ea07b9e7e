// The shape model: one body (comet nucleus, asteroid) as a triangle mesh in its
// body-fixed frame (km, z the rotation axis), with the per-facet records that
// analysis, colouring and drawing read and write, and loadShape, which reads
// one of the five shape file formats and derives everything else at once.
//
// Ownership: shapeModel is a plain record copied by value; copies share its
// arrays. All arrays are malloc'd, and so must be any array another module
// hangs on the record (gravArray, gravMagArray, slopeArray, latLonArray):
// freeShape releases the whole record with free(). The facet records of one
// shape live in one block that facetArray points into (one pointer per
// facet): never free or delete a single facet record, release the shape with
// freeShape.
//
// What else works on a loaded shape: buildMap (map_coordinates.h),
// loadGraticule (graticule.h), rotateShape (shape_rotation.h); the readers
// are in shape_readers.h and the neighbour pass in shape_neighbours.h.
#pragma once

#include <string>

#include "geometry/facet_text.h"
#include "geometry/linkedList.h"
#include "geometry/vectors.h"

// facet::shadowState: how the Sun lights the facet.
enum {
  SHADOW_LIT = 0,          // facing the Sun, nothing in between
  SHADOW_TURNED_AWAY = 1,  // its normal more than 90 degrees from the Sun
  SHADOW_CAST = 2,         // facing the Sun, in the shadow another part casts
};

// One triangle of a shape and what the program attaches to it.
struct facet {
  int vertexIndices[3];  // 0-based into vertexArray, in file order (fixes the outward side)
  int isSelected;        // selected with the area tool
  int hasData;           // carries a data colour (1 after loading a coloured PLY file)
  int shadowState;       // SHADOW_LIT, SHADOW_TURNED_AWAY or SHADOW_CAST
  vect dataColor;        // colour given by user data, r, g, b in [0, 1]
  vect displayColor;     // colour the facet is drawn with
  float facetArea;       // km^2; 0 for a degenerate facet
  facetText dataText;    // text of the user-data value (see facet_text.h)
  bool isTextured;       // a draped image covers the facet
  int textureIndex;      // which draped image
  float texCoords[3][2]; // image coordinates (u, v) of the three corners
  int neighbours[3];     // facets sharing an edge, -1 in the last slots when fewer
  float roughness;       // degrees
  int obsCount;          // coverage passes in which the facet was seen
  bool hasParallel;      // a graticule parallel crosses the facet
  bool hasMeridian;      // a graticule meridian crosses the facet
  vect meridianSegment[2];
  vect parallelSegment[2];
  vect graticulePoint;   // where a graticule label is drawn (facets in graticulePoints)
  bool hasOutline;       // a field-of-view outline segment crosses the facet
  vect outlineSegment[2];
};

struct shapeModel {
  char* shapeName;          // file name part of the path, extension kept
  int nbVertices;
  int nbFacets;
  vect* vertexArray;        // nbVertices positions, km
  vect* facetVertexArray;   // nbFacets facet centres
  facet** facetArray;       // nbFacets pointers into one block of records
  vect* normArray;          // nbFacets unit facet normals; (0, 0, 0) for a degenerate facet
  vect* vnormArray;         // nbVertices unit vertex normals
  vect* vcolArray;          // nbVertices vertex colours (from a coloured PLY file, else zero)
  vect* gravArray;          // nbFacets unit gravity directions, null until computed
  float* gravMagArray;      // nbFacets gravity magnitudes, m/s^2, null until computed
  float* slopeArray;        // nbFacets slopes, degrees, null until computed
  float (*latLonArray)[2];  // nbVertices (latitude, longitude) pairs, degrees; buildMap
  int nbSelected;           // facets selected with the area tool
  float selectedArea;       // their summed area, km^2
  float boundingRadius;     // largest distance of a vertex from the origin, km
  float meanRadius;         // ((maxX - minX) + (maxY - minY) + (maxZ - minZ)) / 6
  float minX, maxX, minY, maxY, minZ, maxZ;
  float minElevation;       // smallest distance of a vertex from the origin, km
  float maxElevation;       // largest distance of a vertex from the origin, km
  float minGrav;            // 100.0 after loading
  float maxGrav;            // 0 after loading
  float minSlope;           // 360.0 after loading
  float maxSlope;           // 0 after loading
  float minRoughness;       // degrees
  float maxRoughness;
  int hasVertexColor;       // the file gave vertex colours
  int isClosed;             // 1: closed and facing outwards (every edge shared by two facets
                            // running it opposite ways, a positive volume): from outside, a
                            // facet turned away is always hidden by one facing the eye
  int isGraticuleLoaded;
  cell* graticulePoints;    // facets that carry a graticule label point
  float totalArea;          // km^2
  float graticuleRes;       // graticule spacing, degrees (30.0 after loading)
  float topoDistance;       // km
  float topoLength;         // km
  float totalVolume;        // km^3
  int selectedFacet;        // facet hit by the last pick, -1 when none
  int maxObsCount;
};

// Reads the shape file at path (format chosen by the extension, case-
// sensitive: ".shape"/".shp", ".shb", ".ver", ".ply", ".obj") and derives
// centres, normals, areas, total area and volume, vertex normals, extents,
// radii, neighbours and roughness. Progress goes to standard output.
//
// On failure (unknown extension, a file that cannot be opened, counts that do
// not match the data, an index out of range, a truncated or malformed file)
// the reason is printed, naming the file and, for text, the line, and the
// returned record has no arrays: isShapeLoaded() is false for it. Such a
// record owns only shapeName; keep the previous shape and say why.
shapeModel loadShape(const char* path);
// The same, with the reason of a failure in *error ("" on success) for the
// caller's alert.
shapeModel loadShape(const char* path, std::string* error);

// The shapes' generation: incremented by every change of a shape's vertices,
// facets or normals (a load, freeShape, rotateShape). What is derived from a
// shape's geometry and kept between uses (the camera render's ray-casting
// hierarchy, the view's drawing arrays) is kept only while it is unchanged;
// code that changes a shape's geometry in place increments it too.
extern unsigned long _shapeGeneration;

// The outlines' generation: incremented by every pass that gives facets an
// outline (hasOutline, outlineSegment): the field-of-view outline, the
// topographic profile. Drawing asks whether any facet has an outline only
// when it moved (or the shape changed).
extern unsigned long _outlineGeneration;

// True when the record holds a loaded mesh (loadShape succeeded).
bool isShapeLoaded(const shapeModel& shape);

// The facets' vertex indices, three a facet in facet order, as they stand
// (not checked), into out (3 nbFacets ints). Built in parallel pieces.
void facetVertexIndices(const shapeModel& shape, int* out);

// Releases every array of the record (including the facet block, the label
// list, latLonArray and the gravity/slope arrays) and zeroes it. Copies of
// the record then dangle: refresh them.
void freeShape(shapeModel* shape);
