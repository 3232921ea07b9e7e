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

#include "render/draw_shape.h"
#include "render/facet_colors.h"
#include "render/render_globals.h"

namespace {

// A UV sphere held in contiguous arrays, with a shape record viewing them.
struct BenchSphere {
  std::vector<vect> v, centres, normals;
  std::vector<facet> facets;
  std::vector<facet*> ptr;
  shapeModel shape{};
  explicit BenchSphere(int nLat) {
    const int nLon = 2 * nLat;
    v.push_back(vect{0, 0, 1});
    for (int i = 1; i < nLat; ++i)
      for (int j = 0; j < nLon; ++j) {
        double th = M_PI * i / nLat, ph = 2 * M_PI * j / nLon;
        v.push_back(vect{(float)(std::sin(th) * std::cos(ph)), (float)(std::sin(th) * std::sin(ph)),
                         (float)std::cos(th)});
      }
    v.push_back(vect{0, 0, -1});
    auto ring = [&](int i, int j) { return 1 + (i - 1) * nLon + (j % nLon); };
    auto add = [&](int a, int b, int c) {
      facet f{};
      f.vertexIndices[0] = a, f.vertexIndices[1] = b, f.vertexIndices[2] = c;
      for (int k = 0; k < 3; ++k) f.neighbours[k] = -1;
      facets.push_back(std::move(f));
    };
    for (int j = 0; j < nLon; ++j) add(0, ring(1, j), ring(1, j + 1));
    for (int i = 1; i < nLat - 1; ++i)
      for (int j = 0; j < nLon; ++j) {
        add(ring(i, j), ring(i + 1, j), ring(i + 1, j + 1));
        add(ring(i, j), ring(i + 1, j + 1), ring(i, j + 1));
      }
    const int s = (int)v.size() - 1;
    for (int j = 0; j < nLon; ++j) add(s, ring(nLat - 1, j + 1), ring(nLat - 1, j));
    for (facet& f : facets) {
      vect a = v[f.vertexIndices[0]], b = v[f.vertexIndices[1]], c = v[f.vertexIndices[2]];
      centres.push_back(vectDiv(vectAdd(vectAdd(a, b), c), 3));
      vect n = cross(vectSubtract(b, a), vectSubtract(c, a));
      normals.push_back(norm(n) > 0 ? normalize(n) : vect{0, 0, 1});
      ptr.push_back(&f);
    }
    shape.nbVertices = (int)v.size();
    shape.nbFacets = (int)facets.size();
    shape.vertexArray = v.data();
    shape.facetVertexArray = centres.data();
    shape.normArray = normals.data();
    shape.facetArray = ptr.data();
    shape.boundingRadius = 1;
    coloringSwitches sw;
    colorShapeFacets(shape, normalize(vect{1, 0.3f, 0.2f}), vect{10, 0, 0}, 1e8f, sw);
  }
};

class BenchWindow : public Fl_Gl_Window {
 public:
  BenchWindow() : Fl_Gl_Window(0, 0, 800, 800, "bench") { mode(FL_RGB | FL_DOUBLE | FL_ALPHA | FL_DEPTH); }
  std::function<void()> fn;
  void draw() override {
    glViewport(0, 0, std::getenv("MT_BENCH_TINY") ? 2 : w(), std::getenv("MT_BENCH_TINY") ? 2 : h());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.5, 1.5, -1.5, 1.5, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(-70, 1, 0, 0);
    if (fn) fn();
    glFinish();
  }
};

BenchWindow* window() {
  static BenchWindow* w = nullptr;
  if (!w) {
    w = new BenchWindow();
    w->show();
    while (!w->shown() || !w->visible()) Fl::wait(0.02);
  }
  return w;
}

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
