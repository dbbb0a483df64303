#pragma once

// The vector row kernels, written once for any vector width in bytes (GCC and Clang vector
// extensions). Each width is instantiated by exactly one source file, compiled for the
// instruction set that width needs, so no function of one width reaches code built for
// another; for the same reason nothing here calls a library template that other files
// instantiate too.
//
// Sums and differences work on the bytes directly; products split the bytes into even and
// odd ones, each held in the low half of a 16-bit lane so that the product of two bytes fits,
// and join the lane results again. Byte 3 of every pixel is kept by giving it a source byte
// that leaves it as it is (0 for sums, 255 for products), or by putting it back. The helpers
// are forced inline: a call per vector would cost more than the work.

#include <bit>
#include <cstdint>
#include <cstring>

#include "PixelKernels.h"

// A vector of Bytes bytes of T (GCC keeps a dependent vector size only on a typedef like this).
template <class T, int Bytes>
struct TVectorOf {
  typedef T Type __attribute__((vector_size(Bytes)));
};

template <int Bytes>
struct TVectorKernels {
  using U8 = typename TVectorOf<std::uint8_t, Bytes>::Type;
  using U16 = typename TVectorOf<std::uint16_t, Bytes>::Type;
  using U32 = typename TVectorOf<std::uint32_t, Bytes>::Type;

  static constexpr int PixelsPerVector = Bytes / 4;
  static constexpr std::uint32_t TopByte = 0xFF000000u;

  [[gnu::always_inline]] static U8 Min(U8 A, U8 B) { return A < B ? A : B; }

  [[gnu::always_inline]] static U8 ColourBytesOf(U8 V) {
    return std::bit_cast<U8>(std::bit_cast<U32>(V) & ~TopByte);
  }

  [[gnu::always_inline]] static U8 TopBytesOf(U8 V) {
    return std::bit_cast<U8>(std::bit_cast<U32>(V) & TopByte);
  }

  [[gnu::always_inline]] static U8 WithTopBytes255(U8 V) {
    return std::bit_cast<U8>(std::bit_cast<U32>(V) | TopByte);
  }

  // t div 255 for every 16-bit t (products of two bytes, and 2 x 255 x 127). Written as the
  // division itself: the compiler turns a vector division by a constant into a high-half
  // multiply and a shift, two instructions against the four of the add-and-shift form.
  [[gnu::always_inline]] static U16 Div255(U16 T) { return T / 255; }

  // (a x v) div 255
  [[gnu::always_inline]] static U16 Mul(U16 A, U16 V) { return Div255(A * V); }

  // (d + LerpTable[a][((v shr 1) - (d shr 1)) mod 256]) mod 256: the table entry is the
  // quotient 2 a s / 255 truncated toward zero, taken here as sign times (2 a |s|) div 255
  [[gnu::always_inline]] static U16 Lerp(U16 D, U16 V, U16 A) {
    const U16 S = (V >> 1) - (D >> 1);
    const U16 Neg = 0 - (S >> 15);
    const U16 Q = Div255(A * (((S ^ Neg) - Neg) << 1));
    return (D + ((Q ^ Neg) - Neg)) & 0xFF;
  }

  // Op(d, s, a) on every byte pair through 16-bit lanes; Op gives a byte value in every lane.
  template <class LaneOp>
  [[gnu::always_inline]] static U8 Lanes(U8 D, U8 S, U16 A, LaneOp Op) {
    const auto DW = std::bit_cast<U16>(D);
    const auto SW = std::bit_cast<U16>(S);
    const U16 Even = Op(DW & 0xFF, SW & 0xFF, A);
    const U16 Odd = Op(DW >> 8, SW >> 8, A);
    return std::bit_cast<U8>(Even | (Odd << 8));
  }

  // Mul(a, s) of every byte
  [[gnu::always_inline]] static U8 MulBytes(U16 A, U8 S) {
    return Lanes(S, S, A, [](U16, U16 SV, U16 AV) { return Mul(AV, SV); });
  }

  template <class T>
  [[gnu::always_inline]] static U8 Load(const T* P) {
    U8 V;
    std::memcpy(&V, P, sizeof V);
    return V;
  }

  // D := Group(D, S) for every vector of pixels; a last short group goes through padded
  // copies.
  template <class SrcT, class GroupFn>
  [[gnu::always_inline]] static void ForEachGroup(std::uint32_t* __restrict D,
                                                  const SrcT* __restrict S, int N,
                                                  GroupFn Group) {
    int I = 0;
    for (; I + PixelsPerVector <= N; I += PixelsPerVector) {
      const U8 R = Group(Load(D + I), S + I);
      std::memcpy(D + I, &R, sizeof R);
    }
    if (I == N) return;
    const auto Rest = static_cast<std::size_t>(N - I);
    std::uint32_t DT[PixelsPerVector] = {};
    SrcT ST[PixelsPerVector] = {};
    std::memcpy(DT, D + I, Rest * sizeof *D);
    std::memcpy(ST, S + I, Rest * sizeof *S);
    const U8 R = Group(Load(DT), ST);
    std::memcpy(D + I, &R, Rest * sizeof *D);
  }

  // Full(d, s) at opacity 255, else Partial(d, s, a) with the opacity in every lane.
  template <class FullOp, class PartialOp>
  [[gnu::always_inline]] static void TransferRow(std::uint32_t* __restrict D,
                                                 const std::uint32_t* __restrict S, int N,
                                                 std::uint8_t Alpha, FullOp Full,
                                                 PartialOp Partial) {
    if (Alpha == 255) {
      ForEachGroup(D, S, N, [Full](U8 DV, const std::uint32_t* SP) { return Full(DV, Load(SP)); });
      return;
    }
    const U16 A = U16{} + Alpha;
    ForEachGroup(D, S, N, [A, Partial](U8 DV, const std::uint32_t* SP) {
      return Partial(DV, Load(SP), A);
    });
  }

  // d := Sat(d + s) at 255, else Sat(d + Mul(a, s)); Sat(d + m) = d + min(m, 255 - d)
  static void AddRow(std::uint32_t* __restrict D, const std::uint32_t* __restrict S, int N,
                     std::uint8_t Alpha) {
    TransferRow(
        D, S, N, Alpha, [](U8 DV, U8 SV) { return DV + Min(ColourBytesOf(SV), ~DV); },
        [](U8 DV, U8 SV, U16 A) { return DV + Min(MulBytes(A, ColourBytesOf(SV)), ~DV); });
  }

  // d := Sat(d - s) at 255, else Sat(d - Mul(a, s)); Sat(d - m) = d - min(d, m)
  static void SubtractRow(std::uint32_t* __restrict D, const std::uint32_t* __restrict S, int N,
                          std::uint8_t Alpha) {
    TransferRow(
        D, S, N, Alpha, [](U8 DV, U8 SV) { return DV - Min(DV, ColourBytesOf(SV)); },
        [](U8 DV, U8 SV, U16 A) { return DV - Min(DV, MulBytes(A, ColourBytesOf(SV))); });
  }

  // d := Mul(d, s) at 255, else Mul(d, Fade(a, s)) with Fade(a, s) = 255 - Mul(a, 255 - s)
  static void MultiplyRow(std::uint32_t* __restrict D, const std::uint32_t* __restrict S, int N,
                          std::uint8_t Alpha) {
    TransferRow(
        D, S, N, Alpha,
        [](U8 DV, U8 SV) {
          return Lanes(DV, WithTopBytes255(SV), U16{},
                       [](U16 DL, U16 SL, U16) { return Mul(DL, SL); });
        },
        [](U8 DV, U8 SV, U16 A) {
          return Lanes(DV, WithTopBytes255(SV), A, [](U16 DL, U16 SL, U16 AL) {
            return Mul(DL, 255 - Mul(AL, 255 - SL));
          });
        });
  }

  // d := Lerp(d, c, m) on bytes 0..2; m = 0 gives d itself
  static void PaintThroughMaskRow(std::uint32_t* __restrict D, const std::uint8_t* __restrict M,
                                  int N, std::uint32_t C) {
    const auto CV = std::bit_cast<U8>(U32{} + C);
    ForEachGroup(D, M, N, [CV](U8 DV, const std::uint8_t* MP) {
      // Each pixel's mask byte in both 16-bit lanes of its pixel
      typename TVectorOf<std::uint8_t, PixelsPerVector>::Type MV;
      std::memcpy(&MV, MP, sizeof MV);
      const U16 A = std::bit_cast<U16>(__builtin_convertvector(MV, U32) * 0x00010001u);
      const U8 R = Lanes(DV, CV, A, Lerp);
      return ColourBytesOf(R) | TopBytesOf(DV);
    });
  }

  static constexpr TRowKernels Kernels{AddRow, SubtractRow, MultiplyRow, PaintThroughMaskRow};
};
