#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "raster/Block.h"
#include "raster/BlockDrawTestSupport.h"

namespace {

class BlockPolygonTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { InitTables(); }
};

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

struct Found {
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
    std::vector<Found> List;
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
                     [](const Found& L, const Found& R) { return L.At < R.At; });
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
// returns the first difference.
std::string CompareWithPlainFill(std::vector<TPoint> Points, int W, int H) {
  const int Count = static_cast<int>(Points.size());
  Points.push_back({});
  TBlockChannel Real, Plain;
  Real.SetSize(W, H);
  Plain.SetSize(W, H);
  plain::FillPolygon(Plain, Points, Count);
  Real.FillPolygon(Points.data(), Count);
  return ChannelDifference(Real, Plain);
}

TEST_F(BlockPolygonTest, SquareHasOneSofterCorner) {
  TPoint Points[5] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
  TBlockChannel B;
  B.SetSize(64, 64);
  B.FillPolygon(Points, 4);
  EXPECT_EQ(FirstDifference(64, 64, Channel(B),
                            [](int X, int Y) -> std::uint32_t {
                              if (X == 10 && Y == 10) return 251;
                              return X >= 10 && X <= 19 && Y >= 10 && Y <= 19 ? 255 : 0;
                            }),
            "");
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
  EXPECT_EQ(ChannelDifference(FromFour, FromTriangle), "");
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
  struct Case {
    const char* Name;
    std::vector<TPoint> Points;
  };
  const Case Cases[] = {
      {"triangle", {{3, 4}, {50, 9}, {20, 60}}},
      {"self-crossing bow tie", {{5, 5}, {60, 50}, {60, 5}, {5, 50}}},
      {"outline leaving the canvas", {{-20, 10}, {90, 30}, {40, 100}}},
      {"diagonal square", {{30, 2}, {58, 30}, {30, 58}, {2, 30}}},
      {"thin sliver", {{2, 2}, {62, 3}, {2, 4}}},
  };
  for (const Case& C : Cases) EXPECT_EQ(CompareWithPlainFill(C.Points, 64, 64), "") << C.Name;

  std::mt19937 Rng(11);
  for (int Trial = 0; Trial < 40; ++Trial) {
    std::vector<TPoint> Points(3 + Rng() % 30);
    for (TPoint& P : Points)
      P = {static_cast<int>(Rng() % 90) - 10, static_cast<int>(Rng() % 80) - 10};
    ASSERT_EQ(CompareWithPlainFill(Points, 70, 60), "") << "random polygon " << Trial;
  }
}

// A sawtooth of 3001 teeth: every row through the teeth meets about 3000 edges.
TEST_F(BlockPolygonTest, WithThousandsOfCrossingsPerRow) {
  std::vector<TPoint> Points;
  for (int K = 0; K <= 3000; ++K) Points.push_back({K, K % 2 == 0 ? 0 : 40});
  Points.push_back({3000, 60});
  Points.push_back({0, 60});
  EXPECT_EQ(CompareWithPlainFill(Points, 3010, 64), "");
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
  EXPECT_EQ(CompareWithPlainFill(Points, 64, 64), "");
}

// Outlines far off the canvas: the scan lines stay on the canvas and the spans are cut to it.
TEST_F(BlockPolygonTest, FarOffTheCanvas) {
  constexpr int Min = std::numeric_limits<int>::min(), Max = std::numeric_limits<int>::max();
  const auto Nothing = [](int, int) { return 0u; };
  // A span from 0 covers 63 of the 64 sub-positions of pixel 0, in both passes at (0, 0).
  const auto Everything = [](int X, int Y) { return X == 0 && Y == 0 ? 251u : 255u; };
  struct Case {
    const char* Name;
    std::vector<TPoint> Points;
    PixelReader Expected;
  };
  const Case Cases[] = {
      {"beyond 10000 on both axes", {{20000, 20000}, {30000, 20000}, {25000, 30000}}, Nothing},
      {"left of and above the canvas", {{-50, -50}, {-10, -50}, {-30, -5}}, Nothing},
      {"round the canvas at the extremes", {{Min, Min}, {Max, Min}, {Max, Max}, {Min, Max}},
       Everything},
  };
  for (const Case& C : Cases) {
    std::vector<TPoint> Points = C.Points;
    Points.push_back({});
    TBlockChannel B;
    B.SetSize(64, 64);
    B.FillPolygon(Points.data(), static_cast<int>(C.Points.size()));
    EXPECT_EQ(FirstDifference(64, 64, Channel(B), C.Expected), "") << C.Name;
  }
}

TEST_F(BlockPolygonTest, PolygonBoundsGrowByTwo) {
  struct Case {
    const char* Name;
    std::vector<TPoint> Points;
    int X, Y, W, H;
  };
  const Case Cases[] = {
      {"single point", {{5, 7}}, 3, 5, 4, 4},
      {"triangle", {{10, 40}, {-5, 3}, {30, 20}}, -7, 1, 39, 41},
  };
  for (const Case& C : Cases) {
    int X, Y, W, H;
    PolygonBounds(C.Points.data(), static_cast<int>(C.Points.size()), X, Y, W, H);
    EXPECT_EQ((std::vector<int>{X, Y, W, H}), (std::vector<int>{C.X, C.Y, C.W, C.H})) << C.Name;
  }
}

}  // namespace
