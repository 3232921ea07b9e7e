// Scene drawing: one object's facets, its latitude/longitude grid, axes,
// gravity arrows, and the spacecraft's view lines. Every function draws in
// the current modelview (the object's own frame) and changes no scene state.
//
// Facets are drawn from client vertex arrays (three corners per facet,
// glDrawArrays), giving the same pixels as one glBegin/glEnd triangle per
// facet; drawShapeImmediate keeps that plain form as the reference. Opaque
// facets of a closed shape seen from outside are drawn with their back faces
// culled (backFaceCulling, object_gl.h), the facets clearly turned away left
// out of the draw: the picture of the culling alone.
//
// Degenerate input: a shape without facets (or without its arrays) draws
// nothing; a facet with a vertex index outside the vertex array is skipped
// (its corners are never read); gravity arrows need the gravity arrays and draw nothing without
// them; the graticule draws nothing until it has been computed.
#pragma once

#include "geometry/shapes.h"
#include "geometry/vectors.h"

typedef unsigned int GLuint;

void drawShape(shapeModel shape);

// drawShape with the shape's arrays kept from one frame to the next: its
// corners are filled again only when its geometry changed (other arrays or
// counts, or _shapeGeneration moved), its colours or texture coordinates when
// colorGeneration (the caller's count of recolourings), the drawing mode,
// the vertex colour array or, for the full map, the spin changed. The same
// pixels as drawShape. Up to eight shapes are kept. Whether a facet has an
// outline is asked again only when _outlineGeneration or the geometry moved.
void drawKeptShape(const shapeModel& shape, unsigned long colorGeneration);

// How often drawKeptShape has filled its arrays since the program started.
unsigned long keptShapeFills();
// The same picture, one triangle per glBegin/glEnd (reference and benchmark).
void drawShapeImmediate(shapeModel shape);

void drawGraticule(shapeModel shape);
// The three directions as axes of the given length, negative halves dashed.
void drawAxis(vect x, vect y, vect z, float length);
void drawGravityArrows(shapeModel shape);
// Red line from the spacecraft to the aim point, white lines to the four
// field-of-view corners.
void drawCameraFOV();

// Texture coordinates (u, v) of a facet's three corners under the full map:
// longitudes less the spin angle, brought into (-180, 180], then the seam
// rule (all three beyond +-130 and of mixed sign: the odd one moves by 360 to
// the others' side); u = (lon + 180) / 360, v = (90 - lat) / 180.
void fullMapTexCoords(const vect corners[3], float rotation, float uv[3][2]);

// Label of a graticule point at (latitude, longitude) for a grid step res.
void graticuleLabel(float latitude, float longitude, float res, char* out, int size);

// Texture of the global map for the full-map pass; 0 draws with whatever
// texture is bound.
extern GLuint _fullMapTexture;

// The image pass: the facets covered by draped image i (isTextured, with
// textureIndex i) drawn white, blended, with their texCoords and texture
// textures[i], for i below count (at most 10). Each image was uploaded once
// into its own texture name when it was draped; nothing is uploaded here.
// A texture name of 0 skips that image.
void drawDrapedImages(const shapeModel& shape, int count, const GLuint* textures);

// The texture names of the draped images: fills up to max names (_allTextures
// of each image, in draping order) and returns how many images are draped
// (_nbTexturesStored, at most MAX_DRAPED_IMAGES and max; 0 when negative).
int drapedImageTextures(GLuint* out, int max);
