// Picking: the mission object and the facet under a picked surface point,
// and the local geometry there (illumination angles, latitude, longitude,
// the spacecraft's distance); and the ray query of the working shape.
//
// The picked point lives in _unProj (km, active object's frame), its angles
// in _i, _e, _phase, _sunElev, _lat, _lon (degrees; scene_globals.h).
#pragma once

#include "geometry/shapes.h"
#include "geometry/vectors.h"

// Chooses the object under point (read and written: on entry in the active
// object's frame, on return in the frame of the active object as chosen).
// Objects are scanned in index order; object i is chosen when the point lies
// strictly within 1.1 of its bounding radius from its centre (the first such
// object wins). A chosen object other than the active one becomes active:
// the point is moved into its frame (out of the active object's axes into
// object 0's, by that object's pose angles, then into the chosen one's), its radio item of "View/Active
// Object... " is ticked and the colour range is refreshed. No object chosen:
// the active object and the point stay as they were. Then the active shape's
// selectedFacet is set by pickFacet (-1 when none). Trace lines "Clicked on
// %s", "  Point:" and "  Facet: %i" on standard output.
void selectObject(vect* point);

// Ticks the radio item of mission object i in "View/Active Object... " (the
// i-th item after the submenu's own; nothing without that menu or item).
void tickActiveObjectItem(int i);

// Picks on _unProj (selectObject) and fills the local geometry of the picked
// facet, from the Sun direction and spacecraft position of the active object
// (its own frame): _i, _e, _sunElev = 90 - _i and _phase; _lat, _lon of
// _unProj about the axes _X, _Y, _Z; and
// _spiceK.surfDist, the spacecraft's distance to the point (both in the
// active object's frame). When no facet is
// picked the four angles become NaN (the labels then leave them out) and no
// array is read with the index -1; latitude, longitude and distance are
// computed as usual. A point on the _Z axis gives a NaN longitude. The
// scene's _Sun and _Spacecraft are never written: a pick on any object leaves
// paintfov, exportfov and render as they were.
void getLocalInformation();

// The same after a new scene: the point is picked again (selectObject, with
// its trace) only when the user has picked one (_isRClicked); otherwise no
// facet is selected (-1), nothing is searched or traced, and the rest of the
// local geometry is computed as above.
void refreshLocalInformation();

// The facet of shape under point (shape frame, km): among the facets that
// the ray from the centre (0, 0, 0) through point crosses strictly inside
// (either winding, in front of the centre), the one whose crossing is nearest
// to point, an equal distance keeping the lower index. So on a shape that the
// ray crosses more than once (a body not star-shaped about its centre) the
// facet the user clicked on is found, not another layer of the surface.
// -1 when no facet is crossed, for a zero point, and for a shape without
// arrays; facets with vertex indices out of range are skipped. The facets are
// searched in fixed pieces on several threads, merged in facet order: the
// result is that of one pass over the facets.
int pickFacet(const shapeModel& shape, vect point);

// The crossing of pickFacet's ray with facet p1, p2, p3 (file order): true,
// and *distance = |crossing - point|, when the ray crosses it strictly inside
// in front of the centre.
bool pickCrossing(vect point, vect p1, vect p2, vect p3, float* distance);

// The ray query of the camera-view render on the working shape _shape: of the
// facets that testIntersection reports hit, the one whose hit point is
// nearest to origin (an equal distance keeps the earlier facet); returns
// dot(its normal, _Sun), negative for a facet turned away from the Sun, or 0
// when no facet is hit.
float intersectionRayShape(vect origin, vect direction);
