// Facet colouring rules on small shapes with known values, without a display.
#include "render/facet_colors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "render/colors.h"
#include "render/photometry.h"
#include "support/test_shapes.h"

namespace {

using mt_test::testShape;

// Used as Sun direction, spacecraft position and view direction at once, so a facet facing +z is
// lit and seen head-on.
const vect kUp = {0, 0, 1};

// Compares each component within tol and tags any failure with what, so one table row can check a
// whole colour.
void expectVect(vect got, vect want, const char* what, float tol = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

// Three small facets facing +z at heights 1, 2 and 3 km from the origin.
testShape threeFlatFacets() {
  // The triangles are 0.02 km wide, so each facet's centre sits at about its height h; facet i has
  // elevation i + 1.
  std::vector<std::array<vect, 3>> tris;
  for (float h : {1.0f, 2.0f, 3.0f})
    tris.push_back({vect{-0.01f, -0.01f, h}, vect{0.01f, -0.01f, h}, vect{0, 0.01f, h}});
  return mt_test::makeTriangles(tris);
}

// The range 0 to 4 covers the heights 1 to 3, so elevation 2 lands mid-colormap.
coloringSwitches plain() {
  coloringSwitches sw;
  sw.realColors = true;
  sw.colormap = 8;
  sw.low = 0;
  sw.high = 4;
  return sw;
}

TEST(FacetColors, QuantityModesThroughTheColormap) {
  testShape s = threeFlatFacets();
  s.gravMag = {1e-4f, 2e-4f, 3e-4f};
  s.slope = {10, 20, 30};
  s.rebind();
  for (int i = 0; i < 3; ++i) s.facets[i].roughness = 5.0f * (i + 1);
  // Facet 1 lists facet 0 twice, and the roughness case counts both: (10 + 15 + 5 + 5) / 4 = 8.75.
  // Facet 0 keeps -1 in its third slot, so only two neighbours join its own value: (5 + 10 + 15) /
  // 3 = 10.
  s.facets[0].neighbours[0] = 1;
  s.facets[0].neighbours[1] = 2;  // third neighbour -1: open edge
  s.facets[1].neighbours[0] = 0;
  s.facets[1].neighbours[1] = 2;
  s.facets[1].neighbours[2] = 0;

  struct Case {
    const char* name;
    void (*set)(coloringSwitches&);
    int facet;
    float value, low, high;
  };
  // Each row turns on one quantity and expects colormap 8 at that value over the row's range. The
  // last row shows that a quantity still wins when the full map is on.
  const Case cases[] = {
      {"gravity", [](coloringSwitches& w) { w.showGravity = true; w.low = 0; w.high = 4e-4f; }, 1, 2e-4f, 0, 4e-4f},
      {"slope", [](coloringSwitches& w) { w.showSlopes = true; w.low = 0; w.high = 40; }, 2, 30, 0, 40},
      {"elevation", [](coloringSwitches& w) { w.showElevation = true; }, 1, 2, 0, 4},
      {"roughness, 4 facets", [](coloringSwitches& w) { w.showRoughness = true; w.high = 20; }, 1, 0.25f * (10 + 15 + 5 + 5), 0, 20},
      {"roughness, open edge", [](coloringSwitches& w) { w.showRoughness = true; w.high = 20; }, 0, (5 + 10 + 15) / 3.0f, 0, 20},
      {"gravity over full map", [](coloringSwitches& w) { w.showGravity = true; w.showFullMap = true; w.high = 4e-4f; }, 0, 1e-4f, 0, 4e-4f},
  };
  for (const Case& c : cases) {
    coloringSwitches sw = plain();
    c.set(sw);
    // Sun along +z, spacecraft 100 km up, view along +z, Sun at 1e8 km.
    vect got = facetColor(s.shape, c.facet, kUp, vect{0, 0, 100}, kUp, 1e8f, sw);
    expectVect(got, cmap2vect(8, c.value, c.low, c.high), c.name);
  }
}

TEST(FacetColors, ShadowMaskPrecedenceAndDefaultRules) {
  testShape s = threeFlatFacets();
  coloringSwitches sw = plain();
  sw.showElevation = true;
  sw.useShadowMask = true;
  s.facets[0].shadowState = 2;
  // A mask state of 2 overrides elevation: near-black 0.02 with real colours, grey 0.2 without.
  // Unmasked facet 1 still shows its elevation.
  expectVect(facetColor(s.shape, 0, kUp, kUp, kUp, 1e8f, sw), vect{0.02f, 0.02f, 0.02f}, "masked, real");
  expectVect(facetColor(s.shape, 1, kUp, kUp, kUp, 1e8f, sw), cmap2vect(8, 2, 0, 4), "lit elevation");
  sw.realColors = false;
  expectVect(facetColor(s.shape, 0, kUp, kUp, kUp, 1e8f, sw), vect{0.2f, 0.2f, 0.2f}, "masked");

  // Full map gives white; a selected facet with data shows the active colour.
  sw = plain();
  sw.showFullMap = true;
  // With no quantity chosen, the full map paints the facet white.
  expectVect(facetColor(s.shape, 1, kUp, kUp, kUp, 1e8f, sw), vect{1, 1, 1}, "full map");
  sw = plain();
  s.facets[1].isSelected = 1;
  s.facets[1].hasData = 1;
  s.facets[1].dataColor = vect{0.1f, 0.2f, 0.3f};
  sw.activeColor = vect{0.5f, 0.25f, 0};
  expectVect(facetColor(s.shape, 1, kUp, kUp, kUp, 1e8f, sw), sw.activeColor, "selected beats data");
  s.facets[1].isSelected = 0;
  expectVect(facetColor(s.shape, 1, kUp, kUp, kUp, 1e8f, sw), vect{0.1f, 0.2f, 0.3f}, "data");
  // Facet 2 is neither selected nor carrying data, so the pink switch turns it magenta.
  sw.isPink = true;
  expectVect(facetColor(s.shape, 2, kUp, kUp, kUp, 1e8f, sw), vect{1, 0, 1}, "pink");

  // Coverage: a facet never observed falls through to the illumination.
  sw = plain();
  sw.showObservedFacets = true;
  s.shape.maxObsCount = 4;
  s.facets[2].obsCount = 1;
  // One observation maps as the value 1 over 0 to 4. A count of 0 skips coverage and gives the lit
  // grey of 0.9.
  expectVect(facetColor(s.shape, 2, kUp, kUp, kUp, 1e8f, sw), cmap2vect(8, 1, 0, 4), "observed");
  s.facets[2].obsCount = 0;
  expectVect(facetColor(s.shape, 2, kUp, kUp, kUp, 1e8f, sw), vect{0.9f, 0.9f, 0.9f}, "never observed");
}

TEST(FacetColors, MissingArraysFallThrough) {
  testShape s = threeFlatFacets();
  coloringSwitches sw = plain();
  sw.showGravity = true;  // no gravity computed
  // The gravity switch is on but has no array to read, so the colour comes from the next mode:
  // elevation 3 of facet 2.
  s.shape.gravMagArray = nullptr;
  sw.showElevation = true;
  expectVect(facetColor(s.shape, 2, kUp, kUp, kUp, 1e8f, sw), cmap2vect(8, 3, 0, 4), "elevation");
}

TEST(FacetColors, IlluminationGreyAndShadowGrey) {
  testShape s = threeFlatFacets();
  coloringSwitches sw = plain();
  sw.realColors = false;
  vect grazing = {1, 0, 0};
  expectVect(facetColor(s.shape, 0, kUp, kUp, kUp, 1e8f, sw), vect{0.9f, 0.9f, 0.9f}, "facing the Sun");
  // At a grazing Sun the incidence is 90 degrees, which gives the same 0.2 grey as shadow state 1,
  // even with the mask off.
  expectVect(facetColor(s.shape, 0, grazing, kUp, kUp, 1e8f, sw), vect{0.2f, 0.2f, 0.2f}, "grazing");
  s.facets[0].shadowState = 1;
  expectVect(facetColor(s.shape, 0, kUp, kUp, kUp, 1e8f, sw), vect{0.2f, 0.2f, 0.2f}, "shadow");
}

TEST(FacetColors, AnglesAsColoursAndParallax) {
  // Facet at the origin plane facing +z; Sun at the zenith, spacecraft 45
  // degrees from the zenith, far away.
  mt_test::testShape s = mt_test::makeTriangles({{vect{-0.001f, -0.001f, 0}, vect{0.001f, -0.001f, 0}, vect{0, 0.001f, 0}}});
  coloringSwitches sw = plain();
  // Mode 4 puts three angles in RGB: incidence 0 / 90 = 0, emission 45 / 90 = 0.5, phase 45 / 180
  // = 0.25.
  sw.showAngle = 4;
  vect P = vectMult(normalize(vect{1, 0, 1}), 1e5f);
  expectVect(facetColor(s.shape, 0, kUp, P, normalize(P), 1.5e8f, sw), vect{0, 0.5f, 0.25f}, "i, e, phase", 1e-3f);

  // Close to the body the phase is measured at the facet: a facet 10 km off
  // the origin, spacecraft 10 km above it, Sun along +x: phase 90 degrees.
  mt_test::testShape t = mt_test::makeTriangles({{vect{9.99f, -0.01f, 0}, vect{10.01f, -0.01f, 0}, vect{10, 0.01f, 0}}});
  sw.showAngle = 3;
  sw.low = 0;
  sw.high = 180;
  vect sun = {0, 1, 0};
  vect sc = {10, 0, 10};
  // The Sun is along +y, and the spacecraft lies straight above the facet along +z, so the phase
  // is 90 degrees, the middle of 0 to 180.
  vect got = facetColor(t.shape, 0, sun, sc, normalize(sc), 1.5e8f, sw);
  expectVect(got, cmap2vect(8, 90, 0, 180), "phase at the facet");
  // Incidence and emission ranges.
  sw.showAngle = 1;
  sw.high = 90;
  // Sun (0, 1, 1) against normal +z: 45 degrees on 0 to 90.
  expectVect(facetColor(t.shape, 0, normalize(vect{0, 1, 1}), sc, normalize(sc), 1.5e8f, sw),
             cmap2vect(8, 45, 0, 90), "incidence");
  sw.showAngle = 2;
  // The spacecraft (0, 0, 5) and the view direction both lie along +z, so emission maps as 0.
  expectVect(facetColor(t.shape, 0, sun, vect{0, 0, 5}, kUp, 1.5e8f, sw), cmap2vect(8, 0, 0, 90),
             "emission");
}

TEST(FacetColors, ParallelPassEqualsPlainLoop) {
  // Seed 7 makes the masks repeatable; about one facet in 7 is masked and one in 50 selected.
  testShape s = mt_test::icosphere(5, 2.0f);  // 20480 facets
  std::mt19937 rng(7);
  for (facet& f : s.facets) {
    f.shadowState = rng() % 7 == 0 ? 2 : 0;
    f.isSelected = rng() % 50 == 0;
  }
  for (int mode = 0; mode <= 4; ++mode) {
    coloringSwitches sw = plain();
    sw.showAngle = mode;
    sw.high = 180;
    // Modes 0 to 4 also cycle the photometric model through 0 to 3, and back to 0.
    sw.photModel = mode % 4;
    vect S = normalize(vect{1, 0.3f, 0.2f}), P = {30, -20, 10};
    colorShapeFacets(s.shape, S, P, 1e8f, sw);
    for (int i = 0; i < s.shape.nbFacets; ++i) {
      vect want = facetColor(s.shape, i, S, P, normalize(P), 1e8f, sw);
      vect got = s.facets[i].displayColor;
      // Exact float equality: the batch pass must give the very same colour as facetColor, called
      // with normalize(P) as the view direction.
      ASSERT_TRUE(got.x == want.x && got.y == want.y && got.z == want.z) << "facet " << i;
    }
  }
}

TEST(FacetColors, VertexShadingIsPhotometricGrey) {
  testShape s = mt_test::icosphere(2, 1.0f);
  coloringSwitches sw = plain();
  sw.photModel = 1;
  vect S = normalize(vect{1, 0, 1}), O = normalize(vect{0, 1, 1});
  shadeVertices(s.shape, S, O, sw);
  for (int v = 0; v < s.shape.nbVertices; ++v) {
    // Each vertex colour must be a grey equal to the photometric intensity at that vertex's
    // normal.
    float g = photometricIntensity(s.vnormals[v], 1, S, O, true, sw.photParameter);
    expectVect(s.vcols[v], vect{g, g, g}, "vertex");
  }
  // With no colour array, shadeVertices must return without writing.
  s.shape.vcolArray = nullptr;  // nothing to write: no crash
  shadeVertices(s.shape, S, O, sw);
}

TEST(FacetColors, SphereIsOutward) {
  testShape s = mt_test::icosphere(2, 1.0f);
  // The angle tests assume normals that point outward, so each normal must point away from the
  // sphere's centre.
  for (int i = 0; i < s.shape.nbFacets; ++i) EXPECT_GT(dot(s.normals[i], s.centres[i]), 0) << i;
}

}  // namespace
