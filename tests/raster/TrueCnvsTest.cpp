/*
 * Pins down the pixel rules of TTC, a bitmap of 32-bit pixels: sizes, row order, access outside
 * the edges, blending, transfers, masks, resampling and turns. The tests share no state; they fill
 * small bitmaps with literal pixels, run an operation and compare the result with literal values,
 * so a change in rounding shows as a failure. Pixel lists run row by row from the top, although
 * the rows are stored from the bottom up.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "BitmapTestSupport.h"
#include "raster/TrueCnvs.h"
#include "support/PixelCompare.h"

namespace {

::testing::AssertionResult EveryTopByteIsFF(const TTC& B) {
  const std::vector<std::uint32_t> P = PixelsOf(B);
  for (std::size_t I = 0; I < P.size(); ++I) {
    // The shift leaves the top byte alone, so the three colour bytes may hold anything. The first
    // pixel that fails is named by its index in the list.
    if (P[I] >> 24 != 0xFF) {
      return ::testing::AssertionFailure() << "pixel " << I << " is " << Hex(P[I]);
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(TTC, BornFourByFourByItsOwnRule) {
  TTC B;
  EXPECT_EQ(B.Width(), 4);
  EXPECT_EQ(B.Height(), 4);
  // The top row is stored last, behind 3 rows of 4 pixels of 4 bytes, so it starts at byte 48.
  EXPECT_EQ(B.RowOffsets()[0], 3 * 4 * 4);
  EXPECT_TRUE(EveryTopByteIsFF(B));
}

TEST(TTC, SetSizeRule) {
  struct TCase {
    const char* Name;
    int W, H, WantW, WantH;
  };
  // A side below 1 becomes 2, not 1, and the two sides are judged apart: -1 x 5 gives 2 x 5.
  const TCase Cases[] = {
      {"zero and negative become 2", 0, -5, 2, 2},
      {"1 stays 1", 1, 1, 1, 1},
      {"ordinary", 7, 3, 7, 3},
      {"width only below 1", -1, 5, 2, 5},
  };
  // A new TTC is 4 x 4, so every case changes the size and must end with fresh pixels.
  for (const TCase& C : Cases) {
    TTC B;
    B.SetSize(C.W, C.H);
    EXPECT_EQ(B.Width(), C.WantW) << C.Name;
    EXPECT_EQ(B.Height(), C.WantH) << C.Name;
    EXPECT_TRUE(EveryTopByteIsFF(B)) << C.Name;
  }
}

TEST(TTC, SetSizeKeepsPixelsOnlyAtTheSameSize) {
  TTC B;
  B.SetSize(3, 2);
  // These values have a top byte of 0, so an FF there later proves that they are gone.
  const std::vector<std::uint32_t> Pixels{1, 2, 3, 4, 5, 6};
  SetPixels(B, 3, 2, Pixels);
  B.SetSize(3, 2);
  EXPECT_TRUE(SamePixelList(PixelsOf(B), Pixels, 3));
  // 2 x 3 needs as many pixels as 3 x 2, so a rule that compared the pixel count instead of both
  // sides would fail here.
  B.SetSize(2, 3);
  EXPECT_TRUE(EveryTopByteIsFF(B));
}

TEST(TTC, RowOffsetsAreBottomUp) {
  TTC B;
  B.SetSize(3, 2);
  EXPECT_EQ(B.RowOffsets()[0], 12);
  EXPECT_EQ(B.RowOffsets()[1], 0);
  // Row 1 is the bottom row and so comes first in Bits. The value is stored low byte first: 01,
  // EF, CD, AB.
  B.SetPixel(0, 1, 0xABCDEF01u);
  EXPECT_EQ(B.Bits()[0], 0x01);  // blue first, bottom row first
  EXPECT_EQ(B.Bits()[3], 0xAB);
}

TEST(TTC, PixelReadsAreClampedAndWritesOutsideDropped) {
  TTC B;
  SetPixels(B, 2, 2, {1, 2, 3, 4});
  B.SetPixel(2, 0, 99);
  B.SetPixel(-1, 1, 99);
  B.BlendPixel(0, 2, 99, 255);
  B.BlendPixel(0, -1, 99, 100);
  EXPECT_TRUE(SamePixelList(PixelsOf(B), {1, 2, 3, 4}, 2));
  // Each coordinate is clamped by itself to 0..1: (-5, -5) reads (0, 0), (9, -1) reads (1, 0) and
  // (9, 9) reads (1, 1).
  EXPECT_EQ(B.GetPixel(-5, -5), 1u);
  EXPECT_EQ(B.GetPixel(9, -1), 2u);
  EXPECT_EQ(B.GetPixel(9, 9), 4u);
}

TEST(TTC, BlendPixel) {
  struct TCase {
    const char* Name;
    std::uint32_t Old, C;
    int Alpha;
    std::uint32_t Want;
  };
  // Below 255 the top byte stays, and the wanted colour bytes fit a step of difference * alpha /
  // 256 cut towards zero. From 0x64 to 0xC8 at 128 the step is 50, giving 0x96; from 0xFF to 0 at
  // 254 it is 253, giving 0x02. At 255 the new value replaces all four bytes.
  const TCase Cases[] = {
      {"255 stores the whole value", 0x12345678, 0x00ABCDEF, 255, 0x00ABCDEF},
      {"254 keeps the top byte: the 253 blend", 0x7F000000, 0x00FFFFFF, 254, 0x7FFDFDFD},
      {"128 half way", 0xFF646464, 0x00C8C8C8, 128, 0xFF969696},
      {"each byte on its own", 0xEEFF6400, 0x0000C8FF, 254, 0xEE02C7FD},
      {"0 keeps", 0xAB123456, 0x00FFFFFF, 0, 0xAB123456},
  };
  for (const TCase& K : Cases) {
    TTC B;
    B.SetSize(1, 1);
    B.SetPixel(0, 0, K.Old);
    B.BlendPixel(0, 0, K.C, static_cast<std::uint8_t>(K.Alpha));
    EXPECT_EQ(B.GetPixel(0, 0), K.Want) << K.Name;
  }
}

TEST(TTC, GetChannelsAssignsOrAccumulates) {
  TTC B;
  SetPixels(B, 2, 1, {0x11223344, 0x01020304});
  // The starting 7s must vanish when assigning; a sum would give 0x18 for the first channel.
  std::uint32_t T = 7, R = 7, G = 7, Bl = 7;
  B.GetChannels(-5, -5, T, R, G, Bl, TAccumulate::No);
  EXPECT_EQ((std::vector<std::uint32_t>{T, R, G, Bl}),
            (std::vector<std::uint32_t>{0x11, 0x22, 0x33, 0x44}));
  // Column 5 is clamped to the second pixel, whose bytes are added to the first one's: 0x11 + 0x01
  // = 0x12.
  B.GetChannels(5, 0, T, R, G, Bl, TAccumulate::Yes);
  EXPECT_EQ((std::vector<std::uint32_t>{T, R, G, Bl}),
            (std::vector<std::uint32_t>{0x12, 0x24, 0x36, 0x48}));
}

TEST(TTC, IsUniformLooksAtTheColourBytesOnly) {
  struct TCase {
    const char* Name;
    std::vector<std::uint32_t> Pixels;
    std::uint32_t C;
    bool Want;
  };
  // The top byte is ignored in the pixels and in C alike. The odd pixel stands last in one case
  // and first in another, so a scan that misses either end fails.
  const TCase Cases[] = {
      {"all equal", {0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030}, 0xFF102030, true},
      {"top bytes differ", {0x00102030, 0xFF102030, 0x7F102030, 0x01102030}, 0xAB102030, true},
      {"last pixel differs in blue", {0xFF102030, 0xFF102030, 0xFF102030, 0xFF102031}, 0x102030,
       false},
      {"first pixel differs in red", {0xFF112030, 0xFF102030, 0xFF102030, 0xFF102030}, 0x102030,
       false},
  };
  for (const TCase& K : Cases) {
    TTC B;
    SetPixels(B, 2, 2, K.Pixels);
    EXPECT_EQ(B.IsUniform(K.C), K.Want) << K.Name;
  }
}

TEST(TTC, CopyRectToMovesWholeValuesClipped) {
  TTC Src, Dst;
  SetPixels(Src, 3, 2, {0x01000001, 0x02000002, 0x03000003, 0x04000004, 0x05000005, 0x06000006});
  SetPixels(Dst, 3, 2, {0, 0, 0, 0, 0, 0});
  // Source column 1 would land on column -1, so column 2 is the first to arrive, at column 0;
  // source row 1 falls below the destination. One pixel is left, the value 3 at (0, 1).
  Src.CopyRectTo(Dst, 1, 0, 5, 5, -1, 1);
  EXPECT_TRUE(SamePixelList(PixelsOf(Dst), {0, 0, 0, 0x03000003, 0, 0}, 3));
  Src.CopyTo(Dst, 1, 0);
  EXPECT_TRUE(SamePixelList(PixelsOf(Dst),
                            {0, 0x01000001, 0x02000002, 0x03000003, 0x04000004, 0x05000005}, 3));
}

enum class Transfer { Add, Subtract, Multiply };

// Lets the tables name an operation as a value, since the three members take the same arguments.
// Alpha must lie in 0..255, as it is narrowed to a byte.
void Apply(Transfer T, const TTC& Src, TTC& Dst, int SX, int SY, int W, int H, int DX, int DY,
           int Alpha) {
  const auto A = static_cast<std::uint8_t>(Alpha);
  switch (T) {
    case Transfer::Add: Src.AddRectTo(Dst, SX, SY, W, H, DX, DY, A); break;
    case Transfer::Subtract: Src.SubtractRectTo(Dst, SX, SY, W, H, DX, DY, A); break;
    case Transfer::Multiply: Src.MultiplyRectTo(Dst, SX, SY, W, H, DX, DY, A); break;
  }
}

TEST(TTC, ColourTransfers) {
  struct TCase {
    const char* Name;
    Transfer T;
    std::uint32_t D, S;
    int Alpha;
    std::uint32_t Want;
  };
  // The destination keeps its top byte. Alpha scales the source first: 200 at 128 counts as 100,
  // so adding it to 200 saturates at 255 and subtracting it leaves 100. For multiply the source
  // fades towards white instead: 0x80 at 128 becomes 0xC0, and at 0 it is white and changes
  // nothing.
  const TCase Cases[] = {
      {"add at 128 saturates 200 + 100", Transfer::Add, 0x11C8C8C8, 0x22C8C8C8, 128, 0x11FFFFFF},
      {"add at 255 per byte", Transfer::Add, 0x11102030, 0x22F00102, 255, 0x11FF2132},
      {"add at 0 changes nothing", Transfer::Add, 0x11102030, 0x22F00102, 0, 0x11102030},
      {"subtract at 255 per byte", Transfer::Subtract, 0x11102030, 0x22F00140, 255, 0x11001F00},
      {"subtract at 128", Transfer::Subtract, 0x11C8C8C8, 0x00C8C8C8, 128, 0x11646464},
      {"subtract at 0 changes nothing", Transfer::Subtract, 0x11C8C8C8, 0x00C8C8C8, 0, 0x11C8C8C8},
      {"multiply at 255", Transfer::Multiply, 0xAAFFFFFF, 0x00808080, 255, 0xAA808080},
      {"multiply at 128 fades the source first", Transfer::Multiply, 0xAAFFFFFF, 0x00808080, 128,
       0xAAC0C0C0},
      {"multiply at 0 changes nothing", Transfer::Multiply, 0xAA123456, 0x00000000, 0,
       0xAA123456},
  };
  for (const TCase& K : Cases) {
    TTC Src, Dst;
    SetPixels(Src, 1, 1, {K.S});
    SetPixels(Dst, 1, 1, {K.D});
    Apply(K.T, Src, Dst, 0, 0, 1, 1, 0, 0, K.Alpha);
    EXPECT_EQ(Dst.GetPixel(0, 0), K.Want) << K.Name;
  }
}

TEST(TTC, ColourTransfersAreClipped) {
  for (Transfer T : {Transfer::Add, Transfer::Subtract, Transfer::Multiply}) {
    TTC Src, Dst;
    SetPixels(Src, 2, 2, {0x00404040, 0x00404040, 0x00404040, 0x00404040});
    SetPixels(Dst, 3, 2, {0x00808080, 0x00808080, 0x00808080, 0x00808080, 0x00808080, 0x00808080});
    // Placed at (2, -1), the 2 x 2 source keeps just its pixel (0, 1), which lands at (2, 0),
    // index 2 of the list.
    Apply(T, Src, Dst, 0, 0, 2, 2, 2, -1, 255);
    std::vector<std::uint32_t> Want(6, 0x00808080);
    Want[2] = T == Transfer::Add ? 0x00C0C0C0 : T == Transfer::Subtract ? 0x00404040 : 0x00202020;
    EXPECT_TRUE(SamePixelList(PixelsOf(Dst), Want, 3)) << static_cast<int>(T);
  }
}

TEST(TTC, PaintColourThroughMask) {
  TTC B;
  SetPixels(B, 4, 1, {0xAA010101, 0xAA010101, 0xAA646464, 0xAA010101});
  TChannel Mask;
  Mask.SetSize(4, 1);
  // With the corners at -1 and a width of 4, columns 0 to 2 are painted and column 3 keeps its
  // value despite its mask of 0xFF. A mask of 0x80 takes 0x64 half way: to 0x96 towards 0xC8, and
  // to 0x32 towards 0.
  const std::uint8_t M[4] = {0x00, 0xFF, 0x80, 0xFF};
  for (int X = 0; X < 4; ++X) Mask.SetPixel(X, 0, M[X]);
  // Mask and destination corners both start left of the bitmap and are cut together.
  B.PaintColourThroughMask(Mask, -1, 0, 4, 1, -1, 0, 0x00C8C800);
  EXPECT_TRUE(SamePixelList(PixelsOf(B), {0xAA010101, 0xAAC9C901, 0xAA969632, 0xAA010101}, 4));
}

TEST(TTC, PaintColourThroughASmallerMaskStaysInsideIt) {
  TTC B;
  B.SetSize(4, 4);
  B.Fill(0);
  TChannel Mask;
  Mask.SetSize(2, 2);
  Mask.Fill(255);
  B.PaintColourThroughMask(Mask, 0, 0, 4, 4, 0, 0, 0x00FFFFFF);
  std::vector<std::uint32_t> Want(16, 0);
  // Indices 0, 1, 4 and 5 are the top left 2 x 2 of the 4 x 4 list. Even a mask of 255 takes 0 to
  // 0xFE here, not to 0xFF.
  for (int I : {0, 1, 4, 5}) Want[static_cast<std::size_t>(I)] = 0x00FEFEFE;
  EXPECT_TRUE(SamePixelList(PixelsOf(B), Want, 4));
}

TEST(TTC, ResampleTo) {
  struct TCase {
    const char* Name;
    int SW, SH;
    std::vector<std::uint32_t> Src;
    int DW, DH;
    std::vector<std::uint32_t> Want;
  };
  // 4 x 4 with pixel (x, y) = 16 (4y + x) in every byte.
  std::vector<std::uint32_t> Ramp;
  for (std::uint32_t I = 0; I < 16; ++I) Ramp.push_back(0x01010101u * 16 * I);
  // In the first case the top left block holds 0, 16, 64 and 80, with mean 40 = 0x28. In the
  // second, the first pixel wants a quarter of the middle one, 0x0B / 4 = 2, and the second the
  // mean of the last two, (4 + 255) / 2 = 129 = 0x81.
  const TCase Cases[] = {
      {"4 x 4 to 2 x 2 averages 2 x 2 blocks", 4, 4, Ramp, 2, 2,
       {0x28282828, 0x48484848, 0xA8A8A8A8, 0xC8C8C8C8}},
      {"3 x 1 to 2 x 1 truncates the means", 3, 1, {0x00000000, 0x04070B03, 0xFF000000}, 2, 1,
       {0x01010200, 0x81030501}},
      {"2 x 1 to 4 x 1 repeats", 2, 1, {0x11223344, 0x55667788}, 4, 1,
       {0x11223344, 0x11223344, 0x55667788, 0x55667788}},
  };
  for (const TCase& K : Cases) {
    TTC Src, Dst;
    SetPixels(Src, K.SW, K.SH, K.Src);
    // ResampleTo takes no size, so the scale comes from the size Dst already has.
    Dst.SetSize(K.DW, K.DH);
    Src.ResampleTo(Dst);
    EXPECT_TRUE(SamePixelList(PixelsOf(Dst), K.Want, K.DW)) << K.Name;
  }
}

TEST(TTC, QuarterTurns) {
  // a b c
  // d e f
  TTC Src, Dst;
  SetPixels(Src, 3, 2, {0xA, 0xB, 0xC, 0xD, 0xE, 0xF});
  // The sides are swapped before turning 3 x 2. Clockwise, the left column read upwards, d a,
  // becomes the top row; anticlockwise, the right column read downwards, c f, does.
  Dst.SetSize(2, 3);
  Src.RotateClockwiseTo(Dst);
  EXPECT_TRUE(SamePixelList(PixelsOf(Dst), {0xD, 0xA, 0xE, 0xB, 0xF, 0xC}, 2));
  Src.RotateAnticlockwiseTo(Dst);
  EXPECT_TRUE(SamePixelList(PixelsOf(Dst), {0xC, 0xF, 0xB, 0xE, 0xA, 0xD}, 2));
}

}  // namespace
