// What the benchmarks share: shapes held in contiguous arrays with a shape
// record viewing them, a UV sphere, one 800 x 800 GL window whose frame is a
// function given by the benchmark, the folder of generated shape files, the
// process's processor time and the machine's load average.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/gl.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "geometry/shapes.h"
#include "geometry/vectors.h"

namespace bench {

struct benchShape {
  std::vector<vect> v, centres, normals;
  std::vector<facet> facets;
  std::vector<facet*> ptr;
  shapeModel shape{};

  // Adds a facet (no neighbours, grey).
  void add(int a, int b, int c) {
    facet f{};
    f.vertexIndices[0] = a, f.vertexIndices[1] = b, f.vertexIndices[2] = c;
    for (int k = 0; k < 3; ++k) f.neighbours[k] = -1;
    f.displayColor = vect{0.5f, 0.5f, 0.5f};
    facets.push_back(f);
  }
  // Centres, unit normals ((0, 0, 1) for a degenerate facet), the facet
  // pointers and the record, once every vertex and facet is in.
  void finish(float boundingRadius) {
    centres.clear(), normals.clear(), ptr.clear();
    for (facet& f : facets) {
      const vect a = v[f.vertexIndices[0]], b = v[f.vertexIndices[1]], c = v[f.vertexIndices[2]];
      centres.push_back(vectDiv(vectAdd(vectAdd(a, b), c), 3));
      const vect n = cross(vectSubtract(b, a), vectSubtract(c, a));
      normals.push_back(norm(n) > 0 ? normalize(n) : vect{0, 0, 1});
      ptr.push_back(&f);
    }
    shape.nbVertices = (int)v.size();
    shape.nbFacets = (int)facets.size();
    shape.vertexArray = v.data();
    shape.facetVertexArray = centres.data();
    shape.normArray = normals.data();
    shape.facetArray = ptr.data();
    shape.boundingRadius = boundingRadius;
  }
};

// A UV sphere of radius 1: nLat latitudes, 2 nLat longitudes, about
// 4 nLat^2 facets facing outwards.
inline void buildUvSphere(benchShape* s, int nLat) {
  const int nLon = 2 * nLat;
  s->v.push_back(vect{0, 0, 1});
  for (int i = 1; i < nLat; ++i)
    for (int j = 0; j < nLon; ++j) {
      const double th = M_PI * i / nLat, ph = 2 * M_PI * j / nLon;
      s->v.push_back(vect{(float)(std::sin(th) * std::cos(ph)), (float)(std::sin(th) * std::sin(ph)),
                          (float)std::cos(th)});
    }
  s->v.push_back(vect{0, 0, -1});
  auto ring = [&](int i, int j) { return 1 + (i - 1) * nLon + (j % nLon); };
  for (int j = 0; j < nLon; ++j) s->add(0, ring(1, j), ring(1, j + 1));
  for (int i = 1; i < nLat - 1; ++i)
    for (int j = 0; j < nLon; ++j) {
      s->add(ring(i, j), ring(i + 1, j), ring(i + 1, j + 1));
      s->add(ring(i, j), ring(i + 1, j + 1), ring(i, j + 1));
    }
  const int last = (int)s->v.size() - 1;
  for (int j = 0; j < nLon; ++j) s->add(last, ring(nLat - 1, j + 1), ring(nLat - 1, j));
  s->finish(1);
}

class BenchWindow : public Fl_Gl_Window {
 public:
  BenchWindow() : Fl_Gl_Window(0, 0, 800, 800, "bench") { mode(FL_RGB | FL_DOUBLE | FL_ALPHA | FL_DEPTH); }
  std::function<void()> fn;
  void draw() override {
    if (fn) fn();
    glFinish();
  }
};

// The window, shown and mapped on first use.
inline BenchWindow* window() {
  static BenchWindow* w = nullptr;
  if (!w) {
    w = new BenchWindow();
    w->show();
    while (!w->shown() || !w->visible()) Fl::wait(0.02);
  }
  return w;
}

// Where generated shape files are kept between runs: $MT_BENCH_DIR, default
// /tmp/mt_bench_shapes.
inline std::string shapesDir() {
  const char* d = std::getenv("MT_BENCH_DIR");
  return d ? d : "/tmp/mt_bench_shapes";
}

// True when path is a file of at least one byte.
inline bool fileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// Processor time of this process so far (user + system, every thread), s.
inline double processCpuSeconds() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + 1e-6 * (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
}

// The first line of /proc/loadavg (the 1, 5 and 15 minute load averages and
// the tasks), "" when it cannot be read.
inline std::string loadAverage() {
  FILE* f = std::fopen("/proc/loadavg", "r");
  char text[128] = "";
  if (f) {
    if (!std::fgets(text, sizeof text, f)) text[0] = 0;
    std::fclose(f);
  }
  std::string s = text;
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

}  // namespace bench
