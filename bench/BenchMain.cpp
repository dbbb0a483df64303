#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>

#include "KernelPathArg.h"

// The start line says which kernel path the bitmaps take unless a benchmark picks one, so a
// build whose wide kernels lost their compile flag or a forced reference run shows at once.
int main(int argc, char** argv) {
  const auto Active =
      std::find_if(std::begin(KernelPathArgs), std::end(KernelPathArgs),
                   [](const TKernelPathArg& A) { return A.Path == ActiveKernelPath(); });
  benchmark::AddCustomContext("kernel_path", Active->Name);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
