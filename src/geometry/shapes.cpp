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

// ---- Loading ---------------------------------------------------------------

shapeModel loadShape(const char* path) { return loadShape(path, nullptr); }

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
  bool ok;
  {
    // A shape file is read whole: one larger than memory is refused with
    // its size, and a failed allocation while reading or parsing is a
    // message, not an abort.
    std::vector<char> buffer;
    try {
      ok = readRegularFile(path, memoryBytes(), &buffer, &why);
      size_t size = buffer.empty() ? 0 : buffer.size() - 1;
      if (ok) {
        switch (format) {
          case shapeFormat::shape: ok = parseShapeText(path, buffer.data(), size, false, &data, &why); break;
          case shapeFormat::ver: ok = parseShapeText(path, buffer.data(), size, true, &data, &why); break;
          case shapeFormat::shb: ok = parseShapeBinary(path, buffer.data(), size, &data, &why); break;
          case shapeFormat::ply: ok = parsePly(path, buffer.data(), size, &data, &why); break;
          case shapeFormat::obj: ok = parseObj(path, buffer.data(), size, &data, &why); break;
        }
      }
    } catch (const std::bad_alloc&) {
      ok = false;
      why = std::string("\"") + path + "\": not enough memory for the shape";
      data = shapeFileData();
    }
  }
  if (format == shapeFormat::ply && (data.plyProperties || data.plyVertices))
    std::printf("%i vertices, %i facets, %i properties\n", data.plyVertices, data.plyFaces,
                data.plyProperties);
  if (!ok) {
    std::printf("        # cannot load the shape: %s\n", why.c_str());
    std::fflush(stdout);
    if (error) *error = why;
    return s;
  }
  const int nv = (int)data.vertices.size();
  const int nf = (int)(data.triangles.size() / 3);
  const int* tri = data.triangles.data();
  s.nbVertices = nv;
  s.nbFacets = nf;
  s.hasVertexColor = data.colours.empty() ? 0 : 1;

  // Every allocation from here on is checked: malloc's null above, and
  // std::bad_alloc of the working arrays below, either one a message.
  facet* block = nullptr;
  try {
    // Arrays, checked in the order the messages are listed.
    s.vertexArray = allocate<vect>((size_t)nv);
    s.vnormArray = allocate<vect>((size_t)nv);
    s.vcolArray = allocate<vect>((size_t)nv);
    s.facetVertexArray = allocate<vect>((size_t)nf);
    s.normArray = allocate<vect>((size_t)nf);
    s.facetArray = allocate<facet*>((size_t)nf);
    block = s.facetArray && nf ? allocate<facet>((size_t)nf) : nullptr;
    {
      const struct {
        const void* array;
        const char* message;
      } checks[] = {{s.vertexArray, "        # failed to allocate shape.vertexArray\n"},
                    {s.vnormArray, "        # failed to allocate shape.vnormArray\n"},
                    {s.vcolArray, "        # failed to allocate vcolArray\n"},
                    {s.facetArray, "        # failed to allocate shape.facetArray\n"},
                    {s.facetVertexArray, "        # failed to allocate shape.facetVertexArray\n"},
                    {s.normArray, "        # failed to allocate shape.normArray\n"}};
      bool missing = false;
      for (const auto& c : checks)
        if (!c.array) {
          std::printf("%s", c.message);
          missing = true;
        }
      if (nf && s.facetArray && !block) {
        std::printf("        # failed to allocate the facet records\n");
        missing = true;
      }
      if (missing) {
        releaseArrays(&s, block);
        if (error) *error = std::string("\"") + path + "\": not enough memory for the shape";
        return s;
      }
    }

    // Vertex pass: positions, colours, extents and distances.
    std::printf("        Reading %i vertices\n", nv);
    std::memcpy(s.vertexArray, data.vertices.data(), sizeof(vect) * (size_t)nv);
    if (s.hasVertexColor)
      std::memcpy(s.vcolArray, data.colours.data(), sizeof(vect) * (size_t)nv);
    else
      std::memset(s.vcolArray, 0, sizeof(vect) * (size_t)nv);
    std::vector<vect>().swap(data.vertices);
    std::vector<vect>().swap(data.colours);
    {
      const size_t piece = 1 << 16;
      struct extent {
        float minX, maxX, minY, maxY, minZ, maxZ, minE, maxE;
      };
      std::vector<extent> parts(pieceCount((size_t)nv, piece));
      parallelPieces((size_t)nv, piece, [&](size_t p, size_t b, size_t e) {
        const vect* v = s.vertexArray;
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
        s.minX = x.minX, s.maxX = x.maxX, s.minY = x.minY, s.maxY = x.maxY;
        s.minZ = x.minZ, s.maxZ = x.maxZ;
        s.minElevation = x.minE, s.maxElevation = x.maxE;
      }
    }
    s.boundingRadius = s.maxElevation;
    std::printf("        max distance: %.3f km\n", s.boundingRadius);
    s.meanRadius = ((s.maxY - s.minY) + (s.maxX - s.minX) + (s.maxZ - s.minZ)) / 6;

    // Facet pass: centres, normals, areas, total area and volume.
    std::printf("        Reading %i facets\n", nf);
    std::vector<float> area((size_t)nf);
    {
      const size_t piece = 1 << 15;
      std::vector<facetSums> sums(pieceCount((size_t)nf, piece));
      parallelPieces((size_t)nf, piece, [&](size_t p, size_t b, size_t e) {
        const vect* v = s.vertexArray;
        facetSums sum;
        for (size_t i = b; i < e; i++) {
          vect p0 = v[tri[3 * i]], p1 = v[tri[3 * i + 1]], p2 = v[tri[3 * i + 2]];
          vect c = vectAdd(vectAdd(p0, p1), p2);
          s.facetVertexArray[i] = vect{c.x / 3, c.y / 3, c.z / 3};
          vect n = cross(vectSubtract(p1, p0), vectSubtract(p2, p0));
          float length = norm(n);
          // A degenerate facet has no direction: a zero normal, not NaN.
          s.normArray[i] = (length > 0 && std::isfinite(length)) ? normalize(n) : vect{0, 0, 0};
          float ea = norm(vectSubtract(p1, p0)), eb = norm(vectSubtract(p2, p0));
          float ec = norm(vectSubtract(p2, p1));
          float half = (ea + eb + ec) * 0.5f;
          float product = (half - ea) * half * (half - eb) * (half - ec);
          area[i] = product > 0 ? std::sqrt(product) : 0.0f;
          sum.area += area[i];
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
      s.totalArea = (float)totalArea;
      s.totalVolume = (float)std::fabs(totalVolume);
    }

    // Vertex normals: the facet normals around each vertex, added in facet order.
    vertexFacets around;
    buildVertexFacets(tri, nf, nv, &around);
    parallelPieces((size_t)nv, 1 << 16, [&](size_t, size_t b, size_t e) {
      for (size_t i = b; i < e; i++) {
        vect n = {0, 0, 0};
        for (int k = around.offsets[i]; k < around.offsets[i + 1]; k++)
          n = vectAdd(n, s.normArray[(size_t)around.facets[(size_t)k]]);
        float length = norm(n);
        s.vnormArray[i] = (length > 0 && std::isfinite(length)) ? normalize(n) : vect{0, 0, 0};
      }
    });

    s.minGrav = 100.0f;
    s.maxGrav = 0;
    s.minSlope = 360.0f;
    s.maxSlope = 0;
    s.maxObsCount = 0;

    // Neighbours and roughness.
    std::printf("        Calculating neighbours\n");
    std::vector<int> neighbours((size_t)nf * 3);
    std::vector<float> roughness((size_t)nf);
    facetNeighbours(tri, nf, around, neighbours.data());
    facetRoughness(s.normArray, neighbours.data(), nf, roughness.data(), &s.minRoughness,
                   &s.maxRoughness);
    std::printf("        - min roughness: %f\n", s.minRoughness);
    std::printf("        - max roughness: %f\n", s.maxRoughness);

    // Facet records, in one block.
    const vect* colour = s.hasVertexColor ? s.vcolArray : nullptr;
    parallelPieces((size_t)nf, 1 << 14, [&](size_t, size_t b, size_t e) {
      for (size_t i = b; i < e; i++) {
        facet* f = new (block + i) facet();
        s.facetArray[i] = f;
        for (int k = 0; k < 3; k++) {
          f->vertexIndices[k] = tri[3 * i + k];
          f->neighbours[k] = neighbours[3 * i + k];
        }
        f->facetArea = area[i];
        f->roughness = roughness[i];
        if (colour) {
          vect c = vectAdd(vectAdd(colour[tri[3 * i]], colour[tri[3 * i + 1]]), colour[tri[3 * i + 2]]);
          f->hasData = 1;
          f->dataColor = f->displayColor = vect{c.x / 3, c.y / 3, c.z / 3};
        }
      }
    });

  } catch (const std::bad_alloc&) {
    releaseArrays(&s, block);
    std::printf("        # not enough memory for the shape\n");
    std::fflush(stdout);
    if (error) *error = std::string("\"") + path + "\": not enough memory for the shape";
    return s;
  }

  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("        Shape loaded in %.2f s.\n", seconds);
  std::fflush(stdout);
  ++_shapeGeneration;
  return s;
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
