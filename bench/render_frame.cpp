// Frame time of the shape drawing under the X server at hand (Mesa llvmpipe
// under Xvfb in CI): one glBegin/glEnd per facet against client vertex
// arrays, on spheres of about 1 M and 3 M facets, and the facet colouring
// pass, parallel against a plain loop. Run under xvfb-run:
//   xvfb-run -a -s "-screen 0 1024x1024x24" build/bench/bench_render_frame
#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/gl.h>
#include <FL/x.H>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bench_support.h"
#include "render/draw_shape.h"
#include "render/facet_colors.h"
#include "render/render_globals.h"

namespace {

// A UV sphere held in contiguous arrays, coloured once.
struct BenchSphere : bench::benchShape {
  explicit BenchSphere(int nLat) {
    bench::buildUvSphere(this, nLat);
    coloringSwitches sw;
    colorShapeFacets(shape, normalize(vect{1, 0.3f, 0.2f}), vect{10, 0, 0}, 1e8f, sw);
  }
};

// The frame's set-up before the shape is drawn.
void frameSetup() {
  const int w = std::getenv("MT_BENCH_TINY") ? 2 : 800, h = w;
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1.5, 1.5, -1.5, 1.5, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(-70, 1, 0, 0);
}

using bench::BenchWindow;
using bench::window;

BenchSphere& sphere(int nLat) {
  static std::vector<std::pair<int, BenchSphere*>> made;
  for (auto& m : made)
    if (m.first == nLat) return *m.second;
  made.push_back({nLat, new BenchSphere(nLat)});
  return *made.back().second;
}

// nLat latitudes and 2 nLat longitudes give about 4 nLat^2 facets: 500 ~ 1.0 M, 866 ~ 3.0 M.
int latitudesFor(int millions) { return millions == 1 ? 500 : 866; }

void frameLoop(benchmark::State& state, bool immediate) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY: run under xvfb-run");
    return;
  }
  BenchSphere& s = sphere(latitudesFor((int)state.range(0)));
  BenchWindow* w = window();
  const shapeModel shape = s.shape;
  w->fn = [&] {
    frameSetup();
    if (immediate)
      drawShapeImmediate(shape);
    else
      drawShape(shape);
  };
  for (auto _ : state) {
    w->redraw();
    w->flush();
  }
  state.counters["facets"] = shape.nbFacets;
}

void BM_FrameImmediate(benchmark::State& state) { frameLoop(state, true); }
void BM_FrameVertexArrays(benchmark::State& state) { frameLoop(state, false); }
BENCHMARK(BM_FrameImmediate)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FrameVertexArrays)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ColorFacetsParallel(benchmark::State& state) {
  BenchSphere& s = sphere(latitudesFor((int)state.range(0)));
  coloringSwitches sw;
  sw.showAngle = 3;
  sw.high = 180;
  for (auto _ : state) colorShapeFacets(s.shape, normalize(vect{1, 0.3f, 0.2f}), vect{10, 0, 0}, 1e8f, sw);
}
void BM_ColorFacetsPlainLoop(benchmark::State& state) {
  BenchSphere& s = sphere(latitudesFor((int)state.range(0)));
  coloringSwitches sw;
  sw.showAngle = 3;
  sw.high = 180;
  const vect S = normalize(vect{1, 0.3f, 0.2f}), P = {10, 0, 0}, O = normalize(P);
  for (auto _ : state)
    for (int i = 0; i < s.shape.nbFacets; ++i)
      s.facets[i].displayColor = facetColor(s.shape, i, S, P, O, 1e8f, sw);
}
BENCHMARK(BM_ColorFacetsParallel)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColorFacetsPlainLoop)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
