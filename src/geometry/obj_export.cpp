// Textured OBJ/MTL export; see obj_export.h.
#include "geometry/obj_export.h"

#include <unistd.h>

#include "geometry/atomic_file.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Position of the file-name part of path (after the last '/' or '\').
size_t fileNamePart(const std::string& path) {
  // For "out/model" the last '/' is at index 3, giving 4. A plain "model" gives 0, which the
  // caller reads as no directory part.
  size_t p = path.find_last_of("/\\");
  return p == std::string::npos ? 0 : p + 1;
}

std::string workingDirectory() {
  std::vector<char> buf(4096);
  // Every failure, whatever its cause, doubles the buffer, so there are at most ten calls (4096
  // bytes up to 2 MiB) before falling back to ".".
  while (!getcwd(buf.data(), buf.size())) {
    if (buf.size() > (1u << 20)) return ".";
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

}  // namespace

int exportTexturedShape(shapeModel shape, const char* baseName, int imageCount,
                        const char* const* imageNames) {
  if (!baseName || !*baseName || imageCount < 0 || (imageCount > 0 && !imageNames)) return 0;
  if (shape.nbVertices < 0 || shape.nbFacets < 0 ||
      (shape.nbVertices > 0 && !shape.vertexArray) || (shape.nbFacets > 0 && !shape.facetArray))
    return 0;

  const std::string base = baseName;
  const bool hasDirectory = fileNamePart(base) > 0;
  const std::string mtlPath = base + ".mtl";
  const std::string objPath = base + ".obj";

  // Image of each facet, -1 for the untextured mesh; facets per image.
  std::vector<int> image((size_t)shape.nbFacets);
  std::vector<std::vector<int>> byImage((size_t)imageCount);
  for (int f = 0; f < shape.nbFacets; ++f) {
    const facet* fc = shape.facetArray[f];
    int i = fc->isTextured && fc->textureIndex >= 0 && fc->textureIndex < imageCount ? fc->textureIndex : -1;
    image[(size_t)f] = i;
    // byImage lists each image's facets in increasing order. Both the vt lines and the f lines
    // below follow that order, which lets the vt numbers be counted instead of stored.
    if (i >= 0) byImage[(size_t)i].push_back(f);
  }

  // ---- Materials file ----
  if (imageCount > 0) {
    AtomicFile mtl(mtlPath);
    FILE* m = mtl.file();
    if (!m) return commitOrReport(mtl);
    std::fprintf(m, "newmtl default\nKa 1.0 1.0 1.0\nKd 1.0 1.0 1.0\nKs 0.0 0.0 0.0\n\n");
    std::string cwd = hasDirectory ? workingDirectory() : "";
    for (int i = 0; i < imageCount; ++i) {
      const char* name = imageNames[i] ? imageNames[i] : "";
      std::string mapped = name;
      // With the working directory /work, the image "img/a.png" becomes "/work/img/a.png". An
      // empty name stays empty.
      if (hasDirectory && name[0] != '/' && name[0] != '\\' && name[0] != 0) mapped = cwd + "/" + name;
      std::fprintf(m, "newmtl texture_%i\nKa 1.0 1.0 1.0\nKd 1.0 1.0 1.0\nKs 0.0 0.0 0.0\nmap_Kd %s\n\n",
                   i, mapped.c_str());
    }
    if (!commitOrReport(mtl)) return 0;
  }

  // ---- Object file ----
  AtomicFile obj(objPath);
  FILE* o = obj.file();
  if (!o) return commitOrReport(obj);
  if (imageCount > 0)
    std::fprintf(o, "mtllib %s\n", hasDirectory ? mtlPath.c_str() + fileNamePart(mtlPath) : mtlPath.c_str());
  for (int v = 0; v < shape.nbVertices; ++v) {
    const vect& p = shape.vertexArray[v];
    std::fprintf(o, "v %f %f %f\n", (double)p.x, (double)p.y, (double)p.z);
  }
  if (imageCount > 0) {
    for (int i = 0; i < imageCount; ++i) {
      for (int f : byImage[(size_t)i]) {
        const facet* fc = shape.facetArray[f];
        for (int k = 0; k < 3; ++k)
          std::fprintf(o, "vt %f %f\n", (double)fc->texCoords[k][0], 1.0 - (double)fc->texCoords[k][1]);
      }
    }
    long long vt = 1;  // texture-coordinate numbers run through the whole file
    for (int j = 0; j < imageCount; ++j) {
      std::fprintf(o, "o mesh%i\nusemtl texture_%i\n", j, j);
      for (int f : byImage[(size_t)j]) {
        const int* vi = shape.facetArray[f]->vertexIndices;
        // OBJ numbers from 1. The first textured facet uses vt 1, 2 and 3, the next one 4, 5 and
        // 6, matching the three vt lines written per facet in the same order.
        std::fprintf(o, "f %i/%lld %i/%lld %i/%lld\n", vi[0] + 1, vt, vi[1] + 1, vt + 1, vi[2] + 1, vt + 2);
        vt += 3;
      }
    }
  }
  // This group is written even when it gets no facets, for example when every facet is textured.
  std::fprintf(o, "o non_textured\nusemtl default\n");
  for (int f = 0; f < shape.nbFacets; ++f) {
    if (image[(size_t)f] >= 0) continue;
    const int* vi = shape.facetArray[f]->vertexIndices;
    std::fprintf(o, "f %i %i %i\n", vi[0] + 1, vi[1] + 1, vi[2] + 1);
  }
  // The object file is committed only after the materials file it names.
  return commitOrReport(obj) ? 1 : 0;
}
