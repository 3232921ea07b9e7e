// The ray-casting hierarchy (FacetBvh) of each shape, built once and kept
// while the shape's geometry stays the same: the same vertex, normal and
// facet arrays, the same counts, and no change of any shape since
// (_shapeGeneration). The camera render and the boresight search share it.
//
// A shape of many facets (kLargeShapeFacets and more) has its hierarchy
// built on a thread of its own at the lowest priority, from a copy of its
// arrays taken when the build starts (so the shape may change or be freed meanwhile: the
// hierarchy is then never used for it); a smaller one is built at once.
// Everything here is called from the main thread only.
#pragma once

#include "geometry/facet_bvh.h"
#include "geometry/shapes.h"

// Facets from which a hierarchy is built on a thread of its own.
const int kLargeShapeFacets = 200000;

// The shape's hierarchy, built now or waited for when its build is running.
// A shape that is not loaded gets an empty hierarchy.
const FacetBvh& shapeHierarchy(const shapeModel& s);

// The shape's hierarchy when it is ready, else null; a large shape without
// one has its build started (on its own thread), a small one is built now.
const FacetBvh* readyShapeHierarchy(const shapeModel& s);

// Starts the build of the shape's hierarchy if it has none (see above).
void prepareShapeHierarchy(const shapeModel& s);

// Hierarchies built (or started) since the program began.
unsigned long shapeHierarchyBuilds();
