// TBlock's drawing primitives: supersampled discs, coverage spans and the two blurs. They go
// pixel by pixel through the block's pixel API, so writes outside the in-range tiles are
// dropped and every tile that receives a write is created.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "Block.h"
#include "PixelKernels.h"

namespace {

using i64 = std::int64_t;

// Float inputs are bounded to this magnitude, NaN counting as 0: far beyond any block, and
// small enough that every integer product below fits in 64 bits.
constexpr float InputLimit = 16777216.0f;

float Bounded(float V) {
  if (V >= -InputLimit && V <= InputLimit) return V;
  if (V > 0) return InputLimit;
  if (V < 0) return -InputLimit;
  return 0.0f;
}

i64 Trunc(float V) { return static_cast<i64>(V); }

// A div B for A >= 0 and B > 0: in 32 bits when both fit, the same quotient several times
// faster than a 64-bit division on common processors.
i64 DivNonNegative(i64 A, i64 B) {
  constexpr i64 Max32 = 0xFFFFFFFF;
  if (A <= Max32 && B <= Max32)
    return static_cast<std::uint32_t>(A) / static_cast<std::uint32_t>(B);
  return A / B;
}

// A box of up to (2 * 2^20 + 1)^2 pixels keeps its byte sums inside 64 bits.
constexpr int SpreadLimit = 1 << 20;

// An inclusive range of pixel coordinates; empty when First > Last.
struct TRange {
  int First;
  int Last;
};

// The part of First..Last whose tiles are in range on a block side of Size pixels. Writes
// elsewhere are dropped and reads give 0 or the default colour, so the primitives skip it.
TRange ClipToBlock(i64 First, i64 Last, int Size) {
  const int LastTile = Size / TileSize;
  const i64 LastPixel = LastTile < 0 ? -1 : i64{LastTile} * TileSize + TileSize - 1;
  return {static_cast<int>(std::max<i64>(First, 0)), static_cast<int>(std::min(Last, LastPixel))};
}

// How many of a pixel's four corners lie inside a disc.
enum class TCover { None, Some, All };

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

  // 255 at the centre falling to 0 at the rim; only called when RR > 0.
  i64 Falloff(i64 DX, i64 DY) const {
    return std::max<i64>(255 - DivNonNegative((DX * DX + DY * DY) * 255, RR), 0);
  }

  // A times the share of the rim pixel's samples inside (times the falloff when soft).
  i64 RimValue(i64 DX, i64 DY, i64 A, bool IsSoft) const {
    const i64 N = SamplesInside(DX, DY);
    if (!IsSoft) return (A * N) / (Scale * Scale);
    return N == 0 ? 0 : ((A * N * Falloff(DX, DY)) >> 8) / (Scale * Scale);
  }

  // The value V a disc of strength A gives the pixel at (DX, DY): A (times the falloff when
  // soft) inside, the rim value on the rim; False when every corner is outside. Without
  // TestCorners every pixel counts as a rim pixel.
  bool Value(i64 DX, i64 DY, i64 A, bool IsSoft, bool TestCorners, i64& V) const {
    const TCover In = TestCorners ? Corners(DX, DY) : TCover::Some;
    if (In == TCover::None) return false;
    V = In == TCover::All ? (IsSoft ? (A * Falloff(DX, DY)) >> 8 : A) : RimValue(DX, DY, A, IsSoft);
    return true;
  }

  // Visits the pixels of the disc's square, rows outer, with each pixel's top-left corner
  // relative to the centre in samples.
  template <class F>
  void ForEachPixel(TRange Rows, TRange Cols, F Visit) const {
    for (int Y = Rows.First; Y <= Rows.Last; ++Y) {
      const i64 DY = i64{Scale} * Y - CY;
      for (int X = Cols.First; X <= Cols.Last; ++X) Visit(X, Y, i64{Scale} * X - CX, DY);
    }
  }

  i64 CX;
  i64 CY;
  i64 RR;
};

struct TRgbSum {
  i64 R = 0;
  i64 G = 0;
  i64 B = 0;
};

TRgbSum ReadRgb(const TBlock& Source, int X, int Y) {
  std::uint32_t Top, R, G, B;
  Source.GetChannels(X, Y, Top, R, G, B, Accumulate::No);
  return {R, G, B};
}

void AddScaled(TRgbSum& Sum, const TRgbSum& V, i64 Weight) {
  Sum.R += Weight * V.R;
  Sum.G += Weight * V.G;
  Sum.B += Weight * V.B;
}

std::uint32_t RgbColour(const TRgbSum& Sum, i64 Divisor) {
  return static_cast<std::uint32_t>((DivNonNegative(Sum.R, Divisor) << 16) |
                                    (DivNonNegative(Sum.G, Divisor) << 8) |
                                    DivNonNegative(Sum.B, Divisor)) |
         0xFF000000u;
}

// The reference box sum: every pixel of the box read on its own (the source clamps).
TRgbSum DirectBoxSum(const TBlock& Source, int S, int X, int Y) {
  TRgbSum Sum;
  for (int I = -S; I <= S; ++I)
    for (int J = -S; J <= S; ++J) AddScaled(Sum, ReadRgb(Source, X + J, Y + I), 1);
  return Sum;
}

// A coordinate clamped into 0..Size - 1, as the source's reads clamp it (a side below 1 maps
// everything to one place).
int ClampTo(i64 V, int Size) {
  return Size < 1 ? Size - 1 : static_cast<int>(std::clamp<i64>(V, 0, Size - 1));
}

// Visits each distinct clamped coordinate of First..Last once with its multiplicity, so a box
// reaching far beyond the canvas costs no more than the canvas.
template <class F>
void ForClampedRange(i64 First, i64 Last, int Size, F Visit) {
  if (Size < 1) {
    Visit(Size - 1, Last - First + 1);
    return;
  }
  if (First < 0) Visit(0, std::min<i64>(Last, -1) - First + 1);
  for (i64 V = std::max<i64>(First, 0); V <= std::min<i64>(Last, Size - 1); ++V)
    Visit(static_cast<int>(V), 1);
  if (Last > Size - 1) Visit(Size - 1, Last - std::max<i64>(First, Size) + 1);
}

// Box sums over (2S + 1)^2 clamped source pixels for columns Cols of consecutive rows, kept as
// sliding sums: per source column the sum over the box's rows, moved down one row at a time,
// and along the row a window over those column sums. Integer sums, so exactly the direct ones.
class TBoxSums {
public:
  TBoxSums(const TBlock& Source, int S, TRange Cols, int FirstRow)
      : FSource(Source),
        FS(S),
        FCols(Cols),
        FFirstColumn(ClampTo(i64{Cols.First} - S, Source.Width())),
        FRow(FirstRow),
        FColumnSums(ClampTo(i64{Cols.Last} + S, Source.Width()) - FFirstColumn + 1),
        FSourceRow(FColumnSums.size()),
        FRowSums(Cols.Last - Cols.First + 1) {
    ForClampedRange(i64{FirstRow} - S, i64{FirstRow} + S, Source.Height(),
                    [this](int V, i64 Count) { AddSourceRow(V, Count); });
  }

  // The sums of row FirstRow on the first call, of the next row on every further call.
  const std::vector<TRgbSum>& NextRow() {
    if (FStarted) MoveDown();
    FStarted = true;
    const int W = FSource.Width();
    TRgbSum Sum;
    ForClampedRange(i64{FCols.First} - FS, i64{FCols.First} + FS, W,
                    [&](int U, i64 Count) { AddScaled(Sum, Column(U), Count); });
    FRowSums[0] = Sum;
    for (int X = FCols.First + 1; X <= FCols.Last; ++X) {
      AddScaled(Sum, Column(ClampTo(i64{X} + FS, W)), 1);
      AddScaled(Sum, Column(ClampTo(i64{X} - 1 - FS, W)), -1);
      FRowSums[X - FCols.First] = Sum;
    }
    return FRowSums;
  }

private:
  const TRgbSum& Column(int U) const { return FColumnSums[U - FFirstColumn]; }

  // Adds Count times the source's row V (clamped) over the summed columns.
  void AddSourceRow(int V, i64 Count) {
    ReadSourceRow(V);
    for (std::size_t K = 0; K < FColumnSums.size(); ++K) {
      const std::uint32_t C = FSourceRow[K];
      AddScaled(FColumnSums[K], {(C >> 16) & 0xFF, (C >> 8) & 0xFF, C & 0xFF}, Count);
    }
  }

  // The summed columns of the clamped row V, tile by tile: a pixel of a tile that exists, else
  // the default colour, as GetChannels reads them. A source without pixels goes through
  // GetChannels itself.
  void ReadSourceRow(int V) {
    const int Last = FFirstColumn + static_cast<int>(FSourceRow.size()) - 1;
    if (FFirstColumn < 0 || V < 0) {
      for (int U = FFirstColumn; U <= Last; ++U) {
        const TRgbSum P = ReadRgb(FSource, U, V);
        FSourceRow[U - FFirstColumn] = static_cast<std::uint32_t>(P.R << 16 | P.G << 8 | P.B);
      }
      return;
    }
    const int TY = TBlock::TileIndex(V);
    const int Y = TBlock::TileOffset(V);
    for (int U = FFirstColumn; U <= Last;) {
      const int TX = TBlock::TileIndex(U);
      const int End = std::min(Last, TX * TileSize + TileSize - 1);
      const TTC* Tile = FSource.GetColourTile(TX, TY);
      for (; U <= End; ++U)
        FSourceRow[U - FFirstColumn] =
            Tile ? Tile->PixelRow(Y)[TBlock::TileOffset(U)] : FSource.DefaultColour();
    }
  }

  void MoveDown() {
    const int H = FSource.Height();
    const int Leaving = ClampTo(i64{FRow} - FS, H);
    const int Entering = ClampTo(i64{FRow} + FS + 1, H);
    ++FRow;
    if (Leaving == Entering) return;
    AddSourceRow(Leaving, -1);
    AddSourceRow(Entering, 1);
  }

  const TBlock& FSource;
  int FS;
  TRange FCols;
  int FFirstColumn;
  int FRow;
  bool FStarted = false;
  std::vector<TRgbSum> FColumnSums;
  std::vector<std::uint32_t> FSourceRow;
  std::vector<TRgbSum> FRowSums;
};

// A coverage span from P0 to P1 along a row or column of Size pixels, in 1/64 pixel, combined
// by the maximum rule.
template <class Read, class Write>
void DrawCoverageSpan(std::uint8_t Value, float P0, float P1, float Opacity, int Size,
                      Read Get, Write Set) {
  P0 = Bounded(P0);
  P1 = Bounded(P1);
  Opacity = Bounded(Opacity);
  const i64 HW = Trunc((P1 - P0) / 2.0f * 64.0f);
  const i64 C = Trunc((P1 + P0) / 2.0f * 64.0f);
  const i64 V = Trunc(static_cast<float>(Value) * Opacity);
  const TRange Range = ClipToBlock(Trunc(P0 - 1.0f), Trunc(P1 + 1.0f), Size);
  for (int P = Range.First; P <= Range.Last; ++P) {
    const i64 Start = i64{64} * P;
    i64 W = V;
    if (!(HW > std::abs(C - Start) + 64)) {
      i64 N = 0;
      for (int I = 0; I < 64; ++I) N += HW > std::abs(Start + I - C);
      W = (V * N) / 64;
    }
    if (W > Get(P)) Set(P, static_cast<std::uint8_t>(W));
  }
}

}  // namespace

void TBlock::DrawColourDisc(std::uint32_t Colour, Soft S, float CX, float CY, float Radius,
                            float Opacity) {
  CX = Bounded(CX);
  CY = Bounded(CY);
  Radius = Bounded(Radius);
  Opacity = Bounded(Opacity);
  const bool IsSoft = S == Soft::Yes && !(Radius < 3.0f);
  const TRange Rows = ClipToBlock(Trunc(CY - Radius), Trunc(CY + Radius), Height());
  const TRange Cols = ClipToBlock(Trunc(CX - Radius), Trunc(CX + Radius), Width());
  const TDiscGrid<4> Disc(CX, CY, Radius);
  const i64 A = Trunc(255.0f * Opacity);
  const std::uint32_t C = Colour | 0xFF000000u;
  Disc.ForEachPixel(Rows, Cols, [&](int X, int Y, i64 DX, i64 DY) {
    i64 Alpha;
    if (Disc.Value(DX, DY, A, IsSoft, true, Alpha))
      BlendPixel(X, Y, C, static_cast<std::uint8_t>(Alpha));
  });
}

void TBlock::DrawChannelDisc(std::uint8_t Value, float CX, float CY, float Radius,
                             float Opacity, Soft S) {
  if (!(Radius > 0.0f)) return;
  CX = Bounded(CX);
  CY = Bounded(CY);
  Radius = Bounded(Radius);
  Opacity = Bounded(Opacity);
  const bool Large = Radius > 3.0f;
  const TRange Rows = ClipToBlock(Trunc(CY - Radius), Trunc(CY + Radius), Height());
  const TRange Cols = ClipToBlock(Trunc(CX - Radius), Trunc(CX + Radius), Width());
  const TDiscGrid<5> Disc(CX, CY, Radius);
  const i64 A = Trunc(static_cast<float>(Value) * Opacity);
  Disc.ForEachPixel(Rows, Cols, [&](int X, int Y, i64 DX, i64 DY) {
    i64 V;
    if (Disc.Value(DX, DY, A, S == Soft::Yes, Large, V) && V > GetChannelPixel(X, Y))
      SetChannelPixel(X, Y, static_cast<std::uint8_t>(V));
  });
}

void TBlock::DrawChannelRowSpan(int Y, std::uint8_t Value, float X0, float X1, float Opacity) {
  DrawCoverageSpan(
      Value, X0, X1, Opacity, Width(), [&](int X) { return GetChannelPixel(X, Y); },
      [&](int X, std::uint8_t V) { SetChannelPixel(X, Y, V); });
}

void TBlock::DrawChannelColumnSpan(int X, std::uint8_t Value, float Y0, float Y1,
                                   float Opacity) {
  DrawCoverageSpan(
      Value, Y0, Y1, Opacity, Height(), [&](int Y) { return GetChannelPixel(X, Y); },
      [&](int Y, std::uint8_t V) { SetChannelPixel(X, Y, V); });
}

// Source is another block than Self: the sliding sums read source rows ahead of the writes.
void TBlock::DrawBlurDisc(const TBlock& Source, int Spread, float CX, float CY, float Radius) {
  CX = Bounded(CX);
  CY = Bounded(CY);
  Radius = Bounded(Radius);
  const TRange Rows = ClipToBlock(Trunc(CY - Radius), Trunc(CY + Radius + 1.0f), Height());
  const TRange Cols = ClipToBlock(Trunc(CX - Radius), Trunc(CX + Radius + 1.0f), Width());
  if (Rows.First > Rows.Last || Cols.First > Cols.Last) return;
  const TDiscGrid<4> Disc(CX, CY, Radius);
  const int S = std::min(Spread == 0 ? 1 : Spread, SpreadLimit);
  const i64 N = (2 * i64{S} + 1) * (2 * i64{S} + 1);
  // The reference path sums every box pixel on its own; a negative spread leaves the box
  // empty, every sum 0.
  const bool Direct = ActiveKernelPath() == KernelPath::Reference || S < 0;
  std::optional<TBoxSums> Box;
  if (!Direct) Box.emplace(Source, S, Cols, Rows.First);
  for (int Y = Rows.First; Y <= Rows.Last; ++Y) {
    const std::vector<TRgbSum>* Sums = Box ? &Box->NextRow() : nullptr;
    const i64 DY = 4 * i64{Y} - Disc.CY;
    for (int X = Cols.First; X <= Cols.Last; ++X) {
      const i64 DX = 4 * i64{X} - Disc.CX;
      if (Disc.Corners(DX, DY) != TCover::All) continue;
      const TRgbSum Sum = Sums ? (*Sums)[X - Cols.First] : DirectBoxSum(Source, S, X, Y);
      BlendPixel(X, Y, RgbColour(Sum, N), static_cast<std::uint8_t>(Disc.Falloff(DX, DY)));
    }
  }
}

void TBlock::MaskedBlurTo(TBlock& Target, const TBlock& Mask, int X, int Y, int W, int H) const {
  const TRange Rows = ClipToBlock(Y, i64{Y} + H - 1, Target.Height());
  const TRange Cols = ClipToBlock(X, i64{X} + W - 1, Target.Width());
  for (int PY = Rows.First; PY <= Rows.Last; ++PY) {
    for (int PX = Cols.First; PX <= Cols.Last; ++PX) {
      const int M = Mask.GetChannelPixel(PX, PY);
      if (M <= 1) {
        Target.SetPixel(PX, PY, GetPixel(PX, PY));
        continue;
      }
      // (w * centre + the eight neighbours) div (8 + w), w = 32 - min(m, 31).
      const int Weight = 32 - std::min(M, 31);
      TRgbSum Sum;
      for (int I = -1; I <= 1; ++I)
        for (int J = -1; J <= 1; ++J)
          AddScaled(Sum, ReadRgb(*this, PX + J, PY + I), I == 0 && J == 0 ? Weight : 1);
      Target.SetPixel(PX, PY, RgbColour(Sum, 8 + Weight));
    }
  }
}
