// Benchmarks whose reference is a constant: a rate of the original toolkit
// measured once on a machine of this kind, not in this run. After the usual
// report, a table gives each benchmark's rate beside its anchor and the ratio
// of the two, and says where the anchor comes from.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct anchor {
  std::string benchmark;  // the benchmark's name as reported
  double callsPerSecond;  // the original toolkit's rate, measured elsewhere
};

// The console report, keeping each run's items per second (SetItemsProcessed).
class anchorReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> rates;
  void ReportRuns(const std::vector<Run>& runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      auto it = r.counters.find("items_per_second");
      if (it != r.counters.end() && !r.error_occurred) rates[r.benchmark_name()] = it->second.value;
    }
  }
};

// Runs the registered benchmarks, then prints for each anchor: our calls per
// second, the anchor's and ours / anchor (above 1: faster than the toolkit).
inline int runAgainstAnchors(int argc, char** argv, const std::vector<anchor>& anchors) {
  benchmark::Initialize(&argc, argv);
  anchorReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\nAgainst the original toolkit (anchor measured elsewhere, on a machine of this kind;\n"
              "not run here, so load on this machine is not reflected in it)\n");
  std::printf("%-40s %14s %16s %8s\n", "benchmark", "ours calls/s", "anchor calls/s", "ratio");
  for (const anchor& a : anchors) {
    auto it = reporter.rates.find(a.benchmark);
    if (it == reporter.rates.end()) {
      std::printf("%-40s %14s %16.0f %8s\n", a.benchmark.c_str(), "not run", a.callsPerSecond, "-");
      continue;
    }
    std::printf("%-40s %14.0f %16.0f %7.2fx\n", a.benchmark.c_str(), it->second, a.callsPerSecond,
                it->second / a.callsPerSecond);
  }
  return 0;
}

}  // namespace bench
