#pragma once

#include <cstdint>
#include <vector>

#include "eventfile/EventWriter.h"

// A replay of many seconds: a long Blur stroke with a brush of radius 200, whose every
// sample is real work on pixels.
inline TEventWriter SlowPainting() {
  TBrushBlock Brush;
  Brush.BrushSize = Fixed88(200.0);
  std::vector<TSample> Samples;
  for (int I = 0; I < 4000; ++I)
    Samples.push_back({static_cast<std::int16_t>(200 + I * 7 % 1600),
                       static_cast<std::int16_t>(200 + I * 13 % 1600), 1024});
  TEventWriter W;
  W.CanvasSetUp(2000, 2000).StrokeRecord(2, Brush, Samples);
  return W.End();
}
