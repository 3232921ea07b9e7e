// pxform_c through a C-kernel chain: CASSINI_ISS_NAC (fixed offset from the
// spacecraft) -> CASSINI_SC_COORD (big-endian type 3 C-kernel, spacecraft
// clock) -> J2000 -> IAU_SATURN (text PCK), at epochs spread over the
// C-kernel's coverage: at random, and 60 s apart. The original toolkit's rates
// (92 000 calls/s at random epochs, 135 000 at epochs 60 s apart, measured
// once on a machine of this kind) are the anchors of the table printed after
// the report.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "anchors.h"
#include "spice/ck.h"
#include "spice/errors.h"
#include "spice/sclk.h"
#include "spice/spice.h"

namespace {

struct Epochs {
  std::vector<double> random, stepped;
  bool ok = false;
};

const Epochs& epochs() {
  static Epochs e;
  static bool done = false;
  if (done) return e;
  done = true;
  char act[] = "RETURN", dev[] = "NULL";
  erract_c("SET", 0, act);
  errdev_c("SET", 0, dev);
  const std::string dir = std::string(MT_SOURCE_DIR) + "/tests/data/kernels/cassini";
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd) || chdir(dir.c_str()) != 0) return e;
  furnsh_c("cassini.tm");
  if (chdir(cwd) != 0 || failed_c()) return e;
  // Coverage intervals of the C-kernel in TDB.
  const std::vector<double> ticks = spice::ckCoverage(-82000);
  std::vector<double> iv;
  for (double t : ticks) {
    double et = 0;
    sct2e_c(-82, t, &et);
    iv.push_back(et);
  }
  double total = 0;
  for (size_t i = 0; i + 1 < iv.size(); i += 2) total += iv[i + 1] - iv[i];
  std::mt19937_64 rng(12345);
  std::uniform_real_distribution<double> u(0.0, total);
  for (int k = 0; k < 4096; ++k) {
    double x = u(rng);
    for (size_t i = 0; i + 1 < iv.size(); i += 2) {
      const double len = iv[i + 1] - iv[i];
      if (x <= len) {
        e.random.push_back(iv[i] + x);
        break;
      }
      x -= len;
    }
  }
  for (size_t i = 0; i + 1 < iv.size(); i += 2)
    for (double t = iv[i]; t <= iv[i + 1]; t += 60.0) e.stepped.push_back(t);
  e.ok = !e.random.empty() && !e.stepped.empty() && !failed_c();
  return e;
}

void run(benchmark::State& state, const std::vector<double>& ets) {
  double r[3][3];
  size_t i = 0;
  for (auto _ : state) {
    pxform_c("CASSINI_ISS_NAC", "IAU_SATURN", ets[i], r);
    benchmark::DoNotOptimize(r);
    if (++i == ets.size()) i = 0;
  }
  if (failed_c()) state.SkipWithError("pxform_c failed");
  state.SetItemsProcessed(state.iterations());
}

// One benchmark per kind of epochs.
void BM_pxformNacToSaturn(benchmark::State& state, std::vector<double> Epochs::*which) {
  const Epochs& e = epochs();
  if (!e.ok) {
    state.SkipWithError("the cassini kernel set could not be loaded");
    return;
  }
  run(state, e.*which);
}

}  // namespace

BENCHMARK_CAPTURE(BM_pxformNacToSaturn, random, &Epochs::random);
BENCHMARK_CAPTURE(BM_pxformNacToSaturn, every60s, &Epochs::stepped);

int main(int argc, char** argv) {
  return bench::runAgainstAnchors(argc, argv,
                                  {{"BM_pxformNacToSaturn/random", 92000},
                                   {"BM_pxformNacToSaturn/every60s", 135000}});
}
