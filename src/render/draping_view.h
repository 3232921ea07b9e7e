// What the view gives the image draping: its GL context and size, the
// switches that show the draped images and the global map, the progress bar
// (start-up's connectLayers puts them in _sceneHooks).
#pragma once

// Makes the view's GL context current and gives its size in pixels; false
// when the view is not on screen.
bool drapingViewContext(int* w, int* h);
// Switches the draped images on (_showImage).
void showDrapedImages();
// Draws the global map from this texture (_fullMapTexture, _showFullMap).
void showDrapedFullMap(unsigned int texture);
// Sets both bars of the progress bar and lets the window redraw (Fl::check).
void setDrapingProgress(float first, float second);
