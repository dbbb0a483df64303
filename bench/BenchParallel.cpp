#include <benchmark/benchmark.h>

#include <atomic>

#include "raster/Parallel.h"

namespace {

// What a pass costs beyond its work: eight tasks that do next to nothing, as many threads as
// the passes use.
void BM_ParallelForEightSmallTasks(benchmark::State& State) {
  std::atomic<int> Done{0};
  for (auto _ : State) ParallelFor(8, [&](int) { ++Done; });
  benchmark::DoNotOptimize(Done.load());
}
BENCHMARK(BM_ParallelForEightSmallTasks)->Unit(benchmark::kMicrosecond);

}  // namespace
