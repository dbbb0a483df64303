#pragma once

#include <cstdint>

#include "raster/PixelKernels.h"

// The benchmarks' "path" argument: 0 the wide vector kernels (the fast ones where the
// processor has no AVX2), 1 the fast ones, 2 the reference tables.
inline KernelPath KernelPathArg(std::int64_t Arg) {
  constexpr KernelPath Paths[] = {KernelPath::Wide, KernelPath::Fast, KernelPath::Reference};
  return Paths[Arg];
}

inline const char* KernelPathName(std::int64_t Arg) {
  constexpr const char* Names[] = {"wide", "fast", "reference"};
  return Names[Arg];
}

constexpr std::int64_t KernelPathArgs[] = {0, 1, 2};
