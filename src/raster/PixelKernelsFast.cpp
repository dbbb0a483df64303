#include "PixelKernelsFast.h"

#include <algorithm>
#include <bit>
#include <cstring>

// Four pixels at a time in 16-byte vectors (GCC and Clang vector extensions, SSE2 on x86-64).
// A vector of pixels is split into its even and odd bytes, each byte then held in the low
// half of a 16-bit lane, so the products of two bytes fit; the lane results are joined
// again and byte 3 of every pixel is put back.

namespace {

using U16x8 = std::uint16_t __attribute__((vector_size(16)));
using U32x4 = std::uint32_t __attribute__((vector_size(16)));

U16x8 Splat(std::uint16_t V) { return U16x8{V, V, V, V, V, V, V, V}; }

// t div 255, exact for every t up to 65280 (all products of two bytes, and 2 x 255 x 127).
U16x8 Div255(U16x8 T) { return (T + 1 + (T >> 8)) >> 8; }

// (a x v) div 255
U16x8 Mul(U16x8 A, U16x8 V) { return Div255(A * V); }

// n up to 510 limited to 255 (in the low byte)
U16x8 SatHigh(U16x8 N) { return N | (0 - (N >> 8)); }

// d - m limited to 0: a negative difference wraps above 0x8000 and is cleared
U16x8 SatSub(U16x8 D, U16x8 M) {
  const U16x8 N = D - M;
  return N & ((N >> 15) - 1);
}

// d + LerpTable[a][((v shr 1) - (d shr 1)) mod 256]: the table entry is the quotient
// 2 a s / 255 truncated toward zero, taken here as sign times (2 a |s|) div 255
U16x8 Lerp(U16x8 D, U16x8 V, U16x8 A) {
  const U16x8 S = (V >> 1) - (D >> 1);
  const U16x8 Neg = 0 - (S >> 15);
  const U16x8 Q = Div255(A * (((S ^ Neg) - Neg) << 1));
  return D + ((Q ^ Neg) - Neg);
}

// Op(d, s, a) on bytes 0..2 of the four pixels at D, each lane's result in its low byte.
template <class LaneOp>
void BlendFour(std::uint32_t* D, U16x8 S, U16x8 A, LaneOp Op) {
  U16x8 DV;
  std::memcpy(&DV, D, sizeof DV);
  const U16x8 Even = Op(DV & 0xFF, S & 0xFF, A);
  const U16x8 Odd = Op(DV >> 8, S >> 8, A);
  const auto Joined = std::bit_cast<U32x4>((Even & 0xFF) | (Odd << 8));
  const U32x4 Out = (Joined & 0x00FFFFFFu) | (std::bit_cast<U32x4>(DV) & 0xFF000000u);
  std::memcpy(D, &Out, sizeof Out);
}

// Block(d, s) on every group of four pixels; a last short group goes through padded copies.
template <class SrcT, class BlockFn>
void ForEachFour(std::uint32_t* __restrict D, const SrcT* __restrict S, int N, BlockFn Block) {
  int I = 0;
  for (; I + 4 <= N; I += 4) Block(D + I, S + I);
  if (I == N) return;
  std::uint32_t DT[4] = {};
  SrcT ST[4] = {};
  std::copy_n(D + I, N - I, DT);
  std::copy_n(S + I, N - I, ST);
  Block(DT, ST);
  std::copy_n(DT, N - I, D + I);
}

U16x8 LoadPixels(const std::uint32_t* S) {
  U16x8 V;
  std::memcpy(&V, S, sizeof V);
  return V;
}

// Full at opacity 255 (it needs no opacity), else Partial with the opacity in every lane.
template <class FullOp, class PartialOp>
void TransferRow(std::uint32_t* __restrict D, const std::uint32_t* __restrict S, int N,
                 std::uint8_t Alpha, FullOp Full, PartialOp Partial) {
  if (Alpha == 255) {
    ForEachFour(D, S, N, [Full](std::uint32_t* DP, const std::uint32_t* SP) {
      BlendFour(DP, LoadPixels(SP), U16x8{}, Full);
    });
    return;
  }
  const U16x8 A = Splat(Alpha);
  ForEachFour(D, S, N, [A, Partial](std::uint32_t* DP, const std::uint32_t* SP) {
    BlendFour(DP, LoadPixels(SP), A, Partial);
  });
}

}  // namespace

// d := Sat(d + s) at 255, else Sat(d + Mul(a, s))
void AddRowFast(std::uint32_t* __restrict D, const std::uint32_t* __restrict S, int N,
                std::uint8_t Alpha) {
  TransferRow(
      D, S, N, Alpha, [](U16x8 DV, U16x8 SV, U16x8) { return SatHigh(DV + SV); },
      [](U16x8 DV, U16x8 SV, U16x8 A) { return SatHigh(DV + Mul(A, SV)); });
}

// d := Sat(d - s) at 255, else Sat(d - Mul(a, s))
void SubtractRowFast(std::uint32_t* __restrict D, const std::uint32_t* __restrict S, int N,
                     std::uint8_t Alpha) {
  TransferRow(
      D, S, N, Alpha, [](U16x8 DV, U16x8 SV, U16x8) { return SatSub(DV, SV); },
      [](U16x8 DV, U16x8 SV, U16x8 A) { return SatSub(DV, Mul(A, SV)); });
}

// d := Mul(d, s) at 255, else Mul(d, Fade(a, s)) with Fade(a, s) = 255 - Mul(a, 255 - s)
void MultiplyRowFast(std::uint32_t* __restrict D, const std::uint32_t* __restrict S, int N,
                     std::uint8_t Alpha) {
  TransferRow(
      D, S, N, Alpha, [](U16x8 DV, U16x8 SV, U16x8) { return Mul(DV, SV); },
      [](U16x8 DV, U16x8 SV, U16x8 A) { return Mul(DV, 255 - Mul(A, 255 - SV)); });
}

// d := Lerp(d, c, m) on bytes 0..2; m = 0 gives d itself
void PaintThroughMaskRowFast(std::uint32_t* __restrict D, const std::uint8_t* __restrict M,
                             int N, std::uint32_t C) {
  const auto CV = std::bit_cast<U16x8>(U32x4{C, C, C, C});
  ForEachFour(D, M, N, [CV](std::uint32_t* DP, const std::uint8_t* MP) {
    const U16x8 A{MP[0], MP[0], MP[1], MP[1], MP[2], MP[2], MP[3], MP[3]};
    BlendFour(DP, CV, A, Lerp);
  });
}
