#pragma once

#include <cstdint>
#include <iterator>

#include "raster/PixelKernels.h"

// The benchmarks' "path" argument indexes this table: the wide vector kernels (the fast ones
// where the processor has no AVX2), the fast ones, the reference tables.
struct TKernelPathArg {
  TKernelPath Path;
  const char* Name;
};

constexpr TKernelPathArg KernelPathArgs[] = {{TKernelPath::Wide, "wide"},
                                             {TKernelPath::Fast, "fast"},
                                             {TKernelPath::Reference, "reference"}};

constexpr std::int64_t KernelPathArgCount = std::size(KernelPathArgs);
