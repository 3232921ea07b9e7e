// The one writer of the view's zoom: every value it is given is held within
// the zoom's bounds, and a NaN keeps the zoom it had.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene/scene_globals.h"

namespace {

TEST(SetZoom, HeldWithinItsBoundsAndNaNKeepsTheZoom) {
  const float inf = std::numeric_limits<float>::infinity();
  struct zoomCase {
    float given, zoom;
  } cases[] = {
      {1.0f, 1.0f},     {2.5f, 2.5f},          {kMinZoom, kMinZoom}, {kMaxZoom, kMaxZoom},
      {0.0f, kMinZoom}, {-3.0f, kMinZoom},     {0.01f, kMinZoom},    {5000.0f, kMaxZoom},
      {inf, kMaxZoom},  {-inf, kMinZoom},
  };
  for (const zoomCase& c : cases) {
    _zoom = 1.0f;
    setZoom(c.given);
    EXPECT_EQ(_zoom, c.zoom) << c.given;
  }
  _zoom = 3.0f;
  setZoom(std::nanf(""));
  EXPECT_EQ(_zoom, 3.0f);
  setSceneDefaults();
  EXPECT_EQ(_zoom, 1.0f);
}

}  // namespace
