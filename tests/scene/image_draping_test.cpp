// Image draping: image conversion, orientation, the pinhole projection and
// its hidden-facet pass (fast against the plain pairwise reference), both
// methods on a sphere seen from +x (which facets, and the image's
// orientation on them), points behind the camera, the slots, and the menu
// commands with real files and a real GL context.
#include "scene/image_draping.h"

#include <FL/Fl.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Shared_Image.H>
#include <FL/gl.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <sys/stat.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "scene/camera.h"
#include "scene/mission_load.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"
#include "support/gl_window.h"
#include "support/headless_scene_hooks.h"
#include "support/image_headers.h"
#include "support/scene_fixtures.h"
#include "support/temp_dir.h"
#include "support/test_shapes.h"

namespace {

// ---- Images ----------------------------------------------------------------------

TEST(DrapeImage, GreyAndGreyAlphaBecomeGreyRgbOtherChannelCountsAreRefused) {
  struct imageCase {
    int d;
    bool ok;
    int channels;
  } cases[] = {{1, true, 3}, {2, true, 3}, {3, true, 3}, {4, true, 4}, {5, false, 0}};
  for (const imageCase& c : cases) {
    std::vector<unsigned char> px(2 * 2 * c.d);
    for (size_t i = 0; i < px.size(); ++i) px[i] = (unsigned char)(10 * i + 7);
    Fl_RGB_Image img(px.data(), 2, 2, c.d);
    textureImage out;
    std::string why;
    EXPECT_EQ(imageToTexture(&img, &out, &why), c.ok) << c.d;
    if (!c.ok) {
      EXPECT_EQ(why,
                "the image has 5 channels per pixel; 1 (grey), 2 (grey and alpha), 3 (RGB) or 4 "
                "(RGBA) are read");
      continue;
    }
    EXPECT_EQ(out.channels, c.channels);
    for (int p = 0; p < 4; ++p) {
      const unsigned char* o = &out.pixels[p * out.channels];
      if (c.d <= 2) {
        EXPECT_EQ(o[0], px[p * c.d]);  // grey in every colour
        EXPECT_EQ(o[1], px[p * c.d]);
        EXPECT_EQ(o[2], px[p * c.d]);
      } else {
        for (int k = 0; k < c.d; ++k) EXPECT_EQ(o[k], px[p * c.d + k]);
      }
    }
  }
  Fl_RGB_Image empty((const unsigned char*)nullptr, 0, 0, 3);
  textureImage out;
  std::string why;
  EXPECT_FALSE(imageToTexture(&empty, &out, &why));
  EXPECT_EQ(why, "the image has no pixels");
  EXPECT_FALSE(imageToTexture(&empty, &out, nullptr));  // the reason is optional
}

TEST(DrapeImage, FilesAreDecodedByTheToolkitAndBadFilesSayWhy) {
  mt_test::tempDir dir("drape");
  const unsigned char grey[6] = {0, 50, 100, 150, 200, 250};
  const unsigned char greyAlpha[12] = {0, 255, 50, 255, 100, 0, 150, 255, 200, 255, 250, 128};
  ASSERT_TRUE(stbi_write_png((dir / "grey.png").c_str(), 3, 2, 1, grey, 3));
  ASSERT_TRUE(stbi_write_png((dir / "ga.png").c_str(), 3, 2, 2, greyAlpha, 6));
  ASSERT_TRUE(dir.write("junk.png", "this is no picture"));
  for (const char* name : {"grey.png", "ga.png"}) {
    textureImage out;
    std::string why;
    ASSERT_TRUE(loadDrapeImage((dir / name).c_str(), &out, nullptr, &why)) << name << why;
    EXPECT_EQ(out.w, 3);
    EXPECT_EQ(out.h, 2);
    EXPECT_EQ(out.channels, 3);
    EXPECT_EQ(out.pixels[3 * 4 + 1], 200) << name;  // pixel (1, 1), top row first
  }
  textureImage out;
  std::string why;
  // A GIF, even a sound one, is refused before the toolkit's decoder sees it.
  ASSERT_TRUE(dir.write("white.gif", mt_test::whiteGif2x2()));
  EXPECT_FALSE(loadDrapeImage((dir / "white.gif").c_str(), &out, nullptr, &why));
  EXPECT_EQ(why, (dir / "white.gif") +
                     ": GIF images are not read (a damaged one could crash the program): convert it to PNG");
  EXPECT_FALSE(loadDrapeImage((dir / "junk.png").c_str(), &out, nullptr, &why));
  EXPECT_EQ(why, (dir / "junk.png") + ": unknown image format");
  EXPECT_FALSE(loadDrapeImage((dir / "missing.png").c_str(), &out, nullptr, &why));
  EXPECT_FALSE(loadDrapeImage((dir / "missing.png").c_str(), &out, nullptr, nullptr));
}

// ---- Pinhole projection ----------------------------------------------------------------

TEST(Pinhole, OrientationByTheExactSpacecraftName) {
  struct nameCase {
    const char* name;
    imageOrientation o;
  } cases[] = {{"Dawn", ORIENT_DAWN},          {"Hayabusa2", ORIENT_HAYABUSA2}, {"HERA", ORIENT_HAYABUSA2},
               {"Hayabusa", ORIENT_HAYABUSA},  {"Hayabusa ", ORIENT_DEFAULT},   {"dawn", ORIENT_DEFAULT},
               {"ROSETTA", ORIENT_DEFAULT},    {"", ORIENT_DEFAULT}};
  for (const nameCase& c : cases) EXPECT_EQ(orientationOf(c.name), c.o) << "'" << c.name << "'";
}

missionObject cameraAtOrigin() {
  missionObject o{};
  o.scPos = vect{0, 0, 0};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) o.toCamera[r][c] = r == c ? 1.0f : 0.0f;
  return o;
}

TEST(Pinhole, ColumnRowAndTheTurnsOfEachSpacecraft) {
  // A point at image column 10, row 20 of a 100 x 100 image (IFOV 0.01).
  const missionObject o = cameraAtOrigin();
  const vect Q{0.295f, -0.395f, 1.0f};
  struct turnCase {
    imageOrientation o;
    float x, y;
  } cases[] = {{ORIENT_DEFAULT, 10, 20}, {ORIENT_DAWN, 80, 10}, {ORIENT_HAYABUSA2, 20, 90}, {ORIENT_HAYABUSA, 90, 80}};
  for (const turnCase& c : cases) {
    float x, y;
    ASSERT_TRUE(pinholeProject(Q, o, 0.01f, 100, 100, c.o, &x, &y));
    EXPECT_FLOAT_EQ(x, c.x) << c.o;
    EXPECT_FLOAT_EQ(y, c.y) << c.o;
  }
  float x, y;
  EXPECT_FALSE(pinholeProject(vect{0.295f, -0.395f, -1.0f}, o, 0.01f, 100, 100, ORIENT_DEFAULT, &x, &y));
  EXPECT_FALSE(pinholeProject(vect{0.1f, 0.1f, 0.0f}, o, 0.01f, 100, 100, ORIENT_DEFAULT, &x, &y));
}

facetProjection tri(float x1, float y1, float x2, float y2, float x3, float y3, float dist) {
  return facetProjection{x1, y1, x2, y2, x3, y3, (x1 + x2 + x3) / 3, (y1 + y2 + y3) / 3, dist};
}

TEST(Pinhole, NearerTriangleOverACentreHidesItEqualDistancesDoNot) {
  // Two triangles each covering the other's centre.
  std::vector<facetProjection> c = {tri(0.1f, 0.1f, 0.6f, 0.1f, 0.1f, 0.6f, 5),
                                    tri(0.15f, 0.15f, 0.65f, 0.15f, 0.15f, 0.65f, 4)};
  EXPECT_EQ(hiddenCandidates(c), (std::vector<char>{1, 0}));
  EXPECT_EQ(hiddenCandidatesReference(c), (std::vector<char>{1, 0}));
  c[0].dist = c[1].dist = 4;
  EXPECT_EQ(hiddenCandidates(c), (std::vector<char>{0, 0}));
  EXPECT_EQ(hiddenCandidates({}), std::vector<char>{});
}

TEST(Pinhole, FastHiddenPassEqualsThePairwiseReference) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(0, 1), s(-0.02f, 0.02f), d(1, 100);
  for (int n : {1, 10, 500, 5000}) {
    std::vector<facetProjection> c;
    for (int i = 0; i < n; ++i) {
      const float x = u(rng), y = u(rng);
      // Mostly small triangles, a few large ones spanning much of the image.
      const float k = i % 97 == 0 ? 20.0f : 1.0f;
      c.push_back(tri(x + k * s(rng), y + k * s(rng), x + k * s(rng), y + k * s(rng), x + k * s(rng),
                      y + k * s(rng), d(rng)));
      if (i % 5 == 0) c.back().dist = 50;  // ties
    }
    EXPECT_EQ(hiddenCandidates(c), hiddenCandidatesReference(c)) << n;
  }
}

// ---- The scene: a sphere of radius 1 seen from (10, 0, 0) ----------------------------------

class DrapeScene : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_test::resetScene();
    sphere_ = mt_test::icosphere(3, 1.0f);
    object(0, sphere_.shape, vect{0, 0, 0});
    _nbMissionObjects = 1;
    camera_.IFOV = 0.004f;
    camera_.imWidth = camera_.imHeight = 100;
    camera_.position = vect{10, 0, 0};
    _camera = &camera_;
    _spiceK.aimPoint = vect{0, 0, 0};
    _spiceK.camUp = vect{0, 0, 1};
    _spiceK.camRight = vect{0, 1, 0};
    _spiceK.scDist = 10;
    snprintf(_spiceK.scName, sizeof _spiceK.scName, "TEST");
    _maxRadius = 1;
  }
  void TearDown() override { scene_test::resetScene(); }
  // Object k at `position` (no turn), the spacecraft at (10, 0, 0) looking
  // along -x with z up and y right.
  void object(int k, const shapeModel& s, vect position) {
    missionObject& o = _missionObjects[k];
    o = missionObject{};
    o.shape = s;
    o.position = position;
    snprintf(o.spiceName, sizeof o.spiceName, "BODY%i", k);
    o.scPos = vectSubtract(vect{10, 0, 0}, position);
    const float M[3][3] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) o.toCamera[r][c] = M[r][c];
    for (int m = 0; m < MAX_MISSION_OBJECTS; ++m) o.relPos[m] = vect{0, 0, 0};
  }
  // The draped facets must face the spacecraft, cover the visible half, and
  // carry the image upright: u grows to the right (+y), v downwards (-z).
  void expectUprightFront(const shapeModel& s, float minCover, float imagePixels = 100) {
    int draped = 0, front = 0;
    for (int f = 0; f < s.nbFacets; ++f) {
      const facet* F = s.facetArray[f];
      const vect N = s.normArray[f], C = s.facetVertexArray[f];
      if (N.x > 0.3f) ++front;
      if (!F->isTextured) continue;
      ++draped;
      EXPECT_GT(N.x, 0.0f) << f;
      const float u = (F->texCoords[0][0] + F->texCoords[1][0] + F->texCoords[2][0]) / 3;
      const float v = (F->texCoords[0][1] + F->texCoords[1][1] + F->texCoords[2][1]) / 3;
      // Angle off the boresight over the image's angular size.
      const float k = 1.0f / ((10 - C.x) * camera_.IFOV * imagePixels);
      EXPECT_NEAR(u, 0.5f + C.y * k, 0.03f) << f;
      EXPECT_NEAR(v, 0.5f - C.z * k, 0.03f) << f;
    }
    EXPECT_GE(draped, (int)(minCover * front));
  }
  mt_test::testShape sphere_;
  TrackBallCamera camera_;
};

TEST_F(DrapeScene, PinholeDrapesTheVisibleHalfUpright) {
  EXPECT_GT(projectImageSized(100, 100), 0);
  expectUprightFront(sphere_.shape, 1.0f);
}

TEST_F(DrapeScene, PinholeKeepsEarlierImagesUnlessReplacing) {
  projectImageSized(100, 100);
  _nbTexturesStored = 1;
  const int covered = projectImageSized(100, 100);
  EXPECT_GT(covered, 0);  // facets kept are counted as covered
  for (int f = 0; f < sphere_.shape.nbFacets; ++f)
    if (sphere_.shape.facetArray[f]->isTextured) {
      EXPECT_EQ(sphere_.shape.facetArray[f]->textureIndex, 0);
    }
  _replaceTexture = true;
  projectImageSized(100, 100);
  for (int f = 0; f < sphere_.shape.nbFacets; ++f)
    if (sphere_.shape.facetArray[f]->isTextured) {
      EXPECT_EQ(sphere_.shape.facetArray[f]->textureIndex, 1);
    }
}

TEST_F(DrapeScene, TinyShapesAndFacetsBehindTheCameraAreSafe) {
  // A tetrahedron (4 facets) in front, and a triangle behind the spacecraft
  // turned towards +x: its mirror image would fall inside the frame.
  mt_test::testShape tet = mt_test::makeShape({{1, 0, 0}, {-1, 1, 0}, {-1, -1, 0.5f}, {-1, 0, -1}},
                                              {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}});
  mt_test::testShape behind = mt_test::makeTriangles({{vect{0, 0.2f, 0.2f}, vect{0, -0.2f, 0.2f}, vect{0, 0, -0.2f}}});
  if (behind.shape.normArray[0].x < 0)
    behind = mt_test::makeTriangles({{vect{0, -0.2f, 0.2f}, vect{0, 0.2f, 0.2f}, vect{0, 0, -0.2f}}});
  object(0, tet.shape, vect{0, 0, 0});
  object(1, behind.shape, vect{20, 0, 0});
  _missionObjects[0].relPos[1] = vect{20, 0, 0};
  _missionObjects[1].relPos[0] = vect{-20, 0, 0};
  _nbMissionObjects = 2;
  ASSERT_GT(behind.shape.normArray[0].x, 0);
  projectImageSized(100, 100);
  EXPECT_FALSE(behind.shape.facetArray[0]->isTextured);
  int draped = 0;
  for (int f = 0; f < 4; ++f) draped += tet.shape.facetArray[f]->isTextured;
  EXPECT_GT(draped, 0);
}

// ---- Depth method and commands in a real GL context ---------------------------------------

mt_test::GlTestWindow* g_window = nullptr;
bool testViewContext(int* w, int* h) {
  if (!g_window) return false;
  g_window->make_current();
  *w = g_window->w();
  *h = g_window->h();
  return true;
}
int g_shown = 0;
GLuint g_fullMap = 0;
void countShown() { ++g_shown; }
void recordFullMap(GLuint t) { g_fullMap = t; }

class DrapeView : public DrapeScene {
 protected:
  void SetUp() override {
    DrapeScene::SetUp();
    if (!mt_test::haveDisplay()) GTEST_FAIL() << "no X display";
    window_ = new mt_test::GlTestWindow(400, 400, "drape");
    ASSERT_TRUE(window_->ready());
    g_window = window_;
    _sceneHooks.viewContext = testViewContext;
    _sceneHooks.showImages = countShown;
    _sceneHooks.showFullMap = recordFullMap;
    g_shown = 0;
    g_fullMap = 0;
    _timeSet = true;
  }
  void TearDown() override {
    if (window_) {
      window_->make_current();
      for (int i = 0; i < MAX_TEXTURES; ++i)
        if (_allTextures[i]) glDeleteTextures(1, &_allTextures[i]), _allTextures[i] = 0;
      if (_fullMapTextureName) glDeleteTextures(1, &_fullMapTextureName), _fullMapTextureName = 0;
      window_->hide();
      Fl::flush();
      delete window_;
    }
    g_window = nullptr;
    DrapeScene::TearDown();
  }
  std::string greyImage(const std::string& name) {
    mt_test::writeGreyPng(dir_ / name);
    return dir_ / name;
  }
  mt_test::GlTestWindow* window_ = nullptr;
  mt_test::tempDir dir_{"drape-view"};
};

TEST_F(DrapeView, DepthMethodDrapesTheVisibleHalfUprightAndNothingHiddenOrBehind) {
  // A second sphere straight behind the first (hidden), a third behind the
  // spacecraft (never projected, even mirrored).
  mt_test::testShape hidden = mt_test::icosphere(2, 0.5f), back = mt_test::icosphere(2, 0.5f);
  object(1, hidden.shape, vect{-5, 0, 0});
  object(2, back.shape, vect{15, 0, 0});
  _nbMissionObjects = 3;
  EXPECT_GT(projectImage(), 0);
  expectUprightFront(sphere_.shape, 0.9f);
  for (const shapeModel* s : {&hidden.shape, &back.shape})
    for (int f = 0; f < s->nbFacets; ++f) EXPECT_FALSE(s->facetArray[f]->isTextured) << f;
  _sceneHooks.viewContext = mt_test::headlessSceneHooks().viewContext;
  EXPECT_EQ(projectImage(), -1);  // no view: nothing happens
}

TEST_F(DrapeView, DepthAndPinholeMethodsAgreeOnASphere) {
  camera_.imWidth = camera_.imHeight = 1000;  // the same field of view, finer pixels
  camera_.IFOV = 0.0004f;
  projectImage();
  std::vector<char> depth;
  for (int f = 0; f < sphere_.shape.nbFacets; ++f) {
    depth.push_back(sphere_.shape.facetArray[f]->isTextured);
    sphere_.shape.facetArray[f]->isTextured = false;
  }
  projectImageSized(1000, 1000);
  int differ = 0, draped = 0;
  for (int f = 0; f < sphere_.shape.nbFacets; ++f) {
    draped += depth[f];
    differ += depth[f] != (char)sphere_.shape.facetArray[f]->isTextured;
    // Away from the limb both see the same facets; at grazing angles the
    // depth method's fixed tolerance leaves some out.
    if (sphere_.shape.normArray[f].x > 0.3f) {
      EXPECT_EQ(depth[f], (char)sphere_.shape.facetArray[f]->isTextured) << f;
    }
  }
  EXPECT_LE(differ, draped / 5);
}

TEST_F(DrapeView, SequenceDrapingFillsSlotsAndRefusesPastTheLast) {
  const std::string file = greyImage("g.png");
  std::string why;
  for (int i = 0; i < MAX_DRAPED_IMAGES; ++i) {
    ASSERT_TRUE(drapeImageFile(file.c_str(), &why)) << why;
    EXPECT_NE(_allTextures[i], 0u);
  }
  EXPECT_EQ(_nbTexturesStored, MAX_DRAPED_IMAGES);
  EXPECT_EQ(freeImageSlots(), 0);
  EXPECT_FALSE(drapeImageFile(file.c_str(), &why));
  EXPECT_EQ(why, "All 10 image slots are used: no more images can be draped");
  EXPECT_FALSE(drapeImageFile(file.c_str(), nullptr));
  EXPECT_EQ(_nbTexturesStored, MAX_DRAPED_IMAGES);
  EXPECT_TRUE(_isImageLoaded);
  EXPECT_EQ(g_shown, MAX_DRAPED_IMAGES);
}

// File/Project image lets the toolkit handle events at its progress steps:
// a mission chosen then (here called from the progress step itself) is
// refused with the draping's message, and the draping ends on its shapes.
std::vector<bool> g_loadsDuringDraping;
void loadMissionDuringDraping(float, float) {
  testing::internal::CaptureStdout();
  g_loadsDuringDraping.push_back(loadMissionPackage("missions/other/other.json"));
  testing::internal::GetCapturedStdout();
}

TEST_F(DrapeView, AMissionChosenWhileAnImageIsDrapedIsRefused) {
  scene_test::ScriptedDialogs dialogs;
  const std::string good = greyImage("g.png");
  g_loadsDuringDraping.clear();
  _sceneHooks.progress = loadMissionDuringDraping;
  dialogs.files = {good.c_str()};
  cb_loadImage(nullptr, nullptr);
  ASSERT_FALSE(g_loadsDuringDraping.empty());
  for (bool loaded : g_loadsDuringDraping) EXPECT_FALSE(loaded);
  ASSERT_EQ(dialogs.alerts.size(), g_loadsDuringDraping.size());
  EXPECT_EQ(dialogs.alerts[0], drapingBusyMessage);
  EXPECT_EQ(_nbMissionObjects, 1);
  EXPECT_EQ(_nbTexturesStored, 1);
  expectUprightFront(sphere_.shape, 1.0f, 64);
  // Once it is done nothing holds the shapes.
  EXPECT_EQ(shapesBusyMessage(), nullptr);
}

TEST_F(DrapeView, ProjectImageMenuCases) {
  scene_test::ScriptedDialogs dialogs;
  const std::string good = greyImage("g.png");
  ASSERT_TRUE(dir_.write("bad.png", "not a picture"));
  const std::string bad = dir_ / "bad.png";
  // No time set: the alert, nothing else.
  _timeSet = false;
  dialogs.files = {good.c_str()};
  cb_loadImage(nullptr, nullptr);
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0], "You must first set a time and camera");
  EXPECT_EQ(_nbTexturesStored, 0);
  _timeSet = true;
  // Cancelled chooser, then an undecodable file: nothing changes, we go on.
  dialogs.files = {nullptr};
  cb_loadImage(nullptr, nullptr);
  dialogs.files = {bad.c_str()};
  cb_loadImage(nullptr, nullptr);
  EXPECT_EQ(_nbTexturesStored, 0);
  EXPECT_EQ(dialogs.alerts.size(), 2u);
  EXPECT_NE(dialogs.alerts.back().find("unknown image format"), std::string::npos);
  for (int f = 0; f < sphere_.shape.nbFacets; ++f) EXPECT_FALSE(sphere_.shape.facetArray[f]->isTextured);
  // A grey image drapes the visible half.
  dialogs.files = {good.c_str()};
  cb_loadImage(nullptr, nullptr);
  EXPECT_EQ(_nbTexturesStored, 1);
  EXPECT_TRUE(_isImageLoaded);
  EXPECT_EQ(g_shown, 1);
  expectUprightFront(sphere_.shape, 1.0f, 64);
  // Slots full: refused with a message.
  _nbTexturesStored = MAX_DRAPED_IMAGES;
  dialogs.files = {good.c_str()};
  cb_loadImage(nullptr, nullptr);
  EXPECT_EQ(_nbTexturesStored, MAX_DRAPED_IMAGES);
  EXPECT_NE(dialogs.alerts.back().find("slots"), std::string::npos);
}

TEST_F(DrapeView, GlobalMapGetsATextureOfItsOwn) {
  scene_test::ScriptedDialogs dialogs;
  const std::string good = greyImage("map.png");
  ASSERT_TRUE(dir_.write("bad.png", "not a picture"));
  const std::string bad = dir_ / "bad.png";
  dialogs.files = {bad.c_str()};
  cb_loadFullMap(nullptr, nullptr);
  EXPECT_FALSE(_isMapLoaded);
  EXPECT_EQ(g_fullMap, 0u);
  EXPECT_EQ(dialogs.alerts.size(), 1u);
  dialogs.files = {good.c_str()};
  cb_loadFullMap(nullptr, nullptr);
  EXPECT_TRUE(_isMapLoaded);
  EXPECT_NE(g_fullMap, 0u);
  EXPECT_EQ(g_fullMap, _fullMapTextureName);
  std::string why;
  ASSERT_TRUE(drapeImageFile(good.c_str(), &why)) << why;
  EXPECT_NE(_allTextures[0], g_fullMap);
  window_->make_current();
  EXPECT_TRUE(glIsTexture(g_fullMap));
}

// Files whose header declares more than a texture holds, files cut short, a
// pipe: as a global map and as a draped image (the sequences' path) each is
// refused with the reason before any decoding, and nothing changes.
TEST_F(DrapeView, ImagesBeyondTheTextureAndPipesAreRefusedBeforeDecoding) {
  scene_test::ScriptedDialogs dialogs;
  GLint maxSide = 0;
  window_->make_current();
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
  ASSERT_GT(maxSide, 0);
  ASSERT_LT(maxSide, 60000);
  const std::string limit = " pixels is larger than the " + std::to_string(maxSide) +
                            " pixels a side a texture holds";
  ASSERT_EQ(mkfifo((dir_ / "pipe.png").c_str(), 0600), 0);
  const struct {
    const char* name;
    std::string bytes;  // empty: the pipe made above
    std::string why;
  } cases[] = {
      {"huge.png", mt_test::pngDeclaring(60000, 60000), "the image of 60000 x 60000" + limit},
      {"wide.png", mt_test::pngDeclaring(20000, 20000), "the image of 20000 x 20000" + limit},
      {"huge.jpg", mt_test::jpegDeclaring(65535, 65535), "the image of 65535 x 65535" + limit},
      {"huge.bmp", mt_test::bmpDeclaring(60000, -60000), "the image of 60000 x 60000" + limit},
      {"huge.gif", mt_test::gifDeclaring(65535, 65535), "GIF images are not read"},
      {"huge.pnm", mt_test::pnmDeclaring(60000, 60000), "the image of 60000 x 60000" + limit},
      {"pipe.png", "", "not a regular file"},
  };
  const std::string good = greyImage("g.png");
  std::string why;
  ASSERT_TRUE(drapeImageFile(good.c_str(), &why)) << why;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.bytes.empty()) {
      ASSERT_TRUE(dir_.write(c.name, c.bytes));
    }
    const std::string path = dir_ / c.name;
    dialogs.alerts.clear();
    dialogs.files = {path.c_str()};
    cb_loadFullMap(nullptr, nullptr);
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_NE(dialogs.alerts[0].find(c.why), std::string::npos) << dialogs.alerts[0];
    EXPECT_FALSE(_isMapLoaded);
    EXPECT_FALSE(drapeImageFile(path.c_str(), &why));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_EQ(_nbTexturesStored, 1);
  }
}

}  // namespace
