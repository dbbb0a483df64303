#include "support/PixelCompare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

// Every pixel test rests on these comparisons: a difference they let through would pass
// unseen everywhere.

namespace {

// Each pixel of a 5 x 3 area from (2, 1) is wrong on its own and in pairs; wrong pixels
// around the area do not count.
TEST(PixelCompare, FindsTheFirstWrongPixelRowByRowAnywhereInTheArea) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<int, int>> Wrong;
    const char* Message;  // empty: the pixels agree
  };
  const TCase Cases[] = {
      {"first pixel", {{2, 1}}, "pixel (2, 1) is 0x00ABCDEF, expected 0xFF000201"},
      {"last pixel", {{6, 3}}, "pixel (6, 3) is 0x00ABCDEF, expected 0xFF000603"},
      {"the row above first", {{2, 2}, {6, 1}}, "pixel (6, 1) is 0x00ABCDEF, expected 0xFF000601"},
      {"the left one first", {{5, 3}, {4, 3}}, "pixel (4, 3) is 0x00ABCDEF, expected 0xFF000403"},
      {"outside the area", {{1, 1}, {7, 2}, {3, 0}, {3, 4}}, ""},
  };
  const TArea Area{2, 1, 5, 3};
  const auto Want = [](int X, int Y) {
    return 0xFF000000u | static_cast<std::uint32_t>(X << 8 | Y);
  };
  for (const TCase& C : Cases) {
    const auto Got = [&](int X, int Y) {
      for (const auto& [WX, WY] : C.Wrong)
        if (X == WX && Y == WY) return 0x00ABCDEFu;
      return Want(X, Y);
    };
    const testing::AssertionResult R = SamePixels(Area, Got, Want);
    EXPECT_EQ(static_cast<bool>(R), *C.Message == '\0') << C.Name;
    EXPECT_STREQ(R.message(), C.Message) << C.Name;
  }
}

TEST(PixelCompare, ChannelValuesShowAsTwoHexDigitsAndImpossibleOnesAsTheyAre) {
  TBlockChannel B;
  B.SetSize(4, 2);
  B.SetChannelPixel(3, 1, 200);
  const auto Wanting = [](int V) { return [V](int X, int Y) { return X == 3 && Y == 1 ? V : 0; }; };
  EXPECT_TRUE(ChannelPixelsAre(B, Wanting(200)));
  EXPECT_STREQ(ChannelPixelsAre(B, Wanting(201)).message(), "pixel (3, 1) is 0xC8, expected 0xC9");
  EXPECT_STREQ(ChannelPixelsAre(B, Wanting(200 + 256)).message(),
               "pixel (3, 1) is 0xC8, expected 456");
}

TEST(PixelCompare, PixelListsOfAWidth) {
  const std::vector<std::uint32_t> Want = {1, 2, 3, 4, 5, 6};
  EXPECT_TRUE(SamePixelList(Want, Want, 3));
  EXPECT_STREQ(SamePixelList({1, 2, 3, 4, 0, 6}, Want, 3).message(),
               "pixel (1, 1) is 0x00000000, expected 0x00000005");
  EXPECT_STREQ(SamePixelList({1, 2, 3, 4, 5}, Want, 3).message(), "5 values, expected 6");
}

// Blocks are the same only with the same size, default colour, tiles and every stored pixel,
// those past the canvas edge in its last tiles too.
TEST(PixelCompare, SameBlockSaysWhatDiffers) {
  struct TCase {
    const char* Name;
    void (*Change)(TBlock& B);
    const char* Message;
  };
  const TCase Cases[] = {
      {"nothing", [](TBlock&) {}, ""},
      {"the size", [](TBlock& B) { B.SetSize(71, 70); }, "the size is 71 x 70, expected 70 x 70"},
      {"the default colour", [](TBlock& B) { B.SetDefaultColour(0x00123456); },
       "the default colour is 0x00123456, expected 0x00FFFFFF"},
      {"a tile more", [](TBlock& B) { B.SetPixel(10, 100, 0x00FFFFFF); },
       "tile (0, 1) exists, expected it absent"},
      {"a pixel past the edge", [](TBlock& B) { B.SetPixel(101, 90, 0xFF00FF00); },
       "pixel (101, 90) is 0xFF00FF00, expected 0x00FFFFFF"},
  };
  for (const TCase& C : Cases) {
    TBlockImage Got, Want;
    for (TBlockImage* B : {&Got, &Want}) {
      B->SetSize(70, 70);
      B->SetPixel(10, 10, 0xFFFF0000);
      B->SetPixel(100, 100, 0xFF0000FF);
    }
    C.Change(Got);
    const testing::AssertionResult R = SameBlock(Got, Want);
    EXPECT_EQ(static_cast<bool>(R), *C.Message == '\0') << C.Name;
    EXPECT_STREQ(R.message(), C.Message) << C.Name;
  }
}

}  // namespace
