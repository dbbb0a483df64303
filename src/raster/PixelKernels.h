#pragma once

#include <cstdint>

// Row kernels of the colour transfers: each changes bytes 0..2 of the N pixels at D and
// keeps their byte 3. The reference kernels apply the rules byte by byte through the tables;
// the fast kernels give the identical bytes with exact integer arithmetic on vectors and
// need D apart from S and M.
using TTransferRowKernel = void (*)(std::uint32_t* D, const std::uint32_t* S, int N,
                                    std::uint8_t Alpha);
using TMaskRowKernel = void (*)(std::uint32_t* D, const std::uint8_t* M, int N,
                                std::uint32_t C);

struct TRowKernels {
  TTransferRowKernel Add;           // Sat(d + s) at 255, else Sat(d + Mul(Alpha, s))
  TTransferRowKernel Subtract;      // Sat(d - s) at 255, else Sat(d - Mul(Alpha, s))
  TTransferRowKernel Multiply;      // Mul(d, s) at 255, else Mul(d, Fade(Alpha, s))
  TMaskRowKernel PaintThroughMask;  // m = 0 keeps d, else Lerp(d, c, m)
};

// Fast and Wide give the same bytes as Reference, on 16- and 32-byte vectors. Wide needs AVX2
// on x86-64; where the processor has none, asking for Wide gives Fast.
enum class KernelPath { Reference, Fast, Wide };

const TRowKernels& RowKernels(KernelPath P);

// The path the bitmaps use: Wide where the processor runs it, else Fast, unless
// TESSERA_REFERENCE_KERNELS=1 is set when the program starts. Tests that compare the paths
// switch it.
KernelPath ActiveKernelPath();
void SetActiveKernelPath(KernelPath P);

// Sets the active path for one scope, for the tests and benchmarks that compare the paths.
class TKernelPathScope {
public:
  explicit TKernelPathScope(KernelPath P) : FOld(ActiveKernelPath()) { SetActiveKernelPath(P); }
  ~TKernelPathScope() { SetActiveKernelPath(FOld); }
  TKernelPathScope(const TKernelPathScope&) = delete;
  TKernelPathScope& operator=(const TKernelPathScope&) = delete;

private:
  KernelPath FOld;
};
