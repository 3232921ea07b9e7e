// Load time and memory against the number of facets: .shb shapes (a
// perturbed geodesic sphere) of 100 k to 10 M facets, each loaded with all
// its derived data (centres, normals, neighbours, roughness) in a fresh
// process, three times. The table gives the median wall and processor time,
// the peak resident memory, both per million facets, and the time per facet
// relative to the 1 M shape (1.00 everywhere: linear). The goal line is the
// 3 M-facet load (under 0.7 s on an idle machine); the load average is read
// before and after, since the machine may be shared.
//
// The files are generated once into $MT_BENCH_DIR (default
// /tmp/mt_bench_shapes) and reused; the 3 M file is the one bench_shapes uses.
// Run: bench_shape_scaling
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "../tests/geometry/shape_files.h"
#include "bench_support.h"
#include "geometry/shapes.h"

namespace {

// Sphere frequencies: 20 n^2 facets.
const struct {
  const char* label;
  int n;
} kSizes[] = {{"100k", 71}, {"300k", 122}, {"1M", 224}, {"3M", 388}, {"10M", 707}};

std::string fileOf(const char* label) { return bench::shapesDir() + "/sphere_" + label + ".shb"; }

// The child: loads path, prints "wall cpu peakKB facets" on standard error
// (the parent discards the loader's trace on standard output).
int loadChild(const char* path) {
  const double c0 = bench::processCpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  shapeModel s = loadShape(path);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double cpu = bench::processCpuSeconds() - c0;
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  std::fprintf(stderr, "%f %f %ld %d\n", wall, cpu, isShapeLoaded(s) ? ru.ru_maxrss : -1L, s.nbFacets);
  return isShapeLoaded(s) ? 0 : 1;
}

struct run {
  double wall = 0, cpu = 0;
  long peakKb = 0;
  int facets = 0;
};

bool runChild(const std::string& self, const std::string& path, run* r) {
  const std::string cmd = "'" + self + "' --load '" + path + "' 2>&1 >/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return false;
  const bool ok = std::fscanf(p, "%lf %lf %ld %d", &r->wall, &r->cpu, &r->peakKb, &r->facets) == 4;
  return pclose(p) == 0 && ok && r->peakKb > 0;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--load") return loadChild(argv[2]);
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = 0;

  mkdir(bench::shapesDir().c_str(), 0755);
  for (const auto& size : kSizes) {
    if (bench::fileExists(fileOf(size.label))) continue;
    std::fprintf(stderr, "generating the %s-facet sphere in %s\n", size.label, bench::shapesDir().c_str());
    shape_files::writeShb(fileOf(size.label), shape_files::geodesicSphere(size.n, 2.0f, 0.05f));
  }

  std::printf("load average before: %s\n", bench::loadAverage().c_str());
  std::printf("%-6s %10s %9s %9s %9s %11s %11s %9s\n", "shape", "facets", "wall s", "cpu s",
              "peak MB", "wall s/M", "peak MB/M", "vs 1M");
  struct row {
    const char* label;
    run r;
  };
  std::vector<row> rows;
  for (const auto& size : kSizes) {
    std::vector<double> walls, cpus;
    run last;
    long peak = 0;
    bool ok = true;
    for (int k = 0; k < 3 && ok; ++k) {
      ok = runChild(self, fileOf(size.label), &last);
      walls.push_back(last.wall);
      cpus.push_back(last.cpu);
      peak = std::max(peak, last.peakKb);
    }
    if (!ok) {
      std::printf("%-6s could not be loaded\n", size.label);
      continue;
    }
    run r = last;
    r.wall = median(walls);
    r.cpu = median(cpus);
    r.peakKb = peak;
    rows.push_back({size.label, r});
  }
  double perFacet1M = 0;
  for (const row& w : rows)
    if (std::string(w.label) == "1M") perFacet1M = w.r.wall / w.r.facets;
  const run* threeM = nullptr;
  for (const row& w : rows) {
    const double m = w.r.facets / 1e6;
    std::printf("%-6s %10d %9.3f %9.3f %9.0f %11.3f %11.0f %8.2fx\n", w.label, w.r.facets, w.r.wall,
                w.r.cpu, w.r.peakKb / 1024.0, w.r.wall / m, w.r.peakKb / 1024.0 / m,
                perFacet1M > 0 ? w.r.wall / w.r.facets / perFacet1M : 0.0);
    if (std::string(w.label) == "3M") threeM = &w.r;
  }
  if (threeM)
    std::printf("3 M .shb with all derived data: %.3f s wall, %.3f s cpu (goal: under 0.7 s on an "
                "idle machine)\n",
                threeM->wall, threeM->cpu);
  std::printf("load average after: %s\n", bench::loadAverage().c_str());
  return 0;
}
