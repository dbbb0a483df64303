/*
 * Fills rectangles on a 6 x 2 bitmap of zeros and compares every pixel, so both a missing pixel
 * and a stray one fail. The typed suite runs the same cases once per bitmap type, which keeps the
 * clipping of the two in step. Each case starts from a fresh bitmap.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "BitmapTestSupport.h"
#include "raster/Channel.h"
#include "raster/TrueCnvs.h"
#include "support/PixelCompare.h"

// The fill rule, the same for 8-bit and colour bitmaps.

namespace {

template <class TBitmap>
class FillRule : public ::testing::Test {};

using Bitmaps = ::testing::Types<TChannel, TTC>;
TYPED_TEST_SUITE(FillRule, Bitmaps);

TYPED_TEST(FillRule, FillRectIsClipped) {
  struct TCase {
    const char* Name;
    int X, Y, W, H;
    std::vector<int> Want;  // 6 x 2, row by row
  };
  // X = -10 with width 15 ends before column 5, so columns 0 to 4 are filled.
  const TCase Cases[] = {
      {"entirely above and left", -10, -10, 5, 5, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"left part cut", -10, 0, 15, 1, {9, 9, 9, 9, 9, 0, 0, 0, 0, 0, 0, 0}},
      {"ends exactly at 0", -3, 0, 3, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"right and bottom cut", 4, 1, 5, 5, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9}},
      {"starts at the right edge", 6, 0, 2, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"starts below", 0, 2, 6, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"inside", 1, 1, 2, 1, {0, 0, 0, 0, 0, 0, 0, 9, 9, 0, 0, 0}},
      {"whole", 0, 0, 6, 2, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}},
  };
  for (const TCase& K : Cases) {
    TypeParam B;
    B.SetSize(6, 2);
    B.Fill(0);
    B.FillRect(K.X, K.Y, K.W, K.H, 9);
    const auto Got = PixelsOf(B);
    // Converts the int list to the pixel type PixelsOf returns, so one table serves both bitmaps.
    const decltype(Got) Want(K.Want.begin(), K.Want.end());
    EXPECT_TRUE(SamePixelList(Got, Want, 6)) << K.Name;
  }
}

}  // namespace
