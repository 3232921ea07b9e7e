// Scene drawing: the vertex-array path gives the same pixels as one
// glBegin/glEnd per facet; texture coordinates across the seam; graticule
// labels; axes.
#include "render/draw_shape.h"

#include <FL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "geometry/shape_rotation.h"
#include "render/colors.h"
#include "render/render_globals.h"
#include "scene/image_draping.h"
#include "scene/object_gl.h"
#include "scene/scene_globals.h"
#include "support/gl_window.h"
#include "support/paths.h"
#include "support/process_state.h"
#include "support/test_shapes.h"

namespace {

void orthoView(float r) {
  if (_bgcol == 1)
    glClearColor(1, 1, 1, 1);
  else
    glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-r, r, -r, r, -10 * r, 10 * r);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(-60, 1, 0, 0);
  glRotatef(25, 0, 0, 1);
}

TEST(DrawShapeMath, FullMapSeamRule) {
  struct Case {
    float lon[3];
    float want[3];
  };
  const Case cases[] = {
      {{359, 1, 2}, {-1, 1, 2}},
      {{179, -179, -178}, {-181, -179, -178}},
      {{-179, 179, 178}, {181, 179, 178}},
      {{10, 20, 30}, {10, 20, 30}},
      {{140, -140, 100}, {140, -140, 100}},  // not all beyond 130: left alone
  };
  for (const Case& c : cases) {
    vect corners[3];
    for (int k = 0; k < 3; ++k) {
      float a = c.lon[k] * 3.141592f / 180.0f;
      corners[k] = vect{std::cos(a), std::sin(a), 0.2f};
    }
    float uv[3][2];
    fullMapTexCoords(corners, 0, uv);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(uv[k][0], (c.want[k] + 180) / 360.0f, 1e-4) << c.lon[k];
    const float lat = std::atan2(0.2f, 1.0f) * 180.0f / 3.141592f;
    EXPECT_NEAR(uv[0][1], (90 - lat) / 180.0f, 1e-4);
  }
  // The spin angle is taken off the longitudes first.
  vect p[3] = {vect{1, 0, 0}, vect{1, 0.01f, 0}, vect{1, 0, 0.01f}};
  float uv[3][2];
  fullMapTexCoords(p, 90, uv);
  EXPECT_NEAR(uv[0][0], (-90 + 180) / 360.0f, 1e-4);
}

TEST(DrawShapeMath, GraticuleLabels) {
  char s[32];
  graticuleLabel(0.2f, 359.0f, 30, s, sizeof s);
  EXPECT_STREQ(s, "0/0");
  graticuleLabel(29.0f, 61.0f, 30, s, sizeof s);
  EXPECT_STREQ(s, "+30/60");
  graticuleLabel(-58.0f, 181.0f, 30, s, sizeof s);
  EXPECT_STREQ(s, "-60/180");
  graticuleLabel(-10.0f, 10.0f, 30, s, sizeof s);  // rounds to -0
  EXPECT_STREQ(s, "0/0");
  graticuleLabel(-20.0f, 10.0f, 30, s, sizeof s);
  EXPECT_STREQ(s, "-30/0");
}

class DrawShapeGl : public ::testing::Test {
 protected:
  void SetUp() override {
    mt_test::resetProcessState();
    if (!mt_test::haveDisplay()) GTEST_FAIL() << "no X display";
    win_ = new mt_test::GlTestWindow(400, 400);
    ASSERT_TRUE(win_->ready());
    sphere_ = mt_test::icosphere(4, 1.0f);
    sphere_.rebind();
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(0, 1);
    for (facet& f : sphere_.facets) f.displayColor = vect{u(rng), u(rng), u(rng)};
    for (vect& c : sphere_.vcols) c = vect{u(rng), u(rng), u(rng)};
  }
  void TearDown() override {
    if (win_) {
      win_->hide();
      delete win_;
    }
    mt_test::resetProcessState();
  }
  void compareBothWays(const char* what, long tolerated = 0) {
    const shapeModel s = sphere_.shape;
    mt_test::GlImage a = win_->drawFrame([&] {
      orthoView(1.2f);
      drawShapeImmediate(s);
    });
    mt_test::GlImage b = win_->drawFrame([&] {
      orthoView(1.2f);
      drawShape(s);
    });
    EXPECT_LE(a.countDifferences(b), tolerated) << what;
    // Something was drawn.
    long lit = 0;
    for (int y = 0; y < a.h; y += 4)
      for (int x = 0; x < a.w; x += 4) lit += (a.r(x, y) + a.g(x, y) + a.b(x, y) > 0) != (_bgcol == 1);
    EXPECT_GT(lit, 1000) << what;
    if (::testing::Test::HasFailure()) {
      a.writePng(std::string("draw_immediate_") + what + ".png");
      b.writePng(std::string("draw_arrays_") + what + ".png");
    }
  }
  mt_test::GlTestWindow* win_ = nullptr;
  mt_test::testShape sphere_;
};

TEST_F(DrawShapeGl, FacetColoursSamePixels) { compareBothWays("facets"); }

TEST_F(DrawShapeGl, VertexColoursSamePixels) {
  _useVertexColor = true;
  compareBothWays("vertex");
}

// The kept arrays give drawShape's pixels in every mode, and are filled again
// only when the colours (their generation), the geometry (the shapes'
// generation), the mode or, for the full map, the spin changed.
TEST_F(DrawShapeGl, KeptArraysFilledOnlyWhenColoursGeometryOrModeChange) {
  const shapeModel s = sphere_.shape;
  unsigned long colours = 1;
  auto same = [&](const char* what) {
    mt_test::GlImage a = win_->drawFrame([&] {
      orthoView(1.2f);
      drawShape(s);
    });
    mt_test::GlImage b = win_->drawFrame([&] {
      orthoView(1.2f);
      drawKeptShape(s, colours);
    });
    EXPECT_EQ(a.countDifferences(b), 0) << what;
  };
  same("first");
  const unsigned long fills = keptShapeFills();
  struct {
    const char* what;
    std::function<void()> change;
    unsigned long fillsAfter;  // beyond `fills`
  } steps[] = {
      {"nothing changed", [] {}, 0},
      {"new colours", [&] {
         for (facet& f : sphere_.facets) f.displayColor = vect{f.displayColor.z, 0.5f, 0.2f};
         ++colours;
       }, 1},
      {"turned", [&] { rotateShape(&sphere_.shape, vect{0, 0, 1}, 40); }, 2},
      {"vertex colours", [] { _useVertexColor = true; }, 3},
      {"wire frame", [] { _showWireframe = true; }, 4},
      {"nothing changed again", [] {}, 4},
  };
  for (const auto& step : steps) {
    step.change();
    same(step.what);
    EXPECT_EQ(keptShapeFills(), fills + step.fillsAfter) << step.what;
  }
}

TEST_F(DrawShapeGl, WireFrameSamePixels) {
  _showWireframe = true;
  compareBothWays("wire");
  _bgcol = 1;
  compareBothWays("wire_white");
}

TEST_F(DrawShapeGl, FullMapSamePixels) {
  GLuint tex = 0;
  win_->make_current();
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  unsigned char px[16 * 8 * 3];
  for (int i = 0; i < 16 * 8; ++i) {
    px[3 * i] = (unsigned char)(i * 2);
    px[3 * i + 1] = (unsigned char)(255 - i);
    px[3 * i + 2] = (unsigned char)((i % 3) * 100);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 16, 8, 0, GL_RGB, GL_UNSIGNED_BYTE, px);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  _fullMapTexture = tex;
  _showFullMap = true;
  _rotation = 30;
  compareBothWays("fullmap");
  _fullMapTexture = 0;
  glDeleteTextures(1, &tex);
}

// A real shape of the test data (the loader's trace dropped), each facet in a
// random colour drawn from seed.
shapeModel closedShapeInColours(const char* file, unsigned seed) {
  testing::internal::CaptureStdout();
  shapeModel s = loadShape(mt_test::dataPath(file).c_str());
  testing::internal::GetCapturedStdout();
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0, 1);
  for (int i = 0; isShapeLoaded(s) && i < s.nbFacets; ++i)
    s.facetArray[i]->displayColor = vect{u(rng), u(rng), u(rng)};
  return s;
}

// Real shapes, closed and facing outwards, drawn with their back faces
// culled give the pixels of the same shapes drawn with nothing culled (the
// record said not closed), exactly: from outside under orthographic and
// perspective views, near and far. With the eye inside the body or the near
// plane through it, nothing is culled.
TEST_F(DrawShapeGl, CulledBackFacesLeaveRealShapesPixelForPixel) {
  struct view {
    const char* name;
    bool perspective;
    float distance;  // in bounding radii, from the body's origin
    vect direction;  // from the origin to the eye
    bool culls;
  };
  const view views[] = {
      {"orthographic", false, 0, {1, 0.3f, 0.2f}, true},
      {"orthographic from below", false, 0, {-0.2f, 0.5f, -1}, true},
      {"perspective at 10 radii", true, 10, {0.3f, -1, 0.4f}, true},
      {"perspective at 1.5 radii", true, 1.5f, {-1, -0.2f, 0.1f}, true},
      {"near plane through the bounding sphere", true, 1.005f, {0.1f, 1, -0.3f}, false},
      {"eye inside", true, 0.3f, {0.5f, 0.5f, 0.5f}, false},
  };
  unsigned long colours = 100;
  for (const char* file : {"shapes/67P_lowres.obj", "shapes/eros_64.obj", "shapes/itokawa_32.obj",
                           "shapes/bennu.obj"}) {
    shapeModel s = closedShapeInColours(file, 7);
    ASSERT_TRUE(isShapeLoaded(s)) << file;
    ASSERT_EQ(s.isClosed, 1) << file;
    const float R = s.boundingRadius;
    for (const view& v : views) {
      auto setView = [&] {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const vect eye = vectMult(normalize(v.direction), v.perspective ? v.distance * R : 3 * R);
        if (v.perspective) {
          // The view's own planes: ten radii either side of the body, the
          // near plane kept in front of the eye.
          const double d = v.distance * R, farPlane = d + 10 * R;
          gluPerspective(v.distance > 2 ? 8 : 60, 1, std::max(d - 10 * R, 1e-3 * farPlane), farPlane);
        } else {
          glOrtho(-1.1 * R, 1.1 * R, -1.1 * R, 1.1 * R, -1000.0 * R, 1000.0 * R);
        }
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(eye.x, eye.y, eye.z, 0, 0, 0, 0, 0, 1);
      };
      shapeModel open = s;
      open.isClosed = 0;
      mt_test::GlImage plain = win_->drawFrame([&] {
        setView();
        EXPECT_FALSE(backFacesHidden(open));
        drawShape(open);
      });
      bool culls = !v.culls;
      mt_test::GlImage culled = win_->drawFrame([&] {
        setView();
        culls = backFacesHidden(s);
        drawKeptShape(s, ++colours);
      });
      EXPECT_EQ(culls, v.culls) << file << ", " << v.name;
      // Pixel for pixel. Where the two differ, the unculled picture shows a
      // facet turned away from the eye that a depth tie or the rounding of
      // its corners let win at a fold of the surface: the picture of the
      // turned-away facets alone has that colour there. Such pixels are few.
      mt_test::GlImage away = win_->drawFrame([&] {
        setView();
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        drawShape(open);
        glDisable(GL_CULL_FACE);
        glCullFace(GL_BACK);
      });
      long differences = 0, unexplained = 0;
      for (int y = 0; y < plain.h; ++y)
        for (int x = 0; x < plain.w; ++x) {
          if (std::equal(plain.at(x, y), plain.at(x, y) + 3, culled.at(x, y))) continue;
          ++differences;
          unexplained += !std::equal(plain.at(x, y), plain.at(x, y) + 3, away.at(x, y));
        }
      EXPECT_EQ(unexplained, 0) << file << ", " << v.name;
      EXPECT_LE(differences, 6) << file << ", " << v.name;
      if (!v.culls) {
        EXPECT_EQ(differences, 0) << file << ", " << v.name;
      }
      long lit = 0;
      for (int y = 0; y < plain.h; ++y)
        for (int x = 0; x < plain.w; ++x) lit += plain.r(x, y) + plain.g(x, y) + plain.b(x, y) > 0;
      EXPECT_GT(lit, 2000) << file << ", " << v.name;
    }
    freeShape(&s);
  }
}

// The eye a culling pass keeps is the one of its matrices: a unit direction
// toward the viewer under glOrtho, the eye point under gluPerspective. The
// facets that may face it are those of the sphere's cap seen from it: half
// of them from afar, (1 - 1 / d) / 2 of a unit sphere from d (the eye was
// once lost, and every facet went to the GL).
TEST_F(DrawShapeGl, CullingKeepsTheEyeOfItsMatrices) {
  shapeModel s = sphere_.shape;
  s.isClosed = 1;
  struct view {
    const char* name;
    bool perspective;
    vect eye;
  };
  const view views[] = {{"orthographic", false, normalize(vect{1, 0.4f, -0.3f})},
                        {"perspective at 1.53", true, vect{0.3f, -1.2f, 0.9f}}};
  for (const view& v : views) {
    win_->drawFrame([&] {
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      if (v.perspective)
        gluPerspective(80, 1, 0.1, 10);
      else
        glOrtho(-1.2, 1.2, -1.2, 1.2, -10, 10);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      gluLookAt(v.eye.x, v.eye.y, v.eye.z, 0, 0, 0, 0, 0, 1);
      backFaceCulling cull(s);
      ASSERT_TRUE(cull.culling()) << v.name;
      EXPECT_EQ(cull.eye().perspective, v.perspective) << v.name;
      EXPECT_LT(norm(vectSubtract(cull.eye().at, v.eye)), 1e-5f) << v.name;
      std::vector<GLuint> kept;
      drawnCorners(s, &cull.eye(), nullptr, nullptr, &kept);
      const double share = kept.size() / 3.0 / s.nbFacets;
      const double cap = v.perspective ? (1 - 1 / norm(v.eye)) / 2 : 0.5;
      EXPECT_NEAR(share, cap, 0.03) << v.name;
    });
  }
}

// Every facet of the shape with its colour, in one glDrawArrays of arrays
// made here (the colours rounded to bytes as the frame's arrays round them),
// with the current state.
void drawEveryFacet(const shapeModel& s) {
  std::vector<float> pos;
  std::vector<unsigned char> col;
  auto byte = [](float c) {
    return (unsigned char)(c <= 0 ? 0 : c >= 1 ? 255 : c * 255.0f + 0.5f);
  };
  for (int i = 0; i < s.nbFacets; ++i) {
    const facet* f = s.facetArray[i];
    for (int k = 0; k < 3; ++k) {
      const vect p = s.vertexArray[f->vertexIndices[k]];
      pos.insert(pos.end(), {p.x, p.y, p.z});
      col.insert(col.end(),
                 {byte(f->displayColor.x), byte(f->displayColor.y), byte(f->displayColor.z), 255});
    }
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, pos.data());
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, col.data());
  glDrawArrays(GL_TRIANGLES, 0, 3 * s.nbFacets);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

// Facets that cover no pixel centre are left out of the frame and of the
// depth pass: on real shapes drawn small (facets under a pixel), zoomed in
// (most facets off the view) and into a viewport off the window's corner,
// the frame's pixels are those of every facet drawn by the GL with the GL
// culling the back faces, and the depth pass's depths those of every facet
// drawn one by one (with the GL culling too for a closed shape), exactly.
TEST_F(DrawShapeGl, FacetsCoveringNoPixelCentreAreLeftOutWithTheSamePicture) {
  struct view {
    const char* name;
    bool perspective;
    double extent;   // orthographic: half height in bounding radii; perspective: field, degrees
    float distance;  // perspective: eye distance, bounding radii
    int viewport[4];
    double keptAtMost;  // share of the facing facets left in at most
  };
  const view views[] = {
      {"small, orthographic", false, 8, 0, {0, 0, 400, 400}, 0.7},
      {"small, perspective", true, 30, 25, {0, 0, 400, 400}, 0.8},
      {"zoomed in, perspective", true, 6, 3, {0, 0, 400, 400}, 0.5},
      {"viewport off the corner", false, 1.5, 0, {37, 21, 250, 300}, 1.0},
  };
  unsigned long colours = 1000;
  for (const char* file :
       {"shapes/67P_lowres.obj", "shapes/eros_64.obj", "shapes/itokawa_32.obj"}) {
    shapeModel s = closedShapeInColours(file, 11);
    ASSERT_TRUE(isShapeLoaded(s)) << file;
    ASSERT_EQ(s.isClosed, 1) << file;
    const float R = s.boundingRadius;
    for (const view& v : views) {
      auto setView = [&] {
        glViewport(v.viewport[0], v.viewport[1], v.viewport[2], v.viewport[3]);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const double aspect = (double)v.viewport[2] / v.viewport[3];
        if (v.perspective)
          gluPerspective(v.extent, aspect, (v.distance - 1.5) * R, (v.distance + 1.5) * R);
        else
          glOrtho(-v.extent * R * aspect, v.extent * R * aspect, -v.extent * R, v.extent * R,
                  -10 * R, 10 * R);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const vect eye =
            vectMult(normalize(vect{0.7f, -0.5f, 0.4f}), (v.perspective ? v.distance : 3) * R);
        gluLookAt(eye.x, eye.y, eye.z, 0, 0, 0, 0, 0, 1);
      };
      auto glCulled = [](const std::function<void()>& draw) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        draw();
        glDisable(GL_CULL_FACE);
      };
      const std::string what = std::string(file) + ", " + v.name;
      // The frame.
      size_t facing = 0, drawn = 0;
      const mt_test::GlImage kept = win_->drawFrame([&] {
        setView();
        backFaceCulling cull(s);
        ASSERT_TRUE(cull.culling()) << what;
        glView pixels;
        ASSERT_TRUE(pixelCentreView(&pixels)) << what;
        std::vector<GLuint> corners;
        drawnCorners(s, &cull.eye(), nullptr, nullptr, &corners);
        facing = corners.size();
        drawnCorners(s, &cull.eye(), &pixels, nullptr, &corners);
        drawn = corners.size();
        drawKeptShape(s, ++colours);
      });
      const mt_test::GlImage plain = win_->drawFrame([&] {
        setView();
        glCulled([&] { drawEveryFacet(s); });
      });
      EXPECT_EQ(kept.countDifferences(plain), 0) << what;
      EXPECT_LE(drawn, v.keptAtMost * facing) << what;
      long lit = 0;
      for (int y = 0; y < plain.h; ++y)
        for (int x = 0; x < plain.w; ++x) lit += plain.r(x, y) + plain.g(x, y) + plain.b(x, y) > 0;
      EXPECT_GT(lit, 300) << what;
      // The depth pass, of the closed shape and of the same shape said open.
      for (int closed : {1, 0}) {
        s.isClosed = closed;
        win_->drawFrame([&] {
          setView();
          drawShapeDepth(s);
        });
        const std::vector<float> depth = win_->lastDepth();
        win_->drawFrame([&] {
          setView();
          if (closed)
            glCulled([&] { drawShapeImmediate(s); });
          else
            drawShapeImmediate(s);
        });
        EXPECT_TRUE(depth == win_->lastDepth()) << what << (closed ? ", closed" : ", open");
      }
      s.isClosed = 1;
    }
    freeShape(&s);
  }
}

// With polygon smoothing on, the GL does not fill by pixel centres alone:
// every facet goes to it, in the colours of the plain loop, and the kept
// shape's colours follow a recolouring.
TEST_F(DrawShapeGl, EveryFacetIsDrawnWhereTheGLDoesNotFillByPixelCentres) {
  const shapeModel s = sphere_.shape;
  auto frame = [&](bool kept, unsigned long generation) {
    return win_->drawFrame([&] {
      orthoView(1.2f);
      glEnable(GL_POLYGON_SMOOTH);
      glView v;
      EXPECT_FALSE(pixelCentreView(&v));
      if (kept)
        drawKeptShape(s, generation);
      else
        drawShapeImmediate(s);
      glDisable(GL_POLYGON_SMOOTH);
    });
  };
  EXPECT_EQ(frame(true, 77).countDifferences(frame(false, 0)), 0);
  for (facet& f : sphere_.facets) f.displayColor = vect{f.displayColor.z, f.displayColor.x, 0.5f};
  const mt_test::GlImage recoloured = frame(true, 78);
  EXPECT_EQ(recoloured.countDifferences(frame(false, 0)), 0);
}

TEST_F(DrawShapeGl, EdgesAndOutlines) {
  // Edges drawn after all facets instead of after each one: the pictures may
  // differ only where an edge meets a neighbour at the same depth.
  _showEdges = true;
  sphere_.facets[10].hasOutline = true;
  sphere_.facets[10].outlineSegment[0] = sphere_.centres[10];
  sphere_.facets[10].outlineSegment[1] = sphere_.centres[11];
  compareBothWays("edges", 400 * 400 / 1000);  // 12 pixels differ here
}

// A kept shape asks for outlines again when their generation moves: an
// outline given after a frame shows in the next, as drawShape shows it.
TEST_F(DrawShapeGl, KeptShapeShowsAnOutlineGivenAfterAFrame) {
  const shapeModel s = sphere_.shape;
  auto kept = [&] {
    return win_->drawFrame([&] {
      orthoView(1.2f);
      drawKeptShape(s, 1);
    });
  };
  const mt_test::GlImage before = kept();
  sphere_.facets[10].hasOutline = true;
  sphere_.facets[10].outlineSegment[0] = sphere_.centres[10];
  sphere_.facets[10].outlineSegment[1] = vectMult(sphere_.centres[200], 1.01f);
  ++_outlineGeneration;
  const mt_test::GlImage after = kept();
  const mt_test::GlImage plain = win_->drawFrame([&] {
    orthoView(1.2f);
    drawShape(s);
  });
  EXPECT_GT(before.countDifferences(after), 0);
  EXPECT_EQ(plain.countDifferences(after), 0);
  sphere_.facets[10].hasOutline = false;
}

TEST_F(DrawShapeGl, AxesEndTheirDashesAt19Twentieths) {
  mt_test::GlImage img = win_->drawFrame([] {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-200, 200, -200, 200, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    drawAxis(vect{1, 0, 0}, vect{0, 1, 0}, vect{0, 0, 1}, 100);
  });
  // +x solid to 100 px right of the centre; the dashed -x half stops at 95.
  EXPECT_GT(img.r(200 + 50, 200), 100);
  EXPECT_GT(img.r(200 + 98, 200), 100);
  EXPECT_EQ(img.r(200 + 103, 200), 0);
  EXPECT_GT(img.r(200 - 2, 200) + img.r(200 - 93, 200), 100);  // first and last dash
  EXPECT_EQ(img.r(200 - 98, 200), 0);
  EXPECT_EQ(img.r(200 - 7, 200), 0);  // gap between the first two dashes (5..10)
  EXPECT_GT(img.g(200, 250), 100);    // y axis green, upwards
}

GLuint solidTexture(unsigned char r, unsigned char g, unsigned char b) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  unsigned char px[4 * 3];
  for (int i = 0; i < 4; ++i) px[3 * i] = r, px[3 * i + 1] = g, px[3 * i + 2] = b;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, px);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return t;
}

GLuint g_textures[2];

TEST_F(DrawShapeGl, DrapedImagesOverTheirFacets) {
  // Three facets side by side facing the viewer: image 0, image 1, and one
  // whose index is beyond the draped images (drawn in its own colour).
  std::vector<std::array<vect, 3>> tris;
  for (int i = 0; i < 3; ++i) {
    float x = -0.9f + 0.6f * i;
    tris.push_back({vect{x, -0.2f, 0}, vect{x + 0.5f, -0.2f, 0}, vect{x + 0.25f, 0.3f, 0}});
  }
  mt_test::testShape s = mt_test::makeTriangles(tris);
  for (int i = 0; i < 3; ++i) {
    s.facets[i].isTextured = true;
    s.facets[i].textureIndex = i == 2 ? 7 : i;
    s.facets[i].displayColor = vect{0, 0, 1};
    for (int k = 0; k < 3; ++k) s.facets[i].texCoords[k][0] = s.facets[i].texCoords[k][1] = 0.25f;
  }
  win_->make_current();
  g_textures[0] = solidTexture(255, 0, 0);
  g_textures[1] = solidTexture(0, 255, 0);
  _nbTexturesStored = 2;  // two images draped, in these textures
  _allTextures[0] = g_textures[0];
  _allTextures[1] = g_textures[1];
  _showImage = true;
  const shapeModel shape = s.shape;
  mt_test::GlImage img = win_->drawFrame([&] {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    drawShape(shape);
  });
  auto px = [](float x) { return (int)((x + 1) / 2 * 400); };
  const int y = px(0.0f);
  EXPECT_EQ(img.r(px(-0.65f), y), 255);
  EXPECT_EQ(img.g(px(-0.65f), y), 0);
  EXPECT_EQ(img.g(px(-0.05f), y), 255);
  EXPECT_EQ(img.r(px(-0.05f), y), 0);
  EXPECT_EQ(img.b(px(0.55f), y), 255);  // no such image: its own colour
  EXPECT_EQ(img.r(px(0.55f), y), 0);
  _nbTexturesStored = 0;
  _allTextures[0] = _allTextures[1] = 0;
  glDeleteTextures(2, g_textures);
}

// Looking down -x at the y-z plane: world (y, z) in [-2, 2] on 400 x 400.
void sideView() {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-2, 2, -2, 2, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(5, 0, 0, 0, 0, 0, 0, 0, 1);
}
int sidePx(float c) { return (int)((c + 2) / 4 * 400); }

TEST_F(DrawShapeGl, GraticuleLinesInTheirColours) {
  // Two facets facing +x: one on the equator carrying a parallel and a
  // meridian piece near longitude 0, one at latitude 45 with a parallel.
  std::vector<std::array<vect, 3>> tris = {
      {vect{1, -0.2f, -0.2f}, vect{1, 0.2f, -0.2f}, vect{1, 0, 0.2f}},
      {vect{1, 0.8f, 0.9f}, vect{1, 1.2f, 0.9f}, vect{1, 1, 1.3f}},
  };
  mt_test::testShape s = mt_test::makeTriangles(tris);
  s.shape.isGraticuleLoaded = 1;
  s.shape.graticuleRes = 30;
  s.facets[0].hasParallel = s.facets[0].hasMeridian = true;
  s.facets[0].parallelSegment[0] = vect{1.1f, -1.5f, 0};
  s.facets[0].parallelSegment[1] = vect{1.1f, 1.5f, 0};
  s.facets[0].meridianSegment[0] = vect{1.1f, 0.5f, -1.5f};
  s.facets[0].meridianSegment[1] = vect{1.1f, 0.5f, 1.5f};
  s.facets[1].hasParallel = true;
  s.facets[1].parallelSegment[0] = vect{1.1f, -1.5f, 1.5f};
  s.facets[1].parallelSegment[1] = vect{1.1f, 1.5f, 1.5f};
  const shapeModel shape = s.shape;
  mt_test::GlImage img = win_->drawFrame([&] {
    sideView();
    drawGraticule(shape);
  });
  EXPECT_GT(img.g(sidePx(-1.0f), sidePx(0)), 200);  // equator: green
  EXPECT_LT(img.r(sidePx(-1.0f), sidePx(0)), 50);
  EXPECT_GT(img.r(sidePx(0.5f), sidePx(-1.0f)), 200);  // prime meridian: red
  EXPECT_LT(img.g(sidePx(0.5f), sidePx(-1.0f)), 50);
  EXPECT_NEAR(img.r(sidePx(-1.0f), sidePx(1.5f)), 0.53 * 255, 3);  // other parallels light blue
  EXPECT_NEAR(img.b(sidePx(-1.0f), sidePx(1.5f)), 0.98 * 255, 3);
}

TEST_F(DrawShapeGl, GravityArrowsPointDownhillInTheColormap) {
  // Centred at y = 0.0625 km: the arrow runs inside pixel column 206.
  std::vector<std::array<vect, 3>> tris = {{vect{1, -0.1375f, -0.2f}, vect{1, 0.2625f, -0.2f}, vect{1, 0.0625f, 0.2f}}};
  mt_test::testShape s = mt_test::makeTriangles(tris);
  s.gravMag = {3e-4f};
  s.grav = {vect{0, 0, 1}};  // the arrow runs from the centre towards -z
  s.rebind();
  s.shape.boundingRadius = 33;  // arrows of 1 km
  _currentColormap = 8;
  _lowBoundary = 0;
  _highBoundary = 4e-4f;
  const shapeModel shape = s.shape;
  mt_test::GlImage img = win_->drawFrame([&] {
    sideView();
    drawGravityArrows(shape);
  });
  rgbColor want = cmap2rgb(8, 3e-4f, 0, 4e-4f);
  const int x = sidePx(0.0625f), y = sidePx(s.centres[0].z - 0.5f);
  EXPECT_NEAR(img.r(x, y), want.r, 1);
  EXPECT_NEAR(img.g(x, y), want.g, 1);
  EXPECT_EQ(img.g(x, sidePx(s.centres[0].z + 0.3f)), 0);  // nothing above the centre
  EXPECT_EQ(img.g(x, sidePx(s.centres[0].z - 1.2f)), 0);  // nor past its length
}

TEST_F(DrawShapeGl, WireFrameAndEdgeColours) {
  // One big facet facing the viewer, red; its edge x = -1 runs down column 100.
  std::vector<std::array<vect, 3>> tris = {{vect{1, -1, -1}, vect{1, 1, -1}, vect{1, -1, 1}}};
  mt_test::testShape s = mt_test::makeTriangles(tris);
  s.facets[0].displayColor = vect{1, 0, 0};
  const shapeModel shape = s.shape;
  struct Case {
    bool wire, edges, fullMap;
    int bg;
    int lineGrey;  // colour of the edge pixels (r = g = b), -1 when red
    bool filled;
  };
  const Case cases[] = {
      {true, false, false, 0, 255, false}, {true, false, false, 1, 0, false},
      {true, false, true, 0, 255, false},  // wire frame wins over the full map
      {false, true, false, 0, 0, true}, {false, true, false, 1, 0, true},
  };
  for (const Case& c : cases) {
    _showWireframe = c.wire;
    _showEdges = c.edges;
    _showFullMap = c.fullMap;
    _bgcol = c.bg;
    mt_test::GlImage img = win_->drawFrame([&] {
      sideView();
      if (_bgcol == 1) {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
      }
      drawShape(shape);
    });
    int x = -1;  // the edge's column, found along row 200
    for (int k = 95; k <= 105 && x < 0; ++k)
      if (img.g(k, 200) == c.lineGrey && img.r(k, 200) == c.lineGrey) x = k;
    EXPECT_GE(x, 0) << "wire " << c.wire << " edges " << c.edges << " bg " << c.bg;
    const int inside = img.r(150, 150);
    EXPECT_EQ(inside == 255 && img.g(150, 150) == 0, c.filled) << "wire " << c.wire;
  }
  mt_test::resetProcessState();
}

TEST_F(DrawShapeGl, EmptyShapeDrawsNothing) {
  shapeModel empty{};
  mt_test::GlImage img = win_->drawFrame([&] {
    orthoView(1);
    drawShape(empty);
    drawShapeImmediate(empty);
    drawGraticule(empty);
    drawGravityArrows(empty);
  });
  long lit = 0;
  for (size_t i = 0; i < img.rgb.size(); ++i) lit += img.rgb[i];
  EXPECT_EQ(lit, 0);
}

}  // namespace
