#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "StepTestSupport.h"
#include "layers/LayerScene.h"

namespace {

constexpr std::uint32_t Painted = 0xFF2050A0u;
constexpr std::uint32_t Square = 0xFF00FF00u;

struct TRect {
  int X, Y, W, H;
  bool Holds(int Px, int Py) const {
    return Px >= X && Py >= Y && Px - X < W && Py - Y < H;  // no overflow at the extremes
  }
};

// A canvas record that makes the 256 x 100 canvas larger.
struct TCanvasChange {
  const char* Name;
  std::function<void(TEventWriter&)> Write;
};

// A record that takes a snapshot of a rectangle before it paints; Rect says which one once
// the record has been replayed.
struct TSnapshotRecord {
  const char* Name;
  std::function<void(TEventWriter&)> Write;
  std::function<TRect(const TStepper&)> Rect;
};

TRect Fixed(int X, int Y, int W, int H) { return {X, Y, W, H}; }

TSnapshotRecord FillRecord(const char* Name, TRect R) {
  return {Name,
          [R](TEventWriter& W) {
            W.FillRect(0, static_cast<std::int16_t>(R.X), static_cast<std::int16_t>(R.Y),
                       static_cast<std::int16_t>(R.W), static_cast<std::int16_t>(R.H), Painted);
          },
          [R](const TStepper&) { return R; }};
}

// The snapshot of a slot of the layer's undo ring, as the slot holds it.
TRect SlotRect(const TLayer& L, int Slot) {
  const TUndoOrigin O = L.UndoOrigin(Slot);
  return {O.X, O.Y, L.UndoImage(Slot).Width(), L.UndoImage(Slot).Height()};
}

// Undo restores the whole rectangle of its snapshot, also where the canvas has grown over
// it since; everything outside keeps the pixels it had before the undo.
TEST(Undo, RestoresTheWholeSnapshotAfterTheCanvasGrew) {
  const TSample Low[] = {{20, 90, 1024}, {120, 96, 1024}, {230, 99, 1024}};
  const TSnapshotRecord Records[] = {
      FillRecord("fill beyond the bottom edge", Fixed(0, 0, 256, 200)),
      FillRecord("fill from far above the left", Fixed(-30000, -30000, 32767, 32767)),
      FillRecord("fill wholly outside", Fixed(-32768, -32768, 32767, 32767)),
      FillRecord("fill far beyond the corner", Fixed(200, 90, 32767, 32767)),
      {"stroke across the bottom edge",
       [&Low](TEventWriter& W) { W.StrokeRecord(0, SolidBrush(0, 30, 0x2050A0), Low); },
       [](const TStepper& S) {
         int L = 0, T = 0, R = 0, B = 0;
         S.Stroke.GetStrokeRect(L, T, R, B);
         return TRect{L, T, R - L, B - T};
       }},
  };
  const TCanvasChange Changes[] = {
      {"resize", [](TEventWriter& W) { W.CanvasResize(256, 256, 0); }},
      {"scale", [](TEventWriter& W) { W.CanvasScale(256, 256); }},
      {"clockwise turn", [](TEventWriter& W) { W.RotateCanvas(TCanvasRotation::Clockwise); }},
      {"anticlockwise turn",
       [](TEventWriter& W) { W.RotateCanvas(TCanvasRotation::Anticlockwise); }},
  };
  for (const TSnapshotRecord& Record : Records)
    for (const TCanvasChange& Change : Changes) {
      const std::string Name = std::string(Record.Name) + ", then " + Change.Name;
      TEventWriter W;
      W.CanvasSetUp(256, 100).FillRect(0, 5, 5, 10, 10, Square & 0xFFFFFF);
      Record.Write(W);
      Change.Write(W);
      W.UndoLayer(0).End();
      TStepper S(W);
      S.Steps(2);
      TBlockImage Before;
      Before.SetSize(256, 100);
      S.Layers().Image(0).CloneTo(Before);
      S.Steps(1);
      while (S.Packet.InStroke()) ASSERT_TRUE(S.Step()) << Name;
      const TLayer& Layer = S.Layers().Layer(0);
      const TRect Rect = Record.Rect(S);
      const TRect Slot = SlotRect(Layer, Layer.UndoTop());
      EXPECT_EQ(Slot.X, Rect.X) << Name;
      EXPECT_EQ(Slot.Y, Rect.Y) << Name;
      EXPECT_EQ(Slot.W, Rect.W) << Name;
      EXPECT_EQ(Slot.H, Rect.H) << Name;
      // However large, the snapshot holds only the layer's one tile, which lands on up to
      // four of its own.
      EXPECT_LE(Layer.UndoImage(Layer.UndoTop()).TileCount(), 4) << Name;
      S.Steps(1);
      S.Paper.RecompositeAll();  // as the window does after a canvas record
      TBlockImage Grown;
      Grown.SetSize(S.Layers().Width(), S.Layers().Height());
      S.Layers().Image(0).CloneTo(Grown);
      S.Steps(1);
      const TBlockImage& After = S.Layers().Image(0);
      // Every stored pixel of the new tile area, beyond the canvas edge too.
      const int AreaW = (After.Width() / TileSize + 1) * TileSize;
      const int AreaH = (After.Height() / TileSize + 1) * TileSize;
      EXPECT_TRUE(PixelsAre(After, 0, 0, AreaW, AreaH, [&](int X, int Y) {
        return Rect.Holds(X, Y) ? Before.GetPixel(X, Y) : Grown.GetPixel(X, Y);
      })) << Name;
      EXPECT_TRUE(SameBlock(S.Layers().WorkImage(0), After)) << Name;
      EXPECT_TRUE(CanvasIsComposite(S.Paper)) << Name << ": the undo showed too little";
      EXPECT_FALSE(S.Step()) << Name;
    }
}

}  // namespace
