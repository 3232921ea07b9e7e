// Map projections of the active object.
#include "render/map_projections.h"

#include <FL/Enumerations.H>
#include <FL/gl.h>

#include <cmath>
#include <cstdio>

#include "geometry/parallel.h"
#include "geometry/vectors.h"
#include "render/draw_shape.h"
#include "render/overlays.h"
#include "render/render_globals.h"
#include "scene/scene_globals.h"

// ---- Plain parts ------------------------------------------------------------------

void seamRule(float* a, float* b, float* c) {
  if (*a < -130 && *b > 130 && *c > 130) *a += 360;
  if (*b < -130 && *a > 130 && *c > 130) *b += 360;
  if (*c < -130 && *a > 130 && *b > 130) *c += 360;
  if (*a > 130 && *b < -130 && *c < -130) *a -= 360;
  if (*b > 130 && *a < -130 && *c < -130) *b -= 360;
  if (*c > 130 && *a < -130 && *b < -130) *c -= 360;
}

void seamRuleSegment(float* e, float* f) {
  if (*e < -130 && *f > 130)
    *e += 360;
  else if (*f < -130 && *e > 130)
    *f += 360;
}

float lonk(float lat, float lon) {
  const float t = lat / 180.0f;
  return (float)(1.5f * lon * std::sqrt(0.3333333333333333 - (double)t * t));
}

void mapPosition(int mapType, float lat, float lon, float* x, float* y) {
  switch (mapType) {
    case 2: {
      const float r = std::fabs(lat - 90.0f), a = lon * 3.141592f / 180.0f;
      *x = r * std::sin(a);
      *y = -r * std::cos(a);
      return;
    }
    case 3: {
      const float r = lat + 90.0f, a = lon * 3.141592f / 180.0f;
      *x = r * std::sin(a);
      *y = r * std::cos(a);
      return;
    }
    case 4:
      *x = lonk(lat, lon);
      *y = lat;
      return;
    default:
      *x = lon;
      *y = lat;
  }
}

void mapExtent(int mapType, int w, int h, float zoom, float shiftX, float shiftY, double out[4]) {
  const float z = zoom, sx = shiftX, sy = shiftY;
  if (h <= 0) h = 1;
  if (mapType == 2 || mapType == 3) {
    const float a = (float)w / (float)h;
    out[0] = (sx - 160 / z) * a;
    out[1] = (sx + 160 / z) * a;
    out[2] = -160 / z - sy;
    out[3] = 160 / z - sy;
    return;
  }
  const int half = w / 2 > 0 ? w / 2 : 1;
  if (h >= w / 2) {
    const float s = (float)h / (float)half;
    out[0] = sx - 210 / z;
    out[1] = sx + 210 / z;
    out[2] = (-105 / z - sy) * s;
    out[3] = (105 / z - sy) * s;
  } else {
    const float s = (float)half / (float)h;
    out[0] = (sx - 210 / z) * s;
    out[1] = (sx + 210 / z) * s;
    out[2] = -105 / z - sy;
    out[3] = 105 / z - sy;
  }
}

double mapTitleRoom(int mapType, int w, int h) {
  if ((mapType != 1 && mapType != 4) || h <= 2 * kTitleBand) return 1.0;
  double e[4];
  mapExtent(mapType, w, h, 1, 0, 0, e);
  const double b = e[3];  // half the height of the unzoomed map, map units
  // The top labels' baseline (y = 95) at kTitleBand pixels below the top
  // edge: (95 + b f) / (2 b f) x h = h - kTitleBand.
  const double f = 95.0 * h / ((h - 2.0 * kTitleBand) * b);
  return f > 1.0 ? f : 1.0;
}

int labelStride(double pixelsPerStep, double labelPixels) {
  if (!(pixelsPerStep > 0) || !std::isfinite(pixelsPerStep)) return 1;
  const double k = std::ceil(labelPixels / pixelsPerStep);
  return k < 1 || !std::isfinite(k) ? 1 : (k > 360 ? 360 : (int)k);
}

bool polarMapSkips(int mapType, float firstLatitude) {
  if (mapType == 2) return firstLatitude < -10;
  if (mapType == 3) return firstLatitude > 10;
  return false;
}

namespace {
float usableStep(float step) { return (step > 0 && std::isfinite(step)) ? step : 30.0f; }
}  // namespace

std::vector<int> gridValuesUp(int start, int end, float step) {
  step = usableStep(step);
  std::vector<int> out;
  for (int m = start; m <= end;) {
    out.push_back(m);
    int next = (int)((float)m + step);
    m = next > m ? next : m + 1;
  }
  return out;
}

std::vector<int> polarCircleValues(float step) {
  step = usableStep(step);
  std::vector<int> out;
  for (int t = (int)(90.0f - step); t > -10;) {
    out.push_back(t);
    int next = (int)((float)t - step);
    t = next < t ? next : t - 1;
  }
  return out;
}

// ---- Drawing --------------------------------------------------------------------
namespace {

const size_t kPiece = 16384;
const int kMaxImages = 10;

// What one facet becomes on the map (low bits), and whether the seam rule
// moved it beyond the right or left edge (high bits).
enum facetKind : unsigned char { kSkip = 0, kFlat = 1, kFullMap = 2, kImage = 3 };
const unsigned char kShiftedRight = 0x40, kShiftedLeft = 0x80, kKindMask = 0x3f;

// The per-frame arrays: three corners per facet in facet order.
struct mapArrays {
  std::vector<float> pos;     // 6 per facet
  std::vector<float> tex;     // 6 per facet: draped image or global map coordinates
  std::vector<GLubyte> col;   // 12 per facet
  std::vector<unsigned char> kind;
  std::vector<GLuint> flat, fullMap, image[kMaxImages];
};
mapArrays arrays;

void textColour() {
  if (_bgcol == BACKGROUND_WHITE)
    glColor3f(0, 0, 0);
  else
    glColor3f(1, 1, 1);
}

void backgroundColour() {
  if (_bgcol == BACKGROUND_WHITE)
    glColor3f(1, 1, 1);
  else
    glColor3f(0, 0, 0);
}

GLubyte colourByte(float c) {
  if (!(c > 0)) return 0;
  if (c >= 1) return 255;
  return (GLubyte)(c * 255.0f + 0.5f);
}

// Clear, viewport and projection; depth test off.
// Font of the grid labels and of the map's title.
constexpr int kLabelFont = 14;
constexpr int kTitleFont = 18;

void beginMap(int mapType, int* W, int* H) {
  viewSize(W, H);
  // The background colour of this very frame (not one frame late).
  if (_bgcol == BACKGROUND_WHITE)
    glClearColor(1, 1, 1, 0.5f);
  else
    glClearColor(0, 0, 0, 0.5f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glViewport(0, 0, *W, *H);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  double e[4];
  mapExtent(mapType, *W, *H, _zoom, _mapShift.x, _mapShift.y, e);
  if (_showLabels) {
    const double f = mapTitleRoom(mapType, *W, *H);
    const double cx = (e[0] + e[1]) / 2, cy = (e[2] + e[3]) / 2;
    for (int k = 0; k < 2; k++) e[k] = cx + (e[k] - cx) * f;
    for (int k = 2; k < 4; k++) e[k] = cy + (e[k] - cy) * f;
  }
  glOrtho(e[0], e[1], e[2], e[3], -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
}

bool cornerLatLon(const shapeModel& s, const facet* f, float lat[3], float lon[3]) {
  for (int k = 0; k < 3; ++k) {
    const int v = f->vertexIndices[k];
    if (v < 0 || v >= s.nbVertices) return false;
    lat[k] = s.latLonArray[v][0];
    lon[k] = s.latLonArray[v][1];
    if (!std::isfinite(lat[k]) || !std::isfinite(lon[k])) return false;
  }
  return true;
}

// Fills the arrays for one map of the shape and sorts the facets into the
// flat, global-map and image passes (in facet order within each). A facet
// that carries a shown image goes to its image's pass whether or not the
// global map is shown.
void gatherFacets(const shapeModel& s, int mapType, int nbImages) {
  const size_t n = (size_t)s.nbFacets;
  arrays.pos.resize(6 * n);
  arrays.tex.resize(6 * n);
  arrays.col.resize(12 * n);
  arrays.kind.resize(n);
  const bool fullMap = _showFullMap, image = _showImage;
  const bool seam = mapType == 1 || mapType == 4;
  parallelPieces(n, kPiece, [&](size_t, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      const facet* f = s.facetArray[i];
      float lat[3], lon[3];
      if (!f || !cornerLatLon(s, f, lat, lon) || polarMapSkips(mapType, lat[0])) {
        arrays.kind[i] = kSkip;
        continue;
      }
      float tl[3] = {lon[0], lon[1], lon[2]};  // longitudes for the global map
      seamRule(&tl[0], &tl[1], &tl[2]);
      unsigned char shifted = 0;
      if (seam) {
        for (int k = 0; k < 3; ++k) {
          if (tl[k] > 180) shifted = kShiftedRight;
          if (tl[k] < -180) shifted = kShiftedLeft;
        }
        lon[0] = tl[0], lon[1] = tl[1], lon[2] = tl[2];
      }
      float* p = &arrays.pos[6 * i];
      for (int k = 0; k < 3; ++k) mapPosition(mapType, lat[k], lon[k], &p[2 * k], &p[2 * k + 1]);
      float* t = &arrays.tex[6 * i];
      // As in the 3-D view: a draped image over everything, the global map
      // wherever no image is, the facet's colour where neither is.
      if (image && f->isTextured && f->textureIndex >= 0 && f->textureIndex < nbImages) {
        arrays.kind[i] = (unsigned char)((kImage + f->textureIndex) | shifted);
        for (int k = 0; k < 3; ++k) {
          t[2 * k] = f->texCoords[k][0];
          t[2 * k + 1] = f->texCoords[k][1];
        }
      } else if (fullMap) {
        arrays.kind[i] = kFullMap | shifted;
        for (int k = 0; k < 3; ++k) {
          t[2 * k] = (tl[k] + 180.0f) / 360.0f;
          t[2 * k + 1] = (90.0f - lat[k]) / 180.0f;
        }
      } else if (image && f->isTextured) {
        arrays.kind[i] = kSkip;  // drawn by an image pass that has no such image
      } else {
        arrays.kind[i] = kFlat | shifted;
        GLubyte* c = &arrays.col[12 * i];
        const GLubyte r = colourByte(f->displayColor.x), g = colourByte(f->displayColor.y),
                      b = colourByte(f->displayColor.z);
        for (int k = 0; k < 3; ++k) c[4 * k] = r, c[4 * k + 1] = g, c[4 * k + 2] = b, c[4 * k + 3] = 255;
      }
    }
  });
  arrays.flat.clear();
  arrays.fullMap.clear();
  for (int i = 0; i < kMaxImages; ++i) arrays.image[i].clear();
  // A facet that the seam rule moved beyond one edge is drawn a second time
  // one turn back, beyond the other edge, so that both sides of the seam are
  // covered (the background quads hide what overhangs the map).
  size_t copies = 0;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char k = arrays.kind[i];
    if (k == kSkip) continue;
    const unsigned char kind = k & kKindMask;
    std::vector<GLuint>& list =
        kind == kFlat ? arrays.flat : (kind == kFullMap ? arrays.fullMap : arrays.image[kind - kImage]);
    const GLuint b = (GLuint)(3 * i);
    list.insert(list.end(), {b, b + 1, b + 2});
    if (!(k & (kShiftedRight | kShiftedLeft))) continue;
    const float turn = (k & kShiftedRight) ? -360.0f : 360.0f;
    const size_t c = n + copies++;
    arrays.pos.resize(6 * (c + 1));
    arrays.tex.resize(6 * (c + 1));
    arrays.col.resize(12 * (c + 1));
    for (int v = 0; v < 3; ++v) {
      const float y = arrays.pos[6 * i + 2 * v + 1];
      const float dx = mapType == 4 ? lonk(y, turn) : turn;
      arrays.pos[6 * c + 2 * v] = arrays.pos[6 * i + 2 * v] + dx;
      arrays.pos[6 * c + 2 * v + 1] = y;
    }
    for (int v = 0; v < 6; ++v) arrays.tex[6 * c + v] = arrays.tex[6 * i + v];
    for (int v = 0; v < 12; ++v) arrays.col[12 * c + v] = arrays.col[12 * i + v];
    const GLuint cb = (GLuint)(3 * c);
    list.insert(list.end(), {cb, cb + 1, cb + 2});
  }
}

void drawIndexed(const std::vector<GLuint>& list) {
  if (!list.empty()) glDrawElements(GL_TRIANGLES, (GLsizei)list.size(), GL_UNSIGNED_INT, list.data());
}

// Textured, blended, white triangles of one list.
void drawTextured(const std::vector<GLuint>& list, GLuint texture) {
  if (list.empty()) return;
  if (texture) glBindTexture(GL_TEXTURE_2D, texture);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_TEXTURE_2D);
  glColor3f(1, 1, 1);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, 0, arrays.tex.data());
  drawIndexed(list);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
}

// Every facet of the shape on a map of this type.
void drawFacets(const shapeModel& s, int mapType) {
  if (s.nbFacets <= 0 || !s.facetArray || !s.latLonArray || s.nbVertices <= 0) return;
  GLuint textures[kMaxImages] = {0};
  int nbImages = 0;
  if (_showImage) {
    nbImages = drapedImageTextures(textures, kMaxImages);
    if (nbImages < 0) nbImages = 0;
    if (nbImages > kMaxImages) nbImages = kMaxImages;
  }
  gatherFacets(s, mapType, nbImages);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, arrays.pos.data());
  if (!arrays.flat.empty()) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, arrays.col.data());
    drawIndexed(arrays.flat);
    glDisableClientState(GL_COLOR_ARRAY);
  }
  drawTextured(arrays.fullMap, _fullMapTexture);
  for (int i = 0; i < nbImages; ++i)
    if (textures[i]) drawTextured(arrays.image[i], textures[i]);
  glDisableClientState(GL_VERTEX_ARRAY);
}

// The field-of-view outline segments (equirectangular map only).
void drawOutlines(const shapeModel& s) {
  if (s.nbFacets <= 0 || !s.facetArray) return;
  glColor3f(0, 0, 1);
  glBegin(GL_LINES);
  for (int i = 0; i < s.nbFacets; ++i) {
    const facet* f = s.facetArray[i];
    if (!f || !f->hasOutline) continue;
    sphVect a = vect2sph(f->outlineSegment[0]), b = vect2sph(f->outlineSegment[1]);
    if (a.lon > 180) a.lon -= 360;
    if (b.lon > 180) b.lon -= 360;
    seamRuleSegment(&a.lon, &b.lon);
    glVertex2f(a.lon, a.lat);
    glVertex2f(b.lon, b.lat);
  }
  glEnd();
}

void label(const char* text, float x, float y) { gl_draw(text, x, y); }

void labelInt(const char* format, int v, float x, float y) {
  char text[32];
  snprintf(text, sizeof text, format, v);
  label(text, x, y);
}

// Title, then the colour bar unless images are shown.
void titleAndColourBar(const char* title, int H) {
  if (_bgcol == BACKGROUND_WHITE) {
    gl_font(FL_COURIER_BOLD, kTitleFont);
    glColor3f(0, 0, 0);
  } else {
    gl_font(FL_COURIER, kTitleFont);
    glColor3f(1, 1, 1);
  }
  drawCenteredString(title, H - 20);
  if (!_showImage) drawCurrentColorBar();
}

void endMap() {
  glEnable(GL_DEPTH_TEST);
  if (_showProgressBar) drawProgressBar();
}

int meridianLabelValue(int m) { return m < 0 ? m + 360 : m; }

// The stride of the longitude labels along the top and bottom edges, whose
// map x moves by `scale` per degree, in a view W pixels wide (the current
// projection's width in map units); sets the labels' font.
int meridianLabelStride(const std::vector<int>& meridians, double scale, int W) {
  GLdouble projection[16];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  const double pixelsPerUnit = projection[0] * W / 2.0;  // 2 / (right - left) x W / 2
  double step = meridians.size() > 1 ? meridians[1] - meridians[0] : 360.0;
  const float advance = glCharAdvance(FL_COURIER, kLabelFont);
  return labelStride(step * scale * pixelsPerUnit, 4.0 * advance);  // 3 digits and a gap
}

}  // namespace

void drawEqMap(shapeModel shape) {
  int W, H;
  beginMap(1, &W, &H);
  drawFacets(shape, 1);
  drawOutlines(shape);
  // Hide what seam-shifted facets put beyond the map's edges.
  backgroundColour();
  glRectf(-210, -90, -180, 90);
  glRectf(180, -90, 210, 90);
  if (_showLabels) {
    textColour();
    const std::vector<int> meridians = gridValuesUp(-180, 180, shape.graticuleRes);
    const int stride = meridianLabelStride(meridians, 1.0, W);
    for (size_t i = 0; i < meridians.size(); i++) {
      const int m = meridians[i];
      glBegin(GL_LINES);
      glVertex2f(m, -90);
      glVertex2f(m, 90);
      glEnd();
      if (i % stride) continue;
      const float x = (m >= -9 && m <= 9) ? m - 2 : ((m >= -99 && m <= 99) ? m - 4 : m - 6);
      labelInt("%i", meridianLabelValue(m), x, -100);
      labelInt("%i", meridianLabelValue(m), x, 95);
    }
    for (int m : gridValuesUp(-90, 90, shape.graticuleRes)) {
      glBegin(GL_LINES);
      glVertex2f(-180, m);
      glVertex2f(180, m);
      glEnd();
      labelInt("%i", m, m < 0 ? -200 : -195, m - 2);
      labelInt("%i", m, 185, m - 2);
    }
    titleAndColourBar("Cylindrical equirectangular projection", H);
  }
  endMap();
}

void drawKavMap(shapeModel shape) {
  int W, H;
  beginMap(4, &W, &H);
  drawFacets(shape, 4);
  if (_showLabels) {
    textColour();
    // At the top and bottom edges the meridians converge to 0.433 of their
    // spacing at the equator.
    const std::vector<int> meridians = gridValuesUp(-180, 180, shape.graticuleRes);
    const int stride = meridianLabelStride(meridians, 1.5 * 0.28867513459481287, W);
    for (size_t i = 0; i < meridians.size(); i++) {
      const int m = meridians[i];
      glBegin(GL_LINE_STRIP);
      for (int lat = -90; lat <= 90; lat += 10) glVertex2f(lonk(lat, m), lat);
      glEnd();
      if (i % stride) continue;
      const int x0 = (int)(1.5 * m * 0.28867513459481287);
      const float x = (m >= -99 && m <= 99) ? x0 - 5 : x0 - 10;
      labelInt("%i", meridianLabelValue(m), x, -100);
      labelInt("%i", meridianLabelValue(m), x, 95);
    }
    for (int m : gridValuesUp(-90, 90, shape.graticuleRes)) {
      const double t = m / 180.0;
      const double s = std::sqrt(1.0 / 3.0 - t * t);
      glBegin(GL_LINES);
      glVertex2f(270 * s, m);
      glVertex2f(-270 * s, m);
      glEnd();
      labelInt("%i", m, (int)(-270 * s) - (m >= 0 ? 15 : 20), m - 2);
      labelInt("%i", m, (int)(270 * s) + 5, m - 2);
    }
    titleAndColourBar("Kavrayskiy VII projection", H);
  }
  endMap();
}

namespace {

// The grid of a polar map: sign +1 for the north map (longitude 0 down),
// -1 for the south map (longitude 0 up).
void polarGrid(const shapeModel& shape, int mapType, const char* title, int H) {
  const float flip = mapType == 2 ? -1.0f : 1.0f;
  textColour();
  gl_font(FL_COURIER, kLabelFont);
  for (int t : polarCircleValues(shape.graticuleRes)) {
    const float r = std::fabs((float)t - 90.0f);
    glBegin(GL_LINE_LOOP);
    for (int a = 0; a < 360; a += 5) {
      const float rad = a * 3.141592f / 180.0f;
      glVertex2f(r * std::sin(rad), flip * r * std::cos(rad));
    }
    glEnd();
    if (mapType == 2)
      labelInt("+%i", t, 0, t - 90);
    else
      labelInt("-%i", t, 0, 90 - t);
  }
  for (int u : gridValuesUp(0, 359, shape.graticuleRes)) {
    const float rad = u * 3.141592f / 180.0f;
    glBegin(GL_LINES);
    glVertex2f(0, 0);
    glVertex2f(100 * std::sin(rad), flip * 100 * std::cos(rad));
    glEnd();
    labelInt("%i", u, 110 * std::sin(rad), flip * 110 * std::cos(rad));
  }
  titleAndColourBar(title, H);
}

void drawPolarMap(const shapeModel& shape, int mapType, const char* title) {
  int W, H;
  beginMap(mapType, &W, &H);
  drawFacets(shape, mapType);
  if (_showLabels) polarGrid(shape, mapType, title, H);
  endMap();
}

}  // namespace

void drawOrthMapN(shapeModel shape) { drawPolarMap(shape, 2, "Azimuthal orthographic North projection"); }

void drawOrthMapS(shapeModel shape) { drawPolarMap(shape, 3, "Azimuthal orthographic South projection"); }

void drawMap(int mapType) {
  switch (mapType) {
    case 1:
      drawEqMap(_shape);
      break;
    case 2:
      drawOrthMapN(_shape);
      break;
    case 3:
      drawOrthMapS(_shape);
      break;
    case 4:
      drawKavMap(_shape);
      break;
    default:
      break;
  }
}
