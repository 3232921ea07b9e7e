// Damaged shape files: bytes changed, removed or cut off at random (with a
// fixed seed). Whatever the damage, loadShape either refuses the file with a
// message or returns a shape whose every index is in range.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "geometry/shapes.h"
#include "shape_files.h"
#include "shape_test_support.h"

using namespace shape_test;

namespace {

std::string readAll(const std::string& path) {
  std::string s;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return s;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

TEST(ShapeReadersFuzz, DamagedFilesNeverCrash) {
  shape_files::mesh m = shape_files::geodesicSphere(2, 1, 0.1f);
  m.colours.assign(m.vertices.size(), vect{0.2f, 0.4f, 0.6f});
  const char* exts[] = {".shape", ".ver", ".shb", ".ply", ".obj", "_ascii.ply"};
  std::mt19937 rng(12345);
  int refused = 0, accepted = 0;
  for (const char* ext : exts) {
    std::string original = tempPath(std::string("fuzz_original") + ext);
    std::string e = ext;
    if (e == ".shape") shape_files::writeShape(original, m);
    if (e == ".ver") shape_files::writeShape(original, m, true);
    if (e == ".shb") shape_files::writeShb(original, m);
    if (e == ".ply") shape_files::writePly(original, m);
    if (e == "_ascii.ply") shape_files::writePly(original, m, shape_files::plyEncoding::ascii);
    if (e == ".obj") shape_files::writeObj(original, m);
    const std::string good = readAll(original);
    ASSERT_FALSE(good.empty());
    std::string path = tempPath(std::string("fuzz") + (e == "_ascii.ply" ? ".ply" : ext));
    for (int round = 0; round < 60; round++) {
      std::string bad = good;
      int kind = round % 4;
      size_t at = rng() % bad.size();
      if (kind == 0) {  // cut off
        bad.resize(at);
      } else if (kind == 1) {  // a few bytes changed
        for (int k = 0; k < 1 + (int)(rng() % 4); k++) bad[rng() % bad.size()] = (char)(rng() % 256);
      } else if (kind == 2) {  // a stretch removed
        bad.erase(at, rng() % 64);
      } else {  // digits changed (counts and indices)
        for (int k = 0; k < 3; k++) {
          size_t p = rng() % bad.size();
          if (bad[p] >= '0' && bad[p] <= '9') bad[p] = (char)('0' + rng() % 10);
          else bad[p] = (char)(rng() % 256);
        }
      }
      shape_files::writeText(path, bad);
      loaded l;
      load(path, &l);
      if (!isShapeLoaded(l.shape)) {
        refused++;
        EXPECT_FALSE(l.error.empty());
        continue;
      }
      accepted++;
      const shapeModel& s = l.shape;
      for (int i = 0; i < s.nbFacets; i++)
        for (int k = 0; k < 3; k++) {
          ASSERT_GE(s.facetArray[i]->vertexIndices[k], 0);
          ASSERT_LT(s.facetArray[i]->vertexIndices[k], s.nbVertices);
          ASSERT_LT(s.facetArray[i]->neighbours[k], s.nbFacets);
        }
    }
    std::remove(path.c_str());
    std::remove(original.c_str());
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(accepted, 0);
}

}  // namespace
