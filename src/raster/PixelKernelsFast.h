#pragma once

#include "PixelKernels.h"

// The vector forms of the row kernels of PixelKernels.h; D must not overlap S or M.
// Fast works on 16-byte vectors, which every x86-64 processor runs; Wide works on 32-byte
// vectors and needs AVX2 there (WideKernelsRun tells).
extern const TRowKernels FastKernels;
extern const TRowKernels WideKernels;

bool WideKernelsRun();
