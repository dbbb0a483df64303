#pragma once

#include <cstdint>
#include <cstring>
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

// The first tile position where one block holds a tile and the other not, as text; empty if
// none. The blocks have the same size.
inline std::string TileSetDifference(const TBlock& A, const TBlock& B) {
  for (int TY = 0; TY <= A.Height() / TileSize; ++TY)
    for (int TX = 0; TX <= A.Width() / TileSize; ++TX)
      if ((A.GetTile(TX, TY) != nullptr) != (B.GetTile(TX, TY) != nullptr)) {
        std::ostringstream S;
        S << "tile (" << TX << ", " << TY << ") " << (A.GetTile(TX, TY) ? "exists" : "is absent")
          << ", expected it " << (B.GetTile(TX, TY) ? "to exist" : "absent");
        return S.str();
      }
  return "";
}

// The first difference of the blocks' tiles, pixels or default colours, as text; empty if
// none. Equal tiles are compared byte for byte, so large blocks compare quickly.
inline std::string BlockDifference(const TBlock& A, const TBlock& B, bool IsColour) {
  if (std::string D = TileSetDifference(A, B); !D.empty()) return D;
  if (A.DefaultColour() != B.DefaultColour()) return "the default colours differ";
  const int RowBytes = IsColour ? 4 * TileSize : TileSize;
  for (int TY = 0; TY <= A.Height() / TileSize; ++TY)
    for (int TX = 0; TX <= A.Width() / TileSize; ++TX) {
      const TChannel* TA = A.GetTile(TX, TY);
      const TChannel* TB = B.GetTile(TX, TY);
      for (int Y = 0; TA && Y < TileSize; ++Y)
        if (std::memcmp(TA->Row(Y), TB->Row(Y), static_cast<std::size_t>(RowBytes)) != 0)
          return IsColour ? ColourDifference(A, B) : ChannelDifference(A, B);
    }
  return "";
}
