// Geographic user-data lines on a 1 M-facet body: the direction index against
// the test of every facet, per line (radius 0: the ray from the centre;
// radius 2 degrees: the facets whose centres lie within 2 degrees).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "geometry/direction_index.h"
#include "geometry/shapes.h"

namespace {

// A lumpy UV sphere of nLat x nLon quads (2 facets each): ~1 M facets.
struct body {
  // shape holds raw pointers into these vectors, and pointers holds addresses inside facets, so
  // none of them may grow once the constructor returns.
  std::vector<vect> vertices, centres, normals;
  std::vector<facet> facets;
  std::vector<facet*> pointers;
  shapeModel shape{};
  body(int nLat, int nLon) {
    // Makes the surface lumpy: 1 + 0.05 sin(3 lat) cos(5 lon) keeps every radius between 0.95 and
    // 1.05.
    auto radius = [](double lat, double lon) { return 1.0 + 0.05 * std::sin(3 * lat) * std::cos(5 * lon); };
    // i runs to nLat inclusive, so each pole is a row of nLon vertices at nearly the same point;
    // nLat = 500 and nLon = 1000 give 501000 vertices.
    for (int i = 0; i <= nLat; i++)
      for (int j = 0; j < nLon; j++) {
        double lat = -M_PI / 2 + M_PI * i / nLat, lon = 2 * M_PI * j / nLon, r = radius(lat, lon);
        vertices.push_back(vect{(float)(r * std::cos(lat) * std::cos(lon)),
                                (float)(r * std::cos(lat) * std::sin(lon)), (float)(r * std::sin(lat))});
      }
    auto at = [&](int i, int j) { return i * nLon + (j % nLon); };
    auto add = [&](int a, int b, int c) {
      facet f{};
      f.vertexIndices[0] = a;
      f.vertexIndices[1] = b;
      f.vertexIndices[2] = c;
      facets.push_back(f);
    };
    // Two facets per quad, with at() wrapping column j + 1 = nLon back to the first column: 500 x
    // 1000 x 2 = 1000000 facets.
    for (int i = 0; i < nLat; i++)
      for (int j = 0; j < nLon; j++) {
        add(at(i, j), at(i, j + 1), at(i + 1, j + 1));
        add(at(i, j), at(i + 1, j + 1), at(i + 1, j));
      }
    // centres and normals follow facet order, so entry f of facetVertexArray and of normArray
    // belongs to facet f.
    for (facet& f : facets) {
      vect p0 = vertices[f.vertexIndices[0]], p1 = vertices[f.vertexIndices[1]], p2 = vertices[f.vertexIndices[2]];
      vect c = vectAdd(vectAdd(p0, p1), p2);
      centres.push_back(vectDefine(c.x / 3, c.y / 3, c.z / 3));
      normals.push_back(normalize(cross(vectSubtract(p1, p0), vectSubtract(p2, p0))));
    }
    for (facet& f : facets) pointers.push_back(&f);
    shape.nbVertices = (int)vertices.size();
    shape.nbFacets = (int)facets.size();
    shape.vertexArray = vertices.data();
    shape.facetVertexArray = centres.data();
    shape.normArray = normals.data();
    shape.facetArray = pointers.data();
  }
};

body& big() {
  // Built once on first use and shared by every benchmark here, so its construction is never
  // timed.
  static body b(500, 1000);  // 1,000,000 facets
  return b;
}

// Gives a repeatable spread of unit directions: latitude (37q mod 170) - 85 degrees and longitude
// 53q mod 360 degrees; q = 1 gives latitude -48 and longitude 53.
vect direction(int q) {
  double lat = (q * 37 % 170 - 85) * M_PI / 180, lon = (q * 53 % 360) * M_PI / 180;
  return vect{(float)(std::cos(lat) * std::cos(lon)), (float)(std::cos(lat) * std::sin(lon)), (float)std::sin(lat)};
}

void BM_indexBuild(benchmark::State& state) {
  body& b = big();
  for (auto _ : state) {
    facetDirectionIndex index(b.shape);
    benchmark::DoNotOptimize(&index);
  }
  state.counters["facets"] = b.shape.nbFacets;
}

// The index is built outside the loop, so only the queries are timed. Arg 20 gives radius 2.0; Arg
// 0 gives radius 0, which selects outermostFacetHit instead of facetsWithin. out is reused from
// one line to the next.
void BM_indexLines(benchmark::State& state) {
  body& b = big();
  const float radius = (float)state.range(0) / 10.0f;
  facetDirectionIndex index(b.shape);
  std::vector<int> out;
  int q = 0;
  for (auto _ : state) {
    vect d = direction(q++);
    if (radius == 0)
      benchmark::DoNotOptimize(index.outermostFacetHit(d));
    else
      index.facetsWithin(d, radius, out);
  }
  // kIsRate divides the iteration count by the elapsed time, giving lines per second.
  state.counters["lines_per_s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

// With radius 0 the scan stops at the first facet that centreRayHit accepts, so its cost depends
// on where that facet lies in the order. Otherwise every facet is visited, and those whose centre
// lies within radius of d are counted.
void BM_everyFacetLines(benchmark::State& state) {
  body& b = big();
  const float radius = (float)state.range(0) / 10.0f;
  const shapeModel& s = b.shape;
  int q = 0;
  for (auto _ : state) {
    vect d = direction(q++);
    int found = 0;
    for (int f = 0; f < s.nbFacets; f++) {
      if (radius == 0) {
        const int* v = s.facetArray[f]->vertexIndices;
        if (centreRayHit(d, s.vertexArray[v[0]], s.vertexArray[v[1]], s.vertexArray[v[2]], s.normArray[f])) {
          found = f;
          break;
        }
      } else if (angleV(s.facetVertexArray[f], d) <= radius) {
        found++;
      }
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["lines_per_s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_indexBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_indexLines)->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_everyFacetLines)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
