// The five shape file readers used by loadShape. Each one turns a file into
// plain arrays (vertices, optional vertex colours, triangles as 0-based
// vertex index triples) and validates everything it reads: counts against the
// data, every index against the vertex count, every number for being a finite
// float. A reader never reads past its buffer; on bad input it returns false
// with a message that names the file and, for text, the line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "geometry/vectors.h"

enum class shapeFormat { shape, shb, ver, ply, obj };

struct shapeFileData {
  std::vector<vect> vertices;
  std::vector<vect> colours;  // one per vertex when the file gives colours, else empty
  std::vector<int> triangles;  // 3 per facet, 0-based, each in [0, vertices.size())
  // PLY only: counts and property lines of the header, for the trace line.
  int plyVertices = 0, plyFaces = 0, plyProperties = 0;
};

// The format named by the extension of path (text from its last '.',
// case-sensitive); false when it is none of ".shape", ".shp", ".shb", ".ver",
// ".ply", ".obj".
bool shapeFormatOf(const char* path, shapeFormat* format);

// Parses a file's content (size bytes, buffer[size] must be a NUL; the file
// is read by readRegularFile of geometry/helpers.h). name is used in
// messages. A shape needs at least one facet: a file with none is refused.
bool parseShapeText(const char* name, const char* buffer, size_t size, bool verFormat,
                    shapeFileData* out, std::string* error);
bool parseShapeBinary(const char* name, const char* buffer, size_t size, shapeFileData* out,
                      std::string* error);
bool parsePly(const char* name, const char* buffer, size_t size, shapeFileData* out,
              std::string* error);
bool parseObj(const char* name, const char* buffer, size_t size, shapeFileData* out,
              std::string* error);
