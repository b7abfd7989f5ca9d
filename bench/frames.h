#pragma once
// The figures of a frame benchmark: the median and 99th percentile of its frames' times,
// the 99th percentile as a share of the frame budget, and the number of frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace bench {

inline void reportFrames(benchmark::State& state, std::vector<double> samples, double budgetMs) {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  const double p99 = samples[std::min(samples.size() - 1, size_t(0.99 * double(samples.size())))];
  state.counters["median_ms"] = samples[samples.size() / 2];
  state.counters["p99_ms"] = p99;
  state.counters["p99_of_budget"] = p99 / budgetMs;
  state.counters["frames"] = double(samples.size());
}

}  // namespace bench
