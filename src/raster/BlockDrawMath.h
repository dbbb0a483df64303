#pragma once

// The integer forms of the drawing primitives (private to src/raster), shared by their
// reference forms, which go pixel by pixel through the block's pixel API, and their row forms.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "Block.h"

namespace BlockDrawMath {

using i64 = std::int64_t;

// Float inputs are bounded to this magnitude, NaN counting as 0: far beyond any block, and
// small enough that every integer product of the primitives fits in 64 bits.
inline constexpr float InputLimit = 16777216.0f;

inline float Bounded(float V) {
  if (V >= -InputLimit && V <= InputLimit) return V;
  if (V > 0) return InputLimit;
  if (V < 0) return -InputLimit;
  return 0.0f;
}

inline i64 Trunc(float V) { return static_cast<i64>(V); }

// A div B for A >= 0 and B > 0: in 32 bits when both fit, the same quotient several times
// faster than a 64-bit division on common processors.
inline i64 DivNonNegative(i64 A, i64 B) {
  constexpr i64 Max32 = 0xFFFFFFFF;
  if (A <= Max32 && B <= Max32)
    return static_cast<std::uint32_t>(A) / static_cast<std::uint32_t>(B);
  return A / B;
}

// floor(A / B) and ceil(A / B) for B > 0.
inline i64 FloorDiv(i64 A, i64 B) { return A >= 0 ? A / B : -((-A + B - 1) / B); }
inline i64 CeilDiv(i64 A, i64 B) { return -FloorDiv(-A, B); }

// The largest Q with Q * Q <= N, for 0 <= N < 2^62.
inline i64 SquareRootFloor(i64 N) {
  i64 Q = static_cast<i64>(std::sqrt(static_cast<double>(N)));
  while (Q * Q > N) --Q;
  while ((Q + 1) * (Q + 1) <= N) ++Q;
  return Q;
}

// V div D for many 0 <= V < Limit and one D > 0, without a division instruction each: the
// quotient through the double reciprocal is off by at most one (its relative error stays
// under 2^-51), and the remainder sets it right.
class TDivider {
public:
  static constexpr i64 Limit = i64{1} << 52;

  explicit TDivider(i64 D) : FD(D), FInverse(1.0 / static_cast<double>(D)) {}

  i64 Divide(i64 V) const {
    const i64 Q = static_cast<i64>(static_cast<double>(V) * FInverse);
    const i64 R = V - Q * FD;
    return Q + (R >= FD) - (R < 0);
  }

private:
  i64 FD;
  double FInverse;
};

// A box of up to (2 * 2^20 + 1)^2 pixels keeps its byte sums below TDivider::Limit.
inline constexpr int SpreadLimit = 1 << 20;
static_assert(255 * (2 * i64{SpreadLimit} + 1) * (2 * i64{SpreadLimit} + 1) < TDivider::Limit);

// An inclusive range of pixel coordinates; empty when First > Last.
struct TRange {
  int First;
  int Last;

  bool Empty() const { return First > Last; }
  TRange Within(TRange R) const { return {std::max(First, R.First), std::min(Last, R.Last)}; }
};

// The part of First..Last whose tiles are in range on a block side of Size pixels. Writes
// elsewhere are dropped and reads give 0 or the default colour, so the primitives skip it.
inline TRange ClipToBlock(i64 First, i64 Last, int Size) {
  const int LastTile = Size / TileSize;
  const i64 LastPixel = LastTile < 0 ? -1 : i64{LastTile} * TileSize + TileSize - 1;
  return {static_cast<int>(std::max<i64>(First, 0)), static_cast<int>(std::min(Last, LastPixel))};
}

// The sub-positions i = 0..63 of the pixel that starts at Start (1/64 pixel) within HW of C:
// |Start + i - C| < HW, so 1 - HW - (Start - C) <= i <= HW - (Start - C) - 1.
inline i64 SubPositionsWithin(i64 Start, i64 HW, i64 C) {
  const i64 U = Start - C;
  return std::max<i64>(0, std::min<i64>(63, HW - U - 1) - std::max<i64>(0, 1 - HW - U) + 1);
}

// The coverage a span of half length HW about C (1/64 pixel) at full value V gives pixel P:
// V when the pixel lies wholly inside, else V times the share of its sub-positions inside,
// counted one by one (Counted) or in closed form.
enum class TSubPositions { Counted, ClosedForm };

inline i64 SpanValue(i64 HW, i64 C, i64 V, i64 P, TSubPositions How) {
  const i64 Start = 64 * P;
  if (HW > std::abs(C - Start) + 64) return V;
  i64 N = 0;
  if (How == TSubPositions::ClosedForm)
    N = SubPositionsWithin(Start, HW, C);
  else
    for (int I = 0; I < 64; ++I) N += HW > std::abs(Start + I - C);
  return (V * N) / 64;
}

// How many of a pixel's four corners lie inside a disc.
enum class TCover { None, Some, All };

// The rim pixels of a disc, whose samples are counted: those of its square that its corners
// tell (some corner inside, not all), or every pixel of the square, as a small disc has it.
enum class TDiscRim : bool { WholeSquare, ByCorners };

// The pixels of one row of a disc's square: those with some corner inside (the rim and the
// interior) and those with every corner inside (the interior); the interior lies within.
struct TDiscRow {
  TRange Some;
  TRange All;
};

// A disc on a grid of Scale x Scale samples per pixel, centre and radius truncated once.
template <int Scale>
struct TDiscGrid {
  TDiscGrid(float ACX, float ACY, float Radius)
      : CX(Trunc(static_cast<float>(Scale) * ACX)),
        CY(Trunc(static_cast<float>(Scale) * ACY)),
        RR(Trunc(static_cast<float>(Scale) * Radius) * Trunc(static_cast<float>(Scale) * Radius)) {}

  bool Inside(i64 DX, i64 DY) const { return DX * DX + DY * DY < RR; }

  // The corners of the pixel whose top-left corner lies at (DX, DY) from the centre: its
  // farthest corner decides All, its nearest None.
  TCover Corners(i64 DX, i64 DY) const {
    const i64 X0 = DX * DX, X1 = (DX + Scale) * (DX + Scale);
    const i64 Y0 = DY * DY, Y1 = (DY + Scale) * (DY + Scale);
    if (std::max(X0, X1) + std::max(Y0, Y1) < RR) return TCover::All;
    return std::min(X0, X1) + std::min(Y0, Y1) < RR ? TCover::Some : TCover::None;
  }

  int SamplesInside(i64 DX, i64 DY) const {
    int N = 0;
    for (int I = 0; I < Scale; ++I)
      for (int J = 0; J < Scale; ++J) N += Inside(DX + J, DY + I);
    return N;
  }

  // The samples of the pixel row whose top edge lies at DY: on its sample row I (0 .. Scale -
  // 1), the sample offsets Z with Z * Z < RR - (DY + I)^2 are -Reach[I] .. Reach[I] (none when
  // negative); Reach[Scale] is that of the next pixel row's top edge, the pixel row's bottom.
  struct TSampleRows {
    i64 Reach[Scale + 1];
  };

  TSampleRows SampleRows(i64 DY) const {
    TSampleRows R;
    for (int I = 0; I <= Scale; ++I) R.Reach[I] = Reach(DY + I);
    return R;
  }

  // SampleRows(DY) from Above = SampleRows(DY - Scale): the top edge of the pixel row is the
  // bottom edge of the row above.
  TSampleRows SampleRowsBelow(const TSampleRows& Above, i64 DY) const {
    TSampleRows R;
    R.Reach[0] = Above.Reach[Scale];
    for (int I = 1; I <= Scale; ++I) R.Reach[I] = Reach(DY + I);
    return R;
  }

  // SamplesInside(DX, DY) counted row by row: the offsets DX .. DX + Scale - 1 within reach.
  static int SamplesInside(const TSampleRows& R, i64 DX) {
    i64 N = 0;
    for (int I = 0; I < Scale; ++I)
      N += std::max<i64>(0, std::min(DX + Scale - 1, R.Reach[I]) - std::max(DX, -R.Reach[I]) + 1);
    return static_cast<int>(N);
  }

  // 255 at the centre falling to 0 at the rim; only called when RR > 0.
  i64 Falloff(i64 DX, i64 DY) const {
    return std::max<i64>(255 - DivNonNegative((DX * DX + DY * DY) * 255, RR), 0);
  }

  // A times the share N / Scale^2 of the rim pixel's samples inside (times the falloff when
  // soft).
  i64 RimValue(i64 N, i64 DX, i64 DY, i64 A, TSoft S) const {
    if (S == TSoft::No) return (A * N) / (Scale * Scale);
    return N == 0 ? 0 : ((A * N * Falloff(DX, DY)) >> 8) / (Scale * Scale);
  }

  i64 RimValue(i64 DX, i64 DY, i64 A, TSoft S) const {
    return RimValue(SamplesInside(DX, DY), DX, DY, A, S);
  }

  // A inside (times the falloff when soft).
  i64 InteriorValue(i64 DX, i64 DY, i64 A, TSoft S) const {
    return S == TSoft::Yes ? (A * Falloff(DX, DY)) >> 8 : A;
  }

  // The value V a disc of strength A gives the pixel at (DX, DY): the interior value inside,
  // the rim value on the rim; False when every corner is outside.
  bool Value(i64 DX, i64 DY, i64 A, TSoft S, TDiscRim Rim, i64& V) const {
    const TCover In = Rim == TDiscRim::ByCorners ? Corners(DX, DY) : TCover::Some;
    if (In == TCover::None) return false;
    V = In == TCover::All ? InteriorValue(DX, DY, A, S) : RimValue(DX, DY, A, S);
    return true;
  }

  i64 ColumnOffset(int X) const { return i64{Scale} * X - CX; }
  i64 RowOffset(int Y) const { return i64{Scale} * Y - CY; }

  // The pixels of Cols on the row whose top edge lies at DY, with sample rows Samples, sorted by
  // their corners as Corners sorts them. A corner offset Z along x lies inside with the row's
  // top or bottom edge when |Z| is within that edge's reach; the nearer edge reaches farther.
  TDiscRow Row(i64 DY, const TSampleRows& Samples, TRange Cols) const {
    const i64 NearReach = std::max(Samples.Reach[0], Samples.Reach[Scale]);
    const i64 FarReach = std::min(Samples.Reach[0], Samples.Reach[Scale]);
    TDiscRow R{{0, -1}, {0, -1}};
    if (NearReach < 0) return R;
    // Both corners inside: -FarReach <= DX and DX + Scale <= FarReach.
    if (FarReach >= 0) {
      const i64 Q = FarReach;
      R.All = Clamped(CeilDiv(CX - Q, Scale), FloorDiv(CX + Q - Scale, Scale)).Within(Cols);
    }
    // A corner inside: -Q - Scale <= DX <= Q. Exactly so, but for a disc under two samples
    // across (2Q + 1 < Scale), where a pixel can straddle the centre with both corners
    // outside; that pixel is then the only one of the row in the range.
    const i64 Q = NearReach;
    R.Some = Clamped(CeilDiv(CX - Q - Scale, Scale), FloorDiv(CX + Q, Scale)).Within(Cols);
    if (R.Some.First == R.Some.Last && Corners(ColumnOffset(R.Some.First), DY) == TCover::None)
      R.Some = {0, -1};
    return R;
  }

  // Visits the pixels of the disc's square, rows outer, with each pixel's top-left corner
  // relative to the centre in samples.
  template <class F>
  void ForEachPixel(TRange Rows, TRange Cols, F Visit) const {
    for (int Y = Rows.First; Y <= Rows.Last; ++Y) {
      const i64 DY = RowOffset(Y);
      for (int X = Cols.First; X <= Cols.Last; ++X) Visit(X, Y, ColumnOffset(X), DY);
    }
  }

  i64 CX;
  i64 CY;
  i64 RR;

private:
  // The largest offset Z with Z * Z < RR - DZ^2 (-1 when there is none).
  i64 Reach(i64 DZ) const {
    const i64 T = RR - DZ * DZ;
    return T > 0 ? SquareRootFloor(T - 1) : -1;
  }

  // First..Last limited to the int range, where any clipped column range lies.
  static TRange Clamped(i64 First, i64 Last) {
    constexpr i64 Lo = -(i64{1} << 31), Hi = (i64{1} << 31) - 1;
    return {static_cast<int>(std::clamp(First, Lo, Hi)),
            static_cast<int>(std::clamp(Last, Lo, Hi))};
  }
};

}  // namespace BlockDrawMath
