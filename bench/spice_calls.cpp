// Speed of the toolkit calls the program makes most, on the real kernel sets
// of tests/data/kernels: spkpos_c (Cassini relative to Saturn; the Sun
// relative to the Earth), pxform_c (J2000 to IAU_EARTH), str2et_c of an
// ISO calendar text, et2utc_c, timout_c, the clock calls and ckgp_c (Cassini).
// Epochs are drawn at random over the coverage, or 60 s apart. The original
// toolkit's rates (calls/s), measured once on a machine of this kind, are the
// anchors of the table printed after the report.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "anchors.h"
#include "spice/spice.h"

namespace {

std::string dataDir() { return std::string(MT_SOURCE_DIR) + "/tests/data"; }

// Loads a set's meta-kernel with the set folder as the working directory.
bool loadSet(const char* set, const char* meta) {
  static std::string loaded;
  if (loaded == set) return true;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return false;
  const std::string dir = dataDir() + "/kernels/" + set;
  if (chdir(dir.c_str()) != 0) return false;
  char act[] = "RETURN";
  erract_c("SET", 0, act);
  furnsh_c(meta);
  const bool ok = !failed_c();
  if (chdir(cwd) != 0) return false;
  loaded = set;
  return ok;
}

std::vector<double> randomEpochs(double t0, double t1) {
  std::mt19937_64 rng(12345);
  std::uniform_real_distribution<double> u(t0, t1);
  std::vector<double> v(8192);
  for (double& e : v) e = u(rng);
  return v;
}

void spkposBench(benchmark::State& state, const char* set, const char* meta, const char* targ,
                 const char* obs, double t0, double t1, bool stepped) {
  if (!loadSet(set, meta)) {
    state.SkipWithError("kernel set not loaded (tests/data missing?)");
    return;
  }
  const std::vector<double> epochs = randomEpochs(t0, t1);
  size_t i = 0;
  double et = t0, p[3], lt;
  for (auto _ : state) {
    if (stepped) {
      et += 60.0;
      if (et > t1) et = t0;
    } else {
      et = epochs[i++ & 8191];
    }
    spkpos_c(targ, et, "J2000", "NONE", obs, p, &lt);
    benchmark::DoNotOptimize(p);
  }
  if (failed_c()) state.SkipWithError("spkpos failed");
  state.SetItemsProcessed(state.iterations());
}

// Cassini SK coverage (type 1 segments, relative to the Saturn barycentre).
const double kCasT0 = 413899200.0, kCasT1 = 415195200.0;
// de405s coverage.
const double kDeT0 = -94651137.0, kDeT1 = 315662463.0;

void BM_SpkposCassiniSaturnRandom(benchmark::State& s) {
  spkposBench(s, "cassini", "cassini.tm", "CASSINI", "SATURN", kCasT0, kCasT1, false);
}
void BM_SpkposCassiniSaturnStep60(benchmark::State& s) {
  spkposBench(s, "cassini", "cassini.tm", "CASSINI", "SATURN", kCasT0, kCasT1, true);
}
void BM_SpkposSunEarthRandom(benchmark::State& s) {
  spkposBench(s, "generic", "generic.tm", "SUN", "EARTH", kDeT0, kDeT1, false);
}
void BM_SpkposSunEarthStep60(benchmark::State& s) {
  spkposBench(s, "generic", "generic.tm", "SUN", "EARTH", kDeT0, kDeT1, true);
}

void BM_PxformJ2000IauEarth(benchmark::State& state) {
  if (!loadSet("generic", "generic.tm")) {
    state.SkipWithError("kernel set not loaded");
    return;
  }
  const std::vector<double> epochs = randomEpochs(kDeT0, kDeT1);
  size_t i = 0;
  double r[3][3];
  for (auto _ : state) {
    pxform_c("J2000", "IAU_EARTH", epochs[i++ & 8191], r);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Str2etIso(benchmark::State& state) {
  if (!loadSet("generic", "generic.tm")) {
    state.SkipWithError("kernel set not loaded");
    return;
  }
  const char* texts[] = {"2013-02-25T11:50:00.123", "2005-09-20T10:55:23", "2019-03-03T10:50:00.1234567",
                         "2000-01-01T12:00:00"};
  size_t i = 0;
  double et;
  for (auto _ : state) {
    str2et_c(texts[i++ & 3], &et);
    benchmark::DoNotOptimize(et);
  }
  state.SetItemsProcessed(state.iterations());
}

// The time texts and clock calls (no anchor measured for them yet): et2utc_c
// and timout_c of random epochs, the Cassini clock both ways and a clock
// string of it.
// which: 0 et2utc_c ISOC, 1 timout_c with a picture.
void timeTextBench(benchmark::State& state, int which) {
  if (!loadSet("generic", "generic.tm")) {
    state.SkipWithError("kernel set not loaded");
    return;
  }
  const std::vector<double> epochs = randomEpochs(kDeT0, kDeT1);
  size_t i = 0;
  char out[64];
  for (auto _ : state) {
    const double et = epochs[i++ & 8191];
    if (which == 0) et2utc_c(et, "ISOC", 3, sizeof out, out);
    else timout_c(et, "YYYY-MM-DD HR:MN:SC.### ::RND", sizeof out, out);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_Et2utcIsoc(benchmark::State& s) { timeTextBench(s, 0); }
void BM_TimoutPicture(benchmark::State& s) { timeTextBench(s, 1); }

// which: 0 sce2c_c, 1 sct2e_c, 2 scencd_c.
void clockBench(benchmark::State& state, int which) {
  if (!loadSet("cassini", "cassini.tm")) {
    state.SkipWithError("kernel set not loaded");
    return;
  }
  const std::vector<double> epochs = randomEpochs(kCasT0, kCasT1);
  size_t i = 0;
  double v = 0;
  for (auto _ : state) {
    const double et = epochs[i++ & 8191];
    if (which == 0) sce2c_c(-82, et, &v);
    else if (which == 1) sct2e_c(-82, 1.8e11 + et, &v);
    else scencd_c(-82, "1/1465674964.105", &v);
    benchmark::DoNotOptimize(v);
  }
  if (failed_c()) state.SkipWithError("clock call failed");
  state.SetItemsProcessed(state.iterations());
}
void BM_Sce2cCassini(benchmark::State& s) { clockBench(s, 0); }
void BM_Sct2eCassini(benchmark::State& s) { clockBench(s, 1); }
void BM_ScencdCassini(benchmark::State& s) { clockBench(s, 2); }

// ckgp_c of the Cassini spacecraft (a type 3 segment, interpolated between
// instances) at random clock times of its coverage, in J2000 (the segment's
// own frame) or in IAU_SATURN (a frame change at the pointing's epoch).
void ckgpBench(benchmark::State& state, const char* ref) {
  if (!loadSet("cassini", "cassini.tm")) {
    state.SkipWithError("kernel set not loaded");
    return;
  }
  const std::vector<double> ticks = randomEpochs(267832537952.0, 267876773792.0);
  size_t i = 0;
  double cmat[3][3], clkout;
  int found = 0;
  for (auto _ : state) {
    ckgp_c(-82000, ticks[i++ & 8191], 65536.0, ref, cmat, &clkout, &found);
    benchmark::DoNotOptimize(cmat);
  }
  if (failed_c() || !found) state.SkipWithError("ckgp failed");
  state.SetItemsProcessed(state.iterations());
}
void BM_CkgpCassiniJ2000(benchmark::State& s) { ckgpBench(s, "J2000"); }
void BM_CkgpCassiniIauSaturn(benchmark::State& s) { ckgpBench(s, "IAU_SATURN"); }

}  // namespace

BENCHMARK(BM_CkgpCassiniJ2000);
BENCHMARK(BM_CkgpCassiniIauSaturn);
BENCHMARK(BM_Et2utcIsoc);
BENCHMARK(BM_TimoutPicture);
BENCHMARK(BM_Sce2cCassini);
BENCHMARK(BM_Sct2eCassini);
BENCHMARK(BM_ScencdCassini);
BENCHMARK(BM_SpkposCassiniSaturnRandom);
BENCHMARK(BM_SpkposCassiniSaturnStep60);
BENCHMARK(BM_SpkposSunEarthRandom);
BENCHMARK(BM_SpkposSunEarthStep60);
BENCHMARK(BM_PxformJ2000IauEarth);
BENCHMARK(BM_Str2etIso);

int main(int argc, char** argv) {
  return bench::runAgainstAnchors(argc, argv,
                                  {{"BM_SpkposCassiniSaturnRandom", 175000},
                                   {"BM_SpkposCassiniSaturnStep60", 421000},
                                   {"BM_SpkposSunEarthRandom", 99000},
                                   {"BM_SpkposSunEarthStep60", 882000},
                                   {"BM_PxformJ2000IauEarth", 844000},
                                   {"BM_Str2etIso", 153000}});
}
