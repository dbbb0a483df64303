/*
 * Checks the interpreter one Step at a time against hand-written record streams. A test writes
 * records with TEventWriter, closes them with End, opens the result in a TStepper and then
 * compares the layers, the packet's cursor and the copies recorded by the window. Step returns
 * false once the replay is over, and its Refresh argument tells the caller to redraw everything;
 * records that show their own rectangle set it to false. Expected positions rely on the set-up
 * record taking 6 bytes and a code taking 2. Streams that opening would refuse go through
 * TRawStepper instead.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "StepTestSupport.h"

namespace {

// Untouched layer pixels read as this value with a zero top byte, while painted ones have 0xFF
// there; direct comparisons have to keep the two apart.
constexpr std::uint32_t White = 0x00FFFFFFu;

// Steps until the packet's cursor reaches Offset (the start of the record under test).
void StepTo(TStepper& S, std::size_t Offset) {
  // Stops as well when a stroke is open, since each sample is then a step of its own. ASSERT_TRUE
  // returns from this function only, so the caller carries on after a failure.
  while (S.Packet.Buffer().Position() < static_cast<int>(Offset) && !S.Packet.InStroke())
    ASSERT_TRUE(S.Step());
}

// One row of the record table: Before prepares the state, Record writes the single record under
// test, and Effect inspects the result after exactly one Step.
struct TRecordCase {
  const char* Name;
  std::function<void(TEventWriter&)> Before;  // after the set-up and a second layer
  std::function<void(TEventWriter&)> Record;
  bool Refresh;
  std::function<bool(TStepper&)> Effect;
};

std::uint32_t Pixel(TStepper& S, int L, int X, int Y) {
  return S.Layers().Image(L).GetPixel(X, Y) & RgbBits;
}

// A single pixel in the corner tells the edits apart: on the 64 x 64 canvas it lands on (0, 63),
// (63, 0) or (63, 63) after a flip or turn.
void RedDotOnLayer1(TEventWriter& W) { W.FillRect(1, 0, 0, 1, 1, 0xFF0000); }

TEST(Interpreter, EveryRecordReachesItsOperation) {
  const auto None = [](TEventWriter&) {};
  // Several effects would expose swapped operands. The fill at 5, 6 of size 2 x 3 covers x 5 to 6
  // and y 6 to 8, so (6, 8) is blue and (7, 8) is still white. Resizing 64 x 64 to 80 x 70 with
  // the value 8 puts all the growth at the left and top, which moves the dot by 16 and 6.
  const TRecordCase Cases[] = {
      {"add layer", None, [](TEventWriter& W) { W.AddLayer(1); }, true,
       [](TStepper& S) { return S.Layers().LastIndex() == 2 && S.Layers().LayerMode(2) == 1; }},
      {"delete layer", None, [](TEventWriter& W) { W.DeleteLayer(0); }, true,
       [](TStepper& S) { return S.Layers().LastIndex() == 0; }},
      {"merge visible", None, [](TEventWriter& W) { W.MergeVisible(); }, true,
       [](TStepper& S) { return S.Layers().LastIndex() == 0; }},
      {"duplicate layer", None, [](TEventWriter& W) { W.DuplicateLayer(0); }, true,
       [](TStepper& S) { return S.Layers().LastIndex() == 2; }},
      {"move layer: from, then to", [](TEventWriter& W) { W.FillRect(0, 0, 0, 1, 1, 0xFF0000); },
       [](TEventWriter& W) { W.MoveLayer(0, 1); }, true,
       [](TStepper& S) { return Pixel(S, 1, 0, 0) == 0xFF0000u && Pixel(S, 0, 0, 0) == White; }},
      {"merge down", None, [](TEventWriter& W) { W.MergeDown(1); }, true,
       [](TStepper& S) { return S.Layers().LastIndex() == 0; }},
      {"undo", [](TEventWriter& W) { RedDotOnLayer1(W); }, [](TEventWriter& W) { W.UndoLayer(1); },
       false, [](TStepper& S) { return Pixel(S, 1, 0, 0) == White; }},
      {"select layer", None, [](TEventWriter& W) { W.SelectLayer(0); }, false,
       [](TStepper& S) { return S.Layers().Current() == 0; }},
      {"visibility", None, [](TEventWriter& W) { W.LayerVisibility(1, 0); }, true,
       [](TStepper& S) { return !S.Layers().LayerVisible(1) && S.Layers().LayerVisible(0); }},
      {"opacity", None, [](TEventWriter& W) { W.LayerOpacity(1, 77); }, true,
       [](TStepper& S) { return S.Layers().LayerOpacity(1) == 77; }},
      {"blend mode", None, [](TEventWriter& W) { W.LayerMode(1, 2); }, true,
       [](TStepper& S) { return S.Layers().LayerMode(1) == 2; }},
      {"solo", None, [](TEventWriter& W) { W.SoloLayer(1); }, true,
       [](TStepper& S) { return S.Layers().LayerVisible(0) && !S.Layers().LayerVisible(1); }},
      {"flip vertical", RedDotOnLayer1,
       [](TEventWriter& W) { W.EditLayer(TLayerEdit::FlipVertical, 1); }, true,
       [](TStepper& S) { return Pixel(S, 1, 0, 63) == 0xFF0000u && S.Layers().CanUndo(1); }},
      {"flip horizontal", RedDotOnLayer1,
       [](TEventWriter& W) { W.EditLayer(TLayerEdit::FlipHorizontal, 1); }, true,
       [](TStepper& S) { return Pixel(S, 1, 63, 0) == 0xFF0000u; }},
      {"rotate 180", RedDotOnLayer1,
       [](TEventWriter& W) { W.EditLayer(TLayerEdit::Rotate180, 1); }, true,
       [](TStepper& S) { return Pixel(S, 1, 63, 63) == 0xFF0000u; }},
      {"invert", None, [](TEventWriter& W) { W.EditLayer(TLayerEdit::Invert, 1); }, true,
       [](TStepper& S) { return Pixel(S, 1, 9, 9) == 0u && S.Layers().CanUndo(1); }},
      {"clear", RedDotOnLayer1, [](TEventWriter& W) { W.EditLayer(TLayerEdit::Clear, 1); }, true,
       [](TStepper& S) { return Pixel(S, 1, 0, 0) == White && S.Layers().CanUndo(1); }},
      {"fill layer", None, [](TEventWriter& W) { W.FillLayer(1, 0x00FF00); }, true,
       [](TStepper& S) { return Pixel(S, 1, 40, 50) == 0x00FF00u && S.Layers().CanUndo(1); }},
      {"offset layer", RedDotOnLayer1, [](TEventWriter& W) { W.OffsetLayer(1, 3, 4); }, true,
       [](TStepper& S) { return Pixel(S, 1, 3, 4) == 0xFF0000u && Pixel(S, 1, 0, 0) == White; }},
      {"erase rectangle", RedDotOnLayer1, [](TEventWriter& W) { W.EraseRect(1, 0, 0, 2, 2); },
       false, [](TStepper& S) { return Pixel(S, 1, 0, 0) == White && S.Layers().CanUndo(1); }},
      {"fill rectangle", None, [](TEventWriter& W) { W.FillRect(1, 5, 6, 2, 3, 0x0000FF); }, false,
       [](TStepper& S) { return Pixel(S, 1, 6, 8) == 0x0000FFu && Pixel(S, 1, 7, 8) == White; }},
      {"canvas set-up", None, [](TEventWriter& W) { W.CanvasSetUp(32, 16); }, true,
       [](TStepper& S) { return S.Paper.Canvas().Width() == 32 && S.Layers().LastIndex() == 0; }},
      {"alternative set-up", None, [](TEventWriter& W) { W.AlternativeSetUp(32, 16); }, true,
       [](TStepper& S) { return S.Paper.Canvas().Height() == 16 && S.Layers().LastIndex() == 0; }},
      {"paper colour", None, [](TEventWriter& W) { W.PaperColour(0x123456); }, true,
       [](TStepper& S) { return S.Layers().PaperColour() == 0x123456u; }},
      {"canvas resize", RedDotOnLayer1, [](TEventWriter& W) { W.CanvasResize(80, 70, 8); }, true,
       [](TStepper& S) { return S.Paper.Canvas().Width() == 80 && Pixel(S, 1, 16, 6) == 0xFF0000u; }},
      {"canvas scale", None, [](TEventWriter& W) { W.CanvasScale(32, 16); }, true,
       [](TStepper& S) { return S.Layers().Width() == 32 && S.Layers().Height() == 16; }},
      {"turn clockwise", RedDotOnLayer1,
       [](TEventWriter& W) { W.RotateCanvas(TCanvasRotation::Clockwise); }, true,
       [](TStepper& S) { return Pixel(S, 1, 63, 0) == 0xFF0000u; }},
      {"turn anticlockwise", RedDotOnLayer1,
       [](TEventWriter& W) { W.RotateCanvas(TCanvasRotation::Anticlockwise); }, true,
       [](TStepper& S) { return Pixel(S, 1, 0, 63) == 0xFF0000u; }},
      {"clear all undo", RedDotOnLayer1, [](TEventWriter& W) { W.ClearAllUndo(); }, true,
       [](TStepper& S) { return !S.Layers().CanUndo(1); }},
      {"clear one layer's undo", RedDotOnLayer1, [](TEventWriter& W) { W.ClearLayerUndo(1); }, true,
       [](TStepper& S) { return !S.Layers().CanUndo(1); }},
      {"flip visible vertically", RedDotOnLayer1,
       [](TEventWriter& W) { W.EditVisibleLayers(TVisibleLayersEdit::FlipVertical); }, true,
       [](TStepper& S) { return Pixel(S, 1, 0, 63) == 0xFF0000u && !S.Layers().CanUndo(0); }},
      {"flip visible horizontally", RedDotOnLayer1,
       [](TEventWriter& W) { W.EditVisibleLayers(TVisibleLayersEdit::FlipHorizontal); }, true,
       [](TStepper& S) { return Pixel(S, 1, 63, 0) == 0xFF0000u; }},
      {"turn visible 180", RedDotOnLayer1,
       [](TEventWriter& W) { W.EditVisibleLayers(TVisibleLayersEdit::Rotate180); }, true,
       [](TStepper& S) { return Pixel(S, 1, 63, 63) == 0xFF0000u; }},
      {"invert visible", None,
       [](TEventWriter& W) { W.EditVisibleLayers(TVisibleLayersEdit::Invert); }, true,
       [](TStepper& S) { return Pixel(S, 0, 5, 5) == 0u && Pixel(S, 1, 5, 5) == 0u; }},
      {"straight stroke", None,
       [](TEventWriter& W) { W.StraightStroke(SolidBrush(1, 3, 0), 0, 10, 10, 20, 10); }, false,
       [](TStepper& S) { return S.Layers().CanUndo(1); }},
  };
  for (const TRecordCase& C : Cases) {
    TEventWriter W;
    W.CanvasSetUp(64, 64).AddLayer(0);
    C.Before(W);
    const std::size_t Offset = W.Size();
    C.Record(W);
    W.End();
    TStepper S(W);
    StepTo(S, Offset);
    // Starts with the wrong answer, so a Step that left the flag untouched would fail the next
    // comparison.
    bool Refresh = !C.Refresh;
    EXPECT_TRUE(S.Step(Refresh)) << C.Name;
    EXPECT_EQ(Refresh, C.Refresh) << C.Name;
    // The end code takes the last two bytes; stopping right before it proves that the record's
    // operands were read in full and nothing beyond them.
    EXPECT_EQ(S.Packet.Buffer().Position(), static_cast<int>(W.Size()) - 2) << C.Name;
    EXPECT_TRUE(C.Effect(S)) << C.Name;
    EXPECT_FALSE(S.Step(Refresh)) << C.Name;
  }
}

class InterpreterStroke : public testing::Test {
protected:
  // The first sample is read with the record's header, so four samples give one opening call and
  // three that draw.
  static TEventWriter ThreeSampleStroke() {
    const TSample Samples[] = {{20, 20, 1024}, {30, 20, 1024}, {40, 20, 1024}, {50, 20, 1024}};
    TEventWriter W;
    W.CanvasSetUp(100, 70).StrokeRecord(0, SolidBrush(0, 6, 0x000000), Samples).End();
    return W;
  }
};

TEST_F(InterpreterStroke, ReplaysInFourCallsAndCommitsAtTheLast) {
  TStepper S(ThreeSampleStroke());
  S.Steps(1);
  bool Refresh = true;
  ASSERT_TRUE(S.Step(Refresh));  // header and first sample
  EXPECT_FALSE(Refresh);
  EXPECT_EQ(S.Repaints(), 0u);
  EXPECT_TRUE(S.Packet.InStroke());
  // Each of the three remaining calls draws one segment and repaints once. InStroke turns false in
  // the fourth call, so the same call that reads the last sample also commits.
  for (int Call = 2; Call <= 4; ++Call) {
    const std::size_t Before = S.Repaints();
    Refresh = true;
    ASSERT_TRUE(S.Step(Refresh)) << "call " << Call;
    EXPECT_FALSE(Refresh) << "call " << Call;
    EXPECT_EQ(S.Repaints(), Before + 1) << "call " << Call;
    EXPECT_EQ(S.Packet.InStroke(), Call < 4) << "call " << Call;
    // Shown at once, committed only by the last call.
    EXPECT_EQ(S.Paper.Canvas().PixelRow(20)[20], 0xFF010101u) << "call " << Call;
    // Strokes turn a zero colour channel into 1, so black is painted as 0x010101; rectangle and
    // layer fills keep their zeros.
    EXPECT_EQ(Pixel(S, 0, 20, 20), Call < 4 ? White : 0x010101u) << "call " << Call;
  }
  EXPECT_FALSE(S.Layers().FlowImage().SlotBusy(0));
  EXPECT_TRUE(S.Layers().CanUndo(0));
  EXPECT_TRUE(CanvasIsComposite(S.Paper));
  EXPECT_FALSE(S.Step(Refresh));
}

// After a step the stroke still holds the rectangle of the segment just drawn, with exclusive
// right and bottom edges, and the window copy has to match it.
TEST_F(InterpreterStroke, EachRepaintIsItsSegmentsRectangle) {
  TStepper S(ThreeSampleStroke());
  S.Steps(2);
  for (int Call = 2; Call <= 4; ++Call) {
    S.Wnd.Calls.clear();
    ASSERT_TRUE(S.Step());
    int L = 0, T = 0, R = 0, B = 0;
    S.Stroke.GetSegmentRect(L, T, R, B);
    ASSERT_EQ(S.Wnd.Calls.size(), 1u);
    const TRecordingWindow::TCall& C = S.Wnd.Calls[0];
    // Only left and top are clamped here: the samples end at x = 50 on a 100 x 70 canvas, so the
    // rectangle is expected to stay clear of the other two edges.
    EXPECT_EQ(C.SX, std::max(L, 0)) << "call " << Call;
    EXPECT_EQ(C.SY, std::max(T, 0)) << "call " << Call;
    EXPECT_EQ(C.SX + C.SW, R) << "call " << Call;
    EXPECT_EQ(C.SY + C.SH, B) << "call " << Call;
  }
}

TEST(Interpreter, StrokesOutsideTheCanvasRepaintNothingButAreCommitted) {
  struct TCase {
    const char* Name;
    std::int16_t X, Y;
  };
  // With samples 10 apart and a radius of 3, each of these strokes stays outside. The last starts
  // at the lowest 16-bit value, so subtracting the radius from it leaves the 16-bit range.
  const TCase Cases[] = {{"left of the canvas", -100, 30}, {"above the canvas", 30, -100},
                        {"far corner", -32768, -32768}};
  for (const TCase& C : Cases) {
    const TSample Samples[] = {{C.X, C.Y, 1024},
                              {static_cast<std::int16_t>(C.X + 10), C.Y, 1024},
                              {static_cast<std::int16_t>(C.X + 20), C.Y, 512}};
    TEventWriter W;
    W.CanvasSetUp(100, 70).StrokeRecord(0, SolidBrush(0, 3, 0), Samples).End();
    TStepper S(W);
    S.Steps(4);
    EXPECT_EQ(S.Repaints(), 0u) << C.Name;
    EXPECT_TRUE(S.Layers().CanUndo(0)) << C.Name;
    EXPECT_FALSE(S.Layers().FlowImage().SlotBusy(0)) << C.Name;
    EXPECT_TRUE(AllPixelsAre(S.Layers().Image(0), White)) << C.Name;
    EXPECT_FALSE(S.Step()) << C.Name;
  }
}

TEST(Interpreter, StraightLineBeginsDrawsShowsAndCommitsInOneCall) {
  TEventWriter W;
  W.CanvasSetUp(100, 70).StraightStroke(SolidBrush(0, 4, 0x000000), 0, 10, 10, 50, 10).End();
  TStepper S(W);
  S.Steps(1);
  bool Refresh = true;
  // Unlike a recorded stroke, one call both paints and commits, so the layer already holds the
  // line when Step returns.
  ASSERT_TRUE(S.Step(Refresh));
  EXPECT_FALSE(Refresh);
  EXPECT_EQ(S.Repaints(), 1u);
  EXPECT_EQ(Pixel(S, 0, 30, 10), 0x010101u);
  EXPECT_FALSE(S.Layers().FlowImage().SlotBusy(0));
  EXPECT_TRUE(S.Layers().CanUndo(0));
  EXPECT_TRUE(CanvasIsComposite(S.Paper));
}

TEST(Interpreter, LockMarkersAndTheirRecordAreOneStep) {
  TEventWriter W;
  // Markers are absorbed by the step of the record behind them, so three records make three steps,
  // however many markers come before each.
  W.LockMarker(0).CanvasSetUp(20, 20).LockMarker(1).LayerVisibility(0, 0);
  for (int K = 2; K < 16; ++K) W.LockMarker(K);  // a run of markers
  W.LayerOpacity(0, 77).LockMarker(2).End();
  TStepper S(W);
  bool Refresh = false;
  ASSERT_TRUE(S.Step(Refresh));
  EXPECT_EQ(S.Paper.Canvas().Width(), 20);
  ASSERT_TRUE(S.Step(Refresh));
  EXPECT_TRUE(Refresh);
  EXPECT_FALSE(S.Layers().LayerVisible(0));
  ASSERT_TRUE(S.Step(Refresh));
  EXPECT_EQ(S.Layers().LayerOpacity(0), 77);
  EXPECT_FALSE(S.Step(Refresh));  // a marker, then the end
  EXPECT_TRUE(Refresh);
}

TEST(Interpreter, AfterTheEndEveryStepReturnsFalseAndReadsNothing) {
  TEventWriter W;
  W.CanvasSetUp(20, 20).End().FillRect(0, 0, 0, 5, 5, 0xFF0000).End();  // bytes after the end
  TStepper S(W);
  S.Steps(1);
  bool Refresh = false;
  // The step that meets the end asks for one last full redraw; later calls return false with no
  // redraw, and the cursor stays where it stopped.
  EXPECT_FALSE(S.Step(Refresh));
  EXPECT_TRUE(Refresh);
  const int End = S.Packet.Buffer().Position();
  for (int I = 0; I < 3; ++I) {
    EXPECT_FALSE(S.Step(Refresh));
    EXPECT_FALSE(Refresh);
    EXPECT_EQ(S.Packet.Buffer().Position(), End);
  }
  EXPECT_TRUE(AllPixelsAre(S.Layers().Image(0), White));
}

// Streams the validation would refuse, put straight into a packet.
struct TRawStepper : TStepper {
  // The base class gets a minimal valid stream to open, and its packet is then refilled with the
  // bytes under test. Rewind puts the cursor at the first byte, so positions count from there. The
  // raw stream must bring its own canvas record, as the 1 x 1 one is discarded.
  explicit TRawStepper(const TEventWriter& W) : TStepper(TEventWriter().CanvasSetUp(1, 1).End()) {
    Packet.Buffer().Clear();
    Packet.Buffer().Write(W.Bytes().data(), static_cast<int>(W.Size()));
    Packet.Buffer().Rewind();
  }
};

TEST(Interpreter, CodesWithoutAnOperationEndTheReplayAfterTheirCode) {
  TEventWriter W;
  W.CanvasSetUp(20, 20).Code(600).FillRect(0, 0, 0, 5, 5, 0xFF0000).End();
  TRawStepper S(W);
  S.Steps(1);
  bool Refresh = false;
  EXPECT_FALSE(S.Step(Refresh));
  EXPECT_TRUE(Refresh);
  // The canvas record's 6 bytes plus the 2 of the code without an operation: the code is consumed,
  // and everything behind it is left alone.
  EXPECT_EQ(S.Packet.Buffer().Position(), 8);
  EXPECT_FALSE(S.Step(Refresh));
  EXPECT_EQ(S.Packet.Buffer().Position(), 8);
  EXPECT_TRUE(AllPixelsAre(S.Layers().Image(0), White));
}

TEST(Interpreter, TheWholeMarkerRangeIsSteppedOver) {
  TEventWriter W;
  // Both ends of the marker range, 0x310 and 0x37F, come before one record and belong to its step;
  // 0x380 lies just past the range and ends the replay.
  W.CanvasSetUp(20, 20).Code(0x310).Code(0x37F).LayerVisibility(0, 0).Code(0x380).End();
  TRawStepper S(W);
  S.Steps(2);
  EXPECT_FALSE(S.Layers().LayerVisible(0));
  EXPECT_FALSE(S.Step());  // 0x380 is no marker
}

TEST(Interpreter, AnIncompleteRecordIsNotConsumed) {
  struct TCase {
    const char* Name;
    std::function<void(TEventWriter&)> Tail;
  };
  // Each tail stops inside a record. A polygon count of 2 calls for four coordinate words, for
  // example, and only three follow.
  const TCase Cases[] = {
      {"rectangle cut short", [](TEventWriter& W) { W.Code(296).Byte(0).Word(1); }},
      {"polygon count missing", [](TEventWriter& W) { W.Code(297).Byte(0).Byte(3); }},
      {"polygon points cut short",
       [](TEventWriter& W) { W.Code(297).Byte(0).Word(2).Word(1).Word(1).Word(1); }},
      {"markers before a cut record", [](TEventWriter& W) { W.LockMarker(0).LockMarker(1).Code(257); }},
      {"half a code", [](TEventWriter& W) { W.Byte(1); }},
  };
  for (const TCase& C : Cases) {
    TEventWriter W;
    W.CanvasSetUp(20, 20);
    C.Tail(W);
    TRawStepper S(W);
    S.Steps(1);
    bool Refresh = true;
    // A cut record is not the end of the replay, so Step returns true but does nothing. The cursor
    // is left at 6, where the canvas record stopped, even when complete markers come before the
    // cut.
    EXPECT_TRUE(S.Step(Refresh)) << C.Name;
    EXPECT_FALSE(Refresh) << C.Name;
    EXPECT_EQ(S.Packet.Buffer().Position(), 6) << C.Name;
  }
}

TEST(Interpreter, UndoWithNothingToUndoChangesAndRepaintsNothing) {
  TEventWriter W;
  W.CanvasSetUp(40, 30).UndoLayer(0).FillRect(0, 10, 10, 20, 20, 0xFF0000).UndoLayer(0).End();
  TStepper S(W);
  S.Steps(1);
  bool Refresh = true;
  ASSERT_TRUE(S.Step(Refresh));
  EXPECT_FALSE(Refresh);
  EXPECT_EQ(S.Repaints(), 0u);
  EXPECT_TRUE(AllPixelsAre(S.Layers().Image(0), White));
  // With something to undo the restored rectangle is shown, cut to the canvas.
  S.Steps(1);
  // The fill in the step before has recorded its own copy, which must not be counted with the
  // undo's.
  S.Wnd.Calls.clear();
  ASSERT_TRUE(S.Step(Refresh));
  EXPECT_TRUE(AllPixelsAre(S.Layers().Image(0), White));
  ASSERT_EQ(S.Repaints(), 1u);
  EXPECT_EQ(S.Wnd.Calls[0].SX, 10);
  EXPECT_EQ(S.Wnd.Calls[0].SW, 20);
  EXPECT_EQ(S.Wnd.Calls[0].SH, 20);
  EXPECT_TRUE(CanvasIsComposite(S.Paper));
}

TEST(Interpreter, RectanglePartlyOutsideChangesAndShowsOnlyTheInside) {
  TEventWriter W;
  W.CanvasSetUp(100, 70).FillRect(0, -10, -10, 30, 20, 0xFF0000).EraseRect(0, 90, 60, 50, 50).End();
  TStepper S(W);
  S.Steps(1);
  bool Refresh = true;
  ASSERT_TRUE(S.Step(Refresh));
  EXPECT_FALSE(Refresh);
  EXPECT_TRUE(PixelsAre(S.Layers().Image(0), 0, 0, 100, 70, [](int X, int Y) {
    // The part inside is 30 - 10 by 20 - 10, so 20 x 10 pixels. They are opaque red, and all
    // others keep the untouched value with its zero top byte.
    return X < 20 && Y < 10 ? 0xFFFF0000u : White;
  }));
  ASSERT_EQ(S.Repaints(), 1u);
  EXPECT_EQ(S.Wnd.Calls[0],
            (TRecordingWindow::TCall{TRecordingWindow::TKind::Copy, &S.Paper.Canvas(), 0, 0, 20,
                                     10, 0, 0, 20, 10}));
  EXPECT_TRUE(CanvasIsComposite(S.Paper));
  S.Wnd.Calls.clear();
  ASSERT_TRUE(S.Step(Refresh));
  ASSERT_EQ(S.Repaints(), 1u);
  // Starting at (90, 60), a 50 x 50 rectangle has 100 - 90 by 70 - 60 pixels left, so 10 x 10 is
  // shown.
  EXPECT_EQ(S.Wnd.Calls[0].SX, 90);
  EXPECT_EQ(S.Wnd.Calls[0].SW, 10);
  EXPECT_EQ(S.Wnd.Calls[0].SH, 10);
}

TEST(Interpreter, ASecondCanvasRecordStartsAfresh) {
  TEventWriter W;
  W.CanvasSetUp(100, 70).AddLayer(1).FillRect(0, 0, 0, 50, 50, 0xFF0000).CanvasSetUp(30, 40).End();
  TStepper S(W);
  S.Steps(4);
  EXPECT_EQ(S.Layers().LastIndex(), 0);
  // A blank layer owns no tiles, so a count of 0 shows that the red fill did not survive.
  EXPECT_EQ(S.Layers().Image(0).TileCount(), 0);
  EXPECT_EQ(S.Paper.GetTitle(), "<OFFLINE>  \"NONAME\" 30*40 : 100%");
}

// The decisions for what the design leaves open.

TEST(InterpreterDecisions, StrokeWithoutFurtherSamplesIsBegunAndEndedAtOnce) {
  const TSample Only[] = {{10, 10, 1024}};
  const TSample Line[] = {{5, 40, 1024}, {60, 40, 1024}, {61, 40, 1024}};
  TEventWriter W;
  W.CanvasSetUp(100, 70).FillLayer(0, 0xFF0000).StrokeRecord(0, SolidBrush(0, 5, 0), Only);
  W.AddLayer(0).StrokeRecord(0, SolidBrush(1, 5, 0x0000FF), Line).End();
  TStepper S(W);
  S.Steps(2);
  bool Refresh = true;
  ASSERT_TRUE(S.Step(Refresh));
  EXPECT_FALSE(Refresh);
  EXPECT_FALSE(S.Packet.InStroke());
  // With no later sample to close the stroke, the first call has to release the slot itself, or
  // the next stroke would meet it still in use.
  EXPECT_FALSE(S.Layers().FlowImage().SlotBusy(0));
  EXPECT_EQ(S.Repaints(), 0u);
  // The next stroke paints a fresh copy of its own layer, not the red one.
  S.Steps(4);
  EXPECT_FALSE(S.Step());
  EXPECT_EQ(Pixel(S, 1, 30, 40), 0x0101FFu);  // on the line
  EXPECT_EQ(Pixel(S, 1, 30, 46), White);      // inside the committed rectangle, off the line
}

TEST(InterpreterDecisions, LayerModesTheFileCannotHave) {
  TEventWriter W;
  W.CanvasSetUp(20, 20).AddLayer(7).LayerMode(1, 9).LayerMode(0, 2).End();
  TStepper S(W);
  S.Steps(2);
  ASSERT_EQ(S.Layers().LastIndex(), 1);
  EXPECT_EQ(S.Layers().LayerMode(1), 0);
  S.Steps(1);
  EXPECT_EQ(S.Layers().LayerMode(1), 0);
  // The refused mode is still read in full: 6 bytes of canvas record, 3 for the new layer and 4
  // for the mode record make 13.
  EXPECT_EQ(S.Packet.Buffer().Position(), 13);
  S.Steps(1);
  EXPECT_EQ(S.Layers().LayerMode(0), 2);
}

// Polygons without points and rectangles of negative size: the undo snapshot is taken,
// nothing is filled or shown.
TEST(InterpreterDecisions, EmptyShapesTakeTheirSnapshotAndPaintNothing) {
  struct TCase {
    const char* Name;
    std::function<void(TEventWriter&)> Records;  // two records
  };
  const TCase Cases[] = {
      {"polygons without points",
       [](TEventWriter& W) { W.FillPolygon(0, 0xFF0000, {}).ErasePolygon(0, {}); }},
      {"negative sizes",
       [](TEventWriter& W) { W.FillRect(0, 20, 20, -5, 4, 0xFF0000).EraseRect(0, 5, 5, 3, -32768); }},
  };
  for (const TCase& C : Cases) {
    TEventWriter W;
    W.CanvasSetUp(40, 30);
    C.Records(W);
    TStepper S(W.End());
    S.Steps(1);
    for (int I = 0; I < 2; ++I) {
      bool Refresh = true;
      ASSERT_TRUE(S.Step(Refresh)) << C.Name;
      EXPECT_FALSE(Refresh) << C.Name;
    }
    // Both shapes name an existing layer, so their snapshots are kept even though no pixel
    // differs.
    EXPECT_TRUE(S.Layers().CanUndo(0)) << C.Name;
    EXPECT_TRUE(AllPixelsAre(S.Layers().Image(0), White)) << C.Name;
    EXPECT_EQ(S.Repaints(), 0u) << C.Name;
    EXPECT_TRUE(S.Paper.SelectMng()->IsEmpty(0)) << C.Name;
  }
}

TEST(InterpreterDecisions, AlternativeFirstRecordSetsTheCanvasUp) {
  TEventWriter W;
  // No ordinary canvas record comes first, so this one alone has to give the fill a layer to land
  // on.
  W.AlternativeSetUp(50, 40).FillRect(0, 0, 0, 5, 5, 0x00FF00).End();
  TStepper S(W);
  S.Steps(2);
  EXPECT_EQ(S.Paper.GetTitle(), "<OFFLINE>  \"NONAME\" 50*40 : 100%");
  EXPECT_EQ(Pixel(S, 0, 4, 4), 0x00FF00u);
  EXPECT_FALSE(S.Step());
}

TEST(InterpreterDecisions, ZeroCanvasSizesStayZeroInTheLayers) {
  const TSample Samples[] = {{0, 0, 1024}, {1, 1, 1024}, {2, 0, 1024}};
  TEventWriter W;
  W.CanvasSetUp(0, 5).FillRect(0, 0, 0, 5, 5, 0x00FF00).StrokeRecord(1, SolidBrush(0, 3, 0), Samples);
  W.StraightStroke(SolidBrush(0, 2, 0), 4, 0, 0, 3, 3).CanvasResize(0, 0, 4).RotateCanvas(TCanvasRotation::Clockwise);
  W.CanvasScale(0, 3).End();
  TStepper S(W);
  S.Steps(1);
  // The display canvas gets a width of 2 for a requested 0, while the layers keep the 0; the
  // records that follow must cope with the difference.
  EXPECT_EQ(S.Paper.Canvas().Width(), 2);
  EXPECT_EQ(S.Layers().Width(), 0);
  EXPECT_EQ(S.Layers().Image(0).Width(), 0);
  while (S.Step()) {
  }
  EXPECT_EQ(S.Layers().Width(), 0);
  EXPECT_EQ(S.Paper.Canvas().Width(), 2);
}

TEST(InterpreterDecisions, RecordsOnMissingLayersDoNothingAtAll) {
  const TSample Samples[] = {{5, 5, 1024}, {15, 5, 1024}};
  const TPoint Triangle[] = {{0, 0}, {30, 0}, {0, 30}};
  TEventWriter W;
  // Only layer 0 exists, so every index other than 0 is missing; MoveLayer(0, 3) has a real source
  // but no target.
  W.CanvasSetUp(40, 30).FillRect(3, 0, 0, 10, 10, 0xFF0000).EraseRect(1, 0, 0, 10, 10);
  W.FillPolygon(5, 0xFF0000, Triangle).ErasePolygon(23, Triangle).FillLayer(1, 0xFF0000);
  W.EditLayer(TLayerEdit::Invert, 2).OffsetLayer(9, 1, 1).UndoLayer(4).SelectLayer(3);
  W.LayerVisibility(1, 0).LayerOpacity(2, 0).LayerMode(200, 1).SoloLayer(255).MoveLayer(0, 3);
  W.DeleteLayer(1).DuplicateLayer(1).MergeDown(1).ClearLayerUndo(8);
  W.StrokeRecord(0, SolidBrush(1, 4, 0), Samples).StraightStroke(SolidBrush(7, 4, 0), 0, 1, 1, 30, 1);
  W.End();
  TStepper S(W);
  S.Steps(1);
  // Twenty records follow the set-up, and the recorded stroke takes one further step for its
  // second sample, which makes 21.
  int Steps = 0;
  bool Refresh = false;
  while (S.Step(Refresh)) ++Steps;
  EXPECT_EQ(Steps, 21);  // the stroke's sample is a step of its own
  EXPECT_EQ(S.Layers().LastIndex(), 0);
  EXPECT_EQ(S.Layers().Current(), 0);
  // Unlike an empty shape on a real layer, a record on a missing one takes no undo snapshot.
  EXPECT_FALSE(S.Layers().CanUndo(0));
  EXPECT_TRUE(S.Layers().LayerVisible(0));
  EXPECT_EQ(S.Layers().LayerOpacity(0), 255);
  EXPECT_TRUE(AllPixelsAre(S.Layers().Image(0), White));
  EXPECT_EQ(S.Repaints(), 0u);
}

TEST(InterpreterDecisions, PolygonsOfTheLargestCount) {
  std::vector<TPoint> Points;
  // 65535 is the most the record's two-byte count can hold. The points run from -100 to 199 across
  // and -100 to 149 down, so many lie outside the 64 x 64 canvas.
  for (int I = 0; I < 65535; ++I) Points.push_back({I % 300 - 100, (I * 7) % 250 - 100});
  TEventWriter W;
  W.CanvasSetUp(64, 64).FillPolygon(0, 0x00FF00, Points).ErasePolygon(0, Points).End();
  TStepper S(W);
  S.Steps(3);
  EXPECT_FALSE(S.Step());
  EXPECT_TRUE(S.Paper.SelectMng()->IsEmpty(0));
}

}  // namespace
