#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "raster/Tile.h"
#include "raster/TrueCnvs.h"

// Builders of small bitmaps and their pixel lists. Pixel lists are row by row, top row first.

// A whole number from Lo to Hi.
inline int Between(std::mt19937& Rng, int Lo, int Hi) {
  return std::uniform_int_distribution<int>(Lo, Hi)(Rng);
}

// A side of a block, often a multiple of 64 (an extra in-range tile column or row).
inline int RandomSide(std::mt19937& Rng) {
  return Between(Rng, 0, 2) == 0 ? TileSize * Between(Rng, 1, 4) : Between(Rng, 1, 300);
}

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

inline void FillRandom(TTC& B, std::mt19937& Rng) {
  for (int Y = 0; Y < B.Height(); ++Y) {
    for (int X = 0; X < B.Width(); ++X) B.PixelRow(Y)[X] = static_cast<std::uint32_t>(Rng());
  }
}
