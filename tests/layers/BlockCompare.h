#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "raster/Block.h"

// Whole-rectangle comparisons of tiled images that name the first differing pixel.

inline std::string Hex(std::uint32_t V) {
  char Text[16];
  std::snprintf(Text, sizeof Text, "0x%08X", V);
  return Text;
}

// Every colour pixel of (X, Y, W, H) equals Expected(x, y) in the bits of Bits.
template <class TExpected>
testing::AssertionResult PixelsAre(const TBlock& Block, int X, int Y, int W, int H,
                                   TExpected Expected, std::uint32_t Bits = 0xFFFFFFFFu) {
  for (int Py = Y; Py < Y + H; ++Py)
    for (int Px = X; Px < X + W; ++Px) {
      const std::uint32_t Want = Expected(Px, Py) & Bits;
      const std::uint32_t Got = Block.GetPixel(Px, Py) & Bits;
      if (Got != Want)
        return testing::AssertionFailure() << "pixel (" << Px << ", " << Py << ") is " << Hex(Got)
                                           << ", expected " << Hex(Want);
    }
  return testing::AssertionSuccess();
}

// The whole canvas of Block reads C.
inline testing::AssertionResult AllPixelsAre(const TBlock& Block, std::uint32_t C) {
  return PixelsAre(Block, 0, 0, Block.Width(), Block.Height(), [C](int, int) { return C; });
}

// The colour bits only: the top byte is carried but never looked at.
inline constexpr std::uint32_t RgbBits = 0x00FFFFFFu;

// A and B read alike over A's canvas.
inline testing::AssertionResult SamePixels(const TBlock& A, const TBlock& B) {
  return PixelsAre(A, 0, 0, A.Width(), A.Height(), [&B](int X, int Y) { return B.GetPixel(X, Y); });
}

// Every 8-bit pixel of Block's canvas equals Expected(x, y).
template <class TExpected>
testing::AssertionResult ChannelPixelsAre(const TBlock& Block, TExpected Expected) {
  for (int Y = 0; Y < Block.Height(); ++Y)
    for (int X = 0; X < Block.Width(); ++X) {
      const int Want = Expected(X, Y);
      const int Got = Block.GetChannelPixel(X, Y);
      if (Got != Want)
        return testing::AssertionFailure() << "mask pixel (" << X << ", " << Y << ") is " << Got
                                           << ", expected " << Want;
    }
  return testing::AssertionSuccess();
}
