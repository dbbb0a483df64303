#pragma once

#include <vector>

#include "raster/Point.h"

// A comb whose teeth have edges in every column of tiles, so that no tile of a layer filled
// through it is one colour: the layer takes a tile of its own at every position (a full
// 6399 x 6399 layer 164 MB), where a plain square's fill shares one tile of its colour.
inline std::vector<TPoint> CombOutline(int Side) {
  std::vector<TPoint> Points;
  for (int X = 0; X < Side; X += 64) {
    Points.push_back({X + 16, 0});
    Points.push_back({X + 16, Side});
    Points.push_back({X + 48, Side});
    Points.push_back({X + 48, 0});
  }
  return Points;
}
