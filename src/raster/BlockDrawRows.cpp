#include "BlockDrawRows.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "BlockSourceRows.h"
#include "PixelKernels.h"

using namespace BlockDrawMath;

namespace {

// Visits the tiles that the pixels Run (non-negative) cross, one call per tile with its
// column and the part of Run inside it.
template <class F>
void ForEachTileRun(TRange Run, F Visit) {
  for (int X = Run.First; X <= Run.Last;) {
    const int TX = TBlock::TileIndex(X);
    const int End = std::min(Run.Last, TX * TileSize + TileSize - 1);
    Visit(TX, TRange{X, End});
    X = End + 1;
  }
}

int Length(TRange R) { return R.Last - R.First + 1; }

// Out[X - Interior.First] := (A x the falloff) shr 8 for the interior pixels of the row at DY:
// through the falloff kernel where it applies (A = 256 gives the falloff itself), else one by
// one.
template <int Scale>
void InteriorFalloff(const TDiscGrid<Scale>& Disc, i64 DY, TRange Interior, i64 A,
                     std::uint8_t* Out) {
  if (A >= 0 && A <= 256 && Disc.RR < (1 << 24)) {
    const TFalloffRow Row{static_cast<std::int32_t>(Disc.ColumnOffset(Interior.First)), Scale,
                          static_cast<std::int32_t>(DY * DY), static_cast<std::int32_t>(Disc.RR),
                          static_cast<std::int32_t>(A)};
    RowKernels(ActiveKernelPath()).Falloff(Out, Row, Length(Interior));
    return;
  }
  for (int X = Interior.First; X <= Interior.Last; ++X)
    Out[X - Interior.First] =
        static_cast<std::uint8_t>((A * Disc.Falloff(Disc.ColumnOffset(X), DY)) >> 8);
}

// Row[i] := Colours[i] blended in by Alphas[i] for a run of N pixels, through the row kernel;
// a run shorter than a vector goes pixel by pixel, cheaper than the kernel's padding.
void BlendRun(std::uint32_t* Row, const std::uint32_t* Colours, const std::uint8_t* Alphas, int N) {
  if (N < 8) {
    for (int I = 0; I < N; ++I) Row[I] = BlendedPixel(Row[I], Colours[I], Alphas[I]);
    return;
  }
  RowKernels(ActiveKernelPath()).Blend(Row, Colours, Alphas, N);
}

// Out[X - Run.First] := the value of a disc of strength A at pixel X of the row at DY (as the
// byte the primitives store), for the pixels Run of that row: the interior value on All (one
// run, constant unless soft), the rim value elsewhere, with the row's sample reach.
template <int Scale>
void DiscRowValues(const TDiscGrid<Scale>& Disc, i64 DY,
                   const typename TDiscGrid<Scale>::TSampleRows& Samples, TRange Run, TRange All,
                   i64 A, bool IsSoft, std::uint8_t* Out) {
  const TRange Interior = All.Within(Run);
  const auto Rim = [&](int X) {
    const i64 DX = Disc.ColumnOffset(X);
    const int N = TDiscGrid<Scale>::SamplesInside(Samples, DX);
    Out[X - Run.First] = static_cast<std::uint8_t>(Disc.RimValue(N, DX, DY, A, IsSoft));
  };
  if (Interior.Empty()) {
    for (int X = Run.First; X <= Run.Last; ++X) Rim(X);
    return;
  }
  for (int X = Run.First; X < Interior.First; ++X) Rim(X);
  std::uint8_t* Inside = Out + (Interior.First - Run.First);
  if (!IsSoft)
    std::fill_n(Inside, Length(Interior), static_cast<std::uint8_t>(A));
  else
    InteriorFalloff(Disc, DY, Interior, A, Inside);
  for (int X = Interior.Last + 1; X <= Run.Last; ++X) Rim(X);
}

}  // namespace

std::uint32_t* TBlockRows::WritableColourRow(TBlock& B, int TX, int Y) {
  return B.WritableColourTile(TX, TBlock::TileIndex(Y))->PixelRow(TBlock::TileOffset(Y));
}

void TBlockRows::ColourDisc(TBlock& B, const TDiscGrid<4>& Disc, TRange Rows, TRange Cols, i64 A,
                            bool IsSoft, std::uint32_t C) {
  std::uint32_t Colours[TileSize];
  std::fill_n(Colours, TileSize, C);
  std::uint8_t Alphas[TileSize];
  for (int Y = Rows.First; Y <= Rows.Last; ++Y) {
    const i64 DY = Disc.RowOffset(Y);
    const auto Samples = Disc.SampleRows(DY);
    const TDiscRow R = Disc.Row(DY, Samples, Cols);
    ForEachTileRun(R.Some, [&](int TX, TRange Run) {
      DiscRowValues(Disc, DY, Samples, Run, R.All, A, IsSoft, Alphas);
      BlendRun(WritableColourRow(B, TX, Y) + TBlock::TileOffset(Run.First), Colours, Alphas,
               Length(Run));
    });
  }
}

void TBlockRows::ChannelDisc(TBlock& B, const TDiscGrid<5>& Disc, TRange Rows, TRange Cols, i64 A,
                             bool IsSoft, bool Large) {
  std::uint8_t Values[TileSize];
  for (int Y = Rows.First; Y <= Rows.Last; ++Y) {
    const i64 DY = Disc.RowOffset(Y);
    const auto Samples = Disc.SampleRows(DY);
    // A small disc counts the samples of every pixel of its square.
    const TDiscRow R = Large ? Disc.Row(DY, Samples, Cols) : TDiscRow{Cols, {0, -1}};
    // A tile's run at a time, so that the values fit one tile row.
    ForEachTileRun(R.Some, [&](int, TRange Run) {
      DiscRowValues(Disc, DY, Samples, Run, R.All, A, IsSoft, Values);
      B.RaiseChannelRow(Run.First, Y, Values, Length(Run));
    });
  }
}

void TBlockRows::RowSpan(TBlock& B, int Y, TRange Run, i64 HW, i64 C, i64 V) {
  std::uint8_t Values[TileSize];
  ForEachTileRun(Run, [&](int, TRange Part) {
    for (int X = Part.First; X <= Part.Last; ++X)
      Values[X - Part.First] =
          static_cast<std::uint8_t>(SpanValue(HW, C, V, X, TSubPositions::ClosedForm));
    B.RaiseChannelRow(Part.First, Y, Values, Length(Part));
  });
}

void TBlockRows::ColumnSpan(TBlock& B, int X, TRange Run, i64 HW, i64 C, i64 V) {
  const int TX = TBlock::TileIndex(X), LX = TBlock::TileOffset(X);
  ForEachTileRun(Run, [&](int TY, TRange Part) {
    // One pixel per tile row, raised where the span is larger, the tile written only then.
    std::uint8_t Values[TileSize];
    const int FirstRow = TBlock::TileOffset(Part.First), N = Length(Part);
    for (int Y = Part.First; Y <= Part.Last; ++Y)
      Values[Y - Part.First] =
          static_cast<std::uint8_t>(SpanValue(HW, C, V, Y, TSubPositions::ClosedForm));
    const TChannel* Old = B.GetTile(TX, TY);
    bool Raises = false;
    for (int I = 0; I < N; ++I)
      Raises = Raises || Values[I] > (Old ? Old->Row(FirstRow + I)[LX] : 0);
    if (!Raises) return;
    TChannel* T = B.WritableChannelTile(TX, TY);
    for (int I = 0; I < N; ++I) {
      std::uint8_t& P = T->Row(FirstRow + I)[LX];
      P = std::max(P, Values[I]);
    }
  });
}

void TBlockRows::BlurDisc(TBlock& B, const TBlock& Source, int S, const TDiscGrid<4>& Disc,
                          TRange Rows, TRange Cols) {
  // Box sums stay below TDivider::Limit (SpreadLimit).
  const TDivider ByN((2 * i64{S} + 1) * (2 * i64{S} + 1));
  const auto DivideByN = [&ByN](i64 V) { return ByN.Divide(V); };
  std::uint32_t Colours[TileSize];
  std::uint8_t Alphas[TileSize];
  TBoxSums Box(Source, S, Cols, Rows.First);
  for (int Y = Rows.First; Y <= Rows.Last; ++Y) {
    const std::vector<TRgbSum>& Sums = Box.NextRow();
    const i64 DY = Disc.RowOffset(Y);
    ForEachTileRun(Disc.Row(DY, Disc.SampleRows(DY), Cols).All, [&](int TX, TRange Run) {
      InteriorFalloff(Disc, DY, Run, 256, Alphas);
      for (int X = Run.First; X <= Run.Last; ++X)
        Colours[X - Run.First] = RgbColourOf(Sums[X - Cols.First], DivideByN);
      BlendRun(WritableColourRow(B, TX, Y) + TBlock::TileOffset(Run.First), Colours, Alphas,
               Length(Run));
    });
  }
}

void TBlockRows::MaskedBlur(const TBlock& Source, TBlock& Target, const TBlock& Mask, TRange Rows,
                            TRange Cols) {
  static constexpr std::uint8_t NoCoverage[TileSize] = {};
  const TMaskedBlurRowKernel Blur = RowKernels(ActiveKernelPath()).MaskedBlur;
  const int N = Length(Cols);
  // The clamped source rows around the row, each from Cols.First - 1 to Cols.Last + 1.
  std::vector<std::uint32_t> Above(N + 2), Mid(N + 2), Below(N + 2), Centre(N);
  const auto ReadAround = [&](int Y, std::vector<std::uint32_t>& Row) {
    ReadClampedRow(Source, Y, Cols.First - 1, Cols.Last + 1, Row.data());
  };
  ReadAround(Rows.First - 1, Above);
  ReadAround(Rows.First, Mid);
  for (int Y = Rows.First; Y <= Rows.Last; ++Y) {
    if (Y > Rows.First) {
      std::swap(Above, Mid);
      std::swap(Mid, Below);
    }
    ReadAround(Y + 1, Below);
    // The row's own pixels, which the clamped middle row holds where nothing was clamped.
    const std::uint32_t* Own = Mid.data() + 1;
    if (Y >= Source.Height() || Cols.Last >= Source.Width()) {
      ReadPixelRow(Source, Y, Cols.First, Cols.Last, Centre.data());
      Own = Centre.data();
    }
    const int TY = TBlock::TileIndex(Y), LY = TBlock::TileOffset(Y);
    ForEachTileRun(Cols, [&](int TX, TRange Run) {
      const int At = Run.First - Cols.First, LX = TBlock::TileOffset(Run.First);
      const TChannel* M = Mask.GetTile(TX, TY);
      std::uint32_t* Row = Target.WritableColourTile(TX, TY)->PixelRow(LY);
      Blur(Row + LX, {Above.data() + 1 + At, Mid.data() + 1 + At, Below.data() + 1 + At, Own + At},
           M ? M->Row(LY) + LX : NoCoverage, Length(Run));
    });
  }
}
