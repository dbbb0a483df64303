/*
 * Tests the parts that plan an export, without running the tool: the walk over a recording's
 * steps, the choice of steps to show, the layout and composition of a frame, and the queue between
 * replay and encoder. The walk is held against a real replay, as both must agree on step numbers
 * and canvas sizes for a plan to fit the frames painted later. The other parts are checked with
 * tables or small pictures whose results can be worked out by hand. Streams are built with an
 * event writer and validated before a walk reads them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "DemoRecording.h"
#include "FrameLayout.h"
#include "FrameQueue.h"
#include "FrameSchedule.h"
#include "StepWalk.h"
#include "document/Replay.h"
#include "eventfile/EventPacket.h"
#include "eventfile/EventWriter.h"

namespace {

// The written stream, validated, in a packet whose buffer a walk can read.
std::unique_ptr<TEventPacket> Validated(const EventWriter& W) {
  TMyMemory Source(static_cast<int>(W.Size()));
  Source.Write(W.Bytes().data(), static_cast<int>(W.Size()));
  // Writing leaves the position at the end, while the scan has to read from the first byte.
  Source.Rewind();
  auto Packet = std::make_unique<TEventPacket>();
  bool Locked = false;
  // EXPECT is needed here, as ASSERT returns without a value and so does not compile in a function
  // that returns one. The caller must keep the packet alive as long as a walk reads its buffer.
  EXPECT_TRUE(Packet->Scan(Source, Locked)) << "the test stream does not validate";
  return Packet;
}

BrushBlock Brush() {
  BrushBlock B;
  B.BrushSize = Fixed88(2.0);
  return B;
}

// Canvas records of every kind, sizes of 0 among them.
EventWriter CanvasChanges() {
  EventWriter W;
  W.CanvasSetUp(40, 20).FillRect(0, 2, 2, 10, 5, 0x336699);
  // The sizes of 0 are there because the walk must treat them just as the replay does.
  W.RotateCanvas(CanvasRotation::Clockwise).CanvasResize(50, 30, 4).CanvasScale(0, 7);
  W.RotateCanvas(CanvasRotation::Anticlockwise).AlternativeSetUp(9, 9).CanvasScale(12, 0);
  W.End();
  return W;
}

// Strokes with samples, without further samples and straight, and a run of lock markers
// before a record in the middle of the stream.
EventWriter StrokesAndMarkers() {
  const Sample Samples[] = {{2, 2, 1024}, {5, 4, 800}, {9, 9, 900}, {12, 3, 1024}};
  EventWriter W;
  W.CanvasSetUp(30, 30).StrokeRecord(1, Brush(), Samples);
  // A header with no further samples is a stroke of its own, so the record after it must not be
  // taken for its samples.
  W.StrokeHeader(0, Brush(), {4, 4, 1024}, 0);
  W.LockMarkers().StraightStroke(Brush(), 3, 1, 1, 20, 20);
  W.StrokeRecord(4, Brush(), std::span(Samples).first(2)).UndoLayer(0).End();
  return W;
}

// Walk and replay go forward in lockstep and are compared after each step, so a difference is
// reported at the step where it arises.
TEST(StepWalk, TakesTheReplaysStepsAndFollowsItsCanvas) {
  const struct {
    const char* Name;
    EventWriter Stream;
  } Cases[] = {
      {"demo", DemoRecording()},
      {"canvas changes", CanvasChanges()},
      {"strokes and markers", StrokesAndMarkers()},
  };
  for (const auto& C : Cases) {
    const auto Packet = Validated(C.Stream);
    TStepWalk Walk(Packet->Buffer());
    TReplay Replay;
    // Opening already takes the replay to its first step, while the walk stands before it. This is
    // why each round below begins with Next and ends with StepOnce.
    ASSERT_TRUE(Replay.OpenBytes(C.Stream.Bytes())) << C.Name;
    for (;;) {
      // ASSERT leaves the loop when the walk ends too early; with EXPECT the loop might never meet
      // its exit condition.
      ASSERT_TRUE(Walk.Next()) << C.Name << ": the walk ended before step " << Replay.Steps();
      const TTC& Canvas = Replay.Paper().Canvas();
      ASSERT_EQ(Walk.Steps(), Replay.Steps()) << C.Name;
      ASSERT_EQ(Walk.CanvasWidth(), Canvas.Width()) << C.Name << ", step " << Walk.Steps();
      ASSERT_EQ(Walk.CanvasHeight(), Canvas.Height()) << C.Name << ", step " << Walk.Steps();
      // The values are compared exactly, so both sides have to compute progress in the same way.
      ASSERT_EQ(Walk.Progress(), Replay.Progress()) << C.Name << ", step " << Walk.Steps();
      ASSERT_EQ(Walk.Ended(), Replay.State() == TReplayState::Ended) << C.Name;
      // Ends only when both sides have finished. If the replay stops for another reason, the next
      // round fails on the step number or on the ended walk.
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
    // The tool kind is asked for at stroke records alone; the set-up, the lock markers and the
    // undo add nothing to the list.
    if (Walk.Record() == TRecordKind::FreehandStroke ||
        Walk.Record() == TRecordKind::StraightStroke)
      Tools.push_back(Walk.ToolKind());
  }
  EXPECT_EQ(Tools, (std::vector<int>{1, 0, 3, 4}));
}

// 100 bytes: the set-up (6), 18 paper colours (5 each), a quarter turn (2) and the end (2),
// so step k has read 6 + 5 (k - 1) percent up to step 19, the turn 98 and the end 100.
EventWriter HundredBytes() {
  EventWriter W;
  W.CanvasSetUp(10, 4);
  for (int I = 0; I < 18; ++I) W.PaperColour(0x102030 + I);
  W.RotateCanvas(CanvasRotation::Clockwise).End();
  // The cases below equate one byte with one percent, so a change in a record's size must show
  // here first.
  EXPECT_EQ(W.Size(), 100u);
  return W;
}

// Both ends of the range are the first step whose progress reaches the percentage. For 50 this is
// step 10, which has read 6 + 5 x 9 = 51 percent, while step 9 stands at 46. The largest width and
// height are taken separately: a range across the turn sees 10 x 4 and 4 x 10, which gives 10 x
// 10.
TEST(StepWalk, FindsTheStepsOfAPartOfTheStream) {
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
  const EventWriter W = HundredBytes();
  for (const auto& C : Cases) {
    const auto Packet = Validated(W);
    const TStepRange Got = FindStepRange(Packet->Buffer(), C.From, C.To);
    EXPECT_EQ(Got.First, C.Want.First) << C.Name;
    EXPECT_EQ(Got.Last, C.Want.Last) << C.Name;
    EXPECT_EQ(Got.LargestWidth, C.Want.LargestWidth) << C.Name;
    EXPECT_EQ(Got.LargestHeight, C.Want.LargestHeight) << C.Name;
  }
}

TEST(FrameSchedule, TakesTheseSteps) {
  using S = TFrameSchedule;
  const struct {
    const char* Name;
    TFrameSchedule Schedule;
    std::vector<std::uint64_t> Steps;
  } Cases[] = {
      {"spread, ends taken", S::Spread(1, 21, 5), {1, 6, 11, 16, 21}},
      {"spread, truncated", S::Spread(1, 10, 4), {1, 4, 7, 10}},
      {"spread, more frames than steps", S::Spread(1, 3, 5), {1, 1, 2, 2, 3}},
      {"spread over one step", S::Spread(7, 7, 3), {7, 7, 7}},
      {"spread, one frame shows the last step", S::Spread(1, 100, 1), {100}},
      {"spread, no frames asked for", S::Spread(1, 10, 0), {10}},
      {"every, landing on the last", S::Every(1, 21, 5), {1, 6, 11, 16, 21}},
      {"every, the last added", S::Every(1, 22, 5), {1, 6, 11, 16, 21, 22}},
      {"every, from a later step", S::Every(10, 21, 4), {10, 14, 18, 21}},
      {"every, wider than the range", S::Every(1, 3, 10), {1, 3}},
      {"every, one step", S::Every(5, 5, 3), {5}},
      {"every step", S::Every(2, 5, 1), {2, 3, 4, 5}},
  };
  for (const auto& C : Cases) {
    std::vector<std::uint64_t> Got;
    for (std::uint64_t I = 0; I < C.Schedule.Count(); ++I) Got.push_back(C.Schedule.Step(I));
    EXPECT_EQ(Got, C.Steps) << C.Name;
  }
}

TEST(FrameLayout, LetterboxesEveryCanvasIntoOneFrame) {
  // A default QSize is invalid and stands for no size asked for.
  const QSize None;
  // Largest and Asked fix the frame and its scale, and Place then centres each canvas at that
  // scale. A canvas of 400 x 301 in 800 x 600 leaves 400 and 299 over, halved to 200 and 149. For
  // even sides the own size is rounded up, 801 to 802, so that no pixel is cut, but an asked size
  // is rounded down, 401 to 400, to stay within the request.
  const struct {
    const char* Name;
    QSize Largest, Asked;
    TEvenSides Even;
    QSize Frame;
    QSize Canvas;
    QRect Place;
  } Cases[] = {
      {"own size", {800, 600}, None, TEvenSides::Yes, {800, 600}, {800, 600}, {0, 0, 800, 600}},
      {"smaller canvas centred",
       {800, 600},
       None,
       TEvenSides::Yes,
       {800, 600},
       {400, 301},
       {200, 149, 400, 301}},
      {"odd sides padded for video",
       {801, 601},
       None,
       TEvenSides::Yes,
       {802, 602},
       {801, 601},
       {0, 0, 801, 601}},
      {"odd sides kept otherwise",
       {801, 601},
       None,
       TEvenSides::No,
       {801, 601},
       {801, 601},
       {0, 0, 801, 601}},
      {"asked smaller",
       {800, 600},
       {400, 400},
       TEvenSides::Yes,
       {400, 300},
       {800, 600},
       {0, 0, 400, 300}},
      {"turned canvas, landscape",
       {800, 800},
       {400, 400},
       TEvenSides::Yes,
       {400, 400},
       {800, 600},
       {0, 50, 400, 300}},
      {"turned canvas, portrait",
       {800, 800},
       {400, 400},
       TEvenSides::Yes,
       {400, 400},
       {600, 800},
       {50, 0, 300, 400}},
      {"asked odd, evened down for video",
       {800, 600},
       {401, 301},
       TEvenSides::Yes,
       {400, 300},
       {800, 600},
       {0, 0, 400, 300}},
      {"asked odd, kept otherwise",
       {800, 600},
       {401, 301},
       TEvenSides::No,
       {401, 301},
       {800, 600},
       {0, 0, 401, 301}},
      {"asked larger",
       {100, 50},
       {400, 400},
       TEvenSides::No,
       {400, 200},
       {50, 50},
       {100, 0, 200, 200}},
      {"tiny, at least 2 x 2 for video",
       {3, 1},
       {1, 1},
       TEvenSides::Yes,
       {2, 2},
       {3, 1},
       {0, 0, 2, 1}},
  };
  for (const auto& C : Cases) {
    const TFrameLayout Layout(C.Largest, C.Asked, C.Even);
    EXPECT_EQ(Layout.FrameSize(), C.Frame) << C.Name;
    EXPECT_EQ(Layout.Place(C.Canvas), C.Place) << C.Name;
  }
}

std::uint32_t FramePixel(const TFrame& F, int X, int Y) {
  std::uint32_t C = 0;
  // memcpy reads the four bytes as one number without relying on the buffer's alignment. Y is
  // widened first so that the offset is computed in size_t.
  std::memcpy(&C, F.Pixels.data() + (static_cast<std::size_t>(Y) * F.Size.width() + X) * 4, 4);
  return C;
}

TEST(ComposeFrame, PutsTheCanvasTopRowFirstOnTheViewBackground) {
  TTCDC Canvas;
  Canvas.SetSize(3, 2);
  // Each pixel carries its place, the row in red and the column in blue, so a flipped or shifted
  // picture cannot pass.
  for (int Y = 0; Y < 2; ++Y)
    for (int X = 0; X < 3; ++X) Canvas.SetPixel(X, Y, 0xFF000000u | (Y + 1) << 16 | (X + 1));
  TFrame Frame;
  ComposeFrame(Canvas, TFrameLayout({6, 4}, QSize(), TEvenSides::No), Frame);
  ASSERT_EQ(Frame.Size, QSize(6, 4));
  ASSERT_EQ(Frame.Pixels.size(), 6u * 4 * 4);
  // Placed at (1, 1); the bytes of a pixel are B, G, R and the unused one.
  EXPECT_EQ(Frame.Pixels[(1 * 6 + 1) * 4 + 0], 1);
  EXPECT_EQ(Frame.Pixels[(1 * 6 + 1) * 4 + 2], 1);
  for (int Y = 0; Y < 4; ++Y) {
    for (int X = 0; X < 6; ++X) {
      const bool Inside = X >= 1 && X < 4 && Y >= 1 && Y < 3;
      // Taking 1 from X and Y undoes the placement at (1, 1). The rest of the frame must be
      // background.
      const std::uint32_t Want = Inside ? Canvas.PixelRow(Y - 1)[X - 1] : ViewBackground;
      ASSERT_EQ(FramePixel(Frame, X, Y), Want) << "pixel (" << X << ", " << Y << ")";
    }
  }
}

TEST(ComposeFrame, ScalesTheCanvasTheRightWayUp) {
  constexpr std::uint32_t Top = 0xFFE01010, Bottom = 0xFF1020E0;
  TTCDC Canvas;
  Canvas.SetSize(8, 8);
  Canvas.FillRect(0, 0, 8, 4, Top);
  Canvas.FillRect(0, 4, 8, 4, Bottom);
  TFrame Frame;
  // The square canvas fits into 4 x 2 as 2 x 2, so each row of the frame covers one colour only
  // and no blend is expected.
  ComposeFrame(Canvas, TFrameLayout({8, 8}, QSize(4, 2), TEvenSides::Yes), Frame);
  ASSERT_EQ(Frame.Size, QSize(2, 2));
  for (int X = 0; X < 2; ++X) {
    // The mask leaves out the fourth byte, which this test does not hold to a value.
    EXPECT_EQ(FramePixel(Frame, X, 0) & 0xFFFFFF, Top & 0xFFFFFF) << "column " << X;
    EXPECT_EQ(FramePixel(Frame, X, 1) & 0xFFFFFF, Bottom & 0xFFFFFF) << "column " << X;
  }
}

// A frame without pixels, with Repeat serving as a label to check the order by.
TFrame Numbered(std::uint64_t N) {
  TFrame F;
  F.Repeat = N;
  return F;
}

TEST(FrameQueue, HoldsTheReplayBackWhenFullAndLetsGoWhenCancelled) {
  TFrameQueue Queue(2);
  ASSERT_TRUE(Queue.Push(Numbered(1)));
  ASSERT_TRUE(Queue.Push(Numbered(2)));
  // A third frame waits for room, which the first Pop makes.
  bool Pushed = false;
  // The push may come before or after the first Pop; the order 1, 2, 3 has to hold either way.
  std::thread Replay([&] { Pushed = Queue.Push(Numbered(3)); });
  std::vector<std::uint64_t> Got;
  TFrame F;
  for (int I = 0; I < 3; ++I) {
    ASSERT_TRUE(Queue.Pop(F));
    Got.push_back(F.Repeat);
  }
  // Pushed is written by the other thread, so it may be read only after the join.
  Replay.join();
  EXPECT_TRUE(Pushed);
  EXPECT_EQ(Got, (std::vector<std::uint64_t>{1, 2, 3}));

  // Closed: what is left is still taken, then nothing more.
  ASSERT_TRUE(Queue.Push(Numbered(4)));
  Queue.Close();
  ASSERT_TRUE(Queue.Pop(F));
  EXPECT_EQ(F.Repeat, 4u);
  EXPECT_FALSE(Queue.Pop(F));

  // Cancelled: a replay waiting for room is let go, and later frames are dropped.
  TFrameQueue Full(1);
  ASSERT_TRUE(Full.Push(Numbered(1)));
  bool Waited = true;
  // Waited starts as true, so only a refused Push can turn it to false. It does not matter whether
  // the thread is already waiting when Cancel comes or pushes later.
  std::thread Blocked([&] { Waited = Full.Push(Numbered(2)); });
  Full.Cancel();
  Blocked.join();
  EXPECT_FALSE(Waited);
  EXPECT_FALSE(Full.Push(Numbered(3)));
  // Frame 1 was never taken, yet Pop gives nothing: unlike Close, Cancel gives up the frames still
  // in the queue.
  EXPECT_FALSE(Full.Pop(F));
}

}  // namespace
