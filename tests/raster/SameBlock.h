#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BlockDrawTestSupport.h"
#include "raster/Block.h"

// Whole-block comparisons for the tests of shared tiles and whole-canvas passes: the tiles
// that exist count as much as the pixels.

// The grid positions that hold a tile.
inline std::vector<int> TilesOf(const TBlock& B) {
  std::vector<int> Tiles;
  for (int TY = 0; TY <= B.Height() / TileSize; ++TY)
    for (int TX = 0; TX <= B.Width() / TileSize; ++TX)
      if (B.GetTile(TX, TY)) Tiles.push_back(TY * GridSize + TX);
  return Tiles;
}

enum class TPixelKind { Colour, Channel };

// Same size, default colour, tiles and every stored pixel, beyond the canvas edge too.
inline testing::AssertionResult SameBlock(const TBlock& A, const TBlock& B,
                                          TPixelKind Kind = TPixelKind::Colour) {
  if (A.Width() != B.Width() || A.Height() != B.Height() || A.DefaultColour() != B.DefaultColour())
    return testing::AssertionFailure() << "size or default colour differs";
  if (TilesOf(A) != TilesOf(B)) return testing::AssertionFailure() << "the tiles differ";
  const std::string D =
      Kind == TPixelKind::Colour ? ColourDifference(A, B) : ChannelDifference(A, B);
  if (!D.empty()) return testing::AssertionFailure() << D;
  return testing::AssertionSuccess();
}

// A copy of Source whose every tile is its own: written pixel by pixel.
inline void CopyPixelByPixel(const TBlock& Source, TBlock& Copy,
                             TPixelKind Kind = TPixelKind::Colour) {
  Copy.SetSize(Source.Width(), Source.Height());
  Copy.SetDefaultColour(Source.DefaultColour());
  for (int TY = 0; TY <= Source.Height() / TileSize; ++TY)
    for (int TX = 0; TX <= Source.Width() / TileSize; ++TX) {
      if (!Source.GetTile(TX, TY)) continue;
      for (int Y = TY * TileSize; Y < (TY + 1) * TileSize; ++Y)
        for (int X = TX * TileSize; X < (TX + 1) * TileSize; ++X) {
          if (Kind == TPixelKind::Colour)
            Copy.SetPixel(X, Y, Source.GetPixel(X, Y));
          else
            Copy.SetChannelPixel(X, Y, Source.GetChannelPixel(X, Y));
        }
    }
}
