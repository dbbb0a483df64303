/*
 * Rebuilds a block through its pixel setters, so that tests have an equal block to compare with
 * one that shares tiles.
 */
#pragma once

#include "raster/Block.h"
#include "support/PixelCompare.h"

// A copy of Source whose every tile is its own: written pixel by pixel.
inline void CopyPixelByPixel(const TBlock& Source, TBlock& Copy,
                             TPixelKind Kind = TPixelKind::Colour) {
  Copy.SetSize(Source.Width(), Source.Height());
  Copy.SetDefaultColour(Source.DefaultColour());
  for (int TY = 0; TY <= Source.Height() / TileSize; ++TY)
    for (int TX = 0; TX <= Source.Width() / TileSize; ++TX) {
      // A tile absent from the source stays absent in the copy, so that comparisons of tile sets
      // hold too.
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
