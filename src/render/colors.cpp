// Colormaps: the grey ramps, rainbow, heat, cubehelix and the table maps.
#include "render/colors.h"

#include <climits>
#include <cmath>

#include "render/colormap_tables.h"

namespace {

// Truncation toward zero that never leaves int's range: NaN gives 0 (the low
// end), infinities and huge values saturate.
int truncInt(double x) {
  // NaN is tested first: every comparison with it is false, so it would reach the cast, which is
  // undefined for NaN.
  if (std::isnan(x)) return 0;
  if (x >= (double)INT_MAX) return INT_MAX;
  if (x <= (double)INT_MIN) return INT_MIN;
  return (int)x;
}

// A position along the map that is NaN (NaN value, or a range of width 0)
// becomes the low end.
float lowIfNaN(float a) { return std::isnan(a) ? 0.0f : a; }

// Scales the value to an index 0..255 in float, truncates and clamps it, then reads row i of table
// n; for example, value 5 in 0..10 gives 127.5, so row 127.
rgbColor fromTable(int n, float value, float low, float high) {
  // Single precision: the difference times 255, then divided by the width.
  float a = lowIfNaN((value - low) * 255.0f / (high - low));
  // A non-zero difference over a width of 0 gives an infinity, which truncInt saturates, so the
  // clamp below still yields row 0 or row 255.
  int i = truncInt(a);
  if (i < 0) i = 0;
  if (i > 255) i = 255;
  const unsigned char(*table)[3] = colormapTable(n);
  return rgbColor{table[i][0], table[i][1], table[i][2]};
}

}  // namespace

// ---- Ramps -----------------------------------------------------------------

rgbColor bw2rgb(float value, float low, float high) {
  // This is computed in double and not clamped: value 5 in 0..10 gives q = 127.5 and grey 127,
  // while a value above high gives components above 255.
  double q = (value - low) * 255.0 / (high - low);
  if (std::isnan(q)) q = 0.0;
  int g = truncInt(q);
  return rgbColor{g, g, g};
}

rgbColor wb2rgb(float value, float low, float high) {
  double q = (value - low) * 255.0 / (high - low);
  if (std::isnan(q)) q = 0.0;
  // The ramp is inverted before truncation: value 5 in 0..10 gives 255 - 127.5 = 127.5, so grey
  // 127.
  int g = truncInt(255.0 - q);
  return rgbColor{g, g, g};
}

// ---- Piecewise maps --------------------------------------------------------

rgbColor rainbow2rgb(float value, float low, float high) {
  // a runs 0..255 and picks a band from the top down; for a = 127.5, the 110 band gives blue (1 -
  // 17.5 / 48) * 255 = 162, so the colour is (0, 255, 162).
  float a = lowIfNaN((value - low) * 255.0f / (high - low));
  if (a >= 207.0f) return rgbColor{255, truncInt((1.0f - (a - 207.0f) / 48.0f) * 255.0f), 0};
  if (a >= 158.0f) return rgbColor{truncInt((a - 158.0f) * 255.0f / 49.0f), 255, 0};
  if (a >= 110.0f) return rgbColor{0, 255, truncInt((1.0f - (a - 110.0f) / 48.0f) * 255.0f)};
  if (a >= 61.0f) return rgbColor{0, truncInt((a - 61.0f) * 255.0f / 49.0f), 255};
  // Red in the lowest band rises and then falls with a: a = 30 gives 87, while a = 0 gives -8.3,
  // which is truncated to -8 and raised to 0.
  int r = truncInt(-0.094 * a * a + 6.0 * a - 8.3);
  if (r < 0) r = 0;
  int b = a >= 56.0f ? 255 : truncInt(a * 255.0f / 56.0f);
  return rgbColor{r, 0, b};
}

rgbColor heat2rgb(float value, float low, float high) {
  float t = lowIfNaN((value - low) * 3.0f / (high - low));
  // t runs 0..3: red rises over 0..1, green over 1..2 and blue over 2..3; t = 1.5 gives (255, 127,
  // 0).
  if (t >= 2.0f) return rgbColor{255, 255, truncInt((t - 2.0f) * 255.0f)};
  if (t >= 1.0f) return rgbColor{255, truncInt((t - 1.0f) * 255.0f), 0};
  return rgbColor{truncInt(t * 255.0f), 0, 0};
}

// Green's cubehelix: start 0.5, -1.5 rotations, hue 1.2, gamma 1.
rgbColor cubehelix2rgb(float value, float low, float high) {
  float f = lowIfNaN((value - low) / (high - low));
  float phi = 6.283184f * (0.16666667f - 1.5f * f);
  float c = std::cos(phi);
  float s = std::sin(phi);
  // The amplitude vanishes at f = 0 and f = 1, so the ends are black (0, 0, 0) and white (255,
  // 255, 255).
  double amp = 1.2 * f * (1.0 - f) * 0.5;
  float r = (float)(f + amp * (-0.14861 * c + 1.78277 * s));
  float g = (float)(f + amp * (-0.29227 * c - 0.90649 * s));
  float b = (float)(f + amp * (1.97294 * c));
  return rgbColor{truncInt(r * 255.0f), truncInt(g * 255.0f), truncInt(b * 255.0f)};
}

// ---- Table maps ------------------------------------------------------------

rgbColor viridis2rgb(float value, float low, float high) {
  return fromTable(CMAP_VIRIDIS, value, low, high);
}
rgbColor parula2rgb(float value, float low, float high) {
  return fromTable(CMAP_PARULA, value, low, high);
}
rgbColor turbo2rgb(float value, float low, float high) {
  return fromTable(CMAP_TURBO, value, low, high);
}

// ---- Entry point -----------------------------------------------------------

rgbColor cmap2rgb(int n, float value, float low, float high) {
  // NaN and values below low become low before the test against high, so when low is above high
  // every value ends at high.
  if (std::isnan(value) || value < low) value = low;
  if (value > high) value = high;
  switch (n) {
    case CMAP_INVERTED_GREY: return wb2rgb(value, low, high);
    case CMAP_RAINBOW: return rainbow2rgb(value, low, high);
    case CMAP_VIRIDIS: return viridis2rgb(value, low, high);
    case CMAP_PARULA: return parula2rgb(value, low, high);
    case CMAP_HEAT: return heat2rgb(value, low, high);
    case CMAP_CUBEHELIX: return cubehelix2rgb(value, low, high);
    case CMAP_TURBO: return turbo2rgb(value, low, high);
    // CMAP_GREY and every index not listed above fall through to here.
    default: return bw2rgb(value, low, high);
  }
}

vect cmap2vect(int n, float value, float low, float high) {
  rgbColor c = cmap2rgb(n, value, low, high);
  return vect{(float)(c.r / 255.0), (float)(c.g / 255.0), (float)(c.b / 255.0)};
}

// ---- Constructors ----------------------------------------------------------

rgbColor setColor(int r, int g, int b) { return rgbColor{r, g, b}; }

vect setColor3f(float r, float g, float b) { return vect{r, g, b}; }

// For n = 70000: r = 1, g = 4464 / 256 = 17, b = 112.
rgbColor dist2rgb(int n) { return rgbColor{n / 65536, (n % 65536) / 256, n % 256}; }
