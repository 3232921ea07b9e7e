/*
 * Tests topographicProfile and readTemperatureFile. SphereFixture writes a geodesic unit sphere,
 * loads it, and moves the working directory into its own temporary directory, so the profile text
 * file lands where the tests read it. Each profile call appends a block to that file: an empty
 * line, a "# " line, the "# X Y Z" header, then one midpoint row per facet the plane cuts. The
 * temperature tests write small binary files and check the decoded values, the bounds and the
 * messages printed for bad files.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/temperature_file.h"
#include "geometry/topographic_profile.h"
#include "shape_files.h"
#include "shape_test_support.h"
#include "support/temp_dir.h"

using mt_test::readWholeFile;
using mt_test::tempDir;

namespace {

// A sphere of radius 1 (1280 facets), loaded, in a working directory of its own.
struct SphereFixture {
  tempDir dir{"topo"};
  shape_test::loaded shape;
  std::string cwd;
  // The shape is written and loaded before chdir, and the original directory is kept so the
  // destructor can return to it. Without chdir, MT_TOPO_PROFILE_FILE would be written wherever the
  // test runner started.
  SphereFixture() {
    shape_files::writeShape(dir / "sphere.shape", shape_files::geodesicSphere(8, 1.0f, 0.0f));
    shape_test::load(dir / "sphere.shape", &shape);
    char* c = getcwd(nullptr, 0);
    cwd = c;
    free(c);
    EXPECT_EQ(chdir(dir.path().c_str()), 0);
  }
  // The destructor body runs before the members are destroyed, so the old directory is restored
  // while dir still exists.
  ~SphereFixture() { EXPECT_EQ(chdir(cwd.c_str()), 0); }
  // Adds up the facets' hasOutline flags after a profile. The first test compares this count with
  // the number of midpoint rows.
  int outlined() const {
    int n = 0;
    for (int f = 0; f < shape.shape.nbFacets; ++f) n += shape.shape.facetArray[f]->hasOutline;
    return n;
  }
};

// Latitude is measured from the xy-plane and longitude from +x toward +y. For example, (30, 0)
// gives (0.866, 0, 0.5).
vect onSphere(float latDeg, float lonDeg) {
  double la = latDeg * M_PI / 180, lo = lonDeg * M_PI / 180;
  return vectDefine((float)(cos(la) * cos(lo)), (float)(cos(la) * sin(lo)), (float)sin(la));
}

// getline drops the final newline without making an empty entry, but a leading newline gives "" as
// the first entry, which the block checks expect.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  for (std::string l; std::getline(ss, l);) out.push_back(l);
  return out;
}

}  // namespace

TEST(TopographicProfile, CutsTheSurfaceBetweenThePoints) {
  SphereFixture fx;
  ASSERT_TRUE(isShapeLoaded(fx.shape.shape));
  // Along the meridian of longitude 0, from latitude -30 to 30, seen from +X:
  // the near half of a great circle, an arc of 60 degrees.
  vect pts[2] = {onSphere(-30, 0), onSphere(30, 0)};
  const vect dir = vectDefine(1, 0, 0);
  testing::internal::CaptureStdout();
  shapeModel out = topographicProfile(fx.shape.shape, pts, dir);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  // The straight distance between the two points is compared exactly, so it must be computed the
  // same way.
  EXPECT_EQ(out.topoDistance, norm(vectSubtract(pts[1], pts[0])));
  // The arc from -30 to 30 degrees on a unit sphere is pi/3, about 1.047. The tolerance allows for
  // facet chords being shorter than the arc.
  EXPECT_NEAR(out.topoLength, (float)(M_PI / 3), 0.1f);

  std::vector<std::string> block = lines(readWholeFile(fx.dir / MT_TOPO_PROFILE_FILE));
  ASSERT_GE(block.size(), 4u);
  EXPECT_EQ(block[0], "");
  EXPECT_EQ(block[1].substr(0, 2), "# ");
  EXPECT_EQ(block[2], "# X Y Z");
  // Every line after the three header lines is one midpoint.
  int kept = (int)block.size() - 3;
  EXPECT_EQ(kept, fx.outlined());
  // Midpoints in ascending order along P0 -> P1, all on the surface.
  vect d = vectSubtract(pts[1], pts[0]);
  // Each projection onto P0->P1 lies between 0 and |d|^2, so -1 is below all of them.
  float last = -1;
  for (int i = 3; i < (int)block.size(); ++i) {
    vect m;
    ASSERT_EQ(std::sscanf(block[(size_t)i].c_str(), "%f %f %f", &m.x, &m.y, &m.z), 3) << block[(size_t)i];
    float along = dot(vectSubtract(m, pts[0]), d);
    EXPECT_GE(along, last - 1e-5f);
    last = along;
    EXPECT_NEAR(norm(m), 1.0f, 0.01f);
  }
  // The outline segments sit just above the surface.
  for (int f = 0; f < out.nbFacets; ++f) {
    const facet* fc = out.facetArray[f];
    if (!fc->hasOutline) continue;
    // Outline segments sit at radius 1.001 and only on facets whose normal faces the view
    // direction.
    EXPECT_NEAR(norm(fc->outlineSegment[0]), 1.001f, 0.01f);
    EXPECT_GT(dot(out.normArray[f], dir), 0.0f);
    // The cut plane is the x-z plane here, so every segment has y near 0.
    EXPECT_NEAR(fc->outlineSegment[0].y, 0.0f, 1e-5f);
  }
}

TEST(TopographicProfile, FacetsFacingAwayAreNeverCut) {
  SphereFixture fx;
  vect pts[2] = {onSphere(50, 0), onSphere(50, 80)};
  // Looking from below, every facet the plane crosses between the points
  // faces away: the block holds its header alone.
  shapeModel out = topographicProfile(fx.shape.shape, pts, vectDefine(0, 0, -1));
  // With no facet cut, both the length and the outline count stay at zero.
  EXPECT_EQ(out.topoLength, 0.0f);
  EXPECT_EQ(fx.outlined(), 0);
  std::vector<std::string> block = lines(readWholeFile(fx.dir / MT_TOPO_PROFILE_FILE));
  // Only the empty line, the "# " line and the header are written.
  ASSERT_EQ(block.size(), 3u);
  EXPECT_EQ(block[2], "# X Y Z");
}

TEST(TopographicProfile, BlocksAreAppended) {
  SphereFixture fx;
  vect a[2] = {onSphere(50, 0), onSphere(50, 80)};
  vect b[2] = {onSphere(-20, 10), onSphere(30, 10)};
  topographicProfile(fx.shape.shape, a, vectDefine(0, 0, 1));
  std::string first = readWholeFile(fx.dir / MT_TOPO_PROFILE_FILE);
  shapeModel out = topographicProfile(fx.shape.shape, b, vectDefine(1, 0, 0));
  std::string both = readWholeFile(fx.dir / MT_TOPO_PROFILE_FILE);
  // The second call leaves the first block untouched and adds after it.
  EXPECT_EQ(both.substr(0, first.size()), first);
  EXPECT_GT(both.size(), first.size());
  EXPECT_GT(out.topoLength, 0.0f);
}

TEST(TopographicProfile, UnwritableFileIsReportedAndTheProfileStillMade) {
  SphereFixture fx;
  // A directory with the file's name makes opening for writing fail with "Is a directory". The
  // profile is still computed.
  ASSERT_TRUE(fx.dir.makeDir(MT_TOPO_PROFILE_FILE));  // a directory of that name
  vect pts[2] = {onSphere(50, 0), onSphere(50, 80)};
  testing::internal::CaptureStdout();
  shapeModel out = topographicProfile(fx.shape.shape, pts, vectDefine(0, 0, 1));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: cannot write topoProfiles.txt: Is a directory\n");
  EXPECT_GT(out.topoLength, 0.0f);
  // Nothing to cut without points.
  shapeModel same = topographicProfile(fx.shape.shape, nullptr, vectDefine(0, 0, 1));
  EXPECT_EQ(same.topoLength, fx.shape.shape.topoLength);
}

// ---- Temperature files ----

TEST(TemperatureFile, ReadsValuesWithTheSecondByteWeighing255) {
  tempDir dir("temperature");
  // 10 values; only the first 4 are asked for.
  std::string bytes = {'\x2C', '\x01', '\x00', '\x00', '\xFF', '\xFF', '\x10', '\x00'};
  bytes += std::string(12, '\x7F');
  ASSERT_TRUE(dir.write("t.bin", bytes));
  temperatureData* t = readTemperatureFile((dir / "t.bin").c_str(), 4);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->count, 4);
  EXPECT_EQ(t->values[0], 2.99f);
  EXPECT_EQ(t->values[1], 0.0f);
  // FF,FF gives 255*255+255=65280, which is 652.8 and is also the max.
  EXPECT_EQ(t->values[2], (float)(255 * 255 + 255) / 100.0f);
  EXPECT_EQ(t->values[3], 0.16f);
  EXPECT_EQ(t->min, 0.0f);
  EXPECT_EQ(t->max, 652.8f);
  freeTemperatureData(t);
}

TEST(TemperatureFile, BadFilesAreRejectedWithAMessage) {
  tempDir dir("temperature");
  ASSERT_TRUE(dir.write("short.bin", std::string(6, '\x01')));  // 3 values
  // The trailing odd byte does not count, so 7 bytes are reported as 3 values.
  ASSERT_TRUE(dir.write("odd.bin", std::string(7, '\x01')));    // 3.5 values
  struct Case { std::string path; int count; std::string message; } cases[] = {
      {dir / "missing.bin", 3, "Error: temperature file not found\n"},
      {dir / "short.bin", 4, "Error: temperature file " + (dir / "short.bin") + " holds 3 values, 4 facets expected\n"},
      {dir / "odd.bin", 4, "Error: temperature file " + (dir / "odd.bin") + " holds 3 values, 4 facets expected\n"},
      {dir / "short.bin", -1, "Error: invalid facet count -1 for temperature file " + (dir / "short.bin") + "\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(readTemperatureFile(c.path.c_str(), c.count), nullptr) << c.path;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
  }
}

// A count of 0 is accepted. It gives no values array and zero bounds.
TEST(TemperatureFile, NoFacetsGivesAnEmptyRecordWithItsBoundsSet) {
  tempDir dir("temperature");
  ASSERT_TRUE(dir.write("empty.bin", ""));
  temperatureData* t = readTemperatureFile((dir / "empty.bin").c_str(), 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->count, 0);
  EXPECT_EQ(t->min, 0.0f);
  EXPECT_EQ(t->max, 0.0f);
  EXPECT_EQ(t->values, nullptr);
  freeTemperatureData(t);
}
