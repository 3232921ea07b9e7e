// Overlays of the 3-D view that read the scene: the information labels with
// the colour bar, the scale bar, the field-of-view rectangles of the cameras
// whose footprint is shown, and the colour range of the colour modes.
#pragma once

// Colour bar, then the active object's name, time and camera, distance, the
// picked point and its illumination (Courier 18, yellow, x = 10).
void drawLabels();

// The scale bar at the bottom right: _scalebarDist metres long.
void drawScaleBar();
// Its length in pixels for a W x H view. In the camera view (or after a
// movie) the bar is measured at the surface distance (at the spacecraft's
// distance from the centre when the body lies farther than that); in the
// free view from the view's own span, 2 _maxRadius _distInit / _zoom km over
// H pixels.
float scaleBarLength(int W, int H);

// The rectangles of every loaded camera whose footprint is on, in the current
// camera's view (pixel mode), each labelled with its name. A camera whose
// frame the toolkit cannot turn into the current camera's at the scene's
// time is said once (trace, then an alert once the frame is drawn), the
// toolkit's error is cleared and that footprint is left out until its
// offsets are asked for again or a new time is set, when it is tried again
// (the same failure is not said again); the others are drawn.
void drawFovRectangles();
// Size (width, height) and centre of camera c's rectangle in a W x H view
// through camera k; false when it cannot be placed yet (offsets unknown).
struct fovRectangle {
  float width, height, cx, cy;
};
class TrackBallCamera;
bool fovRectangleOf(const TrackBallCamera* c, const TrackBallCamera* k, int W, int H, fovRectangle* out);

// Sets _lowBoundary/_highBoundary from the active object's extremes of the
// first colour mode that is on (elevation, gravity, slopes, roughness) and
// prints "cmap boundaries: [%.3f, %.3f]".
void updateBoundaries();
