// Map projections: the seam rule, extents, grid values and positions as
// tables, then the four maps of a known sphere drawn by the real view under
// Xvfb and read back pixel by pixel (orientation, skipped hemispheres, grid,
// title, global map and draped images).
#include "render/map_projections.h"

#include <FL/Fl.H>
#include <FL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "geometry/map_coordinates.h"
#include "render/draw_shape.h"
#include "render/opengl_box.h"
#include "render/render_globals.h"
#include "scene/image_draping.h"
#include "scene/scene_globals.h"
#include "support/gl_window.h"
#include "support/process_state.h"
#include "support/test_shapes.h"
#include "support/view_window.h"

namespace {

// ---- Plain parts ------------------------------------------------------------------

TEST(SeamRule, LoneVertexAcrossTheSeamJoinsTheOthers) {
  struct seamCase {
    float in[3], out[3];
  } cases[] = {
      {{-170, 175, 178}, {190, 175, 178}},
      {{170, -175, -178}, {-190, -175, -178}},
      {{175, -170, 178}, {175, 190, 178}},
      {{175, 178, -170}, {175, 178, 190}},
      {{-175, 170, -178}, {-175, -190, -178}},
      {{-140, 10, 150}, {-140, 10, 150}},    // a large facet: not shifted
      {{-130, 131, 140}, {-130, 131, 140}},  // -130 is not beyond -130
      {{150, 160, 170}, {150, 160, 170}},    // one side only
  };
  for (const seamCase& c : cases) {
    float a = c.in[0], b = c.in[1], d = c.in[2];
    seamRule(&a, &b, &d);
    EXPECT_FLOAT_EQ(a, c.out[0]) << c.in[0] << " " << c.in[1] << " " << c.in[2];
    EXPECT_FLOAT_EQ(b, c.out[1]) << c.in[0] << " " << c.in[1] << " " << c.in[2];
    EXPECT_FLOAT_EQ(d, c.out[2]) << c.in[0] << " " << c.in[1] << " " << c.in[2];
  }
  struct segCase {
    float e, f, e2, f2;
  } segs[] = {{-170, 170, 190, 170}, {170, -170, 170, 190}, {-100, 170, -100, 170}, {10, 20, 10, 20}};
  for (const segCase& c : segs) {
    float e = c.e, f = c.f;
    seamRuleSegment(&e, &f);
    EXPECT_FLOAT_EQ(e, c.e2);
    EXPECT_FLOAT_EQ(f, c.f2);
  }
}

TEST(MapExtent, AspectBranchesZoomAndPan) {
  struct extentCase {
    int type, w, h;
    float zoom, sx, sy;
    double l, r, b, t;
  } cases[] = {
      {1, 800, 800, 1, 0, 0, -210, 210, -210, 210},
      {1, 1600, 400, 1, 0, 0, -420, 420, -105, 105},
      {4, 800, 400, 1, 0, 0, -210, 210, -105, 105},
      {1, 800, 800, 2, 0, 0, -105, 105, -105, 105},
      {1, 800, 400, 1, 10, 5, -200, 220, -110, 100},
      {2, 800, 800, 1, 0, 0, -160, 160, -160, 160},
      {3, 800, 400, 2, 0, 0, -160, 160, -80, 80},
  };
  for (const extentCase& c : cases) {
    double e[4];
    mapExtent(c.type, c.w, c.h, c.zoom, c.sx, c.sy, e);
    EXPECT_NEAR(e[0], c.l, 1e-3) << c.type << " " << c.w << "x" << c.h;
    EXPECT_NEAR(e[1], c.r, 1e-3) << c.type << " " << c.w << "x" << c.h;
    EXPECT_NEAR(e[2], c.b, 1e-3) << c.type << " " << c.w << "x" << c.h;
    EXPECT_NEAR(e[3], c.t, 1e-3) << c.type << " " << c.w << "x" << c.h;
  }
}

TEST(MapTitleRoom, GrowsTheMapOnlyWhereTheTitleWouldMeetTheLabels) {
  struct Case {
    int type, w, h;
    double factor;
  } cases[] = {
      {1, 800, 800, 1.0},                         // labels far below the title
      {1, 800, 400, 95.0 * 400 / (316.0 * 105)},  // both on one line without it
      {4, 1600, 400, 95.0 * 400 / (316.0 * 105)},
      {1, 800, 420, 95.0 * 420 / (336.0 * 110.25)},
      {2, 1600, 400, 1.0},  // polar maps keep their extent
      {3, 1600, 400, 1.0},
      {1, 800, 80, 1.0},  // no room for a title band at all
  };
  for (const Case& c : cases)
    EXPECT_NEAR(mapTitleRoom(c.type, c.w, c.h), c.factor, 1e-6)
        << c.type << " " << c.w << "x" << c.h;
}

TEST(LabelStride, EveryLabelWhereTheyFitFewerWhereTheyWouldTouch) {
  EXPECT_EQ(labelStride(57, 34), 1);
  EXPECT_EQ(labelStride(24.7, 34), 2);
  EXPECT_EQ(labelStride(8, 34), 5);
  EXPECT_EQ(labelStride(0, 34), 1);
  EXPECT_EQ(labelStride(NAN, 34), 1);
  EXPECT_EQ(labelStride(1e-9, 34), 360);
}

TEST(MapGrid, ValuesOfTheGridAndGuardsOnTheStep) {
  std::vector<int> meridians = gridValuesUp(-180, 180, 30);
  ASSERT_EQ(meridians.size(), 13u);
  EXPECT_EQ(meridians.front(), -180);
  EXPECT_EQ(meridians.back(), 180);
  EXPECT_EQ(gridValuesUp(-90, 90, 30).size(), 7u);
  EXPECT_EQ(gridValuesUp(0, 359, 30).size(), 12u);
  EXPECT_EQ(polarCircleValues(30), (std::vector<int>{60, 30, 0}));
  EXPECT_EQ(gridValuesUp(-90, 90, 45), (std::vector<int>{-90, -45, 0, 45, 90}));
  // Steps that would never end: taken as 30, or advanced by a degree at least.
  for (float bad : {0.0f, -5.0f, NAN, INFINITY}) {
    EXPECT_EQ(gridValuesUp(-180, 180, bad).size(), 13u) << bad;
    EXPECT_EQ(polarCircleValues(bad).size(), 3u) << bad;
  }
  std::vector<int> fine = gridValuesUp(-90, 90, 0.5f);
  EXPECT_EQ(fine.back(), 90);
  EXPECT_LE(fine.size(), 181u);
  EXPECT_EQ(polarCircleValues(0.5f).back(), -9);
}

TEST(MapPosition, PolarAndKavrayskiyPositions) {
  struct posCase {
    int type;
    float lat, lon, x, y;
  } cases[] = {
      {1, 20, -170, -170, 20},
      {2, 60, 0, 0, -30},      // north: longitude 0 points down
      {2, 60, 90, 30, 0},      // 90 right
      {2, 60, 180, 0, 30},     // 180 up
      {3, -60, 0, 0, 30},      // south: 0 up
      {3, -60, 90, 30, 0},
      {4, 0, 180, 155.88457f, 0},
      {4, 90, 100, 43.30127f, 90},
  };
  for (const posCase& c : cases) {
    float x, y;
    mapPosition(c.type, c.lat, c.lon, &x, &y);
    EXPECT_NEAR(x, c.x, 1e-3) << c.type << " " << c.lat << " " << c.lon;
    EXPECT_NEAR(y, c.y, 1e-3) << c.type << " " << c.lat << " " << c.lon;
  }
  EXPECT_FLOAT_EQ(lonk(45, 90), 1.5f * 90 * std::sqrt(1.0f / 3 - 0.0625f));
  EXPECT_FALSE(polarMapSkips(2, -10.0f));
  EXPECT_TRUE(polarMapSkips(2, -10.5f));
  EXPECT_FALSE(polarMapSkips(3, 10.0f));
  EXPECT_TRUE(polarMapSkips(3, 10.5f));
  EXPECT_FALSE(polarMapSkips(1, -80.0f));
}

// ---- The maps in a real view ----------------------------------------------------------

GLuint g_images[1] = {0};

// A sphere whose facets are red in the north, green in the east (longitude
// 0 to 180) and always half blue, so no facet has the background's colour.
class MapView : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!mt_test::haveDisplay()) GTEST_FAIL() << "no X display";
    mt_test::resetProcessState();
    _isFirstRender = false;
    _showLabels = false;
    sphere_ = mt_test::icosphere(4, 1.0f);
    buildMap(&sphere_.shape);
    sphere_.shape.graticuleRes = 30;
    for (int i = 0; i < sphere_.shape.nbFacets; ++i) {
      facet* f = sphere_.shape.facetArray[i];
      const vect c = sphere_.shape.facetVertexArray[i];
      f->displayColor = vect{c.z > 0 ? 1.0f : 0.0f, c.y > 0 ? 1.0f : 0.0f, 0.5f};
      f->isTextured = false;
    }
    _missionObjects[0].shape = sphere_.shape;
    _nbMissionObjects = 1;
    _showMap = true;
    ASSERT_TRUE(view_.open(800, 800, "map"));
  }
  void TearDown() override {
    if (view_.box()) {
      view_.box()->make_current();
      if (g_images[0]) glDeleteTextures(1, g_images);
      if (_fullMapTexture) glDeleteTextures(1, &_fullMapTexture);
    }
    view_.close();
    g_images[0] = 0;
    mt_test::resetProcessState();
    free(sphere_.shape.latLonArray);
  }
  mt_test::GlImage frame(int mapType) {
    _mapType = mapType;
    view_.box()->redraw();
    return view_.frame();
  }
  // A 2 x 1 texture: red on the left half, blue on the right.
  GLuint redBlueTexture() {
    view_.box()->make_current();
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    const unsigned char px[6] = {255, 0, 0, 0, 0, 255};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, px);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return t;
  }
  mt_test::testShape sphere_;
  mt_test::viewWindow view_;
};

// Window pixel of a map point (x, y) for an 800 x 800 view of extent e.
void toPixel(double mx, double my, double half, int* px, int* py) {
  *px = (int)((mx + half) / (2 * half) * 800);
  *py = (int)((my + half) / (2 * half) * 800);
}

struct probe {
  float lat, lon;
  int r, g, b;  // expected colour
};

void expectProbes(const mt_test::GlImage& img, int mapType, double half, const probe* probes, int n) {
  for (int k = 0; k < n; ++k) {
    const probe& p = probes[k];
    float mx, my;
    mapPosition(mapType, p.lat, p.lon, &mx, &my);
    int x, y;
    toPixel(mx, my, half, &x, &y);
    EXPECT_NEAR(img.r(x, y), p.r, 3) << "map " << mapType << " lat " << p.lat << " lon " << p.lon;
    EXPECT_NEAR(img.g(x, y), p.g, 3) << "map " << mapType << " lat " << p.lat << " lon " << p.lon;
    EXPECT_NEAR(img.b(x, y), p.b, 3) << "map " << mapType << " lat " << p.lat << " lon " << p.lon;
  }
}

TEST_F(MapView, EveryMapPutsNorthEastSouthWestWhereTheyBelong) {
  const probe whole[] = {{45, 90, 255, 255, 128},
                         {45, -90, 255, 0, 128},
                         {-45, 90, 0, 255, 128},
                         {-45, -90, 0, 0, 128}};
  expectProbes(frame(1), 1, 210, whole, 4);
  expectProbes(frame(4), 4, 210, whole, 4);
  // Polar maps: the far hemisphere is left out and shows the background.
  const probe north[] = {{45, 90, 255, 255, 128}, {45, -90, 255, 0, 128}, {60, 45, 255, 255, 128},
                         {-45, 90, 0, 0, 0}};
  expectProbes(frame(2), 2, 160, north, 4);
  const probe south[] = {{-45, 90, 0, 255, 128}, {-45, -90, 0, 0, 128}, {45, 90, 0, 0, 0}};
  expectProbes(frame(3), 3, 160, south, 3);
}

TEST_F(MapView, BeyondTheSeamAndOutsideTheMapIsBackground) {
  mt_test::GlImage img = frame(1);
  int x, y;
  for (float lon : {-200.0f, -185.0f, 185.0f, 200.0f}) {
    toPixel(lon, 10, 210, &x, &y);
    EXPECT_EQ(img.b(x, y), 0) << lon;
    EXPECT_EQ(img.r(x, y), 0) << lon;
  }
  toPixel(0, 100, 210, &x, &y);
  EXPECT_EQ(img.b(x, y), 0);
  // Up to the seam the facets are there on both sides, whichever side the
  // seam rule moved the facets that cross it.
  for (int type : {1, 4}) {
    mt_test::GlImage map = frame(type);
    for (float lat = -80; lat <= 80; lat += 2.5f)
      for (float lon : {-179.5f, 179.5f}) {
        float mx, my;
        mapPosition(type, lat, lon, &mx, &my);
        toPixel(mx, my, 210, &x, &y);
        EXPECT_NEAR(map.b(x, y), 128, 3) << "map " << type << " lat " << lat << " lon " << lon;
      }
  }
}

int whiteIn(const mt_test::GlImage& img, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (img.r(x, y) > 200 && img.g(x, y) > 200 && img.b(x, y) > 200) ++n;
  return n;
}

TEST_F(MapView, GridLinesLabelsAndTitleOnlyWithLabels) {
  for (int type = 1; type <= 4; ++type) {
    _showLabels = false;
    mt_test::GlImage plain = frame(type);
    _showLabels = true;
    mt_test::GlImage grid = frame(type);
    EXPECT_EQ(whiteIn(plain, 0, 0, 800, 800), 0) << type;
    EXPECT_GT(whiteIn(grid, 150, 770, 650, 800), 50) << "title of map " << type;
    // The depth test is left on in either case.
    view_.box()->make_current();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << type;
  }
  // Equirectangular grid: the meridian of longitude 0 and the parallel of
  // latitude 30 are white lines over the facets.
  _showLabels = true;
  mt_test::GlImage grid = frame(1);
  int x, y;
  toPixel(0, 60, 210, &x, &y);
  EXPECT_GT(whiteIn(grid, x - 1, y, x + 1, y + 1), 0);
  toPixel(60, 30, 210, &x, &y);
  EXPECT_GT(whiteIn(grid, x, y - 1, x + 1, y + 1), 0);
  // A meridian label "90" below the map (y = -100) left of longitude 90.
  toPixel(90, -100, 210, &x, &y);
  EXPECT_GT(whiteIn(grid, x - 10, y - 2, x + 10, y + 14), 5);
}

TEST_F(MapView, GlobalMapAndDrapedImageTakeTheirOwnTextures) {
  _fullMapTexture = redBlueTexture();
  _showFullMap = true;
  // u = (lon + 180) / 360: longitude -90 is at the red texel, 90 at the blue one.
  const probe full[] = {{10, -90, 255, 0, 0}, {10, 90, 0, 0, 255}, {-40, -90, 255, 0, 0}};
  expectProbes(frame(1), 1, 210, full, 3);
  expectProbes(frame(2), 2, 160, full, 2);  // the polar maps show the global map too
  _showFullMap = false;

  // Facets of the north-east quarter carry image 0 at its red texel.
  g_images[0] = redBlueTexture();
  _nbTexturesStored = 1;  // one image draped, in this texture
  _allTextures[0] = g_images[0];
  for (int i = 0; i < sphere_.shape.nbFacets; ++i) {
    facet* f = sphere_.shape.facetArray[i];
    const vect c = sphere_.shape.facetVertexArray[i];
    if (c.z > 0 && c.y > 0) {
      f->isTextured = true;
      f->textureIndex = 0;
      for (int k = 0; k < 3; ++k) f->texCoords[k][0] = 0.25f, f->texCoords[k][1] = 0.5f;
    }
  }
  _showImage = true;
  const probe draped[] = {{45, 90, 255, 0, 0}, {45, -90, 255, 0, 128}, {-45, 90, 0, 255, 128}};
  for (int type : {1, 2, 4}) expectProbes(frame(type), type, type == 2 ? 160 : 210, draped, type == 2 ? 2 : 3);
  _showImage = false;
  const probe undraped[] = {{45, 90, 255, 255, 128}};
  expectProbes(frame(1), 1, 210, undraped, 1);
}

}  // namespace

namespace {

// Window row (from the bottom) of map height y in a view of the map type
// with labels shown, at zoom 1.
double rowOf(int type, int w, int h, double y) {
  double e[4];
  mapExtent(type, w, h, 1, 0, 0, e);
  const double f = mapTitleRoom(type, w, h);
  return (y - e[2] * f) / ((e[3] - e[2]) * f) * h;
}

bool white(const mt_test::GlImage& img, int x, int y) {
  return img.r(x, y) > 200 && img.g(x, y) > 200 && img.b(x, y) > 200;
}

}  // namespace

TEST_F(MapView, TitleStaysAboveTheTopLongitudeLabelsInAWideView) {
  const int W = 800, H = 400;
  view_.box()->resize(0, 0, W, H);
  _showLabels = true;
  for (int type : {1, 4}) {
    // The title alone, in the middle columns of its line: one grid value
    // only, whose label lies left of them.
    _missionObjects[0].shape.graticuleRes = 400;
    const mt_test::GlImage titleOnly = frame(type);
    _missionObjects[0].shape.graticuleRes = 30;
    const mt_test::GlImage full = frame(type);
    ASSERT_EQ(full.h, H);
    // Above the top parallel (latitude 90): the title's rows and the rows of
    // what the labels add, counted from the top edge.
    const int lineRow = (int)rowOf(type, W, H, 90) + 2;
    int titleBottom = -1, labelTop = H;
    for (int y = H - 1; y > lineRow; y--)
      for (int x = 0; x < W; x++) {
        const int fromTop = H - 1 - y;
        if (x >= 300 && x < 500 && white(titleOnly, x, y))
          titleBottom = std::max(titleBottom, fromTop);
        if (white(full, x, y) && !white(titleOnly, x, y)) labelTop = std::min(labelTop, fromTop);
      }
    EXPECT_GT(titleBottom, 0) << "no title on map " << type;
    EXPECT_LT(labelTop, H) << "no top labels on map " << type;
    EXPECT_GT(labelTop, titleBottom) << "the title runs into the labels of map " << type;
    if (HasFailure()) full.writePng("wide_map_" + std::to_string(type) + ".png");
  }
}

TEST_F(MapView, KavrayskiyLabelsAlongTheBottomEdgeStayApart) {
  _showLabels = true;
  _missionObjects[0].shape.graticuleRes = 30;
  const mt_test::GlImage img = frame(4);
  // The digits of the labels under the map (baseline y = -100), above the
  // label of latitude -90 (baseline y = -92, near the middle).
  const int base = (int)rowOf(4, 800, 800, -100);
  std::vector<bool> lit(800, false);
  for (int y = base - 1; y < base + 12; y++)
    for (int x = 0; x < 800; x++) lit[x] = lit[x] || white(img, x, y);
  // Runs of columns with digits, split where 4 columns or more are empty:
  // each is one label of at most three digits.
  std::vector<int> widths;
  for (int x = 0, start = -1, empty = 0; x <= 800; x++) {
    if (x < 800 && lit[x]) {
      if (start < 0) start = x;
      empty = 0;
    } else if (start >= 0 && (++empty >= 4 || x == 800)) {
      widths.push_back(x - empty + 1 - start);
      start = -1;
    }
  }
  EXPECT_GE(widths.size(), 5u);
  for (int w : widths) EXPECT_LE(w, 36) << "labels run into each other";
  if (HasFailure()) img.writePng("kavrayskiy_labels.png");
}
