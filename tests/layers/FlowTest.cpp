/*
 * Checks a cache that holds a working copy of one layer together with a coverage mask of the same
 * size. Acquire loads a layer into slot 0 unless that layer is already there or the slot is busy;
 * Refresh rewrites the copy in place, and Reset makes the next Acquire load again. The use counter
 * rises with each load, so the tests read it to tell a real copy from a skipped one.
 */
#include "layers/Flow.h"

#include <gtest/gtest.h>

#include "support/PixelCompare.h"

namespace {

class FlowTest : public testing::Test {
protected:
  void SetUp() override {
    Layer.SetSize(90, 70);
    Layer.FillRect(10, 10, 20, 20, 0xFF336699);
  }

  TFlowImage Flow;
  TBlockImage Layer;
};

TEST_F(FlowTest, CreatedSlotsHoldNoLayer) {
  EXPECT_EQ(Flow.SlotCount(), 1);
  EXPECT_EQ(Flow.UseCounter(), 0);
  for (int S = 0; S < TFlowImage::Slots; ++S) {
    EXPECT_EQ(Flow.SlotLayer(S), -1) << S;
    EXPECT_EQ(Flow.SlotStamp(S), -1) << S;
    EXPECT_FALSE(Flow.SlotBusy(S)) << S;
  }
}

TEST_F(FlowTest, AcquireCopiesOnceUntilReset) {
  Flow.Acquire(2, Layer);
  EXPECT_EQ(Flow.SlotLayer(0), 2);
  EXPECT_EQ(Flow.SlotStamp(0), 0);
  EXPECT_EQ(Flow.UseCounter(), 1);
  EXPECT_TRUE(SamePixels(Flow.ImageFor(2), Layer));

  Layer.FillRect(0, 0, 5, 5, 0xFF000000);
  Flow.Acquire(2, Layer);  // assumed up to date: not copied again
  EXPECT_EQ(Flow.UseCounter(), 1);
  // The black square went into Layer after the copy was made, so the copy still reads the default
  // white with a zero top byte.
  EXPECT_EQ(Flow.ImageFor(2).GetPixel(0, 0), 0x00FFFFFFu);

  Flow.Reset();
  EXPECT_EQ(Flow.SlotLayer(0), -1);
  EXPECT_EQ(Flow.ImageFor(2).Width(), 4);
  EXPECT_EQ(Flow.CoverageFor(2).Width(), 4);
  Flow.Acquire(2, Layer);
  EXPECT_EQ(Flow.UseCounter(), 2);
  // The stamp is the counter's value before the load: 0 for the first, as the counter goes to 1,
  // then 1 as it goes to 2.
  EXPECT_EQ(Flow.SlotStamp(0), 1);
  EXPECT_TRUE(SamePixels(Flow.ImageFor(2), Layer));
}

TEST_F(FlowTest, AcquireSizesBothBuffersAndClearsCoverage) {
  Flow.Acquire(0, Layer);
  // Leaves a mark in the mask, so that the next Acquire has to clear it and not just resize.
  Flow.CoverageFor(0).SetChannelPixel(5, 5, 200);
  TBlockImage Other;
  Other.SetSize(130, 40);
  Other.SetDefaultColour(0);
  Flow.Acquire(1, Other);
  const TBlockImage& Work = Flow.ImageFor(1);
  const TBlockChannel& Coverage = Flow.CoverageFor(1);
  EXPECT_EQ(Work.Width(), 130);
  EXPECT_EQ(Work.Height(), 40);
  EXPECT_EQ(Coverage.Width(), 130);
  EXPECT_EQ(Coverage.Height(), 40);
  EXPECT_EQ(Work.DefaultColour(), 0u);
  EXPECT_TRUE(ChannelPixelsAre(Coverage, [](int, int) { return 0; }));
}

TEST_F(FlowTest, AnyIndexFallsBackToSlotZero) {
  Flow.Acquire(1, Layer);
  EXPECT_EQ(&Flow.ImageFor(5), &Flow.ImageFor(1));
  EXPECT_EQ(&Flow.CoverageFor(-1), &Flow.CoverageFor(1));
  Flow.SetBusy(7, true);
  EXPECT_TRUE(Flow.SlotBusy(0));
}

TEST_F(FlowTest, BusySlotIsNotReloaded) {
  Flow.Acquire(1, Layer);
  Flow.SetBusy(1, true);
  TBlockImage Other;
  Other.SetSize(90, 70);
  // The slot is still busy, so this request is dropped and has to be repeated after SetBusy(1,
  // false).
  Flow.Acquire(3, Other);
  EXPECT_EQ(Flow.SlotLayer(0), 1);
  EXPECT_EQ(Flow.UseCounter(), 1);
  Flow.SetBusy(1, false);
  Flow.Acquire(3, Other);
  EXPECT_EQ(Flow.SlotLayer(0), 3);
  EXPECT_FALSE(Flow.SlotBusy(0));
}

TEST_F(FlowTest, ResetKeepsBusyFlagsAndStamps) {
  Flow.Acquire(1, Layer);
  Flow.SetBusy(1, true);
  Flow.Reset();
  EXPECT_TRUE(Flow.SlotBusy(0));
  EXPECT_EQ(Flow.SlotStamp(0), 0);
}

TEST_F(FlowTest, RefreshWritesOnlyTheCopyOfItsOwnLayer) {
  Flow.Acquire(1, Layer);
  TBlockImage Changed;
  Changed.SetSize(90, 70);
  Changed.Fill(0xFF00FF00);

  Flow.Refresh(2, Changed);  // no slot holds layer 2: layer 1's copy stays
  EXPECT_TRUE(SamePixels(Flow.ImageFor(1), Layer));

  Flow.Refresh(1, Changed);
  EXPECT_TRUE(SamePixels(Flow.ImageFor(1), Changed));
}

}  // namespace
