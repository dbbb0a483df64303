#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

#include "raster/Block.h"

// Pixel comparisons of blocks for the drawing tests.

using PixelReader = std::function<std::uint32_t(int, int)>;

// The first pixel of the W x H area where Actual and Expected differ, as text; empty if none.
inline std::string FirstDifference(int W, int H, const PixelReader& Actual,
                                   const PixelReader& Expected) {
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      if (Actual(X, Y) != Expected(X, Y)) {
        std::ostringstream S;
        S << "pixel (" << X << ", " << Y << "): 0x" << std::hex << Actual(X, Y) << ", expected 0x"
          << Expected(X, Y);
        return S.str();
      }
  return "";
}

inline PixelReader Channel(const TBlock& B) {
  return [&B](int X, int Y) { return std::uint32_t{B.GetChannelPixel(X, Y)}; };
}

inline PixelReader Colour(const TBlock& B) {
  return [&B](int X, int Y) { return B.GetPixel(X, Y); };
}

// Whole in-range area of a block: pixels beyond Width inside the last tile count too.
inline int Covered(int Size) { return (Size / TileSize + 1) * TileSize; }

inline std::string ChannelDifference(const TBlock& A, const TBlock& B) {
  return FirstDifference(Covered(A.Width()), Covered(A.Height()), Channel(A), Channel(B));
}

inline std::string ColourDifference(const TBlock& A, const TBlock& B) {
  return FirstDifference(Covered(A.Width()), Covered(A.Height()), Colour(A), Colour(B));
}
