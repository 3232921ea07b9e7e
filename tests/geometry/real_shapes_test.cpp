// The real shape models of tests/data/shapes, read in place.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/shapes.h"
#include "shape_files.h"
#include "shape_test_support.h"
#include "support/paths.h"

using namespace shape_test;

namespace {

struct realShape {
  const char* file;
  int facets, vertices;
};

// Expected facet and vertex counts for each file under tests/data/shapes.
const realShape kRealShapes[] = {
    {"itokawa_8.obj", 768, 386},   {"itokawa_16.obj", 3072, 1538}, {"itokawa_32.obj", 12288, 6146},
    {"psyche.obj", 2292, 1148},    {"bennu.obj", 2692, 1348},      {"eros_64.obj", 49152, 25350},
    {"67P_lowres.obj", 62908, 31456}, {"hermione_damit.shape", 2040, 1022},
};

// Copies the vertices and flattens each facet's three vertex indices into triangles, the 0-based
// form the shape_files writers take.
shape_files::mesh meshOf(const shapeModel& s) {
  shape_files::mesh m;
  m.vertices.assign(s.vertexArray, s.vertexArray + s.nbVertices);
  for (int i = 0; i < s.nbFacets; i++)
    for (int k = 0; k < 3; k++) m.triangles.push_back(s.facetArray[i]->vertexIndices[k]);
  return m;
}

TEST(RealShapes, LoadAndConvert) {
  for (const realShape& r : kRealShapes) {
    // Names the file in every failure message of this iteration.
    SCOPED_TRACE(r.file);
    loaded l;
    load(mt_test::dataPath(std::string("shapes/") + r.file), &l);
    const shapeModel& s = l.shape;
    // ASSERT leaves the whole test, so files after a failed load go unchecked.
    ASSERT_TRUE(isShapeLoaded(s)) << l.error;
    EXPECT_STREQ(s.shapeName, r.file);
    EXPECT_EQ(s.nbFacets, r.facets);
    EXPECT_EQ(s.nbVertices, r.vertices);
    EXPECT_GT(s.totalVolume, 0);
    EXPECT_GT(s.totalArea, 0);
    EXPECT_LT(s.minRoughness, s.maxRoughness);
    int missing = 0, outOfRange = 0;
    for (int i = 0; i < s.nbFacets; i++) {
      const facet* f = s.facetArray[i];
      for (int k = 0; k < 3; k++) {
        // Each comparison adds 0 or 1, counting bad corners one by one.
        outOfRange += f->vertexIndices[k] < 0 || f->vertexIndices[k] >= s.nbVertices;
        // A negative neighbour marks an edge with no facet across it.
        missing += f->neighbours[k] < 0;
      }
    }
    EXPECT_EQ(outOfRange, 0);
    EXPECT_EQ(missing, 0);  // closed meshes

    // Written in every other format, the model loads back alike.
    shape_files::mesh m = meshOf(s);
    // Plain function pointers; the lambdas also fix each writer's extra arguments, such as the ver
    // flag of writeShape.
    const struct {
      const char* ext;
      void (*write)(const std::string&, const shape_files::mesh&);
    } writers[] = {
        {".shape", [](const std::string& p, const shape_files::mesh& x) { shape_files::writeShape(p, x); }},
        {".ver", [](const std::string& p, const shape_files::mesh& x) { shape_files::writeShape(p, x, true); }},
        {".shb", [](const std::string& p, const shape_files::mesh& x) { shape_files::writeShb(p, x); }},
        {".ply", [](const std::string& p, const shape_files::mesh& x) { shape_files::writePly(p, x); }},
        {".obj", [](const std::string& p, const shape_files::mesh& x) { shape_files::writeObj(p, x); }},
    };
    for (const auto& w : writers) {
      SCOPED_TRACE(w.ext);
      std::string path = tempPath(std::string("copy") + w.ext);
      w.write(path, m);
      loaded c;
      load(path, &c);
      ASSERT_TRUE(isShapeLoaded(c.shape)) << c.error;
      EXPECT_EQ(c.shape.nbFacets, s.nbFacets);
      EXPECT_EQ(c.shape.nbVertices, s.nbVertices);
      // EXPECT_FLOAT_EQ accepts a difference of up to four units in the last place.
      EXPECT_FLOAT_EQ(c.shape.totalArea, s.totalArea);
      EXPECT_FLOAT_EQ(c.shape.totalVolume, s.totalVolume);
      // One neighbour of the last facet, a spot check that the copy's neighbours match the
      // original's.
      EXPECT_EQ(c.shape.facetArray[s.nbFacets - 1]->neighbours[2], s.facetArray[s.nbFacets - 1]->neighbours[2]);
      // Each copy is removed before the next format is written.
      std::remove(path.c_str());
    }
  }
}

}  // namespace
