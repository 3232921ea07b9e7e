// The boresight's surface point on large shapes: the plain pass over every
// facet against nearestFacetHit (the same result, facet ranges on several
// threads). Shapes of 200k to 3.2M facets (a closed UV sphere).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "geometry/facet_bvh.h"
#include "geometry/shapes.h"
#include "geometry/vectors.h"
#include "scene/boresight_point.h"
#include "scene/picking.h"

namespace {

// Owns the arrays that shape points into: shape holds raw pointers into vertices, normals and
// pointers, and pointers holds addresses inside records, so none of these vectors may grow once
// sphere() has filled them. Fields of shape that sphere() does not set keep their zero from
// shape{}.
struct sphereShape {
  std::vector<vect> vertices;
  std::vector<vect> normals;
  std::vector<facet> records;
  std::vector<facet*> pointers;
  shapeModel shape{};
};

// Builds a closed sphere of radius 17: vertex 0 is the north pole, then rings - 1 rings of
// segments vertices each, then the south pole, giving 2 x segments x (rings - 1) facets, each with
// a corner order whose normal points outwards.
sphereShape* sphere(int rings, int segments) {
  sphereShape* s = new sphereShape;
  const float radius = 17.0f;
  s->vertices.push_back(vectDefine(0, 0, radius));
  for (int r = 1; r < rings; r++) {
    double lat = M_PI / 2 - M_PI * r / rings;
    for (int k = 0; k < segments; k++) {
      double lon = 2 * M_PI * k / segments;
      s->vertices.push_back(vectDefine((float)(radius * cos(lat) * cos(lon)),
                                       (float)(radius * cos(lat) * sin(lon)),
                                       (float)(radius * sin(lat))));
    }
  }
  s->vertices.push_back(vectDefine(0, 0, -radius));
  const int south = (int)s->vertices.size() - 1;
  // Index of vertex k on ring r; k % segments turns k = segments back into k = 0, which closes
  // each ring.
  auto at = [&](int r, int k) { return 1 + (r - 1) * segments + (k % segments); };
  std::vector<std::array<int, 3>> f;
  for (int k = 0; k < segments; k++) f.push_back({0, at(1, k), at(1, k + 1)});
  for (int r = 1; r < rings - 1; r++)
    for (int k = 0; k < segments; k++) {
      f.push_back({at(r, k), at(r + 1, k), at(r + 1, k + 1)});
      f.push_back({at(r, k), at(r + 1, k + 1), at(r, k + 1)});
    }
  // The south cap takes its two ring corners in the reverse order to the north cap, which keeps
  // its normals pointing outwards too.
  for (int k = 0; k < segments; k++) f.push_back({south, at(rings - 1, k + 1), at(rings - 1, k)});
  s->records.resize(f.size());
  for (size_t i = 0; i < f.size(); i++) {
    for (int c = 0; c < 3; c++) s->records[i].vertexIndices[c] = f[i][c];
    vect p0 = s->vertices[f[i][0]], p1 = s->vertices[f[i][1]], p2 = s->vertices[f[i][2]];
    // normals[i] is pushed in the same order as records[i], so the shape pairs each facet with its
    // own normal.
    s->normals.push_back(normalize(cross(vectSubtract(p1, p0), vectSubtract(p2, p0))));
  }
  // Addresses are taken only after records has its final size, so no later reallocation can move
  // them.
  for (facet& r : s->records) s->pointers.push_back(&r);
  s->shape.nbVertices = (int)s->vertices.size();
  s->shape.nbFacets = (int)f.size();
  s->shape.vertexArray = s->vertices.data();
  s->shape.normArray = s->normals.data();
  s->shape.facetArray = s->pointers.data();
  return s;
}

// Keeps one sphere per requested facet count for the whole process, so benchmarks with the same
// argument share it and build it once. rings = floor(sqrt(facets / 2)): 200000 gives 316 rings and
// 2 x 316 x 315 = 199080 facets; 1000000 gives 707 rings and 998284 facets.
const sphereShape& shapeOf(int facets) {
  static std::vector<std::pair<int, sphereShape*>> made;
  for (auto& m : made)
    if (m.first == facets) return *m.second;
  int rings = (int)std::sqrt(facets / 2.0), segments = rings;
  made.push_back({facets, sphere(rings, segments)});
  return *made.back().second;
}

// kOrigin + kDir = (0, 2, 5) lies inside the sphere, so the segment crosses the near surface; its
// length, about 303, is the starting bound on distance.
const vect kOrigin = {300.0f, 40.0f, 25.0f};
const vect kDir = {-300.0f, -38.0f, -20.0f};

// Tests every facet and keeps the hit nearest kOrigin. Because it starts from the segment's end, a
// hit farther than that never replaces point, and best stays -1 when nothing is hit.
void BM_PlainPass(benchmark::State& state) {
  const shapeModel& s = shapeOf((int)state.range(0)).shape;
  for (auto _ : state) {
    float dist = norm(kDir);
    vect point = vectAdd(kOrigin, kDir);
    int best = -1;
    for (int i = 0; i < s.nbFacets; i++) {
      const int* v = s.facetArray[i]->vertexIndices;
      rayHit r = testIntersection(kOrigin, kDir, s.vertexArray[v[0]], s.vertexArray[v[1]],
                                  s.vertexArray[v[2]], s.normArray[i]);
      if (r.hit) {
        float d = norm(vectSubtract(kOrigin, r.point));
        if (d < dist) {
          dist = d;
          point = r.point;
          best = i;
        }
      }
    }
    benchmark::DoNotOptimize(best);
    benchmark::DoNotOptimize(point);
  }
  state.counters["facets"] = s.nbFacets;
}

// dist and point are reset every iteration, so each call starts from the same values as the plain
// pass.
void BM_NearestFacetHit(benchmark::State& state) {
  const shapeModel& s = shapeOf((int)state.range(0)).shape;
  for (auto _ : state) {
    float dist = norm(kDir);
    vect point = vectAdd(kOrigin, kDir);
    benchmark::DoNotOptimize(nearestFacetHit(s, kOrigin, kDir, &point, &dist));
  }
  state.counters["facets"] = s.nbFacets;
}

// A hierarchy built for the one ray that a scene needs: what building costs
// (why the scene searches the facets directly; the spin turns the shape in
// place, so a hierarchy could not be kept across scenes without a fingerprint
// pass over the whole shape).
void BM_BuildHierarchyForOneRay(benchmark::State& state) {
  const shapeModel& s = shapeOf((int)state.range(0)).shape;
  for (auto _ : state) {
    FacetBvh bvh;
    bvh.build(s);
    float dist = 0;
    benchmark::DoNotOptimize(bvh.nearestHit(kOrigin, kDir, &dist));
  }
  state.counters["facets"] = s.nbFacets;
}

// The pick of a right click: the facet under a surface point along the ray
// from the centre, as a plain pass and as pickFacet (pieces on threads).
const vect kPicked = {12.0f, 9.0f, 6.5f};

// Keeps the facet whose crossing has the smallest d; the best < 0 test accepts the first crossing
// whatever its d.
void BM_PlainPick(benchmark::State& state) {
  const shapeModel& s = shapeOf((int)state.range(0)).shape;
  for (auto _ : state) {
    int best = -1;
    float bestDist = 0;
    for (int i = 0; i < s.nbFacets; i++) {
      const int* v = s.facetArray[i]->vertexIndices;
      float d;
      if (pickCrossing(kPicked, s.vertexArray[v[0]], s.vertexArray[v[1]], s.vertexArray[v[2]], &d) &&
          (best < 0 || d < bestDist)) {
        best = i;
        bestDist = d;
      }
    }
    benchmark::DoNotOptimize(best);
  }
  state.counters["facets"] = s.nbFacets;
}

void BM_PickFacet(benchmark::State& state) {
  const shapeModel& s = shapeOf((int)state.range(0)).shape;
  for (auto _ : state) benchmark::DoNotOptimize(pickFacet(s, kPicked));
  state.counters["facets"] = s.nbFacets;
}

// The threaded variants report wall time (UseRealTime), since the main thread's processor time
// would leave out the other threads' work; the plain passes keep the default processor time.
BENCHMARK(BM_PlainPick)->Arg(200000)->Arg(1000000)->Arg(3200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickFacet)
    ->Arg(200000)
    ->Arg(1000000)
    ->Arg(3200000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_PlainPass)->Arg(200000)->Arg(1000000)->Arg(3200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestFacetHit)
    ->Arg(200000)
    ->Arg(1000000)
    ->Arg(3200000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BuildHierarchyForOneRay)
    ->Arg(200000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
