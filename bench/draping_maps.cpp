// Image draping and the flat maps on spheres of about 1 M facets: the pinhole
// method (candidates and the grid-indexed hidden pass on threads), its
// hidden pass against the plain pairwise pass (on a smaller sphere: the plain
// pass is quadratic), the depth method (own depth pass and parallel
// projection), and frames of the equirectangular and north polar maps with
// a draped image. Run under xvfb-run:
//   xvfb-run -a -s "-screen 0 1024x1024x24" build/bench/bench_draping_maps
#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bench_support.h"
#include "geometry/map_coordinates.h"
#include "render/draw_shape.h"
#include "render/map_projections.h"
#include "render/render_globals.h"
#include "scene/camera.h"
#include "scene/image_draping.h"
#include "scene/scene_globals.h"
#include "scene/scene_hooks.h"
#include "support/headless_scene_hooks.h"

namespace {

// A UV sphere of radius 1 in contiguous arrays (about 4 nLat^2 facets).
struct Sphere : bench::benchShape {
  explicit Sphere(int nLat) {
    bench::buildUvSphere(this, nLat);
    shape.meanRadius = 1;
    shape.graticuleRes = 30;
    buildMap(&shape);
  }
};

Sphere& sphere(int nLat) {
  static std::vector<std::pair<int, Sphere*>> made;
  for (auto& m : made)
    if (m.first == nLat) return *m.second;
  made.push_back({nLat, new Sphere(nLat)});
  return *made.back().second;
}

TrackBallCamera* g_camera = nullptr;

// Object 0 is the sphere, seen from (10, 0, 0) along -x, z up, with a
// 1024-pixel detector whose field of view holds the whole sphere; the scene
// runs without the application (the tests' headless hooks: no progress bar,
// no view unless a benchmark gives one).
void setScene(Sphere& s) {
  _sceneHooks = mt_test::headlessSceneHooks();
  missionObject& o = _missionObjects[0];
  o.shape = s.shape;
  o.position = vect{0, 0, 0};
  o.angles = vect{0, 0, 0};
  o.scPos = vect{10, 0, 0};
  const float M[3][3] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) o.toCamera[r][c] = M[r][c];
  _nbMissionObjects = 1;
  if (!g_camera) g_camera = new TrackBallCamera();
  g_camera->IFOV = 0.0004f;
  g_camera->imWidth = g_camera->imHeight = 1024;
  g_camera->position = vect{10, 0, 0};
  _camera = g_camera;
  _spiceK.aimPoint = vect{0, 0, 0};
  _spiceK.camUp = vect{0, 0, 1};
  _spiceK.camRight = vect{0, 1, 0};
  _spiceK.scDist = 10;
  _maxRadius = 1;
  _zoom = 1;
  _replaceTexture = true;  // every run drapes every facet it finds again
  _nbTexturesStored = 0;
}

using bench::BenchWindow;
using bench::window;

bool benchContext(int* w, int* h) {
  BenchWindow* win = window();
  win->make_current();
  *w = win->w();
  *h = win->h();
  return true;
}

// nLat 500: about 1.0 M facets; 70: about 20 k.
void BM_PinholeDrape(benchmark::State& state) {
  Sphere& s = sphere((int)state.range(0));
  setScene(s);
  int covered = 0;
  for (auto _ : state) covered = projectImageSized(1024, 1024);
  state.counters["facets"] = s.shape.nbFacets;
  state.counters["covered"] = covered;
}
BENCHMARK(BM_PinholeDrape)->Arg(500)->Arg(70)->Unit(benchmark::kMillisecond);

std::vector<facetProjection> candidatesOf(int nLat) {
  Sphere& s = sphere(nLat);
  setScene(s);
  std::vector<int> facets;
  std::vector<facetProjection> records;
  pinholeCandidates(0, g_camera->IFOV, 1024, 1024, ORIENT_DEFAULT, &facets, &records);
  return records;
}

void BM_HiddenPassGrid(benchmark::State& state) {
  const std::vector<facetProjection> c = candidatesOf((int)state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(hiddenCandidates(c));
  state.counters["candidates"] = (double)c.size();
}
void BM_HiddenPassPairwise(benchmark::State& state) {
  const std::vector<facetProjection> c = candidatesOf((int)state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(hiddenCandidatesReference(c));
  state.counters["candidates"] = (double)c.size();
}
BENCHMARK(BM_HiddenPassGrid)->Arg(70)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HiddenPassPairwise)->Arg(70)->Unit(benchmark::kMillisecond);

void BM_DepthDrape(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY: run under xvfb-run");
    return;
  }
  Sphere& s = sphere((int)state.range(0));
  setScene(s);
  _sceneHooks.viewContext = benchContext;
  int textured = 0;
  for (auto _ : state) textured = projectImage();
  state.counters["facets"] = s.shape.nbFacets;
  state.counters["textured"] = textured;
}
BENCHMARK(BM_DepthDrape)->Arg(500)->Unit(benchmark::kMillisecond);

GLuint g_texture = 0;

// One frame of a map with the draped image shown (nothing uploaded per frame).
void mapFrame(benchmark::State& state, int mapType) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY: run under xvfb-run");
    return;
  }
  Sphere& s = sphere(500);
  setScene(s);
  projectImageSized(1024, 1024);
  BenchWindow* w = window();
  w->make_current();
  if (!g_texture) {
    std::vector<unsigned char> px(1024 * 1024 * 3);
    for (size_t i = 0; i < px.size(); ++i) px[i] = (unsigned char)(i * 7);
    glGenTextures(1, &g_texture);
    glBindTexture(GL_TEXTURE_2D, g_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1024, 1024, 0, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  _nbTexturesStored = 1;  // one image draped, in this texture
  _allTextures[0] = g_texture;
  _showImage = true;
  _showLabels = true;
  const shapeModel shape = s.shape;
  w->fn = [&] {
    if (mapType == 1)
      drawEqMap(shape);
    else
      drawOrthMapN(shape);
  };
  for (auto _ : state) {
    w->redraw();
    w->flush();
  }
  state.counters["facets"] = shape.nbFacets;
}
void BM_EqMapFrame(benchmark::State& state) { mapFrame(state, 1); }
void BM_PolarMapFrame(benchmark::State& state) { mapFrame(state, 2); }
BENCHMARK(BM_EqMapFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PolarMapFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
