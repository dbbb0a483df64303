#include "PixelKernels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Channel.h"
#include "PixelKernelsFast.h"
#include "TrueCnvs.h"

namespace {

// Applies Op(d, s) to bytes 0..2 of every pixel, byte by byte in memory order.
template <class ByteOp>
void ReferenceRow(std::uint32_t* D, const std::uint32_t* S, int N, ByteOp Op) {
  auto* DB = reinterpret_cast<std::uint8_t*>(D);
  const auto* SB = reinterpret_cast<const std::uint8_t*>(S);
  for (int I = 0; I < 4 * N; I += 4) {
    for (int K = 0; K < 3; ++K) DB[I + K] = Op(DB[I + K], SB[I + K]);
  }
}

std::uint8_t Sat(int V) { return static_cast<std::uint8_t>(std::clamp(V, 0, 255)); }

// d := Sat(d + s) at opacity 255, else Sat(d + MulTable[Alpha][s])
void AddRowReference(std::uint32_t* D, const std::uint32_t* S, int N, std::uint8_t Alpha) {
  ReferenceRow(D, S, N, [Alpha](std::uint8_t DV, std::uint8_t SV) {
    return Sat(DV + (Alpha == 255 ? SV : MulTable[Alpha][SV]));
  });
}

// d := Sat(d - s) at opacity 255, else Sat(d - MulTable[Alpha][s])
void SubtractRowReference(std::uint32_t* D, const std::uint32_t* S, int N, std::uint8_t Alpha) {
  ReferenceRow(D, S, N, [Alpha](std::uint8_t DV, std::uint8_t SV) {
    return Sat(DV - (Alpha == 255 ? SV : MulTable[Alpha][SV]));
  });
}

// d := MulTable[d][s] at opacity 255, else MulTable[d][FadeTable[Alpha][s]]
void MultiplyRowReference(std::uint32_t* D, const std::uint32_t* S, int N, std::uint8_t Alpha) {
  ReferenceRow(D, S, N, [Alpha](std::uint8_t DV, std::uint8_t SV) {
    return MulTable[DV][Alpha == 255 ? SV : FadeTable[Alpha][SV]];
  });
}

// m = 0 keeps the pixel; otherwise d := LerpByte(d, c, m) on bytes 0..2
void PaintThroughMaskRowReference(std::uint32_t* D, const std::uint8_t* M, int N,
                                  std::uint32_t C) {
  auto* DB = reinterpret_cast<std::uint8_t*>(D);
  for (int I = 0; I < N; ++I) {
    if (M[I] == 0) continue;
    for (int K = 0; K < 3; ++K) {
      DB[4 * I + K] = LerpByte(DB[4 * I + K], static_cast<std::uint8_t>(C >> (8 * K)), M[I]);
    }
  }
}

// m = 255 stores c whole; otherwise d := LerpByte(d, c, m) on bytes 0..2
void BlendRowReference(std::uint32_t* D, const std::uint32_t* C, const std::uint8_t* M, int N) {
  for (int I = 0; I < N; ++I) D[I] = BlendedPixel(D[I], C[I], M[I]);
}

// n = the samples of the pixel inside, counted one by one; (A x n) div Step^2, or for a soft
// disc ((A x n x f) shr 8) div Step^2 with f the falloff at the pixel's corner, 0 outside
template <bool IsSoft>
void DiscRowReference(std::uint8_t* Out, const TDiscCoverageRow& Row, int N) {
  const std::int64_t Samples = std::int64_t{Row.Step} * Row.Step;
  for (int I = 0; I < N; ++I) {
    const std::int64_t DX = Row.DX0 + std::int64_t{I} * Row.Step;
    std::int64_t Inside = 0;
    for (int K = 0; K < Row.Step; ++K)
      for (int J = 0; J < Row.Step; ++J) Inside += std::abs(DX + J) <= Row.Reach[K];
    std::int64_t V = Row.A * Inside;
    if (IsSoft) {
      const std::int64_t D2 = DX * DX + Row.DY2;
      V = D2 < Row.RR ? (V * (255 - D2 * 255 / Row.RR)) >> 8 : 0;
    }
    Out[I] = static_cast<std::uint8_t>(V / Samples);
  }
}

// m <= 1 copies the centre; otherwise (w x centre + the eight neighbours) div (8 + w) per
// colour byte, w = 32 - min(m, 31), byte 3 = 255
void MaskedBlurRowReference(std::uint32_t* D, const TBlurRows& S, const std::uint8_t* M, int N) {
  for (int I = 0; I < N; ++I) {
    if (M[I] <= 1) {
      D[I] = S.Centre[I];
      continue;
    }
    const int W = 32 - std::min<int>(M[I], 31);
    std::uint32_t V = TopByte;
    for (int K = 0; K < 24; K += 8) {
      int Sum = (W - 1) * static_cast<int>(S.Mid[I] >> K & 0xFF);
      for (const std::uint32_t* Row : {S.Above, S.Mid, S.Below})
        for (int J = -1; J <= 1; ++J) Sum += static_cast<int>(Row[I + J] >> K & 0xFF);
      V |= static_cast<std::uint32_t>(Sum / (8 + W)) << K;
    }
    D[I] = V;
  }
}

// Row(part) for each part of P.
template <TTransferRowKernel Row>
void RowsReference(std::uint32_t* D, const std::uint32_t* S, const TRowParts& P,
                   std::uint8_t Alpha) {
  for (int K = 0; K < P.Rows; ++K) {
    const int Offset = K * P.Stride + P.Begin[K];
    if (P.End[K] > P.Begin[K]) Row(D + Offset, S + Offset, P.End[K] - P.Begin[K], Alpha);
  }
}

constexpr TRowKernels ReferenceKernels{AddRowReference,        SubtractRowReference,
                                       MultiplyRowReference,   PaintThroughMaskRowReference,
                                       BlendRowReference,      DiscRowReference<false>,
                                       DiscRowReference<true>, MaskedBlurRowReference,
                                       RowsReference<AddRowReference>,
                                       RowsReference<SubtractRowReference>,
                                       RowsReference<MultiplyRowReference>};
// Wide where the processor runs it, so that a program asking for it anywhere stays sound.
TKernelPath WidestFastPath() {
  static const bool WideRuns = WideKernelsRun();
  return WideRuns ? TKernelPath::Wide : TKernelPath::Fast;
}

bool EnvironmentSays(const char* Name) {
  const char* V = std::getenv(Name);
  return V != nullptr && std::strcmp(V, "1") == 0;
}

TKernelPath ActivePath =
    EnvironmentSays("TESSERA_REFERENCE_KERNELS") ? TKernelPath::Reference : WidestFastPath();
TBoxSumMethod ActiveSums =
    EnvironmentSays("TESSERA_DIRECT_BOX_SUMS") ? TBoxSumMethod::Direct : TBoxSumMethod::Sliding;

}  // namespace

const TRowKernels& RowKernels(TKernelPath P) {
  if (P == TKernelPath::Reference) return ReferenceKernels;
  return P == TKernelPath::Wide && WidestFastPath() == TKernelPath::Wide ? WideKernels
                                                                         : FastKernels;
}

TKernelPath ActiveKernelPath() { return ActivePath; }

void SetActiveKernelPath(TKernelPath P) { ActivePath = P; }

TBoxSumMethod ActiveBoxSums() { return ActiveSums; }

void SetActiveBoxSums(TBoxSumMethod S) { ActiveSums = S; }
