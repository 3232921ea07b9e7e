// The console's "exportgrat" grid on a real shape (Eros, 49 152 facets) at
// the default step of 30 degrees and at finer steps: every ray scans the
// facets in order until the first hit; rays are shared among threads.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "app/console_file_commands.h"
#include "geometry/shapes.h"

namespace {

const shapeModel& eros() {
  static shapeModel s = loadShape(MT_SOURCE_DIR "/tests/data/shapes/eros_64.obj");
  return s;
}

void BM_GraticuleGrid(benchmark::State& state) {
  const shapeModel& s = eros();
  if (!isShapeLoaded(s)) {
    state.SkipWithError("eros_64.obj not found");
    return;
  }
  const std::string out = "/tmp/bench_console_grid.txt";
  for (auto _ : state) benchmark::DoNotOptimize(exportGraticuleGrid(s, (float)state.range(0), 1, out.c_str()));
  std::remove(out.c_str());
}
BENCHMARK(BM_GraticuleGrid)->Arg(30)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
