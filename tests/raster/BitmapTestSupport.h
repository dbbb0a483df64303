#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "raster/TrueCnvs.h"

// Builders and comparisons for small bitmaps. Pixel lists are row by row, top row first.

inline void SetPixels(TTC& B, int W, int H, const std::vector<std::uint32_t>& Pixels) {
  B.SetSize(W, H);
  for (int Y = 0; Y < H; ++Y) {
    for (int X = 0; X < W; ++X) B.SetPixel(X, Y, Pixels[static_cast<std::size_t>(Y * W + X)]);
  }
}

inline std::vector<std::uint32_t> PixelsOf(const TTC& B) {
  std::vector<std::uint32_t> P;
  for (int Y = 0; Y < B.Height(); ++Y) {
    for (int X = 0; X < B.Width(); ++X) P.push_back(B.PixelRow(Y)[X]);
  }
  return P;
}

inline std::vector<std::uint8_t> PixelsOf(const TChannel& B) {
  std::vector<std::uint8_t> P;
  for (int Y = 0; Y < B.Height(); ++Y) {
    for (int X = 0; X < B.Width(); ++X) P.push_back(B.Row(Y)[X]);
  }
  return P;
}

// AssertionResult streams each value on its own, so std::hex would not stick.
inline std::string Hex(std::uint32_t V) {
  std::ostringstream Text;
  Text << "0x" << std::hex << V;
  return Text.str();
}

// Equal pixel lists of a W-wide picture, or the first pixel that differs.
template <class T>
::testing::AssertionResult SamePixels(const std::vector<T>& Want, const std::vector<T>& Got,
                                      int W) {
  if (Want.size() != Got.size()) {
    return ::testing::AssertionFailure()
           << "sizes differ: " << Want.size() << " wanted, " << Got.size() << " got";
  }
  for (std::size_t I = 0; I < Want.size(); ++I) {
    if (Want[I] != Got[I]) {
      return ::testing::AssertionFailure() << "pixel (" << I % W << ", " << I / W << ") is "
                                           << Hex(Got[I]) << ", wanted " << Hex(Want[I]);
    }
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult SamePixels(const TTC& Want, const TTC& Got) {
  if (Want.Width() != Got.Width() || Want.Height() != Got.Height()) {
    return ::testing::AssertionFailure() << "sizes differ";
  }
  return SamePixels(PixelsOf(Want), PixelsOf(Got), Want.Width());
}

inline void FillRandom(TTC& B, std::mt19937& Rng) {
  for (int Y = 0; Y < B.Height(); ++Y) {
    for (int X = 0; X < B.Width(); ++X) B.PixelRow(Y)[X] = static_cast<std::uint32_t>(Rng());
  }
}
