#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "layers/LayerMng.h"
#include "support/PixelCompare.h"

// Blend rule of one colour byte, straight from the mode table: d below, s of the layer,
// a its opacity.
inline int ReferenceBlendByte(std::uint8_t Mode, int D, int S, int A) {
  if (A == 0) return D;
  switch (Mode) {
    case ModeMultiply: return A == 255 ? D * S / 255 : D * (255 - A * (255 - S) / 255) / 255;
    case ModeAdd: return std::min(255, D + (A == 255 ? S : A * S / 255));
    case ModeSubtract: return std::max(0, D - (A == 255 ? S : A * S / 255));
    default: return D;
  }
}

// The whole pixel: blue, green and red alike; the top byte of Dst stays.
inline std::uint32_t ReferenceBlend(std::uint8_t Mode, std::uint32_t Dst, std::uint32_t Src,
                                    int A) {
  std::uint32_t Out = Dst & 0xFF000000u;
  for (int Shift = 0; Shift < 24; Shift += 8) {
    const int D = static_cast<int>(Dst >> Shift & 0xFF);
    const int S = static_cast<int>(Src >> Shift & 0xFF);
    Out |= static_cast<std::uint32_t>(ReferenceBlendByte(Mode, D, S, A)) << Shift;
  }
  return Out;
}

// Everything a layer holds: properties, image and undo ring.
inline testing::AssertionResult SameLayer(const TLayer& A, const TLayer& B) {
  if (A.Mode() != B.Mode() || A.Opacity() != B.Opacity() || A.Visible() != B.Visible())
    return testing::AssertionFailure() << "properties differ";
  if (A.UndoTop() != B.UndoTop() || A.UndoCount() != B.UndoCount())
    return testing::AssertionFailure() << "undo positions differ";
  if (auto R = SameBlock(A.Image(), B.Image()); !R) return R << " in the image";
  for (int S = 0; S < TLayer::UndoSlots; ++S) {
    if (A.UndoOrigin(S).X != B.UndoOrigin(S).X || A.UndoOrigin(S).Y != B.UndoOrigin(S).Y)
      return testing::AssertionFailure() << "undo origin " << S << " differs";
    if (auto R = SameBlock(A.UndoImage(S), B.UndoImage(S)); !R) return R << " in undo slot " << S;
  }
  return testing::AssertionSuccess();
}

// A small canvas whose edges cut tiles (two tile columns and rows in range).
class LayerMngTest : public testing::Test {
protected:
  static constexpr int W = 100;
  static constexpr int H = 70;

  // Three layers of the given modes; layer K holds a rectangle of colour Colours[K].
  static void Stack(TLayerMng& M, const std::uint8_t (&Modes)[3]) {
    for (int K = 1; K < 3; ++K) M.AddLayer(Modes[K]);
    M.SetMode(0, Modes[0]);
    M.Clear(0);  // the mode change made the old back colour explicit
    for (int K = 0; K < 3; ++K) M.FillRect(K, 10 * K, 5 * K, 60, 40, Colours[K]);
  }
  static bool InStackRect(int K, int X, int Y) {
    return X >= 10 * K && X < 10 * K + 60 && Y >= 5 * K && Y < 5 * K + 40;
  }
  static constexpr std::uint32_t Colours[3] = {0x00204080, 0x00808080, 0x00C03010};

  TLayerMng M{W, H};
};
