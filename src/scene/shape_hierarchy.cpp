#include "scene/shape_hierarchy.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <vector>

namespace {

// What a hierarchy was built from.
struct shapeKey {
  const vect* vertices = nullptr;
  const vect* normals = nullptr;
  facet** facets = nullptr;
  int nbVertices = 0, nbFacets = 0;
  unsigned long generation = 0;
  bool operator==(const shapeKey& o) const {
    return vertices == o.vertices && normals == o.normals && facets == o.facets &&
           nbVertices == o.nbVertices && nbFacets == o.nbFacets && generation == o.generation;
  }
};

shapeKey keyOf(const shapeModel& s) {
  return shapeKey{s.vertexArray, s.normArray, s.facetArray, s.nbVertices, s.nbFacets, _shapeGeneration};
}

struct keptHierarchy {
  shapeKey key;
  std::shared_ptr<FacetBvh> bvh;
  std::future<void> building;  // valid while a build runs on its own thread
  bool ready() {
    if (building.valid() &&
        building.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
      building.get();
    return !building.valid();
  }
  void wait() {
    if (building.valid()) building.get();
  }
};

const int kKept = 8;  // more than the mission objects
// Never destroyed: the program's end does not wait for a build that runs.
keptHierarchy* const kept = new keptHierarchy[kKept];
int nextKept = 0;
unsigned long builds = 0;

keptHierarchy* find(const shapeModel& s) {
  const shapeKey key = keyOf(s);
  for (keptHierarchy* k = kept; k < kept + kKept; ++k)
    if (k->bvh && k->key == key) return k;
  return nullptr;
}

// A new entry for the shape: built now, or started on its own thread from
// copies of the arrays.
keptHierarchy* start(const shapeModel& s) {
  // Hierarchies of shapes changed or gone since are released once built.
  for (keptHierarchy* k = kept; k < kept + kKept; ++k)
    if (k->bvh && k->key.generation != _shapeGeneration && k->ready()) k->bvh.reset();
  int slot = -1;
  for (int i = 0; i < kKept && slot < 0; ++i)
    if (!kept[i].bvh) slot = i;
  if (slot < 0) {
    slot = nextKept;
    nextKept = (nextKept + 1) % kKept;
  }
  keptHierarchy& k = kept[slot];
  k.wait();  // a build still running on this slot ends first
  k.key = keyOf(s);
  k.bvh = std::make_shared<FacetBvh>();
  ++builds;
  if (!isShapeLoaded(s) || s.nbFacets < kLargeShapeFacets) {
    k.bvh->build(s);
    return &k;
  }
  // The copies the thread builds from: the shape may change or go meanwhile.
  auto vertices = std::make_shared<std::vector<vect>>(s.vertexArray, s.vertexArray + s.nbVertices);
  auto normals = std::make_shared<std::vector<vect>>(s.normArray, s.normArray + s.nbFacets);
  auto indices = std::make_shared<std::vector<int>>(3 * (size_t)s.nbFacets);
  facetVertexIndices(s, indices->data());
  std::shared_ptr<FacetBvh> bvh = k.bvh;
  const int nbVertices = s.nbVertices, nbFacets = s.nbFacets;
  k.building = std::async(std::launch::async, [bvh, vertices, normals, indices, nbVertices, nbFacets]() mutable {
    // At the lowest priority (its helper threads inherit it): the frames and
    // the user's commands come first.
    setpriority(PRIO_PROCESS, (id_t)syscall(SYS_gettid), 19);
    bvh->build(vertices->data(), nbVertices, indices->data(), normals->data(), nbFacets);
    // The hierarchy keeps its own copy of the facets: the arrays go now, not
    // when the entry is next reused.
    vertices.reset();
    normals.reset();
    indices.reset();
  });
  return &k;
}

}  // namespace

const FacetBvh& shapeHierarchy(const shapeModel& s) {
  keptHierarchy* k = find(s);
  if (!k) k = start(s);
  k->wait();
  return *k->bvh;
}

const FacetBvh* readyShapeHierarchy(const shapeModel& s) {
  keptHierarchy* k = find(s);
  if (!k) k = start(s);
  return k->ready() ? k->bvh.get() : nullptr;
}

void prepareShapeHierarchy(const shapeModel& s) {
  if (!find(s)) start(s);
}

unsigned long shapeHierarchyBuilds() { return builds; }
