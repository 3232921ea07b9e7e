// Surface gravity sum: facets per second on 50 k and 200 k facet bodies,
// single-threaded and on every core, against the plain loop.
//
// A full computation is n^2 pair terms; to keep runs short each iteration
// evaluates the first `points` facets against all n facets (the own-term
// path included). facets_per_s is the rate of evaluated facets; a whole shape
// takes n / facets_per_s seconds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "geometry/gravity.h"
#include "geometry/shapes.h"

namespace {

struct body {
  std::vector<vect> centres, weighted;
  std::vector<float> own;
};

// n facets spread over a lumpy sphere of radius ~1 km.
const body& makeBody(int n) {
  static std::vector<std::pair<int, body>> cache;
  for (auto& c : cache)
    if (c.first == n) return c.second;
  body b;
  b.centres.resize(n);
  b.weighted.resize(n);
  b.own.resize(n);
  const float golden = 2.39996323f;
  float area = 4.0f * 3.141592f / (float)n;
  for (int i = 0; i < n; i++) {
    float z = 1.0f - 2.0f * ((float)i + 0.5f) / (float)n;
    float rho = std::sqrt(1.0f - z * z), a = golden * (float)i;
    float r = 1.0f + 0.1f * std::sin(5.0f * a) * rho;
    vect u{rho * std::cos(a), rho * std::sin(a), z};
    b.centres[i] = vectMult(u, r);
    b.weighted[i] = vectMult(u, 2.0f * area);
    b.own[i] = 3.0f / std::sqrt(area);
  }
  cache.emplace_back(n, b);
  return cache.back().second;
}

void BM_gravitySum(benchmark::State& state) {
  const int n = (int)state.range(0), threads = (int)state.range(1), points = (int)state.range(2);
  const body& b = makeBody(n);
  gravitySetThreadCount(threads);
  gravityUseWideLanes(state.range(3) != 0);
  std::vector<vect> sums(points);
  gravitySources src{n, b.centres.data(), b.weighted.data(), b.own.data()};
  for (auto _ : state) {
    gravitySum(src, points, b.centres.data(), sums.data(), nullptr, nullptr, false);
    benchmark::DoNotOptimize(sums.data());
  }
  state.counters["facets_per_s"] =
      benchmark::Counter((double)points * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["threads"] = gravityThreadCount();
  state.counters["lanes"] = state.range(3) ? 8 : 4;
  gravitySetThreadCount(0);
  gravityUseWideLanes(true);
}

// The plain loop: one point after the other, one facet after the other.
void BM_gravityPlain(benchmark::State& state) {
  const int n = (int)state.range(0), points = (int)state.range(1);
  const body& b = makeBody(n);
  std::vector<vect> sums(points);
  for (auto _ : state) {
    for (int i = 0; i < points; i++) {
      vect g{0, 0, 0};
      for (int k = 0; k < n; k++) {
        if (k == i) {
          g = vectAdd(g, vectMult(b.weighted[k], b.own[k]));
          continue;
        }
        vect d = vectSubtract(b.centres[i], b.centres[k]);
        float r = norm(d);
        vect w = b.weighted[k];
        g = vectAdd(g, vectSubtract(vectDiv(w, r), vectDiv(vectMult(d, dot(w, d)), r * r * r)));
      }
      sums[i] = g;
    }
    benchmark::DoNotOptimize(sums.data());
  }
  state.counters["facets_per_s"] =
      benchmark::Counter((double)points * state.iterations(), benchmark::Counter::kIsRate);
}

// The whole computation on a real 49,152-facet shape (eros_64), as the
// gravity loader runs it.
void BM_gravityChengEros(benchmark::State& state) {
  static shapeModel shape = loadShape(MT_SOURCE_DIR "/tests/data/shapes/eros_64.obj");
  if (!isShapeLoaded(shape)) {
    state.SkipWithError("tests/data/shapes/eros_64.obj is absent");
    return;
  }
  if (!shape.gravArray) {
    shape.gravArray = (vect*)malloc(sizeof(vect) * shape.nbFacets);
    shape.gravMagArray = (float*)malloc(sizeof(float) * shape.nbFacets);
  }
  gravitySetThreadCount((int)state.range(0));
  for (auto _ : state) gravityCheng(&shape, 2670.0f, 5.27f, nullptr, nullptr);
  state.counters["facets_per_s"] =
      benchmark::Counter((double)shape.nbFacets * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["threads"] = gravityThreadCount();
  gravitySetThreadCount(0);
}

}  // namespace

BENCHMARK(BM_gravityChengEros)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_gravityPlain)->Args({50000, 512})->Args({200000, 128})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_gravitySum)
    ->Args({50000, 1, 2048, 1})
    ->Args({50000, 0, 8192, 1})
    ->Args({200000, 1, 512, 1})
    ->Args({200000, 0, 4096, 1})
    ->Args({50000, 1, 2048, 0})
    ->Args({50000, 0, 8192, 0})
    ->Args({200000, 1, 512, 0})
    ->Args({200000, 0, 4096, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
