// The constant tables behind the viridis (4), parula (5) and turbo (8)
// colormaps.
#pragma once

// The 256 x (r, g, b) table of colormap n, or null when n is not one of the
// table-driven maps.
const unsigned char (*colormapTable(int n))[3];
