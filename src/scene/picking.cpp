#include "scene/picking.h"

#include <FL/Fl_Menu_.H>
#include <FL/Fl_Menu_Item.H>

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "geometry/parallel.h"
#include "scene/boresight_point.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"

namespace {

struct pieceBest {
  int facet = -1;
  float dist = 0;
};

}  // namespace

// The radio item of object i in "View/Active Object... " becomes the only
// ticked one (the submenu holds one item per object, in object order).
void tickActiveObjectItem(int i) {
  Fl_Menu_* bar = SCENE_HOOK(menuBar);
  int index = bar->find_index("View/Active Object... ");
  if (index < 0) return;
  const int item = index + 1 + i;
  if (item >= bar->size()) return;
  Fl_Menu_Item* row = const_cast<Fl_Menu_Item*>(&bar->menu()[item]);
  if (row->label() && row->radio()) row->setonly();
}

// ---- Facet under the point ----------------------------------------------------

bool pickCrossing(vect point, vect p1, vect p2, vect p3, float* distance) {
  const vect e1 = vectSubtract(p2, p1);
  const vect e2 = vectSubtract(p3, p2);
  const vect e3 = vectSubtract(p1, p3);
  const vect facing = cross(e1, vectSubtract(p3, p1));
  const float denom = dot(facing, point);
  if (!(denom != 0)) return false;  // parallel, degenerate or NaN
  const float t = dot(facing, p1) / denom;
  if (!(t > 0) || std::isinf(t)) return false;  // at or behind the centre
  const vect q = vectMult(point, t);
  // Inside strictly, whichever way the facet is wound.
  const float s1 = dot(cross(e1, vectSubtract(q, p1)), facing);
  const float s2 = dot(cross(e2, vectSubtract(q, p2)), facing);
  const float s3 = dot(cross(e3, vectSubtract(q, p3)), facing);
  if (!(s1 > 0 && s2 > 0 && s3 > 0)) return false;
  *distance = norm(vectSubtract(q, point));
  return true;
}

int pickFacet(const shapeModel& s, vect point) {
  const int n = s.nbFacets;
  if (n <= 0 || !s.facetArray || !s.vertexArray) return -1;
  // Quick rejection: two planes that contain the ray.
  // A facet whose three corners lie on one side of either plane, by more
  // than a margin far above the rounding of pickCrossing (1e-5 of the
  // shape's size), cannot be crossed; every other facet gets the full test,
  // so the answer is that of the full test on every facet.
  const vect u = normalize(point);
  const vect helper = std::fabs(u.x) < 0.6f ? vect{1, 0, 0} : vect{0, 1, 0};
  const vect planeA = normalize(cross(u, helper)), planeB = cross(u, planeA);
  const float R = s.boundingRadius;
  const bool reject = R > 0 && std::isfinite(R) && std::isfinite(u.x) && std::isfinite(u.y) &&
                      std::isfinite(u.z);
  const float margin = 1e-5f * R;
  auto oneSide = [margin](float d1, float d2, float d3) {
    return (d1 > margin && d2 > margin && d3 > margin) ||
           (d1 < -margin && d2 < -margin && d3 < -margin);
  };
  const size_t pieceSize = 16384;
  std::vector<pieceBest> best(pieceCount((size_t)n, pieceSize));
  parallelPieces((size_t)n, pieceSize, [&](size_t piece, size_t begin, size_t end) {
    pieceBest b;
    for (size_t f = begin; f < end; f++) {
      const int* v = s.facetArray[f]->vertexIndices;
      if (v[0] < 0 || v[1] < 0 || v[2] < 0 || v[0] >= s.nbVertices || v[1] >= s.nbVertices ||
          v[2] >= s.nbVertices)
        continue;
      const vect p1 = s.vertexArray[v[0]], p2 = s.vertexArray[v[1]], p3 = s.vertexArray[v[2]];
      if (reject && (oneSide(dot(p1, planeA), dot(p2, planeA), dot(p3, planeA)) ||
                     oneSide(dot(p1, planeB), dot(p2, planeB), dot(p3, planeB))))
        continue;
      float d;
      if (pickCrossing(point, p1, p2, p3, &d) &&
          (b.facet < 0 || d < b.dist)) {
        b.facet = (int)f;
        b.dist = d;
      }
    }
    best[piece] = b;
  });
  pieceBest r;
  for (const pieceBest& b : best)
    if (b.facet >= 0 && (r.facet < 0 || b.dist < r.dist)) r = b;
  return r.facet;
}

// ---- Object and facet of a pick ---------------------------------------------------

void selectObject(vect* point) {
  const int a = _currentActiveObject;
  if (a < 0 || a >= _nbMissionObjects) return;
  const missionObject& A = _missionObjects[a];

  int chosen = -1;
  for (int i = 0; i < _nbMissionObjects; i++) {
    const float d = norm(vectSubtract(*point, A.relPos[i]));
    if (1.1 * (double)_missionObjects[i].shape.boundingRadius > (double)d) {
      chosen = i;
      break;
    }
  }
  if (chosen >= 0) {
    std::printf("Clicked on %s\n", _missionObjects[chosen].spiceName);
    if (chosen != a) {
      // From a's axes to object 0's (a's pose turns Z, then Y, then X, as
      // the drawing places it), then into the chosen object's (its turns
      // undone: X, then Y, then Z). Object 0's axes are the scene's.
      vect p = vectSubtract(*point, A.relPos[chosen]);
      if (a != 0) p = outOfObjectAxes(p, A.angles);
      if (chosen != 0) p = intoObjectAxes(p, _missionObjects[chosen].angles);
      *point = p;
      _currentActiveObject = chosen;
      tickActiveObjectItem(chosen);
      SCENE_HOOK(updateBoundaries)();
    }
  }
  vectPrint("  Point:", *point);

  shapeModel& S = _missionObjects[_currentActiveObject].shape;
  S.selectedFacet = pickFacet(S, *point);
  if (S.selectedFacet >= 0) std::printf("  Facet: %i\n", S.selectedFacet);
  std::fflush(stdout);
}

namespace {

// The local geometry of the active object's selected facet and of _unProj
// (see getLocalInformation). The Sun and the spacecraft are taken in the
// picked object's own frame, for these angles only: the scene's _Sun and
// _Spacecraft (object 0's frame) stay those of the time set.
void localGeometry() {
  const missionObject& k = _missionObjects[_currentActiveObject];
  const shapeModel& S = k.shape;
  const int f = S.selectedFacet;
  const vect sun = k.sunDir, spacecraft = k.scPos;
  if (f >= 0 && f < S.nbFacets && S.normArray && S.facetVertexArray) {
    const vect N = S.normArray[f];
    const vect P = S.facetVertexArray[f];
    _i = angleV(sun, N);
    _e = angleV(spacecraft, N);
    _sunElev = 90 - _i;
    _phase = phaseAngle(P, sun, _spiceK.sunDist, spacecraft);
  } else {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    _i = _e = _phase = _sunElev = nan;
  }
  _lat = 90 - angleV(_unProj, _Z);
  const vect q = cross(_Z, cross(_unProj, _Z));
  _lon = angleV(_X, q);
  if (dot(q, _Y) < 0) _lon = 360 - _lon;
  // The point and the spacecraft both in the picked object's frame.
  _spiceK.surfDist = norm(vectSubtract(spacecraft, _unProj));
}

}  // namespace

void getLocalInformation() {
  if (_currentActiveObject < 0 || _currentActiveObject >= _nbMissionObjects) return;
  selectObject(&_unProj);
  localGeometry();
}

void refreshLocalInformation() {
  if (_currentActiveObject < 0 || _currentActiveObject >= _nbMissionObjects) return;
  if (_isRClicked)
    selectObject(&_unProj);
  else
    _missionObjects[_currentActiveObject].shape.selectedFacet = -1;
  localGeometry();
}

// ---- Ray query -------------------------------------------------------------------------

float intersectionRayShape(vect origin, vect direction) {
  vect point;
  float dist = std::numeric_limits<float>::infinity();
  const int f = nearestFacetHit(_shape, origin, direction, &point, &dist);
  if (f < 0 || !_shape.normArray) return 0;
  return dot(_shape.normArray[f], _Sun);
}
