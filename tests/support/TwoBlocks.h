#pragma once

#include <cstdint>

#include "eventfile/EventWriter.h"

inline constexpr std::uint32_t TwoBlocksRed = 0xE01010;
inline constexpr std::uint32_t TwoBlocksBlue = 0x1020E0;

// 8 x 6: a red block at the top left, then a blue one at the bottom right; four steps. The
// stream is 36 bytes: the set-up has been read at 16.7 %, the red block at 55.6 %, the blue
// at 94.4 %.
inline TEventWriter TwoBlocks() {
  TEventWriter W;
  W.CanvasSetUp(8, 6)
      .FillRect(0, 0, 0, 3, 2, TwoBlocksRed)
      .FillRect(0, 4, 3, 4, 3, TwoBlocksBlue)
      .End();
  return W;
}

// The colour of pixel (X, Y) of TwoBlocks after Blocks of its rectangles.
inline std::uint32_t TwoBlocksPixel(int X, int Y, int Blocks) {
  if (Blocks >= 1 && X < 3 && Y < 2) return TwoBlocksRed;
  if (Blocks >= 2 && X >= 4 && Y >= 3) return TwoBlocksBlue;
  return 0xFFFFFF;
}
