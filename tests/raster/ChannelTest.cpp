/*
 * Checks 8-bit raster arithmetic and pixel storage against values worked out by hand or recomputed
 * from a formula. The lookup tables come first, then LerpByte, then the clipping of a copy
 * rectangle, and last the channel itself, where bounds, row order and a clipped copy meet. Named
 * cases pin the rounding and edge inputs, while the exhaustive loops cover whole input ranges.
 * Each test builds its own channels, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "BitmapTestSupport.h"
#include "raster/Channel.h"
#include "support/PixelCompare.h"

namespace {

TEST(LookupTables, NamedEntries) {
  struct TCase {
    const char* Name;
    // A pointer to rows of 256 lets one case list index all three tables as Table[Row][Column].
    const std::uint8_t (*Table)[256];
    int Row, Column, Want;
  };
  const TCase Cases[] = {
      {"lerp: -0.0078 truncates to 0, not -1", LerpTable, 1, 255, 0x00},
      {"lerp: small positive", LerpTable, 128, 1, 0x01},
      {"lerp: -199 as its low byte", LerpTable, 200, 0x81, 0x39},
      {"lerp: full opacity doubles", LerpTable, 255, 127, 0xFE},
      {"lerp: 253.0039 truncates", LerpTable, 254, 127, 253},
      {"lerp: -128 at full opacity", LerpTable, 255, 128, 0x00},
      {"fade: black at half", FadeTable, 128, 0, 127},
      {"mul: 128 x 200", MulTable, 128, 200, 100},
      {"mul: rounds down", MulTable, 254, 254, 253},
  };
  for (const TCase& C : Cases) {
    EXPECT_EQ(C.Table[C.Row][C.Column], C.Want) << C.Name;
  }
}

// Recomputes all 65536 entries of each table in integers; ASSERT stops at the first mismatch
// instead of printing thousands.
TEST(LookupTables, EveryEntryMatchesItsDefinition) {
  for (int A = 0; A < 256; ++A) {
    for (int K = 0; K < 256; ++K) {
      // Sign and magnitude: the quotient is truncated toward zero.
      const int S = K < 128 ? K : K - 256;
      // Dividing the magnitude keeps the rounding toward zero for negative steps. Row 200, column
      // 0x81: S is -127, 2 * 200 * 127 / 255 is 199, stored as 256 - 199 = 57 (0x39).
      const int Magnitude = (2 * A * (S < 0 ? -S : S)) / 255;
      // The mask matters when S is negative and the magnitude is 0: 256 - 0 has to become 0.
      const int Lerp = (S < 0 ? 256 - Magnitude : Magnitude) & 0xFF;
      ASSERT_EQ(LerpTable[A][K], Lerp) << "LerpTable[" << A << "][" << K << "]";
      ASSERT_EQ(MulTable[A][K], A * K / 255) << "MulTable[" << A << "][" << K << "]";
      // The truncated quotient is subtracted, so fade entries round up: A = 1, K = 1 gives 255 -
      // 254 / 255 = 255.
      ASSERT_EQ(FadeTable[A][K], 255 - A * (255 - K) / 255)
          << "FadeTable[" << A << "][" << K << "]";
    }
  }
  for (int V = 0; V < 256; ++V) {
    // The ends must be exact: 255 multiplies or fades without changing V, and fading by 0 gives
    // white.
    EXPECT_EQ(MulTable[255][V], V);
    EXPECT_EQ(FadeTable[0][V], 255);
    EXPECT_EQ(FadeTable[255][V], V);
  }
}

TEST(LerpByte, NamedBlends) {
  struct TCase {
    const char* Name;
    int Old, Target, Alpha, Want;
  };
  const TCase Cases[] = {
      {"black to white at full opacity keeps the low bit", 0, 255, 255, 254},
      {"white to black at full opacity keeps the low bit", 255, 0, 255, 1},
      {"half way", 100, 200, 128, 150},
      {"the 253 blend", 0, 255, 254, 253},
      {"opacity 0 keeps", 17, 230, 0, 17},
  };
  for (const TCase& C : Cases) {
    EXPECT_EQ(LerpByte(static_cast<std::uint8_t>(C.Old), static_cast<std::uint8_t>(C.Target),
                       static_cast<std::uint8_t>(C.Alpha)),
              C.Want)
        << C.Name;
  }
}

TEST(LerpByte, StaysInRangeAndFixedPoints) {
  for (int Old = 0; Old < 256; ++Old) {
    for (int A = 0; A < 256; ++A) {
      const auto O = static_cast<std::uint8_t>(Old);
      const auto Al = static_cast<std::uint8_t>(A);
      // A zero difference must add nothing at any opacity, or repeated blending would make a
      // settled colour drift.
      ASSERT_EQ(LerpByte(O, O, Al), Old) << "toward itself, old " << Old << " alpha " << A;
    }
    for (int V = 0; V < 256; ++V) {
      // The true sum never wraps: the result lies between old and target (7-bit steps).
      const int Got = LerpByte(static_cast<std::uint8_t>(Old), static_cast<std::uint8_t>(V), 255);
      // Steps are even, so even full opacity takes only the upper seven bits from the target; the
      // lowest stays from old. Old 255 toward 0 gives 0 | 1 = 1.
      ASSERT_EQ(Got, (V & 0xFE) | (Old & 1)) << "old " << Old << " target " << V;
    }
  }
}

struct TClipCase {
  const char* Name;
  int SrcW, SrcH, DstW, DstH;
  TBlitRect In;
  bool Want;
  TBlitRect Out;  // checked only when Want is true
};

// Cutting a left or top edge must shrink the size and move both corners together, or pixels would
// shift. With {10, 10, -3, 0, 5, 5} the source cut leaves width 7 and moves DstX to 8, which is
// already the right edge of an 8-wide target, so nothing remains.
TEST(ClipBlit, Cases) {
  const TClipCase Cases[] = {
      {"inside: unchanged", 8, 8, 8, 8, {4, 4, 1, 2, 3, 4}, true, {4, 4, 1, 2, 3, 4}},
      {"negative destination corner", 8, 8, 8, 8, {4, 4, 0, 0, -2, -2}, true, {2, 2, 2, 2, 0, 0}},
      {"negative source corner", 8, 8, 8, 8, {4, 4, -1, -3, 0, 0}, true, {3, 1, 0, 0, 1, 3}},
      {"source right and bottom cut", 8, 8, 16, 16, {6, 7, 5, 4, 0, 0}, true, {3, 4, 5, 4, 0, 0}},
      {"destination right and bottom cut", 16, 16, 8, 8, {6, 7, 0, 0, 5, 4}, true,
       {3, 4, 0, 0, 5, 4}},
      {"source cut to the last column", 8, 8, 8, 8, {1, 1, 7, 7, 0, 0}, true, {1, 1, 7, 7, 0, 0}},
      {"step 3 then step 5 cut width to 0", 8, 8, 8, 8, {10, 10, -3, 0, 5, 5}, false, {}},
      {"source ends at 0", 8, 8, 8, 8, {3, 3, -3, 0, 0, 0}, false, {}},
      {"destination ends at 0", 8, 8, 8, 8, {3, 3, 0, 0, -3, 0}, false, {}},
      {"destination starts past the right edge", 8, 8, 8, 8, {3, 3, 0, 0, 8, 0}, false, {}},
      {"destination starts past the bottom", 8, 8, 8, 8, {3, 3, 0, 0, 0, 8}, false, {}},
      {"source starts past the right edge", 8, 8, 8, 8, {3, 3, 8, 0, 0, 0}, false, {}},
      {"source starts past the bottom", 8, 8, 8, 8, {3, 3, 0, 8, 0, 0}, false, {}},
      {"zero width", 8, 8, 8, 8, {0, 3, 0, 0, 0, 0}, false, {}},
      {"huge size from inside", 8, 8, 8, 8, {2147483647, 2147483647, 2, 3, 1, 0}, true,
       {6, 5, 2, 3, 1, 0}},
      {"huge size from far left", 8, 8, 8, 8, {2147483647, 2147483647, -2147483647, 0, 0, 0},
       false, {}},
  };
  for (const TClipCase& C : Cases) {
    TChannel Src, Dst;
    Src.SetSize(C.SrcW, C.SrcH);
    Dst.SetSize(C.DstW, C.DstH);
    // ClipBlit changes the rectangle in place, so it works on a copy of the const case.
    TBlitRect R = C.In;
    ASSERT_EQ(ClipBlit(Src, Dst, R), C.Want) << C.Name;
    if (!C.Want) continue;
    EXPECT_EQ(R.Width, C.Out.Width) << C.Name;
    EXPECT_EQ(R.Height, C.Out.Height) << C.Name;
    EXPECT_EQ(R.SrcX, C.Out.SrcX) << C.Name;
    EXPECT_EQ(R.SrcY, C.Out.SrcY) << C.Name;
    EXPECT_EQ(R.DstX, C.Out.DstX) << C.Name;
    EXPECT_EQ(R.DstY, C.Out.DstY) << C.Name;
  }
}

TEST(TChannel, SizingAndRowLayout) {
  TChannel C;
  // A new channel is already 4 x 4 before any SetSize.
  EXPECT_EQ(C.Width(), 4);
  EXPECT_EQ(C.Height(), 4);
  C.SetSize(3, 2);
  EXPECT_EQ(C.RowOffsets()[0], 3);  // the top row is stored after the bottom row
  EXPECT_EQ(C.RowOffsets()[1], 0);
  C.SetSize(1, 1);
  EXPECT_EQ(C.Width(), 1);
  EXPECT_EQ(C.Height(), 1);
  C.SetSize(0, 0);  // no minimum
  EXPECT_EQ(C.Width(), 0);
  EXPECT_EQ(C.Height(), 0);
  C.SetSize(-3, 5);  // a negative size holds nothing
  EXPECT_EQ(C.Width(), 0);
  EXPECT_EQ(C.Height(), 5);
  // With no columns Fill has nothing to write, and the read below gives 0, not 7, as there is no
  // pixel to clamp to.
  C.Fill(7);
  EXPECT_EQ(C.GetPixel(0, 0), 0);
}

TEST(TChannel, PixelAccess) {
  TChannel C;
  C.SetSize(3, 2);
  for (int I = 0; I < 6; ++I) C.SetPixel(I % 3, I / 3, static_cast<std::uint8_t>(10 + I));
  // Writes outside are dropped while reads outside are clamped. A clamped write here would turn
  // pixel (2, 0) into 99.
  C.SetPixel(3, 0, 99);
  C.SetPixel(0, -1, 99);
  EXPECT_TRUE(SamePixelList<std::uint8_t>(PixelsOf(C), {10, 11, 12, 13, 14, 15}, 3));
  EXPECT_EQ(C.Bits()[0], 13);  // bottom row first in memory
  struct TCase {
    int X, Y, Want;
  };
  // Each axis clamps on its own: (7, 0) reads (2, 0), which is 12, and (1, 9) reads (1, 1), which
  // is 14.
  const TCase Clamped[] = {{-5, -5, 10}, {7, 0, 12}, {1, 9, 14}, {9, 9, 15}, {1, 1, 14}};
  for (const TCase& K : Clamped) {
    EXPECT_EQ(C.GetPixel(K.X, K.Y), K.Want) << "GetPixel(" << K.X << ", " << K.Y << ")";
  }
}

TEST(TChannel, CopyRectToIsClipped) {
  TChannel Src, Dst;
  Src.SetSize(3, 3);
  for (int I = 0; I < 9; ++I) Src.SetPixel(I % 3, I / 3, static_cast<std::uint8_t>(1 + I));
  Dst.SetSize(3, 3);
  // Pixels the copy doesn't reach are expected to be 0, so they need a known start.
  Dst.Fill(0);
  Src.CopyRectTo(Dst, 0, 0, 3, 3, 1, -1);  // row 0 of Src falls above Dst, column 2 right of it
  EXPECT_TRUE(SamePixelList<std::uint8_t>(PixelsOf(Dst), {0, 4, 5, 0, 7, 8, 0, 0, 0}, 3));
}

}  // namespace
