#include "render/draw_shape.h"

#include <FL/gl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <vector>

#include "geometry/parallel.h"
#include "render/colors.h"
#include "render/render_globals.h"
#include "scene/image_draping.h"
#include "scene/object_gl.h"
#include "scene/scene_globals.h"

GLuint _fullMapTexture = 0;

namespace {

const size_t kPiece = 16384;

bool drawable(const shapeModel& shape) {
  return shape.nbFacets > 0 && shape.facetArray && shape.vertexArray && shape.nbVertices > 0;
}

bool validFacet(const shapeModel& shape, const facet* f) {
  for (int k = 0; k < 3; ++k)
    if (f->vertexIndices[k] < 0 || f->vertexIndices[k] >= shape.nbVertices) return false;
  return true;
}

// Wire frame colour: black on a white background, else white.
void wireColor() {
  if (_bgcol == BACKGROUND_WHITE)
    glColor3f(0, 0, 0);
  else
    glColor3f(1, 1, 1);
}

void beginFacetState() {
  if (!_showWireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  if (_showFullMap) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    if (_fullMapTexture) glBindTexture(GL_TEXTURE_2D, _fullMapTexture);
  }
}

void endFacetState() {
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
}

void drawOutline(const facet* f) {
  glLineWidth(3);
  glColor3f(_activeColor.x, _activeColor.y, _activeColor.z);
  glBegin(GL_LINES);
  glVertex3f(f->outlineSegment[0].x, f->outlineSegment[0].y, f->outlineSegment[0].z);
  glVertex3f(f->outlineSegment[1].x, f->outlineSegment[1].y, f->outlineSegment[1].z);
  glEnd();
  glLineWidth(1);
}

// Client arrays: drawShape's, reused between calls, and those kept per shape.
struct shapeArrays {
  std::vector<float> pos;    // 9 per facet
  std::vector<float> col;    // 9 per facet (vertex colours)
  std::vector<GLubyte> col8; // 12 per facet: r, g, b, 255 per corner (facet colours)
  bool col8Filled = false;   // col8 holds the facets' current colours
  std::vector<float> tex;    // 6 per facet
  std::vector<GLuint> edge;  // 6 per facet: the three edges as line pairs
  GLsizei count = 0;         // corners written
  std::vector<GLuint> facing;  // corners of the facets drawn (drawnCorners)
  viewEye facingEye;           // made for this eye (when facingCulled)
  glView facingView;           // and this view (when facingByPixel)
  bool facingCulled = false, facingByPixel = false;
  bool facingValid = false;  // facing made from these corners
  // The drawn facets' corners and shading, packed (from pos and the mode's
  // array, in facing's order): the GL draws packed arrays with one
  // glDrawArrays at the cost of their corners alone, where indices into the
  // whole arrays cost it the whole arrays' range.
  std::vector<float> drawnPos;
  std::vector<GLubyte> drawnCol8;
  std::vector<float> drawnCol, drawnTex;
  bool drawnValid = false;  // packed from the current facing and arrays
};
shapeArrays arrays;

// A colour component as the framebuffer stores it: clamped to [0, 1] (NaN
// as 0) and rounded to the nearest of 256 levels.
GLubyte colorByte(float c) {
  if (!(c > 0.0f)) return 0;
  if (c >= 1.0f) return 255;
  return (GLubyte)(c * 255.0f + 0.5f);
}

void vertexOf(const shapeModel& shape, int v, float* out) {
  const vect p = shape.vertexArray[v];
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

const int kMaxDrapedImages = 10;

void imagePass(const shapeModel& shape) {
  if (!_showImage) return;
  GLuint textures[kMaxDrapedImages];
  int count = drapedImageTextures(textures, kMaxDrapedImages);
  drawDrapedImages(shape, count, textures);
}

}  // namespace

int drapedImageTextures(GLuint* out, int max) {
  int n = _nbTexturesStored < MAX_DRAPED_IMAGES ? _nbTexturesStored : MAX_DRAPED_IMAGES;
  if (n > max) n = max;
  for (int i = 0; i < n; ++i) out[i] = _allTextures[i];
  return n < 0 ? 0 : n;
}

// ---- Draped images ------------------------------------------------------------

void drawDrapedImages(const shapeModel& shape, int count, const GLuint* textures) {
  if (!drawable(shape) || count <= 0 || !textures) return;
  if (count > kMaxDrapedImages) count = kMaxDrapedImages;
  // Corners and texture coordinates of the facets of each image, in facet order.
  std::vector<float> pos[kMaxDrapedImages], tex[kMaxDrapedImages];
  for (int i = 0; i < shape.nbFacets; ++i) {
    const facet* f = shape.facetArray[i];
    if (!f->isTextured || f->textureIndex < 0 || f->textureIndex >= count) continue;
    if (!validFacet(shape, f)) continue;
    for (int k = 0; k < 3; ++k) {
      const vect v = shape.vertexArray[f->vertexIndices[k]];
      pos[f->textureIndex].insert(pos[f->textureIndex].end(), {v.x, v.y, v.z});
      tex[f->textureIndex].insert(tex[f->textureIndex].end(), {f->texCoords[k][0], f->texCoords[k][1]});
    }
  }
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  for (int i = 0; i < count; ++i) {
    if (pos[i].empty() || textures[i] == 0) continue;
    glBindTexture(GL_TEXTURE_2D, textures[i]);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    glVertexPointer(3, GL_FLOAT, 0, pos[i].data());
    glTexCoordPointer(2, GL_FLOAT, 0, tex[i].data());
    glDrawArrays(GL_TRIANGLES, 0, (GLsizei)(pos[i].size() / 3));
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
  }
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

// ---- Full map texture coordinates ------------------------------------------

void fullMapTexCoords(const vect corners[3], float rotation, float uv[3][2]) {
  float lat[3], lon[3];
  for (int k = 0; k < 3; ++k) {
    sphVect s = vect2sph(corners[k]);
    float l = s.lon - rotation;
    while (l > 180.0f) l -= 360.0f;
    while (l <= -180.0f) l += 360.0f;
    lat[k] = s.lat;
    lon[k] = l;
  }
  bool allFar = true;
  int positive = 0;
  for (int k = 0; k < 3; ++k) {
    if (!(lon[k] > 130.0f || lon[k] < -130.0f)) allFar = false;
    if (lon[k] > 0) ++positive;
  }
  if (allFar && positive != 0 && positive != 3) {
    for (int k = 0; k < 3; ++k) {
      if (positive == 2 && lon[k] < 0) lon[k] += 360.0f;  // the one negative joins the others
      if (positive == 1 && lon[k] > 0) lon[k] -= 360.0f;  // the one positive joins the others
    }
  }
  for (int k = 0; k < 3; ++k) {
    uv[k][0] = (lon[k] + 180.0f) / 360.0f;
    uv[k][1] = (90.0f - lat[k]) / 180.0f;
  }
}

// ---- Facets ----------------------------------------------------------------

void drawShapeImmediate(shapeModel shape) {
  if (!drawable(shape)) return;
  imagePass(shape);
  beginFacetState();
  for (int i = 0; i < shape.nbFacets; ++i) {
    const facet* f = shape.facetArray[i];
    if (!validFacet(shape, f)) continue;
    const vect* V[3] = {&shape.vertexArray[f->vertexIndices[0]], &shape.vertexArray[f->vertexIndices[1]],
                        &shape.vertexArray[f->vertexIndices[2]]};
    glColor3f(f->displayColor.x, f->displayColor.y, f->displayColor.z);
    if (_showWireframe) {
      wireColor();
      glBegin(GL_LINE_LOOP);
      for (int k = 0; k < 3; ++k) glVertex3f(V[k]->x, V[k]->y, V[k]->z);
      glEnd();
    } else if (_showFullMap) {
      glColor3f(1, 1, 1);
      vect corners[3] = {*V[0], *V[1], *V[2]};
      float uv[3][2];
      fullMapTexCoords(corners, _rotation, uv);
      glBegin(GL_TRIANGLES);
      for (int k = 0; k < 3; ++k) {
        glTexCoord2f(uv[k][0], uv[k][1]);
        glVertex3f(V[k]->x, V[k]->y, V[k]->z);
      }
      glEnd();
    } else if (_useVertexColor && shape.vcolArray) {
      glBegin(GL_TRIANGLES);
      for (int k = 0; k < 3; ++k) {
        const vect c = shape.vcolArray[f->vertexIndices[k]];
        glColor3f(c.x, c.y, c.z);
        glVertex3f(V[k]->x, V[k]->y, V[k]->z);
      }
      glEnd();
    } else {
      glBegin(GL_TRIANGLES);
      for (int k = 0; k < 3; ++k) glVertex3f(V[k]->x, V[k]->y, V[k]->z);
      glEnd();
    }
    if (_showEdges) {
      glColor3f(0, 0, 0);
      glBegin(GL_LINE_LOOP);
      for (int k = 0; k < 3; ++k) glVertex3f(V[k]->x, V[k]->y, V[k]->z);
      glEnd();
    }
    if (f->hasOutline) drawOutline(f);
  }
  endFacetState();
}

namespace {

// Which arrays a frame draws from.
enum drawMode {
  kWire,         // edges of every facet
  kFullMap,      // texture coordinates of the global map
  kVertexColor,  // colours of the corners' vertices
  kFacetColor,   // one colour per facet
};

drawMode modeOf(const shapeModel& shape) {
  if (_showWireframe) return kWire;
  if (_showFullMap) return kFullMap;
  if (_useVertexColor && shape.vcolArray) return kVertexColor;
  return kFacetColor;
}

// Fills the corners (when `corners`) and the colours or texture coordinates
// of the mode (when `shading`) of every valid facet in array order; each
// piece writes its own slots, and invalid facets become zero-area triangles
// at the origin, which draw nothing.
void fillArrays(const shapeModel& shape, drawMode mode, float rotation, bool corners, bool shading,
                shapeArrays* a) {
  const size_t n = (size_t)shape.nbFacets;
  if (corners) a->facingValid = false;
  a->drawnValid = false;
  a->pos.resize(9 * n);
  if (mode == kVertexColor) a->col.resize(9 * n);
  if (mode == kFullMap) a->tex.resize(6 * n);
  // Facet colours are read from the facets where they are drawn (packDrawn,
  // or fillColorBytes for a draw of every facet).
  if (shading) a->col8Filled = false;
  if (!corners && mode == kFacetColor) return;
  parallelPieces(n, kPiece, [&](size_t, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      const facet* f = shape.facetArray[i];
      if (!validFacet(shape, f)) {
        if (corners)
          for (int k = 0; k < 9; ++k) a->pos[9 * i + k] = 0;
        continue;
      }
      if (corners)
        for (int k = 0; k < 3; ++k) vertexOf(shape, f->vertexIndices[k], &a->pos[9 * i + 3 * k]);
      if (!shading) continue;
      if (mode == kVertexColor) {
        float* c = &a->col[9 * i];
        for (int k = 0; k < 3; ++k) {
          const vect v = shape.vcolArray[f->vertexIndices[k]];
          c[3 * k] = v.x;
          c[3 * k + 1] = v.y;
          c[3 * k + 2] = v.z;
        }
      } else if (mode == kFullMap) {
        vect corner[3] = {shape.vertexArray[f->vertexIndices[0]], shape.vertexArray[f->vertexIndices[1]],
                          shape.vertexArray[f->vertexIndices[2]]};
        float uv[3][2];
        fullMapTexCoords(corner, rotation, uv);
        float* t = &a->tex[6 * i];
        for (int k = 0; k < 3; ++k) {
          t[2 * k] = uv[k][0];
          t[2 * k + 1] = uv[k][1];
        }
      }
    }
  });
}

// True when a facet of the shape has an outline (facets gain and lose
// outlines without a change of colours: kept shapes ask again when
// _outlineGeneration moves).
bool anyOutline(const shapeModel& shape) {
  const size_t n = (size_t)shape.nbFacets;
  std::atomic<bool> any{false};
  parallelPieces(n, kPiece, [&](size_t, size_t begin, size_t end) {
    for (size_t i = begin; i < end && !any.load(std::memory_order_relaxed); ++i)
      if (shape.facetArray[i]->hasOutline) {
        any = true;
        break;
      }
  });
  return any;
}

// The colour of facet f as the arrays give it: r, g, b, 255 at each of its
// three corners (a flat colour reaches the framebuffer rounded to 8 bits
// either way; bytes carry a third of the data of floats).
void facetColorBytes(const facet* f, GLubyte* c) {
  const GLubyte r = colorByte(f->displayColor.x), g = colorByte(f->displayColor.y),
                b = colorByte(f->displayColor.z);
  for (int k = 0; k < 3; ++k) {
    c[4 * k] = r;
    c[4 * k + 1] = g;
    c[4 * k + 2] = b;
    c[4 * k + 3] = 255;
  }
}

// Every facet's colour bytes into a->col8, in parallel pieces.
void fillColorBytes(const shapeModel& shape, shapeArrays* a) {
  const size_t n = (size_t)shape.nbFacets;
  a->col8.resize(12 * n);
  parallelPieces(n, kPiece, [&](size_t, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) facetColorBytes(shape.facetArray[i], &a->col8[12 * i]);
  });
  a->col8Filled = true;
}

// Packs the corners and the mode's shading of the facets in a->facing into
// a's drawn arrays, in parallel pieces; facet colours come from the facets.
void packDrawn(const shapeModel& shape, drawMode mode, shapeArrays* a) {
  const size_t m = a->facing.size() / 3;  // facets
  a->drawnPos.resize(9 * m);
  if (mode == kFacetColor) a->drawnCol8.resize(12 * m);
  if (mode == kVertexColor) a->drawnCol.resize(9 * m);
  if (mode == kFullMap) a->drawnTex.resize(6 * m);
  parallelPieces(m, kPiece, [&](size_t, size_t begin, size_t end) {
    for (size_t t = begin; t < end; ++t) {
      const size_t i = a->facing[3 * t] / 3;  // the facet's corners are 3 i .. 3 i + 2
      std::copy_n(&a->pos[9 * i], 9, &a->drawnPos[9 * t]);
      if (mode == kFacetColor) facetColorBytes(shape.facetArray[i], &a->drawnCol8[12 * t]);
      if (mode == kVertexColor) std::copy_n(&a->col[9 * i], 9, &a->drawnCol[9 * t]);
      if (mode == kFullMap) std::copy_n(&a->tex[6 * i], 6, &a->drawnTex[6 * t]);
    }
  });
  a->drawnValid = true;
}

// Draws the shape from filled arrays, then the edges and, when `outlines`
// (a facet has one), the outlines. Opaque facets are drawn with their back
// faces culled where the picture cannot change (backFaceCulling); over the
// blended full map what lies behind would show.
void drawFromArrays(const shapeModel& shape, drawMode mode, shapeArrays* a, bool outlines) {
  const size_t n = (size_t)shape.nbFacets;
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, a->pos.data());
  const GLsizei corners = (GLsizei)(3 * n);
  if (mode == kWire || _showEdges) {
    if (a->edge.size() < 6 * n) {
      size_t old = a->edge.size() / 6;
      a->edge.resize(6 * n);
      for (size_t i = old; i < n; ++i) {
        GLuint b = (GLuint)(3 * i);
        GLuint* e = &a->edge[6 * i];
        e[0] = b, e[1] = b + 1, e[2] = b + 1, e[3] = b + 2, e[4] = b + 2, e[5] = b;
      }
    }
  }
  if (mode == kWire) {
    wireColor();
    glDrawElements(GL_LINES, (GLsizei)(6 * n), GL_UNSIGNED_INT, a->edge.data());
  } else {
    if (mode == kFullMap) {
      glColor3f(1, 1, 1);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_FLOAT, 0, a->tex.data());
    } else if (mode == kVertexColor) {
      glEnableClientState(GL_COLOR_ARRAY);
      glColorPointer(3, GL_FLOAT, 0, a->col.data());
    } else {
      glEnableClientState(GL_COLOR_ARRAY);
    }
    {
      backFaceCulling cull(shape, mode != kFullMap);
      // The facets that may face the eye when culling (the GL would cull
      // the others) and that may cover a pixel centre (the GL would draw no
      // fragment of the others), kept while the view stays: the GL is spared
      // their corners, the picture is the same.
      const bool facing = cull.culling() && shape.normArray && shape.facetVertexArray;
      glView view;
      const bool byPixel = pixelCentreView(&view);
      if (facing || byPixel) {
        const viewEye e = facing ? cull.eye() : viewEye();
        if (!a->facingValid || a->facingCulled != facing || a->facingByPixel != byPixel ||
            (facing &&
             (a->facingEye.perspective != e.perspective || !vectEqual(a->facingEye.at, e.at))) ||
            (byPixel && !sameGlView(a->facingView, view))) {
          drawnCorners(shape, facing ? &e : nullptr, byPixel ? &view : nullptr, nullptr,
                       &a->facing);
          a->facingEye = e;
          a->facingView = view;
          a->facingCulled = facing;
          a->facingByPixel = byPixel;
          a->facingValid = true;
          a->drawnValid = false;
        }
        if (!a->drawnValid) packDrawn(shape, mode, a);
        const GLsizei drawn = (GLsizei)a->facing.size();
        glVertexPointer(3, GL_FLOAT, 0, a->drawnPos.data());
        if (mode == kFullMap) glTexCoordPointer(2, GL_FLOAT, 0, a->drawnTex.data());
        if (mode == kVertexColor) glColorPointer(3, GL_FLOAT, 0, a->drawnCol.data());
        if (mode == kFacetColor) glColorPointer(4, GL_UNSIGNED_BYTE, 0, a->drawnCol8.data());
        if (drawn > 0) glDrawArrays(GL_TRIANGLES, 0, drawn);
        glVertexPointer(3, GL_FLOAT, 0, a->pos.data());
      } else {
        if (mode == kFacetColor) {
          if (!a->col8Filled) fillColorBytes(shape, a);
          glColorPointer(4, GL_UNSIGNED_BYTE, 0, a->col8.data());
        }
        glDrawArrays(GL_TRIANGLES, 0, corners);
      }
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    // Leave the current colour as the last facet's, as the plain loop does.
    const facet* last = shape.facetArray[n - 1];
    if (mode == kVertexColor && validFacet(shape, last)) {
      const vect c = shape.vcolArray[last->vertexIndices[2]];
      glColor3f(c.x, c.y, c.z);
    } else if (mode == kFacetColor) {
      glColor3f(last->displayColor.x, last->displayColor.y, last->displayColor.z);
    }
  }
  if (_showEdges) {
    glColor3f(0, 0, 0);
    glDrawElements(GL_LINES, (GLsizei)(6 * n), GL_UNSIGNED_INT, a->edge.data());
  }
  glDisableClientState(GL_VERTEX_ARRAY);

  if (outlines) {
    for (size_t i = 0; i < n; ++i) {
      const facet* f = shape.facetArray[i];
      if (f->hasOutline) drawOutline(f);
    }
  }
}

// The arrays of one shape kept between frames, with what they were filled from.
struct keptShape {
  facet** facets = nullptr;
  const vect* vertices = nullptr;
  const vect* vertexColors = nullptr;
  int nbFacets = -1, nbVertices = -1;
  unsigned long shapeGeneration = 0, colorGeneration = 0;
  unsigned long outlineGeneration = 0;  // when anyOutline was last asked
  bool outlines = false;                // its answer
  drawMode mode = kFacetColor;
  float rotation = 0;
  bool filled = false;
  shapeArrays arrays;
};
const int kKeptShapes = 8;  // more than the mission objects
keptShape keptShapes[kKeptShapes];
int nextKept = 0;
unsigned long fills = 0;

}  // namespace

void drawShape(shapeModel shape) {
  if (!drawable(shape)) return;
  imagePass(shape);
  beginFacetState();
  const drawMode mode = modeOf(shape);
  fillArrays(shape, mode, _rotation, true, mode != kWire, &arrays);
  drawFromArrays(shape, mode, &arrays, anyOutline(shape));
  endFacetState();
}

void drawKeptShape(const shapeModel& shape, unsigned long colorGeneration) {
  if (!drawable(shape)) return;
  imagePass(shape);
  beginFacetState();
  const drawMode mode = modeOf(shape);
  keptShape* k = nullptr;
  for (keptShape& c : keptShapes)
    if (c.filled && c.facets == shape.facetArray) k = &c;
  if (!k) {
    k = &keptShapes[nextKept];
    nextKept = (nextKept + 1) % kKeptShapes;
    k->filled = false;
  }
  const bool sameGeometry = k->filled && k->vertices == shape.vertexArray &&
                            k->nbFacets == shape.nbFacets && k->nbVertices == shape.nbVertices &&
                            k->shapeGeneration == _shapeGeneration;
  const bool sameShading =
      sameGeometry && k->mode == mode && k->colorGeneration == colorGeneration &&
      k->vertexColors == shape.vcolArray && (mode != kFullMap || k->rotation == _rotation);
  if (!sameGeometry || !sameShading) {
    fillArrays(shape, mode, _rotation, !sameGeometry, mode != kWire, &k->arrays);
    ++fills;
    k->facets = shape.facetArray;
    k->vertices = shape.vertexArray;
    k->vertexColors = shape.vcolArray;
    k->nbFacets = shape.nbFacets;
    k->nbVertices = shape.nbVertices;
    k->shapeGeneration = _shapeGeneration;
    k->colorGeneration = colorGeneration;
    k->mode = mode;
    k->rotation = _rotation;
    k->filled = true;
    if (!sameGeometry) k->outlineGeneration = _outlineGeneration - 1;  // ask again
  }
  if (k->outlineGeneration != _outlineGeneration) {
    k->outlines = anyOutline(shape);
    k->outlineGeneration = _outlineGeneration;
  }
  drawFromArrays(shape, mode, &k->arrays, k->outlines);
  endFacetState();
}

unsigned long keptShapeFills() { return fills; }

// ---- Graticule -------------------------------------------------------------

void graticuleLabel(float latitude, float longitude, float res, char* out, int size) {
  float lat = std::round(latitude / res) * res;
  if (lat > -res && lat < res) lat = 0;
  float lon = std::round(longitude / res) * res;
  if (lon < 0) lon += 360.0f;
  if (lon > 360.0f - res) lon = 0;
  snprintf(out, size, lat > 0 ? "+%.0f/%.0f" : "%.0f/%.0f", lat, lon);
}

void drawGraticule(shapeModel shape) {
  if (!drawable(shape) || !shape.isGraticuleLoaded || !shape.facetVertexArray) return;
  const float res = shape.graticuleRes;
  gl_font(FL_COURIER, 14);
  glLineWidth(2);
  glBegin(GL_LINES);
  for (int i = 0; i < shape.nbFacets; ++i) {
    const facet* f = shape.facetArray[i];
    if (f->hasParallel) {
      float lat = vect2sph(shape.facetVertexArray[i]).lat;
      if (lat > -res / 2 && lat < res / 2)
        glColor3f(0, 1, 0);
      else
        glColor3f(0.53f, 0.80f, 0.98f);
      glVertex3f(f->parallelSegment[0].x, f->parallelSegment[0].y, f->parallelSegment[0].z);
      glVertex3f(f->parallelSegment[1].x, f->parallelSegment[1].y, f->parallelSegment[1].z);
    }
    if (f->hasMeridian) {
      float lon = vect2sph(shape.facetVertexArray[i]).lon;
      if (lon < res / 2 || lon > 360.0f - res / 2)
        glColor3f(1, 0, 0);
      else
        glColor3f(0.93f, 0.51f, 0.93f);
      glVertex3f(f->meridianSegment[0].x, f->meridianSegment[0].y, f->meridianSegment[0].z);
      glVertex3f(f->meridianSegment[1].x, f->meridianSegment[1].y, f->meridianSegment[1].z);
    }
  }
  glEnd();
  glLineWidth(1);

  if (!_showLabels) return;
  gl_color(fl_rgb_color(255, 255, 255));
  char label[64];
  for (const cell* c = shape.graticulePoints; c; c = c->next) {
    if (c->value < 0 || c->value >= shape.nbFacets) continue;
    const vect P = shape.facetArray[c->value]->graticulePoint;
    sphVect s = vect2sph(P);
    graticuleLabel(s.lat, s.lon, res, label, sizeof label);
    glRasterPos3f(1.01f * P.x, 1.01f * P.y, 1.01f * P.z);
    gl_draw(label);
  }
}

// ---- Axes, arrows, view lines ----------------------------------------------

void drawAxis(vect x, vect y, vect z, float length) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_LINE_SMOOTH);
  glLineWidth(2);
  glBegin(GL_LINES);
  const vect dirs[3] = {x, y, z};
  for (int a = 0; a < 3; ++a) {
    glColor3ub(a == 0 ? 255 : 0, a == 1 ? 255 : 0, a == 2 ? 255 : 0);
    const vect d = dirs[a];
    glVertex3f(0, 0, 0);
    glVertex3f(d.x * length, d.y * length, d.z * length);
    for (int k = 0; k < 10; ++k) {
      vect s = vectMult(d, -length * (2 * k) / 20.0f);
      vect e = vectMult(d, -length * (2 * k + 1) / 20.0f);
      glVertex3f(s.x, s.y, s.z);
      glVertex3f(e.x, e.y, e.z);
    }
  }
  glEnd();
  glPopMatrix();
  glPopAttrib();
}

void drawGravityArrows(shapeModel shape) {
  if (!drawable(shape) || !shape.gravArray || !shape.gravMagArray || !shape.facetVertexArray) return;
  const float len = shape.boundingRadius / 33.0f;
  glBegin(GL_LINES);
  for (int i = 0; i < shape.nbFacets; ++i) {
    rgbColor c = cmap2rgb(_currentColormap, shape.gravMagArray[i], _lowBoundary, _highBoundary);
    glColor3d(c.r / 255.0, c.g / 255.0, c.b / 255.0);
    const vect a = shape.facetVertexArray[i];
    const vect b = vectSubtract(a, vectMult(shape.gravArray[i], len));
    glVertex3f(a.x, a.y, a.z);
    glVertex3f(b.x, b.y, b.z);
  }
  glEnd();
}

void drawCameraFOV() {
  glBegin(GL_LINES);
  glColor3f(1, 0, 0);
  glVertex3f(_Spacecraft.x, _Spacecraft.y, _Spacecraft.z);
  glVertex3f(_spiceK.aimPoint.x, _spiceK.aimPoint.y, _spiceK.aimPoint.z);
  glColor3f(1, 1, 1);
  for (int k = 0; k < 4; ++k) {
    glVertex3f(_Spacecraft.x, _Spacecraft.y, _Spacecraft.z);
    glVertex3f(_spiceK.fovCorners[k].x, _spiceK.fovCorners[k].y, _spiceK.fovCorners[k].z);
  }
  glEnd();
}
