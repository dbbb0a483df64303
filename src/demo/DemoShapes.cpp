/*
 * Builds the shapes of the demo painting with integer arithmetic alone. Outline makers such as
 * WavyLine, Ellipse and Ridge return point lists, which Smooth can round and Trace can turn into
 * pen samples, pressed by PressureAt. Waves and ellipses take their heights from the table behind
 * Sine1024. The only state kept between calls is the number inside a TDemoRandom, so the order of
 * draws decides the result.
 */
#include "DemoShapes.h"

#include <cstdlib>

namespace {

constexpr int QuarterSine[65] = {
    0,   25,  50,  75,  100, 125, 150, 175, 200, 224, 249, 273, 297, 321, 345, 369, 392,
    415, 438, 460, 483, 505, 526, 548, 569, 590, 610, 630, 650, 669, 688, 706, 724, 742,
    759, 775, 792, 807, 822, 837, 851, 865, 878, 891, 903, 915, 926, 936, 946, 955, 964,
    972, 980, 987, 993, 999, 1004, 1009, 1013, 1016, 1019, 1021, 1023, 1024, 1024};

std::int16_t Narrow(int V) { return static_cast<std::int16_t>(V); }

// The integer square root of a non-negative V.
int SquareRoot(long long V) {
  long long R = 0;
  while ((R + 1) * (R + 1) <= V) ++R;
  return static_cast<int>(R);
}

}  // namespace

int Sine1024(int Angle) {
  // The remainder of a negative angle is negative in C++, so a turn is added: -64 becomes 192 and
  // gives -1024.
  const int A = ((Angle % 256) + 256) % 256;
  if (A <= 64) return QuarterSine[A];
  if (A <= 128) return QuarterSine[128 - A];
  if (A <= 192) return -QuarterSine[A - 128];
  return -QuarterSine[256 - A];
}

int TDemoRandom::Below(int N) {
  FState = FState * 1664525u + 1013904223u;
  // The low bits of such a generator repeat soonest, so they are dropped before the remainder. N
  // must be above 0.
  return static_cast<int>((FState >> 8) % static_cast<std::uint32_t>(N));
}

std::int16_t PressureAt(TPressure Shape, int Low, int I, int N) {
  if (N <= 0) return 1024;
  const int Span = 1024 - Low;
  switch (Shape) {
    // Low at both ends and full in the middle: Low 200 and N 4 give 818 at I = 1 and 1024 at I =
    // 2.
    case TPressure::Swell: return Narrow(Low + Span * 4 * I * (N - I) / (N * N));
    case TPressure::Fade: return Narrow(1024 - Span * I / N);
    case TPressure::Rise: return Narrow(Low + Span * I / N);
    case TPressure::Even: return Narrow(Low);
  }
  return 1024;
}

std::vector<TSample> Trace(std::span<const TPoint> Knots, int Spacing, TPressure Shape, int Low) {
  std::vector<TPoint> Path;
  for (std::size_t K = 0; K + 1 < Knots.size(); ++K) {
    const TPoint A = Knots[K], B = Knots[K + 1];
    const long long DX = B.X - A.X, DY = B.Y - A.Y;
    // The steps stop short of the next knot, which the next segment adds itself: 10 pixels at
    // Spacing 4 give x = 0, 3, 6. Equal knots still give one step.
    const int Steps = SquareRoot(DX * DX + DY * DY) / Spacing + 1;
    for (int I = 0; I < Steps; ++I)
      Path.push_back({A.X + static_cast<int>(DX * I / Steps), A.Y + static_cast<int>(DY * I / Steps)});
  }
  if (!Knots.empty()) {
    for (int Repeat = 0; Repeat < 3; ++Repeat) Path.push_back(Knots.back());
  }
  std::vector<TSample> Samples;
  const int N = static_cast<int>(Path.size()) - 1;
  for (int I = 0; I <= N; ++I)
    Samples.push_back({Narrow(Path[I].X), Narrow(Path[I].Y), PressureAt(Shape, Low, I, N)});
  return Samples;
}

std::vector<TPoint> WavyLine(int X0, int X1, int Y, int Amplitude, int Waves, int Phase,
                             int Spacing) {
  std::vector<TPoint> Points;
  const int Length = std::abs(X1 - X0);
  const int N = Length / Spacing + 1;
  for (int I = 0; I <= N; ++I) {
    const int Angle = Phase + 256 * Waves * I / N;
    Points.push_back({X0 + (X1 - X0) * I / N, Y + Amplitude * Sine1024(Angle) / 1024});
  }
  return Points;
}

std::vector<TPoint> Ellipse(int CX, int CY, int RX, int RY, int N) {
  std::vector<TPoint> Points;
  for (int I = 0; I < N; ++I) {
    const int Angle = 256 * I / N;
    Points.push_back({CX + RX * Sine1024(Angle + 64) / 1024, CY + RY * Sine1024(Angle) / 1024});
  }
  return Points;
}

std::vector<TPoint> Ridge(std::span<const int> Heights, int Step, int Width, int Bottom,
                          TDemoRandom& Random, int Rough) {
  std::vector<TPoint> Top;
  // Each knot takes one draw, even with Rough 0, so an extra knot shifts the later variations.
  // Step must be positive and Heights not empty.
  for (int X = 0, K = 0; X <= Width; X += Step, ++K) {
    const int Y = Heights[static_cast<std::size_t>(K) % Heights.size()];
    Top.push_back({X, Y + Random.Between(-Rough, Rough)});
  }
  return Closed(std::move(Top), Bottom);
}

std::vector<TPoint> Smooth(std::vector<TPoint> Points, int Rounds) {
  for (int Round = 0; Round < Rounds && Points.size() > 2; ++Round) {
    // Each round doubles the number of points: 3 become 6.
    std::vector<TPoint> Cut{Points.front()};
    for (std::size_t K = 0; K + 1 < Points.size(); ++K) {
      const TPoint A = Points[K], B = Points[K + 1];
      Cut.push_back({(3 * A.X + B.X) / 4, (3 * A.Y + B.Y) / 4});
      Cut.push_back({(A.X + 3 * B.X) / 4, (A.Y + 3 * B.Y) / 4});
    }
    Cut.push_back(Points.back());
    Points = std::move(Cut);
  }
  return Points;
}

std::vector<TPoint> Closed(std::vector<TPoint> Top, int Bottom) {
  // Copies, since push_back may move the points; Top needs at least one.
  const TPoint First = Top.front(), Last = Top.back();
  Top.push_back({Last.X, Bottom});
  Top.push_back({First.X, Bottom});
  return Top;
}

std::uint32_t MixColour(std::uint32_t A, std::uint32_t B, int I, int N) {
  std::uint32_t C = 0;
  for (int Shift = 0; Shift <= 16; Shift += 8) {
    const int CA = static_cast<int>(A >> Shift & 0xFF), CB = static_cast<int>(B >> Shift & 0xFF);
    C |= static_cast<std::uint32_t>(CA + (CB - CA) * I / N) << Shift;
  }
  return C;
}
