#pragma once

#include <cstdint>
#include <iterator>

#include "raster/PixelKernels.h"

// The benchmarks' "path" argument indexes this table: the wide vector kernels (the fast ones
// where the processor has no AVX2), the fast ones, the reference tables.
struct TKernelPathArg {
  KernelPath Path;
  const char* Name;
};

constexpr TKernelPathArg KernelPathArgs[] = {
    {KernelPath::Wide, "wide"}, {KernelPath::Fast, "fast"}, {KernelPath::Reference, "reference"}};

constexpr std::int64_t KernelPathArgCount = std::size(KernelPathArgs);
