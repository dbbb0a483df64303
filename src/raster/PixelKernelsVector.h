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

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "PixelKernels.h"
#include "TrueCnvs.h"

// The division of the masked blur: q div d for the divisors d = 8 + w (9 .. 38, and 39 and 40
// where m <= 1 copies instead) and every q up to 255 d is (q x Reciprocal(d)) shr Shift. The
// reciprocal rounds 2^Shift / d up by e < d, so the quotient is exact while q e < 2^Shift;
// q e < 255 x 40 x 40 < 2^19, and q x Reciprocal(d) < 2^32 (both checked in full below). The
// vector form rounds the float quotient 2^Shift / d up, which gives the same reciprocals:
// 2^Shift / d lies at least 1/40 from any other whole number, far more than a float's error.
struct TBlurDivisor {
  static constexpr int Shift = 19;
  static constexpr float Numerator = 1 << Shift;
  static constexpr std::uint32_t Reciprocal(std::uint32_t D) { return ((1u << Shift) + D - 1) / D; }
  static constexpr std::uint32_t FloatReciprocal(std::uint32_t D) {
    const auto T = static_cast<std::uint32_t>(Numerator / static_cast<float>(D));
    return T * D < (1u << Shift) ? T + 1 : T;
  }
  static constexpr bool Exact() {
    for (std::uint32_t D = 9; D <= 40; ++D) {
      if (FloatReciprocal(D) != Reciprocal(D) || Reciprocal(D) > 0xFFFF) return false;
      for (std::uint32_t Q = 0; Q <= 255 * D; ++Q)
        if ((Q * Reciprocal(D)) >> Shift != Q / D) return false;
    }
    return true;
  }
};
static_assert(TBlurDivisor::Exact());

// The quotient of a disc pixel's coverage by Step^2 (the samples of a pixel): v div Step^2 is
// (v x Reciprocal) shr Shift for every v the disc kernels divide, A x n x f shr 8 and A x n
// with A <= 256, n <= Step^2 and f <= 255 (checked in full below); v x Reciprocal < 2^31.
template <int Step>
struct TStepSquareDivisor {
  static constexpr int Shift = 18;
  static constexpr std::int32_t Reciprocal = ((1 << Shift) + Step * Step - 1) / (Step * Step);
  static constexpr std::int32_t Largest = 256 * Step * Step;
  static constexpr bool Exact() {
    for (std::int64_t V = 0; V <= Largest; ++V)
      if ((V * Reciprocal) >> Shift != V / (Step * Step) || V * Reciprocal >= (1ll << 31))
        return false;
    return true;
  }
};
static_assert(TStepSquareDivisor<4>::Exact() && TStepSquareDivisor<5>::Exact());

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
  using I32 = typename TVectorOf<std::int32_t, Bytes>::Type;

  static constexpr int PixelsPerVector = Bytes / 4;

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

  // D := Group(D, S) for every vector of pixels, D apart from S.
  template <class SrcT, class GroupFn>
  [[gnu::always_inline]] static void ForEachGroup(std::uint32_t* __restrict D,
                                                  const SrcT* __restrict S, int N,
                                                  GroupFn Group) {
    if (N < PixelsPerVector) {
      ShortGroup(D, S, N, Group);
      return;
    }
    // The last group may overlap the one before it: worked out from the pixels as they were,
    // it is stored last.
    const U8 Last = Group(Load(D + N - PixelsPerVector), S + N - PixelsPerVector);
    for (int I = 0; I < N - PixelsPerVector; I += PixelsPerVector) {
      const U8 R = Group(Load(D + I), S + I);
      std::memcpy(D + I, &R, sizeof R);
    }
    std::memcpy(D + N - PixelsPerVector, &Last, sizeof Last);
  }

  // A row shorter than a vector, through padded copies.
  template <class SrcT, class GroupFn>
  [[gnu::always_inline]] static void ShortGroup(std::uint32_t* __restrict D,
                                                const SrcT* __restrict S, int N, GroupFn Group) {
    std::uint32_t DT[PixelsPerVector] = {};
    SrcT ST[PixelsPerVector] = {};
    for (int I = 0; I < N; ++I) {
      DT[I] = D[I];
      ST[I] = S[I];
    }
    const U8 R = Group(Load(DT), ST);
    std::memcpy(DT, &R, sizeof R);
    for (int I = 0; I < N; ++I) D[I] = DT[I];
  }

  // The transfer rules, each as Full(d, s) at opacity 255 and Partial(d, s, a) with the
  // opacity in every lane.

  // d := Sat(d + s) at 255, else Sat(d + Mul(a, s)); Sat(d + m) = d + min(m, 255 - d)
  struct TAdd {
    [[gnu::always_inline]] static U8 Full(U8 DV, U8 SV) { return DV + Min(ColourBytesOf(SV), ~DV); }
    [[gnu::always_inline]] static U8 Partial(U8 DV, U8 SV, U16 A) {
      return DV + Min(MulBytes(A, ColourBytesOf(SV)), ~DV);
    }
  };

  // d := Sat(d - s) at 255, else Sat(d - Mul(a, s)); Sat(d - m) = d - min(d, m)
  struct TSubtract {
    [[gnu::always_inline]] static U8 Full(U8 DV, U8 SV) { return DV - Min(DV, ColourBytesOf(SV)); }
    [[gnu::always_inline]] static U8 Partial(U8 DV, U8 SV, U16 A) {
      return DV - Min(DV, MulBytes(A, ColourBytesOf(SV)));
    }
  };

  // d := Mul(d, s) at 255, else Mul(d, Fade(a, s)) with Fade(a, s) = 255 - Mul(a, 255 - s)
  struct TMultiply {
    [[gnu::always_inline]] static U8 Full(U8 DV, U8 SV) {
      return Lanes(DV, WithTopBytes255(SV), U16{}, [](U16 DL, U16 SL, U16) { return Mul(DL, SL); });
    }
    [[gnu::always_inline]] static U8 Partial(U8 DV, U8 SV, U16 A) {
      return Lanes(DV, WithTopBytes255(SV), A,
                   [](U16 DL, U16 SL, U16 AL) { return Mul(DL, 255 - Mul(AL, 255 - SL)); });
    }
  };

  // Rule's transfer of the row parts Part(0) .. Part(Rows - 1), each a {D, S, N} (none when
  // N <= 0). One call for many parts lets the loads of the next part start while one is
  // worked out, and takes the opacity's branch once.
  template <class Rule, class PartFn>
  [[gnu::always_inline]] static void TransferParts(int Rows, std::uint8_t Alpha, PartFn Part) {
    const auto EachPart = [&](auto Group) __attribute__((always_inline)) {
      for (int K = 0; K < Rows; ++K) {
        const auto [D, S, N] = Part(K);
        if (N > 0) ForEachGroup(D, S, N, Group);
      }
    };
    if (Alpha == 255) {
      EachPart([](U8 DV, const std::uint32_t* SP) { return Rule::Full(DV, Load(SP)); });
      return;
    }
    const U16 A = U16{} + Alpha;
    EachPart([A](U8 DV, const std::uint32_t* SP) { return Rule::Partial(DV, Load(SP), A); });
  }

  struct TRowPart {
    std::uint32_t* D;
    const std::uint32_t* S;
    int N;
  };

  template <class Rule>
  static void TransferRow(std::uint32_t* __restrict D, const std::uint32_t* __restrict S, int N,
                          std::uint8_t Alpha) {
    TransferParts<Rule>(1, Alpha, [=](int) { return TRowPart{D, S, N}; });
  }

  template <class Rule>
  static void TransferRows(std::uint32_t* __restrict D, const std::uint32_t* __restrict S,
                           const TRowParts& P, std::uint8_t Alpha) {
    TransferParts<Rule>(P.Rows, Alpha, [=](int K) {
      const int B = P.Begin[K], Offset = K * P.Stride + B;
      return TRowPart{D + Offset, S + Offset, P.End[K] - B};
    });
  }

  // The bytes P[0 .. PixelsPerVector - 1], one in each 32-bit lane: a load and a widening
  // where the processor has them (the compiler pieces the portable form together byte by
  // byte).
  [[gnu::always_inline]] static U32 LoadPixelBytes(const std::uint8_t* P) {
#if defined(__AVX2__)
    if constexpr (Bytes == 32) {
      const __m128i V = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(P));
      return std::bit_cast<U32>(_mm256_cvtepu8_epi32(V));
    }
#endif
#if defined(__SSE2__)
    if constexpr (Bytes == 16) {
      std::int32_t Q;
      std::memcpy(&Q, P, sizeof Q);
      const __m128i Zero = _mm_setzero_si128();
      return std::bit_cast<U32>(
          _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(Q), Zero), Zero));
    }
#endif
    typename TVectorOf<std::uint8_t, PixelsPerVector>::Type V;
    std::memcpy(&V, P, sizeof V);
    return __builtin_convertvector(V, U32);
  }

  // Lerp(d, c, m) on bytes 0..2, byte 3 kept; m in the 32-bit lane of its pixel
  [[gnu::always_inline]] static U8 LerpThroughMask(U8 DV, U8 CV, U32 MV) {
    // Each pixel's mask byte in both 16-bit lanes of its pixel
    const U16 A = std::bit_cast<U16>(MV * 0x00010001u);
    const U8 R = Lanes(DV, CV, A, Lerp);
    return ColourBytesOf(R) | TopBytesOf(DV);
  }

  // d := Lerp(d, c, m) on bytes 0..2; m = 0 gives d itself
  static void PaintThroughMaskRow(std::uint32_t* __restrict D, const std::uint8_t* __restrict M,
                                  int N, std::uint32_t C) {
    const auto CV = std::bit_cast<U8>(U32{} + C);
    ForEachGroup(D, M, N, [CV](U8 DV, const std::uint8_t* MP) {
      return LerpThroughMask(DV, CV, LoadPixelBytes(MP));
    });
  }

  // d := c at m = 255, else Lerp(d, c, m) on bytes 0..2
  [[gnu::always_inline]] static U8 BlendGroup(U8 DV, const std::uint32_t* C,
                                              const std::uint8_t* M) {
    const U8 CV = Load(C);
    const U32 MV = LoadPixelBytes(M);
    const auto Whole = std::bit_cast<U32>(MV == 255);
    return std::bit_cast<U8>((std::bit_cast<U32>(LerpThroughMask(DV, CV, MV)) & ~Whole) |
                             (std::bit_cast<U32>(CV) & Whole));
  }

  static void BlendRow(std::uint32_t* __restrict D, const std::uint32_t* __restrict C,
                       const std::uint8_t* __restrict M, int N) {
    if (N < PixelsPerVector) {
      // Padded copies of a row shorter than a vector
      std::uint32_t DT[PixelsPerVector] = {}, CT[PixelsPerVector] = {};
      std::uint8_t MT[PixelsPerVector] = {};
      for (int I = 0; I < N; ++I) {
        DT[I] = D[I];
        CT[I] = C[I];
        MT[I] = M[I];
      }
      const U8 R = BlendGroup(Load(DT), CT, MT);
      std::memcpy(DT, &R, sizeof R);
      for (int I = 0; I < N; ++I) D[I] = DT[I];
      return;
    }
    // The last group may overlap the one before it: worked out from the pixels as they were,
    // it is stored last.
    const int LastI = N - PixelsPerVector;
    const U8 Last = BlendGroup(Load(D + LastI), C + LastI, M + LastI);
    for (int I = 0; I < LastI; I += PixelsPerVector) {
      const U8 R = BlendGroup(Load(D + I), C + I, M + I);
      std::memcpy(D + I, &R, sizeof R);
    }
    std::memcpy(D + LastI, &Last, sizeof Last);
  }

  // Byte 0 of each 32-bit lane of V to Out[0 .. PixelsPerVector - 1]
  [[gnu::always_inline]] static void StoreLowBytes(I32 V, std::uint8_t* Out) {
    const auto B = std::bit_cast<U8>(V);
    if constexpr (Bytes == 16) {
      const auto L = __builtin_shufflevector(B, B, 0, 4, 8, 12);
      std::memcpy(Out, &L, sizeof L);
    } else {
      static_assert(Bytes == 32);
      const auto L = __builtin_shufflevector(B, B, 0, 4, 8, 12, 16, 20, 24, 28);
      std::memcpy(Out, &L, sizeof L);
    }
  }

  // 0, 1, .. PixelsPerVector - 1
  [[gnu::always_inline]] static I32 LaneIndices() {
    I32 Lane;
    for (int K = 0; K < PixelsPerVector; ++K) Lane[K] = K;
    return Lane;
  }

  // The falloff 255 - D2 x 255 div RR for 0 <= D2 < RR < 2^24, Scale = 255 / RR: the quotient
  // through the float product D2 x Scale (D2 < 2^24 is exact as a float, and the product errs
  // by less than 255 x 2^-23, so it truncates to the quotient or one either side of it), set
  // right by the remainder in 32 bits (255 RR < 2^32).
  [[gnu::always_inline]] static I32 Falloff(I32 D2, float Scale, std::int32_t RR) {
    using F32 = typename TVectorOf<float, Bytes>::Type;
    const I32 Q = __builtin_convertvector(__builtin_convertvector(D2, F32) * Scale, I32);
    const auto Rest = std::bit_cast<I32>(std::bit_cast<U32>(D2) * 255u -
                                         std::bit_cast<U32>(Q) * static_cast<std::uint32_t>(RR));
    // Each comparison gives -1 where it holds
    return 255 - (Q - (Rest >= RR) + (Rest < 0));
  }

  // The samples of each pixel of a group inside the disc, a sample row at a time: the overlap
  // of the pixel's offsets DX .. DX + Step - 1 with -Reach .. Reach.
  template <int Step>
  [[gnu::always_inline]] static I32 SamplesInside(const TDiscCoverageRow& R, I32 DX) {
    I32 N = {};
#pragma GCC unroll 5
    for (int K = 0; K < Step; ++K) {
      const I32 Reach = I32{} + R.Reach[K], Last = DX + (Step - 1);
      const I32 Count = (Last < Reach ? Last : Reach) - (DX > -Reach ? DX : -Reach) + 1;
      N += Count & (Count > 0);
    }
    return N;
  }

  // The coverage of one group of disc pixels from I on (TDiscCoverageRow). A group wholly in
  // the interior has every sample inside, so its coverage is A, or (A x f) shr 8; elsewhere the
  // quotient by Step^2 goes through its reciprocal (TStepSquareDivisor).
  template <int Step, bool IsSoft>
  [[gnu::always_inline]] static void DiscGroup(const TDiscCoverageRow& R, float Scale, int I,
                                               std::uint8_t* Out) {
    const I32 DX = R.DX0 + Step * (I + LaneIndices());
    const bool Interior = I >= R.InteriorFirst && I + PixelsPerVector - 1 <= R.InteriorLast;
    I32 V;
    if constexpr (IsSoft) {
      const I32 D2 = DX * DX + R.DY2;
      if (Interior) {
        StoreLowBytes((R.A * Falloff(D2, Scale, R.RR)) >> 8, Out);
        return;
      }
      // All bits set where the corner lies inside; the falloff is worked out there only
      const I32 Inside = D2 < R.RR;
      V = (R.A * SamplesInside<Step>(R, DX) * (Falloff(D2 & Inside, Scale, R.RR) & Inside)) >> 8;
    } else {
      if (Interior) {
        StoreLowBytes(I32{} + R.A, Out);
        return;
      }
      V = R.A * SamplesInside<Step>(R, DX);
    }
    using Divisor = TStepSquareDivisor<Step>;
    StoreLowBytes((V * Divisor::Reciprocal) >> Divisor::Shift, Out);
  }

  // Out does not take part in the result, so the last group may overlap the one before it.
  template <int Step, bool IsSoft>
  static void DiscRowOf(std::uint8_t* __restrict Out, const TDiscCoverageRow& R, int N) {
    const float Scale = IsSoft ? 255.0f / static_cast<float>(R.RR) : 0.0f;
    if (N < PixelsPerVector) {
      std::uint8_t T[PixelsPerVector];
      DiscGroup<Step, IsSoft>(R, Scale, 0, T);
      for (int I = 0; I < N; ++I) Out[I] = T[I];
      return;
    }
    for (int I = 0;; I += PixelsPerVector) {
      if (I > N - PixelsPerVector) I = N - PixelsPerVector;
      DiscGroup<Step, IsSoft>(R, Scale, I, Out + I);
      if (I == N - PixelsPerVector) return;
    }
  }

  template <bool IsSoft>
  static void DiscRow(std::uint8_t* __restrict Out, const TDiscCoverageRow& R, int N) {
    if (R.Step == 4)
      DiscRowOf<4, IsSoft>(Out, R, N);
    else
      DiscRowOf<5, IsSoft>(Out, R, N);
  }

  // The nine pixels around each pixel of a group, summed byte by byte: bytes 0 and 2 of each
  // pixel in the 16-bit lanes of Even, bytes 1 and 3 in those of Odd.
  [[gnu::always_inline]] static void AddThree(const std::uint32_t* Row, U16& Even, U16& Odd) {
    const auto L = std::bit_cast<U16>(Load(Row - 1));
    const auto C = std::bit_cast<U16>(Load(Row));
    const auto R = std::bit_cast<U16>(Load(Row + 1));
    Even += (L & 0xFF) + (C & 0xFF) + (R & 0xFF);
    Odd += (L >> 8) + (C >> 8) + (R >> 8);
  }

  // The high halves of the 16-bit lane products, (a x b) shr 16: one instruction where the
  // processor has it (the compiler does not find it in the portable form).
  [[gnu::always_inline]] static U16 MulHigh(U16 A, U16 B) {
#if defined(__AVX2__)
    if constexpr (Bytes == 32)
      return std::bit_cast<U16>(
          _mm256_mulhi_epu16(std::bit_cast<__m256i>(A), std::bit_cast<__m256i>(B)));
#endif
#if defined(__SSE2__)
    if constexpr (Bytes == 16)
      return std::bit_cast<U16>(
          _mm_mulhi_epu16(std::bit_cast<__m128i>(A), std::bit_cast<__m128i>(B)));
#endif
    using U32Wide = typename TVectorOf<std::uint32_t, 2 * Bytes>::Type;
    const U32Wide P = __builtin_convertvector(A, U32Wide) * __builtin_convertvector(B, U32Wide);
    return __builtin_convertvector(P >> 16, U16);
  }

  // (n x r) shr Shift in each 16-bit lane, where the products fit 32 bits (see TBlurDivisor)
  [[gnu::always_inline]] static U16 DivideLanes(U16 N, U16 R) {
    return MulHigh(N, R) >> (TBlurDivisor::Shift - 16);
  }

  // The reciprocal of the divisor D of each pixel (in its 32-bit lane), in both 16-bit lanes
  // of the pixel: the float quotient 2^Shift / d rounded up (exact, see TBlurDivisor).
  [[gnu::always_inline]] static U16 BlurReciprocals(I32 D) {
    using F32 = typename TVectorOf<float, Bytes>::Type;
    const I32 T =
        __builtin_convertvector(TBlurDivisor::Numerator / __builtin_convertvector(D, F32), I32);
    // The comparison gives -1 where the truncated quotient falls short
    const auto R = std::bit_cast<U32>(T - (T * D < (1 << TBlurDivisor::Shift)));
    return std::bit_cast<U16>(R * 0x00010001u);
  }

  // One group of pixels: m <= 1 the centre, else (w x centre + the eight neighbours) div (8 + w)
  [[gnu::always_inline]] static U8 MaskedBlurGroup(const TBlurRows& S, const std::uint8_t* M,
                                                   int I) {
    const auto MV = std::bit_cast<I32>(LoadPixelBytes(M + I));
    const I32 Capped = MV < 31 ? MV : 31;
    const U16 R = BlurReciprocals(40 - Capped);
    // The extra centre weight w - 1 = 31 - min(m, 31) in both 16-bit lanes of its pixel
    const U16 W = std::bit_cast<U16>((31 - Capped) * 0x00010001);
    const auto Mid = std::bit_cast<U16>(Load(S.Mid + I));
    U16 Even = W * (Mid & 0xFF), Odd = W * (Mid >> 8);
    AddThree(S.Above + I, Even, Odd);
    AddThree(S.Mid + I, Even, Odd);
    AddThree(S.Below + I, Even, Odd);
    const auto Blurred =
        std::bit_cast<U32>(DivideLanes(Even, R) | DivideLanes(Odd, R) << 8) | TopByte;
    // All bits set in the pixels that are copied
    const auto Copy = std::bit_cast<U32>(MV <= 1);
    return std::bit_cast<U8>((std::bit_cast<U32>(Load(S.Centre + I)) & Copy) | (Blurred & ~Copy));
  }

  // D does not take part in the result, so the last group may overlap the one before it.
  static void MaskedBlurRow(std::uint32_t* __restrict D, const TBlurRows& S,
                            const std::uint8_t* __restrict M, int N) {
    if (N < PixelsPerVector) {
      MaskedBlurShortRow(D, S, M, N);
      return;
    }
    for (int I = 0;; I += PixelsPerVector) {
      if (I > N - PixelsPerVector) I = N - PixelsPerVector;
      const U8 R = MaskedBlurGroup(S, M, I);
      std::memcpy(D + I, &R, sizeof R);
      if (I == N - PixelsPerVector) return;
    }
  }

  // A row shorter than a vector, through padded copies of its sources.
  static void MaskedBlurShortRow(std::uint32_t* __restrict D, const TBlurRows& S,
                                 const std::uint8_t* __restrict M, int N) {
    std::uint32_t Rows[3][PixelsPerVector + 2] = {}, Centre[PixelsPerVector] = {};
    std::uint8_t MT[PixelsPerVector] = {};
    for (int I = -1; I <= N; ++I) {
      Rows[0][I + 1] = S.Above[I];
      Rows[1][I + 1] = S.Mid[I];
      Rows[2][I + 1] = S.Below[I];
    }
    for (int I = 0; I < N; ++I) {
      Centre[I] = S.Centre[I];
      MT[I] = M[I];
    }
    const U8 R = MaskedBlurGroup({Rows[0] + 1, Rows[1] + 1, Rows[2] + 1, Centre}, MT, 0);
    std::uint32_t DT[PixelsPerVector];
    std::memcpy(DT, &R, sizeof R);
    for (int I = 0; I < N; ++I) D[I] = DT[I];
  }

  static constexpr TRowKernels Kernels{TransferRow<TAdd>,       TransferRow<TSubtract>,
                                       TransferRow<TMultiply>,  PaintThroughMaskRow,
                                       BlendRow,                DiscRow<false>,
                                       DiscRow<true>,           MaskedBlurRow,
                                       TransferRows<TAdd>,      TransferRows<TSubtract>,
                                       TransferRows<TMultiply>};
};
