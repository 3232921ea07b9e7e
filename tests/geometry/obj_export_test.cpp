/*
 * Tests exportTexturedShape, which writes a loaded shape as a Wavefront .obj file and, when image
 * names are given, a .mtl material file beside it. Each test builds a Fixture: a cube written as a
 * .shape file in a fresh temporary folder, loaded with the project's loader, with the process
 * moved into that folder because the export writes relative to the working directory. Tests then
 * mark facets textured with Fixture::texture, export, and either compare the written text exactly,
 * read it back with the project's loader and tinyobjloader, or check that bad arguments write
 * nothing.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "geometry/obj_export.h"
#include "shape_files.h"
#include "shape_test_support.h"
#include "support/temp_dir.h"

#ifdef MT_HAVE_TINYOBJLOADER
#include <tiny_obj_loader.h>
#endif

using mt_test::readWholeFile;
using mt_test::tempDir;

namespace {

// A cube of 8 vertices and 12 facets, written and loaded as a shape file.
shape_files::mesh cube() {
  shape_files::mesh m;
  // Bit 0 of i picks x, bit 1 picks y and bit 2 picks z, so vertex 5 (binary 101) is (1, -1, 1).
  for (int i = 0; i < 8; ++i)
    m.vertices.push_back(vectDefine(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f));
  // Twelve index triples, two for each cube face, 0-based into the eight vertices.
  m.triangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  return m;
}

struct Fixture {
  // Declared first, so the folder exists before the constructor writes the cube into it.
  tempDir dir{"objexport"};
  shape_test::loaded shape;
  std::string cwd;
  Fixture() {
    shape_files::writeShape(dir / "cube.shape", cube());
    // The loaded shape is what every export call receives.
    shape_test::load(dir / "cube.shape", &shape);
    // getcwd with a null buffer allocates the result, so it is freed once copied into cwd.
    char* c = getcwd(nullptr, 0);
    cwd = c;
    free(c);
    EXPECT_EQ(chdir(dir.path().c_str()), 0);  // the files go to the working directory
  }
  // The destructor body runs before the members are destroyed, so the working directory is
  // restored before dir goes away.
  ~Fixture() { EXPECT_EQ(chdir(cwd.c_str()), 0); }
  facet* f(int i) { return shape.shape.facetArray[i]; }
  // Corner k gets u + 0.125 k and the same v; for example u = 0.25 gives 0.25, 0.375 and 0.5.
  void texture(int i, int image, float u, float v) {
    f(i)->isTextured = true;
    f(i)->textureIndex = image;
    for (int k = 0; k < 3; ++k) {
      f(i)->texCoords[k][0] = u + 0.125f * (float)k;
      f(i)->texCoords[k][1] = v;
    }
  }
};

// The cube's vertices as the export prints them, six decimals each, in the cube's own order.
std::string vertexLines() {
  std::string s;
  for (int i = 0; i < 8; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "v %s %s %s\n", i & 1 ? "1.000000" : "-1.000000",
                  i & 2 ? "1.000000" : "-1.000000", i & 4 ? "1.000000" : "-1.000000");
    s += line;
  }
  return s;
}

// An untextured face line: the facet's three vertex indices made 1-based, with no texture part.
std::string faceLine(const shapeModel& s, int f) {
  const int* v = s.facetArray[f]->vertexIndices;
  return "f " + std::to_string(v[0] + 1) + " " + std::to_string(v[1] + 1) + " " + std::to_string(v[2] + 1) + "\n";
}

// The material block every expected .mtl file starts with, used by the untextured faces.
const char* kDefaultMaterial = "newmtl default\nKa 1.0 1.0 1.0\nKd 1.0 1.0 1.0\nKs 0.0 0.0 0.0\n\n";

}  // namespace

TEST(ObjExport, WithoutImagesOnlyTheObjectFile) {
  Fixture fx;
  ASSERT_TRUE(isShapeLoaded(fx.shape.shape));
  fx.texture(2, 0, 0.5f, 0.5f);  // a texture flag without any image: still written once, untextured
  ASSERT_EQ(exportTexturedShape(fx.shape.shape, "plain", 0, nullptr), 1);
  std::string expected = vertexLines() + "o non_textured\nusemtl default\n";
  for (int f = 0; f < 12; ++f) expected += faceLine(fx.shape.shape, f);
  EXPECT_EQ(readWholeFile(fx.dir / "plain.obj"), expected);
  // Without image names no material file may be created.
  EXPECT_NE(access((fx.dir / "plain.mtl").c_str(), F_OK), 0);
}

TEST(ObjExport, TwoImagesNumberTheTextureCoordinatesThroughTheFile) {
  Fixture fx;
  fx.texture(3, 1, 0.0f, 0.25f);
  fx.texture(7, 1, 0.5f, 0.5f);
  fx.texture(5, 0, 0.25f, 0.25f);
  fx.texture(9, 4, 0.0f, 0.0f);  // image number out of range: written untextured
  const char* names[] = {"img/first.png", "second.jpg"};
  ASSERT_EQ(exportTexturedShape(fx.shape.shape, "model", 2, names), 1);

  // Materials follow image order, texture_i naming image i; a name given without a directory base
  // is written as given.
  EXPECT_EQ(readWholeFile(fx.dir / "model.mtl"),
            std::string(kDefaultMaterial) +
                "newmtl texture_0\nKa 1.0 1.0 1.0\nKd 1.0 1.0 1.0\nKs 0.0 0.0 0.0\nmap_Kd img/first.png\n\n"
                "newmtl texture_1\nKa 1.0 1.0 1.0\nKd 1.0 1.0 1.0\nKs 0.0 0.0 0.0\nmap_Kd second.jpg\n\n");

  const shapeModel& s = fx.shape.shape;
  // The 1-based vertex number of corner k of facet f, for the textured face lines.
  auto tex = [&](int f, int k) {
    const int* v = s.facetArray[f]->vertexIndices;
    return std::to_string(v[k] + 1);
  };
  std::string expected = "mtllib model.mtl\n" + vertexLines();
  // Facet 5 (image 0): u 0.25, 0.375, 0.5 and v 0.25 written as 0.75.
  expected += "vt 0.250000 0.750000\nvt 0.375000 0.750000\nvt 0.500000 0.750000\n";
  // Textured facets are grouped by image in image order, and by facet order within an image, so
  // the texture coordinates are numbered 1 to 9 across the whole file.
  expected += "vt 0.000000 0.750000\nvt 0.125000 0.750000\nvt 0.250000 0.750000\n";  // facet 3
  expected += "vt 0.500000 0.500000\nvt 0.625000 0.500000\nvt 0.750000 0.500000\n";  // facet 7
  expected += "o mesh0\nusemtl texture_0\n";
  expected += "f " + tex(5, 0) + "/1 " + tex(5, 1) + "/2 " + tex(5, 2) + "/3\n";
  expected += "o mesh1\nusemtl texture_1\n";
  expected += "f " + tex(3, 0) + "/4 " + tex(3, 1) + "/5 " + tex(3, 2) + "/6\n";
  expected += "f " + tex(7, 0) + "/7 " + tex(7, 1) + "/8 " + tex(7, 2) + "/9\n";
  expected += "o non_textured\nusemtl default\n";
  // Facet 9, whose image number is out of range, is written among the untextured faces.
  for (int f = 0; f < 12; ++f)
    if (f != 3 && f != 5 && f != 7) expected += faceLine(s, f);
  EXPECT_EQ(readWholeFile(fx.dir / "model.obj"), expected);
}

TEST(ObjExport, ReadsBackWithTheSameFacets) {
  Fixture fx;
  fx.texture(0, 0, 0.1f, 0.2f);
  fx.texture(11, 0, 0.3f, 0.4f);
  fx.texture(6, 1, 0.5f, 0.6f);
  const char* names[] = {"a.png", "b.png"};
  ASSERT_EQ(exportTexturedShape(fx.shape.shape, "back", 2, names), 1);

  // The project's own reader: the same vertices and the same facets (the
  // textured ones come first in the file).
  shape_test::loaded again;
  // The project's loader reads the exported .obj back.
  shape_test::load(fx.dir / "back.obj", &again);
  ASSERT_TRUE(isShapeLoaded(again.shape)) << again.error;
  ASSERT_EQ(again.shape.nbVertices, 8);
  ASSERT_EQ(again.shape.nbFacets, 12);
  // Facets are compared as sorted triples, since the export reorders them.
  auto facets = [](const shapeModel& s) {
    std::vector<std::array<int, 3>> out;
    for (int f = 0; f < s.nbFacets; ++f) {
      const int* v = s.facetArray[f]->vertexIndices;
      out.push_back({v[0], v[1], v[2]});
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(facets(again.shape), facets(fx.shape.shape));
  // Vertices, unlike facets, are expected to keep their order.
  for (int v = 0; v < 8; ++v) EXPECT_TRUE(vectEqual(again.shape.vertexArray[v], fx.shape.shape.vertexArray[v]));

#ifdef MT_HAVE_TINYOBJLOADER
  // A reader of the format: materials, texture coordinates and meshes.
  tinyobj::attrib_t attrib;
  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> materials;
  std::string warn, err;
  ASSERT_TRUE(tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, (fx.dir / "back.obj").c_str(),
                               (fx.dir.path() + "/").c_str(), false))
      << err;
  // LoadObj was called with triangulation off, so faces are read as written, and it must report no
  // error text.
  EXPECT_EQ(err, "");
  ASSERT_EQ(materials.size(), 3u);
  EXPECT_EQ(materials[0].name, "default");
  EXPECT_EQ(materials[1].name, "texture_0");
  EXPECT_EQ(materials[1].diffuse_texname, "a.png");
  EXPECT_EQ(materials[2].diffuse_texname, "b.png");
  // 8 vertices x 3 coordinates.
  EXPECT_EQ(attrib.vertices.size(), 24u);
  ASSERT_EQ(attrib.texcoords.size(), 18u);  // 3 textured facets x 3 corners x (u, v)
  EXPECT_FLOAT_EQ(attrib.texcoords[0], 0.1f);
  // A v of 0.2 comes back as 0.8: the export writes 1 - v.
  EXPECT_FLOAT_EQ(attrib.texcoords[1], 0.8f);
  ASSERT_EQ(shapes.size(), 3u);
  EXPECT_EQ(shapes[0].name, "mesh0");
  EXPECT_EQ(shapes[0].mesh.indices.size(), 6u);
  // Material ids index the materials list, so 1 is texture_0 and 0 is default.
  EXPECT_EQ(shapes[0].mesh.material_ids, std::vector<int>({1, 1}));
  EXPECT_EQ(shapes[1].name, "mesh1");
  EXPECT_EQ(shapes[1].mesh.material_ids, std::vector<int>({2}));
  EXPECT_EQ(shapes[2].name, "non_textured");
  // Nine untextured facets x 3 corners.
  EXPECT_EQ(shapes[2].mesh.indices.size(), 27u);
  EXPECT_EQ(shapes[2].mesh.material_ids, std::vector<int>(9, 0));
  // Facet 6, the only image 1 facet, owns coordinates 7 to 9 in the file, which is 0-based index
  // 6.
  EXPECT_EQ(shapes[1].mesh.indices[0].texcoord_index, 6);
#else
  // A forced failure, so this test cannot pass in a build without the library.
  GTEST_FAIL() << "tinyobjloader (libtinyobjloader-dev) is not installed";
#endif
}

TEST(ObjExport, BaseNameWithADirectoryNamesFilesFromTheObjectFile) {
  Fixture fx;
  ASSERT_TRUE(fx.dir.makeDir("out"));
  fx.texture(1, 0, 0.5f, 0.5f);
  const char* names[] = {"pics/one.png", "/data/two.png"};
  ASSERT_EQ(exportTexturedShape(fx.shape.shape, "out/model", 2, names), 1);
  std::string obj = readWholeFile(fx.dir / "out/model.obj");
  // The .mtl sits beside the .obj, so the mtllib line gives only its file name.
  EXPECT_EQ(obj.substr(0, obj.find('\n') + 1), "mtllib model.mtl\n");
  std::string mtl = readWholeFile(fx.dir / "out/model.mtl");
  char* cwd = getcwd(nullptr, 0);
  // A relative image name is written with the working directory before it, while an absolute one
  // stays as given.
  EXPECT_NE(mtl.find("map_Kd " + std::string(cwd) + "/pics/one.png\n"), std::string::npos) << mtl;
  free(cwd);
  EXPECT_NE(mtl.find("map_Kd /data/two.png\n"), std::string::npos) << mtl;
}

TEST(ObjExport, FailuresAreReportedAndWriteNothing) {
  Fixture fx;
  const char* names[] = {"a.png"};
  struct Case { const char* base; int count; const char* const* names; } cases[] = {
      {"missing_dir/model", 1, names},  // cannot be created
      {"missing_dir/model", 0, nullptr},
      {"", 1, names},                   // a cancelled file choice
      {nullptr, 1, names},
      {"model", -1, names},
      {"model", 1, nullptr},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(exportTexturedShape(fx.shape.shape, c.base, c.count, c.names), 0) << (c.base ? c.base : "null");
    std::string out = testing::internal::GetCapturedStdout();
    // Only the unwritable folder has a fixed message: the .mtl is opened first when there are
    // images, the .obj when there are none.
    if (c.base && std::string(c.base) == "missing_dir/model") {
      EXPECT_EQ(out, std::string("Error: cannot write missing_dir/model.") + (c.count ? "mtl" : "obj") +
                         ": No such file or directory\n");
    }
  }
  // None of the refused calls left a file behind, including one named only by its extension from
  // the empty base.
  EXPECT_NE(access((fx.dir / "model.obj").c_str(), F_OK), 0);
  EXPECT_NE(access((fx.dir / "model.mtl").c_str(), F_OK), 0);
  EXPECT_NE(access((fx.dir / ".obj").c_str(), F_OK), 0);
  // A full device: the short write is found at the close.
  if (access("/dev/full", W_OK) == 0) {
    testing::internal::CaptureStdout();
    // Only the return value is checked here; the captured output is discarded.
    EXPECT_EQ(exportTexturedShape(fx.shape.shape, "/dev/full/x", 0, nullptr), 0);
    testing::internal::GetCapturedStdout();
  }
}
