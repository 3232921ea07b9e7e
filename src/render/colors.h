// Colormaps: turn a scalar into a colour.
//
// Every colour-coded quantity of the program (elevation, roughness, gravity,
// slope, illumination angles, coverage counts, user data, gravity arrows,
// colour bars) goes through cmap2rgb. Results are integer colours 0..255; a
// caller that feeds the GL divides each component by 255.
//
// Conversions from floating point to int truncate toward zero; nothing rounds
// to nearest.
//
// Degenerate input, for every function here:
// - a NaN value, or a range whose width is 0 or NaN (for instance the default
//   range 0..0), gives the colour of the low end of the map;
// - a table index is always clamped to 0..255, so no table is ever read out
//   of its 256 entries whatever the value and the range.
#pragma once

#include "geometry/vectors.h"

// An integer colour; each component is meant in 0..255.
struct rgbColor {
  int r;
  int g;
  int b;
};

// Colormap indices (the values of _currentColormap). Any other index gives
// the grey ramp.
enum {
  CMAP_GREY = 1,
  CMAP_INVERTED_GREY = 2,
  CMAP_RAINBOW = 3,
  CMAP_VIRIDIS = 4,
  CMAP_PARULA = 5,
  CMAP_HEAT = 6,
  CMAP_CUBEHELIX = 7,
  CMAP_TURBO = 8,
};

// The value clamped into [low, high] (raised to low, then lowered to high; a
// NaN value becomes low), coloured by colormap n.
rgbColor cmap2rgb(int n, float value, float low, float high);

// One colormap each, without clamping the value; cmap2rgb is their caller.
rgbColor rainbow2rgb(float value, float low, float high);
rgbColor viridis2rgb(float value, float low, float high);
rgbColor parula2rgb(float value, float low, float high);
rgbColor turbo2rgb(float value, float low, float high);
rgbColor heat2rgb(float value, float low, float high);
rgbColor cubehelix2rgb(float value, float low, float high);
// Grey ramp black to white, and inverted grey ramp white to black.
rgbColor bw2rgb(float value, float low, float high);
rgbColor wb2rgb(float value, float low, float high);

// (r, g, b) as an rgbColor / as a floating-point colour.
rgbColor setColor(int r, int g, int b);
vect setColor3f(float r, float g, float b);

// n packed into three base-256 digits: r = n / 65536, g = (n mod 65536) / 256,
// b = n mod 256. r exceeds 255 from n = 16777216 on.
rgbColor dist2rgb(int n);

// cmap2rgb as a floating-point colour, each component divided by 255.
vect cmap2vect(int n, float value, float low, float high);
