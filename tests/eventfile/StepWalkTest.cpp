/*
 * Checks that a walk over an event stream agrees with a full replay of the same bytes on step
 * count, canvas size, progress and end, and that it reports each stroke's tool. The tests build a
 * stream with the writer, scan it into a packet through one shared helper and walk that packet's
 * buffer. The last test asks for the steps between two percentages of a stream whose byte counts
 * are its percentages.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "demo/DemoRecording.h"
#include "document/Replay.h"
#include "eventfile/EventPacket.h"
#include "eventfile/EventWriter.h"
#include "eventfile/StepWalk.h"

namespace {

// The written stream, validated, in a packet whose buffer a walk can read.
std::unique_ptr<TEventPacket> Validated(const TEventWriter& W) {
  TMyMemory Source(static_cast<int>(W.Size()));
  Source.Write(W.Bytes().data(), static_cast<int>(W.Size()));
  // Writing leaves the position behind the last byte, so the scan has to be sent back to the first
  // one.
  Source.Rewind();
  auto Packet = std::make_unique<TEventPacket>();
  bool Locked = false;
  EXPECT_TRUE(Packet->Scan(Source, Locked)) << "the test stream does not validate";
  return Packet;
}

TBrushBlock Brush() {
  TBrushBlock B;
  B.BrushSize = Fixed88(2.0);
  return B;
}

// Canvas records of every kind, sizes of 0 among them.
TEventWriter CanvasChanges() {
  TEventWriter W;
  W.CanvasSetUp(40, 20).FillRect(0, 2, 2, 10, 5, 0x336699);
  W.RotateCanvas(TCanvasRotation::Clockwise).CanvasResize(50, 30, 4).CanvasScale(0, 7);
  W.RotateCanvas(TCanvasRotation::Anticlockwise).AlternativeSetUp(9, 9).CanvasScale(12, 0);
  W.End();
  return W;
}

// Strokes with samples, without further samples and straight, and a run of lock markers
// before a record in the middle of the stream.
TEventWriter StrokesAndMarkers() {
  const TSample Samples[] = {{2, 2, 1024}, {5, 4, 800}, {9, 9, 900}, {12, 3, 1024}};
  TEventWriter W;
  W.CanvasSetUp(30, 30).StrokeRecord(1, Brush(), Samples);
  W.StrokeHeader(0, Brush(), {4, 4, 1024}, 0);
  W.LockMarkers().StraightStroke(Brush(), 3, 1, 1, 20, 20);
  W.StrokeRecord(4, Brush(), std::span(Samples).first(2)).UndoLayer(0).End();
  return W;
}

TEST(StepWalk, TakesTheReplaysStepsAndFollowsItsCanvas) {
  const struct {
    const char* Name;
    TEventWriter Stream;
  } Cases[] = {
      {"demo", DemoRecording()},
      {"canvas changes", CanvasChanges()},
      {"strokes and markers", StrokesAndMarkers()},
  };
  for (const auto& C : Cases) {
    const auto Packet = Validated(C.Stream);
    TStepWalk Walk(Packet->Buffer());
    TReplay Replay;
    ASSERT_TRUE(Replay.OpenBytes(C.Stream.Bytes())) << C.Name;
    for (;;) {
      // An opened replay already stands on its first step, so the walk moves first and the replay
      // steps at the bottom of the loop. Swapping the two would compare each step with its
      // neighbour.
      ASSERT_TRUE(Walk.Next()) << C.Name << ": the walk ended before step " << Replay.Steps();
      const TTC& Canvas = Replay.Paper().Canvas();
      ASSERT_EQ(Walk.Steps(), Replay.Steps()) << C.Name;
      ASSERT_EQ(Walk.CanvasWidth(), Canvas.Width()) << C.Name << ", step " << Walk.Steps();
      ASSERT_EQ(Walk.CanvasHeight(), Canvas.Height()) << C.Name << ", step " << Walk.Steps();
      ASSERT_EQ(Walk.Progress(), Replay.Progress()) << C.Name << ", step " << Walk.Steps();
      ASSERT_EQ(Walk.Ended(), Replay.State() == TReplayState::Ended) << C.Name;
      // All three conditions must hold to leave. If just one side has ended, the loop goes round
      // again and an assertion above names the step where they part.
      if (!Replay.StepOnce() && Replay.State() == TReplayState::Ended && Walk.Ended()) break;
    }
    EXPECT_FALSE(Walk.Next()) << C.Name << ": a step after the end";
    EXPECT_EQ(Walk.Steps(), Replay.Steps()) << C.Name;
  }
}

TEST(StepWalk, KnowsTheToolKindOfEveryStroke) {
  const auto Packet = Validated(StrokesAndMarkers());
  TStepWalk Walk(Packet->Buffer());
  std::vector<int> Tools;
  while (Walk.Next()) {
    if (Walk.Record() == TRecordKind::FreehandStroke ||
        Walk.Record() == TRecordKind::StraightStroke)
      Tools.push_back(Walk.ToolKind());
  }
  // In stream order: the stroke with samples (1), the one with a bare header (0), the straight one
  // (3) and the last freehand one (4).
  EXPECT_EQ(Tools, (std::vector<int>{1, 0, 3, 4}));
}

// 100 bytes: the set-up (6), 18 paper colours (5 each), a quarter turn (2) and the end (2),
// so step k has read 6 + 5 (k - 1) percent up to step 19, the turn 98 and the end 100.
TEventWriter HundredBytes() {
  TEventWriter W;
  W.CanvasSetUp(10, 4);
  for (int I = 0; I < 18; ++I) W.PaperColour(0x102030 + I);
  W.RotateCanvas(TCanvasRotation::Clockwise).End();
  // The cases below read percentages as byte counts, which holds only at this exact length.
  EXPECT_EQ(W.Size(), 100u);
  return W;
}

TEST(StepWalk, FindsTheStepsOfAPartOfTheStream) {
  // Each end of the range is the first step that has read at least that percentage. For 50 this is
  // step 10, which has read 51, as step 9 stops at 46; for 16 it is step 3, which has read exactly
  // 16. The largest width and height are taken separately, so a range across the turn from 10 x 4
  // to 4 x 10 gives 10 x 10.
  const struct {
    const char* Name;
    float From, To;
    TStepRange Want;
  } Cases[] = {
      {"all of it", 0, 100, {1, 21, 10, 10}},
      {"from the middle", 50, 100, {10, 21, 10, 10}},
      {"to the middle, before the turn", 0, 50, {1, 10, 10, 4}},
      {"percentages met exactly", 16, 98, {3, 20, 10, 10}},
      {"the end alone, turned", 99, 100, {21, 21, 4, 10}},
      {"beside the set-up", 0, 6, {1, 1, 10, 4}},
  };
  const TEventWriter W = HundredBytes();
  for (const auto& C : Cases) {
    const auto Packet = Validated(W);
    const TStepRange Got = FindStepRange(Packet->Buffer(), C.From, C.To);
    EXPECT_EQ(Got.First, C.Want.First) << C.Name;
    EXPECT_EQ(Got.Last, C.Want.Last) << C.Name;
    EXPECT_EQ(Got.LargestWidth, C.Want.LargestWidth) << C.Name;
    EXPECT_EQ(Got.LargestHeight, C.Want.LargestHeight) << C.Name;
  }
}

}  // namespace
