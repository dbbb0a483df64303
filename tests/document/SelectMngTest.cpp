/*
 * Drives a selection manager through its public calls, with a fresh 90 x 75 instance for each
 * test. A test puts a polygon into a slot, clears or resizes, then reads back the empty flag and
 * the mask through GetCurrent. The replacement test compares that mask with one filled directly by
 * the rasteriser, which shows whether the manager passes the coverage on unchanged.
 */
#include "document/SelectMng.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/PixelCompare.h"

namespace {

constexpr int W = 90;
constexpr int H = 75;

// The coverage the rasteriser gives a polygon on a mask of its own.
void Rasterise(std::vector<TPoint> Points, TBlockChannel& Mask) {
  Mask.SetSize(W, H);
  const int Count = static_cast<int>(Points.size());
  // The spare element is added after Count is taken, so FillPolygon is told of the real points
  // only and has one writable element behind them. Points is a copy, so the caller's polygon stays
  // as it was.
  Points.emplace_back();
  Mask.FillPolygon(Points.data(), Count);
}

class SelectMngTest : public testing::Test {
protected:
  TSelectMng Select{W, H};
};

TEST_F(SelectMngTest, NewManagerHasAnEmptyCurrentSlot) {
  EXPECT_EQ(Select.Width(), W);
  EXPECT_EQ(Select.Height(), H);
  EXPECT_EQ(Select.Current(), 0);
  EXPECT_TRUE(Select.IsEmpty(0));
  const SelectionSlot Slot = Select.GetCurrent();
  EXPECT_TRUE(Slot.Empty);
  ASSERT_NE(Slot.Mask, nullptr);
  EXPECT_EQ(Slot.Mask->Width(), W);
  EXPECT_EQ(Slot.Mask->TileCount(), 0);
  ASSERT_NE(Slot.Ants, nullptr);
  EXPECT_EQ(Slot.Ants->Count(), 0);
  EXPECT_EQ(Slot.Ants->Points(), nullptr);
}

TEST_F(SelectMngTest, PolygonReplacesTheSelection) {
  const std::vector<TPoint> First = {{5, 5}, {85, 10}, {40, 70}};
  const std::vector<TPoint> Second = {{60, 2}, {88, 40}, {62, 70}, {70, 30}};
  Select.SetPolygon(0, First.data(), 3);
  EXPECT_FALSE(Select.IsEmpty(0));
  Select.SetPolygon(0, Second.data(), 4);  // not empty: the new coverage overwrites the old
  EXPECT_FALSE(Select.IsEmpty(0));
  TBlockChannel Expected;
  Rasterise(Second, Expected);
  const SelectionSlot Slot = Select.GetCurrent();
  EXPECT_FALSE(Slot.Empty);
  EXPECT_TRUE(ChannelPixelsAre(*Slot.Mask, [&](int X, int Y) {
    return Expected.GetChannelPixel(X, Y);
  }));
  // Two blank masks would agree as well, hence this fixed point. On row 35 the second polygon
  // spans about x = 69 to 84, while the first ends near 66, so 75 belongs to the new shape alone.
  EXPECT_EQ(Expected.GetChannelPixel(75, 35), 255);  // the polygon is really there
}

TEST_F(SelectMngTest, ClearSlotEmptiesTheMask) {
  const std::vector<TPoint> Square = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
  Select.SetPolygon(0, Square.data(), 4);
  Select.ClearSlot(0);
  EXPECT_TRUE(Select.IsEmpty(0));
  EXPECT_EQ(Select.GetCurrent().Mask->TileCount(), 0);
  EXPECT_TRUE(ChannelPixelsAre(*Select.GetCurrent().Mask, [](int, int) { return 0; }));
}

TEST_F(SelectMngTest, ResizeEmptiesTheSelection) {
  const std::vector<TPoint> Square = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
  Select.SetPolygon(0, Square.data(), 4);
  Select.Resize(200, 30);
  EXPECT_TRUE(Select.IsEmpty(0));
  EXPECT_EQ(Select.Width(), 200);
  EXPECT_EQ(Select.GetCurrent().Mask->Width(), 200);
  EXPECT_EQ(Select.GetCurrent().Mask->Height(), 30);
  EXPECT_EQ(Select.GetCurrent().Mask->TileCount(), 0);
}

TEST_F(SelectMngTest, SlotsWithoutMaskAndMissingSlotsAreLeftAlone) {
  const std::vector<TPoint> Square = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
  for (const int Index : {1, 23, -1, 24}) {
    SCOPED_TRACE(Index);
    Select.SetPolygon(Index, Square.data(), 4);
    Select.ClearSlot(Index);
    EXPECT_TRUE(Select.IsEmpty(Index));
  }
  // Checked last to show that none of the calls above fell through to the current slot.
  EXPECT_TRUE(Select.IsEmpty(0));
}

TEST_F(SelectMngTest, PolygonWithoutPointsSelectsNothing) {
  Select.SetPolygon(0, nullptr, 0);
  // The flag turns false once a polygon is set, even one without coverage: the mask pixels are
  // still 0.
  EXPECT_FALSE(Select.IsEmpty(0));
  EXPECT_TRUE(ChannelPixelsAre(*Select.GetCurrent().Mask, [](int, int) { return 0; }));
}

}  // namespace
