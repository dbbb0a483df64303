// Built for AVX2 on x86-64 (see raster/CMakeLists.txt): reached only through WideKernels,
// which nothing uses unless WideKernelsRun().
#include "PixelKernelsFast.h"
#include "PixelKernelsVector.h"

// Without the flag the 32-byte kernels still compile, only as slow emulation; refuse that.
#if (defined(__x86_64__) || defined(_M_X64)) && !defined(__AVX2__)
#error "PixelKernelsWide.cpp must be compiled with -mavx2"
#endif

constinit const TRowKernels WideKernels = TVectorKernels<32>::Kernels;
