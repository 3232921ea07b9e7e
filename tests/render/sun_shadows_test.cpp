// Sun shadows and coverage in a real GL context under Xvfb: the states of a
// box and of spheres against what the geometry says, cast shadows against
// rays toward the Sun through the facet hierarchy, the caller's GL state
// left untouched, and coverage counts over repeated passes.
#include "render/sun_shadows.h"

#include <FL/Fl.H>
#include <FL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "geometry/facet_bvh.h"
#include "render/coverage.h"
#include "render/facet_colors.h"
#include "render/offscreen_target.h"
#include "render/overlays.h"
#include "render/render_globals.h"
#include "render/update_colors.h"
#include "scene/gl_projection.h"
#include "scene/scene_globals.h"
#include "support/gl_window.h"
#include "support/paths.h"
#include "support/process_state.h"
#include "support/test_shapes.h"

namespace {

using mt_test::testShape;

// An axis-aligned box as 12 separate triangles, each wound outwards.
testShape makeBox(vect lo, vect hi) {
  const vect c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                     {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                           {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
  const vect mid = vectMult(vectAdd(lo, hi), 0.5f);
  std::vector<std::array<vect, 3>> tris;
  for (const auto& q : quads)
    for (int t = 0; t < 2; ++t) {
      std::array<vect, 3> tri = {c[q[0]], c[q[1 + t]], c[q[2 + t]]};
      const vect n = cross(vectSubtract(tri[1], tri[0]), vectSubtract(tri[2], tri[0]));
      const vect centre = vectDiv(vectAdd(vectAdd(tri[0], tri[1]), tri[2]), 3);
      if (dot(n, vectSubtract(centre, mid)) < 0) std::swap(tri[1], tri[2]);
      tris.push_back(tri);
    }
  return mt_test::makeTriangles(tris);
}

// A square ground of n x n cells at z = 0 facing +Z, plus a box floating over
// its middle: the box casts a shadow on the ground.
testShape groundAndBox(int n) {
  std::vector<std::array<vect, 3>> tris;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const float x0 = -1 + 2.0f * i / n, x1 = -1 + 2.0f * (i + 1) / n;
      const float y0 = -1 + 2.0f * j / n, y1 = -1 + 2.0f * (j + 1) / n;
      tris.push_back({vect{x0, y0, 0}, vect{x1, y0, 0}, vect{x1, y1, 0}});
      tris.push_back({vect{x0, y0, 0}, vect{x1, y1, 0}, vect{x0, y1, 0}});
    }
  testShape box = makeBox(vect{-0.3f, -0.3f, 0.35f}, vect{0.3f, 0.3f, 0.65f});
  for (int f = 0; f < box.shape.nbFacets; ++f) {
    const facet* fa = box.shape.facetArray[f];
    tris.push_back({box.vertices[fa->vertexIndices[0]], box.vertices[fa->vertexIndices[1]],
                    box.vertices[fa->vertexIndices[2]]});
  }
  return mt_test::makeTriangles(tris);
}

std::vector<int> states(const shapeModel& s) {
  std::vector<int> out;
  for (int f = 0; f < s.nbFacets; ++f) out.push_back(s.facetArray[f]->shadowState);
  return out;
}

// What the geometry says: away from the Sun (1) beyond 90 degrees, else in a
// cast shadow (2) when a ray from the point toward the Sun meets the shape.
int rayState(const FacetBvh& bvh, const shapeModel& s, int f, vect point, vect sun) {
  if (angleV(s.normArray[f], sun) > 90.0f) return 1;
  const vect origin = vectAdd(point, vectMult(sun, 1e-4f));
  return bvh.nearestHit(origin, sun, nullptr) >= 0 ? 2 : 0;
}

class SunShadows : public ::testing::Test {
 protected:
  mt_test::GlTestWindow* window = nullptr;
  std::vector<testShape> shapes;

  void SetUp() override {
    MT_REQUIRE_DISPLAY();
    mt_test::resetProcessState();
    _raytracing = true;
    window = new mt_test::GlTestWindow(400, 300, "shadows");
    ASSERT_TRUE(window->ready());
  }
  void TearDown() override {
    if (window) {
      window->hide();
      Fl::flush();
      delete window;
    }
    mt_test::resetProcessState();
  }
  // Object k shows shapes[k] (its arrays stay in the fixture).
  void setObjects(std::vector<testShape> s, std::vector<vect> sun, float maxRadius) {
    shapes = std::move(s);
    _nbMissionObjects = (int)shapes.size();
    for (size_t k = 0; k < shapes.size(); ++k) {
      shapes[k].rebind();
      _missionObjects[k] = missionObject();
      _missionObjects[k].shape = shapes[k].shape;
      _missionObjects[k].sunDir = normalize(sun[k]);
    }
    _maxRadius = maxRadius;
  }
  void run() {
    window->drawFrame([] { updateShadows(); });
  }
};

TEST_F(SunShadows, TheContextHasFramebufferObjects) {
  window->drawFrame([] { EXPECT_TRUE(haveOffscreenTargets()); });
}

TEST_F(SunShadows, BoxFacesTowardTheSunAreLitTheOthersTurnedAway) {
  setObjects({makeBox(vect{-1, -1, -1}, vect{1, 1, 1})}, {vect{1, 0.5f, 0.3f}}, 1.8f);
  run();
  const shapeModel& s = _missionObjects[0].shape;
  for (int f = 0; f < s.nbFacets; ++f) {
    const vect n = s.normArray[f];
    const bool towardSun = n.x > 0.5f || n.y > 0.5f || n.z > 0.5f;
    EXPECT_EQ(s.facetArray[f]->shadowState, towardSun ? 0 : 1) << "facet " << f;
  }
}

// A convex sphere casts no shadow on itself: states follow the angle alone,
// for a Sun along the axes (Z included, where +Z cannot be the up vector), a
// body larger than the fixed 50 km depth range would allow (with it, lit
// facets deeper than 50 km from the eye came out shadowed), and the wire
// frame drawing mode.
TEST_F(SunShadows, SpheresAreLitExactlyOnTheirSunSide) {
  struct Case {
    vect sun;
    float radius;
    bool wire;
  };
  const Case cases[] = {{{1, 0, 0}, 1, false},    {{0, 0, 1}, 1, false}, {{0, 0, -1}, 1, false},
                        {{0.3f, -0.5f, 0.8f}, 2, false}, {{1, 1, 0}, 40, false},
                        {{0, 0, 1}, 100, false},  {{1, 0.2f, 0.1f}, 1, true}};
  for (const Case& c : cases) {
    setObjects({mt_test::icosphere(3, c.radius)}, {c.sun}, c.radius);
    _showWireframe = c.wire;
    run();
    const shapeModel& s = _missionObjects[0].shape;
    int lit = 0;
    for (int f = 0; f < s.nbFacets; ++f) {
      const float incidence = angleV(s.normArray[f], _missionObjects[0].sunDir);
      const int want = incidence > 90.0f ? 1 : 0;
      lit += want == 0;
      // The bias (its depth slope capped) cannot cover the depth slope of a
      // grazing facet over a depth-map pixel once pixels are large (wide
      // bodies): such facets may come out shadowed, as the method gives.
      if (want == 0 && incidence > 60.0f && c.radius > 10 && s.facetArray[f]->shadowState == 2)
        continue;
      ASSERT_EQ(s.facetArray[f]->shadowState, want)
          << "facet " << f << ", Sun " << c.sun.x << " " << c.sun.y << " " << c.sun.z
          << ", radius " << c.radius;
    }
    EXPECT_GT(lit, s.nbFacets / 3);
  }
}

// The ground under a floating box: the GL states against rays toward the Sun
// from each facet centre. A facet may differ only where the shadow's edge
// crosses it (rays from its corners, pulled 10% toward the centre, disagree)
// or within one depth-map pixel of it.
TEST_F(SunShadows, CastShadowsMatchRaysTowardTheSunAwayFromEdges) {
  // Oblique, and straight overhead (+Z cannot then be the look-at up vector).
  for (const vect sunIn : {vect{0.35f, 0.2f, 1}, vect{0, 0, 1}}) {
    const vect sun = normalize(sunIn);
    setObjects({groundAndBox(60)}, {sun}, 1.5f);
    run();
    const shapeModel& s = _missionObjects[0].shape;
    FacetBvh bvh;
    bvh.build(s);
    int shadowed = 0, edge = 0;
    for (int f = 0; f < s.nbFacets; ++f) {
      const int want = rayState(bvh, s, f, s.facetVertexArray[f], sun);
      const int got = s.facetArray[f]->shadowState;
      shadowed += want == 2;
      if (got == want) continue;
      bool mixed = false;
      for (int k = 0; k < 3; ++k) {
        const vect v = s.vertexArray[s.facetArray[f]->vertexIndices[k]];
        const vect p = vectAdd(v, vectMult(vectSubtract(s.facetVertexArray[f], v), 0.1f));
        mixed = mixed || rayState(bvh, s, f, p, sun) != want;
      }
      ASSERT_TRUE(mixed) << "facet " << f << ": GL " << got << ", rays " << want << ", Sun z "
                         << sun.z;
      ++edge;
    }
    EXPECT_GT(shadowed, 150);  // the box's shadow on the ground
    EXPECT_LT(edge, shadowed / 4);
  }
}

// Brute force, apart from the program's code: for each facet facing the Sun,
// the distance along the ray from its centre toward the Sun to the nearest
// other facet it crosses (Moller-Trumbore), -1 when it crosses none. The
// facets are binned by their outline seen from the Sun only to skip those
// the ray cannot meet.
// Two unit vectors across the Sun direction.
void acrossSun(vect sun, vect* u, vect* v) {
  *u = normalize(cross(sun, std::fabs(sun.z) < 0.9f ? vect{0, 0, 1} : vect{1, 0, 0}));
  *v = cross(sun, *u);
}

// The rays start from the centres moved by shift; hits nearer than from are
// ignored.
std::vector<float> sunRayHits(const shapeModel& s, vect sun, vect shift, float from) {
  vect u, v;
  acrossSun(sun, &u, &v);
  const int n = s.nbFacets;
  auto corner = [&s](int f, int k) { return s.vertexArray[s.facetArray[f]->vertexIndices[k]]; };
  const float r = s.boundingRadius;
  const int cells = std::max(1, (int)std::sqrt((double)n) / 2);
  auto cellOf = [&](float a) {
    return std::min(cells - 1, std::max(0, (int)((a + r) / (2 * r) * cells)));
  };
  std::vector<std::vector<int>> grid((size_t)cells * cells);
  for (int f = 0; f < n; ++f) {
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (int k = 0; k < 3; ++k) {
      const float a[2] = {dot(corner(f, k), u), dot(corner(f, k), v)};
      for (int i = 0; i < 2; ++i) lo[i] = std::min(lo[i], a[i]), hi[i] = std::max(hi[i], a[i]);
    }
    for (int i = cellOf(lo[0]); i <= cellOf(hi[0]); ++i)
      for (int j = cellOf(lo[1]); j <= cellOf(hi[1]); ++j) grid[(size_t)i * cells + j].push_back(f);
  }
  std::vector<float> hits((size_t)n, -1);
  for (int f = 0; f < n; ++f) {
    if (dot(s.normArray[f], sun) <= 0) continue;
    const vect o = vectAdd(s.facetVertexArray[f], shift);
    float best = -1;
    for (int g : grid[(size_t)cellOf(dot(o, u)) * cells + cellOf(dot(o, v))]) {
      if (g == f) continue;
      const vect a = corner(g, 0);
      const vect e1 = vectSubtract(corner(g, 1), a), e2 = vectSubtract(corner(g, 2), a);
      const vect p = cross(sun, e2);
      const double det = dot(e1, p);
      if (std::fabs(det) < 1e-18) continue;
      const vect t = vectSubtract(o, a);
      const double b1 = dot(t, p) / det;
      if (b1 < 0 || b1 > 1) continue;
      const vect q = cross(t, e1);
      const double b2 = dot(sun, q) / det;
      if (b2 < 0 || b1 + b2 > 1) continue;
      const float d = (float)(dot(e2, q) / det);
      if (d > from && (best < 0 || d < best)) best = d;
    }
    hits[(size_t)f] = best;
  }
  return hits;
}

// The states of shape s (got, one per facet) against the brute-force cast,
// on the facets whose state the cast makes clear. Shadowed: the occluder
// lies farther than two depth-map texels plus two facet sizes; lit: facing
// the Sun and no occluder at all.
struct castTally {
  int shadowed = 0, found = 0, lit = 0, falseShadows = 0;
};
// One tally per range [bounds[i], bounds[i + 1]) of facets.
std::vector<castTally> tallyAgainstBruteForce(const shapeModel& shape, const std::vector<int>& got,
                                              vect sun, float texel,
                                              const std::vector<size_t>& bounds) {
  const float facetSize = std::sqrt(2 * shape.totalArea / shape.nbFacets);
  const float margin = 2 * (texel + facetSize);
  // The centre's ray, and rays a texel to either side of it across the
  // Sun (their hits within the margin are the facet's own surroundings): a
  // state is clear only where all five agree.
  vect u, v;
  acrossSun(sun, &u, &v);
  std::vector<std::vector<float>> hits{sunRayHits(shape, sun, vect{0, 0, 0}, 1e-6f)};
  for (const vect shift :
       {vectMult(u, texel), vectMult(u, -texel), vectMult(v, texel), vectMult(v, -texel)})
    hits.push_back(sunRayHits(shape, sun, shift, margin));
  std::vector<castTally> tallies(bounds.size() - 1);
  for (size_t range = 0; range + 1 < bounds.size(); ++range) {
    castTally& t = tallies[range];
    for (size_t f = bounds[range]; f < bounds[range + 1]; ++f) {
      if (dot(shape.normArray[f], sun) <= 0) continue;
      bool allFar = true, noneHit = true;
      for (const std::vector<float>& rays : hits) {
        allFar = allFar && rays[f] > margin;  // (shifted: any hit)
        noneHit = noneHit && rays[f] < 0;
      }
      if (allFar) {
        ++t.shadowed;
        t.found += got[f] == SHADOW_CAST;
      } else if (noneHit) {
        ++t.lit;
        t.falseShadows += got[f] == SHADOW_CAST;
      }
    }
  }
  return tallies;
}

// The texel of the pass's depth map, km: the height of the Sun's view over
// the view's height in pixels.
float sunMapTexel(mt_test::GlTestWindow* window) {
  int w = 0, h = 0;
  window->drawFrame([&] { viewSize(&w, &h); });
  const vect sun = _missionObjects[0].sunDir;
  const sunViewBox box = sunViewSides(_missionObjects, _nbMissionObjects, sun, sunViewUp(sun),
                                      (double)w / h, 2.0 * _maxRadius);
  return (float)((box.top - box.bottom) / h);
}

// Real bodies from 0.3 km to 17 km, the Sun low over much of their terrain:
// the states against the brute-force cast.
// (The depth range once ran to 50 km at least, with a bias of up to 0.005 of
// it: below about 8 km of radius terrain cast no shadow at all.)
TEST_F(SunShadows, CastShadowsOfRealBodiesMatchABruteForceCast) {
  struct Case {
    const char* file;
    vect sun;
    int minShadowed;  // clear cast shadows the brute force finds at least
  };
  // Bennu's radar model is smooth: even this low a Sun gives it only a few
  // clear cast shadows, its lit facets count all the more.
  const Case cases[] = {{"shapes/itokawa_32.obj", {1, 0, 0}, 1000},
                        {"shapes/bennu.obj", {0.232f, -0.876f, -0.423f}, 2},
                        {"shapes/67P_lowres.obj", {1, 0.5f, 0.3f}, 1000},
                        {"shapes/eros_64.obj", {-0.838f, 0.396f, 0.375f}, 1000}};
  for (const Case& c : cases) {
    shapeModel shape = loadShape(mt_test::dataPath(c.file).c_str());
    ASSERT_TRUE(isShapeLoaded(shape)) << c.file;
    const vect sun = normalize(c.sun);
    _nbMissionObjects = 1;
    _missionObjects[0] = missionObject();
    _missionObjects[0].shape = shape;
    _missionObjects[0].sunDir = sun;
    _maxRadius = shape.boundingRadius;
    run();
    const float texel = sunMapTexel(window);
    const castTally t =
        tallyAgainstBruteForce(shape, states(shape), sun, texel, {0, (size_t)shape.nbFacets})[0];
    std::printf("%s: %d facets, texel %.4f km: %d of %d shadowed found, %d of %d lit marked shadowed\n",
                c.file, shape.nbFacets, texel, t.found, t.shadowed, t.falseShadows, t.lit);
    EXPECT_GE(t.shadowed, c.minShadowed) << c.file;
    EXPECT_GE(t.found, 0.95 * t.shadowed) << c.file;
    EXPECT_LE(t.falseShadows, 0.002 * t.lit) << c.file;
    _missionObjects[0] = missionObject();
    _nbMissionObjects = 0;
    freeShape(&shape);
  }
}

// A second object larger than object 0 and off the Sun line through it by
// several times the scene's radius R (object 0's): its terrain casts its
// shadows as the brute force on both bodies together finds them, and object
// 0 has no false shadow.
TEST_F(SunShadows, CastShadowsOfAnOffCentreLargerSecondObjectMatchABruteForceCast) {
  testShape ball = mt_test::icosphere(3, 0.1f);
  ball.rebind();
  ball.shape.totalArea = 4 * (float)M_PI * 0.01f;
  shapeModel large = loadShape(mt_test::dataPath("shapes/itokawa_32.obj").c_str());
  ASSERT_TRUE(isShapeLoaded(large));
  const vect sun{1, 0, 0};
  vect u, v;
  acrossSun(sun, &u, &v);
  // 0.6 km clear of object 0 across the Sun, a little toward it.
  const vect offset = vectAdd(vectMult(u, 0.7f + large.boundingRadius), vectMult(sun, 0.2f));
  _nbMissionObjects = 2;
  for (int k = 0; k < 2; ++k) {
    _missionObjects[k] = missionObject();
    _missionObjects[k].shape = k == 0 ? ball.shape : large;
    _missionObjects[k].sunDir = sun;
  }
  _missionObjects[1].position = offset;
  _maxRadius = ball.shape.boundingRadius;
  ASSERT_GT(norm(offset), 2 * _maxRadius + large.boundingRadius);
  run();
  const float texel = sunMapTexel(window);

  // Both bodies as one shape, object 1 moved by its position; the mean
  // facet size that of the larger body.
  std::vector<std::array<vect, 3>> tris;
  std::vector<int> got;
  for (int k = 0; k < 2; ++k) {
    const shapeModel& s = _missionObjects[k].shape;
    const vect at = _missionObjects[k].position;
    for (int f = 0; f < s.nbFacets; ++f) {
      const int* i = s.facetArray[f]->vertexIndices;
      tris.push_back({vectAdd(s.vertexArray[i[0]], at), vectAdd(s.vertexArray[i[1]], at),
                      vectAdd(s.vertexArray[i[2]], at)});
      got.push_back(s.facetArray[f]->shadowState);
    }
  }
  testShape both = mt_test::makeTriangles(tris);
  both.rebind();
  const size_t n0 = (size_t)ball.shape.nbFacets, n1 = (size_t)large.nbFacets;
  both.shape.totalArea = large.totalArea * (float)tris.size() / (float)n1;
  std::vector<castTally> t = tallyAgainstBruteForce(both.shape, got, sun, texel, {0, n0, n0 + n1});
  std::printf("texel %.4f km: object 1 %d of %d shadowed found, %d of %d lit marked shadowed; "
              "object 0 %d of %d lit marked shadowed\n",
              texel, t[1].found, t[1].shadowed, t[1].falseShadows, t[1].lit, t[0].falseShadows,
              t[0].lit);
  EXPECT_GE(t[1].shadowed, 1000);
  EXPECT_GE(t[1].found, 0.95 * t[1].shadowed);
  EXPECT_LE(t[1].falseShadows, 0.002 * t[1].lit);
  EXPECT_GT(t[0].lit, 100);
  EXPECT_EQ(t[0].falseShadows, 0);
  for (int k = 0; k < 2; ++k) _missionObjects[k] = missionObject();
  _nbMissionObjects = 0;
  freeShape(&large);
}

// The depth pass culls the turned-away facets of a closed body (the Sun sees
// it from outside): every facet's state is the one of the pass that culls
// nothing (the record said not closed), on real bodies and Suns from
// several sides.
TEST_F(SunShadows, CullingTheTurnedAwayFacetsChangesNoState) {
  for (const char* file : {"shapes/itokawa_32.obj", "shapes/67P_lowres.obj", "shapes/eros_64.obj"}) {
    testing::internal::CaptureStdout();
    shapeModel shape = loadShape(mt_test::dataPath(file).c_str());
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(isShapeLoaded(shape)) << file;
    ASSERT_EQ(shape.isClosed, 1) << file;
    for (const vect sun : {vect{1, 0, 0}, vect{0.2f, -0.9f, 0.4f}, vect{-0.5f, 0.3f, -0.8f}}) {
      _nbMissionObjects = 1;
      _missionObjects[0] = missionObject();
      _missionObjects[0].shape = shape;
      _missionObjects[0].sunDir = normalize(sun);
      _maxRadius = shape.boundingRadius;
      std::vector<int> states[2];
      for (int closed : {1, 0}) {
        _missionObjects[0].shape.isClosed = closed;
        run();
        for (int f = 0; f < shape.nbFacets; ++f) states[closed].push_back(shape.facetArray[f]->shadowState);
      }
      int cast = 0;
      for (int st : states[1]) cast += st == SHADOW_CAST;
      EXPECT_GT(cast, 0) << file;
      EXPECT_EQ(states[1], states[0]) << file << " sun " << sun.x << " " << sun.y << " " << sun.z;
    }
    _missionObjects[0] = missionObject();
    _nbMissionObjects = 0;
    freeShape(&shape);
  }
}

// Colouring takes each facet's shadow state and colour in one pass over the
// facets: the states and colours of the shadow pass followed by the
// colouring pass, exactly, for a real body and a second one off the Sun
// line beside it, with and without cast shadows.
TEST_F(SunShadows, ColouringGivesTheStatesAndColoursOfTheShadowPassThenTheColouringPass) {
  testing::internal::CaptureStdout();
  shapeModel comet = loadShape(mt_test::dataPath("shapes/67P_lowres.obj").c_str());
  shapeModel moon = loadShape(mt_test::dataPath("shapes/itokawa_32.obj").c_str());
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(isShapeLoaded(comet));
  ASSERT_TRUE(isShapeLoaded(moon));
  const vect sun = normalize(vect{1, 0.5f, 0.3f});
  _nbMissionObjects = 2;
  for (int k = 0; k < 2; ++k) {
    _missionObjects[k] = missionObject();
    _missionObjects[k].shape = k == 0 ? comet : moon;
    _missionObjects[k].sunDir = k == 0 ? sun : normalize(vect{0.9f, 0.6f, 0.2f});
    _missionObjects[k].scPos = k == 0 ? vect{30, -10, 5} : vect{25, -14, 3};
  }
  _missionObjects[1].position = vect{0, 4, 1};
  _maxRadius = comet.boundingRadius;
  _spiceK.sunDist = 1.9e8f;
  _isFirstRender = false;
  struct picture {
    std::vector<int> states;
    std::vector<float> colours;
  };
  auto take = [] {
    picture p;
    for (int k = 0; k < _nbMissionObjects; ++k) {
      const shapeModel& s = _missionObjects[k].shape;
      for (int f = 0; f < s.nbFacets; ++f) {
        const facet* fa = s.facetArray[f];
        p.states.push_back(fa->shadowState);
        p.colours.insert(p.colours.end(),
                         {fa->displayColor.x, fa->displayColor.y, fa->displayColor.z});
      }
    }
    return p;
  };
  auto scramble = [] {
    for (int k = 0; k < _nbMissionObjects; ++k) {
      const shapeModel& s = _missionObjects[k].shape;
      for (int f = 0; f < s.nbFacets; ++f) {
        s.facetArray[f]->shadowState = -1;
        s.facetArray[f]->displayColor = vect{-1, -1, -1};
      }
    }
  };
  for (const bool raytracing : {true, false}) {
    _raytracing = raytracing;
    scramble();
    window->drawFrame([] { updateColors(); });
    const picture together = take();
    scramble();
    window->drawFrame([] { updateShadows(); });
    const coloringSwitches sw = currentColoringSwitches();
    for (int k = 0; k < _nbMissionObjects; ++k) {
      const missionObject& o = _missionObjects[k];
      colorShapeFacets(o.shape, o.sunDir, o.scPos, _spiceK.sunDist, sw);
    }
    const picture apart = take();
    EXPECT_TRUE(together.states == apart.states) << raytracing;
    EXPECT_TRUE(together.colours == apart.colours) << raytracing;
    int cast = 0;
    for (int st : together.states) cast += st == SHADOW_CAST;
    if (raytracing) {
      EXPECT_GT(cast, 100);
    } else {
      EXPECT_EQ(cast, 0);
    }
  }
  for (int k = 0; k < 2; ++k) _missionObjects[k] = missionObject();
  _nbMissionObjects = 0;
  freeShape(&comet);
  freeShape(&moon);
}

TEST_F(SunShadows, WithoutRaytracingNoFacetIsInACastShadow) {
  const vect sun = normalize(vect{0.35f, 0.2f, 1});
  setObjects({groundAndBox(30)}, {sun}, 1.5f);
  run();
  const std::vector<int> with = states(_missionObjects[0].shape);
  _raytracing = false;
  run();
  const std::vector<int> without = states(_missionObjects[0].shape);
  int cast = 0;
  for (size_t f = 0; f < with.size(); ++f) {
    cast += with[f] == 2;
    EXPECT_EQ(without[f], with[f] == 2 ? 0 : with[f]) << f;
  }
  EXPECT_GT(cast, 0);
}

// A second object placed and turned by its own pose, with its own Sun
// direction, casting its shadow on object 0.
TEST_F(SunShadows, EachObjectIsPlacedByItsOwnPose) {
  const vect sun = normalize(vect{0.2f, 0.1f, 1});
  std::vector<testShape> s;
  s.push_back(groundAndBox(1));
  s.push_back(mt_test::icosphere(2, 0.2f));
  setObjects(std::move(s), {sun, rotateVecAxis(sun, vect{0, 0, 1}, -90)}, 1.5f);
  // Drop the floating box of object 0: keep only its ground (2 facets).
  _missionObjects[0].shape.nbFacets = 2;
  _missionObjects[1].position = vect{0, 0, 0.6f};
  _missionObjects[1].angles = vect{0, 0, 90};
  run();
  const shapeModel& ball = _missionObjects[1].shape;
  for (int f = 0; f < ball.nbFacets; ++f) {
    const int want = angleV(ball.normArray[f], _missionObjects[1].sunDir) > 90.0f ? 1 : 0;
    ASSERT_EQ(ball.facetArray[f]->shadowState, want) << f;
  }
  // Both ground facets contain part of the ball's shadow, but their centres
  // (at +-1/3 of the square) do not; a fine ground shows it instead.
  setObjects({groundAndBox(40), mt_test::icosphere(2, 0.2f)}, {sun, sun}, 1.5f);
  _missionObjects[0].shape.nbFacets = 2 * 40 * 40;
  _missionObjects[1].position = vect{0.5f, 0.5f, 0.6f};
  run();
  int shadowed = 0;
  const shapeModel& ground = _missionObjects[0].shape;
  for (int f = 0; f < ground.nbFacets; ++f) {
    const vect c = ground.facetVertexArray[f];
    // Straight under the ball's centre, moved along the Sun to z = 0.
    const vect under = vectSubtract(vect{0.5f, 0.5f, 0.6f}, vectMult(sun, 0.6f / sun.z));
    const float d = norm(vectSubtract(c, under));
    if (d < 0.1f) {
      EXPECT_EQ(ground.facetArray[f]->shadowState, 2) << f;
    }
    if (d > 0.35f) {
      EXPECT_EQ(ground.facetArray[f]->shadowState, 0) << f;
    }
    shadowed += ground.facetArray[f]->shadowState == 2;
  }
  EXPECT_GT(shadowed, 10);
}

// The frame that calls the pass keeps its picture, depth, matrices, viewport
// and matrix mode.
TEST_F(SunShadows, TheCallersFrameAndMatricesAreUntouched) {
  setObjects({mt_test::icosphere(2, 1)}, {vect{0, 0, 1}}, 1);
  auto scene = [] {
    glViewport(10, 20, 300, 200);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -1.5, 1.5, -5, 5);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(30, 1, 0, 0);
    glClearColor(0.1f, 0.2f, 0.3f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1, 0, 0);
    glBegin(GL_TRIANGLES);
    glVertex3f(-1, -1, 0.5f);
    glVertex3f(1, -1, -0.5f);
    glVertex3f(0, 1, 0);
    glEnd();
  };
  const mt_test::GlImage before = window->drawFrame(scene);
  const std::vector<float> depthBefore = window->lastDepth();
  glView viewBefore{}, viewAfter{};
  GLint modeAfter = 0;
  GLfloat clearAfter[4];
  const mt_test::GlImage after = window->drawFrame([&] {
    scene();
    viewBefore = currentGlView();
    updateShadows();
    viewAfter = currentGlView();
    glGetIntegerv(GL_MATRIX_MODE, &modeAfter);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearAfter);
  });
  EXPECT_EQ(after.countDifferences(before), 0);
  EXPECT_EQ(window->lastDepth(), depthBefore);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(viewAfter.modelview[i], viewBefore.modelview[i]);
    EXPECT_EQ(viewAfter.projection[i], viewBefore.projection[i]);
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(viewAfter.viewport[i], viewBefore.viewport[i]);
  EXPECT_EQ(modeAfter, GL_MODELVIEW);
  EXPECT_FLOAT_EQ(clearAfter[2], 0.3f);
  // And the states were computed all the same.
  EXPECT_EQ(_missionObjects[0].shape.facetArray[0]->shadowState,
            _missionObjects[0].shape.normArray[0].z < 0 ? 1 : 0);
}

// The Sun's depth range encloses the objects' bounding spheres and no more
// (it once ran to 50 km at least, whatever the bodies' size), and the
// bias is a length of a few texels and facet sizes.
// Two spheres as objects 0 (radius 0.3 km) and 1 (radius 1 km), both at the
// origin.
struct twoSpheres {
  testShape small = mt_test::icosphere(2, 0.3f), big = mt_test::icosphere(2, 1);
  missionObject objects[2] = {missionObject(), missionObject()};
  twoSpheres() {
    small.rebind();
    big.rebind();
    objects[0].shape = small.shape;
    objects[1].shape = big.shape;
  }
};

TEST(SunView, DepthRangeBiasAndUpVector) {
  twoSpheres spheres;
  const testShape &small = spheres.small, &big = spheres.big;
  missionObject* objects = spheres.objects;
  objects[1].position = vect{0, 5, 0};
  const float r = small.shape.boundingRadius;
  ASSERT_NEAR(r, 0.3f, 1e-5f);
  sunDepthRange one = sunViewDepthRange(objects, 1, vect{1, 0, 0}, 0.6);
  const double pad = 0.01 * 2 * r + 1e-6;
  EXPECT_NEAR(one.nearPlane, 0.6 - r - pad, 1e-9);
  EXPECT_NEAR(one.farPlane, 0.6 + r + pad, 1e-9);
  // Seen along +Y the second body (at 5 km toward the eye, radius 1) lies
  // partly behind the eye: the near plane goes negative.
  const sunDepthRange two = sunViewDepthRange(objects, 2, vect{0, 1, 0}, 10);
  const double R = big.shape.boundingRadius;
  const double lo = 10 - 5 - R, hi = 10 + r, pad2 = 0.01 * (hi - lo) + 1e-6;
  EXPECT_NEAR(two.nearPlane, lo - pad2, 1e-5);
  EXPECT_NEAR(two.farPlane, hi + pad2, 1e-5);
  objects[0] = missionObject();
  const sunDepthRange none = sunViewDepthRange(objects, 1, vect{1, 0, 0}, 3);
  EXPECT_EQ(none.nearPlane, 0.01);
  EXPECT_EQ(none.farPlane, 6.01);
  // Half a texel facing the Sun, growing with the slope up to 4.
  EXPECT_DOUBLE_EQ(shadowBias(1, 0.01, 0.02), 0.005);
  EXPECT_NEAR(shadowBias(std::sqrt(0.5), 0.01, 0.02), 0.005 + 0.02, 1e-12);
  EXPECT_DOUBLE_EQ(shadowBias(0, 0.01, 0.02), 0.005 + 0.08);
  EXPECT_DOUBLE_EQ(shadowBias(0.01, 0.01, 0.02), 0.005 + 0.08);
  const vect upOnZ = sunViewUp(vect{0, 0, 1}), upOnMinusZ = sunViewUp(vect{0, 0, -1});
  EXPECT_EQ(upOnZ.y, 1);
  EXPECT_EQ(upOnMinusZ.y, 1);
  EXPECT_EQ(sunViewUp(vect{1, 0, 0.5f}).z, 1);
}

// The Sun's view's sides enclose every object's bounding sphere, whatever
// its offset from the Sun line and its size, with square texels.
TEST(SunView, SidesEncloseEveryObject) {
  twoSpheres spheres;
  missionObject* objects = spheres.objects;
  const float r = spheres.small.shape.boundingRadius, R = spheres.big.shape.boundingRadius;
  // Sun along +X, up +Z: the eye's x = forward x up = (-1, 0, 0) x (0, 0, 1)
  // = +Y, its y = x x forward = +Z.
  struct Case {
    vect position;  // of the big object
    double aspect;
  } cases[] = {
      {{0, 5, 0}, 1},       // 5 km to the side
      {{0, -3, 2}, 4.0 / 3},
      {{0, 0, 0}, 1},       // larger than object 0, on its centre
  };
  for (Case& c : cases) {
    objects[1].position = c.position;
    const double lx = std::min(-r, c.position.y - R), hx = std::max(r, c.position.y + R);
    const double ly = std::min(-r, c.position.z - R), hy = std::max(r, c.position.z + R);
    const sunViewBox b = sunViewSides(objects, 2, vect{1, 0, 0}, vect{0, 0, 1}, c.aspect, 99);
    EXPECT_LE(b.left, lx);
    EXPECT_GE(b.right, hx);
    EXPECT_LE(b.bottom, ly);
    EXPECT_GE(b.top, hy);
    EXPECT_NEAR((b.right - b.left) / (b.top - b.bottom), c.aspect, 1e-9);
    // No more than the 1% room beyond the tight side.
    EXPECT_LE(std::min(b.right - b.left - (hx - lx), b.top - b.bottom - (hy - ly)),
              0.011 * std::max(hx - lx, hy - ly));
  }
  objects[0] = missionObject();
  objects[1] = missionObject();
  const sunViewBox none = sunViewSides(objects, 2, vect{1, 0, 0}, vect{0, 0, 1}, 2, 3);
  EXPECT_EQ(none.left, -6);
  EXPECT_EQ(none.right, 6);
  EXPECT_EQ(none.bottom, -3);
  EXPECT_EQ(none.top, 3);
}

// The CPU projection is gluProject's, to the last bit.
TEST(GlProjection, SameAsGluProject) {
  glView v;
  const double mv[16] = {0.8, 0.1, -0.2, 0, -0.1, 0.9, 0.3, 0, 0.25, -0.3, 0.85, 0, 1.5, -2, -7, 1};
  const double pr[16] = {1.2, 0, 0, 0, 0, 1.6, 0, 0, 0.1, -0.05, -1.02, -1, 0, 0, -0.2, 0};
  for (int i = 0; i < 16; ++i) v.modelview[i] = mv[i], v.projection[i] = pr[i];
  const int vp[4] = {3, 5, 640, 480};
  for (int i = 0; i < 4; ++i) v.viewport[i] = vp[i];
  for (int i = 0; i < 200; ++i) {
    const vect p{(float)std::sin(i * 1.3) * 3, (float)std::cos(i * 0.7) * 2, (float)std::sin(i * 0.31)};
    double x, y, z, gx, gy, gz;
    ASSERT_TRUE(projectPoint(v, p, &x, &y, &z));
    ASSERT_EQ(gluProject(p.x, p.y, p.z, mv, pr, vp, &gx, &gy, &gz), GL_TRUE);
    EXPECT_EQ(x, gx);
    EXPECT_EQ(y, gy);
    EXPECT_EQ(z, gz);
  }
  v.projection[15] = 0;
  v.projection[11] = 0;
  double x, y, z;
  EXPECT_FALSE(projectPoint(v, vect{0, 0, 0}, &x, &y, &z));
}

// ---- Coverage ------------------------------------------------------------------

// The counting itself on a 4 x 4 image, identity matrices: x = (p.x / 2 +
// 1/2) 4, z = p.z / 2 + 1/2.
TEST(CoverageCount, BordersAndTolerance) {
  glView v;
  for (int i = 0; i < 16; ++i) v.modelview[i] = v.projection[i] = (i % 5 == 0) ? 1 : 0;
  v.viewport[0] = v.viewport[1] = 0;
  v.viewport[2] = v.viewport[3] = 4;
  std::vector<float> depth(16, 0.5f);
  struct Case {
    vect centre;
    int counted;
  } cases[] = {
      {{0, 0, 0}, 1},          // on the surface, middle
      {{-1, -1, 0}, 1},        // x = y = 0: first column and row count
      {{1, 0, 0}, 0},          // x = w: right border
      {{0, 1, 0}, 0},          // y = h: top border
      {{0, 0, 0.01f}, 0},      // deeper than the tolerance
      {{0, 0, 0.0008f}, 1},    // within it (0.0004 < 0.001)
      {{-1.01f, 0, 0}, 0},     // left of the image
  };
  for (const Case& c : cases) {
    testShape s = mt_test::makeTriangles({{vect{0, 0, 0}, vect{1, 0, 0}, vect{0, 1, 0}}});
    s.centres[0] = c.centre;
    s.rebind();
    EXPECT_EQ(coverageFromDepth(&s.shape, v, depth.data(), 4, 4, 0.001f), c.counted)
        << c.centre.x << " " << c.centre.y << " " << c.centre.z;
    EXPECT_EQ(s.facets[0].obsCount, c.counted);
    EXPECT_EQ(s.shape.maxObsCount, c.counted);
  }
}

// Two passes over the frame of a sphere seen along -X: the facets facing the
// eye are counted twice, those facing away never; the largest count is 2.
// (The tolerance, 0.01 / (20 R) in window depth, is 0.01 km over this
// frame's 20 km depth range: steep facets near the limb may be missed.)
TEST_F(SunShadows, CoverageCountsRepeatedPasses) {
  setObjects({mt_test::icosphere(3, 1)}, {vect{1, 0, 0}}, 1);
  const shapeModel& s = _missionObjects[0].shape;
  auto frame = [&s](bool remember) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.5 * 4 / 3, 1.5 * 4 / 3, -1.5, 1.5, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(5, 0, 0, 0, 0, 0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glPushMatrix();
    if (remember) rememberObjectModelview(0);
    glBegin(GL_TRIANGLES);
    for (int f = 0; f < s.nbFacets; ++f)
      for (int k = 0; k < 3; ++k) {
        const vect v = s.vertexArray[s.facetArray[f]->vertexIndices[k]];
        glVertex3f(v.x, v.y, v.z);
      }
    glEnd();
    glPopMatrix();
    updateCoverage();
  };
  window->drawFrame([&] { frame(true); });
  window->drawFrame([&] { frame(true); });
  int seen = 0;
  for (int f = 0; f < s.nbFacets; ++f) {
    const float nx = s.normArray[f].x;
    const int count = s.facetArray[f]->obsCount;
    if (nx > 0.8f) {
      EXPECT_EQ(count, 2) << f;
    }
    if (nx < -0.3f) {
      EXPECT_EQ(count, 0) << f;
    }
    seen += count == 2;
  }
  EXPECT_GT(seen, s.nbFacets / 4);
  EXPECT_EQ(_missionObjects[0].shape.maxObsCount, 2);
  // A frame that drew no object in 3-D (a flat map) adds nothing.
  _frameCount += 1;
  window->drawFrame([&] { frame(false); });
  for (int f = 0; f < s.nbFacets; ++f) ASSERT_LE(s.facetArray[f]->obsCount, 2);
}

}  // namespace
