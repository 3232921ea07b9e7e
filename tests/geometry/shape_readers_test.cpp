/*
 * Checks that load reads every supported shape format into the same shapeModel and refuses bad
 * files with a message that names them. Each test writes a mesh through a shape_files writer, or
 * builds raw text and bytes itself, at a temporary path. It then calls load into a loaded record,
 * checks l.shape, l.error and l.output, and removes the file. The regular tetrahedron, whose four
 * vertices sit on alternate corners of the cube from -1 to 1, is the common fixture, so most
 * expected numbers are worked out from it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/shapes.h"
#include "shape_files.h"
#include "shape_test_support.h"

using namespace shape_test;
using shape_files::mesh;

namespace {

// Pairs a file name, whose extension picks the reader, with a writer for that format; the
// captureless lambdas below convert to this function pointer.
struct formatCase {
  const char* file;
  void (*write)(const std::string&, const mesh&);
};

// .shape and .shp share one writer, .ver is writeShape with its flag set, and the four PLY entries
// cover little-endian binary, ASCII, big-endian binary and CRLF line ends.
const formatCase kFormats[] = {
    {"tetra.shape", [](const std::string& p, const mesh& m) { shape_files::writeShape(p, m); }},
    {"tetra.shp", [](const std::string& p, const mesh& m) { shape_files::writeShape(p, m); }},
    {"tetra.ver", [](const std::string& p, const mesh& m) { shape_files::writeShape(p, m, true); }},
    {"tetra.shb", [](const std::string& p, const mesh& m) { shape_files::writeShb(p, m); }},
    {"tetra.obj", [](const std::string& p, const mesh& m) { shape_files::writeObj(p, m); }},
    {"tetra.ply", [](const std::string& p, const mesh& m) { shape_files::writePly(p, m); }},
    {"tetra_ascii.ply",
     [](const std::string& p, const mesh& m) { shape_files::writePly(p, m, shape_files::plyEncoding::ascii); }},
    {"tetra_big.ply",
     [](const std::string& p, const mesh& m) { shape_files::writePly(p, m, shape_files::plyEncoding::binaryBig); }},
    {"tetra_crlf.ply",
     [](const std::string& p, const mesh& m) {
       shape_files::writePly(p, m, shape_files::plyEncoding::binaryLittle, "\r\n");
     }},
};

// The regular tetrahedron gives the same record in every format.
TEST(ShapeReaders, TetrahedronInEveryFormat) {
  // Edge length between (1,1,1) and (1,-1,-1) is √8, so each facet's area is √3/4·8 = 2√3 = √12;
  // every vertex lies at distance √3 from the origin.
  const float s3 = std::sqrt(3.0f), s12 = std::sqrt(12.0f);
  for (const formatCase& c : kFormats) {
    SCOPED_TRACE(c.file);
    std::string path = tempPath(c.file);
    c.write(path, shape_files::tetrahedron());
    loaded l;
    load(path, &l);
    const shapeModel& s = l.shape;
    ASSERT_TRUE(isShapeLoaded(s)) << l.error;
    // The shape name is the part of the path after its last '/'.
    EXPECT_STREQ(s.shapeName, path.substr(path.rfind('/') + 1).c_str());
    ASSERT_EQ(s.nbVertices, 4);
    ASSERT_EQ(s.nbFacets, 4);
    // Facet order and winding are kept as written: facet 1 stays (0,3,1) and is not reordered to
    // (0,1,3).
    const int expected[4][3] = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};
    // In a tetrahedron each facet borders the other three, listed here in ascending order.
    const int neighbours[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
    for (int i = 0; i < 4; i++)
      for (int k = 0; k < 3; k++) {
        EXPECT_EQ(s.facetArray[i]->vertexIndices[k], expected[i][k]);
        EXPECT_EQ(s.facetArray[i]->neighbours[k], neighbours[i][k]);
      }
    // The centroid of vertices 0, 1, 2 is ((1+1-1)/3, (1-1+1)/3, (1-1-1)/3) = (1/3, 1/3, -1/3).
    EXPECT_NEAR(s.facetVertexArray[0].x, 1 / 3.0f, 1e-6f);
    EXPECT_NEAR(s.facetVertexArray[0].y, 1 / 3.0f, 1e-6f);
    EXPECT_NEAR(s.facetVertexArray[0].z, -1 / 3.0f, 1e-6f);
    // Facet 0's unit normal is (1,1,-1)/√3, the same direction as its centroid, so the facet faces
    // away from the origin.
    EXPECT_NEAR(s.normArray[0].x, 1 / s3, 1e-6f);
    EXPECT_NEAR(s.normArray[0].y, 1 / s3, 1e-6f);
    EXPECT_NEAR(s.normArray[0].z, -1 / s3, 1e-6f);
    for (int i = 0; i < 4; i++) {
      EXPECT_NEAR(s.facetArray[i]->facetArea, s12, 1e-5f);
      EXPECT_NEAR(s.facetArray[i]->roughness, 109.4712f, 1e-3f);
      EXPECT_EQ(s.facetArray[i]->hasData, 0);
      EXPECT_EQ(s.facetArray[i]->hasOutline, false);
      // Each vertex is at distance √3, so its expected normal is the unit radial direction v/√3.
      vect v = s.vertexArray[i], n = s.vnormArray[i];
      EXPECT_NEAR(n.x, v.x / s3, 1e-6f);
      EXPECT_NEAR(n.y, v.y / s3, 1e-6f);
      EXPECT_NEAR(n.z, v.z / s3, 1e-6f);
    }
    EXPECT_NEAR(s.totalArea, 4 * s12, 1e-5f);
    // The cube of side 2 has volume 8; cutting off four corner tetrahedra of 4/3 each leaves 8 -
    // 16/3 = 8/3.
    EXPECT_NEAR(s.totalVolume, 8 / 3.0f, 1e-6f);
    // All four vertices are at distance √3, so the minimum and maximum elevation coincide.
    EXPECT_NEAR(s.minElevation, s3, 1e-6f);
    EXPECT_NEAR(s.maxElevation, s3, 1e-6f);
    EXPECT_EQ(s.boundingRadius, s.maxElevation);
    EXPECT_EQ(s.minX, -1);
    EXPECT_EQ(s.maxX, 1);
    EXPECT_EQ(s.minZ, -1);
    EXPECT_EQ(s.maxZ, 1);
    EXPECT_EQ(s.meanRadius, 1);
    EXPECT_EQ(s.minRoughness, s.maxRoughness);
    // These values do not come from the geometry; UnknownExtension shows graticuleRes is 30 even
    // when the load is refused.
    EXPECT_EQ(s.graticuleRes, 30.0f);
    EXPECT_EQ(s.minGrav, 100.0f);
    EXPECT_EQ(s.minSlope, 360.0f);
    EXPECT_EQ(s.hasVertexColor, 0);
    EXPECT_EQ(s.graticulePoints, nullptr);
    EXPECT_EQ(s.gravArray, nullptr);
    // The log lines are matched with their eight-space indent and newline, so changing the log
    // text breaks these checks.
    EXPECT_NE(l.output.find("        Reading 4 vertices\n"), std::string::npos);
    EXPECT_NE(l.output.find("        Calculating neighbours\n"), std::string::npos);
    EXPECT_NE(l.output.find("        Shape loaded in "), std::string::npos);
    std::remove(path.c_str());
  }
}

// The kind of separator that comes first in the path is the one used, and the name starts after
// its last occurrence: in "a/b\c.obj" '/' comes first, so the name is "b\c.obj".
TEST(ShapeReaders, NameFromPath) {
  struct {
    const char* path;
    const char* name;
  } cases[] = {{"dir/sub/model.obj", "model.obj"},
               {"D:\\shapes\\model.ply", "model.ply"},
               {"model.shape", "model.shape"},
               {"a\\b/c\\d.obj", "d.obj"},  // first separator '\': the last '\' counts
               {"a/b\\c/d.obj", "d.obj"},
               {"a/b\\c.obj", "b\\c.obj"}};
  for (const auto& c : cases) {
    loaded l;
    // The name is set before the file is opened, so a missing file still yields it.
    load(c.path, &l);  // missing files: the name is still set
    EXPECT_STREQ(l.shape.shapeName, c.name) << c.path;
    EXPECT_FALSE(isShapeLoaded(l.shape));
  }
}

// The extension match is case-sensitive (".OBJ" is refused), a dot in a directory name does not
// count, and ".stl" has no reader.
TEST(ShapeReaders, UnknownExtension) {
  for (const char* path : {"model.OBJ", "model", "dir.d/model", "model.stl"}) {
    loaded l;
    load(path, &l);
    // The whole output is exactly this message, with its leading tab and no trailing newline.
    EXPECT_EQ(l.output,
              "\tInvalid file, extension must be either '.shape', '.shb', '.ver', '.obj', or '.ply'")
        << path;
    EXPECT_FALSE(isShapeLoaded(l.shape));
    EXPECT_EQ(l.shape.graticuleRes, 30.0f);
  }
}

// Files written by hand: each case is a file's content and what it gives.
struct textCase {
  const char* name;
  const char* file;
  std::string content;
  int vertices, facets;
  // Triangles use 0-based indices; only as many are compared as are listed.
  std::vector<int> triangles;  // the expected triangles (first ones)
};

// OBJ vertex lines of the tetrahedron, shared by the cases that vary only their facet lines.
const char* kTetraVertices = "v 1 1 1\nv 1 -1 -1\nv -1 1 -1\nv -1 -1 1\n";

// Negative OBJ indices count back from the vertices read so far: after four vertices "f 1 -1 2"
// gives (0,3,1), and "f -4 -2 -1" gives (0,2,3). Polygons become fans from the first corner, so a
// quad gives 2 facets and a pentagon 3. Leading zeros stay decimal, so "0010" is 10 and "010 09
// 08" gives (9,8,7).
TEST(ShapeReaders, TextVariants) {
  std::string tv = kTetraVertices;
  const textCase cases[] = {
      {"obj skipped lines", "a.obj",
       "# comment\no tetra\nmtllib x.mtl\nv 1 1 1\nvn 0 0 1\nv 1 -1 -1\nvt 0 0\nv -1 1 -1\n"
       "v -1 -1 1\ng group\ns off\nusemtl m\nf 1 2 3\nf 1 4 2\nf 1 3 4\nf 2 4 3\n",
       4, 4, {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2}},
      {"obj slash forms", "b.obj",
       tv + "f 1/1/1 2/2/2 3/3/3\nf 1//4 4//4 2//4\nf 1/7 3/7 4/7\nf 2/1/ 4/1/ 3/1/\n", 4, 4,
       {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2}},
      {"obj negative indices interleaved", "c.obj",
       "v 1 1 1\nv 1 -1 -1\nv -1 1 -1\nf -3 -2 -1\nv -1 -1 1\nf 1 -1 2\nf -4 -2 -1\nf 2 4 3\n", 4, 4,
       {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2}},
      {"obj crlf tabs blanks", "d.obj",
       "v\t1  1\t1\r\nv 1 -1 -1\r\n  v -1 1 -1\r\nv -1 -1 1   \r\nf\t1 2\t 3\r\nf 1 4 2\r\nf 1 3 4\r\nf 2 4 3",
       4, 4, {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2}},
      {"obj quad and pentagon become fans", "e.obj",
       "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv -1 0.5 0\nf 1 2 3 4\nf 1 2 3 4 5\n", 5, 5,
       {0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3, 0, 3, 4}},
      {"shape leading zeros are decimal", "f.shape",
       "0010 2\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n1 1 1\n2 2 2\n3 3 3\n4 4 4\n5 5 5\n6 6 6\n"
       "01 02 03\n010 09 08\n",
       10, 2, {0, 1, 2, 9, 8, 7}},
      {"shape crlf and blank lines", "g.shape",
       "4 4\r\n1 1 1\r\n1 -1 -1\r\n\r\n-1 1 -1\r\n-1 -1 1\r\n1 2 3\r\n1 4 2\r\n1 3 4\r\n2 4 3\r\n\r\n", 4, 4,
       {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2}},
      {"shape exponents", "h.shape", "3 1\n1e0 0 0\n0 1.5E+00 0\n0 0 +2.5e-1\n1 2 3\n", 3, 1, {0, 1, 2}},
      {"ver skips a line before each facet", "i.ver",
       "4 4\n1 1 1\n1 -1 -1\n-1 1 -1\n-1 -1 1\n3\n1 2 3\n3\n1 4 2\n3\n1 3 4\n3\n2 4 3\n", 4, 4,
       {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2}},
  };
  for (const textCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = tempPath(c.file);
    shape_files::writeText(path, c.content);
    loaded l;
    load(path, &l);
    ASSERT_TRUE(isShapeLoaded(l.shape)) << l.error;
    EXPECT_EQ(l.shape.nbVertices, c.vertices);
    ASSERT_EQ(l.shape.nbFacets, c.facets);
    for (size_t i = 0; i < c.triangles.size(); i++)
      EXPECT_EQ(l.shape.facetArray[i / 3]->vertexIndices[i % 3], c.triangles[i]) << i;
    std::remove(path.c_str());
  }
}

// PLY headers: colours found by name, other properties skipped by size.
TEST(ShapeReaders, PlyHeaders) {
  mesh tetra = shape_files::tetrahedron();
  // Coloured: 7 property lines.
  {
    mesh m = tetra;
    // Colours are floats from 0 to 1; vertex 1 is pure green, which is why vcolArray[1].y is 1.
    m.colours = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    std::string path = tempPath("colour.ply");
    shape_files::writePly(path, m);
    loaded l;
    load(path, &l);
    ASSERT_TRUE(isShapeLoaded(l.shape)) << l.error;
    // The property count includes every property line, the face list among them: x, y, z, three
    // colours and the list make 7.
    EXPECT_NE(l.output.find("4 vertices, 4 facets, 7 properties\n"), std::string::npos);
    EXPECT_EQ(l.shape.hasVertexColor, 1);
    EXPECT_EQ(l.shape.vcolArray[1].y, 1.0f);
    for (int i = 0; i < 4; i++) EXPECT_EQ(l.shape.facetArray[i]->hasData, 1);
    // Facet 0's data colour is the mean of its vertex colours: ((1,0,0)+(0,1,0)+(0,0,1))/3 =
    // (1/3,1/3,1/3).
    vect c = l.shape.facetArray[0]->dataColor;  // vertices 0, 1, 2
    EXPECT_NEAR(c.x, 1 / 3.0f, 1e-6f);
    EXPECT_NEAR(c.y, 1 / 3.0f, 1e-6f);
    EXPECT_NEAR(c.z, 1 / 3.0f, 1e-6f);
    EXPECT_TRUE(vectEqual(c, l.shape.facetArray[0]->displayColor));
    std::remove(path.c_str());
  }
  // Header variants written by hand; body: the tetrahedron's vertices with
  // the declared extra properties, then its faces.
  struct variant {
    const char* name;
    const char* vertexProperties;  // after x, y, z
    std::string extra;            // bytes of the extra properties of each vertex
    const char* faceHeader;
    int coloured;
  };
  // n3 holds the bytes of three floats (nx, ny, nz) and q the bytes of one double; they are
  // appended after each vertex's coordinates to match the declared properties.
  std::string n3, q;
  for (float f : {0.5f, 0.5f, 0.5f}) shape_files::put(n3, f);
  shape_files::put(q, 2.0);
  // Each variant checks a header form: normals that must not be taken as colour, no extra
  // property, uchar colour plus an alpha byte and an 8-byte double that must be skipped by size,
  // and an int32 list count with a per-face flags byte.
  const variant variants[] = {
      {"normals: seven property lines, no colour",
       "property float nx\nproperty float ny\nproperty float nz\n", n3,
       "element face 4\nproperty list uchar int vertex_indices\n", 0},
      {"no extra: 4 property lines", "", "", "element face 4\nproperty list uchar int vertex_indices\n", 0},
      {"colour with alpha and a double", "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\nproperty double quality\n",
       std::string("\x33\x66\x99\xff", 4) + q, "element face 4\nproperty list uchar int vertex_indices\n", 1},
      {"int32 counts, uint indices, face flags",
       "", "", "element face 4\nproperty uchar flags\nproperty list int uint vertex_index\n", 0},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.name);
    std::string s = "ply\nformat binary_little_endian 1.0\ncomment made by hand\nelement vertex 4\n"
                    "property float x\nproperty float y\nproperty float z\n";
    s += v.vertexProperties;
    s += v.faceHeader;
    s += "end_header\n";
    for (vect p : tetra.vertices) {
      shape_files::put(s, p.x), shape_files::put(s, p.y), shape_files::put(s, p.z);
      s += v.extra;
    }
    // Each face record follows its header: an optional flags byte, then the count as one byte or
    // an int32, then three int32 indices, which serve for the uint form too since the values are
    // small and non-negative.
    bool flags = std::string(v.faceHeader).find("flags") != std::string::npos;
    bool intCount = std::string(v.faceHeader).find("list int") != std::string::npos;
    for (size_t i = 0; i < 12; i += 3) {
      if (flags) s += '\x07';
      if (intCount)
        shape_files::put<int32_t>(s, 3);
      else
        s += '\x03';
      for (int k = 0; k < 3; k++) shape_files::put<int32_t>(s, tetra.triangles[i + k]);
    }
    std::string path = tempPath("variant.ply");
    shape_files::writeText(path, s);
    loaded l;
    load(path, &l);
    ASSERT_TRUE(isShapeLoaded(l.shape)) << l.error;
    EXPECT_EQ(l.shape.hasVertexColor, v.coloured);
    // If an extra property were skipped at the wrong size, every later value would shift, so the
    // last vertex's z and the last facet's last index are checked.
    EXPECT_EQ(l.shape.vertexArray[3].z, 1.0f);
    EXPECT_EQ(l.shape.facetArray[3]->vertexIndices[2], 2);
    EXPECT_NEAR(l.shape.totalVolume, 8 / 3.0f, 1e-6f);
    if (v.coloured) {
      // The first vertex's blue byte 0x99 is scaled to 0..1 by dividing by 255.
      EXPECT_NEAR(l.shape.vcolArray[0].z, 0x99 / 255.0f, 1e-7f);
    }
    std::remove(path.c_str());
  }
}

// Malformed files: a message naming the file, and no shape.
TEST(ShapeReaders, MalformedFiles) {
  // An .shb file here is two int32 counts (vertices, facets), the vertices as floats, then int32
  // indices; the truncated copy has two of the three indices, the bad one names vertex 3 of 0..2,
  // and the huge one is counts only.
  std::string shb, shbTruncated, shbBadIndex, shbHuge;
  shape_files::put<int32_t>(shb, 3), shape_files::put<int32_t>(shb, 1);
  for (int i = 0; i < 9; i++) shape_files::put<float>(shb, (float)i);
  shbTruncated = shb;
  shbBadIndex = shb;
  for (int i : {0, 1, 2}) shape_files::put<int32_t>(shb, i);
  for (int i : {0, 1}) shape_files::put<int32_t>(shbTruncated, i);
  for (int i : {0, 1, 3}) shape_files::put<int32_t>(shbBadIndex, i);
  shape_files::put<int32_t>(shbHuge, 2000000000), shape_files::put<int32_t>(shbHuge, 2000000000);
  std::string garbage;
  for (int i = 0; i < 4096; i++) garbage += (char)((i * 7919 + 13) % 251);
  const std::string plyHead = "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\n"
                              "property float y\nproperty float z\nelement face 1\n"
                              "property list uchar int vertex_indices\n";
  // Each message is a fragment; huge_counts.shape shows the reader reports how far the data went
  // (1 of 2000000000 vertices) rather than refusing the declared count outright.
  struct {
    const char* file;
    std::string content;
    const char* message;  // a part of the message
  } cases[] = {
      {"empty.shape", "", "the file is empty"},
      {"empty.obj", "", "no facets"},
      {"empty.shb", "", "shorter than its 8-byte header"},
      {"empty.ply", "", "not a PLY file"},
      {"garbage.shape", garbage, "line 1"},
      {"garbage.obj", "v 0 0 0\nv 1 0 0\n" + garbage, "no facets"},
      {"garbage_facet.obj", "v 0 0 0\nv 1 0 0\nf 1 2 " + garbage, "line 3: bad vertex index \"\\x"},
      {"garbage.ply", garbage, "not a PLY file"},
      {"garbage.shb", garbage, "counts"},
      {"truncated.shape", "4 4\n1 1 1\n1 -1 -1\n", "line 3: the file ends after 2 of 4 vertices"},
      {"truncated_facets.shape", "3 2\n0 0 0\n1 0 0\n0 1 0\n1 2 3\n", "ends after 1 of 2 facets"},
      {"too_many.shape", "3 1\n0 0 0\n1 0 0\n0 1 0\n1 2 3\n1 3 2\n", "line 6: more data than"},
      {"huge_counts.shape", "2000000000 2000000000\n0 0 0\n", "line 2: the file ends after 1 of 2000000000 vertices"},
      {"negative_count.shape", "-3 1\n", "invalid vertex or facet count"},
      {"bad_index.shape", "3 1\n0 0 0\n1 0 0\n0 1 0\n1 2 4\n", "line 5: vertex index 4 is outside 1..3"},
      {"zero_index.shape", "3 1\n0 0 0\n1 0 0\n0 1 0\n0 1 2\n", "vertex index 0 is outside"},
      {"bad_number.shape", "3 1\n0 0 0\n1 x 0\n0 1 0\n1 2 3\n", "line 3: a vertex line"},
      {"nan.shape", "3 1\n0 0 0\nnan 0 0\n0 1 0\n1 2 3\n", "line 3"},
      {"hex.shape", "3 1\n0 0 0\n1 0 0\n0 1 0\n0x1 2 3\n", "line 5"},
      {"short_ver.ver", "3 1\n0 0 0\n1 0 0\n0 1 0\n1 2 3\n", "ends after 0 of 1 facets"},
      {"bad_index.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "line 4: vertex index 4 is outside 1..3"},
      {"relative_before.obj", "v 0 0 0\nv 1 0 0\nf -1 -2 -3\nv 0 1 0\n", "line 3: vertex index -3 reaches before"},
      {"two_corners.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n", "line 4: a facet needs at least three"},
      {"bad_vertex.obj", "v 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "line 1: a vertex line"},
      {"truncated.shb", shbTruncated, "(truncated)"},
      {"bad_index.shb", shbBadIndex, "facet 0 has the vertex index 3, outside 0..2"},
      {"huge.shb", shbHuge, "(truncated)"},
      {"no_end_header.ply", plyHead, "no \"end_header\""},
      {"truncated.ply", plyHead + "end_header\n" + std::string(20, '\0'), "ends"},
      {"bad_format.ply", "ply\nformat binary_middle_endian 1.0\nend_header\n", "line 2: unknown format"},
      {"no_z.ply", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\nend_header\n0 0\n",
       "no property \"z\""},
      {"bad_index_ascii.ply",
       "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
       "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n",
       "line 13, face 0 of 1: vertex index 3 is outside 0..2"},
      {"huge_count.ply",
       "ply\nformat binary_little_endian 1.0\nelement vertex 2000000000\nproperty float x\nproperty float y\n"
       "property float z\nend_header\n",
       "too short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = tempPath(c.file);
    shape_files::writeText(path, c.content);
    loaded l;
    load(path, &l);
    EXPECT_FALSE(isShapeLoaded(l.shape));
    // The error must carry the full path and the expected fragment, and be copied into the output
    // log.
    EXPECT_NE(l.error.find(path), std::string::npos) << l.error;
    EXPECT_NE(l.error.find(c.message), std::string::npos) << l.error;
    EXPECT_NE(l.output.find(l.error), std::string::npos) << l.output;
    std::remove(path.c_str());
  }
  // Missing file and a directory.
  for (std::string path : {tempPath("missing.obj"), testing::TempDir() + "/dir_shape.obj"}) {
    // A directory with a shape's extension must fail like a missing file, with the path in the
    // error.
    if (path.find("dir_") != std::string::npos) mkdir(path.c_str(), 0700);
    loaded l;
    load(path, &l);
    EXPECT_FALSE(isShapeLoaded(l.shape));
    EXPECT_NE(l.error.find(path), std::string::npos) << l.error;
  }
}

// Files that cannot make a shape whatever their syntax: no facet at all (in
// every format), element counts the file cannot hold (eight property-less
// elements of 2^31 - 1 instances in a 300-byte PLY once kept the reader busy
// for most of a minute), a device behind a shape's name, and a sparse file of
// 100 GB, larger than memory. Each is refused at once with a message naming
// the file.
TEST(ShapeReaders, FilesThatCannotBeAShape) {
  // A valid .shb of three vertices and zero facets.
  std::string shbNoFacet;
  shape_files::put<int32_t>(shbNoFacet, 3), shape_files::put<int32_t>(shbNoFacet, 0);
  for (int i = 0; i < 9; i++) shape_files::put<float>(shbNoFacet, (float)i);
  const std::string plyVertices =
      "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
      "property float z\n";
  std::string emptyElements = "ply\nformat binary_little_endian 1.0\n";
  // Eight elements of 2147483647 instances with no property, then an empty vertex element, all in
  // a header alone.
  for (int i = 0; i < 8; i++) emptyElements += "element e" + std::to_string(i) + " 2147483647\n";
  emptyElements += "element vertex 0\nproperty float x\nproperty float y\nproperty float z\nend_header\n";
  struct {
    const char* file;
    std::string content;
    const char* message;
  } cases[] = {
      {"no_facet.shape", "3 0\n0 0 0\n1 0 0\n0 1 0\n", "no facets"},
      {"no_facet.ver", "3 0\n0 0 0\n1 0 0\n0 1 0\n", "no facets"},
      {"no_facet.shb", shbNoFacet, "no facets"},
      {"no_face_element.ply", plyVertices + "end_header\n0 0 0\n1 0 0\n0 1 0\n", "no facets"},
      {"zero_faces.ply",
       plyVertices + "element face 0\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n",
       "no facets"},
      {"no_facet.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n", "no facets"},
      {"empty_elements.ply", emptyElements, "element \"e0\" declares 2147483647 instances but no property"},
      {"long_counts.ply",
       plyVertices + "element face 1000000\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n"
                     "0 1 0\n3 0 1 2\n",
       "too short for the element counts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = tempPath(c.file);
    shape_files::writeText(path, c.content);
    loaded l;
    load(path, &l);
    EXPECT_FALSE(isShapeLoaded(l.shape));
    EXPECT_NE(l.error.find(path), std::string::npos) << l.error;
    EXPECT_NE(l.error.find(c.message), std::string::npos) << l.error;
    std::remove(path.c_str());
  }
  // The file stays under 300 bytes, so its refusal can only come from the declared counts.
  EXPECT_LT(emptyElements.size(), 300u);

  const std::string device = tempPath("zero.obj"), huge = tempPath("huge.obj");
  // A symbolic link to a device under an .obj name; the reader must refuse it as not a regular
  // file.
  ASSERT_EQ(symlink("/dev/zero", device.c_str()), 0);
  {
    FILE* f = std::fopen(huge.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("v 0 0 0\n", f);
    std::fclose(f);
    // truncate makes a sparse file of off_t(100) << 30 = 107374182400 bytes, so the message's
    // "100.0 GB" counts 2^30 bytes per GB.
    ASSERT_EQ(truncate(huge.c_str(), off_t(100) << 30), 0);
  }
  // Each pair is a path and the part of the message its refusal must contain.
  for (const auto& c : {std::make_pair(device, std::string("not a regular file")),
                        std::make_pair(huge, std::string("too large to read: 100.0 GB (107374182400 bytes)"))}) {
    SCOPED_TRACE(c.first);
    loaded l;
    load(c.first, &l);
    EXPECT_FALSE(isShapeLoaded(l.shape));
    EXPECT_NE(l.error.find(c.first), std::string::npos) << l.error;
    EXPECT_NE(l.error.find(c.second), std::string::npos) << l.error;
    std::remove(c.first.c_str());
  }
}

}  // namespace
