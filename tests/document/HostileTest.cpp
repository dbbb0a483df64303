/*
 * Feeds the replay well-formed records with operands at or beyond what a canvas and layer stack
 * can hold, and requires it to reach its end. The fixed tests build a stream with TEventWriter,
 * close it with End and hand it to ReplaysToTheEnd; two of them then step through the same stream
 * again to check the final layers. The last test replays seeded random streams, where finishing is
 * the whole expectation.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "StepTestSupport.h"
#include "document/Replay.h"

namespace {

constexpr std::int16_t Min16 = -32768;
constexpr std::int16_t Max16 = 32767;

// Replays the stream to its end; it must get there.
void ReplaysToTheEnd(const TEventWriter& W, const char* Name) {
  TReplay R;
  ASSERT_TRUE(R.OpenBytes(W.Bytes())) << Name;
  R.Run();
  EXPECT_EQ(R.State(), TReplayState::Ended) << Name;
}

TBrushBlock Brush(std::uint8_t Layer, float Radius, std::uint8_t Flags = 0) {
  TBrushBlock B = SolidBrush(Layer, Radius, 0x406080);
  B.Flags = Flags;
  B.MixPercent = Fixed88(50);
  B.FollowPercent = Fixed88(30);
  B.FadeLength = Fixed88(2);
  return B;
}

TEST(Hostile, ExtremeRectanglesAndOffsets) {
  TEventWriter W;
  W.CanvasSetUp(100, 70);
  // Each ordered pair serves as both position and size, so the 36 rounds include negative sizes
  // and sums such as 32767 + 32767 that do not fit in 16 bits.
  const std::int16_t Values[] = {Min16, -1, 0, 1, 70, Max16};
  for (std::int16_t X : Values)
    for (std::int16_t S : Values) {
      W.FillRect(0, X, X, S, S, 0xFF0000).EraseRect(0, S, X, X, S).UndoLayer(0);
      W.OffsetLayer(0, X, S);
    }
  ReplaysToTheEnd(W.End(), "rectangles");
}

TEST(Hostile, ExtremePolygons) {
  const std::vector<TPoint> Shapes[] = {
      {{Min16, Min16}, {Max16, Min16}, {0, Max16}},
      {{Min16, 10}, {Max16, 12}},
      {{5, 5}},
      {{Max16, Max16}, {Max16, Max16}, {Max16, Max16}},
      {{0, 0}, {99, 0}, {99, 69}, {0, 69}, {0, 0}, {50, 35}},
  };
  TEventWriter W;
  W.CanvasSetUp(100, 70);
  for (const auto& Shape : Shapes) W.FillPolygon(0, 0x00FF00, Shape).ErasePolygon(0, Shape);
  ReplaysToTheEnd(W.End(), "polygons");
}

TEST(Hostile, LayerStackLimits) {
  TEventWriter W;
  W.CanvasSetUp(64, 64);
  for (int I = 0; I < 30; ++I) W.AddLayer(static_cast<std::uint8_t>(I % 5)).DuplicateLayer(0);
  W.MoveLayer(0, 23).MoveLayer(23, 0).MoveLayer(24, 0).MergeVisible().MergeDown(0).MergeDown(23);
  for (int I = 0; I < 30; ++I) W.DeleteLayer(0).MergeDown(1);
  // By now one layer should be left. Deleting it must not empty the stack: the check below expects
  // index 0 to survive.
  W.DeleteLayer(0).SoloLayer(0).SoloLayer(0);
  ReplaysToTheEnd(W.End(), "layer stack");
  TStepper S(W);
  while (S.Step()) {
  }
  EXPECT_EQ(S.Layers().LastIndex(), 0);
}

TEST(Hostile, UndoRings) {
  TEventWriter W;
  W.CanvasSetUp(70, 70);
  for (int I = 0; I < 3; ++I) W.UndoLayer(0);
  for (int I = 0; I < 10; ++I) W.FillRect(0, static_cast<std::int16_t>(I * 5), 0, 5, 5, 0x0000FF);
  for (int I = 0; I < 12; ++I) W.UndoLayer(0);
  // The fill puts one entry back, so ClearAllUndo has something to drop before the next undo.
  W.FillLayer(0, 0xFF00FF).ClearAllUndo().UndoLayer(0).ClearLayerUndo(0).UndoLayer(0);
  ReplaysToTheEnd(W.End(), "undo");
  TStepper S(W);
  while (S.Step()) {
  }
  EXPECT_FALSE(S.Layers().CanUndo(0));
}

TEST(Hostile, StrokesAcrossTheWholeCoordinateRange) {
  // The last two samples are equal, which gives a segment of zero length after several that span
  // the full range.
  const TSample Far[] = {{Min16, Min16, 1024}, {Max16, Max16, -32768}, {Min16, Max16, Max16},
                         {Max16, Min16, 0},    {50, 35, 1024},         {50, 35, 1024}};
  TEventWriter W;
  W.CanvasSetUp(100, 70);
  for (std::uint8_t Tool = 0; Tool <= 4; ++Tool) {
    W.StrokeRecord(Tool, Brush(0, 200, 7), Far).StrokeRecord(Tool, Brush(0, 0.1f, 3), Far);
    W.StraightStroke(Brush(0, 200, 7), Tool, Min16, 0, Max16, 69);
  }
  ReplaysToTheEnd(W.End(), "strokes");
}

TEST(Hostile, TinyCanvases) {
  const TSample Dots[] = {{0, 0, 1024}, {1, 1, 512}, {-1, 2, 1024}};
  for (std::uint16_t Size : {0, 1, 2, 63, 64, 65}) {
    TEventWriter W;
    // Integer halving makes the heights 0, 0, 1, 31, 32 and 32, so size 1 gives a canvas with
    // width but no height.
    W.CanvasSetUp(Size, static_cast<std::uint16_t>(Size / 2)).AddLayer(2);
    for (std::uint8_t Tool = 0; Tool <= 4; ++Tool)
      W.StrokeRecord(Tool, Brush(1, 3, 7), Dots).StraightStroke(Brush(0, 9), Tool, 0, 0, 5, 5);
    W.FillPolygon(0, 0x123456, std::vector<TPoint>{{0, 0}, {3, 0}, {0, 3}});
    W.CanvasResize(Size, 0, 4).RotateCanvas(TCanvasRotation::Clockwise).CanvasScale(3, Size);
    W.EditVisibleLayers(TVisibleLayersEdit::Rotate180).OffsetLayer(0, 1, 1).MergeVisible();
    ReplaysToTheEnd(W.End(), "tiny canvas");
  }
}

// Random streams of valid records with operands across their whole range.
class TRandomStream {
public:
  // The engine's output depends only on the seed, so a seed named in a failure rebuilds the same
  // stream in the same build.
  explicit TRandomStream(unsigned Seed) : FRng(Seed) {}

  TEventWriter Make(int Records) {
    TEventWriter W;
    W.CanvasSetUp(Size(), Size());
    for (int I = 0; I < Records; ++I) Record(W);
    return std::move(W.End());
  }

private:
  // Gives 0 to N - 1. N must be positive, because a remainder by zero is undefined.
  int Pick(int N) { return static_cast<int>(FRng() % static_cast<unsigned>(N)); }
  // One call in four may name any layer from 0 to 255; the others stay within 0 to 3, where layers
  // are likely to exist.
  std::uint8_t Layer() { return static_cast<std::uint8_t>(Pick(4) == 0 ? FRng() : Pick(4)); }
  // One in five is any 16-bit value, the rest run from -50 to 149. The cast to unsigned gives both
  // branches an unsigned type, and narrowing brings the sign back: -50 becomes 4294967246 and then
  // -50 again.
  std::int16_t Coord() {
    return static_cast<std::int16_t>(Pick(5) == 0 ? FRng() : static_cast<unsigned>(Pick(200) - 50));
  }
  // A third of the sizes are 0, 1 or 2; the others are 0 to 149.
  std::uint16_t Size() { return static_cast<std::uint16_t>(Pick(3) == 0 ? Pick(3) : Pick(150)); }
  std::uint8_t Byte() { return static_cast<std::uint8_t>(FRng()); }

  void Record(TEventWriter& W) {
    switch (Pick(14)) {
      case 0: {
        std::vector<TSample> S(static_cast<std::size_t>(1 + Pick(6)));
        for (TSample& P : S) P = {Coord(), Coord(), static_cast<std::int16_t>(FRng())};
        TBrushBlock B = SolidBrush(Layer(), static_cast<float>(Pick(60)), FRng());
        B.Flags = Byte();
        B.PressureGamma = static_cast<std::uint16_t>(FRng());
        B.MixPercent = static_cast<std::uint16_t>(FRng());
        B.FollowPercent = static_cast<std::uint16_t>(FRng());
        B.FadeLength = static_cast<std::uint16_t>(FRng());
        W.StrokeRecord(static_cast<std::uint8_t>(Pick(5)), B, S);
        return;
      }
      case 1:
        // The tool runs from -1 to 5, one step past each end of the 0 to 4 used for recorded
        // strokes.
        W.StraightStroke(SolidBrush(Layer(), static_cast<float>(Pick(40)), FRng()),
                         static_cast<std::int16_t>(Pick(7) - 1), Coord(), Coord(), Coord(), Coord());
        return;
      case 2: W.AddLayer(static_cast<std::uint8_t>(Pick(6))); return;
      case 3: W.DeleteLayer(Layer()).MergeDown(Layer()); return;
      case 4: W.DuplicateLayer(Layer()).MoveLayer(Layer(), Layer()).MergeVisible(); return;
      case 5: W.UndoLayer(Layer()).SelectLayer(Layer()); return;
      case 6:
        W.LayerVisibility(Layer(), Byte()).LayerOpacity(Layer(), Byte()).LayerMode(Layer(), Byte());
        return;
      case 7:
        // Relies on the five layer edits having consecutive codes that start at FlipLayerVertical.
        W.EditLayer(static_cast<TLayerEdit>(EventCode::FlipLayerVertical + Pick(5)), Layer());
        W.SoloLayer(Layer());
        return;
      case 8: W.FillLayer(Layer(), FRng()).OffsetLayer(Layer(), Coord(), Coord()); return;
      case 9:
        W.FillRect(Layer(), Coord(), Coord(), Coord(), Coord(), FRng());
        W.EraseRect(Layer(), Coord(), Coord(), Coord(), Coord());
        return;
      case 10: {
        std::vector<TPoint> P(static_cast<std::size_t>(Pick(8)));
        for (TPoint& Q : P) Q = {Coord(), Coord()};
        W.FillPolygon(Layer(), FRng(), P).ErasePolygon(Layer(), P);
        return;
      }
      case 11:
        if (Pick(4) == 0) W.CanvasResize(Size(), Size(), static_cast<std::uint8_t>(Pick(12)));
        if (Pick(4) == 0) W.CanvasScale(Size(), Size());
        W.RotateCanvas(Pick(2) ? TCanvasRotation::Clockwise : TCanvasRotation::Anticlockwise);
        return;
      case 12:
        W.EditVisibleLayers(
            static_cast<TVisibleLayersEdit>(EventCode::FlipVisibleVertical + Pick(4)));
        W.PaperColour(FRng()).ClearLayerUndo(Layer());
        return;
      default:
        // A set-up starts the canvas afresh, so it comes up in only one of 8 default picks, about
        // one Record call in 112, and state can build up in between.
        if (Pick(8) == 0) W.CanvasSetUp(Size(), Size());
        W.ClearAllUndo();
        return;
    }
  }

  std::mt19937 FRng;
};

TEST(Hostile, RandomStreamsReplayToTheirEnd) {
  for (unsigned Seed = 1; Seed <= 60; ++Seed) {
    const TEventWriter W = TRandomStream(Seed).Make(40);
    TReplay R;
    ASSERT_TRUE(R.OpenBytes(W.Bytes())) << "seed " << Seed;
    R.Run();
    ASSERT_EQ(R.State(), TReplayState::Ended) << "seed " << Seed;
  }
}

}  // namespace
