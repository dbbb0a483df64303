#pragma once

// The row forms of the drawing primitives (private to src/raster). They give exactly the
// pixels and tiles of the reference forms in BlockDraw.cpp, which go pixel by pixel through
// the block's pixel API, but walk the pixels row by row and tile by tile: a tile is fetched
// through the block's write accessors once per run of pixels in it (a disc's colour tiles once
// per tile row), a disc row's values come a vector at a time from the disc row kernels, which
// supersample only the rim, and the interior of a disc is one run.

#include <cstdint>

#include "Block.h"
#include "BlockDrawMath.h"

struct TBlockRows {
  using TRange = BlockDrawMath::TRange;
  using i64 = BlockDrawMath::i64;

  // The clipped pixel square of a disc of strength A; the colour disc tells its rim pixels by
  // their corners. The channel disc needs 0 <= A <= 255.
  static void ColourDisc(TBlock& B, const BlockDrawMath::TDiscGrid<4>& Disc, TRange Rows,
                         TRange Cols, i64 A, TSoft S, std::uint32_t C);
  static void ChannelDisc(TBlock& B, const BlockDrawMath::TDiscGrid<5>& Disc, TRange Rows,
                          TRange Cols, i64 A, TSoft S, BlockDrawMath::TDiscRim Rim);
  // A coverage span of half length HW and centre C (1/64 pixel) over the clipped pixels Run
  // of row Y, or of column X; 0 <= V <= 255.
  static void RowSpan(TBlock& B, int Y, TRange Run, i64 HW, i64 C, i64 V);
  static void ColumnSpan(TBlock& B, int X, TRange Run, i64 HW, i64 C, i64 V);
  // Source is another block than B.
  static void BlurDisc(TBlock& B, const TBlock& Source, int S,
                       const BlockDrawMath::TDiscGrid<4>& Disc, TRange Rows, TRange Cols);
  // Source is another block than Target.
  static void MaskedBlur(const TBlock& Source, TBlock& Target, const TBlock& Mask, TRange Rows,
                         TRange Cols);

private:
  // Row Y of the colour tile in column TX (in range), through the write accessor unless Tile
  // holds it already, as it does after the call.
  static std::uint32_t* WritableColourRow(TBlock& B, TChannel*& Tile, int TX, int Y);
};
