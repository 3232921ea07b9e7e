/*
 * Projects the working shape into the current camera's detector and uses the projection in three
 * ways. fovCandidates keeps the facets whose centre and vertices all land inside the detector.
 * paintFOVInColor colours the candidates that hiddenCandidates leaves visible and can append them
 * to a file. outlineFOV cuts every mission object's facets with the side planes of the viewing
 * pyramid and updates _spiceK's surface distance and aim point. cb_Footprint flips a camera's
 * footprint and makes every loaded camera recompute its rectangle offset.
 */
#include "scene/field_of_view.h"

#include <FL/Fl.H>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "geometry/atomic_file.h"
#include "geometry/parallel.h"
#include "scene/boresight_point.h"
#include "scene/camera.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"

// ---- Projection ----------------------------------------------------------------

detectorView currentDetectorView() {
  detectorView d;
  d.eye.scPos = _Spacecraft;
  std::memcpy(d.eye.toCamera, _spiceK.bodyToCamera, sizeof d.eye.toCamera);
  // Without a camera, W, H and IFOV are 0; no column lies strictly between 0 and 0, so no point is
  // ever inside.
  d.W = _camera ? (float)_camera->imWidth : 0.0f;
  d.H = _camera ? (float)_camera->imHeight : 0.0f;
  d.IFOV = _camera ? _camera->IFOV : 0.0f;
  return d;
}

bool projectInDetector(const detectorView& d, vect q, float* column, float* row) {
  // Points behind the camera are never projected (see pinholeProject).
  float col, r;
  if (!pinholeProject(q, d.eye, d.IFOV, d.W, d.H, ORIENT_DEFAULT, &col, &r)) return false;
  // The negated test also rejects NaN coordinates, because every comparison with NaN is false. For
  // example, with W = 1024 the columns 0 and 1024 are outside and 1 to 1023 are inside.
  if (!(col > 0 && col < d.W && r > 0 && r < d.H)) return false;
  *column = col;
  *row = r;
  return true;
}

// ---- Painting ------------------------------------------------------------------

void fovCandidates(const shapeModel& shape, const detectorView& d, vect scDir,
                   std::vector<int>* facets, std::vector<facetProjection>* records) {
  // Both outputs are cleared first, so an unloaded shape returns two empty vectors.
  facets->clear();
  records->clear();
  if (!isShapeLoaded(shape)) return;
  const size_t n = (size_t)shape.nbFacets, piece = 16384;
  // Each facet owns one slot in all and keep, so the threads write disjoint entries; the serial
  // pass below then restores facet order.
  std::vector<facetProjection> all(n);
  std::vector<unsigned char> keep(n, 0);
  parallelPieces(n, piece, [&](size_t, size_t begin, size_t end) {
    for (size_t f = begin; f < end; ++f) {
      // Facets facing away, or with a NaN dot product, are skipped before any projection.
      if (!(dot(shape.normArray[f], scDir) > 0)) continue;
      const facet* fa = shape.facetArray[f];
      bool valid = true;
      for (int k = 0; k < 3; ++k)
        valid = valid && fa->vertexIndices[k] >= 0 && fa->vertexIndices[k] < shape.nbVertices;
      if (!valid) continue;
      facetProjection& p = all[f];
      p.dist = norm(vectSubtract(shape.facetVertexArray[f], d.eye.scPos));
      float col, row;
      if (!projectInDetector(d, shape.facetVertexArray[f], &col, &row)) continue;
      // The pixel is divided by the detector size; for example, column 512 with W = 1024 gives xc
      // = 0.5.
      p.xc = col / d.W;
      p.yc = row / d.H;
      float* xy[3][2] = {{&p.x1, &p.y1}, {&p.x2, &p.y2}, {&p.x3, &p.y3}};
      bool inside = true;
      // The loop stops at the first vertex outside, but that vertex's coordinates are still
      // written; they are dropped because keep stays 0.
      for (int k = 0; k < 3 && inside; ++k) {
        inside = projectInDetector(d, shape.vertexArray[fa->vertexIndices[k]], &col, &row);
        *xy[k][0] = col / d.W;
        *xy[k][1] = row / d.H;
      }
      keep[f] = inside;
    }
  });
  for (size_t f = 0; f < n; ++f)
    if (keep[f]) {
      facets->push_back((int)f);
      records->push_back(all[f]);
    }
}

bool paintFOVInColor(int exportMode, vect color, std::string* error) {
  // file stays null when exportMode is 0, so the commit check at the end reports nothing in that
  // case.
  std::unique_ptr<AtomicFile> file;
  FILE* out = nullptr;
  bool exported = true;
  if (exportMode != 0) {
    // The block is added to a copy of the file that replaces it once whole.
    file.reset(new AtomicFile("exported_fov.txt", AtomicFile::kAppend));
    out = file->file();
    // With out null the facets are still painted and no rows are written; what is reported then
    // depends on commit below.
    if (out) {
      std::fprintf(out, "# %s field of view at time %s\n", _camera ? _camera->displayName : "",
                   _spiceK.timeString);
      std::fprintf(out, "#f facet_id R G B n.x n.y n.z fv.x fv.y fv.z incidence emission phase\n");
    }
  }
  const detectorView d = currentDetectorView();
  std::vector<int> facets;
  std::vector<facetProjection> records;
  fovCandidates(_shape, d, _spiceK.scDir, &facets, &records);
  std::printf("\n%i facets potentially in FOV\n", (int)facets.size());
  // hidden has one entry per candidate, indexed like facets and records.
  const std::vector<char> hidden = hiddenCandidates(records);
  int painted = 0;
  for (size_t a = 0; a < facets.size(); ++a) {
    if (hidden[a]) continue;
    const int f = facets[a];
    facet* fa = _shape.facetArray[f];
    // Painting only sets data; facets outside the view keep whatever hasData they had.
    fa->dataColor = color;
    fa->hasData = 1;
    ++painted;
    if (!out) continue;
    const vect N = _shape.normArray[f], P = _shape.facetVertexArray[f];
    const float incidence = angleV(N, _Sun);
    const float emission = angleV(N, _Spacecraft);
    const float phase = phaseAngle(P, _Sun, _spiceK.sunDist, _Spacecraft);
    std::fprintf(out, "f %i %.2f %.2f %.2f %.3f %.3f %.3f %.3f %.3f %.3f %.2f %.2f %.2f\n", f,
                 color.x, color.y, color.z, N.x, N.y, N.z, P.x, P.y, P.z, incidence, emission,
                 phase);
  }
  std::printf("%i facets in FOV\n", painted);
  if (out) std::fprintf(out, "\n\n");
  if (file && !file->commit()) {
    const std::string why = "Cannot open exported_fov.txt for appending (" + file->reason() +
                            "): facets painted, not exported";
    std::printf("%s\n", why.c_str());
    std::fprintf(stderr, "%s\n", why.c_str());
    // *error gets a shorter text than the printed message, without the file's reason.
    if (error) *error = "cannot open exported_fov.txt for appending: facets painted, not exported";
    exported = false;
  }
  return exported;
}

// ---- Outline -------------------------------------------------------------------

void outlineFOV() {
  // The generation is bumped before the early return, so it changes even when no camera is
  // current.
  ++_outlineGeneration;  // facets may gain outlines below
  if (_currentCamera < 0 || _currentCamera >= MAX_CAMERAS || !_cameras[_currentCamera] || !_camera)
    return;
  const TrackBallCamera& cam = *_cameras[_currentCamera];
  // The size and IFOV come from _camera, while the directions come from the selected entry of
  // _cameras.
  const float W = (float)_camera->imWidth, H = (float)_camera->imHeight, IFOV = _camera->IFOV;

  // Corner rays in the camera's frame.
  const float corners[4][2] = {{0, 0}, {W, 0}, {W, H}, {0, H}};
  vect cameraRay[4];
  for (int k = 0; k < 4; ++k) {
    // Worked example: with W = 1024 and IFOV = 1e-4, corner x = 0 gives angle1 = 0.0512 rad, about
    // 2.93 degrees about camRight.
    float angle1 = (float)((W * 0.5 - corners[k][0]) * IFOV);
    angle1 = (float)(angle1 * 180.0 / 3.141592);
    float angle2 = (float)((corners[k][1] - H * 0.5) * IFOV);
    angle2 = (float)(angle2 * 180.0 / 3.141592);
    vect r = rotateVecAxis(cam.camBoresight, cam.camRight, angle1);
    cameraRay[k] = rotateVecAxis(r, cam.camUp, angle2);
  }
  for (int k = 0; k < 4; ++k) _spiceK.fovCorners[k] = vect{0, 0, 0};
  // This is the half-angle of the cone through the corners, taken as half the width times √2. For
  // example, W = 1024 and IFOV = 1e-4 give about 0.0724 rad.
  const double cone = W * 0.5 * IFOV * 1.4142135623730951;
  // Starting at the spacecraft's distance, surfDist bounds nearestFacetHit across all objects;
  // each object's hit must be nearer than the best found so far.
  _spiceK.surfDist = _spiceK.scDist;

  // Each object is cut in its own frame: the spacecraft's position there and
  // the pyramid turned from the camera's frame into it (object 0 through the
  // scene's camera rotation, the others through their own, toCamera). The
  // scene's spacecraft position (_Spacecraft) stays that of the time set.
  for (int o = 0; o < _nbMissionObjects; ++o) {
    const missionObject& object = _missionObjects[o];
    const shapeModel& s = object.shape;
    if (!isShapeLoaded(s)) continue;
    vect normal[4], ray[4];
    for (int k = 0; k < 4; ++k)
      ray[k] = o == 0 ? rotateVec(cameraRay[k], _spiceK.cameraToBody)
                      : rotateVecTransposed(cameraRay[k], object.toCamera);
    // The cross product of two consecutive corner rays is the normal of the side plane through the
    // spacecraft.
    for (int k = 0; k < 4; ++k) normal[k] = cross(ray[k], ray[(k + 1) % 4]);
    const vect sc = object.scPos;
    const vect boresight =
        o == 0 ? _spiceK.boresight
               : vectMult(rotateVecTransposed(cam.camBoresight, object.toCamera), _spiceK.scDist);
    // The boresight's nearest hit, nearer than any object's so far: through
    // the shape's ray-casting hierarchy once it is ready (the same point as
    // a scan of every facet, an equal distance keeping the earlier facet).
    // The aim point is kept in object 0's frame.
    vect hit;
    // aimPoint changes only on a nearer hit. A hit on another object is turned through toCamera
    // and cameraToBody, then offset by that object's position.
    if (nearestFacetHit(s, sc, boresight, &hit, &_spiceK.surfDist) >= 0)
      _spiceK.aimPoint =
          o == 0 ? hit
                 : vectAdd(object.position,
                           rotateVec(rotateVec(hit, object.toCamera), _spiceK.cameraToBody));
    // The pyramid's cuts, facet by facet.
    parallelPieces((size_t)s.nbFacets, 8192, [&](size_t, size_t begin, size_t end) {
      for (size_t f = begin; f < end; ++f) {
        facet* fa = s.facetArray[f];
        bool valid = true;
        for (int k = 0; k < 3; ++k)
          valid = valid && fa->vertexIndices[k] >= 0 && fa->vertexIndices[k] < s.nbVertices;
        if (!valid) continue;
        const vect p1 = s.vertexArray[fa->vertexIndices[0]],
                   p2 = s.vertexArray[fa->vertexIndices[1]],
                   p3 = s.vertexArray[fa->vertexIndices[2]], N = s.normArray[f];
        for (int k = 0; k < 4; ++k) {
          vect seg[2];
          trianglePlaneCut(p1, p2, p3, sc, normal[k], seg);
          // Equal endpoints are taken as no cut.
          if (vectEqual(seg[0], seg[1])) continue;
          // A cut is kept only when its first endpoint lies inside the corner cone and N · sc > 0.
          // A later plane that also passes overwrites the segment, so a facet holds at most one.
          if ((double)angleV_rad(vectSubtract(seg[0], sc), boresight) < cone && dot(N, sc) > 0) {
            fa->hasOutline = 1;
            fa->outlineSegment[0] = seg[0];
            fa->outlineSegment[1] = seg[1];
          }
        }
      }
    });
  }
}

// ---- Footprints ------------------------------------------------------------------

void cb_Footprint(Fl_Widget*, void* data) {
  // The menu passes the camera index in the user-data pointer.
  const fl_intptr_t index = (fl_intptr_t)data;
  if (index < 0 || index >= MAX_CAMERAS || !_cameras[index]) return;
  TrackBallCamera* c = _cameras[index];
  const int old = c->showFootprint;
  c->showFootprint = old == 0 ? 1 : 0;
  // The alert fires only when the footprint is switched on, no time is set and the movie controls
  // are closed.
  if (old == 0 && !_timeSet && _movie.controlsOpen == 0)
    showAlert("Footprint is ON, but will only be shown after a time has been set.");
  // Every loaded camera is reset, not only this one, so footprints that had failed (-1) are tried
  // again.
  for (int i = 0; i < _nbCamerasLoaded && i < MAX_CAMERAS; ++i)
    if (_cameras[i]) _cameras[i]->fovOffsetSet = 0;
}
