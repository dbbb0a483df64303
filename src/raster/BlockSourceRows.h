#pragma once

// Rows of source pixels for the drawing primitives that read a colour block (private to
// src/raster): read tile by tile, as the block's pixel reads would give them one by one.

#include <cstdint>
#include <vector>

#include "Block.h"
#include "BlockDrawMath.h"

// Out[i] := B.GetPixel(First + i, Y) for First..Last: a tile's pixel, else the default colour.
void ReadPixelRow(const TBlock& B, int Y, int First, int Last, std::uint32_t* Out);

// Out[i] := the pixel GetChannels reads at (First + i, Y): both coordinates clamped into the
// canvas (to 0 on a side without pixels).
void ReadClampedRow(const TBlock& B, int Y, int First, int Last, std::uint32_t* Out);

struct TRgbSum {
  std::int64_t R = 0;
  std::int64_t G = 0;
  std::int64_t B = 0;
};

inline void AddScaled(TRgbSum& Sum, std::uint32_t C, std::int64_t Weight) {
  Sum.R += Weight * ((C >> 16) & 0xFF);
  Sum.G += Weight * ((C >> 8) & 0xFF);
  Sum.B += Weight * (C & 0xFF);
}

// Each sum divided by Divide(sum) as a colour with top byte 255.
template <class F>
std::uint32_t RgbColourOf(const TRgbSum& Sum, F Divide) {
  return Opaque(
      static_cast<std::uint32_t>((Divide(Sum.R) << 16) | (Divide(Sum.G) << 8) | Divide(Sum.B)));
}

// Each sum div Divisor as a colour with top byte 255.
inline std::uint32_t RgbColour(const TRgbSum& Sum, std::int64_t Divisor) {
  return RgbColourOf(
      Sum, [Divisor](std::int64_t V) { return BlockDrawMath::DivNonNegative(V, Divisor); });
}

// Box sums over (2S + 1)^2 clamped source pixels for columns Cols of consecutive rows, kept as
// sliding sums: per source column the sum over the box's rows, moved down one row at a time,
// and along the row a window over those column sums. Integer sums, so exactly the direct ones.
class TBoxSums {
public:
  TBoxSums(const TBlock& Source, int S, BlockDrawMath::TRange Cols, int FirstRow);

  // The sums of row FirstRow on the first call, of the next row on every further call.
  const std::vector<TRgbSum>& NextRow();

private:
  const TRgbSum& Column(int U) const { return FColumnSums[U - FFirstColumn]; }
  // Adds Count times the source's row V (clamped) over the summed columns.
  void AddSourceRow(int V, std::int64_t Count);
  void MoveDown();

  const TBlock& FSource;
  int FS;
  BlockDrawMath::TRange FCols;
  int FFirstColumn;
  int FRow;
  bool FStarted = false;
  std::vector<TRgbSum> FColumnSums;
  std::vector<std::uint32_t> FSourceRow;
  std::vector<TRgbSum> FRowSums;
};
