#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/facet_bvh.h"
#include "geometry/parallel.h"
#include "geometry/shape_rotation.h"
#include "geometry/shape_test_support.h"
#include "geometry/shapes.h"
#include "scene/camera.h"
#include "scene/camera_render.h"
#include "scene/scene_globals.h"
#include "support/fits_check.h"
#include "support/paths.h"
#include "support/temp_dir.h"

namespace {

// The plain render: every facet for every pixel, the first hit kept and a
// later one replacing it only when strictly nearer.
// (Pixels are spread over threads only to keep the test short.)
std::vector<float> scanRender(const CameraRenderInput& in, const shapeModel& s) {
  std::vector<float> image((size_t)in.imWidth * (size_t)in.imHeight, 0.0f);
  parallelPieces(image.size(), 8, [&](size_t, size_t begin, size_t end) {
  for (int i = (int)begin; i < (int)end; ++i) {
    vect ray = renderPixelRay(in, i / in.imWidth, i % in.imWidth);
    int kept = -1;
    float keptDist = 0;
    for (int f = 0; f < s.nbFacets; ++f) {
      const int* v = s.facetArray[f]->vertexIndices;
      rayHit h = testIntersection(in.origin, ray, s.vertexArray[v[0]], s.vertexArray[v[1]],
                                  s.vertexArray[v[2]], s.normArray[f]);
      if (!h.hit) continue;
      float d = norm(vectSubtract(h.point, in.origin));
      if (kept < 0 || d < keptDist) {
        kept = f;
        keptDist = d;
      }
    }
    image[(size_t)i] = kept >= 0 ? dot(s.normArray[kept], in.sun) : 0.0f;
  }
  });
  return image;
}

// A camera at eye looking at the origin: boresight +Z, up +Y, right +X in
// the instrument frame.
CameraRenderInput cameraAt(vect eye, int width, int height, float ifov) {
  CameraRenderInput c{};
  c.imWidth = width;
  c.imHeight = height;
  c.IFOV = ifov;
  c.camBoresight = vectDefine(0, 0, 1);
  c.camUp = vectDefine(0, 1, 0);
  c.camRight = vectDefine(1, 0, 0);
  vect z = normalize(vectMult(eye, -1));
  vect x = normalize(cross(vectDefine(0.1f, 0.2f, 1), z));
  vect y = cross(z, x);
  const float m[3][3] = {{x.x, y.x, z.x}, {x.y, y.y, z.y}, {x.z, y.z, z.z}};
  std::memcpy(c.cameraToBody, m, sizeof m);
  c.origin = eye;
  c.sun = normalize(vectAdd(x, vectMult(z, -0.5f)));  // from the right, half lit
  return c;
}

// A real shape loaded through the project's reader.
struct LoadedShape {
  shape_test::loaded l;
  shapeModel& s = l.shape;
  explicit LoadedShape(const std::string& path) { shape_test::load(path, &l); }
};

}  // namespace

TEST(CameraRender, PixelRaysTurnEachAxisAboutItsOwnCentre) {
  CameraRenderInput c = cameraAt(vectDefine(0, 0, 10), 6, 4, 0.01f);
  // The identity orientation keeps the instrument frame for checking.
  const float id[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  std::memcpy(c.cameraToBody, id, sizeof id);
  // Row 2 of 4 and column 3 of 6 are the centre: the boresight itself.
  vect centre = renderPixelRay(c, 2, 3);
  EXPECT_NEAR(centre.x, 0, 1e-6);
  EXPECT_NEAR(centre.y, 0, 1e-6);
  EXPECT_NEAR(centre.z, 1, 1e-6);
  // Row 0 turns by +2 pixels about camRight (X): the ray goes towards -Y...
  vect top = renderPixelRay(c, 0, 3);
  EXPECT_NEAR(std::atan2(-top.y, top.z), 0.02, 1e-5);
  // ... column 0 by -3 pixels about camUp (Y): towards -X.
  vect left = renderPixelRay(c, 2, 0);
  EXPECT_NEAR(std::atan2(-left.x, left.z), 0.03, 1e-5);
  // The corners are symmetric about the centre only with each axis centred
  // on its own size.
  vect last = renderPixelRay(c, 3, 5);
  EXPECT_NEAR(std::atan2(last.y, last.z), 0.01, 1e-5);
  EXPECT_NEAR(std::atan2(last.x, last.z), 0.02, 1e-5);
}

TEST(CameraRender, SameImageAsTheScanBitForBit) {
  struct Case { const char* shape; vect eye; int w, h; float ifov; } cases[] = {
      {"shapes/itokawa_32.obj", {0.6f, -0.9f, 0.3f}, 32, 20, 0.018f},
      {"shapes/eros_64.obj", {40, 25, 12}, 24, 24, 0.0166f},
      {"shapes/67P_lowres.obj", {1.2f, 2.0f, -0.8f}, 14, 24, 0.024f},
  };
  for (const Case& c : cases) {
    LoadedShape shape(mt_test::dataPath(c.shape));
    ASSERT_TRUE(isShapeLoaded(shape.s)) << c.shape;
    CameraRenderInput in = cameraAt(c.eye, c.w, c.h, c.ifov);
    FacetBvh bvh;
    bvh.build(shape.s);
    std::vector<float> fast((size_t)c.w * (size_t)c.h, -7.0f);
    renderCameraImage(in, bvh, shape.s.normArray, fast.data());
    std::vector<float> plain = scanRender(in, shape.s);
    EXPECT_EQ(std::memcmp(fast.data(), plain.data(), fast.size() * sizeof(float)), 0) << c.shape;
    int hit = 0, shadowed = 0;
    for (float v : plain) {
      hit += v != 0;
      shadowed += v < 0;
    }
    EXPECT_GT(hit, c.w * c.h / 5) << c.shape;  // the body fills part of the frame
    EXPECT_LT(hit, c.w * c.h) << c.shape;      // and the sky the rest
    EXPECT_GT(shadowed, 0) << c.shape;         // some facets turned from the Sun
  }
}

TEST(CameraRender, FrontFacetOfAConvexShape) {
  LoadedShape shape(mt_test::dataPath("shapes/hermione_damit.shape"));
  ASSERT_TRUE(isShapeLoaded(shape.s));
  CameraRenderInput in = cameraAt(vectDefine(0, 0, 5), 1, 1, 0.001f);
  in.sun = vectDefine(0, 0, 1);
  FacetBvh bvh;
  bvh.build(shape.s);
  float v = -7;
  renderCameraImage(in, bvh, shape.s.normArray, &v);
  // The ray down the Z axis meets the top (lit, facing +Z) before the bottom.
  EXPECT_GT(v, 0.5f);
  EXPECT_EQ(v, scanRender(in, shape.s)[0]);
}

TEST(CameraRender, EmptyDetectorRendersNothing) {
  CameraRenderInput in = cameraAt(vectDefine(0, 0, 5), 0, 7, 0.001f);
  FacetBvh bvh;
  bvh.build(nullptr, 0, nullptr, nullptr, 0);
  float sentinel = 3;
  renderCameraImage(in, bvh, nullptr, &sentinel);
  EXPECT_EQ(sentinel, 3);
}

// ---- The console's render, on the scene globals ----

namespace {

// Sets the scene globals for a render of shape by camera c, restores them after.
class SceneForRender {
 public:
  SceneForRender(const shapeModel& shape, const CameraRenderInput& c) {
    savedShape_ = _shape;
    savedCamera_ = _camera;
    savedCurrent_ = _currentCamera;
    savedSlot_ = _cameras[0];
    savedSpacecraft_ = _Spacecraft;
    savedSun_ = _Sun;
    std::memcpy(savedMatrix_, _spiceK.cameraToBody, sizeof savedMatrix_);
    camera_.imWidth = c.imWidth;
    camera_.imHeight = c.imHeight;
    camera_.IFOV = c.IFOV;
    camera_.camBoresight = c.camBoresight;
    camera_.camUp = c.camUp;
    camera_.camRight = c.camRight;
    _shape = shape;
    _camera = &camera_;
    _cameras[0] = &camera_;
    _currentCamera = 0;
    _Spacecraft = c.origin;
    _Sun = c.sun;
    std::memcpy(_spiceK.cameraToBody, c.cameraToBody, sizeof savedMatrix_);
  }
  ~SceneForRender() {
    _shape = savedShape_;
    _camera = savedCamera_;
    _currentCamera = savedCurrent_;
    _cameras[0] = savedSlot_;
    _Spacecraft = savedSpacecraft_;
    _Sun = savedSun_;
    std::memcpy(_spiceK.cameraToBody, savedMatrix_, sizeof savedMatrix_);
  }

 private:
  TrackBallCamera camera_;
  shapeModel savedShape_;
  TrackBallCamera* savedCamera_;
  int savedCurrent_;
  TrackBallCamera* savedSlot_;
  vect savedSpacecraft_, savedSun_;
  float savedMatrix_[3][3];
};

}  // namespace

TEST(RenderToFits, WritesTheCurrentCameraViewAsAValidFitsFile) {
  LoadedShape shape(mt_test::dataPath("shapes/itokawa_16.obj"));
  ASSERT_TRUE(isShapeLoaded(shape.s));
  mt_test::tempDir dir("render");
  // A detector wider than high: NAXIS1 is its width, rows are its height.
  CameraRenderInput in = cameraAt(vectDefine(0.5f, -0.8f, 0.4f), 36, 20, 0.012f);
  SceneForRender scene(shape.s, in);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(renderToFITS((dir / "view").c_str(), nullptr));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("Time elapsed: ", 0), 0u) << out;

  std::string path = dir / "view.fits";
  EXPECT_TRUE(fits_check::verified(path)) << fits_check::verify(path);
  std::string bytes = mt_test::readWholeFile(path);
  EXPECT_EQ(bytes.size(), 2880u + 2880u);  // 36 x 20 x 4 = 2880 bytes of data
  EXPECT_EQ(bytes.substr(3 * 80, 30), "NAXIS1  =                   36");
  EXPECT_EQ(bytes.substr(4 * 80, 30), "NAXIS2  =                   20");
  // The file holds the render turned by 180 degrees: the view's bottom row
  // first, each row from the view's left.
  std::vector<float> plain = scanRender(in, shape.s);
  std::reverse(plain.begin(), plain.end());
#ifdef MT_HAVE_CFITSIO
  fits_check::image img = fits_check::readImage(path);
  ASSERT_TRUE(img.read);
  EXPECT_EQ(img.width, 36);
  EXPECT_EQ(img.height, 20);
  ASSERT_EQ(img.pixels.size(), plain.size());
  EXPECT_EQ(std::memcmp(img.pixels.data(), plain.data(), plain.size() * sizeof(float)), 0);
#endif
}

TEST(RenderToFits, TwoByTwoDetectorGivesTwoBlocks) {
  LoadedShape shape(mt_test::dataPath("shapes/itokawa_8.obj"));
  mt_test::tempDir dir("render");
  CameraRenderInput in = cameraAt(vectDefine(0, 0, 2), 2, 2, 0.01f);
  SceneForRender scene(shape.s, in);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(renderToFITS((dir / "small").c_str(), nullptr));
  testing::internal::GetCapturedStdout();
  std::string bytes = mt_test::readWholeFile(dir / "small.fits");
  ASSERT_EQ(bytes.size(), 5760u);
  EXPECT_EQ(bytes.substr(3 * 80, 80), "NAXIS1  =                    2" + std::string(50, ' '));
  EXPECT_EQ(bytes.substr(2880 + 16), std::string(2864, '\0'));
  EXPECT_TRUE(fits_check::verified(dir / "small.fits")) << fits_check::verify(dir / "small.fits");
}

TEST(RenderToFits, FailuresAreReported) {
  LoadedShape shape(mt_test::dataPath("shapes/itokawa_8.obj"));
  CameraRenderInput in = cameraAt(vectDefine(0, 0, 2), 4, 4, 0.01f);
  SceneForRender scene(shape.s, in);
  testing::internal::CaptureStdout();
  std::string why;
  EXPECT_FALSE(renderToFITS("/no/such/dir/view", &why));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Error: cannot write FITS file /no/such/dir/view.fits"), std::string::npos) << out;
  EXPECT_EQ(why.rfind("cannot write FITS file /no/such/dir/view.fits", 0), 0u) << why;
  TrackBallCamera* saved = _camera;
  _camera = nullptr;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(renderToFITS("nocamera", &why));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: no camera chosen for the render\n");
  EXPECT_EQ(why, "no camera chosen for the render");
  _camera = saved;
}

TEST(RenderToFits, ATurnedShapeIsRenderedInItsNewPlace) {
  // Renders of the same shape: again unchanged (the hierarchy is kept), then
  // after the shape turned in place as the spin turns it (a new hierarchy):
  // each matches the scan of the shape as it then stands.
  LoadedShape shape(mt_test::dataPath("shapes/itokawa_8.obj"));
  mt_test::tempDir dir("render");
  CameraRenderInput in = cameraAt(vectDefine(0.2f, -0.7f, 0.3f), 12, 10, 0.03f);
  SceneForRender scene(shape.s, in);
  const unsigned long builds = renderHierarchyBuilds();
  for (int turn = 0; turn < 3; ++turn) {
    if (turn == 2) rotateShape(&shape.s, vectDefine(0, 0, 1), 70);
    std::string base = dir / ("turn" + std::to_string(turn));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(renderToFITS(base.c_str(), nullptr));
    testing::internal::GetCapturedStdout();
    std::vector<float> plain = scanRender(in, shape.s);
    std::reverse(plain.begin(), plain.end());  // the view's bottom row first
    std::string bytes = mt_test::readWholeFile(base + ".fits");
    EXPECT_TRUE(fits_check::verified(base + ".fits")) << fits_check::verify(base + ".fits");
    ASSERT_GE(bytes.size(), 2880 + plain.size() * 4);
    for (size_t i = 0; i < plain.size(); ++i) {
      uint32_t u;
      std::memcpy(&u, &plain[i], 4);
      unsigned char be[4] = {(unsigned char)(u >> 24), (unsigned char)(u >> 16), (unsigned char)(u >> 8),
                             (unsigned char)u};
      ASSERT_EQ(std::memcmp(bytes.data() + 2880 + 4 * i, be, 4), 0) << "turn " << turn << " pixel " << i;
    }
    EXPECT_EQ(renderHierarchyBuilds(), builds + (turn == 2 ? 2 : 1)) << "turn " << turn;
  }
}
