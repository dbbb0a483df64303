#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "raster/Block.h"
#include "raster/TrueCnvs.h"

// How the tests compare pictures: the first pixel, row by row, where what a picture holds
// differs from what it should, with its position and both values in hex. A picture is given
// as a row source: called with Y, it points to the values of row Y of the compared area,
// from the area's left column on. Adapters below make row sources of bitmaps, blocks and
// pixel rules; support/PictureCompare.h adds Qt's images.

// 0xAARRGGBB for a pixel, 0xNN for a channel value.
inline std::string Hex(std::uint32_t Pixel) {
  char Text[11];
  std::snprintf(Text, sizeof Text, "0x%08X", static_cast<unsigned>(Pixel));
  return Text;
}
inline std::string Hex(std::uint8_t Value) {
  char Text[5];
  std::snprintf(Text, sizeof Text, "0x%02X", static_cast<unsigned>(Value));
  return Text;
}

// An expected value in the hex of the value it is compared with; one out of that type's
// range (256 for a channel value, say) as it stands.
template <class TGot, class TWant>
std::string HexLike(TWant Want) {
  return std::in_range<TGot>(Want) ? Hex(static_cast<TGot>(Want)) : std::to_string(Want);
}

// The part of the pictures compared; messages give positions in the pictures themselves.
struct TArea {
  int X, Y, W, H;
};

template <class TGot, class TWant>
testing::AssertionResult PixelDiffers(int X, int Y, TGot Got, TWant Want) {
  return testing::AssertionFailure() << "pixel (" << X << ", " << Y << ") is " << Hex(Got)
                                     << ", expected " << HexLike<TGot>(Want);
}

inline testing::AssertionResult SameSize(int GotW, int GotH, int WantW, int WantH) {
  if (GotW == WantW && GotH == WantH) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "the size is " << GotW << " x " << GotH << ", expected " << WantW << " x " << WantH;
}

// Every row of Area alike in both pictures, or the first pixel that differs. Rows are
// compared whole and the pixel is looked for only in a row that differs, so large pictures
// compare quickly.
template <class TGotRows, class TWantRows>
testing::AssertionResult SameRows(TArea Area, TGotRows GotRow, TWantRows WantRow) {
  if (Area.W <= 0) return testing::AssertionSuccess();
  for (int Y = Area.Y; Y < Area.Y + Area.H; ++Y) {
    const auto* Got = GotRow(Y);
    const auto* Want = WantRow(Y);
    if (std::equal(Got, Got + Area.W, Want)) continue;
    const auto [G, W] = std::mismatch(Got, Got + Area.W, Want);
    return PixelDiffers(Area.X + static_cast<int>(G - Got), Y, *G, *W);
  }
  return testing::AssertionSuccess();
}

// The rows of Area of a picture read pixel by pixel: Read(X, Y) is the value of (X, Y).
template <class TRead>
auto ReadRows(TArea Area, TRead Read) {
  using TValue = std::decay_t<std::invoke_result_t<TRead&, int, int>>;
  return [Area, Read,
          Row = std::vector<TValue>(static_cast<std::size_t>(std::max(Area.W, 0)))](int Y) mutable {
    TValue* Out = Row.data();
    for (int X = 0; X < Area.W; ++X) Out[X] = Read(Area.X + X, Y);
    return static_cast<const TValue*>(Out);
  };
}

// Got(X, Y) equals Want(X, Y) all over Area.
template <class TGot, class TWant>
testing::AssertionResult SamePixels(TArea Area, TGot Got, TWant Want) {
  return SameRows(Area, ReadRows(Area, Got), ReadRows(Area, Want));
}

// Two lists of the values of a W-wide picture, row by row, top row first.
template <class T>
testing::AssertionResult SamePixelList(const std::vector<T>& Got, const std::vector<T>& Want,
                                       int W) {
  if (Got.size() != Want.size())
    return testing::AssertionFailure() << Got.size() << " values, expected " << Want.size();
  const auto [G, Wt] = std::mismatch(Got.begin(), Got.end(), Want.begin());
  if (G == Got.end()) return testing::AssertionSuccess();
  const auto I = static_cast<int>(G - Got.begin());
  return PixelDiffers(I % W, I / W, *G, *Wt);
}

// ---------------------------------------------------------------------------------------------
// Bitmaps

inline auto BitmapRows(const TTC& B) {
  return [&B](int Y) { return B.PixelRow(Y); };
}

inline testing::AssertionResult SameBitmap(const TTC& Got, const TTC& Want) {
  if (auto R = SameSize(Got.Width(), Got.Height(), Want.Width(), Want.Height()); !R) return R;
  return SameRows({0, 0, Got.Width(), Got.Height()}, BitmapRows(Got), BitmapRows(Want));
}

// Every pixel of Got equals Expected(x, y).
template <class TExpected>
testing::AssertionResult BitmapIs(const TTC& Got, TExpected Expected) {
  const TArea Whole{0, 0, Got.Width(), Got.Height()};
  return SameRows(Whole, BitmapRows(Got), ReadRows(Whole, Expected));
}

// ---------------------------------------------------------------------------------------------
// Blocks

enum class TPixelKind { Colour, Channel };

// The colour bits only: the top byte is carried but never looked at.
inline constexpr std::uint32_t RgbBits = 0x00FFFFFFu;

inline auto ColourOf(const TBlock& B) {
  return [&B](int X, int Y) { return B.GetPixel(X, Y); };
}
inline auto ChannelOf(const TBlock& B) {
  return [&B](int X, int Y) { return B.GetChannelPixel(X, Y); };
}

// Every colour pixel of (X, Y, W, H) equals Expected(x, y) in the bits of Bits.
template <class TExpected>
testing::AssertionResult PixelsAre(const TBlock& Block, int X, int Y, int W, int H,
                                   TExpected Expected, std::uint32_t Bits = 0xFFFFFFFFu) {
  return SamePixels(
      {X, Y, W, H}, [&](int Px, int Py) { return Block.GetPixel(Px, Py) & Bits; },
      [&](int Px, int Py) { return Expected(Px, Py) & Bits; });
}

// The whole canvas of Block reads C.
inline testing::AssertionResult AllPixelsAre(const TBlock& Block, std::uint32_t C) {
  return PixelsAre(Block, 0, 0, Block.Width(), Block.Height(), [C](int, int) { return C; });
}

// Every 8-bit pixel of (X, Y, W, H), or of the canvas, equals Expected(x, y).
template <class TExpected>
testing::AssertionResult ChannelPixelsAre(const TBlock& Block, int X, int Y, int W, int H,
                                          TExpected Expected) {
  return SamePixels({X, Y, W, H}, ChannelOf(Block), Expected);
}
template <class TExpected>
testing::AssertionResult ChannelPixelsAre(const TBlock& Block, TExpected Expected) {
  return ChannelPixelsAre(Block, 0, 0, Block.Width(), Block.Height(), Expected);
}

// Got and Want read alike over Got's canvas.
inline testing::AssertionResult SamePixels(const TBlock& Got, const TBlock& Want,
                                           TPixelKind Kind = TPixelKind::Colour) {
  const TArea Canvas{0, 0, Got.Width(), Got.Height()};
  if (Kind == TPixelKind::Colour) return SamePixels(Canvas, ColourOf(Got), ColourOf(Want));
  return SamePixels(Canvas, ChannelOf(Got), ChannelOf(Want));
}

// The in-range tiles of a block side by side, Width columns: each row as its tiles store
// it, and where no tile is, what the block reads there (Absent).
template <class T>
auto StoredRows(const TBlock& B, int Width, T Absent) {
  return [&B, Width, Absent, Row = std::vector<T>(static_cast<std::size_t>(Width))](int Y) mutable {
    for (int TX = 0; TX * TileSize < Width; ++TX) {
      T* Out = Row.data() + TX * TileSize;
      if (const TChannel* Tile = B.GetTile(TX, Y / TileSize))
        std::memcpy(Out, Tile->Row(Y % TileSize), TileSize * sizeof(T));
      else
        std::fill_n(Out, TileSize, Absent);
    }
    return static_cast<const T*>(Row.data());
  };
}

// Every stored pixel of Got's in-range tiles, beyond the canvas edge too, as Want reads it.
inline testing::AssertionResult SameStoredPixels(const TBlock& Got, const TBlock& Want,
                                                 TPixelKind Kind) {
  const int W = (Got.Width() / TileSize + 1) * TileSize;
  const TArea Tiles{0, 0, W, (Got.Height() / TileSize + 1) * TileSize};
  if (Kind == TPixelKind::Colour)
    return SameRows(Tiles, StoredRows(Got, W, Got.DefaultColour()),
                    StoredRows(Want, W, Want.DefaultColour()));
  return SameRows(Tiles, StoredRows(Got, W, std::uint8_t{0}), StoredRows(Want, W, std::uint8_t{0}));
}

// The same in-range tiles exist in both blocks.
inline testing::AssertionResult SameTiles(const TBlock& Got, const TBlock& Want) {
  const int Columns = std::max(Got.Width(), Want.Width()) / TileSize + 1;
  const int Rows = std::max(Got.Height(), Want.Height()) / TileSize + 1;
  for (int TY = 0; TY < Rows; ++TY)
    for (int TX = 0; TX < Columns; ++TX) {
      const bool Held = Got.GetTile(TX, TY) != nullptr;
      if (Held != (Want.GetTile(TX, TY) != nullptr))
        return testing::AssertionFailure()
               << "tile (" << TX << ", " << TY << ") "
               << (Held ? "exists, expected it absent" : "is absent, expected it to exist");
    }
  return testing::AssertionSuccess();
}

// Same size, default colour, tiles and every stored pixel, beyond the canvas edge too.
inline testing::AssertionResult SameBlock(const TBlock& Got, const TBlock& Want,
                                          TPixelKind Kind = TPixelKind::Colour) {
  if (auto R = SameSize(Got.Width(), Got.Height(), Want.Width(), Want.Height()); !R) return R;
  if (Got.DefaultColour() != Want.DefaultColour())
    return testing::AssertionFailure() << "the default colour is " << Hex(Got.DefaultColour())
                                       << ", expected " << Hex(Want.DefaultColour());
  if (auto R = SameTiles(Got, Want); !R) return R;
  return SameStoredPixels(Got, Want, Kind);
}
