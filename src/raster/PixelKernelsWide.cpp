// Built for AVX2 on x86-64 (see src/CMakeLists.txt): reached only through WideKernels,
// which nothing uses unless WideKernelsRun().
#include "PixelKernelsFast.h"
#include "PixelKernelsVector.h"

constinit const TRowKernels WideKernels = TVectorKernels<32>::Kernels;
