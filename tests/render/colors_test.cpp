// Colormap checkpoints: ends of every map, rainbow bands, heat, table entries,
// clamping, degenerate input.
#include "render/colors.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace {

// One expected colour: the colormap index, the value placed within [low, high], and the byte
// components cmap2rgb should return.
struct Case {
  int map;
  float value, low, high;
  int r, g, b;
};

// Each component is checked on its own, so a failure names the map and value that broke.
void expectColor(const Case& c) {
  rgbColor got = cmap2rgb(c.map, c.value, c.low, c.high);
  EXPECT_EQ(got.r, c.r) << "map " << c.map << " value " << c.value;
  EXPECT_EQ(got.g, c.g) << "map " << c.map << " value " << c.value;
  EXPECT_EQ(got.b, c.b) << "map " << c.map << " value " << c.value;
}

TEST(Colormaps, EndsOfEveryMap) {
  // Maps 1, 6 and 7 run from black to white and map 2 runs the other way. Map 3 ends at red, and
  // maps 4, 5 and 8 start and end at fixed table entries.
  const Case cases[] = {
      {1, 0, 0, 1, 0, 0, 0},       {1, 1, 0, 1, 255, 255, 255},
      {2, 0, 0, 1, 255, 255, 255}, {2, 1, 0, 1, 0, 0, 0},
      {3, 0, 0, 1, 0, 0, 0},       {3, 1, 0, 1, 255, 0, 0},
      {4, 0, 0, 1, 68, 1, 84},     {4, 1, 0, 1, 253, 231, 37},
      {5, 0, 0, 1, 53, 42, 135},   {5, 1, 0, 1, 249, 251, 14},
      {6, 0, 0, 1, 0, 0, 0},       {6, 1, 0, 1, 255, 255, 255},
      {7, 0, 0, 1, 0, 0, 0},       {7, 1, 0, 1, 255, 255, 255},
      {8, 0, 0, 1, 48, 18, 59},    {8, 1, 0, 1, 122, 4, 3},
  };
  for (const Case& c : cases) expectColor(c);
}

// For maps 1 to 8, a value below low must match the colour at low, and a value above high must
// match the colour at high.
TEST(Colormaps, ValuesOutsideTheRangeTakeTheEnds) {
  for (int map = 1; map <= 8; ++map) {
    for (float v : {-3.0f, 7.0f}) {
      rgbColor got = cmap2rgb(map, v, 0, 1);
      rgbColor end = cmap2rgb(map, v < 0 ? 0.0f : 1.0f, 0, 1);
      EXPECT_EQ(got.r, end.r) << map << " " << v;
      EXPECT_EQ(got.g, end.g) << map << " " << v;
      EXPECT_EQ(got.b, end.b) << map << " " << v;
    }
  }
}

// Over 0 to 255, map 3 reaches pure blue at 61, cyan at 110, green at 158, yellow at 207 and red
// at 255. Below 61 it fades from purple: 30 gives (87, 0, 136).
TEST(Colormaps, RainbowBandsOver0To255) {
  const Case cases[] = {
      {3, 0, 0, 255, 0, 0, 0},       {3, 30, 0, 255, 87, 0, 136},  {3, 60, 0, 255, 13, 0, 255},
      {3, 61, 0, 255, 0, 0, 255},    {3, 110, 0, 255, 0, 255, 255}, {3, 158, 0, 255, 0, 255, 0},
      {3, 207, 0, 255, 255, 255, 0}, {3, 255, 0, 255, 255, 0, 0},
  };
  for (const Case& c : cases) expectColor(c);
}

TEST(Colormaps, HeatHalfWayAndGreyForUnknownIndices) {
  // Map 6 at the midpoint gives (255, 127, 0). Indices outside 1 to 8 (0, 9 and -1) fall back to
  // grey, so 0.5 gives 127 on every channel.
  expectColor({6, 0.5f, 0, 1, 255, 127, 0});
  for (int map : {0, 9, -1}) {
    expectColor({map, 0, 0, 1, 0, 0, 0});
    expectColor({map, 0.5f, 0, 1, 127, 127, 127});
    expectColor({map, 1, 0, 1, 255, 255, 255});
  }
}

// With the range 0 to 255, each integer value reads one table entry. Turbo's entries 1 and 2
// differ, so neighbouring entries are not merged.
TEST(Colormaps, TableCheckpoints) {
  const Case cases[] = {
      // viridis
      {4, 64, 0, 255, 59, 82, 139}, {4, 128, 0, 255, 33, 145, 140}, {4, 192, 0, 255, 94, 201, 98},
      // turbo
      {8, 1, 0, 255, 50, 21, 67}, {8, 2, 0, 255, 51, 24, 74}, {8, 128, 0, 255, 164, 252, 60},
      // parula, every sixteenth entry
      {5, 16, 0, 255, 50, 67, 185}, {5, 32, 0, 255, 3, 98, 225}, {5, 48, 0, 255, 12, 116, 221},
      {5, 64, 0, 255, 20, 132, 212}, {5, 80, 0, 255, 9, 151, 209}, {5, 96, 0, 255, 6, 166, 199},
      {5, 112, 0, 255, 19, 176, 182}, {5, 128, 0, 255, 52, 184, 160},
      {5, 144, 0, 255, 96, 190, 136}, {5, 160, 0, 255, 141, 191, 117},
      {5, 176, 0, 255, 179, 189, 101}, {5, 192, 0, 255, 212, 187, 88},
      {5, 208, 0, 255, 244, 185, 72}, {5, 224, 0, 255, 253, 202, 49},
      {5, 240, 0, 255, 245, 224, 32}, {5, 255, 0, 255, 249, 251, 14},
  };
  for (const Case& c : cases) expectColor(c);
}

TEST(Colormaps, LastTableEntryOnlyAtTheTop) {
  // Just below the top of the range still reads entry 254.
  rgbColor below = cmap2rgb(8, 0.999f, 0, 1);
  rgbColor top = cmap2rgb(8, 1, 0, 1);
  EXPECT_FALSE(below.r == top.r && below.g == top.g && below.b == top.b);
}

// 1001 evenly spaced values per map catch any component that leaves 0 to 255 anywhere in the
// range.
TEST(Colormaps, EveryMapStaysInByteRangeOverTheRange) {
  for (int map = 1; map <= 8; ++map) {
    for (int k = 0; k <= 1000; ++k) {
      rgbColor c = cmap2rgb(map, k / 1000.0f, 0, 1);
      for (int comp : {c.r, c.g, c.b}) {
        ASSERT_GE(comp, 0) << "map " << map << " at " << k;
        ASSERT_LE(comp, 255) << "map " << map << " at " << k;
      }
    }
  }
}

TEST(Colormaps, NaNAndDegenerateRangesGiveTheLowEnd) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (int map = 0; map <= 8; ++map) {
    rgbColor lowEnd = cmap2rgb(map, 0, 0, 1);
    // A NaN value, a zero-width range such as 0 to 0 or 5 to 5, and NaN bounds all give the
    // low-end colour. This holds for every map, including the grey fallback 0.
    for (auto args : {std::array<float, 3>{nan, 0, 1}, std::array<float, 3>{0, 0, 0},
                      std::array<float, 3>{5, 5, 5}, std::array<float, 3>{3, 0, 0},
                      std::array<float, 3>{0.5f, nan, nan}}) {
      rgbColor c = cmap2rgb(map, args[0], args[1], args[2]);
      EXPECT_EQ(c.r, lowEnd.r) << "map " << map << " value " << args[0] << " range " << args[1];
      EXPECT_EQ(c.g, lowEnd.g) << "map " << map;
      EXPECT_EQ(c.b, lowEnd.b) << "map " << map;
    }
    // Unclamped table lookups with absurd values stay inside the table.
    (void)cmap2rgb(map, inf, -inf, inf);
  }
  // The table functions clamp when called directly too. 1e30 reads turbo's last entry (r 122, as
  // map 8 gives at 1), and -1e30 reads viridis's first entry (r 68).
  rgbColor t = turbo2rgb(1e30f, 0, 1);
  EXPECT_EQ(t.r, 122);
  t = viridis2rgb(-1e30f, 0, 1);
  EXPECT_EQ(t.r, 68);
}

TEST(Colormaps, PackingAndConstructors) {
  // dist2rgb splits the integer into bytes with r the highest: 70000 = 1*65536 + 17*256 + 112. A
  // value of 255 therefore sets only blue.
  rgbColor a = dist2rgb(70000);
  EXPECT_EQ(a.r, 1);
  EXPECT_EQ(a.g, 17);
  EXPECT_EQ(a.b, 112);
  rgbColor b = dist2rgb(255);
  EXPECT_EQ(b.r, 0);
  EXPECT_EQ(b.g, 0);
  EXPECT_EQ(b.b, 255);
  rgbColor c = setColor(1, 2, 3);
  EXPECT_EQ(c.g, 2);
  vect v = setColor3f(0.3f, 0.3f, 0.3f);
  EXPECT_FLOAT_EQ(v.z, 0.3f);
  // cmap2vect gives the colour as floats, so map 1's white top has x equal to 1.0.
  vect w = cmap2vect(1, 1, 0, 1);
  EXPECT_FLOAT_EQ(w.x, 1.0f);
}

}  // namespace
