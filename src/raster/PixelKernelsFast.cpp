#include "PixelKernelsFast.h"

#include <algorithm>
#include <bit>
#include <cstring>

// Four pixels at a time in 16-byte vectors (GCC and Clang vector extensions, SSE2 on x86-64).
// Sums and differences work on the 16 bytes directly; products split the bytes into even
// and odd ones, each held in the low half of a 16-bit lane so that the product of two bytes
// fits, and join the lane results again. Byte 3 of every pixel is kept by giving it a
// source byte that leaves it as it is (0 for sums, 255 for products), or by putting it back.
// The helpers are forced inline: a call per four pixels would cost more than the work.

namespace {

using U8x16 = std::uint8_t __attribute__((vector_size(16)));
using U16x8 = std::uint16_t __attribute__((vector_size(16)));
using U32x4 = std::uint32_t __attribute__((vector_size(16)));

constexpr U32x4 TopBytes{0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};

[[gnu::always_inline]] inline U8x16 Min(U8x16 A, U8x16 B) { return A < B ? A : B; }

[[gnu::always_inline]] inline U8x16 ColourBytesOf(U8x16 V) {
  return std::bit_cast<U8x16>(std::bit_cast<U32x4>(V) & ~TopBytes);
}

[[gnu::always_inline]] inline U8x16 TopBytesOf(U8x16 V) {
  return std::bit_cast<U8x16>(std::bit_cast<U32x4>(V) & TopBytes);
}

[[gnu::always_inline]] inline U8x16 WithTopBytes255(U8x16 V) {
  return std::bit_cast<U8x16>(std::bit_cast<U32x4>(V) | TopBytes);
}

// t div 255, exact for every t up to 65280 (all products of two bytes, and 2 x 255 x 127).
[[gnu::always_inline]] inline U16x8 Div255(U16x8 T) { return (T + 1 + (T >> 8)) >> 8; }

// (a x v) div 255
[[gnu::always_inline]] inline U16x8 Mul(U16x8 A, U16x8 V) { return Div255(A * V); }

// (d + LerpTable[a][((v shr 1) - (d shr 1)) mod 256]) mod 256: the table entry is the quotient
// 2 a s / 255 truncated toward zero, taken here as sign times (2 a |s|) div 255
[[gnu::always_inline]] inline U16x8 Lerp(U16x8 D, U16x8 V, U16x8 A) {
  const U16x8 S = (V >> 1) - (D >> 1);
  const U16x8 Neg = 0 - (S >> 15);
  const U16x8 Q = Div255(A * (((S ^ Neg) - Neg) << 1));
  return (D + ((Q ^ Neg) - Neg)) & 0xFF;
}

// Op(d, s, a) on every byte pair through 16-bit lanes; Op gives a byte value in every lane.
template <class LaneOp>
[[gnu::always_inline]] inline U8x16 Lanes(U8x16 D, U8x16 S, U16x8 A, LaneOp Op) {
  const auto DW = std::bit_cast<U16x8>(D);
  const auto SW = std::bit_cast<U16x8>(S);
  const U16x8 Even = Op(DW & 0xFF, SW & 0xFF, A);
  const U16x8 Odd = Op(DW >> 8, SW >> 8, A);
  return std::bit_cast<U8x16>(Even | (Odd << 8));
}

// Mul(a, s) of every byte
[[gnu::always_inline]] inline U8x16 MulBytes(U16x8 A, U8x16 S) {
  return Lanes(S, S, A, [](U16x8, U16x8 SV, U16x8 AV) { return Mul(AV, SV); });
}

template <class T>
[[gnu::always_inline]] inline U8x16 Load(const T* P) {
  U8x16 V;
  std::memcpy(&V, P, sizeof V);
  return V;
}

// D := Four(D, S) for every group of four pixels; a last short group goes through padded
// copies.
template <class SrcT, class FourFn>
[[gnu::always_inline]] inline void ForEachFour(std::uint32_t* __restrict D,
                                               const SrcT* __restrict S, int N, FourFn Four) {
  int I = 0;
  for (; I + 4 <= N; I += 4) {
    const U8x16 R = Four(Load(D + I), S + I);
    std::memcpy(D + I, &R, sizeof R);
  }
  if (I == N) return;
  std::uint32_t DT[4] = {};
  SrcT ST[4] = {};
  std::copy_n(D + I, N - I, DT);
  std::copy_n(S + I, N - I, ST);
  const U8x16 R = Four(Load(DT), ST);
  std::memcpy(DT, &R, sizeof R);
  std::copy_n(DT, N - I, D + I);
}

// Full(d, s) at opacity 255, else Partial(d, s, a) with the opacity in every lane.
template <class FullOp, class PartialOp>
void TransferRow(std::uint32_t* __restrict D, const std::uint32_t* __restrict S, int N,
                 std::uint8_t Alpha, FullOp Full, PartialOp Partial) {
  if (Alpha == 255) {
    ForEachFour(D, S, N, [Full](U8x16 DV, const std::uint32_t* SP) { return Full(DV, Load(SP)); });
    return;
  }
  const std::uint16_t A16 = Alpha;
  const U16x8 A{A16, A16, A16, A16, A16, A16, A16, A16};
  ForEachFour(D, S, N, [A, Partial](U8x16 DV, const std::uint32_t* SP) {
    return Partial(DV, Load(SP), A);
  });
}

}  // namespace

// d := Sat(d + s) at 255, else Sat(d + Mul(a, s)); Sat(d + m) = d + min(m, 255 - d)
void AddRowFast(std::uint32_t* __restrict D, const std::uint32_t* __restrict S, int N,
                std::uint8_t Alpha) {
  TransferRow(
      D, S, N, Alpha, [](U8x16 DV, U8x16 SV) { return DV + Min(ColourBytesOf(SV), ~DV); },
      [](U8x16 DV, U8x16 SV, U16x8 A) {
        return DV + Min(MulBytes(A, ColourBytesOf(SV)), ~DV);
      });
}

// d := Sat(d - s) at 255, else Sat(d - Mul(a, s)); Sat(d - m) = d - min(d, m)
void SubtractRowFast(std::uint32_t* __restrict D, const std::uint32_t* __restrict S, int N,
                     std::uint8_t Alpha) {
  TransferRow(
      D, S, N, Alpha, [](U8x16 DV, U8x16 SV) { return DV - Min(DV, ColourBytesOf(SV)); },
      [](U8x16 DV, U8x16 SV, U16x8 A) {
        return DV - Min(DV, MulBytes(A, ColourBytesOf(SV)));
      });
}

// d := Mul(d, s) at 255, else Mul(d, Fade(a, s)) with Fade(a, s) = 255 - Mul(a, 255 - s)
void MultiplyRowFast(std::uint32_t* __restrict D, const std::uint32_t* __restrict S, int N,
                     std::uint8_t Alpha) {
  TransferRow(
      D, S, N, Alpha,
      [](U8x16 DV, U8x16 SV) {
        return Lanes(DV, WithTopBytes255(SV), U16x8{},
                     [](U16x8 DL, U16x8 SL, U16x8) { return Mul(DL, SL); });
      },
      [](U8x16 DV, U8x16 SV, U16x8 A) {
        return Lanes(DV, WithTopBytes255(SV), A, [](U16x8 DL, U16x8 SL, U16x8 AL) {
          return Mul(DL, 255 - Mul(AL, 255 - SL));
        });
      });
}

// d := Lerp(d, c, m) on bytes 0..2; m = 0 gives d itself
void PaintThroughMaskRowFast(std::uint32_t* __restrict D, const std::uint8_t* __restrict M,
                             int N, std::uint32_t C) {
  const auto CV = std::bit_cast<U8x16>(U32x4{C, C, C, C});
  ForEachFour(D, M, N, [CV](U8x16 DV, const std::uint8_t* MP) {
    const U16x8 A{MP[0], MP[0], MP[1], MP[1], MP[2], MP[2], MP[3], MP[3]};
    const U8x16 R = Lanes(DV, CV, A, Lerp);
    return ColourBytesOf(R) | TopBytesOf(DV);
  });
}
