// What the view gives the image draping and the observation sequences: its
// GL context and size, the switches that show the draped images and the
// global map, the progress bar, and the texture names the drawing uses.
#pragma once

// Fills _drapingHooks, _drapedImageTextures and the draping hooks of
// _sequenceHooks (start-up calls it once the view exists).
void connectDrapingToView();
