#include "BlockSourceRows.h"

#include <algorithm>

using BlockDrawMath::i64;
using BlockDrawMath::TRange;

namespace {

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

}  // namespace

void ReadPixelRow(const TBlock& B, int Y, int First, int Last, std::uint32_t* Out) {
  if (Y < 0 || First < 0) {
    for (int X = First; X <= Last; ++X) Out[X - First] = B.GetPixel(X, Y);
    return;
  }
  const int TY = TBlock::TileIndex(Y);
  const int LY = TBlock::TileOffset(Y);
  for (int X = First; X <= Last;) {
    const int TX = TBlock::TileIndex(X);
    const int End = std::min(Last, TX * TileSize + TileSize - 1);
    std::uint32_t* O = Out + (X - First);
    if (const TTC* Tile = B.GetColourTile(TX, TY))
      std::copy_n(Tile->PixelRow(LY) + TBlock::TileOffset(X), End - X + 1, O);
    else
      std::fill_n(O, End - X + 1, B.DefaultColour());
    X = End + 1;
  }
}

void ReadClampedRow(const TBlock& B, int Y, int First, int Last, std::uint32_t* Out) {
  const int LastX = std::max(B.Width() - 1, 0);
  const int CY = std::clamp(Y, 0, std::max(B.Height() - 1, 0));
  const int A = std::max(First, 0), Z = std::min(Last, LastX);
  if (A > Z) {
    // Every coordinate clamps to the same end of the row.
    std::fill_n(Out, Last - First + 1, B.GetPixel(Last < 0 ? 0 : LastX, CY));
    return;
  }
  ReadPixelRow(B, CY, A, Z, Out + (A - First));
  std::fill_n(Out, A - First, Out[A - First]);
  std::fill_n(Out + (Z - First + 1), Last - Z, Out[Z - First]);
}

TBoxSums::TBoxSums(const TBlock& Source, int S, TRange Cols, int FirstRow)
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

const std::vector<TRgbSum>& TBoxSums::NextRow() {
  if (FStarted) MoveDown();
  FStarted = true;
  const int W = FSource.Width();
  TRgbSum Sum;
  const auto Add = [&Sum](const TRgbSum& V, i64 Count) {
    Sum.R += Count * V.R;
    Sum.G += Count * V.G;
    Sum.B += Count * V.B;
  };
  ForClampedRange(i64{FCols.First} - FS, i64{FCols.First} + FS, W,
                  [&](int U, i64 Count) { Add(Column(U), Count); });
  FRowSums[0] = Sum;
  for (int X = FCols.First + 1; X <= FCols.Last; ++X) {
    Add(Column(ClampTo(i64{X} + FS, W)), 1);
    Add(Column(ClampTo(i64{X} - 1 - FS, W)), -1);
    FRowSums[X - FCols.First] = Sum;
  }
  return FRowSums;
}

// The summed columns of the clamped row V read as GetChannels reads them (a source without
// pixels reads its pixel (0, 0)).
void TBoxSums::AddSourceRow(int V, i64 Count) {
  ReadClampedRow(FSource, V, FFirstColumn, FFirstColumn + static_cast<int>(FSourceRow.size()) - 1,
                 FSourceRow.data());
  for (std::size_t K = 0; K < FColumnSums.size(); ++K)
    AddScaled(FColumnSums[K], FSourceRow[K], Count);
}

void TBoxSums::MoveDown() {
  const int H = FSource.Height();
  const int Leaving = ClampTo(i64{FRow} - FS, H);
  const int Entering = ClampTo(i64{FRow} + FS + 1, H);
  ++FRow;
  if (Leaving == Entering) return;
  AddSourceRow(Leaving, -1);
  AddSourceRow(Entering, 1);
}
