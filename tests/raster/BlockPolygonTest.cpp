#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "raster/Block.h"
#include "raster/Parallel.h"
#include "raster/PixelKernels.h"
#include "support/PixelCompare.h"

namespace {

using BlockPolygonTest = ::testing::Test;

// The fill as stated, kept deliberately plain to check the real one against: every edge at
// every scan line, crossings sorted in a list, the repeated points removed one pass at a time.
namespace plain {

bool Crossing(float A0, float B0, float A1, float B1, float S, float& At, float& Slope) {
  if (!((B0 <= S && S <= B1) || (B1 <= S && S <= B0)) || B0 == B1) return false;
  if (B1 < B0) {
    std::swap(A0, A1);
    std::swap(B0, B1);
  }
  At = A0 + ((S - B0) * (A1 - A0)) / (B1 - B0);
  Slope = std::fabs((A1 - A0) / (B1 - B0));
  return true;
}

struct TFound {
  float At, Slope;
  bool Flat;
};

// Returns the count left, or 0 when the passes stop the fill.
int RemoveRepeats(std::vector<TPoint>& P, int Count) {
  P[Count] = P[0];
  ++Count;
  for (;;) {
    int Last = -1;
    for (int I = 0; I <= Count - 2; ++I)
      if (P[I] == P[I + 1]) Last = I;
    if (Last >= 0) {
      for (int I = Last; I < Count - 1; ++I) P[I] = P[I + 1];
      --Count;
    }
    if (Count < 4) return 0;
    if (Last < 0) return Count;
  }
}

void Pass(TBlock& B, const std::vector<TPoint>& P, int Count, bool Rows, int From, int To) {
  for (int Line = From; Line <= To; ++Line) {
    std::vector<TFound> List;
    for (int I = 0; I + 1 < Count; ++I) {
      float X0 = P[I].X, Y0 = P[I].Y, X1 = P[I + 1].X, Y1 = P[I + 1].Y;
      float& B0 = Rows ? Y0 : X0;
      float& B1 = Rows ? Y1 : X1;
      if (B0 != B1) (B0 > B1 ? B0 : B1) -= 0.01f;
      float Sum = 0, Slope = 0;
      int N = 0;
      for (const float Off : {0.0f, 0.25f, 0.5f, 0.75f}) {
        float At;
        const bool Hit = Rows ? Crossing(X0, Y0, X1, Y1, Line + Off, At, Slope)
                              : Crossing(Y0, X0, Y1, X1, Line + Off, At, Slope);
        if (Hit) Sum += At, ++N;
      }
      if (N > 0) List.push_back({Sum / N, Slope, std::fabs(X0 - X1) >= std::fabs(Y0 - Y1)});
    }
    // The bubble sort exchanges only when the left one is greater: a stable sort's order.
    std::stable_sort(List.begin(), List.end(),
                     [](const TFound& L, const TFound& R) { return L.At < R.At; });
    const float Limit = Rows ? B.Width() : B.Height();
    for (std::size_t K = 0; K + 1 < List.size(); K += 2) {
      float A = std::min(List[K].At, List[K + 1].At), E = std::max(List[K].At, List[K + 1].At);
      if (A < 0) A = 0;
      if (E > Limit) E = Limit;
      if (List[K].Flat == Rows) A = A + List[K].Slope / 2;
      if (List[K + 1].Flat == Rows) E = E - List[K + 1].Slope / 2;
      if (E > A) {
        if (Rows)
          B.DrawChannelRowSpan(Line, 255, A, E, 1);
        else
          B.DrawChannelColumnSpan(Line, 255, A, E, 1);
      }
    }
  }
}

void FillPolygon(TBlock& B, std::vector<TPoint> P, int Count) {
  Count = RemoveRepeats(P, Count);
  if (Count == 0) return;
  int MinX = 10000, MinY = 10000, MaxX = 0, MaxY = 0;
  for (int I = 0; I < Count; ++I) {
    MinX = std::min(MinX, P[I].X), MaxX = std::max(MaxX, P[I].X);
    MinY = std::min(MinY, P[I].Y), MaxY = std::max(MaxY, P[I].Y);
  }
  Pass(B, P, Count, true, std::max(MinY, 0), std::min(MaxY, B.Height()));
  Pass(B, P, Count, false, std::max(MinX, 0), std::min(MaxX, B.Width()));
}

}  // namespace plain

// Fills Points (Count of them, room for one more) into a fresh W x H mask with both fills and
// compares them.
testing::AssertionResult CompareWithPlainFill(std::vector<TPoint> Points, int W, int H) {
  const int Count = static_cast<int>(Points.size());
  Points.push_back({});
  TBlockChannel Real, Plain;
  Real.SetSize(W, H);
  Plain.SetSize(W, H);
  plain::FillPolygon(Plain, Points, Count);
  Real.FillPolygon(Points.data(), Count);
  return SameStoredPixels(Real, Plain, TPixelKind::Channel);
}

TEST_F(BlockPolygonTest, SquareHasOneSofterCorner) {
  TPoint Points[5] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
  TBlockChannel B;
  B.SetSize(64, 64);
  B.FillPolygon(Points, 4);
  EXPECT_TRUE(ChannelPixelsAre(B, [](int X, int Y) {
    if (X == 10 && Y == 10) return 251;
    return X >= 10 && X <= 19 && Y >= 10 && Y <= 19 ? 255 : 0;
  }));
}

TEST_F(BlockPolygonTest, RepeatedPoints) {
  TPoint Three[4] = {{10, 10}, {10, 10}, {30, 20}};
  TBlockChannel Empty;
  Empty.SetSize(64, 64);
  Empty.FillPolygon(Three, 3);
  EXPECT_EQ(Empty.TileCount(), 0) << "three points, two equal";

  TPoint Four[5] = {{10, 10}, {40, 12}, {40, 12}, {15, 40}};
  TPoint Triangle[4] = {{10, 10}, {40, 12}, {15, 40}};
  TBlockChannel FromFour, FromTriangle;
  FromFour.SetSize(64, 64);
  FromTriangle.SetSize(64, 64);
  FromFour.FillPolygon(Four, 4);
  FromTriangle.FillPolygon(Triangle, 3);
  EXPECT_TRUE(SameStoredPixels(FromFour, FromTriangle, TPixelKind::Channel));
  EXPECT_EQ(FromTriangle.GetChannelPixel(20, 20), 255);
}

// The one-sweep removal against the pass-by-pass one: the caller's array afterwards and
// whether anything is drawn, over random runs of repeated points.
TEST_F(BlockPolygonTest, RepeatRemovalMatchesPassByPass) {
  std::mt19937 Rng(7);
  for (int Trial = 0; Trial < 2000; ++Trial) {
    const int Count = 1 + static_cast<int>(Rng() % 12);
    std::vector<TPoint> Points(Count + 1, TPoint{-1, -1});
    for (int I = 0; I < Count; ++I)
      Points[I] = I > 0 && Rng() % 2 ? Points[I - 1]
                                      : TPoint{static_cast<int>(Rng() % 3) * 20 + 5,
                                               static_cast<int>(Rng() % 3) * 20 + 5};
    std::vector<TPoint> Expected = Points;
    const bool Draws = plain::RemoveRepeats(Expected, Count) != 0;
    TBlockChannel B;
    B.SetSize(64, 64);
    B.FillPolygon(Points.data(), Count);
    for (int I = 0; I <= Count; ++I)
      ASSERT_EQ(Points[I], Expected[I]) << "trial " << Trial << ", entry " << I;
    if (!Draws) {
      ASSERT_EQ(B.TileCount(), 0) << "trial " << Trial;
    }
  }
}

TEST_F(BlockPolygonTest, MatchesThePlainFill) {
  struct TCase {
    const char* Name;
    std::vector<TPoint> Points;
  };
  const TCase Cases[] = {
      {"triangle", {{3, 4}, {50, 9}, {20, 60}}},
      {"self-crossing bow tie", {{5, 5}, {60, 50}, {60, 5}, {5, 50}}},
      {"outline leaving the canvas", {{-20, 10}, {90, 30}, {40, 100}}},
      {"diagonal square", {{30, 2}, {58, 30}, {30, 58}, {2, 30}}},
      {"thin sliver", {{2, 2}, {62, 3}, {2, 4}}},
  };
  for (const TCase& C : Cases) EXPECT_TRUE(CompareWithPlainFill(C.Points, 64, 64)) << C.Name;

  std::mt19937 Rng(11);
  for (int Trial = 0; Trial < 40; ++Trial) {
    std::vector<TPoint> Points(3 + Rng() % 30);
    for (TPoint& P : Points)
      P = {static_cast<int>(Rng() % 90) - 10, static_cast<int>(Rng() % 80) - 10};
    ASSERT_TRUE(CompareWithPlainFill(Points, 70, 60)) << "random polygon " << Trial;
  }
}

// A sawtooth of 3001 teeth: every row through the teeth meets about 3000 edges.
TEST_F(BlockPolygonTest, WithThousandsOfCrossingsPerRow) {
  std::vector<TPoint> Points;
  for (int K = 0; K <= 3000; ++K) Points.push_back({K, K % 2 == 0 ? 0 : 40});
  Points.push_back({3000, 60});
  Points.push_back({0, 60});
  EXPECT_TRUE(CompareWithPlainFill(Points, 3010, 64));
}

// 65535 points round a star whose spikes cross nearly every row and column.
TEST_F(BlockPolygonTest, With65535Edges) {
  std::vector<TPoint> Points;
  for (int K = 0; K < 65535; ++K) {
    const double Angle = K * 2 * 3.14159265358979 / 65535;
    const double R = K % 2 == 0 ? 30 : 4;
    Points.push_back({static_cast<int>(32 + R * std::cos(Angle)),
                      static_cast<int>(32 + R * std::sin(Angle))});
  }
  EXPECT_TRUE(CompareWithPlainFill(Points, 64, 64));
}

// Outlines far off the canvas: the scan lines stay on the canvas and the spans are cut to it.
TEST_F(BlockPolygonTest, FarOffTheCanvas) {
  constexpr int Min = std::numeric_limits<int>::min(), Max = std::numeric_limits<int>::max();
  const auto Nothing = [](int, int) { return 0; };
  // A span from 0 covers 63 of the 64 sub-positions of pixel 0, in both passes at (0, 0).
  const auto Everything = [](int X, int Y) { return X == 0 && Y == 0 ? 251 : 255; };
  struct TCase {
    const char* Name;
    std::vector<TPoint> Points;
    int (*Expected)(int X, int Y);
  };
  const TCase Cases[] = {
      {"beyond 10000 on both axes", {{20000, 20000}, {30000, 20000}, {25000, 30000}}, Nothing},
      {"left of and above the canvas", {{-50, -50}, {-10, -50}, {-30, -5}}, Nothing},
      {"round the canvas at the extremes", {{Min, Min}, {Max, Min}, {Max, Max}, {Min, Max}},
       Everything},
  };
  for (const TCase& C : Cases) {
    std::vector<TPoint> Points = C.Points;
    Points.push_back({});
    TBlockChannel B;
    B.SetSize(64, 64);
    B.FillPolygon(Points.data(), static_cast<int>(C.Points.size()));
    EXPECT_TRUE(ChannelPixelsAre(B, C.Expected)) << C.Name;
  }
}

// Some coverage already there, so that the fill meets pixels above, below and equal to its
// own values, absent tiles and tiles it does not change.
void Prefill(TBlock& B, std::mt19937& Rng) {
  for (int K = 0; K < 6; ++K) {
    const int X = static_cast<int>(Rng() % (B.Width() + 1));
    const int Y = static_cast<int>(Rng() % (B.Height() + 1));
    const auto V = static_cast<std::uint8_t>(K == 0 ? 255 : Rng() % 256);
    B.FillChannelRect(X, Y, 1 + static_cast<int>(Rng() % 40), 1 + static_cast<int>(Rng() % 40), V);
  }
}

// Fills Points into a W x H mask on the active path and on the reference path, both starting
// from the same content (random when Seed is not 0), and compares the blocks and the points
// array afterwards.
testing::AssertionResult CompareWithReference(std::vector<TPoint> Points, int W, int H,
                                              unsigned Seed = 0) {
  const int Count = static_cast<int>(Points.size());
  Points.push_back({});
  std::vector<TPoint> ReferencePoints = Points;
  TBlockChannel Fast, Reference;
  Fast.SetSize(W, H);
  Reference.SetSize(W, H);
  if (Seed != 0) {
    std::mt19937 A(Seed), B(Seed);
    Prefill(Fast, A);
    Prefill(Reference, B);
  }
  Fast.FillPolygon(Points.data(), Count);
  {
    const TKernelPathScope Scope(TKernelPath::Reference);
    Reference.FillPolygon(ReferencePoints.data(), Count);
  }
  if (auto R = SameBlock(Fast, Reference, TPixelKind::Channel); !R) return R;
  if (Points != ReferencePoints)
    return testing::AssertionFailure() << "the points afterwards differ";
  return testing::AssertionSuccess();
}

TEST_F(BlockPolygonTest, FastFillMatchesTheReferencePath) {
  constexpr int Min = std::numeric_limits<int>::min(), Max = std::numeric_limits<int>::max();
  struct TCase {
    const char* Name;
    int W, H;
    std::vector<TPoint> Points;
  };
  std::vector<TPoint> Zigzag;
  for (int K = 0; K < 20001; ++K) Zigzag.push_back({K * 399 / 20000, K % 2 == 0 ? 0 : 299});
  std::vector<TPoint> Spiral;
  for (int K = 0; K < 600; ++K) {
    const double Angle = K * 0.11, R = 2 + K * 0.2;
    Spiral.push_back({static_cast<int>(64 + R * std::cos(Angle)),
                      static_cast<int>(64 + R * std::sin(Angle))});
  }
  const TCase Cases[] = {
      {"square on whole pixels", 64, 64, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}},
      {"bow tie", 90, 70, {{5, 5}, {80, 60}, {80, 5}, {5, 60}}},
      {"pentagram", 128, 128, {{64, 4}, {100, 120}, {6, 44}, {122, 44}, {28, 120}}},
      {"repeated points", 64, 64, {{3, 3}, {3, 3}, {50, 8}, {50, 8}, {50, 8}, {30, 55}, {3, 3}}},
      {"collinear", 64, 64, {{5, 5}, {20, 20}, {40, 40}}},
      {"back and forth on one line", 64, 64, {{5, 30}, {50, 30}, {20, 30}, {60, 30}}},
      {"axis-parallel edges only", 70, 70, {{4, 4}, {30, 4}, {60, 4}, {60, 40}, {60, 66}, {4, 66}}},
      {"edges through quarter and 1/64 positions", 64, 64,
       {{0, 0}, {32, 8}, {64, 0}, {64, 64}, {16, 60}, {0, 64}}},
      {"45 degrees", 64, 64, {{32, 0}, {64, 32}, {32, 64}, {0, 32}}},
      {"negative coordinates", 80, 80, {{-40, -30}, {50, -10}, {30, 70}, {-5, 40}}},
      {"past every edge", 130, 127, {{-20, 10}, {150, -20}, {140, 140}, {3, 150}}},
      {"on the last pixels of a partial tile", 130, 127,
       {{100, 100}, {129, 100}, {131, 127}, {100, 129}}},
      {"thin slivers", 128, 64, {{2, 2}, {126, 3}, {2, 4}, {2, 40}, {126, 41}, {2, 42}}},
      {"steep slivers", 64, 128, {{2, 2}, {3, 126}, {4, 2}, {40, 2}, {41, 126}, {42, 2}}},
      {"extreme coordinates", 64, 64, {{Min, Min}, {Max, Min}, {Max, Max}, {Min, Max}}},
      {"extreme and ordinary points", 64, 64, {{Min, 10}, {30, Max}, {60, 5}, {Max, 40}}},
      {"coordinates that meet as floats", 64, 64,
       {{16777216, 10}, {16777217, 50}, {5, 40}, {16777217, 12}, {16777219, 30}}},
      {"steps of 1/64 around 2^17", 64, 64, {{131077, 5}, {131078, 60}, {10, 30}}},
      // Ends at x = +-2^18 keep their float (the 0.01 is lost there), so the column crossings
      // are exact: two of them that lay apart meet exactly, and the edge order of the tie
      // decides which span end is inset.
      {"crossings meeting exactly", 64, 64,
       {{-262144, 786463}, {30, 46}, {262144, 262202}, {-262144, -262125}, {262144, -262097}}},
      {"spiral", 128, 128, Spiral},
      {"zigzag of 20001 points", 400, 300, Zigzag},
  };
  for (const TCase& C : Cases) {
    EXPECT_TRUE(CompareWithReference(C.Points, C.W, C.H)) << C.Name;
    EXPECT_TRUE(CompareWithReference(C.Points, C.W, C.H, 9)) << C.Name << ", over coverage";
  }

  std::mt19937 Rng(17);
  const auto Coordinate = [&](int Size) {
    switch (Rng() % 8) {
      case 0: return static_cast<int>(Rng());                 // anywhere at all
      case 1: return static_cast<int>(Rng() % 5) * 16;        // shared with other points
      default: return static_cast<int>(Rng() % (Size + 40)) - 20;
    }
  };
  for (int Trial = 0; Trial < 300; ++Trial) {
    const int W = 1 + static_cast<int>(Rng() % 200), H = 1 + static_cast<int>(Rng() % 200);
    std::vector<TPoint> Points(3 + Rng() % 60);
    for (TPoint& P : Points) P = {Coordinate(W), Coordinate(H)};
    for (std::size_t K = 1; K < Points.size(); ++K)
      if (Rng() % 10 == 0) Points[K] = Points[K - 1];
    ASSERT_TRUE(CompareWithReference(Points, W, H, Trial % 2 == 0 ? 0 : Trial))
        << "random polygon " << Trial << " on " << W << " x " << H;
  }
}

// A fill large enough for bands on the pass threads against the same fill on one thread:
// the same pixels and the same tiles, over prefilled coverage or none.
TEST_F(BlockPolygonTest, BandsOnThreadsGiveTheFillOfOneThread) {
  const int Threads = PassThreads();
  std::mt19937 Rng(23);
  const auto Polygon = [&](int W, int H) {
    std::vector<TPoint> Points(3 + Rng() % 80);
    for (TPoint& P : Points)
      P = {static_cast<int>(Rng() % (W + 80)) - 40, static_cast<int>(Rng() % (H + 80)) - 40};
    return Points;
  };
  std::vector<std::vector<TPoint>> Polygons;
  std::vector<TPoint> Zigzag;  // thousands of crossings on every row and column
  for (int K = 0; K < 20001; ++K) Zigzag.push_back({K * 700 / 20000, K % 2 == 0 ? 3 : 596});
  Polygons.push_back(Zigzag);
  for (int Trial = 0; Trial < 40; ++Trial) Polygons.push_back(Polygon(701, 600));
  for (std::size_t K = 0; K < Polygons.size(); ++K) {
    const int Count = static_cast<int>(Polygons[K].size());
    std::vector<TPoint> Points = Polygons[K];
    Points.push_back({});
    std::vector<TPoint> SerialPoints = Points;
    TBlockChannel Banded, Serial;
    Banded.SetSize(701, 600);
    Serial.SetSize(701, 600);
    if (K % 2 == 1) {
      std::mt19937 A(static_cast<unsigned>(K)), B(static_cast<unsigned>(K));
      Prefill(Banded, A);
      Prefill(Serial, B);
    }
    SetPassThreads(4);
    Banded.FillPolygon(Points.data(), Count);
    SetPassThreads(1);
    Serial.FillPolygon(SerialPoints.data(), Count);
    EXPECT_TRUE(SameBlock(Banded, Serial, TPixelKind::Channel)) << "polygon " << K;
    EXPECT_EQ(Banded.TileCount(), Serial.TileCount()) << "polygon " << K;
  }
  SetPassThreads(Threads);
}

// The maximum rule a run at a time: only rising pixels are written, and only they create a
// tile; runs are cut at the block's edges.
TEST_F(BlockPolygonTest, RaiseChannelRowWritesOnlyWhereAPixelRises) {
  TBlockChannel B;
  B.SetSize(100, 70);
  B.FillChannelRect(0, 0, 64, 64, 100);
  const std::uint8_t Zeros[140] = {};
  const std::vector<std::uint8_t> Rising(140, 150), Lower(140, 120);
  B.RaiseChannelRow(-10, 5, Zeros, 140);
  EXPECT_EQ(B.TileCount(), 1) << "zeros create nothing";

  B.RaiseChannelRow(-10, 5, Rising.data(), 140);
  EXPECT_EQ(B.TileCount(), 2) << "row 5 reaches into tile (1, 0)";
  EXPECT_EQ(B.GetChannelPixel(0, 5), 150);
  EXPECT_EQ(B.GetChannelPixel(127, 5), 150);
  EXPECT_EQ(B.GetChannelPixel(0, 6), 100);

  B.RaiseChannelRow(0, 5, Lower.data(), 140);
  EXPECT_EQ(B.GetChannelPixel(3, 5), 150) << "a lower value leaves the pixel";
  B.RaiseChannelRow(60, 66, Lower.data(), 2);
  EXPECT_EQ(B.TileCount(), 3) << "a short run into tile (0, 1)";
  EXPECT_EQ(B.GetChannelPixel(59, 66), 0);
  EXPECT_EQ(B.GetChannelPixel(61, 66), 120);
  EXPECT_EQ(B.GetChannelPixel(62, 66), 0);
  B.RaiseChannelRow(0, 200, Rising.data(), 140);
  B.RaiseChannelRow(0, -1, Rising.data(), 140);
  EXPECT_EQ(B.TileCount(), 3) << "outside the in-range tiles nothing is written";
}

TEST_F(BlockPolygonTest, PolygonBoundsGrowByTwo) {
  struct TCase {
    const char* Name;
    std::vector<TPoint> Points;
    int X, Y, W, H;
  };
  const TCase Cases[] = {
      {"single point", {{5, 7}}, 3, 5, 4, 4},
      {"triangle", {{10, 40}, {-5, 3}, {30, 20}}, -7, 1, 39, 41},
  };
  for (const TCase& C : Cases) {
    int X, Y, W, H;
    PolygonBounds(C.Points.data(), static_cast<int>(C.Points.size()), X, Y, W, H);
    EXPECT_EQ((std::vector<int>{X, Y, W, H}), (std::vector<int>{C.X, C.Y, C.W, C.H})) << C.Name;
  }
}

}  // namespace
