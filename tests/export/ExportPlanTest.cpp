/*
 * Checks the parts of an export that need no encoder: which steps become frames, where a canvas
 * lies in a frame, how its pixels are composed, and the queue that passes frames from the replay's
 * thread to the one that takes them. The first tests are tables of inputs and wanted results. The
 * queue tests run a real second thread and join it before reading what it wrote.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "export/FrameLayout.h"
#include "export/FrameQueue.h"
#include "export/FrameSchedule.h"
#include "support/PixelCompare.h"

namespace {

TEST(FrameSchedule, TakesTheseSteps) {
  using S = TFrameSchedule;
  // Spread divides the distance between the ends evenly and rounds down: five frames over steps 1
  // to 3 add 0, 0.5, 1, 1.5 and 2 to the first, giving 1, 1, 2, 2, 3. Every counts on by a fixed
  // stride and adds the last step if the stride misses it, as 22 after 21. Either way the finished
  // picture is shown, and there is at least one frame.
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
  // A default QSize is not valid, which stands for no size asked.
  const QSize None;
  // The largest canvas sets the frame, and every canvas is then scaled to fit and centred. Odd
  // sides for video are padded up when no size is asked (801 to 802) but cut down when one is (401
  // to 400). Halves in centring round down: 301 rows in 600 start at 149. A canvas that turns has
  // a square of 800 as its largest, so 800 x 600 becomes 400 x 300 at row 50 of a 400 x 400 frame.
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

// Rows have no padding, so the width alone gives the stride. The position must lie inside the
// frame, as nothing here checks it.
std::uint32_t FramePixel(const TFrame& F, int X, int Y) {
  std::uint32_t C = 0;
  std::memcpy(&C, F.Pixels.data() + (static_cast<std::size_t>(Y) * F.Size.width() + X) * 4, 4);
  return C;
}

TEST(ComposeFrame, PutsTheCanvasTopRowFirstOnTheViewBackground) {
  TTCDC Canvas;
  // Red holds the row and blue the column, both counted from 1, so a flipped, shifted or
  // channel-swapped copy cannot match.
  Canvas.SetSize(3, 2);
  for (int Y = 0; Y < 2; ++Y)
    for (int X = 0; X < 3; ++X) Canvas.SetPixel(X, Y, 0xFF000000u | (Y + 1) << 16 | (X + 1));
  TFrame Frame;
  Frame.Pixels.assign(6 * 4 * 4, 0xAB);  // an earlier frame's bytes, all to be written over
  ComposeFrame(Canvas, TFrameLayout({6, 4}, QSize(), TEvenSides::No), Frame);
  ASSERT_EQ(Frame.Size, QSize(6, 4));
  ASSERT_EQ(Frame.Pixels.size(), 6u * 4 * 4);
  // Placed at (1, 1); the bytes of a pixel are B, G, R and the unused one.
  EXPECT_EQ(Frame.Pixels[(1 * 6 + 1) * 4 + 0], 1);
  EXPECT_EQ(Frame.Pixels[(1 * 6 + 1) * 4 + 2], 1);
  const auto Read = [&](int X, int Y) { return FramePixel(Frame, X, Y); };
  ASSERT_TRUE(SamePixels({0, 0, 6, 4}, Read, [&](int X, int Y) {
    const bool Inside = X >= 1 && X < 4 && Y >= 1 && Y < 3;
    return Inside ? Canvas.PixelRow(Y - 1)[X - 1] : ViewBackground;
  }));
}

TEST(ComposeFrame, ScalesTheCanvasTheRightWayUp) {
  constexpr std::uint32_t Top = 0xFFE01010, Bottom = 0xFF1020E0;
  TTCDC Canvas;
  Canvas.SetSize(8, 8);
  Canvas.FillRect(0, 0, 8, 4, Top);
  Canvas.FillRect(0, 4, 8, 4, Bottom);
  TFrame Frame;
  // Fitting 8 x 8 into 4 x 2 gives 2 x 2, so each frame row covers four canvas rows of a single
  // colour.
  ComposeFrame(Canvas, TFrameLayout({8, 8}, QSize(4, 2), TEvenSides::Yes), Frame);
  ASSERT_EQ(Frame.Size, QSize(2, 2));
  for (int X = 0; X < 2; ++X) {
    EXPECT_EQ(FramePixel(Frame, X, 0) & 0xFFFFFF, Top & 0xFFFFFF) << "column " << X;
    EXPECT_EQ(FramePixel(Frame, X, 1) & 0xFFFFFF, Bottom & 0xFFFFFF) << "column " << X;
  }
}

// A frame without pixels that uses its repeat count as a label, to tell frames apart in the queue.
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
  std::thread Replay([&] { Pushed = Queue.Push(Numbered(3)); });
  std::vector<std::uint64_t> Got;
  TFrame F;
  for (int I = 0; I < 3; ++I) {
    ASSERT_TRUE(Queue.Pop(F));
    Got.push_back(F.Repeat);
  }
  // Pushed is a plain bool, so it may be read only after the join.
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
  std::thread Blocked([&] { Waited = Full.Push(Numbered(2)); });
  // It does not matter whether the other thread is already waiting: a push that starts after the
  // cancel is refused too.
  Full.Cancel();
  Blocked.join();
  EXPECT_FALSE(Waited);
  EXPECT_FALSE(Full.Push(Numbered(3)));
  // Unlike closing, cancelling also gives up the frame still in the queue.
  EXPECT_FALSE(Full.Pop(F));
}


TEST(FrameQueue, HoldsAtLeastTwoFramesOfAnySizeWithin128MB) {
  // At four bytes a pixel, 3000 x 3000 takes 36 million bytes, so three fit. Small frames stop at
  // 16, and 6399 x 6399, which is over the limit by itself, still gets two.
  const struct {
    QSize Frame;
    std::size_t Capacity;
  } Cases[] = {
      {{8, 6}, 16}, {{1920, 1080}, 16}, {{3000, 3000}, 3}, {{4096, 4096}, 2}, {{6399, 6399}, 2},
  };
  for (const auto& C : Cases) EXPECT_EQ(FrameQueueCapacity(C.Frame), C.Capacity) << C.Frame.width();
}

TEST(FrameQueue, ReusesTheStorageOfFramesTaken) {
  constexpr std::size_t Capacity = 3;
  constexpr int Frames = 200;
  TFrameQueue Queue(Capacity);
  int Allocated = 0;
  std::thread Replay([&] {
    for (int I = 0; I < Frames; ++I) {
      TFrame F = Queue.Spare();
      if (F.Pixels.empty()) ++Allocated;
      F.Pixels.resize(64);
      F.Pixels[0] = static_cast<std::uint8_t>(I);
      if (!Queue.Push(std::move(F))) return;
    }
    Queue.Close();
  });
  TFrame F;
  int Taken = 0;
  for (; Queue.Pop(F); ++Taken) ASSERT_EQ(F.Pixels[0], static_cast<std::uint8_t>(Taken));
  Replay.join();
  EXPECT_EQ(Taken, Frames);
  EXPECT_GE(Allocated, 1);
  // Storage can be in three queued frames, one being filled and one held by the taker, so five
  // allocations serve all 200 frames.
  EXPECT_LE(Allocated, static_cast<int>(Capacity) + 2);

  // The storage of the frame taken last comes back with the next spare.
  const std::uint8_t* Storage = F.Pixels.data();
  TFrameQueue Again(1);
  ASSERT_TRUE(Again.Push(Numbered(1)));
  ASSERT_TRUE(Again.Pop(F));
  EXPECT_EQ(Again.Spare().Pixels.data(), Storage);
  EXPECT_TRUE(Again.Spare().Pixels.empty());
}

}  // namespace
