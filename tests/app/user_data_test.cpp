// User data files: markers, facet and geographic lines, bad lines, exports.
#include "app/user_data.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "geometry/shapes.h"
#include "render/colors.h"
#include "scene/scene_hooks.h"
#include "support/paths.h"
#include "support/temp_dir.h"
#include "support/test_shapes.h"

namespace {

using mt_test::testShape;

// A new file holding text, in a folder removed when the test program ends.
std::string tempFile(const std::string& text) {
  // The static folder and counter are shared by every call, so each call writes a fresh file
  // (file0, file1, and so on). All of them stay until the program ends.
  static mt_test::tempDir dir("userdata");
  static int n = 0;
  std::string name = "file" + std::to_string(n++);
  dir.write(name, text);
  return dir / name;
}

std::string readAll(const std::string& path) { return mt_test::readWholeFile(path); }

// Collects alert texts once a fixture installs recordAlert. Each fixture's constructor clears the
// list, including fixtures created later in the same test.
std::vector<std::string> alerts;
void recordAlert(const char* m) { alerts.push_back(m); }

// A shape, an empty marker list, the colour range, and the load.
struct fixture {
  testShape t = mt_test::icosphere(2, 1.0f);  // 320 facets
  // The marker arrays and their labels are freed by the destructor, which frees each of the count
  // labels and then both arrays.
  vect* positions = nullptr;
  char** labels = nullptr;
  int count = 0;
  // -1 marks a range that applyUserData has not touched. The tests check it stays -1 when no value
  // was read.
  float low = -1, high = -1;
  userDataSummary summary;
  std::string out;
  fixture() {
    alerts.clear();
    _sceneDialogs.alert = recordAlert;
  }
  // Restores the toolkit dialogs so that later tests do not record into alerts.
  ~fixture() {
    _sceneDialogs = toolkitDialogs();
    for (int i = 0; i < count; i++) free(labels[i]);
    free(labels);
    free(positions);
  }
  // Writes text to a new temp file and loads it into the shape and the markers, using the same 8
  // that GeographicLines passes to cmap2rgb. Whatever the load prints is kept in out.
  bool load(const std::string& text) {
    std::string path = tempFile(text);
    testing::internal::CaptureStdout();
    bool ok = applyUserData(path.c_str(), &t.shape, markerList{&positions, &labels, &count}, 8, &low,
                            &high, &summary);
    out = testing::internal::GetCapturedStdout();
    return ok;
  }
  // No bounds check: i must lie in 0 to 319 for the icosphere.
  facet& f(int i) { return *t.shape.facetArray[i]; }
};

// mc takes x, y and z as given. ms 0 90 5 ends up at (0, 5, 0). A label is the rest of the line,
// spaces included. Lines starting with '#' are ignored. Printed markers are numbered from 1.
TEST(UserData, Markers) {
  fixture x;
  const std::string file = "mc 0 0 10 North\nms 0 90 5 East pole\n# note\n";
  ASSERT_TRUE(x.load(file));
  ASSERT_EQ(x.count, 2);
  EXPECT_TRUE(vectEqual(x.positions[0], vectDefine(0, 0, 10)));
  EXPECT_STREQ(x.labels[0], "North");
  EXPECT_NEAR(x.positions[1].x, 0, 1e-5);
  EXPECT_NEAR(x.positions[1].y, 5, 1e-5);
  EXPECT_STREQ(x.labels[1], "East pole");
  EXPECT_NE(x.out.find("\n1: 0.000000 0.000000 10.000000 North\n"), std::string::npos) << x.out;
  EXPECT_NE(x.out.find("\n2: "), std::string::npos);
  EXPECT_EQ(x.summary.facetLines + x.summary.geoLines, 0);
  EXPECT_EQ(x.low, -1);  // no values: the range is left alone
  // The same file again appends, numbering from 3.
  ASSERT_TRUE(x.load(file));
  EXPECT_EQ(x.count, 4);
  EXPECT_NE(x.out.find("\n3: 0.000000 0.000000 10.000000 North\n"), std::string::npos) << x.out;
}

// An f line holds an index, r, g and b, then text. The range comes only from texts read as values:
// -4 gives none, abc is passed over, and in the last row only 7 and 2 count.
TEST(UserData, FacetLinesAndTheirRange) {
  struct row {
    const char* file;
    bool hasRange;
    float low, high;
  } rows[] = {
      {"f 5 1 0 0 12.5 K\n", true, 12.5f, 12.5f},
      {"f 5 1 0 0 -4\n", false, 0, 0},
      {"f 0 0 0 1 abc\nf 1 0 1 0 3\n", true, 3, 3},
      {"f 0 0 0 1 7\nf 1 0 1 0 2 units\nf 2 0 1 0 .5\n", true, 2, 7},
  };
  for (const row& r : rows) {
    fixture x;
    ASSERT_TRUE(x.load(r.file));
    EXPECT_EQ(x.summary.hasRange, r.hasRange) << r.file;
    if (r.hasRange) {
      EXPECT_EQ(x.low, r.low) << r.file;
      EXPECT_EQ(x.high, r.high) << r.file;
    } else {
      EXPECT_EQ(x.low, -1) << r.file;
    }
  }
  // Only facet 5 gets data: its colour is (1,0,0) and its text is the whole rest of the line.
  fixture x;
  ASSERT_TRUE(x.load("f 5 1 0 0 12.5 K\n"));
  EXPECT_EQ(x.f(5).hasData, 1);
  EXPECT_TRUE(vectEqual(x.f(5).dataColor, vectDefine(1, 0, 0)));
  EXPECT_STREQ(x.f(5).dataText.c_str(), "12.5 K");
  EXPECT_EQ(x.f(4).hasData, 0);
  EXPECT_NE(x.out.find("Read 1 facet data points\nmin: 12.500000, max: 12.500000\n"), std::string::npos);
}

TEST(UserData, BadLinesAreSkippedWithTheirNumber) {
  fixture x;
  const std::string file =
      "# header\r\n"
      "f 1 0 0 1 2.5\r\n"   // good, with a Windows line end
      "f 320 1 1 1 9\r\n"   // one past the last facet
      "f -1 1 1 1 9\n"      // negative index
      "f 3 1 1\n"           // missing colour
      "f 4 1 1 1\n"         // missing text
      "mc 1 2\n"            // missing coordinate
      "ms 10 20 3\n"        // missing label
      "g 10 20 nan 4\n"     // not a number
      "f 010 0 1 0 8\n"     // decimal: facet 10
      "f 0x1 0 1 0 8\n"     // not a decimal index
      "mc 1 2 3 ok\n";
  ASSERT_TRUE(x.load(file));
  EXPECT_EQ(x.summary.skipped, 8);
  for (int line : {3, 4, 5, 6, 7, 8, 9, 11})
    EXPECT_NE(x.out.find("line " + std::to_string(line) + " skipped"), std::string::npos) << line;
  EXPECT_EQ(x.out.find("line 2 skipped"), std::string::npos);
  EXPECT_STREQ(x.f(1).dataText.c_str(), "2.5");  // no '\r' kept
  EXPECT_EQ(x.f(10).hasData, 1);
  EXPECT_EQ(x.f(8).hasData, 0);
  EXPECT_EQ(x.f(4).hasData, 0);
  EXPECT_EQ(x.count, 1);
  EXPECT_EQ(x.low, 2.5f);
  EXPECT_EQ(x.high, 8.0f);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find("8 line(s)"), std::string::npos) << alerts[0];
}

// g takes latitude, longitude, radius and value. A longitude of 200 is accepted. The two painted
// facets get cmap2rgb colours scaled from 0-255 down to 0-1.
TEST(UserData, GeographicLines) {
  fixture x;
  // Radius 0: one facet, the one the ray from the centre meets; radius 180: all.
  ASSERT_TRUE(x.load("g 30 40 0 1\ng -20 200 0 3\n"));
  int painted = 0;
  for (int i = 0; i < x.t.shape.nbFacets; i++) painted += x.f(i).hasData;
  EXPECT_EQ(painted, 2);
  EXPECT_EQ(x.low, 1);
  EXPECT_EQ(x.high, 3);
  rgbColor lo = cmap2rgb(8, 1, 1, 3), hi = cmap2rgb(8, 3, 1, 3);
  int seenLow = 0, seenHigh = 0;
  for (int i = 0; i < x.t.shape.nbFacets; i++) {
    if (!x.f(i).hasData) continue;
    vect c = x.f(i).dataColor;
    if (vectEqual(c, vectDefine((float)(lo.r / 255.0), (float)(lo.g / 255.0), (float)(lo.b / 255.0)))) {
      seenLow++;
      // The text of a g line is its value printed with six decimals.
      EXPECT_STREQ(x.f(i).dataText.c_str(), "1.000000");
    }
    if (vectEqual(c, vectDefine((float)(hi.r / 255.0), (float)(hi.g / 255.0), (float)(hi.b / 255.0)))) seenHigh++;
  }
  EXPECT_EQ(seenLow, 1);
  EXPECT_EQ(seenHigh, 1);

  // A radius of 180 reaches every facet.
  fixture all;
  ASSERT_TRUE(all.load("g 0 0 180 5\n"));
  EXPECT_EQ(all.summary.facetsWithData, all.t.shape.nbFacets);

  // In a cap centred on latitude 90, a facet is painted exactly when its point in facetVertexArray
  // lies within 30 degrees of +z.
  fixture cap;
  ASSERT_TRUE(cap.load("g 90 0 30 5\n"));
  for (int i = 0; i < cap.t.shape.nbFacets; i++)
    EXPECT_EQ(cap.f(i).hasData != 0, angleV(cap.t.shape.facetVertexArray[i], vectDefine(0, 0, 1)) <= 30) << i;
}

// A ray from the comet's centre (in its neck) towards latitude 40, longitude
// 0 crosses the small lobe's surface before the big one's: a point of radius
// 0 marks the outer surface, the one seen from outside.
TEST(UserData, GeographicPointMarksTheOuterSurfaceOfAConcaveBody) {
  // Here the fixture only provides marker storage and the alert recorder; the comet shape is
  // loaded and freed separately.
  fixture x;
  testing::internal::CaptureStdout();
  shapeModel comet = loadShape(mt_test::dataPath("shapes/67P_lowres.obj").c_str());
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(isShapeLoaded(comet));
  const std::string path = tempFile("g 40 0 0 1\n");
  testing::internal::CaptureStdout();
  ASSERT_TRUE(applyUserData(path.c_str(), &comet, markerList{&x.positions, &x.labels, &x.count}, 8,
                            &x.low, &x.high, &x.summary));
  testing::internal::GetCapturedStdout();
  int painted = -1;
  for (int i = 0; i < comet.nbFacets; i++)
    if (comet.facetArray[i]->hasData) {
      EXPECT_EQ(painted, -1);
      painted = i;
    }
  ASSERT_GE(painted, 0);
  // The single painted facet must lie about 0.770 from the centre, which is where the outer
  // crossing of this model is.
  EXPECT_NEAR(norm(comet.facetVertexArray[painted]), 0.770, 0.02);
  freeShape(&comet);
}

// Each export row holds f, id, r, g, b, the text, then the area in %g. A facet with data but no
// text still gets a row starting "f 9 ".
TEST(UserData, ExportWritesDataColourAndText) {
  fixture x;
  std::string path = tempFile("");
  // No data: only the header.
  ASSERT_TRUE(exportShapeData(path.c_str(), x.t.shape));
  const std::string header = "#f facet_id RED_[0.0-1.0] GREEN_[0.0-1.0] BLUE_[0.0-1.0] data_value facet_area\n";
  EXPECT_EQ(readAll(path), header);
  ASSERT_TRUE(x.load("f 7 0.25 0.5 1 12.5 K\n"));
  x.f(7).displayColor = vectDefine(0.1f, 0.1f, 0.1f);  // shading must not leak into the export
  x.f(9).hasData = 1;                                   // data without text
  ASSERT_TRUE(exportShapeData(path.c_str(), x.t.shape));
  char row[256];
  snprintf(row, sizeof row, "f 7 0.250000 0.500000 1.000000 12.5 K %g\nf 9 ", x.f(7).facetArea);
  EXPECT_EQ(readAll(path).substr(0, header.size() + strlen(row)), header + row);
  // Read back: same colour, the text followed by the area, same value.
  fixture y;
  // The exported file, header included, loads back without skipping any line. The value 12.5 is
  // read again even though the area follows the text.
  ASSERT_TRUE(y.load(readAll(path)));
  EXPECT_TRUE(vectEqual(y.f(7).dataColor, vectDefine(0.25f, 0.5f, 1)));
  EXPECT_EQ(y.low, 12.5f);
  EXPECT_EQ(y.summary.skipped, 0);
  // A path that cannot be written makes the export fail and adds the only alert in this test.
  EXPECT_FALSE(exportShapeData("/proc/no/such/file", x.t.shape));
  EXPECT_EQ(alerts.size(), 1u);
}

// Exporting with nothing selected fails with an alert. Once facet 2 is selected, base plus ".obj"
// ends with its face, written with 1-based vertex indices.
TEST(UserData, SelectedSurface) {
  fixture x;
  std::string base = tempFile("");
  EXPECT_FALSE(exportSelectedSurface(&x.t.shape, base.c_str()));
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], "You must select at least one facet with the area tool");
  x.f(2).isSelected = 1;
  ASSERT_TRUE(exportSelectedSurface(&x.t.shape, base.c_str()));
  EXPECT_EQ(x.t.shape.nbSelected, 1);
  std::string obj = readAll(base + ".obj");
  EXPECT_EQ(obj.find("# surface extracted with morlaTessix\n# Tormequist - ZVK\nv "), 0u);
  const int* v = x.f(2).vertexIndices;
  std::string face = "f " + std::to_string(v[0] + 1) + " " + std::to_string(v[1] + 1) + " " +
                     std::to_string(v[2] + 1) + "\n";
  EXPECT_EQ(obj.substr(obj.size() - face.size()), face);
  // The file's header holds no lowercase 'v', so each one counts a vertex line, and every vertex
  // of the shape is written.
  EXPECT_EQ((int)std::count(obj.begin(), obj.end(), 'v'), x.t.shape.nbVertices + 0);
}

// A missing file returns false and raises no alert. It also accepts a null summary.
TEST(UserData, MissingFileChangesNothing) {
  fixture x;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(applyUserData("/no/such/file.txt", &x.t.shape, markerList{&x.positions, &x.labels, &x.count},
                             8, &x.low, &x.high, nullptr));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(x.count, 0);
  EXPECT_TRUE(alerts.empty());
}

}  // namespace
