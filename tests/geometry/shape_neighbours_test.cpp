#include "geometry/shape_neighbours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "geometry/helpers.h"
#include "geometry/shapes.h"
#include "shape_files.h"
#include "shape_test_support.h"
#include "support/paths.h"

using namespace shape_test;
using shape_files::mesh;

namespace {

// The plain edge-sorting search: rows (min, max, facet) sorted on the first
// vertex, runs sorted on the second, then paired two by two. Right for closed
// meshes only.
std::vector<int> referenceNeighbours(const std::vector<int>& tri) {
  int nf = (int)tri.size() / 3;
  std::vector<int> storage((size_t)nf * 9);
  std::vector<int*> rows((size_t)nf * 3);
  for (int i = 0; i < nf; i++) {
    const int* t = &tri[(size_t)i * 3];
    int pairs[3][2] = {{t[0], t[1]}, {t[1], t[2]}, {t[2], t[0]}};
    for (int k = 0; k < 3; k++) {
      int* r = &storage[((size_t)i * 3 + k) * 3];
      r[0] = MIN(pairs[k][0], pairs[k][1]);
      r[1] = MAX(pairs[k][0], pairs[k][1]);
      r[2] = i;
      rows[(size_t)i * 3 + k] = r;
    }
  }
  int n = nf * 3;
  quicksort2di(rows.data(), n, 0);
  for (int i = 0; i < n;) {
    int j = i;
    while (j < n && rows[j][0] == rows[i][0]) j++;
    quicksort2di(rows.data() + i, j - i, 1);
    i = j;
  }
  std::vector<int> nb((size_t)nf * 3, -1);
  auto put = [&](int f, int g) {
    for (int k = 0; k < 3; k++)
      if (nb[(size_t)f * 3 + k] == -1) {
        nb[(size_t)f * 3 + k] = g;
        return;
      }
  };
  for (int i = 0; i + 1 < n; i += 2) {
    put(rows[i][2], rows[i + 1][2]);
    put(rows[i + 1][2], rows[i][2]);
  }
  return nb;
}

// The plain search, kept as the reference for meshes that are not closed:
// for each facet edge a -> b, a scan of every facet around the end of fewer
// facets; of the other facets holding both ends, the lowest that runs the
// edge back (its corner after its first corner on b is a), else the lowest.
// Quadratic in the number of facets on one edge.
int plainAcross(const int* tri, const vertexFacets& around, int f, int a, int b) {
  if (a == b) return -1;
  int s = a;
  if (around.offsets[(size_t)b + 1] - around.offsets[(size_t)b] <
      around.offsets[(size_t)a + 1] - around.offsets[(size_t)a])
    s = b;
  int best = -1, bestOpposite = -1, previous = -1;
  for (int k = around.offsets[(size_t)s]; k < around.offsets[(size_t)s + 1]; k++) {
    int g = around.facets[(size_t)k];
    if (g == f || g == previous) continue;
    previous = g;
    const int* t = tri + (size_t)g * 3;
    int ia = -1, ib = -1;
    for (int c = 0; c < 3; c++) {
      if (t[c] == a && ia < 0) ia = c;
      if (t[c] == b && ib < 0) ib = c;
    }
    if (ia < 0 || ib < 0) continue;
    if (best < 0) best = g;
    if (t[(ib + 1) % 3] == a && bestOpposite < 0) bestOpposite = g;
  }
  return bestOpposite >= 0 ? bestOpposite : best;
}

std::vector<int> plainNeighbours(const std::vector<int>& tri, int nv) {
  int nf = (int)tri.size() / 3;
  vertexFacets around;
  buildVertexFacets(tri.data(), nf, nv, &around);
  std::vector<int> nb((size_t)nf * 3, -1);
  for (int f = 0; f < nf; f++) {
    const int* t = &tri[(size_t)f * 3];
    std::pair<std::pair<int, int>, int> e[3];
    for (int k = 0; k < 3; k++) {
      int a = t[k], b = t[(k + 1) % 3];
      e[k] = {{MIN(a, b), MAX(a, b)}, plainAcross(tri.data(), around, f, a, b)};
    }
    std::stable_sort(e, e + 3, [](const auto& x, const auto& y) { return x.first < y.first; });
    int slot = 0;
    for (int k = 0; k < 3; k++)
      if (e[k].second >= 0) nb[(size_t)f * 3 + slot++] = e[k].second;
  }
  return nb;
}

std::vector<int> fastNeighbours(const std::vector<int>& tri, int nv, bool* closed = nullptr) {
  int nf = (int)tri.size() / 3;
  vertexFacets around;
  buildVertexFacets(tri.data(), nf, nv, &around);
  std::vector<int> nb((size_t)nf * 3);
  bool c = facetNeighbours(tri.data(), nf, nv, around, nb.data());
  if (closed) *closed = c;
  return nb;
}

mesh cube() {
  mesh m;
  for (int i = 0; i < 8; i++) m.vertices.push_back({(i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f});
  // Outward quads, split into two triangles each.
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : quads) m.triangles.insert(m.triangles.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
  return m;
}

TEST(ShapeNeighbours, SameAsEdgeSortingOnClosedMeshes) {
  std::vector<mesh> meshes = {shape_files::tetrahedron(), cube(), shape_files::geodesicSphere(1, 1, 0),
                              shape_files::geodesicSphere(7, 2, 0.1f)};
  for (const mesh& m : meshes)
    EXPECT_EQ(fastNeighbours(m.triangles, (int)m.vertices.size()), referenceNeighbours(m.triangles));
}

TEST(ShapeNeighbours, SameAsEdgeSortingOnRealShapes) {
  for (const char* file : {"itokawa_32.obj", "bennu.obj", "eros_64.obj", "67P_lowres.obj", "hermione_damit.shape"}) {
    loaded l;
    load(mt_test::dataPath(std::string("shapes/") + file), &l);
    ASSERT_TRUE(isShapeLoaded(l.shape)) << l.error;
    std::vector<int> tri, nb;
    for (int i = 0; i < l.shape.nbFacets; i++)
      for (int k = 0; k < 3; k++) {
        tri.push_back(l.shape.facetArray[i]->vertexIndices[k]);
        nb.push_back(l.shape.facetArray[i]->neighbours[k]);
      }
    EXPECT_EQ(nb, referenceNeighbours(tri)) << file;
    EXPECT_EQ(l.shape.isClosed, 1) << file;
  }
}

TEST(ShapeNeighbours, CubeRoughness) {
  std::string path = tempPath("cube.obj");
  shape_files::writeObj(path, cube());
  loaded l;
  load(path, &l);
  ASSERT_TRUE(isShapeLoaded(l.shape)) << l.error;
  for (int i = 0; i < 12; i++) EXPECT_NEAR(l.shape.facetArray[i]->roughness, 60.000015f, 1e-4f);
  EXPECT_EQ(l.shape.minRoughness, l.shape.maxRoughness);
  EXPECT_NEAR(l.shape.totalVolume, 8, 1e-5f);
  EXPECT_NE(l.output.find("        - min roughness: 60.0000"), std::string::npos);
  std::remove(path.c_str());
}

// An open mesh: the tetrahedron without its last facet. Each remaining facet
// shares two edges; the third is a border.
TEST(ShapeNeighbours, OpenMeshLeavesMinusOne) {
  std::vector<int> tri = {0, 1, 2, 0, 3, 1, 0, 2, 3};
  std::vector<int> nb = fastNeighbours(tri, 4);
  EXPECT_EQ(nb, (std::vector<int>{1, 2, -1, 0, 2, -1, 0, 1, -1}));
  // Roughness of the open mesh uses the two neighbours only.
  mesh m = shape_files::tetrahedron();
  m.triangles = tri;
  std::string path = tempPath("open.shape");
  shape_files::writeShape(path, m);
  loaded l;
  load(path, &l);
  ASSERT_TRUE(isShapeLoaded(l.shape)) << l.error;
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(l.shape.facetArray[i]->neighbours[2], -1);
    EXPECT_NEAR(l.shape.facetArray[i]->roughness, 109.4712f, 1e-3f);
  }
  std::remove(path.c_str());
}

// Non-manifold: three facets on one edge (a fin on a tetrahedron's edge).
// Each facet gets a neighbour that really shares the edge, preferring the
// one that runs it the other way.
TEST(ShapeNeighbours, EdgeOfThreeFacets) {
  // Tetrahedron plus a fin (0, 1, 4) on edge 0-1.
  std::vector<int> tri = {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2, 0, 1, 4};
  std::vector<int> nb = fastNeighbours(tri, 5);
  EXPECT_EQ(nb[0], 1);  // facet 0 runs 0->1; facet 1 runs 1->0
  EXPECT_EQ(nb[3], 0);  // facet 1 runs 1->0; facets 0 and 4 run 0->1: the lowest
  EXPECT_EQ(nb[12], 1);  // the fin: its edge 0->1 is run back by facet 1
  EXPECT_EQ(nb[13], -1);
  EXPECT_EQ(nb[14], -1);
}

// A degenerate facet (two equal corners) has area 0 and a zero normal; its
// vertices keep finite normals and the roughness stays a number.
TEST(ShapeNeighbours, DegenerateFacet) {
  std::string path = tempPath("degenerate.shape");
  shape_files::writeText(path,
                         "5 5\n1 1 1\n1 -1 -1\n-1 1 -1\n-1 -1 1\n1 1 1\n"
                         "1 2 3\n1 4 2\n1 3 4\n2 4 3\n1 5 2\n");
  loaded l;
  load(path, &l);
  ASSERT_TRUE(isShapeLoaded(l.shape)) << l.error;
  const shapeModel& s = l.shape;
  EXPECT_EQ(s.facetArray[4]->facetArea, 0.0f);
  EXPECT_TRUE(vectEqual(s.normArray[4], vectDefine(0, 0, 0)));
  EXPECT_FALSE(std::isnan(s.totalArea));
  EXPECT_FALSE(std::isnan(s.totalVolume));
  for (int i = 0; i < s.nbVertices; i++) EXPECT_FALSE(std::isnan(s.vnormArray[i].x)) << i;
  for (int i = 0; i < s.nbFacets; i++) EXPECT_FALSE(std::isnan(s.facetArray[i]->roughness)) << i;
  EXPECT_EQ(s.facetArray[4]->roughness, 0.0f);
  std::remove(path.c_str());
}

// A cube with a deep dent in its top face: the dent's facets have the origin
// in front of them, and the volume is still the true one (8 - 2).
TEST(ShapeNeighbours, ConcaveBodyVolume) {
  mesh m = cube();
  // Replace the top quad (4 5 7 6 at z = 1) by four triangles to a centre
  // pushed down to z = -0.5.
  m.triangles.erase(m.triangles.begin() + 6, m.triangles.begin() + 12);
  m.vertices.push_back({0, 0, -0.5f});
  m.triangles.insert(m.triangles.end(), {4, 5, 8, 5, 7, 8, 7, 6, 8, 6, 4, 8});
  std::string path = tempPath("dent.obj");
  shape_files::writeObj(path, m);
  loaded l;
  load(path, &l);
  ASSERT_TRUE(isShapeLoaded(l.shape)) << l.error;
  EXPECT_NEAR(l.shape.totalVolume, 6.0f, 1e-5f);
  for (int i = 0; i < l.shape.nbFacets; i++)
    for (int k = 0; k < 3; k++) EXPECT_GE(l.shape.facetArray[i]->neighbours[k], 0);
  std::remove(path.c_str());
}

// A mesh of about a million facets with every kind of edge: a closed sphere
// whose facets are repeated (up to four copies, some turned over), with fins
// (a third facet on an edge), facets naming a vertex twice, and holes. The
// edge table gives what the plain search gives, facet for facet.
TEST(ShapeNeighbours, SameAsPlainSearchOnAMillionFacetsWithRepeats) {
  mesh m = shape_files::geodesicSphere(220, 1, 0.05f);  // 968 000 facets
  const int nf = (int)m.triangles.size() / 3, nv = (int)m.vertices.size();
  std::mt19937 random(29);
  std::vector<int> tri;
  tri.reserve(m.triangles.size() + 200000);
  for (int f = 0; f < nf; f++) {
    const int a = m.triangles[3 * f], b = m.triangles[3 * f + 1], c = m.triangles[3 * f + 2];
    const unsigned r = random() % 1000;
    if (r < 5) continue;  // a hole
    if (r < 10)
      tri.insert(tri.end(), {a, a, b});  // a vertex named twice
    else
      tri.insert(tri.end(), {a, b, c});
    if (r >= 10 && r < 40)  // copies, the odd ones turned over
      for (unsigned k = 0; k < 1 + r % 4; k++) {
        if (k % 2)
          tri.insert(tri.end(), {a, c, b});
        else
          tri.insert(tri.end(), {b, c, a});
      }
    if (r >= 40 && r < 50) tri.insert(tri.end(), {a, b, (int)(random() % nv)});  // a fin
  }
  ASSERT_GT(tri.size() / 3, 1000000u);
  bool closed = true;
  EXPECT_EQ(fastNeighbours(tri, nv, &closed), plainNeighbours(tri, nv));
  EXPECT_FALSE(closed);
  // The sphere alone is closed, and the plain search agrees on it too.
  EXPECT_EQ(fastNeighbours(m.triangles, nv, &closed), plainNeighbours(m.triangles, nv));
  EXPECT_TRUE(closed);
}

// Small meshes where the two searches must agree on every rule of the
// header (lowest running back, else lowest; an edge on one vertex) and the
// closed verdict.
TEST(ShapeNeighbours, ClosedAndSameAsPlainSearch) {
  const mesh tet = shape_files::tetrahedron();
  auto with = [&](std::vector<int> extra) {
    std::vector<int> t = tet.triangles;
    t.insert(t.end(), extra.begin(), extra.end());
    return t;
  };
  const struct {
    const char* name;
    std::vector<int> tri;
    int nv;
    bool closed;
  } cases[] = {
      {"tetrahedron", tet.triangles, 4, true},
      {"cube", cube().triangles, 8, true},
      {"open", {0, 1, 2, 0, 3, 1, 0, 2, 3}, 4, false},
      {"fin", with({0, 1, 4}), 5, false},
      {"a facet repeated", with({0, 1, 2}), 4, false},
      {"a facet repeated turned over", with({0, 2, 1}), 4, false},
      {"one facet turned over", {0, 2, 1, 0, 3, 1, 0, 2, 3, 1, 3, 2}, 4, false},
      {"a vertex named twice", {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2, 0, 0, 1}, 4, false},
      {"two corners on one vertex", {0, 1, 1, 1, 0, 1, 0, 1, 0}, 2, false},
      {"no facet", {}, 0, false},
  };
  for (const auto& c : cases) {
    bool closed = !c.closed;
    EXPECT_EQ(fastNeighbours(c.tri, c.nv, &closed), plainNeighbours(c.tri, c.nv)) << c.name;
    EXPECT_EQ(closed, c.closed) << c.name;
  }
}

// A shape of 200 000 copies of one facet loads (the plain search took hours
// on such a file): each copy's neighbour on every edge is the lowest other
// copy running the edge back, i.e. none: all run it the same way, so the
// lowest other copy.
TEST(ShapeNeighbours, ManyCopiesOfOneFacetLoad) {
  std::string text = "3 200000\n0 0 0\n1 0 0\n0 1 0\n";
  for (int i = 0; i < 200000; i++) text += "1 2 3\n";
  std::string path = tempPath("copies.shape");
  shape_files::writeText(path, text);
  loaded l;
  load(path, &l);
  ASSERT_TRUE(isShapeLoaded(l.shape)) << l.error;
  EXPECT_FALSE(l.shape.isClosed);
  for (int i : {0, 1, 2, 99999, 199999}) {
    const int other = i == 0 ? 1 : 0;
    for (int k = 0; k < 3; k++) EXPECT_EQ(l.shape.facetArray[i]->neighbours[k], other) << i;
  }
  std::remove(path.c_str());
}

// The loaded shape says whether it is closed and faces outwards.
TEST(ShapeNeighbours, LoadedShapesSayWhetherClosed) {
  mesh inward = shape_files::tetrahedron();
  for (size_t i = 0; i < inward.triangles.size(); i += 3) std::swap(inward.triangles[i + 1], inward.triangles[i + 2]);
  mesh open = shape_files::tetrahedron();
  open.triangles.resize(9);
  const struct {
    const char* name;
    mesh m;
    int closed;
  } cases[] = {{"tetrahedron", shape_files::tetrahedron(), 1},
               {"cube", cube(), 1},
               {"turned inside out", inward, 0},
               {"open", open, 0}};
  for (const auto& c : cases) {
    std::string path = tempPath("closed.obj");
    shape_files::writeObj(path, c.m);
    loaded l;
    load(path, &l);
    ASSERT_TRUE(isShapeLoaded(l.shape)) << c.name << l.error;
    EXPECT_EQ(l.shape.isClosed, c.closed) << c.name;
    std::remove(path.c_str());
  }
}

}  // namespace
