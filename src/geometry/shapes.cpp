#include "geometry/shapes.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "geometry/helpers.h"
#include "geometry/parallel.h"
#include "geometry/shape_neighbours.h"
#include "geometry/shape_readers.h"

namespace {

// The file name part of path: the text after the last occurrence of the
// first separator ('/' or '\') the path holds, else the whole path.
char* shapeNameOf(const char* path) {
  const char* sep = std::strpbrk(path, "/\\");
  const char* name = sep ? std::strrchr(path, *sep) + 1 : path;
  return strdup(name);
}

// Plain heap blocks, released with free(). Large arrays are not offered
// huge pages: where the system defragments on request, the first touch of
// each 2 MB page stalls the loading thread in compaction and zeroing, and a
// 3 M-facet load took half as long again as with ordinary pages.
void* allocateBlock(size_t bytes) { return std::malloc(bytes ? bytes : 1); }

template <class T>
T* allocate(size_t count) {
  return (T*)allocateBlock(sizeof(T) * count);
}

// Frees the arrays of a shape whose load failed part way (the facet records
// in block are not yet constructed) and leaves it empty.
void releaseArrays(shapeModel* s, facet* block) {
  std::free(block);
  std::free(s->vertexArray);
  std::free(s->vnormArray);
  std::free(s->vcolArray);
  std::free(s->facetVertexArray);
  std::free(s->normArray);
  std::free(s->facetArray);
  s->vertexArray = s->vnormArray = s->vcolArray = s->facetVertexArray = s->normArray = nullptr;
  s->facetArray = nullptr;
  s->nbVertices = s->nbFacets = 0;
}

// Per-piece results of the facet pass, summed in piece order.
struct facetSums {
  double area = 0;
  double volume = 0;
};

}  // namespace

unsigned long _shapeGeneration = 0;
unsigned long _outlineGeneration = 0;

// ---- Loading ---------------------------------------------------------------

shapeModel loadShape(const char* path) { return loadShape(path, nullptr); }

namespace {

// Reads and parses the whole file at path into *data without touching any
// shape record, so a bad file leaves the caller's shape as it was. A file
// larger than memory is refused with its size, and a failed allocation while
// reading or parsing is a message in *why, not an abort.
bool readShapeFile(const char* path, shapeFormat format, shapeFileData* data, std::string* why) {
  std::vector<char> buffer;
  try {
    if (!readRegularFile(path, memoryBytes(), &buffer, why)) return false;
    size_t size = buffer.empty() ? 0 : buffer.size() - 1;
    switch (format) {
      case shapeFormat::shape:
        return parseShapeText(path, buffer.data(), size, false, data, why);
      case shapeFormat::ver:
        return parseShapeText(path, buffer.data(), size, true, data, why);
      case shapeFormat::shb:
        return parseShapeBinary(path, buffer.data(), size, data, why);
      case shapeFormat::ply:
        return parsePly(path, buffer.data(), size, data, why);
      case shapeFormat::obj:
        return parseObj(path, buffer.data(), size, data, why);
    }
    return false;
  } catch (const std::bad_alloc&) {
    *why = std::string("\"") + path + "\": not enough memory for the shape";
    *data = shapeFileData();
    return false;
  }
}

// Allocates the shape's arrays for nv vertices and nf facets, and the one
// block of facet records in *block. Each missing array is printed by name;
// on any failure everything is released and false is returned, so the
// record is empty again.
bool allocateShapeArrays(shapeModel* s, int nv, int nf, facet** block) {
  s->vertexArray = allocate<vect>((size_t)nv);
  s->vnormArray = allocate<vect>((size_t)nv);
  s->vcolArray = allocate<vect>((size_t)nv);
  s->facetVertexArray = allocate<vect>((size_t)nf);
  s->normArray = allocate<vect>((size_t)nf);
  s->facetArray = allocate<facet*>((size_t)nf);
  *block = s->facetArray && nf ? allocate<facet>((size_t)nf) : nullptr;
  // Checked in the order the messages are listed.
  const struct {
    const void* array;
    const char* message;
  } checks[] = {{s->vertexArray, "        # failed to allocate shape.vertexArray\n"},
                {s->vnormArray, "        # failed to allocate shape.vnormArray\n"},
                {s->vcolArray, "        # failed to allocate vcolArray\n"},
                {s->facetArray, "        # failed to allocate shape.facetArray\n"},
                {s->facetVertexArray, "        # failed to allocate shape.facetVertexArray\n"},
                {s->normArray, "        # failed to allocate shape.normArray\n"}};
  bool missing = false;
  for (const auto& c : checks)
    if (!c.array) {
      std::printf("%s", c.message);
      missing = true;
    }
  if (nf && s->facetArray && !*block) {
    std::printf("        # failed to allocate the facet records\n");
    missing = true;
  }
  if (missing) releaseArrays(s, *block);
  return !missing;
}

// Moves the file's positions and colours into the record (the file's copies
// are released at once to keep the peak memory of a large load down) and
// derives the extents, the smallest and largest distances from the origin,
// and the bounding and mean radii.
void storeVertices(shapeModel* s, shapeFileData* data) {
  const int nv = s->nbVertices;
  std::printf("        Reading %i vertices\n", nv);
  std::memcpy(s->vertexArray, data->vertices.data(), sizeof(vect) * (size_t)nv);
  if (s->hasVertexColor)
    std::memcpy(s->vcolArray, data->colours.data(), sizeof(vect) * (size_t)nv);
  else
    std::memset(s->vcolArray, 0, sizeof(vect) * (size_t)nv);
  std::vector<vect>().swap(data->vertices);
  std::vector<vect>().swap(data->colours);

  const size_t piece = 1 << 16;
  struct extent {
    float minX, maxX, minY, maxY, minZ, maxZ, minE, maxE;
  };
  std::vector<extent> parts(pieceCount((size_t)nv, piece));
  parallelPieces((size_t)nv, piece, [&](size_t p, size_t b, size_t e) {
    const vect* v = s->vertexArray;
    float d0 = norm(v[b]);
    extent x = {v[b].x, v[b].x, v[b].y, v[b].y, v[b].z, v[b].z, d0, d0};
    for (size_t i = b + 1; i < e; i++) {
      x.minX = std::min(x.minX, v[i].x), x.maxX = std::max(x.maxX, v[i].x);
      x.minY = std::min(x.minY, v[i].y), x.maxY = std::max(x.maxY, v[i].y);
      x.minZ = std::min(x.minZ, v[i].z), x.maxZ = std::max(x.maxZ, v[i].z);
      float d = norm(v[i]);
      if (d < x.minE) x.minE = d;
      if (d > x.maxE) x.maxE = d;
    }
    parts[p] = x;
  });
  if (!parts.empty()) {
    extent x = parts[0];
    for (const extent& y : parts) {
      x.minX = std::min(x.minX, y.minX), x.maxX = std::max(x.maxX, y.maxX);
      x.minY = std::min(x.minY, y.minY), x.maxY = std::max(x.maxY, y.maxY);
      x.minZ = std::min(x.minZ, y.minZ), x.maxZ = std::max(x.maxZ, y.maxZ);
      x.minE = std::min(x.minE, y.minE), x.maxE = std::max(x.maxE, y.maxE);
    }
    s->minX = x.minX, s->maxX = x.maxX, s->minY = x.minY, s->maxY = x.maxY;
    s->minZ = x.minZ, s->maxZ = x.maxZ;
    s->minElevation = x.minE, s->maxElevation = x.maxE;
  }
  s->boundingRadius = s->maxElevation;
  std::printf("        max distance: %.3f km\n", s->boundingRadius);
  s->meanRadius = ((s->maxY - s->minY) + (s->maxX - s->minX) + (s->maxZ - s->minZ)) / 6;
}

// Derives each facet's centre, unit normal and area (into area[]) and the
// shape's total area and volume. The sums are taken per piece and added in
// piece order, so the totals do not depend on the number of threads. Returns
// the signed volume (positive when the windings face outwards).
double deriveFacets(shapeModel* s, const int* tri, std::vector<float>* area) {
  const int nf = s->nbFacets;
  std::printf("        Reading %i facets\n", nf);
  area->assign((size_t)nf, 0.0f);
  float* facetArea = area->data();
  const size_t piece = 1 << 15;
  std::vector<facetSums> sums(pieceCount((size_t)nf, piece));
  parallelPieces((size_t)nf, piece, [&](size_t p, size_t b, size_t e) {
    const vect* v = s->vertexArray;
    facetSums sum;
    for (size_t i = b; i < e; i++) {
      vect p0 = v[tri[3 * i]], p1 = v[tri[3 * i + 1]], p2 = v[tri[3 * i + 2]];
      vect c = vectAdd(vectAdd(p0, p1), p2);
      s->facetVertexArray[i] = vect{c.x / 3, c.y / 3, c.z / 3};
      vect n = cross(vectSubtract(p1, p0), vectSubtract(p2, p0));
      float length = norm(n);
      // A degenerate facet has no direction: a zero normal, not NaN.
      s->normArray[i] = (length > 0 && std::isfinite(length)) ? normalize(n) : vect{0, 0, 0};
      float ea = norm(vectSubtract(p1, p0)), eb = norm(vectSubtract(p2, p0));
      float ec = norm(vectSubtract(p2, p1));
      float half = (ea + eb + ec) * 0.5f;
      float product = (half - ea) * half * (half - eb) * (half - ec);
      facetArea[i] = product > 0 ? std::sqrt(product) : 0.0f;
      sum.area += facetArea[i];
      // Divergence theorem: signed volume of the tetrahedron (origin, facet).
      double cx = (double)p1.y * p2.z - (double)p1.z * p2.y;
      double cy = (double)p1.z * p2.x - (double)p1.x * p2.z;
      double cz = (double)p1.x * p2.y - (double)p1.y * p2.x;
      sum.volume += (p0.x * cx + p0.y * cy + p0.z * cz) / 6.0;
    }
    sums[p] = sum;
  });
  double totalArea = 0, totalVolume = 0;
  for (const facetSums& x : sums) totalArea += x.area, totalVolume += x.volume;
  s->totalArea = (float)totalArea;
  s->totalVolume = (float)std::fabs(totalVolume);
  return totalVolume;
}

// Each vertex normal is the unit sum of the normals of the facets around
// it, added in facet order (a fixed order keeps the result the same from
// run to run); a vertex whose sum vanishes gets a zero normal.
void deriveVertexNormals(shapeModel* s, const vertexFacets& around) {
  parallelPieces((size_t)s->nbVertices, 1 << 16, [&](size_t, size_t b, size_t e) {
    for (size_t i = b; i < e; i++) {
      vect n = {0, 0, 0};
      for (int k = around.offsets[i]; k < around.offsets[i + 1]; k++)
        n = vectAdd(n, s->normArray[(size_t)around.facets[(size_t)k]]);
      float length = norm(n);
      s->vnormArray[i] = (length > 0 && std::isfinite(length)) ? normalize(n) : vect{0, 0, 0};
    }
  });
}

// Builds the facet records in block, one per facet, and points facetArray at
// them: corners, neighbours, area, roughness and, for a coloured file, the
// mean of the corners' colours as the facet's data and display colour.
void buildFacetRecords(shapeModel* s, facet* block, const int* tri,
                       const std::vector<int>& neighbours, const std::vector<float>& area,
                       const std::vector<float>& roughness) {
  const vect* colour = s->hasVertexColor ? s->vcolArray : nullptr;
  parallelPieces((size_t)s->nbFacets, 1 << 14, [&](size_t, size_t b, size_t e) {
    for (size_t i = b; i < e; i++) {
      facet* f = new (block + i) facet();
      s->facetArray[i] = f;
      for (int k = 0; k < 3; k++) {
        f->vertexIndices[k] = tri[3 * i + k];
        f->neighbours[k] = neighbours[3 * i + k];
      }
      f->facetArea = area[i];
      f->roughness = roughness[i];
      if (colour) {
        vect c =
            vectAdd(vectAdd(colour[tri[3 * i]], colour[tri[3 * i + 1]]), colour[tri[3 * i + 2]]);
        f->hasData = 1;
        f->dataColor = f->displayColor = vect{c.x / 3, c.y / 3, c.z / 3};
      }
    }
  });
}

// Fills the record's arrays from the checked file data: vertices and their
// extents, facets and their totals, vertex normals, neighbours and
// roughness, and the facet records. The gravity and slope ranges start
// empty, to be widened when they are computed. False with the record
// emptied when memory runs out.
bool buildShape(shapeModel* s, shapeFileData* data) {
  const int* tri = data->triangles.data();
  facet* block = nullptr;
  // Every allocation is checked: malloc's null in allocateShapeArrays, and
  // std::bad_alloc of the working arrays below, either one a message.
  try {
    if (!allocateShapeArrays(s, s->nbVertices, s->nbFacets, &block)) return false;
    storeVertices(s, data);
    std::vector<float> area;
    const double signedVolume = deriveFacets(s, tri, &area);
    vertexFacets around;
    buildVertexFacets(tri, s->nbFacets, s->nbVertices, &around);
    deriveVertexNormals(s, around);

    s->minGrav = 100.0f;
    s->maxGrav = 0;
    s->minSlope = 360.0f;
    s->maxSlope = 0;
    s->maxObsCount = 0;

    std::printf("        Calculating neighbours\n");
    std::vector<int> neighbours((size_t)s->nbFacets * 3);
    std::vector<float> roughness((size_t)s->nbFacets);
    const bool closed = facetNeighbours(tri, s->nbFacets, s->nbVertices, around, neighbours.data());
    // Facing outwards: the windings enclose a positive volume.
    s->isClosed = closed && signedVolume > 0 ? 1 : 0;
    facetRoughness(s->normArray, neighbours.data(), s->nbFacets, roughness.data(), &s->minRoughness,
                   &s->maxRoughness);
    std::printf("        - min roughness: %f\n", s->minRoughness);
    std::printf("        - max roughness: %f\n", s->maxRoughness);

    buildFacetRecords(s, block, tri, neighbours, area, roughness);
    return true;
  } catch (const std::bad_alloc&) {
    releaseArrays(s, block);
    std::printf("        # not enough memory for the shape\n");
    std::fflush(stdout);
    return false;
  }
}

}  // namespace

shapeModel loadShape(const char* path, std::string* error) {
  auto t0 = std::chrono::steady_clock::now();
  shapeModel s;
  std::memset(&s, 0, sizeof s);
  if (error) error->clear();
  if (!path) path = "";
  s.shapeName = shapeNameOf(path);
  s.graticuleRes = 30.0f;
  s.selectedFacet = -1;

  shapeFormat format;
  if (!shapeFormatOf(path, &format)) {
    std::printf("\tInvalid file, extension must be either '.shape', '.shb', '.ver', '.obj', or '.ply'");
    std::fflush(stdout);
    if (error) *error = std::string("\"") + path + "\": the extension must be either '.shape', '.shb', '.ver', '.obj', or '.ply'";
    return s;
  }

  // Read and check the whole file before touching the record.
  shapeFileData data;
  std::string why;
  bool ok = readShapeFile(path, format, &data, &why);
  if (format == shapeFormat::ply && (data.plyProperties || data.plyVertices))
    std::printf("%i vertices, %i facets, %i properties\n", data.plyVertices, data.plyFaces,
                data.plyProperties);
  if (!ok) {
    std::printf("        # cannot load the shape: %s\n", why.c_str());
    std::fflush(stdout);
    if (error) *error = why;
    return s;
  }
  s.nbVertices = (int)data.vertices.size();
  s.nbFacets = (int)(data.triangles.size() / 3);
  s.hasVertexColor = data.colours.empty() ? 0 : 1;

  if (!buildShape(&s, &data)) {
    if (error) *error = std::string("\"") + path + "\": not enough memory for the shape";
    return s;
  }

  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("        Shape loaded in %.2f s.\n", seconds);
  std::fflush(stdout);
  ++_shapeGeneration;
  return s;
}

void facetVertexIndices(const shapeModel& shape, int* out) {
  facet** facets = shape.facetArray;
  parallelPieces((size_t)shape.nbFacets, 1 << 16, [&](size_t, size_t begin, size_t end) {
    for (size_t f = begin; f < end; ++f)
      for (int c = 0; c < 3; ++c) out[3 * f + (size_t)c] = facets[f]->vertexIndices[c];
  });
}

bool isShapeLoaded(const shapeModel& shape) {
  return shape.vertexArray != nullptr && shape.facetArray != nullptr;
}

void freeShape(shapeModel* shape) {
  if (!shape) return;
  if (shape->facetArray && shape->nbFacets > 0) {
    facet* block = shape->facetArray[0];
    for (int i = 0; i < shape->nbFacets; i++) block[i].~facet();
    std::free(block);
  }
  std::free(shape->facetArray);
  std::free(shape->shapeName);
  std::free(shape->vertexArray);
  std::free(shape->facetVertexArray);
  std::free(shape->normArray);
  std::free(shape->vnormArray);
  std::free(shape->vcolArray);
  std::free(shape->gravArray);
  std::free(shape->gravMagArray);
  std::free(shape->slopeArray);
  std::free(shape->latLonArray);
  emptyList(shape->graticulePoints);
  std::memset(shape, 0, sizeof *shape);
  ++_shapeGeneration;
}
