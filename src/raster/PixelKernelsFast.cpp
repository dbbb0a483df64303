#include "PixelKernelsFast.h"

#include "PixelKernelsVector.h"

constinit const TRowKernels FastKernels = TVectorKernels<16>::Kernels;

bool WideKernelsRun() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return true;  // the wide kernels are then built for the baseline instruction set
#endif
}
