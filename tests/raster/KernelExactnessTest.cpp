#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "BitmapTestSupport.h"
#include "raster/Block.h"
#include "raster/Channel.h"
#include "raster/PixelKernels.h"
#include "raster/PixelKernelsFast.h"
#include "raster/TrueCnvs.h"
#include "support/PixelCompare.h"

// The vector kernels, of both widths, against the rules over every byte input and against
// the reference kernels on whole bitmaps.

namespace {

constexpr TKernelPath VectorPaths[] = {TKernelPath::Fast, TKernelPath::Wide};
constexpr TKernelPath AllPaths[] = {TKernelPath::Reference, TKernelPath::Fast, TKernelPath::Wide};

const char* NameOf(TKernelPath P) {
  return P == TKernelPath::Reference ? "reference" : P == TKernelPath::Fast ? "fast" : "wide";
}

std::uint8_t Sat(int V) { return static_cast<std::uint8_t>(std::clamp(V, 0, 255)); }

struct TTransferRule {
  const char* Name;
  TBlendRule Rule;
  TTransferRowKernel TRowKernels::*Kernel;
  TTransferRowsKernel TRowKernels::*RowsKernel;
  std::uint8_t (*Byte)(std::uint8_t D, std::uint8_t S, int Alpha);
};

const TTransferRule TransferRules[] = {
    {"add", TBlendRule::Add, &TRowKernels::Add, &TRowKernels::AddRows,
     [](std::uint8_t D, std::uint8_t S, int A) {
       return Sat(D + (A == 255 ? S : MulTable[A][S]));
     }},
    {"subtract", TBlendRule::Subtract, &TRowKernels::Subtract, &TRowKernels::SubtractRows,
     [](std::uint8_t D, std::uint8_t S, int A) {
       return Sat(D - (A == 255 ? S : MulTable[A][S]));
     }},
    {"multiply", TBlendRule::Multiply, &TRowKernels::Multiply, &TRowKernels::MultiplyRows,
     [](std::uint8_t D, std::uint8_t S, int A) {
       return MulTable[D][A == 255 ? S : FadeTable[A][S]];
     }},
};

// Every (d, s) byte pair, three pairs per pixel: byte k of pixel i holds pair 3i + k
// (d in the high, s in the low half). Top bytes vary and must survive.
struct TPairRows {
  std::vector<std::uint32_t> D, S;
  TPairRows() {
    constexpr int Pixels = (65536 + 2) / 3;
    for (int I = 0; I < Pixels; ++I) {
      std::uint32_t DV = static_cast<std::uint32_t>(I & 0xFF) << 24;
      std::uint32_t SV = static_cast<std::uint32_t>(~I & 0xFF) << 24;
      for (int K = 0; K < 3; ++K) {
        const int Pair = (3 * I + K) & 0xFFFF;
        DV |= static_cast<std::uint32_t>(Pair >> 8) << (8 * K);
        SV |= static_cast<std::uint32_t>(Pair & 0xFF) << (8 * K);
      }
      D.push_back(DV);
      S.push_back(SV);
    }
  }
};

std::uint8_t ByteOf(std::uint32_t V, int K) { return static_cast<std::uint8_t>(V >> (8 * K)); }

// Each kernel's bytes equal the rule for the whole row; the first difference otherwise.
::testing::AssertionResult RowFollowsRule(const TTransferRule& Rule, TKernelPath P,
                                          const TPairRows& In, int Alpha) {
  std::vector<std::uint32_t> D = In.D;
  (RowKernels(P).*Rule.Kernel)(D.data(), In.S.data(), static_cast<int>(D.size()),
                               static_cast<std::uint8_t>(Alpha));
  for (std::size_t I = 0; I < D.size(); ++I) {
    for (int K = 0; K < 4; ++K) {
      const std::uint8_t Old = ByteOf(In.D[I], K);
      const std::uint8_t Want = K == 3 ? Old : Rule.Byte(Old, ByteOf(In.S[I], K), Alpha);
      if (ByteOf(D[I], K) != Want) {
        return ::testing::AssertionFailure()
               << NameOf(P) << " " << Rule.Name << " at opacity " << Alpha << ": byte " << K
               << " of d " << +Old << ", s " << +ByteOf(In.S[I], K) << " gave "
               << +ByteOf(D[I], K) << ", wanted " << +Want;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(KernelExactness, TransfersAtEveryBytePairAndOpacity) {
  const TPairRows In;
  for (const TTransferRule& Rule : TransferRules) {
    for (int Alpha = 0; Alpha < 256; ++Alpha) {
      for (TKernelPath P : AllPaths) ASSERT_TRUE(RowFollowsRule(Rule, P, In, Alpha));
    }
  }
}

// A composite passes over the pixels where a layer holds its rule's neutral colour: that
// colour must leave every byte as it is at every opacity (the kernels follow the rule, above).
TEST(KernelExactness, NeutralColoursLeaveEveryByteAlone) {
  for (const TTransferRule& Rule : TransferRules) {
    const auto Neutral = static_cast<std::uint8_t>(NeutralColourOf(Rule.Rule));
    for (int Alpha = 0; Alpha < 256; ++Alpha)
      for (int D = 0; D < 256; ++D)
        ASSERT_EQ(Rule.Byte(static_cast<std::uint8_t>(D), Neutral, Alpha), D)
            << Rule.Name << " at opacity " << Alpha;
  }
}

// The row-parts kernels give what the reference row kernel gives on each part, on parts of
// every length a row of a tile can hold (none, shorter than a vector, a whole row) and at
// every kind of opacity.
TEST(KernelExactness, RowPartsEqualTheRowKernelOnEachPart) {
  std::mt19937 Rng(4242);
  constexpr int Stride = 64;
  for (int Round = 0; Round < 200; ++Round) {
    const int Rows = Between(Rng, 1, 64);
    std::vector<std::uint32_t> Start(static_cast<std::size_t>(Rows * Stride)), S(Start.size());
    for (std::uint32_t& V : Start) V = static_cast<std::uint32_t>(Rng());
    for (std::uint32_t& V : S) V = static_cast<std::uint32_t>(Rng());
    std::vector<std::uint8_t> Begin(static_cast<std::size_t>(Rows)), End(Begin.size());
    for (int K = 0; K < Rows; ++K) {
      const int Kind = Between(Rng, 0, 3);  // none, short, whole, any
      const int B = Kind == 2 ? 0 : Between(Rng, 0, Stride);
      const int E = Kind == 0   ? Between(Rng, 0, B)
                    : Kind == 1 ? std::min(B + Between(Rng, 1, 7), Stride)
                    : Kind == 2 ? Stride
                                : Between(Rng, B, Stride);
      Begin[static_cast<std::size_t>(K)] = static_cast<std::uint8_t>(B);
      End[static_cast<std::size_t>(K)] = static_cast<std::uint8_t>(E);
    }
    const TRowParts Parts{Rows, Stride, Begin.data(), End.data()};
    const int Opacities[] = {0, 1, 127, 254, 255};
    const auto Alpha = static_cast<std::uint8_t>(Opacities[Between(Rng, 0, 4)]);
    for (const TTransferRule& Rule : TransferRules) {
      std::vector<std::uint32_t> Want = Start;
      for (int K = 0; K < Rows; ++K) {
        const int B = Begin[static_cast<std::size_t>(K)], E = End[static_cast<std::size_t>(K)];
        if (E > B)
          (RowKernels(TKernelPath::Reference).*Rule.Kernel)(
              Want.data() + K * Stride + B, S.data() + K * Stride + B, E - B, Alpha);
      }
      for (TKernelPath P : AllPaths) {
        std::vector<std::uint32_t> Got = Start;
        (RowKernels(P).*Rule.RowsKernel)(Got.data(), S.data(), Parts, Alpha);
        ASSERT_EQ(Got, Want) << NameOf(P) << " " << Rule.Name << " round " << Round
                             << " at opacity " << +Alpha;
      }
    }
  }
}

// The two blends toward a colour: through a mask of opacities (0 keeps the pixel), and with a
// colour per pixel (opacity 255 stores the colour whole).
enum class TBlendForm { ThroughMask, PerPixel };

// Every (old, target, opacity) triple: for each target, one pixel per (opacity, old) pair, the
// opacity changing from pixel to pixel so that a mix-up of the pixels of one vector shows. The
// three colour bytes map old and target through different permutations, so a channel mix-up
// shows.
::testing::AssertionResult BlendFollowsRule(TBlendForm Rule, TKernelPath P, int Target) {
  auto Spread = [](int V) {
    return static_cast<std::uint32_t>(V | (V ^ 0x5A) << 8 | (255 - V) << 16);
  };
  const std::uint32_t C = Spread(Target) | 0xAB000000u;
  std::vector<std::uint32_t> Old(65536), D(65536), Colours(65536, C);
  std::vector<std::uint8_t> M(65536);
  for (int I = 0; I < 65536; ++I) {
    M[static_cast<std::size_t>(I)] = static_cast<std::uint8_t>(I);
    Old[static_cast<std::size_t>(I)] = Spread(I >> 8) | static_cast<std::uint32_t>(I) << 24;
  }
  D = Old;
  if (Rule == TBlendForm::ThroughMask)
    RowKernels(P).PaintThroughMask(D.data(), M.data(), 65536, C);
  else
    RowKernels(P).Blend(D.data(), Colours.data(), M.data(), 65536);
  for (std::size_t I = 0; I < D.size(); ++I) {
    for (int K = 0; K < 4; ++K) {
      const std::uint8_t O = ByteOf(Old[I], K);
      std::uint8_t Want = K == 3 || M[I] == 0 ? O : LerpByte(O, ByteOf(C, K), M[I]);
      if (Rule == TBlendForm::PerPixel && M[I] == 255) Want = ByteOf(C, K);
      if (ByteOf(D[I], K) != Want) {
        return ::testing::AssertionFailure()
               << NameOf(P)
               << (Rule == TBlendForm::ThroughMask ? " through the mask" : " per pixel")
               << ": byte " << K << " of old " << +O << " toward " << +ByteOf(C, K)
               << " at opacity " << +M[I] << " gave " << +ByteOf(D[I], K) << ", wanted " << +Want;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(KernelExactness, BlendsAtEveryOldTargetAndOpacity) {
  for (int Target = 0; Target < 256; ++Target) {
    for (TKernelPath P : AllPaths) {
      ASSERT_TRUE(BlendFollowsRule(TBlendForm::ThroughMask, P, Target));
      ASSERT_TRUE(BlendFollowsRule(TBlendForm::PerPixel, P, Target));
    }
  }
}

// Colours that differ from pixel to pixel reach the right pixels, on rows of every length.
TEST(KernelExactness, BlendTakesEachPixelsColour) {
  std::mt19937 Rng(31);
  for (int N = 1; N <= 70; ++N) {
    std::vector<std::uint32_t> Colours(static_cast<std::size_t>(N)), Want, Got;
    std::vector<std::uint8_t> M(static_cast<std::size_t>(N));
    for (int I = 0; I < N; ++I) {
      Colours[static_cast<std::size_t>(I)] = static_cast<std::uint32_t>(Rng());
      M[static_cast<std::size_t>(I)] = static_cast<std::uint8_t>(Rng() % 3 ? Rng() : 255);
    }
    Want.assign(static_cast<std::size_t>(N), 0x12345678u);
    RowKernels(TKernelPath::Reference).Blend(Want.data(), Colours.data(), M.data(), N);
    for (TKernelPath P : VectorPaths) {
      Got.assign(static_cast<std::size_t>(N), 0x12345678u);
      RowKernels(P).Blend(Got.data(), Colours.data(), M.data(), N);
      ASSERT_TRUE(SamePixelList(Got, Want, N)) << NameOf(P) << ", a row of " << N;
    }
  }
}

// The largest Z with Z * Z < T, -1 when T <= 0: the reach of a disc's sample row.
std::int64_t ReachWithin(std::int64_t T) {
  if (T <= 0) return -1;
  auto Z = static_cast<std::int64_t>(std::sqrt(static_cast<double>(T)));
  while (Z * Z >= T) --Z;
  while ((Z + 1) * (Z + 1) < T) ++Z;
  return Z;
}

// One random row of a disc for the disc row kernels, within their bounds: a disc up to the
// largest radius the soft kernel takes (or, hard only, far larger), a pixel row above, across
// or below it, pixels from outside its left rim to past a tile, the interior given as a part
// of the pixels whose samples all lie inside.
struct TRandomDiscRow {
  TDiscCoverageRow Row{};
  int N = 0;
  bool SoftToo = true;

  explicit TRandomDiscRow(std::mt19937& Rng) {
    const auto Below = [&Rng](std::int64_t M) { return static_cast<std::int64_t>(Rng() % M); };
    const std::int32_t Step = 4 + static_cast<std::int32_t>(Rng() % 2);
    SoftToo = Rng() % 8 != 0;
    const std::int64_t RR =
        SoftToo ? 1 + Below(Rng() % 2 ? (1 << 24) - 1 : 5000) : 1 + Below(std::int64_t{1} << 50);
    const auto Radius = static_cast<std::int64_t>(std::sqrt(static_cast<double>(RR)));
    const std::int64_t DY = -Radius - 2 * Step + Below(2 * Radius + 3 * Step);
    const std::int64_t Reach0 = std::max<std::int64_t>(ReachWithin(RR - DY * DY), 0);
    const std::int64_t DX0 =
        Rng() % 4 == 0 ? -Reach0 - Below(3 * Step) : -Reach0 + Below(2 * Reach0 + 2);
    N = 1 + static_cast<int>(Below(70));
    const std::int32_t Factors[] = {0, 1, 128, 255, 256, static_cast<std::int32_t>(Rng() % 257)};
    Row = {static_cast<std::int32_t>(DX0),
           Step,
           SoftToo ? static_cast<std::int32_t>(DY * DY) : 0,
           SoftToo ? static_cast<std::int32_t>(RR) : 0,
           Factors[Rng() % 6],
           {},
           0,
           -1};
    for (int K = 0; K < Step; ++K)
      Row.Reach[K] = static_cast<std::int32_t>(ReachWithin(RR - (DY + K) * (DY + K)));
    // The pixels whose samples all lie inside are consecutive; the interior is a part of them.
    std::vector<int> Full;
    for (int I = 0; I < N; ++I) {
      const std::int64_t DX = DX0 + std::int64_t{I} * Step;
      bool All = true;
      for (int K = 0; K < Step; ++K)
        All = All && -Row.Reach[K] <= DX && DX + Step - 1 <= Row.Reach[K];
      if (All) Full.push_back(I);
    }
    if (!Full.empty() && Rng() % 4 != 0) {
      const auto Count = static_cast<std::int64_t>(Full.size());
      const std::int64_t First = Rng() % 2 ? 0 : Below(Count),
                         Last = Rng() % 2 ? Count - 1 : First + Below(Count - First);
      Row.InteriorFirst = Full[static_cast<std::size_t>(First)];
      Row.InteriorLast = Full[static_cast<std::size_t>(Last)];
    }
  }
};

// The disc rows of both vector widths against the reference row, hard and soft: random rows
// across the rim and the interior, and beside the disc, up to past a tile, with factors 0..256.
TEST(KernelExactness, DiscRowsEqualTheReference) {
  std::mt19937 Rng(19);
  for (int Round = 0; Round < 40000; ++Round) {
    const TRandomDiscRow R(Rng);
    const auto N = static_cast<std::size_t>(R.N);
    for (TDiscCoverageRowKernel TRowKernels::*Kernel :
         {&TRowKernels::HardDisc, &TRowKernels::SoftDisc}) {
      if (Kernel == &TRowKernels::SoftDisc && !R.SoftToo) continue;
      std::vector<std::uint8_t> Want(N), Got(N);
      (RowKernels(TKernelPath::Reference).*Kernel)(Want.data(), R.Row, R.N);
      for (TKernelPath P : VectorPaths) {
        (RowKernels(P).*Kernel)(Got.data(), R.Row, R.N);
        ASSERT_TRUE(SamePixelList(Got, Want, R.N))
            << NameOf(P) << (Kernel == &TRowKernels::SoftDisc ? " soft" : " hard") << ": RR "
            << R.Row.RR << ", DY2 " << R.Row.DY2 << ", DX0 " << R.Row.DX0 << ", step " << R.Row.Step
            << ", " << R.N << " pixels, interior " << R.Row.InteriorFirst << ".."
            << R.Row.InteriorLast << ", factor " << R.Row.A;
      }
    }
  }
}

// The masked blur rows of both vector widths against the reference row on random rows of
// every length up to past a tile, with every mask byte: 0 and 1 copy, up to 31 weigh the
// centre less, above it the plain mean. Some rows are all 255, the largest sums.
TEST(KernelExactness, MaskedBlurRowsEqualTheReference) {
  std::mt19937 Rng(77);
  for (int Round = 0; Round < 3000; ++Round) {
    const int N = 1 + static_cast<int>(Rng() % 70);
    const bool Full = Rng() % 8 == 0;
    const auto Pixel = [&] { return Full ? 0xFFFFFFFFu : static_cast<std::uint32_t>(Rng()); };
    std::vector<std::uint32_t> Rows[3], Centre(static_cast<std::size_t>(N));
    for (auto& Row : Rows) {
      Row.resize(static_cast<std::size_t>(N) + 2);
      for (auto& V : Row) V = Pixel();
    }
    for (auto& V : Centre) V = Pixel();
    std::vector<std::uint8_t> M(static_cast<std::size_t>(N));
    for (auto& V : M) V = static_cast<std::uint8_t>(Rng() % 2 ? Rng() % 40 : Rng());
    const TBlurRows S{Rows[0].data() + 1, Rows[1].data() + 1, Rows[2].data() + 1, Centre.data()};
    std::vector<std::uint32_t> Want(static_cast<std::size_t>(N)), Got(Want.size());
    RowKernels(TKernelPath::Reference).MaskedBlur(Want.data(), S, M.data(), N);
    for (TKernelPath P : VectorPaths) {
      RowKernels(P).MaskedBlur(Got.data(), S, M.data(), N);
      for (int I = 0; I < N; ++I) {
        const auto K = static_cast<std::size_t>(I);
        ASSERT_EQ(Hex(Got[K]), Hex(Want[K]))
            << NameOf(P) << ", round " << Round << ", pixel " << I << " of " << N << ", mask "
            << +M[K];
      }
    }
  }
}

enum class TOperation { Add, Subtract, Multiply, Paint };

struct TRandomCase {
  TOperation Op;
  int SX, SY, W, H, DX, DY;
  std::uint8_t Alpha;
  std::uint32_t C;
};

void RunCase(const TRandomCase& K, const TTC& Src, const TChannel& Mask, TTC& Dst) {
  switch (K.Op) {
    case TOperation::Add: Src.AddRectTo(Dst, K.SX, K.SY, K.W, K.H, K.DX, K.DY, K.Alpha); break;
    case TOperation::Subtract:
      Src.SubtractRectTo(Dst, K.SX, K.SY, K.W, K.H, K.DX, K.DY, K.Alpha);
      break;
    case TOperation::Multiply:
      Src.MultiplyRectTo(Dst, K.SX, K.SY, K.W, K.H, K.DX, K.DY, K.Alpha);
      break;
    case TOperation::Paint: Dst.PaintColourThroughMask(Mask, K.SX, K.SY, K.W, K.H, K.DX, K.DY, K.C);
  }
}

TEST(KernelExactness, VectorPathsEqualReferenceOnRandomBitmapsAndRectangles) {
  std::mt19937 Rng(20240611);
  auto Between = [&Rng](int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(Rng); };
  for (int Round = 0; Round < 400; ++Round) {
    TTC Src, Dst, Want, Got;
    Src.SetSize(Between(1, 70), Between(1, 70));
    Dst.SetSize(Between(1, 70), Between(1, 70));
    FillRandom(Src, Rng);
    FillRandom(Dst, Rng);
    TChannel Mask;
    Mask.SetSize(Between(1, 70), Between(1, 70));
    for (int Y = 0; Y < Mask.Height(); ++Y) {
      for (int X = 0; X < Mask.Width(); ++X) {
        // Plenty of the two ends: 0 keeps the pixel, 255 still goes through the blend.
        const int V = Between(-40, 295);
        Mask.Row(Y)[X] = static_cast<std::uint8_t>(std::clamp(V, 0, 255));
      }
    }
    const int AlphaPick = Between(-20, 275);
    const TRandomCase K{static_cast<TOperation>(Between(0, 3)),
                        Between(-20, 80),
                        Between(-20, 80),
                        Between(0, 90),
                        Between(0, 90),
                        Between(-20, 80),
                        Between(-20, 80),
                        static_cast<std::uint8_t>(std::clamp(AlphaPick, 0, 255)),
                        static_cast<std::uint32_t>(Rng())};
    Want.SetSize(Dst.Width(), Dst.Height());
    Dst.CopyTo(Want, 0, 0);
    {
      const TKernelPathScope Scope(TKernelPath::Reference);
      RunCase(K, Src, Mask, Want);
    }
    for (TKernelPath P : VectorPaths) {
      Got.SetSize(Dst.Width(), Dst.Height());
      Dst.CopyTo(Got, 0, 0);
      const TKernelPathScope Scope(P);
      RunCase(K, Src, Mask, Got);
      ASSERT_TRUE(SameBitmap(Got, Want))
          << NameOf(P) << " path, round " << Round << ", operation " << static_cast<int>(K.Op)
          << ", rectangle (" << K.SX << ", " << K.SY << ", " << K.W << ", " << K.H << ") to ("
          << K.DX << ", " << K.DY << "), opacity " << +K.Alpha;
    }
  }
}

TEST(KernelExactness, TransfersOntoThemselvesFollowTheReference) {
  std::mt19937 Rng(5);
  TTC Start;
  Start.SetSize(9, 7);
  FillRandom(Start, Rng);
  TChannel Mask;
  Mask.SetSize(9, 7);
  for (TOperation Op : {TOperation::Add, TOperation::Subtract, TOperation::Multiply}) {
    // Shifted along the rows: each row reads pixels it has just written.
    const TRandomCase K{Op, 0, 0, 9, 7, 1, 0, 200, 0};
    TTC Want;
    Want.SetSize(9, 7);
    Start.CopyTo(Want, 0, 0);
    {
      const TKernelPathScope Scope(TKernelPath::Reference);
      RunCase(K, Want, Mask, Want);
    }
    for (TKernelPath P : VectorPaths) {
      TTC Got;
      Got.SetSize(9, 7);
      Start.CopyTo(Got, 0, 0);
      const TKernelPathScope Scope(P);
      RunCase(K, Got, Mask, Got);
      EXPECT_TRUE(SameBitmap(Got, Want)) << NameOf(P) << " operation " << static_cast<int>(Op);
    }
  }
}

TEST(KernelExactness, EnvironmentChoosesThePath) {
  const char* V = std::getenv("TESSERA_REFERENCE_KERNELS");
  const bool Reference = V != nullptr && std::strcmp(V, "1") == 0;
  const TKernelPath Vector = WideKernelsRun() ? TKernelPath::Wide : TKernelPath::Fast;
  EXPECT_EQ(ActiveKernelPath(), Reference ? TKernelPath::Reference : Vector);
}

}  // namespace
