// Loading shapes of 1 M and 3 M facets (a perturbed geodesic sphere) in the
// five formats, with every derived quantity, neighbours and roughness; the
// same 3 M-facet OBJ parsed alone by tinyobjloader for comparison; the
// neighbour pass alone; peak resident memory of a process that loads the
// 3 M-facet shape.
//
// The shape files are generated once into $MT_BENCH_DIR (default
// /tmp/mt_bench_shapes) and reused. Run: bench_shapes [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define TINYOBJLOADER_IMPLEMENTATION
#include <tiny_obj_loader.h>

#include "../tests/geometry/shape_files.h"
#include "bench_support.h"
#include "geometry/shape_neighbours.h"
#include "geometry/shapes.h"

namespace {

// Sphere frequencies: 20 n^2 facets.
const struct {
  const char* label;
  // 20 × 224² = 1,003,520 facets for "1M" and 20 × 388² = 3,010,880 for "3M".
  int n;
} kSizes[] = {{"1M", 224}, {"3M", 388}};

std::string fileOf(const char* label, const char* ext) { return bench::shapesDir() + "/sphere_" + label + ext; }

// For a size with any of its five files missing, writes all five again from one generated mesh, so
// the formats of a size hold the same geometry.
void generate() {
  mkdir(bench::shapesDir().c_str(), 0755);
  for (const auto& size : kSizes) {
    const char* exts[] = {".shape", ".ver", ".shb", ".ply", ".obj"};
    bool all = true;
    for (const char* e : exts) all = all && bench::fileExists(fileOf(size.label, e));
    if (all) continue;
    std::fprintf(stderr, "generating the %s-facet sphere in %s\n", size.label, bench::shapesDir().c_str());
    shape_files::mesh m = shape_files::geodesicSphere(size.n, 2.0f, 0.05f);
    shape_files::writeShape(fileOf(size.label, ".shape"), m);
    shape_files::writeShape(fileOf(size.label, ".ver"), m, true);
    shape_files::writeShb(fileOf(size.label, ".shb"), m);
    shape_files::writePly(fileOf(size.label, ".ply"), m);
    shape_files::writeObj(fileOf(size.label, ".obj"), m);
  }
}

// Output of loadShape goes to /dev/null during the runs.
struct quiet {
  int saved;
  quiet() {
    // Flushed first so that text printed before the redirection still reaches the real standard
    // output.
    std::fflush(stdout);
    saved = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~quiet() {
    // The loader's buffered text is flushed into /dev/null before descriptor 1 is restored;
    // otherwise it would appear later on the terminal.
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
  }
};

// Each timed iteration includes the redirection, the load with all derived data and freeShape, so
// the release is part of every measurement.
void BM_loadShape(benchmark::State& state, std::string path) {
  for (auto _ : state) {
    shapeModel s;
    {
      quiet q;
      s = loadShape(path.c_str());
    }
    // A failed load skips the benchmark and leaves the loop.
    if (!isShapeLoaded(s)) {
      state.SkipWithError(("cannot load " + path).c_str());
      break;
    }
    state.counters["facets"] = s.nbFacets;
    freeShape(&s);
  }
}

void BM_tinyobjParse(benchmark::State& state, std::string path) {
  for (auto _ : state) {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    // Parsing only, triangulated and without a material folder, for comparison with
    // loadShape/3M.obj.
    bool ok = tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str(), nullptr, true);
    if (!ok) {
      state.SkipWithError(err.c_str());
      break;
    }
    benchmark::DoNotOptimize(attrib.vertices.data());
  }
}

// The neighbour pass alone (vertex-facet lists, then the search).
void BM_neighbours(benchmark::State& state, std::string path) {
  // The shape is loaded once, outside the timed loop; only the two neighbour calls are measured.
  shapeModel s;
  {
    quiet q;
    s = loadShape(path.c_str());
  }
  // tri holds each facet's three vertex indices in a row, sized in size_t; nb receives three
  // entries per facet.
  std::vector<int> tri((size_t)s.nbFacets * 3), nb((size_t)s.nbFacets * 3);
  for (int i = 0; i < s.nbFacets; i++)
    for (int k = 0; k < 3; k++) tri[(size_t)i * 3 + k] = s.facetArray[i]->vertexIndices[k];
  for (auto _ : state) {
    // Rebuilt each iteration, so its construction is part of the timing.
    vertexFacets around;
    buildVertexFacets(tri.data(), s.nbFacets, s.nbVertices, &around);
    facetNeighbours(tri.data(), s.nbFacets, s.nbVertices, around, nb.data());
    benchmark::DoNotOptimize(nb.data());
  }
  freeShape(&s);
}

// Peak resident memory of a fresh process that loads path (this program run
// with --load-rss).
void BM_peakMemory(benchmark::State& state, std::string path) {
  for (auto _ : state) {
    std::string cmd = "/proc/self/exe --load-rss '" + path + "'";
    char self[4096];
    // readlink does not end the path with a NUL, hence the one byte kept free and the terminator
    // set below.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) break;
    self[n] = 0;
    cmd = std::string(self) + " --load-rss '" + path + "'";
    FILE* p = popen(cmd.c_str(), "r");
    long kb = 0;
    if (!p || std::fscanf(p, "%ld", &kb) != 1) {
      state.SkipWithError("child failed");
      if (p) pclose(p);
      break;
    }
    pclose(p);
    // ru_maxrss is in kilobytes on Linux: 1,048,576 KB reads as 1024 MB.
    state.counters["peak_MB"] = kb / 1024.0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Child mode of BM_peakMemory: prints the peak resident memory after a silenced load, -1 when it
  // failed.
  if (argc == 3 && std::string(argv[1]) == "--load-rss") {
    shapeModel s;
    {
      quiet q;
      s = loadShape(argv[2]);
    }
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    std::printf("%ld\n", isShapeLoaded(s) ? ru.ru_maxrss : -1L);
    return 0;
  }
  // The files must exist before the benchmarks that name them are registered and run.
  generate();
  // Ten load benchmarks (two sizes × five formats), e.g. "loadShape/3M.shb", each fixed at three
  // wall-clock iterations.
  for (const auto& size : kSizes)
    for (const char* ext : {".shb", ".obj", ".ply", ".shape", ".ver"})
      benchmark::RegisterBenchmark((std::string("loadShape/") + size.label + ext).c_str(), BM_loadShape,
                                   fileOf(size.label, ext))
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(3);
  benchmark::RegisterBenchmark("tinyobjloader_parse/3M.obj", BM_tinyobjParse, fileOf("3M", ".obj"))
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(3);
  benchmark::RegisterBenchmark("neighbours/3M", BM_neighbours, fileOf("3M", ".shb"))
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(5);
  // One iteration each, as each spawns a fresh process that loads the 3 M shape.
  for (const char* ext : {".shb", ".obj"})
    benchmark::RegisterBenchmark((std::string("peakMemory/3M") + ext).c_str(), BM_peakMemory,
                                 fileOf("3M", ext))
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  // Initialize reads the benchmark options such as --benchmark_filter after registration.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
