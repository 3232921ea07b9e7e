// Sun shadows, coverage and field-of-view painting on bumpy spheres of about
// 50 k, 1 M and 3 M facets:
// - the whole shadow pass (offscreen depth render, read-back, parallel test)
//   in an 800 x 800 view, and its CPU test pass against one gluProject call
//   per facet in a plain loop;
// - the coverage count over a depth image;
// - painting: candidates plus the grid-indexed hidden-facet pass, against the
//   comparison of every pair of candidates (50 k facets only: quadratic).
// Run under xvfb-run for the GL benchmarks:
//   xvfb-run -a -s "-screen 0 1024x1024x24" build/bench/bench_shadows_fov
#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/gl.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bench_support.h"
#include "geometry/helpers.h"
#include "render/coverage.h"
#include "scene/gl_projection.h"
#include "render/render_globals.h"
#include "render/sun_shadows.h"
#include "scene/camera.h"
#include "scene/field_of_view.h"
#include "scene/scene_globals.h"

namespace {

// A sphere of n^2 facets on a latitude/longitude grid, its radius
// modulated so that hills cast shadows.
struct BumpySphere : bench::benchShape {
  explicit BumpySphere(int n) {
    const int nLon = n;
    for (int i = 0; i <= n / 2; ++i)
      for (int j = 0; j < nLon; ++j) {
        const double th = M_PI * i / (n / 2), ph = 2 * M_PI * j / nLon;
        const double r = 1 + 0.05 * std::sin(7 * th) * std::cos(9 * ph);
        v.push_back(vect{(float)(r * std::sin(th) * std::cos(ph)), (float)(r * std::sin(th) * std::sin(ph)),
                         (float)(r * std::cos(th))});
      }
    auto at = [nLon](int i, int j) { return i * nLon + (j % nLon); };
    for (int i = 0; i < n / 2; ++i)
      for (int j = 0; j < nLon; ++j) {
        add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
        add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
      }
    finish(1.05f);
  }
};

// n^2 facets: 226 ~ 51 k, 1000 ~ 1.0 M, 1732 ~ 3.0 M.
BumpySphere& sphere(int thousands) {
  static std::vector<std::pair<int, BumpySphere*>> made;
  for (auto& m : made)
    if (m.first == thousands) return *m.second;
  const int n = thousands <= 51 ? 226 : (thousands <= 1000 ? 1000 : 1732);
  made.push_back({thousands, new BumpySphere(n)});
  return *made.back().second;
}

void useScene(BumpySphere& s) {
  _missionObjects[0] = missionObject();
  _missionObjects[0].shape = s.shape;
  _missionObjects[0].sunDir = normalize(vect{1, 0.4f, 0.3f});
  _nbMissionObjects = 1;
  _maxRadius = 1.05f;
  _raytracing = true;
  _shape = s.shape;
}

using bench::BenchWindow;
using bench::window;

void BM_UpdateShadows(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY: run under xvfb-run");
    return;
  }
  BumpySphere& s = sphere((int)state.range(0));
  useScene(s);
  BenchWindow* w = window();
  w->fn = [w] {
    glViewport(0, 0, w->w(), w->h());
    updateShadows();
  };
  for (auto _ : state) {
    w->redraw();
    w->flush();
  }
  int cast = 0;
  for (const facet& f : s.facets) cast += f.shadowState == 2;
  state.counters["facets"] = s.shape.nbFacets;
  state.counters["cast"] = cast;
}
BENCHMARK(BM_UpdateShadows)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The test pass alone over a depth image of the Sun's view.
struct testPassData {
  glView view;
  std::vector<float> depth;
  int w = 800, h = 800;
  testPassData() {
    depth.assign((size_t)w * h, 0.5f);
    const double R = 1.05;
    for (int i = 0; i < 16; ++i) view.modelview[i] = view.projection[i] = (i % 5 == 0) ? 1 : 0;
    for (int i = 0; i < 3; ++i) view.projection[5 * i] = 1 / (2 * R);
    view.projection[10] = -1 / 25.0;
    view.projection[14] = -1;
    view.modelview[14] = -2 * R;
    view.viewport[0] = view.viewport[1] = 0;
    view.viewport[2] = w;
    view.viewport[3] = h;
  }
};

void BM_ShadowTestPassParallel(benchmark::State& state) {
  BumpySphere& s = sphere((int)state.range(0));
  testPassData d;
  const vect sun = normalize(vect{1, 0.4f, 0.3f});
  // Texel 4R / h, depth range 50 km (projection[10] = -2 / 50).
  for (auto _ : state)
    shadowStatesFromDepth(s.shape, sun, d.view, d.depth.data(), d.w, d.h, 4 * 1.05 / d.h, 50.0,
                          true);
}
// The method as first written: gluProject per facet, one thread.
void BM_ShadowTestPassGluProject(benchmark::State& state) {
  BumpySphere& s = sphere((int)state.range(0));
  testPassData d;
  const vect sun = normalize(vect{1, 0.4f, 0.3f});
  for (auto _ : state)
    for (int j = 0; j < s.shape.nbFacets; ++j) {
      facet* f = s.ptr[j];
      f->shadowState = 0;
      if (angleV(s.normals[j], sun) > 90.0f) {
        f->shadowState = 1;
        continue;
      }
      double x, y, z;
      const vect c = s.centres[j];
      gluProject(c.x, c.y, c.z, d.view.modelview, d.view.projection, d.view.viewport, &x, &y, &z);
      const float bias = (float)clampf((float)(std::tan(std::acos(dot(s.normals[j], sun))) * 0.005), 0, 0.005);
      if (x >= 0 && x < d.w && y >= 0 && y < d.h && z > bias + d.depth[(size_t)(int)y * d.w + (int)x])
        f->shadowState = 2;
    }
}
BENCHMARK(BM_ShadowTestPassParallel)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShadowTestPassGluProject)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_CoverageCount(benchmark::State& state) {
  BumpySphere& s = sphere((int)state.range(0));
  testPassData d;
  for (auto _ : state) coverageFromDepth(&s.shape, d.view, d.depth.data(), d.w, d.h, 0.01f);
}
BENCHMARK(BM_CoverageCount)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

// Painting: the camera at 3 km on +X looking at the whole sphere with a
// 1024 x 1024 detector.
detectorView paintingCamera() {
  detectorView d;
  d.eye.scPos = vect{3, 0, 0};
  const float toCam[3][3] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) d.eye.toCamera[r][c] = toCam[r][c];
  d.W = d.H = 1024;
  d.IFOV = 0.8f / 1024;
  return d;
}

void BM_PaintFOVGrid(benchmark::State& state) {
  BumpySphere& s = sphere((int)state.range(0));
  const detectorView d = paintingCamera();
  size_t hidden = 0, candidates = 0;
  for (auto _ : state) {
    std::vector<int> facets;
    std::vector<facetProjection> records;
    fovCandidates(s.shape, d, vect{1, 0, 0}, &facets, &records);
    const std::vector<char> h = hiddenCandidates(records);
    candidates = records.size();
    hidden = 0;
    for (char c : h) hidden += c != 0;
  }
  state.counters["candidates"] = (double)candidates;
  state.counters["hidden"] = (double)hidden;
}
void BM_PaintFOVPairwise(benchmark::State& state) {
  BumpySphere& s = sphere((int)state.range(0));
  const detectorView d = paintingCamera();
  for (auto _ : state) {
    std::vector<int> facets;
    std::vector<facetProjection> records;
    fovCandidates(s.shape, d, vect{1, 0, 0}, &facets, &records);
    benchmark::DoNotOptimize(hiddenCandidatesReference(records));
  }
}
BENCHMARK(BM_PaintFOVGrid)->Arg(51)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintFOVPairwise)->Arg(51)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
