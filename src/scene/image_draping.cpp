// Image draping and the global map.
#include "scene/image_draping.h"

#include <FL/Fl_Menu_.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Shared_Image.H>
#include <FL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "geometry/parallel.h"
#include "scene/camera.h"
#include "scene/image_header.h"
#include "scene/object_gl.h"
#include "scene/scene_hooks.h"
#include "scene/sequence.h"

// Each slot holds one reference to the toolkit's image; loadIntoNextSlot releases the old one
// before storing a new one.
Fl_Shared_Image* _imageOverlay[MAX_DRAPED_IMAGES] = {nullptr};
int _nbTexturesStored = 0;
Fl_Shared_Image* _fullMap = nullptr;
// 0 means no name has been generated; loadFullMapFile generates one on the first map and reuses it
// for every later map.
GLuint _fullMapTextureName = 0;
bool _isImageLoaded = false;
bool _isMapLoaded = false;
bool _replaceTexture = false;
namespace {

// Facets (or candidates) per work piece handed to parallelPieces, in both methods and in
// hiddenCandidates.
const size_t kPiece = 8192;
// Must match the menu's item path exactly, trailing space included, or tickMenuRow finds nothing
// and does nothing.
const char* const kOverlayImageRow = "View/Toggle display... /Overlay &Image ";
const char* const kOverlayMapRow = "View/Toggle display... /Overlay &Map ";

bool busy = false;  // a draping runs (its progress points let events in)


// Radio rows get setonly, which clears the other rows of their group; other rows are just set. A
// path that is not found is ignored.
void tickMenuRow(const char* path) {
  Fl_Menu_Item* item = const_cast<Fl_Menu_Item*>(SCENE_HOOK(menuBar)->find_item(path));
  if (!item) return;
  if (item->radio())
    item->setonly();
  else
    item->set();
}

void progressStart() { SCENE_HOOK(progressStart)(); }
void progress(float a, float b) { SCENE_HOOK(progress)(a, b); }
void progressEnd() { SCENE_HOOK(progressEnd)(); }

// True only when the hook reports a context and both sides are positive, so callers can size
// buffers and divide by w and h.
bool viewContext(int* w, int* h) { return SCENE_HOOK(viewContext)(w, h) && *w > 0 && *h > 0; }

}  // namespace

// ---- Images -----------------------------------------------------------------------------

bool imageToTexture(const Fl_Image* image, textureImage* out, std::string* error) {
  // A pixmap's data are the lines of an XPM text, not pixels.
  if (image && image->count() > 1) {
    if (error) *error = "the image is an indexed pixmap, not pixels";
    return false;
  }
  // data()[0] is where the pixel rows start, so a null first entry counts as no pixels too.
  if (!image || image->w() <= 0 || image->h() <= 0 || image->count() < 1 || !image->data() ||
      !image->data()[0]) {
    if (error) *error = "the image has no pixels";
    return false;
  }
  const int d = image->d();
  if (d < 1 || d > 4) {
    if (error)
      *error = "the image has " + std::to_string(d) +
               " channels per pixel; 1 (grey), 2 (grey and alpha), 3 (RGB) or 4 (RGBA) are read";
    return false;
  }
  const int w = image->w(), h = image->h();
  // ld is the row stride in bytes; 0 means packed rows. For example, w 100 and d 3 with ld 0 give
  // a stride of 300.
  const int ld = image->ld() > 0 ? image->ld() : w * d;
  const unsigned char* src = (const unsigned char*)image->data()[0];
  out->w = w;
  out->h = h;
  // One- and two-channel images widen to 3 channels (the alpha of grey-alpha is dropped); 3 stays
  // 3 and 4 stays 4.
  out->channels = d == 4 ? 4 : 3;
  out->pixels.assign((size_t)w * h * out->channels, 0);
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = src + (size_t)y * ld;
    unsigned char* dst = &out->pixels[(size_t)y * w * out->channels];
    // With 3 or 4 channels, the source pixel layout equals the destination's, so each row is a
    // single copy; only the stride can differ.
    if (d >= 3) {
      memcpy(dst, row, (size_t)w * d);
    } else {
      // Only the first byte of each source pixel is read. With d 2 these are bytes 0, 2, 4 and so
      // on, and each is written to R, G and B.
      for (int x = 0; x < w; ++x) dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = row[x * d];
    }
  }
  return true;
}

namespace {

// The largest texture side of the current GL context; 0 without a context.
int currentMaxTextureSide() {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  // Negative or missing answers become 0, which callers take as no known limit.
  return maxSize > 0 ? (int)maxSize : 0;
}

}  // namespace

bool loadDrapeImage(const char* path, textureImage* out, Fl_Shared_Image** shared,
                    std::string* error) {
  // A null path becomes an empty string, so the checks and the messages always get a valid C
  // string.
  if (!path) path = "";
  // The size first: the toolkit's decoders allocate what the header says.
  int width = 0, height = 0;
  // The header check runs before decoding, so width and height are known for the memory message
  // below.
  if (!checkImageFile(path, currentMaxTextureSide(), &width, &height, error)) return false;
  // Registers the toolkit's format handlers, so that Fl_Shared_Image::get can decode PNG, JPEG,
  // BMP and PNM files.
  fl_register_images();
  Fl_Shared_Image* img = nullptr;
  std::string reason;
  try {
    // Sizes 0, 0 ask for the image at its own size, not a scaled copy.
    img = Fl_Shared_Image::get(path, 0, 0);
    // A decoded image that cannot be converted is released here. On success the reference goes to
    // *shared or is released below.
    if (img && !imageToTexture(img, out, &reason)) {
      img->release();
      if (error) *error = std::string(path) + ": " + reason;
      return false;
    }
  } catch (const std::bad_alloc&) {
    if (img) img->release();
    *out = textureImage();
    if (error)
      *error = std::string(path) + ": not enough memory to decode the image of " +
               std::to_string(width) + " x " + std::to_string(height) + " pixels";
    return false;
  }
  // get gives null when no registered handler reads the file.
  if (!img) {
    if (error) *error = std::string(path) + ": unknown image format";
    return false;
  }
  // Ownership passes to the caller through *shared; otherwise the reference is dropped at once.
  if (shared)
    *shared = img;
  else
    img->release();
  return true;
}

bool uploadTexture(GLuint texture, const textureImage& image, std::string* error) {
  const int maxSize = currentMaxTextureSide();
  // A limit of 0 (no context, or a failed query) skips the size check.
  if (maxSize > 0 && (image.w > maxSize || image.h > maxSize)) {
    if (error) *error = textureTooLargeText(image.w, image.h, maxSize);
    return false;
  }
  const GLenum format = image.channels == 4 ? GL_RGBA : GL_RGB;
  glBindTexture(GL_TEXTURE_2D, texture);
  // Rows are tightly packed (for example 3 * w bytes), and the default unpack alignment of 4 would
  // skew rows whose length is not a multiple of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Only level 0 is uploaded, so the minifying filter must be changed from its mipmap default;
  // otherwise the texture would be incomplete.
  glTexImage2D(GL_TEXTURE_2D, 0, format, image.w, image.h, 0, format, GL_UNSIGNED_BYTE,
               image.pixels.data());
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return true;
}

// ---- Pinhole method -------------------------------------------------------------------

imageOrientation orientationOf(const char* scName) {
  // A null name takes the default orientation.
  if (!scName) return ORIENT_DEFAULT;
  if (strcmp(scName, "Dawn") == 0) return ORIENT_DAWN;
  if (strcmp(scName, "Hayabusa2") == 0 || strcmp(scName, "HERA") == 0) return ORIENT_HAYABUSA2;
  if (strcmp(scName, "Hayabusa") == 0) return ORIENT_HAYABUSA;
  return ORIENT_DEFAULT;
}

bool pinholeProject(vect Q, const missionObject& o, float IFOV, float W, float H,
                    imageOrientation orient, float* x, float* y) {
  // c is Q relative to the spacecraft, turned into the camera frame, where +z points along the
  // line of sight.
  const vect c = rotateVec(vectSubtract(Q, o.scPos), o.toCamera);
  // Written as !(c.z > 0) so that a NaN depth is rejected too.
  if (!(c.z > 0)) return false;
  // Example: W 1024, IFOV 1e-4 and c = (0, 0.05, 1000) give 0.05 / 0.1 = 0.5, so column =
  // floor(0.5 + 512) = 512.
  const float column = std::floor(c.y / (c.z * IFOV) + W * 0.5f);
  const float row = std::floor(H * 0.5f - c.x / (c.z * IFOV));
  // Maps (column, row) to the image axes of each spacecraft's images; for example,
  // ORIENT_HAYABUSA2 gives x = row and y = H - column.
  switch (orient) {
    case ORIENT_DAWN:
      *x = W - row;
      *y = column;
      break;
    case ORIENT_HAYABUSA2:
      *x = row;
      *y = H - column;
      break;
    case ORIENT_HAYABUSA:
      *x = H - column;
      *y = W - row;
      break;
    default:
      *x = column;
      *y = row;
  }
  return true;
}

namespace {

// Strict bounds: a point on an edge (0, W or H) counts as outside.
bool insideImage(float x, float y, float W, float H) { return x > 0 && x < W && y > 0 && y < H; }

// True when another object, taken as a sphere of its mean radius, covers the
// line of sight from the facet centre C of object k to the spacecraft.
bool hiddenByOtherObject(int k, vect C) {
  const missionObject& o = _missionObjects[k];
  for (int m = 0; m < _nbMissionObjects; ++m) {
    if (m == k) continue;
    // An object whose relative position points away from the spacecraft direction is skipped as a
    // possible blocker.
    if (dot(o.relPos[m], o.scPos) < 0) continue;
    const vect A = vectSubtract(o.relPos[m], C), B = vectSubtract(o.scPos, C);
    // Covered when the mean radius over the distance to m exceeds |tan| of the angle between A and
    // the sight line B. For example, radius 1 at distance 10 blocks angles whose tangent is below
    // 0.1.
    if (_missionObjects[m].shape.meanRadius / norm(A) > std::fabs(std::tan(angleV_rad(A, B)))) return true;
  }
  return false;
}

}  // namespace

void pinholeCandidates(int k, float IFOV, float W, float H, imageOrientation orient,
                       std::vector<int>* facets, std::vector<facetProjection>* records) {
  facets->clear();
  records->clear();
  const missionObject& o = _missionObjects[k];
  const shapeModel& s = o.shape;
  // A shape with no facets or no facet array gives no candidates.
  const size_t n = s.nbFacets > 0 && s.facetArray ? (size_t)s.nbFacets : 0;
  // Each facet's slot is written by one thread only, so no locking is needed; ok marks the slots
  // that hold a finished record.
  std::vector<facetProjection> rec(n);
  std::vector<char> ok(n, 0);
  parallelPieces(n, kPiece, [&](size_t, size_t begin, size_t end) {
    for (size_t f = begin; f < end; ++f) {
      const facet* F = s.facetArray[f];
      // Keeps facets whose normal has a positive component along scPos; edge-on facets (dot 0) are
      // dropped.
      if (dot(s.normArray[f], o.scPos) <= 0) continue;
      bool valid = true;
      // The indices are checked before they index vertexArray below.
      for (int v = 0; v < 3; ++v) valid = valid && F->vertexIndices[v] >= 0 && F->vertexIndices[v] < s.nbVertices;
      if (!valid) continue;
      // facetVertexArray[f] is used as the facet's centre for the blocking test, the distance and
      // the centre projection.
      const vect C = s.facetVertexArray[f];
      // With one object there is nothing else to hide behind, so the sphere test is skipped.
      if (_nbMissionObjects > 1 && hiddenByOtherObject(k, C)) continue;
      facetProjection& r = rec[f];
      // dist orders candidates in hiddenCandidates. It is written before the image tests, but only
      // records with ok set are gathered.
      r.dist = norm(vectSubtract(C, o.scPos));
      float x, y;
      if (!pinholeProject(C, o, IFOV, W, H, orient, &x, &y) || !insideImage(x, y, W, H)) continue;
      // Image units from 0 to 1; for example, x 512 with W 1024 gives 0.5.
      r.xc = x / W;
      r.yc = y / H;
      float px[3], py[3];
      bool inside = true;
      for (int v = 0; v < 3 && inside; ++v)
        inside = pinholeProject(s.vertexArray[F->vertexIndices[v]], o, IFOV, W, H, orient, &px[v], &py[v]) &&
                 insideImage(px[v], py[v], W, H);
      // All three corners must be inside too, so every texture coordinate stays within the image.
      if (!inside) continue;
      r.x1 = px[0] / W, r.y1 = py[0] / H;
      r.x2 = px[1] / W, r.y2 = py[1] / H;
      r.x3 = px[2] / W, r.y3 = py[2] / H;
      ok[f] = 1;
    }
  });
  // A serial gather keeps facet order, so facets[i] pairs with records[i] and the result does not
  // depend on thread timing.
  for (size_t f = 0; f < n; ++f)
    if (ok[f]) {
      facets->push_back((int)f);
      records->push_back(rec[f]);
    }
}

// Tries every pair, O(n²). A candidate is hidden by a strictly nearer one whose triangle holds its
// centre, so equal distances, and a candidate with itself, never hide.
std::vector<char> hiddenCandidatesReference(const std::vector<facetProjection>& c) {
  std::vector<char> hidden(c.size(), 0);
  for (size_t a = 0; a < c.size(); ++a)
    for (size_t b = 0; b < c.size(); ++b) {
      if (!(c[b].dist < c[a].dist)) continue;
      if (isPointInTriangle2D(c[b].x1, c[b].y1, c[b].x2, c[b].y2, c[b].x3, c[b].y3, c[a].xc, c[a].yc)) {
        hidden[a] = 1;
        break;
      }
    }
  return hidden;
}

std::vector<char> hiddenCandidates(const std::vector<facetProjection>& c) {
  const size_t n = c.size();
  std::vector<char> hidden(n, 0);
  if (n == 0) return hidden;
  // A grid over the image (coordinates 0..1): every triangle is listed in
  // the cells its bounding box (widened a little against rounding) touches,
  // so a centre inside a triangle finds it in the centre's own cell. Larger
  // triangles go to a list tried for every centre.
  const int G = std::max(1, std::min(1024, (int)std::sqrt((double)n / 2)));
  const float pad = 1e-4f;
  const int kMaxCellsPerTriangle = 64;
  // Clamps to 0..G-1, so padded or out-of-range coordinates land in an edge cell; G 100 and v
  // 0.257 give cell 25.
  auto cellOf = [G](float v) { return std::min(G - 1, std::max(0, (int)std::floor(v * G))); };
  // Counts are stored one place up, so the prefix sum below turns them into start offsets: cell
  // i's triangles run from cellCount[i] to cellCount[i + 1].
  std::vector<int> cellCount((size_t)G * G + 1, 0);
  std::vector<int> big;
  std::vector<int> box(4 * n);
  for (size_t b = 0; b < n; ++b) {
    const facetProjection& t = c[b];
    const int x0 = cellOf(std::min({t.x1, t.x2, t.x3}) - pad), x1 = cellOf(std::max({t.x1, t.x2, t.x3}) + pad);
    const int y0 = cellOf(std::min({t.y1, t.y2, t.y3}) - pad), y1 = cellOf(std::max({t.y1, t.y2, t.y3}) + pad);
    int* bx = &box[4 * b];
    bx[0] = x0, bx[1] = x1, bx[2] = y0, bx[3] = y1;
    // A box of 9 x 8 cells (72) goes to big; 8 x 8 (64) stays in the grid.
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerTriangle) {
      big.push_back((int)b);
      bx[0] = 1, bx[1] = 0;  // in no cell
      continue;
    }
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) cellCount[(size_t)y * G + x + 1]++;
  }
  // Running sum: cellCount.back() becomes the total number of cell entries.
  for (size_t i = 1; i < cellCount.size(); ++i) cellCount[i] += cellCount[i - 1];
  std::vector<int> cells(cellCount.back());
  // Write cursors start at each cell's offset. The pass below repeats the counting loops, so each
  // cell fills exactly the slots it counted.
  std::vector<int> fill(cellCount.begin(), cellCount.end() - 1);
  for (size_t b = 0; b < n; ++b) {
    const int* bx = &box[4 * b];
    // bx[0] <= bx[1] is false for big triangles, so they are placed in no cell.
    for (int y = bx[2]; y <= bx[3] && bx[0] <= bx[1]; ++y)
      for (int x = bx[0]; x <= bx[1]; ++x) cells[fill[(size_t)y * G + x]++] = (int)b;
  }
  // Same test as the reference: strictly nearer, and the triangle contains the centre.
  auto covers = [&](int b, size_t a) {
    const facetProjection& t = c[b];
    return c[b].dist < c[a].dist && isPointInTriangle2D(t.x1, t.y1, t.x2, t.y2, t.x3, t.y3, c[a].xc, c[a].yc);
  };
  // Each flag is written by one thread; the grid and lists are only read here.
  parallelPieces(n, kPiece, [&](size_t, size_t begin, size_t end) {
    for (size_t a = begin; a < end; ++a) {
      const size_t cell = (size_t)cellOf(c[a].yc) * G + cellOf(c[a].xc);
      bool h = false;
      // Only the centre's own cell is searched: a triangle that contains the centre has a padded
      // box covering that cell.
      for (int i = cellCount[cell]; i < cellCount[cell + 1] && !h; ++i) h = covers(cells[i], a);
      for (size_t i = 0; i < big.size() && !h; ++i) h = covers(big[i], a);
      hidden[a] = h ? 1 : 0;
    }
  });
  return hidden;
}

int projectImageSized(int imageW, int imageH) {
  // Every path through the loop reaches progressEnd, so the progress display is always closed.
  progressStart();
  const float W = (float)imageW, H = (float)imageH;
  const float IFOV = _camera ? _camera->IFOV : 0.0f;
  const imageOrientation orient = orientationOf(_spiceK.scName);
  int coveredTotal = 0;
  for (int k = 0; k < _nbMissionObjects; ++k) {
    shapeModel& s = _missionObjects[k].shape;
    std::vector<int> facets;
    std::vector<facetProjection> records;
    progress(0.2f, 0.0f);
    pinholeCandidates(k, IFOV, W, H, orient, &facets, &records);
    printf("\n%i facets potentially texturable\n", (int)records.size());
    progress(1.0f, 0.2f);
    // Flags index records, not facets; facets[a] maps back to the facet.
    const std::vector<char> hidden = hiddenCandidates(records);
    int covered = 0;
    for (size_t a = 0; a < records.size(); ++a) {
      if (hidden[a]) continue;
      ++covered;
      facet* F = s.facetArray[facets[a]];
      // covered also counts facets that keep an earlier image because _replaceTexture is false.
      if (!_replaceTexture && F->isTextured) continue;
      const facetProjection& r = records[a];
      F->isTextured = true;
      // The index is the slot being draped; callers raise _nbTexturesStored only after the
      // projection.
      F->textureIndex = _nbTexturesStored;
      F->texCoords[0][0] = r.x1, F->texCoords[0][1] = r.y1;
      F->texCoords[1][0] = r.x2, F->texCoords[1][1] = r.y2;
      F->texCoords[2][0] = r.x3, F->texCoords[2][1] = r.y3;
    }
    progress(1.0f, 1.0f);
    printf("Image data covers %i facets\n", covered);
    coveredTotal += covered;
  }
  progressEnd();
  return coveredTotal;
}

int projectImage_old() {
  // An out-of-range slot, or an empty one, drapes nothing and returns 0.
  if (_nbTexturesStored < 0 || _nbTexturesStored >= MAX_DRAPED_IMAGES || !_imageOverlay[_nbTexturesStored])
    return 0;
  const Fl_Shared_Image* img = _imageOverlay[_nbTexturesStored];
  return projectImageSized(img->w(), img->h());
}

// ---- Depth method -------------------------------------------------------------------------

bool projectToWindow(vect p, const double M[16], const double P[16], const int viewport[4], double* x,
                     double* y, double* z) {
  double e[4], c[4];
  const double v[4] = {p.x, p.y, p.z, 1.0};
  // Column-major product: element (row r, column j) is M[4 * j + r].
  for (int r = 0; r < 4; ++r) e[r] = M[r] * v[0] + M[4 + r] * v[1] + M[8 + r] * v[2] + M[12 + r] * v[3];
  for (int r = 0; r < 4; ++r) c[r] = P[r] * e[0] + P[4 + r] * e[1] + P[8 + r] * e[2] + P[12 + r] * e[3];
  // w must be strictly positive: points behind the eye (and NaN) are rejected before the division.
  if (!(c[3] > 0)) return false;
  *x = viewport[0] + viewport[2] * (c[0] / c[3] + 1) / 2;
  *y = viewport[1] + viewport[3] * (c[1] / c[3] + 1) / 2;
  *z = (c[2] / c[3] + 1) / 2;
  return true;
}

int projectImage() {
  int w = 0, h = 0;
  // -1 tells the caller that nothing was draped: no camera, or no drawable view of positive size.
  if (!_camera || !viewContext(&w, &h)) return -1;
  std::vector<float> depth;
  try {
    // A very large view can fail the allocation; that is reported as -1, not thrown.
    depth.assign((size_t)w * h, 0.0f);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  // The camera of the view at this time, and a depth pass of every shape
  // drawn with it (never the depth of another pass, such as the Sun's).
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const float R = _maxRadius > 0 ? _maxRadius : 1.0f;
  // imHeight * IFOV is the vertical field in radians; the division by 3.141592 below turns it into
  // degrees. For example, 1024 * 1e-4 = 0.1024 rad gives about 5.87 degrees at zoom 1.
  const float p = _camera->imHeight * _camera->IFOV * 180.0f;
  const double fovy = p / 3.141592f / (_zoom > 0 ? _zoom : 1.0f);
  // The depth range spans 1.5 largest radii on each side of the distance scDist; scDist 100 and R
  // 10 give 85 to 115.
  const double farPlane = _spiceK.scDist + 1.5 * R;
  double nearPlane = _spiceK.scDist - 1.5 * R;
  if (nearPlane < 1e-3 * farPlane) nearPlane = 1e-3 * farPlane;  // eye within the shapes' reach
  gluPerspective(fovy, (double)w / h, nearPlane, farPlane);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const vect e = _camera->position, c = _spiceK.aimPoint, u = _spiceK.camUp;
  gluLookAt(e.x, e.y, e.z, c.x, c.y, c.z, u.x, u.y, u.z);
  // The same pan as the view: t = -shift.y * camUp - shift.x * camRight.
  const vect t = vectSubtract(vectMult(_spiceK.camUp, -_shiftShape.y), vectMult(_spiceK.camRight, _shiftShape.x));
  glTranslatef(t.x, t.y, t.z);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Colour writes are off, so only depth is drawn; they are turned back on before the read.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  for (int k = 0; k < _nbMissionObjects; ++k) {
    glPushMatrix();
    placeObject(_missionObjects[k]);
    drawShapeDepth(_missionObjects[k].shape);
    glPopMatrix();
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Reads the back buffer, where this pass drew.
  glReadBuffer(GL_BACK);
  // Each depth value is 4 bytes, so alignment 4 adds no row padding; depth holds w * h values with
  // row 0 at the bottom.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, w, h, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());

  int texturedTotal = 0;
  for (int k = 0; k < _nbMissionObjects; ++k) {
    missionObject& o = _missionObjects[k];
    shapeModel& s = o.shape;
    glPushMatrix();
    // The matrices are captured with the object's placement applied, as in the depth pass, so
    // corners land where they were drawn.
    placeObject(o);
    double M[16], P[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, M);
    glGetDoublev(GL_PROJECTION_MATRIX, P);
    glGetIntegerv(GL_VIEWPORT, vp);
    glPopMatrix();
    const int viewport[4] = {vp[0], vp[1], vp[2], vp[3]};
    const size_t n = s.nbFacets > 0 && s.facetArray ? (size_t)s.nbFacets : 0;
    std::vector<char> inView(n, 0);
    std::vector<float> uv(6 * n);
    parallelPieces(n, kPiece, [&](size_t, size_t begin, size_t end) {
      for (size_t f = begin; f < end; ++f) {
        // Facets more than 90 degrees from scPos are skipped; exactly 90 is kept.
        if (angleV(s.normArray[f], o.scPos) > 90) continue;
        const int* vi = s.facetArray[f]->vertexIndices;
        bool ok = true;
        for (int v = 0; v < 3 && ok; ++v) {
          if (vi[v] < 0 || vi[v] >= s.nbVertices) {
            ok = false;
            break;
          }
          double x, y, z;
          // A corner counts as seen when it lies inside the window and its z is below the stored
          // depth plus 0.005. For example, a stored 0.4 accepts z below 0.405. Truncating x and y
          // picks the pixel.
          ok = projectToWindow(s.vertexArray[vi[v]], M, P, viewport, &x, &y, &z) && x >= 0 && x < w &&
               y >= 0 && y < h && (double)(depth[(size_t)(int)y * w + (int)x] + 0.005f) > z;
          uv[6 * f + 2 * v] = (float)(x / w);
          // v is flipped because window y counts from the bottom and v from the image's top; y =
          // 0.75 h gives v 0.25.
          uv[6 * f + 2 * v + 1] = (float)(1.0 - y / h);
        }
        inView[f] = ok ? 1 : 0;
      }
    });
    int fov = 0, textured = 0;
    for (size_t f = 0; f < n; ++f) {
      if (!inView[f]) continue;
      ++fov;
      facet* F = s.facetArray[f];
      // As in the pinhole method, a facet already textured keeps its image unless _replaceTexture
      // is set.
      if (!_replaceTexture && F->isTextured) continue;
      F->isTextured = true;
      F->textureIndex = _nbTexturesStored;
      for (int v = 0; v < 3; ++v) F->texCoords[v][0] = uv[6 * f + 2 * v], F->texCoords[v][1] = uv[6 * f + 2 * v + 1];
      ++textured;
    }
    printf("=> %s: %i facets in FoV, %i textured\n", o.spiceName, fov, textured);
    texturedTotal += textured;
  }
  return texturedTotal;
}

// ---- Commands ---------------------------------------------------------------------------------

namespace {

// Said when every draping slot holds an image.
std::string slotsFullMessage() {
  return "All " + std::to_string(MAX_DRAPED_IMAGES) +
         " image slots are used: no more images can be draped";
}

// Loads the image file into slot _nbTexturesStored and uploads it; on
// failure nothing changes.
bool loadIntoNextSlot(const char* path, std::string* error) {
  // The slot index is checked first, so nothing is loaded or uploaded when the slots are full.
  if (_nbTexturesStored < 0 || _nbTexturesStored >= MAX_DRAPED_IMAGES) {
    if (error) *error = slotsFullMessage();
    return false;
  }
  int w, h;
  // The upload needs a context, so the view is checked before the file is read.
  if (!viewContext(&w, &h)) {
    if (error) *error = "There is no view to show the image in";
    return false;
  }
  textureImage image;
  Fl_Shared_Image* shared = nullptr;
  if (!loadDrapeImage(path, &image, &shared, error)) return false;
  const int n = _nbTexturesStored;
  // One texture name per slot, generated once and reused later; 0 means none yet.
  if (_allTextures[n] == 0) glGenTextures(1, &_allTextures[n]);
  if (!uploadTexture(_allTextures[n], image, error)) {
    // A failed upload releases the new image; the slot's old image and file name stay.
    shared->release();
    return false;
  }
  // Drops the reference to any image left in this slot before storing the new one.
  if (_imageOverlay[n]) _imageOverlay[n]->release();
  _imageOverlay[n] = shared;
  // At most 255 characters of the path are kept, with the terminator.
  if (_textureFiles && _textureFiles[n]) snprintf(_textureFiles[n], 256, "%s", path);
  return true;
}

void imagesShown() {
  _isImageLoaded = true;
  SCENE_HOOK(showImages)();
  tickMenuRow(kOverlayImageRow);
}

}  // namespace

// Never negative, even if the counter passes the limit.
int freeImageSlots() { return std::max(0, MAX_DRAPED_IMAGES - _nbTexturesStored); }

// The formats the toolkit's image readers take.
const char* const kImageChooserTitle = "Open image (PNG, JPEG, BMP or PNM)";
const char* const kMapChooserTitle = "Open map overlay image (PNG, JPEG, BMP or PNM)";

const char* const drapingBusyMessage = "An image is being draped: wait until it is done";

bool drapingIsRunning() { return busy; }

void cb_loadImage(Fl_Widget*, void*) {
  // The pinhole method needs the poses and camera that setting a time provides.
  if (!_timeSet) {
    traceAndAlert("You must first set a time and camera");
    return;
  }
  if (busy) {
    traceAndAlert(drapingBusyMessage);
    return;
  }
  if (freeImageSlots() == 0) {
    traceAndAlert(slotsFullMessage().c_str());
    return;
  }
  // A missing chooser hook behaves like a cancelled chooser: nothing changes.
  const char* chosen = _sceneDialogs.chooseFile ? _sceneDialogs.chooseFile(kImageChooserTitle) : nullptr;
  if (!chosen) return;
  const std::string file(chosen);
  std::string why;
  if (!loadIntoNextSlot(file.c_str(), &why)) {
    traceAndAlert(why.c_str());
    return;
  }
  // busy is set only after a successful load. The counter rises after projectImage_old, because
  // the projection reads slot _nbTexturesStored.
  busy = true;
  printf("%s loaded.\nCalculating projection\n", file.c_str());
  const auto t0 = std::chrono::steady_clock::now();
  projectImage_old();
  const long ms =
      (long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  // Milliseconds split into seconds and a three-digit fraction: 2345 ms prints 2.345 s.
  printf("\tcalculated in %ld.%03ld s\n", ms / 1000, ms % 1000);
  imagesShown();
  _nbTexturesStored += 1;
  busy = false;
  SCENE_HOOK(redrawView)();
}

bool drapeImageFile(const char* path, std::string* error) {
  if (busy) {
    if (error) *error = drapingBusyMessage;
    return false;
  }
  if (!loadIntoNextSlot(path, error)) return false;
  busy = true;
  printf("%s loaded.\nCalculating projection... ", path);
  // Drapes into slot _nbTexturesStored, which is counted only afterwards.
  projectImage();
  _nbTexturesStored += 1;
  imagesShown();
  busy = false;
  return true;
}

bool loadFullMapFile(const char* path, std::string* error) {
  int w, h;
  if (!viewContext(&w, &h)) {
    if (error) *error = "There is no view to show the map in";
    return false;
  }
  textureImage image;
  Fl_Shared_Image* shared = nullptr;
  if (!loadDrapeImage(path, &image, &shared, error)) return false;
  // The map image is held only for the upload and is released right after it.
  _fullMap = shared;
  GLuint name = _fullMapTextureName;
  // A new name is generated only on the first map; later maps overwrite the same texture.
  if (name == 0) glGenTextures(1, &name);
  const bool ok = uploadTexture(name, image, error);
  _fullMap->release();
  _fullMap = nullptr;
  if (!ok) {
    // Deletes a name generated just now; a name kept from an earlier map stays.
    if (_fullMapTextureName == 0) glDeleteTextures(1, &name);
    return false;
  }
  _fullMapTextureName = name;
  _isMapLoaded = true;
  SCENE_HOOK(showFullMap)(name);
  tickMenuRow(kOverlayMapRow);
  printf("%s loaded.\n", path);
  return true;
}

void cb_loadFullMap(Fl_Widget*, void*) {
  const char* chosen = _sceneDialogs.chooseFile ? _sceneDialogs.chooseFile(kMapChooserTitle) : nullptr;
  if (!chosen) return;
  const std::string file(chosen);
  std::string why;
  if (!loadFullMapFile(file.c_str(), &why)) {
    traceAndAlert(why.c_str());
    return;
  }
  // Colours are updated once the map is loaded, then the view is redrawn.
  SCENE_HOOK(updateColors)();
  SCENE_HOOK(redrawView)();
}
