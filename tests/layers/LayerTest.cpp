/*
 * Exercises a single TLayer: back colour, undo ring, mode change, offset, mirroring, fills and
 * copying. The tests build and size their own layers, change them, then compare pixels with
 * expected values in canvas coordinates. Tile counts are checked beside the pixels, because a
 * pixel without a tile reads as the block's default colour, so colours alone would not show
 * whether a tile exists. The top byte counts too: back colours have 00 there and plain fills FF.
 */
#include "layers/Layer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "support/PixelCompare.h"

namespace {

// Small canvases whose edges cut tiles, so partial tiles and the spare tile column count.
constexpr int W = 100;
// With 64-pixel tiles, column 1 covers X 64 to 99 and row 1 covers Y 64 to 69, so both end inside
// a tile.
constexpr int H = 70;

class LayerTest : public testing::Test {
protected:

  static void Size(TLayer& L) { L.SetSize(W, H); }

  // A layer whose pixels differ everywhere: a distinct colour per pixel.
  static std::uint32_t Pattern(int X, int Y) {
    // Red carries X and green carries Y, which makes the colours distinct. The largest values on
    // this canvas are 199, 209 and 168, so no channel spills into the next.
    return 0xFF000000u | static_cast<std::uint32_t>(X * 2 + 1) << 16 |
           static_cast<std::uint32_t>(Y * 3 + 2) << 8 | static_cast<std::uint32_t>(X + Y);
  }
  static void Paint(TBlock& Image) {
    for (int Y = 0; Y < Image.Height(); ++Y)
      for (int X = 0; X < Image.Width(); ++X) Image.SetPixel(X, Y, Pattern(X, Y));
  }
};

TEST_F(LayerTest, NewLayerReadsItsBackColourWithoutTiles) {
  struct TCase {
    const char* Name;
    std::uint8_t Mode;
    std::uint32_t Back;
  };
  // Only multiply starts white, which leaves a product unchanged; the others start at zero, which
  // adds or subtracts nothing. Mode 3 checks the fallback for a mode without a rule.
  for (const TCase& C : {TCase{"multiply", 0, 0x00FFFFFF}, TCase{"add", 1, 0x00000000},
                         TCase{"subtract", 2, 0x00000000}, TCase{"no rule", 3, 0x00000000}}) {
    SCOPED_TRACE(C.Name);
    TLayer L(C.Mode);
    Size(L);
    EXPECT_EQ(L.BackColour(), C.Back);
    EXPECT_EQ(L.Image().DefaultColour(), C.Back);
    EXPECT_TRUE(L.Visible());
    EXPECT_EQ(L.Opacity(), 255);
    EXPECT_EQ(L.Image().TileCount(), 0);
    EXPECT_TRUE(AllPixelsAre(L.Image(), C.Back));
    EXPECT_EQ(L.UndoCount(), 0);
    EXPECT_EQ(L.UndoTop(), 0);
  }
}

// Nine snapshots of nine distinct states: the ring keeps the last eight, newest first.
TEST_F(LayerTest, UndoRingAfterNinePushesRestoresTheLastEight) {
  TLayer L(0);
  Size(L);
  TBlockImage Work;
  Work.SetSize(W, H);
  auto StateColour = [](int K) { return 0xFF000000u | static_cast<std::uint32_t>(K * 0x101010); };
  for (int K = 1; K <= 9; ++K) {
    L.PushUndo();  // holds state K - 1 (state 0: the empty layer)
    // State 9 is painted after the last push, so no slot holds it.
    L.FillRect(0, 0, W, H, StateColour(K));
  }
  EXPECT_EQ(L.UndoCount(), 8);
  // UndoTop is the slot of the newest snapshot: pushes 1 to 9 use slots 1 to 7, 0 and 1, and the
  // ninth overwrites state 0.
  EXPECT_EQ(L.UndoTop(), 1);
  for (int K = 8; K >= 1; --K) {
    SCOPED_TRACE(K);
    int X = -1, Y = -1, RW = -1, RH = -1;
    // PopUndo restores the layer and the work image alike and reports the restored rectangle;
    // starting from -1 shows that each output is written.
    L.PopUndo(Work, X, Y, RW, RH);
    EXPECT_EQ(X, 0);
    EXPECT_EQ(Y, 0);
    EXPECT_EQ(RW, W);
    EXPECT_EQ(RH, H);
    EXPECT_TRUE(AllPixelsAre(L.Image(), StateColour(K)));
    EXPECT_TRUE(AllPixelsAre(Work, StateColour(K)));
    EXPECT_EQ(L.UndoCount(), K - 1);
  }
  EXPECT_EQ(L.UndoTop(), 1);  // wrapped backwards through 0 to 7 and on to 1
  for (int S = 0; S < TLayer::UndoSlots; ++S) EXPECT_EQ(L.UndoImage(S).Width(), 4) << S;
}

TEST_F(LayerTest, PushUndoRectRestoresExactlyItsRectangle) {
  TLayer L(0);
  Size(L);
  Paint(L.Image());
  TBlockImage Work;
  Work.SetSize(W, H);
  Work.Fill(0xFF123456);
  L.PushUndoRect(10, 20, 30, 40);
  EXPECT_EQ(L.UndoOrigin(L.UndoTop()).X, 10);
  EXPECT_EQ(L.UndoOrigin(L.UndoTop()).Y, 20);
  L.FillRect(0, 0, W, H, 0x00ABCDEF);

  int X = 0, Y = 0, RW = 0, RH = 0;
  L.PopUndo(Work, X, Y, RW, RH);
  EXPECT_EQ(X, 10);
  EXPECT_EQ(Y, 20);
  EXPECT_EQ(RW, 30);
  EXPECT_EQ(RH, 40);
  // Origin plus size, upper edge excluded: X 10 to 39 and Y 20 to 59.
  auto Inside = [](int Px, int Py) { return Px >= 10 && Px < 40 && Py >= 20 && Py < 60; };
  EXPECT_TRUE(PixelsAre(L.Image(), 0, 0, W, H, [&](int Px, int Py) {
    return Inside(Px, Py) ? Pattern(Px, Py) : 0xFFABCDEFu;
  }));
  EXPECT_TRUE(PixelsAre(Work, 0, 0, W, H, [&](int Px, int Py) {
    return Inside(Px, Py) ? Pattern(Px, Py) : 0xFF123456u;
  }));
  EXPECT_EQ(L.UndoCount(), 0);
}

// A snapshot of a mostly empty layer holds only the tiles that exist, and restoring it
// brings back the back colour where the layer had no tile.
TEST_F(LayerTest, UndoOfSparseLayerRestoresBackColour) {
  TLayer L(1);
  Size(L);
  // Covers X 70 to 72 and Y 5 to 7, inside tile (1, 0) alone.
  L.FillRect(70, 5, 3, 3, 0x00808080);
  L.PushUndo();
  EXPECT_EQ(L.UndoImage(L.UndoTop()).TileCount(), 1);
  L.FillRect(0, 0, W, H, 0x00FF0000);
  TBlockImage Work;
  Work.SetSize(W, H);
  int X, Y, RW, RH;
  L.PopUndo(Work, X, Y, RW, RH);
  auto Expected = [](int Px, int Py) {
    return Px >= 70 && Px < 73 && Py >= 5 && Py < 8 ? 0xFF808080u : 0x00000000u;
  };
  EXPECT_TRUE(PixelsAre(L.Image(), 0, 0, W, H, Expected));
  EXPECT_EQ(L.Image().TileCount(), 1);  // the uniform tiles of the fill went again
}

TEST_F(LayerTest, SetModeOnEmptyLayerMakesItsPixelsExplicit) {
  struct TCase {
    const char* Name;
    std::uint8_t From, To;
    std::uint32_t Pixel;
  };
  const int AllTiles = (W / 64 + 1) * (H / 64 + 1);
  for (const TCase& C :
       {TCase{"multiply to add", 0, 1, 0x00FFFFFF}, TCase{"add to multiply", 1, 0, 0x00000000},
        TCase{"subtract to add: same back colour", 2, 1, 0x00000000}}) {
    SCOPED_TRACE(C.Name);
    TLayer L(C.From);
    Size(L);
    // Pixels without a tile would take on the new default colour, so the old one has to be held in
    // real tiles. Between modes with equal back colours nothing would change, and no tile is made.
    L.SetMode(C.To);
    EXPECT_EQ(L.Mode(), C.To);
    EXPECT_EQ(L.Image().DefaultColour(), BackColourFor(C.To));
    EXPECT_TRUE(AllPixelsAre(L.Image(), C.Pixel));
    EXPECT_EQ(L.Image().TileCount(), BackColourFor(C.From) == BackColourFor(C.To) ? 0 : AllTiles);
  }
}

TEST_F(LayerTest, EmptyMultiplyLayerTurnedAddWhitensTheCanvas) {
  TLayer L(0);
  Size(L);
  L.SetMode(1);
  TTC Canvas;
  Canvas.SetSize(W, H);
  Canvas.Fill(0xFF204060);
  // Adding the explicit white saturates each colour byte, such as 0x20 + 0xFF to 0xFF. Had the
  // pixels followed the new back colour, adding zero would leave the canvas unchanged.
  L.Image().AddTo(Canvas, 0, 0, 255);
  ASSERT_TRUE(BitmapIs(Canvas, [](int, int) { return 0xFFFFFFFFu; }));
}

TEST_F(LayerTest, OffsetMovesPixelsAndUncoversBackColour) {
  struct TCase {
    const char* Name;
    int DX, DY;
  };
  for (const TCase& C : {TCase{"right 5", 5, 0}, TCase{"left 7, down 3", -7, 3},
                         TCase{"up across a tile edge", 0, -65}, TCase{"off the canvas", 200, 0}}) {
    SCOPED_TRACE(C.Name);
    TLayer L(2);
    Size(L);
    Paint(L.Image());
    L.Offset(C.DX, C.DY);
    EXPECT_TRUE(PixelsAre(L.Image(), 0, 0, W, H, [&](int X, int Y) {
      // Finds the source of a destination pixel: with DX -7 and DY 3, pixel (0, 3) shows what was
      // at (7, 0). Moving up by 65 keeps only source rows 65 to 69, now rows 0 to 4.
      const int SX = X - C.DX, SY = Y - C.DY;
      return SX >= 0 && SX < W && SY >= 0 && SY < H ? Pattern(SX, SY) : 0x00000000u;
    }));
  }
}

TEST_F(LayerTest, TransformsMapEveryPixel) {
  struct TCase {
    const char* Name;
    void (TLayer::*Transform)();
    std::function<std::uint32_t(int, int)> Expected;
  };
  const TCase Cases[] = {
      {"flip horizontal", &TLayer::FlipHorizontal,
       [](int X, int Y) { return Pattern(W - 1 - X, Y); }},
      {"flip vertical", &TLayer::FlipVertical, [](int X, int Y) { return Pattern(X, H - 1 - Y); }},
      {"rotate 180", &TLayer::Rotate180,
       [](int X, int Y) { return Pattern(W - 1 - X, H - 1 - Y); }},
      {"invert", &TLayer::Invert, [](int X, int Y) { return ~Pattern(X, Y); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TLayer L(0);
    Size(L);
    Paint(L.Image());
    (L.*C.Transform)();
    EXPECT_TRUE(PixelsAre(L.Image(), 0, 0, W, H, C.Expected));
  }
}

TEST_F(LayerTest, InvertOfEmptyMultiplyLayerIsExplicitOpaqueBlack) {
  TLayer L(0);
  Size(L);
  // All four bytes flip, so 0x00FFFFFF becomes 0xFF000000. That is no longer the back colour,
  // which is why every tile has to exist.
  L.Invert();
  EXPECT_TRUE(AllPixelsAre(L.Image(), 0xFF000000));
  EXPECT_EQ(L.Image().TileCount(), (W / 64 + 1) * (H / 64 + 1));
}

TEST_F(LayerTest, TransformOfSparseLayerReleasesUniformTiles) {
  TLayer L(0);
  Size(L);
  // The spot at X 1 and 2 lands on X 98 and 97; tile (0, 0), which held it, is then all back
  // colour and goes.
  L.FillRect(1, 1, 2, 2, 0x00000000);
  L.FlipHorizontal();
  EXPECT_EQ(L.Image().TileCount(), 1);  // only tile (1, 0) holds the mirrored spot
  EXPECT_EQ(L.Image().GetPixel(W - 2, 1), 0xFF000000u);
}

TEST_F(LayerTest, FillsForceTheTopByte) {
  TLayer L(1);
  Size(L);
  L.FillRect(0, 0, 10, 10, 0x00112233);
  // Clearing writes pixels too: the overlap at X 5 to 9 turns 0xFF000000, which differs from the
  // untouched 0x00000000 only in the top byte.
  L.ClearRect(5, 5, 10, 10);
  EXPECT_TRUE(PixelsAre(L.Image(), 0, 0, 20, 20, [](int X, int Y) {
    if (X >= 5 && X < 15 && Y >= 5 && Y < 15) return 0xFF000000u;
    return X < 10 && Y < 10 ? 0xFF112233u : 0x00000000u;
  }));
}

TEST_F(LayerTest, FillSelectionWithoutSelectionFillsEverything) {
  TLayer L(0);
  Size(L);
  L.FillSelection(SelectionSlot{}, 0x00336699);
  EXPECT_TRUE(AllPixelsAre(L.Image(), 0xFF336699));
}

TEST_F(LayerTest, FillSelectionBlendsThroughTheMask) {
  TLayer L(0);
  Size(L);
  TBlockChannel Mask;
  Mask.SetSize(W, H);
  Mask.SetChannelPixel(3, 4, 255);
  Mask.SetChannelPixel(80, 60, 128);
  // The mask gives each pixel its own strength. The top byte stays 00 here, unlike the fill
  // without a selection, which forces FF.
  L.FillSelection(SelectionSlot{&Mask, nullptr, false}, 0x00000000);
  // Lerp of 0xFF toward 0x00: at 255 the lowest bit stays, at 128 about half the way.
  const std::uint32_t Full = 0x00010101u;
  const std::uint32_t Half = 0x00808080u;
  EXPECT_TRUE(PixelsAre(L.Image(), 0, 0, W, H, [&](int X, int Y) {
    if (X == 3 && Y == 4) return Full;
    return X == 80 && Y == 60 ? Half : 0x00FFFFFFu;
  }));
}

TEST_F(LayerTest, AssignCopiesPixelsPropertiesAndUndoRing) {
  TLayer Source(1);
  Size(Source);
  Source.FillRect(3, 3, 70, 10, 0x00404040);
  Source.PushUndoRect(2, 2, 20, 20);
  Source.FillRect(0, 0, 5, 5, 0x00FF0000);
  Source.PushUndo();
  Source.SetOpacity(77);
  Source.SetVisible(false);

  TLayer Copy(0);
  Size(Copy);
  Copy.Assign(Source);
  EXPECT_EQ(Copy.Mode(), 1);
  EXPECT_EQ(Copy.Opacity(), 77);
  EXPECT_FALSE(Copy.Visible());
  EXPECT_TRUE(SamePixels(Copy.Image(), Source.Image()));
  EXPECT_EQ(Copy.UndoTop(), Source.UndoTop());
  EXPECT_EQ(Copy.UndoCount(), Source.UndoCount());
  // Unused slots are compared as well; the pushes above used slot 1 for the rectangle and slot 2
  // for the whole canvas.
  for (int S = 0; S < TLayer::UndoSlots; ++S) {
    SCOPED_TRACE(S);
    EXPECT_EQ(Copy.UndoImage(S).Width(), Source.UndoImage(S).Width());
    EXPECT_EQ(Copy.UndoImage(S).Height(), Source.UndoImage(S).Height());
    EXPECT_EQ(Copy.UndoOrigin(S).X, Source.UndoOrigin(S).X);
    EXPECT_EQ(Copy.UndoOrigin(S).Y, Source.UndoOrigin(S).Y);
    EXPECT_TRUE(SamePixels(Copy.UndoImage(S), Source.UndoImage(S)));
  }
}

}  // namespace
