/*
 * Draws the 2D overlays on the GL view: text labels for the active object, time, distance and
 * picked point; a scale bar; and a rectangle for each shown camera's field of view. It also sets
 * the colour-map range from the active object. Each drawing routine brackets its GL calls with
 * glEnable2D and glDisable2D and gets the view size from viewSize. Text lines start at H - 20 and
 * step down 20 px. drawFovRectangles computes a footprint's offset once through the SPICE toolkit,
 * caches it in the camera through fovOffsetSet, and passes it to fovRectangleOf.
 */
#include "render/view_labels.h"

#include <FL/Fl.H>
#include <FL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "render/opengl_box.h"
#include "render/overlays.h"
#include "render/render_globals.h"
#include "scene/camera.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"
#include "scene/spice_errors.h"
#include "spice/spice.h"

namespace {

const missionObject* activeObject() {
  // Null when _currentActiveObject is out of range, e.g. -1; callers then skip the object lines.
  if (_currentActiveObject < 0 || _currentActiveObject >= _nbMissionObjects) return nullptr;
  return &_missionObjects[_currentActiveObject];
}

void text(const char* s, int y) { gl_draw(s, 10.0f, (float)y); }

// Gravity and slope of the picked facet; y moves down one line per line drawn.
void pickedFacetLines(const missionObject& k, int y) {
  const shapeModel& s = k.shape;
  const int f = s.selectedFacet;
  // A negative facet index, or one past nbFacets, draws nothing.
  if (f < 0 || f >= s.nbFacets) return;
  char line[1024];
  if (_showGravity && s.gravMagArray) {
    snprintf(line, sizeof line, "Gravity: %.3g m.s^-2", s.gravMagArray[f]);
    text(line, y);
    y -= 20;
  }
  if (_showSlopes && s.slopeArray) {
    snprintf(line, sizeof line, "Slope: %.2f\xC2\xB0", s.slopeArray[f]);
    text(line, y);
  }
}

}  // namespace

// ---- Labels ------------------------------------------------------------------

void drawLabels() {
  drawCurrentColorBar();
  int W, H;
  viewSize(&W, &H);
  const missionObject* k = activeObject();
  glEnable2D();
  gl_font(FL_COURIER, 18);
  gl_color(FL_YELLOW);
  char line[1024];
  if (k) {
    snprintf(line, sizeof line, "%s", k->spiceName);
    text(line, H - 20);
  }
  pickedPointInfo p{};
  // The hook is asked only after a right click; a false return shows no point lines.
  const bool picked = _isRClicked && VIEW_HOOK(pickedPoint)(&p);
  if (_timeSet) {
    snprintf(line, sizeof line, "%s | %s", _displayTime, _camera ? _camera->displayName : "");
    text(line, H - 40);
    if (k) {
      snprintf(line, sizeof line, "Distance %s - %s center:  %.3f km", _spiceK.scName, k->spiceName,
               norm(k->scPos));
      text(line, H - 60);
    }
    if (picked) {
      snprintf(line, sizeof line, "Latitude, Longitude, Altitude: [%.2f\xC2\xB0, %.2f\xC2\xB0, %.3f km]",
               p.lat, p.lon, norm(p.unProj));
      text(line, H - 80);
      // The distance in km from the spacecraft (the active object's scPos, else _Spacecraft) to
      // the point, times the camera's IFOV, times 1000 for metres: 10 km with IFOV 1e-4 gives
      // 1.000 m/px. Without a camera it reads 0.
      snprintf(line, sizeof line, "Resolution: %.3f m/px",
               norm(vectSubtract(k ? k->scPos : _Spacecraft, p.unProj)) *
                   (_camera ? _camera->IFOV : 0) * 1000);
      text(line, H - 100);
      // Next free row: H - 120, or H - 160 once the two Sun lines are drawn.
      int y = H - 120;
      if (_sunElev > 0) {
        snprintf(line, sizeof line, "Sun Elevation: %.2f\xC2\xB0", _sunElev);
        text(line, H - 120);
        snprintf(line, sizeof line, "i: %.2f\xC2\xB0, e: %.2f\xC2\xB0, phase: %.2f\xC2\xB0", p.i, p.e,
                 p.phase);
        text(line, H - 140);
        y = H - 160;
      }
      if (k && _showSunDir) {
        sphVect s = vect2sph(k->sunDir);
        snprintf(line, sizeof line, "sub-Sun point [lat, lon] = [%.2f, %.2f]\xC2\xB0", s.lat, s.lon);
        text(line, y);
        y -= 20;
      }
      if (k && _showSCDir) {
        sphVect s = vect2sph(k->scPos);
        snprintf(line, sizeof line, "sub-S/C point [lat, lon] = [%.2f, %.2f]\xC2\xB0", s.lat, s.lon);
        text(line, y);
        y -= 20;
      }
      if (k) pickedFacetLines(*k, y);
    }
  } else if (picked) {
    snprintf(line, sizeof line, "Latitude, Longitude, Altitude: [%.2f\xC2\xB0, %.2f\xC2\xB0, %.3f km]", p.lat,
             p.lon, norm(p.unProj));
    text(line, H - 40);
    if (k) pickedFacetLines(*k, H - 60);
  } else {
    text("Left click and drag to orient the view", H - 40);
    text("Right click to select a point of interest", H - 60);
  }
  glDisable2D();
}

// ---- Scale bar ---------------------------------------------------------------

float scaleBarLength(int W, int H) {
  // The label prints _scalebarDist in metres; the bar's length in pixels is this many km divided
  // by the km one pixel covers.
  const float km = _scalebarDist / 1000.0f;
  if ((_timeSet || _movieWasStarted) && _camera) {
    // The angle per view pixel: the camera's image width spread over the view's smaller side,
    // divided by the zoom.
    const float q = (float)_camera->imWidth / (float)std::min(W, H) * _camera->IFOV / _zoom;
    // Uses the surface distance, unless the spacecraft distance plus the bounding radius does not
    // exceed it. Example: 1 km with d = 100 km and q = 1e-4 gives 100 px.
    const float d = (_shape.boundingRadius + _spiceK.scDist > _spiceK.surfDist) ? _spiceK.surfDist
                                                                                : _spiceK.scDist;
    return km / d / q;
  }
  // With _maxRadius 5, _distInit 4 and zoom 1, the view spans 40 km over H, so 1 km at H = 800 is
  // 20 px.
  const float span = 2.0f * _maxRadius * _distInit / _zoom;  // km over H pixels
  return span > 0 ? km * H / span : 0.0f;
}

void drawScaleBar() {
  int W, H;
  viewSize(&W, &H);
  float f = scaleBarLength(W, H);
  if (!std::isfinite(f)) f = 0;  // no camera field of view or distance yet
  glEnable2D();
  glColor3f(1, 1, 1);
  glLineWidth(4);
  glBegin(GL_LINES);
  glVertex2f(W - 10.0f, 30);
  glVertex2f(W - 10 - f, 30);
  // Six ticks, at both ends and at every fifth of the bar, 8 px tall about the bar's line at y =
  // 30.
  for (int i = 0; i <= 5; ++i) {
    glVertex2f(W - 10 - i * f / 5, 26);
    glVertex2f(W - 10 - i * f / 5, 34);
  }
  glEnd();
  glLineWidth(1);
  gl_font(FL_COURIER, 18);
  gl_color(FL_WHITE);
  char label[64];
  snprintf(label, sizeof label, "%.0f m", _scalebarDist);
  // Shifted left of the bar's middle by 5 px per character, so the label sits roughly centred
  // under the bar.
  gl_draw(label, (float)(int)(W - 10 - f / 2 - 5 * (int)strlen(label)), 10.0f);
  glDisable2D();
}

// ---- Field-of-view rectangles ------------------------------------------------

bool fovRectangleOf(const TrackBallCamera* c, const TrackBallCamera* k, int W, int H, fovRectangle* out) {
  // Requires c's offset to be computed already (fovOffsetSet 1), and the image sizes used as
  // divisors to be non-zero.
  if (!c || !k || k->imWidth <= 0 || k->imHeight <= 0 || c->imHeight <= 0 || c->fovOffsetSet != 1)
    return false;
  // In a view taller than the camera's image, the camera's field is a band
  // of the view's height (see cameraFieldShare): the rectangles scale with it.
  const float field = (float)(H * cameraFieldShare(W, H));
  const float s = k->IFOV / _zoom;
  // Height in view pixels: c's angular field divided by current camera k's angle per pixel. With c
  // equal to k, zoom 1, field H and zero offsets, hR = H, giving a rectangle H - 2 tall, as wide
  // as c's aspect gives, centred at (W/2, H/2).
  const float hR = c->IFOV * field / s * c->imWidth / k->imWidth;
  out->height = hR - 2;
  out->width = c->imWidth * hR / c->imHeight - 2;
  out->cx = c->fovOffsetX * _zoom * field / k->imWidth + W * 0.5f;
  out->cy = c->fovOffsetY * _zoom * field / k->imHeight + H * 0.5f;
  return true;
}

namespace {
// Kept at namespace scope so the text still exists when the timeout fires after drawFovRectangles
// has returned.
std::string footprintAlert;
void showFootprintAlert(void*) { showAlert(footprintAlert.c_str()); }
}  // namespace

void drawFovRectangles() {
  if (!_camera) return;
  int W, H;
  viewSize(&W, &H);
  TrackBallCamera* k = _camera;
  for (int n = 0; n < _nbCamerasLoaded && n < MAX_CAMERAS; ++n) {
    TrackBallCamera* c = _cameras[n];
    // fovOffsetSet is 1 when the offset is known, 0 when it is still to be computed, and -1 after
    // a failure; a failed camera is skipped on later frames.
    if (!c || !c->showFootprint || c->fovOffsetSet == -1) continue;
    if (!c->fovOffsetSet) {
      double M[3][3];
      if (c == k) {
        c->fovOffsetX = c->fovOffsetY = 0;
      } else {
        double et = 0;
        str2et_c(_spiceK.timeString, &et);
        // M maps c's frame into k's frame at the scene time; a failure in str2et_c or pxform_c
        // shows up in failed_c below.
        pxform_c(c->spiceName, k->spiceName, et, M);
        if (failed_c()) {
          // Said once, and the toolkit's error cleared: the other footprints
          // are drawn, and the next scene computation does not inherit it.
          char message[1841] = "";
          spiceLongMessage(message, sizeof message);
          reset_c();
          c->fovOffsetSet = -1;
          const std::string said = std::string("The footprint of ") + c->displayName +
                                   " cannot be shown at this time:\n" + message;
          // An alert is raised only when the message differs from this camera's last one, so the
          // same failure is not repeated.
          if (said != c->footprintFailure) {
            c->footprintFailure = said;
            footprintAlert = said;
            trace("%s", footprintAlert.c_str());
            // Not from inside the drawing: once the frame is done.
            Fl::add_timeout(0.0, showFootprintAlert);
          }
          continue;
        }
        // With no IFOV, the offset stays unset (0) and is tried again on the next frame.
        if (k->IFOV == 0) continue;
        // The third column of M is c's Z axis in k's frame; for small angles, its components
        // divided by k's IFOV give the offset in k's pixels.
        c->fovOffsetX = (float)(M[1][2] / k->IFOV);
        c->fovOffsetY = (float)(M[0][2] / k->IFOV);
      }
      c->fovOffsetSet = 1;
      // Cleared so that a later failure is alerted again, even if its text is the same.
      c->footprintFailure.clear();
      printf("Center offset of FOV in window:\n    [dX, dY] = [%i, %i] px\n", (int)c->fovOffsetX,
             (int)c->fovOffsetY);
    }
    fovRectangle r;
    if (!fovRectangleOf(c, k, W, H, &r)) continue;
    glEnable2D();
    glColor3f(1, 1, 1);
    glBegin(GL_LINE_LOOP);
    glVertex2f(r.cx - r.width / 2, r.cy + r.height / 2);
    glVertex2f(r.cx + r.width / 2, r.cy + r.height / 2);
    glVertex2f(r.cx + r.width / 2, r.cy - r.height / 2);
    glVertex2f(r.cx - r.width / 2, r.cy - r.height / 2);
    glEnd();
    gl_font(FL_COURIER, 14);
    gl_color(FL_WHITE);
    gl_draw(c->displayName, r.cx - r.width / 2, r.cy - r.height / 2);
    glDisable2D();
  }
}

// ---- Colour range --------------------------------------------------------------

void updateBoundaries() {
  const missionObject* k = activeObject();
  if (k) {
    const shapeModel& s = k->shape;
    // The first match wins: elevation, then gravity (colours or arrows), slopes, roughness. With
    // none of these, or with no active object, the boundaries keep their values and are still
    // printed.
    if (_showElevation) {
      _lowBoundary = s.minElevation;
      _highBoundary = s.maxElevation;
    } else if (_showGravity || _showGravityArrows) {
      _lowBoundary = s.minGrav;
      _highBoundary = s.maxGrav;
    } else if (_showSlopes) {
      _lowBoundary = s.minSlope;
      _highBoundary = s.maxSlope;
    } else if (_showRoughness) {
      _lowBoundary = s.minRoughness;
      _highBoundary = s.maxRoughness;
    }
  }
  printf("cmap boundaries: [%.3f, %.3f]\n", _lowBoundary, _highBoundary);
}
