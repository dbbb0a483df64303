#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "Block.h"

// Squares of the tile grid holding the composite of a paper and the lowest layers of a stack,
// kept while those layers stay as they are. The samples of one stroke show overlapping
// rectangles of the layer it paints; with the layers under that one kept here, each square
// blends them once per stroke instead of once per sample.
class TBaseSquares {
public:
  // Drops every square: its owner calls this whenever the held layers' pixels may change.
  void Clear();
  // From now on the squares are the composite of Paper and Layers; squares of another paper
  // or stack (images, rules, opacities) are dropped.
  void Hold(std::uint32_t Paper, std::span<const TBlendLayer> Layers);
  // Square (TX, TY), its rows bottom-up as a tile's, or null when it is not made yet.
  const std::uint32_t* Find(int TX, int TY) const;
  // Room for square (TX, TY), for the caller to fill. Past 2048 squares (32 MiB) all the
  // others are dropped first, so a stroke over a huge canvas keeps its memory bounded.
  std::uint32_t* Add(int TX, int TY);

private:
  static std::int64_t KeyOf(int TX, int TY);

  std::uint32_t FPaper = 0;
  std::vector<TBlendLayer> FLayers;
  std::unordered_map<std::int64_t, std::unique_ptr<std::uint32_t[]>> FSquares;
};

// CompositeLayersTo by squares over Paper, each square starting from Base's square of the
// paper and Layers' first BaseCount layers, which Base makes when it lacks it.
void CompositeOverBase(TTC& Dst, int X, int Y, int W, int H, std::uint32_t Paper,
                       std::span<const TBlendLayer> Layers, std::size_t BaseCount,
                       TBaseSquares& Base);
