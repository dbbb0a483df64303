#include "BlockDrawRows.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

// Row[i] := Colours[i] blended in by Alphas[i] for a run of N pixels, through the row kernel;
// a run shorter than a vector goes pixel by pixel, cheaper than the kernel's padding.
void BlendRun(std::uint32_t* Row, const std::uint32_t* Colours, const std::uint8_t* Alphas, int N) {
  if (N < 8) {
    for (int I = 0; I < N; ++I) Row[I] = BlendedPixel(Row[I], Colours[I], Alphas[I]);
    return;
  }
  RowKernels(ActiveKernelPath()).Blend(Row, Colours, Alphas, N);
}

// Visits the pixel rows Rows of a disc, each with its top edge's offset from the centre and
// its sample rows, those of a row's top edge taken from the row above.
template <int Scale, class F>
void ForEachDiscRow(const TDiscGrid<Scale>& Disc, TRange Rows, F Visit) {
  if (Rows.Empty()) return;
  auto Samples = Disc.SampleRows(Disc.RowOffset(Rows.First));
  for (int Y = Rows.First;; ++Y) {
    Visit(Y, Disc.RowOffset(Y), Samples);
    if (Y == Rows.Last) return;
    Samples = Disc.SampleRowsBelow(Samples, Disc.RowOffset(Y + 1));
  }
}

// The pixels of the tiles that the pixels Run (non-negative) cross.
TRange TileRowsAround(TRange Run) {
  return {Run.First - TBlock::TileOffset(Run.First),
          Run.Last + TileSize - 1 - TBlock::TileOffset(Run.Last)};
}

// The pixels of a group of the widest vector kernels; a tile row holds whole groups.
constexpr int VectorPixels = 8;
static_assert(TileSize % VectorPixels == 0);

// The values of the rows of a disc of strength A (as the bytes the primitives store), a row at
// a time, kept over the tiles that the row's pixels cross with 0 beside them, so that a row
// goes into its tiles as whole tile rows or whole vectors: 0 raises a coverage pixel nowhere
// and blends a colour pixel to itself. Through the disc row kernels where their bounds hold
// on the disc's square Rows x Cols (then on every row of it), else pixel by pixel.
template <int Scale>
class TDiscRowValues {
public:
  using TSampleRows = typename TDiscGrid<Scale>::TSampleRows;

  TDiscRowValues(const TDiscGrid<Scale>& Disc, TRange Rows, TRange Cols, i64 A, TSoft S)
      : FDisc(Disc),
        FA(A),
        FSoft(S),
        FKernel(KernelsTake(Rows, Cols) ? KernelOf(S) : nullptr),
        FFirst(TileRowsAround(Cols).First),
        FValues(static_cast<std::size_t>(Length(TileRowsAround(Cols)))) {}

  // The values of the pixels R.Some of the row at DY, the interior value on R.All and the rim
  // value elsewhere; 0 on the other pixels of the tiles they cross.
  void Fill(i64 DY, const TSampleRows& Samples, const TDiscRow& R) {
    const TRange Tiles = TileRowsAround(R.Some);
    std::fill(At(Tiles.First), At(R.Some.First), 0);
    if (FKernel)
      FillByKernel(DY, Samples, R);
    else
      FillByPixel(DY, Samples, R);
    std::fill(At(R.Some.Last + 1), At(Tiles.Last + 1), 0);
  }

  // The value of pixel X, and those after it.
  std::uint8_t* At(int X) { return FValues.data() + (X - FFirst); }

private:
  static TDiscCoverageRowKernel KernelOf(TSoft S) {
    const TRowKernels& K = RowKernels(ActiveKernelPath());
    return S == TSoft::Yes ? K.SoftDisc : K.HardDisc;
  }

  // The kernels' bounds (PixelKernels.h) on the square; the reaches stay below the radius in
  // samples, under 2^27.
  bool KernelsTake(TRange Rows, TRange Cols) const {
    constexpr i64 Limit = i64{1} << 30;
    const i64 DX =
        std::max(std::abs(FDisc.ColumnOffset(Cols.First)), std::abs(FDisc.ColumnOffset(Cols.Last)));
    const i64 DY =
        std::max(std::abs(FDisc.RowOffset(Rows.First)), std::abs(FDisc.RowOffset(Rows.Last)));
    if (FA < 0 || FA > 256 || DX >= Limit) return false;
    return FSoft == TSoft::No ||
           (FDisc.RR > 0 && FDisc.RR < (1 << 24) && DX * DX + DY * DY < Limit);
  }

  void FillByKernel(i64 DY, const TSampleRows& Samples, const TDiscRow& R) {
    const TRange Interior = R.All.Within(R.Some);
    TDiscCoverageRow Row{static_cast<std::int32_t>(FDisc.ColumnOffset(R.Some.First)),
                         Scale,
                         FSoft == TSoft::Yes ? static_cast<std::int32_t>(DY * DY) : 0,
                         FSoft == TSoft::Yes ? static_cast<std::int32_t>(FDisc.RR) : 0,
                         static_cast<std::int32_t>(FA),
                         {},
                         Interior.First - R.Some.First,
                         Interior.Last - R.Some.First};
    for (int K = 0; K < Scale; ++K) Row.Reach[K] = static_cast<std::int32_t>(Samples.Reach[K]);
    FKernel(At(R.Some.First), Row, Length(R.Some));
  }

  void FillByPixel(i64 DY, const TSampleRows& Samples, const TDiscRow& R) {
    for (int X = R.Some.First; X <= R.Some.Last; ++X) {
      const i64 DX = FDisc.ColumnOffset(X);
      const i64 V =
          X >= R.All.First && X <= R.All.Last
              ? FDisc.InteriorValue(DX, DY, FA, FSoft)
              : FDisc.RimValue(TDiscGrid<Scale>::SamplesInside(Samples, DX), DX, DY, FA, FSoft);
      *At(X) = static_cast<std::uint8_t>(V);
    }
  }

  const TDiscGrid<Scale>& FDisc;
  i64 FA;
  TSoft FSoft;
  TDiscCoverageRowKernel FKernel;
  int FFirst;
  std::vector<std::uint8_t> FValues;
};

// The tiles of one tile row at a time, in the tile columns of Cols, as a primitive fetched
// them for writing (nullptr for those it did not yet), so that it fetches each once per tile
// row.
class TTileRows {
public:
  explicit TTileRows(TRange Cols)
      : FFirstColumn(TBlock::TileIndex(Cols.First)),
        FTiles(static_cast<std::size_t>(TBlock::TileIndex(Cols.Last) - FFirstColumn + 1)) {}

  // The entry of tile column TX in the tile row of pixel row Y.
  TChannel*& At(int TX, int Y) {
    if (const int TY = TBlock::TileIndex(Y); TY != FTileRow) {
      std::fill(FTiles.begin(), FTiles.end(), nullptr);
      FTileRow = TY;
    }
    return FTiles[static_cast<std::size_t>(TX - FFirstColumn)];
  }

private:
  int FFirstColumn;
  int FTileRow = -1;
  std::vector<TChannel*> FTiles;
};

}  // namespace

std::uint32_t* TBlockRows::WritableColourRow(TBlock& B, TChannel*& Tile, int TX, int Y) {
  if (!Tile) Tile = B.WritableColourTile(TX, TBlock::TileIndex(Y));
  return static_cast<TTC*>(Tile)->PixelRow(TBlock::TileOffset(Y));
}

void TBlockRows::ColourDisc(TBlock& B, const TDiscGrid<4>& Disc, TRange Rows, TRange Cols, i64 A,
                            TSoft S, std::uint32_t C) {
  if (Rows.Empty() || Cols.Empty()) return;
  const TBlendRowKernel Blend = RowKernels(ActiveKernelPath()).Blend;
  std::uint32_t Colours[TileSize];
  std::fill_n(Colours, TileSize, C);
  TDiscRowValues Alphas(Disc, Rows, Cols, A, S);
  TTileRows Tiles(Cols);
  ForEachDiscRow(Disc, Rows, [&](int Y, i64 DY, const auto& Samples) {
    const TDiscRow R = Disc.Row(DY, Samples, Cols);
    if (R.Some.Empty()) return;
    Alphas.Fill(DY, Samples, R);
    ForEachTileRun(R.Some, [&](int TX, TRange Run) {
      // Whole vectors: the pixels beside the run take opacity 0, which keeps them.
      const int First = Run.First & -VectorPixels, End = (Run.Last | (VectorPixels - 1)) + 1;
      Blend(WritableColourRow(B, Tiles.At(TX, Y), TX, Y) + TBlock::TileOffset(First), Colours,
            Alphas.At(First), End - First);
    });
  });
}

void TBlockRows::ChannelDisc(TBlock& B, const TDiscGrid<5>& Disc, TRange Rows, TRange Cols, i64 A,
                             TSoft S, TDiscRim Rim) {
  if (Rows.Empty() || Cols.Empty()) return;
  TDiscRowValues Values(Disc, Rows, Cols, A, S);
  TTileRows Tiles(Cols);
  ForEachDiscRow(Disc, Rows, [&](int Y, i64 DY, const auto& Samples) {
    // A small disc counts the samples of every pixel of its square.
    const TDiscRow R =
        Rim == TDiscRim::ByCorners ? Disc.Row(DY, Samples, Cols) : TDiscRow{Cols, {0, -1}};
    if (R.Some.Empty()) return;
    Values.Fill(DY, Samples, R);
    // Whole tile rows: 0 raises nothing.
    ForEachTileRun(R.Some, [&](int TX, TRange) {
      B.RaiseChannelTileRow(TX, Y, Values.At(TX * TileSize), Tiles.At(TX, Y));
    });
  });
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
  // The falloff itself: a soft disc of strength 256 on its interior.
  TDiscRowValues Alphas(Disc, Rows, Cols, 256, TSoft::Yes);
  TTileRows Tiles(Cols);
  TBoxSums Box(Source, S, Cols, Rows.First);
  ForEachDiscRow(Disc, Rows, [&](int Y, i64 DY, const auto& Samples) {
    const std::vector<TRgbSum>& Sums = Box.NextRow();
    const TRange All = Disc.Row(DY, Samples, Cols).All;
    if (All.Empty()) return;
    Alphas.Fill(DY, Samples, {All, All});
    ForEachTileRun(All, [&](int TX, TRange Run) {
      for (int X = Run.First; X <= Run.Last; ++X)
        Colours[X - Run.First] = RgbColourOf(Sums[X - Cols.First], DivideByN);
      BlendRun(WritableColourRow(B, Tiles.At(TX, Y), TX, Y) + TBlock::TileOffset(Run.First),
               Colours, Alphas.At(Run.First), Length(Run));
    });
  });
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
