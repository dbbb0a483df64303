#pragma once

#include <cstdint>

// Row kernels of the colour transfers and the drawing primitives: each changes the N pixels
// at D, the transfers only bytes 0..2. The reference kernels apply the rules byte by byte
// through the tables and divisions; the fast kernels give the identical bytes with exact
// integer arithmetic on vectors and need D apart from their sources.
using TTransferRowKernel = void (*)(std::uint32_t* D, const std::uint32_t* S, int N,
                                    std::uint8_t Alpha);
// Parts of Rows rows Stride pixels apart, upwards in memory from the first: row K's pixels
// Begin[K] .. End[K] - 1, none when End[K] <= Begin[K].
struct TRowParts {
  int Rows;
  int Stride;
  const std::uint8_t* Begin;
  const std::uint8_t* End;
};
// A transfer row kernel over the same parts of D's rows and S's.
using TTransferRowsKernel = void (*)(std::uint32_t* D, const std::uint32_t* S, const TRowParts& P,
                                     std::uint8_t Alpha);
using TMaskRowKernel = void (*)(std::uint32_t* D, const std::uint8_t* M, int N,
                                std::uint32_t C);

// The source rows of a masked blur row: Above, Mid and Below are the rows around it read with
// clamped coordinates, each from one pixel before the row to one after it (Above[-1] ..
// Above[N]); Centre holds the row's own pixels as they are, unclamped.
struct TBlurRows {
  const std::uint32_t* Above;
  const std::uint32_t* Mid;
  const std::uint32_t* Below;
  const std::uint32_t* Centre;
};
using TBlendRowKernel = void (*)(std::uint32_t* D, const std::uint32_t* C, const std::uint8_t* M,
                                 int N);

// A row of pixels of a disc drawn on a grid of Step (4 or 5) samples per pixel: the top-left
// corner of pixel I lies DX0 + I x Step samples across and DY samples down from the centre
// (DY2 = DY^2), and on sample row K of the pixel row the samples -Reach[K] .. Reach[K] across
// lie inside the disc (none when Reach[K] < 0). Every sample of the pixels InteriorFirst ..
// InteriorLast lies inside (none when First > Last), which the vector forms count on. For
// every pixel of the row |DX|, |Reach[K]| < 2^30 and 0 <= A <= 256, and for a soft disc
// 0 < RR < 2^24 and DX^2 + DY2 < 2^30 (the margins keep the vector forms exact in 32 bits,
// also on the few pixels past a short row that they work out and drop).
struct TDiscCoverageRow {
  std::int32_t DX0;
  std::int32_t Step;
  std::int32_t DY2;
  std::int32_t RR;
  std::int32_t A;
  std::int32_t Reach[5];
  std::int32_t InteriorFirst;
  std::int32_t InteriorLast;
};
using TDiscCoverageRowKernel = void (*)(std::uint8_t* Out, const TDiscCoverageRow& Row, int N);
using TMaskedBlurRowKernel = void (*)(std::uint32_t* D, const TBlurRows& S, const std::uint8_t* M,
                                      int N);

struct TRowKernels {
  TTransferRowKernel Add;           // Sat(d + s) at 255, else Sat(d + Mul(Alpha, s))
  TTransferRowKernel Subtract;      // Sat(d - s) at 255, else Sat(d - Mul(Alpha, s))
  TTransferRowKernel Multiply;      // Mul(d, s) at 255, else Mul(d, Fade(Alpha, s))
  TMaskRowKernel PaintThroughMask;  // m = 0 keeps d, else Lerp(d, c, m)
  TBlendRowKernel Blend;            // m = 255 stores c whole, else Lerp(d, c, m) (0 keeps d)
  // With n the samples of the pixel inside the disc: Out := (A x n) div Step^2; for a soft
  // disc Out := ((A x n x f) shr 8) div Step^2 with the falloff f = 255 - (DX^2 + DY2) x 255
  // div RR at the pixel's top-left corner where that corner lies inside (DX^2 + DY2 < RR),
  // else 0 (on the interior the falloff times A / 256)
  TDiscCoverageRowKernel HardDisc;
  TDiscCoverageRowKernel SoftDisc;
  // m <= 1 copies the centre, else each of bytes 0..2 := (w x centre + the eight neighbours)
  // div (8 + w) with w = 32 - min(m, 31), and byte 3 := 255
  TMaskedBlurRowKernel MaskedBlur;
  // Add, Subtract and Multiply over row parts
  TTransferRowsKernel AddRows;
  TTransferRowsKernel SubtractRows;
  TTransferRowsKernel MultiplyRows;
};

// Fast and Wide give the same bytes as Reference, on 16- and 32-byte vectors. Wide needs AVX2
// on x86-64; where the processor has none, asking for Wide gives Fast.
enum class TKernelPath { Reference, Fast, Wide };

const TRowKernels& RowKernels(TKernelPath P);

// The path the bitmaps use: Wide where the processor runs it, else Fast, unless
// TESSERA_REFERENCE_KERNELS=1 is set when the program starts. Tests that compare the paths
// switch it.
TKernelPath ActiveKernelPath();
void SetActiveKernelPath(TKernelPath P);

// How the reference form of the blur disc sums its boxes: as sliding sums (exact integers, so
// the same as the direct ones), or every box pixel read on its own, (2 spread + 1)^2 reads a
// pixel, when TESSERA_DIRECT_BOX_SUMS=1 is set when the program starts. Apart from the kernel
// path, so that the suite runs on the reference path at the sliding sums' speed.
enum class TBoxSumMethod { Sliding, Direct };

TBoxSumMethod ActiveBoxSums();
void SetActiveBoxSums(TBoxSumMethod S);

// Sets the active path (or way of summing) for one scope, for the tests and benchmarks that
// compare them.
template <class T, T (*Active)(), void (*SetActive)(T)>
class TSettingScope {
public:
  explicit TSettingScope(T V) : FOld(Active()) { SetActive(V); }
  ~TSettingScope() { SetActive(FOld); }
  TSettingScope(const TSettingScope&) = delete;
  TSettingScope& operator=(const TSettingScope&) = delete;

private:
  T FOld;
};

using TKernelPathScope = TSettingScope<TKernelPath, ActiveKernelPath, SetActiveKernelPath>;
using TBoxSumsScope = TSettingScope<TBoxSumMethod, ActiveBoxSums, SetActiveBoxSums>;
