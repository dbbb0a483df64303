/*
 * Checks a document's title, composited pixels, tile memory and whole-canvas operations by
 * building small pictures and comparing them with values worked out independently. Edits go to the
 * layers through LayerMng, and the canvas takes them up on RecompositeAll or RecompositeRect.
 * SetUp comes first in a test unless the never-set-up state is itself under test. The
 * PaperCanvasOps fixture paints layer 0 so that a pixel's colour tells where it came from, which
 * makes a wrong shift or turn visible.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "document/Paper.h"
#include "raster/Parallel.h"
#include "support/PixelCompare.h"

namespace {

TEST(Paper, Titles) {
  struct TCase {
    const char* Name;
    bool SetUp;
    int W, H;
    bool Locked;
    int ZoomSteps;
    const char* Want;
  };
  // The percentage is padded to three characters, so 25 gets a second space after the colon. An
  // unlocked title keeps the space that would follow the lock mark, hence two spaces before the
  // name.
  const TCase Cases[] = {
      {"never set up", false, 0, 0, false, 0, "<OFFLINE>  \"\" 4*4 : 100%"},
      {"start-up document", true, 256, 256, false, 0, "<OFFLINE>  \"NONAME\" 256*256 : 100%"},
      {"locked", true, 640, 480, true, 0, "<OFFLINE> <LOCKED> \"NONAME\" 640*480 : 100%"},
      {"zoomed out", true, 640, 480, false, -2, "<OFFLINE>  \"NONAME\" 640*480 :  25%"},
      {"zoomed in", true, 640, 480, false, 6, "<OFFLINE>  \"NONAME\" 640*480 : 800%"},
      {"a zero size shows the surface's 2", true, 0, 7, false, 1,
       "<OFFLINE>  \"NONAME\" 2*7 : 150%"},
  };
  for (const TCase& C : Cases) {
    TPaper P;
    if (C.SetUp) P.SetUp("NONAME", C.W, C.H);
    P.SetLocked(C.Locked);
    // A negative count skips this loop and a positive one skips the next, so one signed number
    // gives the direction; a refused step ends the test.
    for (int I = 0; I < C.ZoomSteps; ++I) ASSERT_TRUE(P.Display().ZoomIn());
    for (int I = 0; I > C.ZoomSteps; --I) ASSERT_TRUE(P.Display().ZoomOut());
    EXPECT_EQ(P.GetTitle(), C.Want) << C.Name;
  }
}

TEST(Paper, StartUpDocumentIsWhite) {
  TPaper P;
  P.SetUp("NONAME", 256, 256);
  EXPECT_TRUE(BitmapIs(P.Canvas(), [](int, int) { return 0xFFFFFFFFu; }));
  P.RecompositeAll();
  EXPECT_TRUE(BitmapIs(P.Canvas(), [](int, int) { return 0xFFFFFFFFu; }));
  ASSERT_NE(P.LayerMng(), nullptr);
  EXPECT_EQ(P.LayerMng()->LastIndex(), 0);
}

TEST(Paper, NeverSetUpCompositesAndRepaintsNothingHarmful) {
  TTileAccount Tiles;
  // The account and its scope are declared before the paper, so they are destroyed after it and
  // still exist when it goes.
  const TTileAccountScope Scope(&Tiles);
  TPaper P;
  P.RecompositeAll();
  P.RecompositeRect(0, 0, 4, 4);
  P.ResizeCanvas(10, 10, 4);
  P.ScaleCanvas(10, 10);
  P.RotateCanvas(TTurn::Clockwise);
  EXPECT_EQ(P.Canvas().Width(), 4);
  EXPECT_TRUE(BitmapIs(P.Canvas(), [](int, int) { return 0xFF000000u; }));
  EXPECT_EQ(Tiles.HeldBytes(), 0u);
}

TEST(Paper, RecompositeRectComposesOnlyItsRectangle) {
  TPaper P;
  P.SetUp("NONAME", 100, 70);
  P.LayerMng()->FillRect(0, 10, 10, 50, 30, 0x00336699);
  // Neither the fill nor the new paper colour reaches the canvas by itself, which is why the two
  // empty rectangles below can be checked against white.
  P.LayerMng()->SetPaperColour(0x00FF0000);
  P.RecompositeRect(20, 15, 0, 10);  // zero width: unchanged
  P.RecompositeRect(20, 15, 10, -1);
  EXPECT_TRUE(BitmapIs(P.Canvas(), [](int, int) { return 0xFFFFFFFFu; }));
  // Clipped to the canvas this is columns 0 to 24 and rows 20 to 69. The fill covers columns 10 to
  // 59 and rows 10 to 39, so the two meet in columns 10 to 24, rows 20 to 39.
  P.RecompositeRect(-5, 20, 30, 100);
  EXPECT_TRUE(BitmapIs(P.Canvas(), [](int X, int Y) {
    if (X >= 25 || Y < 20) return 0xFFFFFFFFu;
    return X >= 10 && Y < 40 ? 0xFF330000u : 0xFFFF0000u;  // red paper times 0x336699
  }));
}

TEST(Paper, WithAllLayersHiddenTheCanvasIsPaper) {
  TPaper P;
  P.SetUp("NONAME", 50, 40);
  P.LayerMng()->AddLayer(1);
  P.LayerMng()->FillRect(0, 0, 0, 50, 40, 0x00102030);
  P.LayerMng()->FillRect(1, 0, 0, 50, 40, 0x00102030);
  P.LayerMng()->SetVisible(0, false);
  P.LayerMng()->SetVisible(1, false);
  P.LayerMng()->SetPaperColour(0x00ABCDEF);
  P.RecompositeAll();
  EXPECT_TRUE(BitmapIs(P.Canvas(), [](int, int) { return 0xFFABCDEFu; }));
}

TEST(Paper, ParallelCompositesAreTheSerialOnes) {
  TPaper P;
  P.SetUp("NONAME", 300, 1111);  // bands of unequal height, the last one cut
  TLayerMng& M = *P.LayerMng();
  for (int L = 1; L < 6; ++L) M.AddLayer(static_cast<std::uint8_t>(L % 4));
  for (int L = 0; L < 6; ++L) {
    for (int K = 0; K < 12; ++K)
      M.FillRect(L, (37 * K + 11 * L) % 300, (97 * K + 53 * L) % 1111, 70, 130,
                 0x00010101u * static_cast<std::uint32_t>(20 * K + L) ^ 0x00A05010u * L);
    // The cast wraps for the last layer: 60 + 40 x 5 = 260 becomes 4, so the top layer is the
    // faintest of the stack.
    M.SetOpacity(L, static_cast<std::uint8_t>(60 + 40 * L));
  }
  struct TArea {
    const char* Name;
    std::function<void(TPaper&)> Composite;
  };
  const TArea Areas[] = {
      {"the whole canvas", [](TPaper& Q) { Q.RecompositeAll(); }},
      {"a rectangle as large", [](TPaper& Q) { Q.RecompositeRect(0, 0, 300, 1111); }},
      {"a rectangle off the tile rows", [](TPaper& Q) { Q.RecompositeRect(7, 33, 290, 1001); }},
      {"a tall narrow rectangle", [](TPaper& Q) { Q.RecompositeRect(50, -50, 200, 1300); }},
      {"a rectangle beyond the edges", [](TPaper& Q) { Q.RecompositeRect(-40, 500, 400, 900); }},
  };
  const int Threads = PassThreads();
  for (const TArea& A : Areas) {
    SetPassThreads(1);
    P.Canvas().Fill(0);
    A.Composite(P);
    TTC Serial;
    Serial.SetSize(300, 1111);
    P.Canvas().CopyTo(Serial, 0, 0);
    for (int Count : {2, 3, 4, 7}) {
      // Cleared first, so a band that no thread composites stays 0 and differs from the serial
      // picture instead of passing on pixels left by the previous run.
      P.Canvas().Fill(0);
      SetPassThreads(Count);
      A.Composite(P);
      EXPECT_TRUE(SameBitmap(P.Canvas(), Serial)) << A.Name << ", " << Count << " threads";
    }
  }
  // A failed EXPECT does not leave the loops, so the thread count found at the start is put back
  // for later tests even when a comparison fails.
  SetPassThreads(Threads);
}

TEST(Paper, TileMemoryCountsEachSharedTileOnce) {
  TTileAccount Tiles;
  const TTileAccountScope Scope(&Tiles);
  {
    TPaper P;
    P.SetUp("NONAME", 130, 70);  // 3 x 2 tiles in range
    // A tile is 64 x 64 pixels: one byte each for coverage makes 4096, four bytes each for colour
    // 16384.
    const std::size_t Coverage = 4096;  // the work buffer's coverage: one tile of 0 in all
    EXPECT_EQ(Tiles.HeldBytes(), Coverage);
    TLayerMng& M = *P.LayerMng();
    M.FillRect(0, 0, 0, 10, 10, 0x00FF0000);  // one tile, which the work copy shares
    EXPECT_EQ(Tiles.HeldBytes(), Coverage + 16384);
    M.PushUndo(0);  // the snapshot shares it too
    EXPECT_EQ(Tiles.HeldBytes(), Coverage + 16384);
    // Writing to a shared tile makes a new one first. The snapshot keeps the red tile while the
    // layer and the work copy move to the blue one, so two tiles are held, not three.
    M.FillRect(0, 0, 0, 10, 10, 0x000000FF);  // the layer's own copy, shared with the work copy
    EXPECT_EQ(Tiles.HeldBytes(), Coverage + 2 * 16384);
    EXPECT_EQ(M.Layer(0).UndoImage(M.Layer(0).UndoTop()).GetPixel(5, 5), 0xFFFF0000u);
    // The peak equals the amount held now, so no temporary third tile was made on the way.
    EXPECT_EQ(Tiles.PeakBytes(), Coverage + 2 * 16384);
  }
  EXPECT_EQ(Tiles.HeldBytes(), 0u);
}

class PaperCanvasOps : public testing::Test {
protected:
  // Layer 0 of a W x H document, its pixel (x, y) a colour naming the position.
  void Paint(int W, int H) {
    // SetUp runs again on each call, so a test can repaint at a new size between cases. The
    // colours then go straight into the layer's image, with no composite afterwards.
    P.SetUp("NONAME", W, H);
    TBlockImage& Image = P.LayerMng()->Image(0);
    for (int Y = 0; Y < H; ++Y)
      for (int X = 0; X < W; ++X) Image.SetPixel(X, Y, Coded(X, Y));
  }
  static std::uint32_t Coded(int X, int Y) {
    // X takes the low 10 bits and Y the bits above, so positions stay distinct for X below 1024:
    // (5, 2) gives 2 x 1024 + 5 = 2053, that is 0xFF000805.
    return 0xFF000000u | static_cast<std::uint32_t>(Y << 10 | X);
  }
  // Canvas, layer manager, selection and layer image each report a size, and an operation that
  // misses one of them fails here.
  void ExpectSize(int W, int H) {
    EXPECT_EQ(P.Canvas().Width(), W);
    EXPECT_EQ(P.Canvas().Height(), H);
    EXPECT_EQ(P.LayerMng()->Width(), W);
    EXPECT_EQ(P.LayerMng()->Height(), H);
    EXPECT_EQ(P.SelectMng()->Width(), W);
    EXPECT_EQ(P.SelectMng()->Height(), H);
    EXPECT_EQ(P.LayerMng()->Image(0).Width(), W);
    EXPECT_EQ(P.LayerMng()->Image(0).Height(), H);
  }
  TPaper P;
};

TEST_F(PaperCanvasOps, ResizeAnchors) {
  struct TCase {
    const char* Name;
    int OldW, NewW;
    std::uint8_t Anchor;
    int DX;  // the same in y
  };
  // Anchors 0 to 8 number a 3 x 3 grid row by row, and the shift is none, half or all of the size
  // change; 9 lies outside the grid and shifts nothing. From 101 to 50 the change is -51, whose
  // half is cut towards zero to -25.
  const TCase Cases[] = {
      {"enlarge, centre", 100, 200, 4, 50},   {"enlarge, bottom-right", 100, 200, 8, 100},
      {"enlarge, anchor 9", 100, 200, 9, 0},  {"enlarge, top-left", 100, 200, 0, 0},
      {"shrink, centre", 200, 100, 4, -50},   {"shrink, bottom-right", 200, 100, 8, -100},
      {"odd sizes, centre", 101, 50, 4, -25},
  };
  for (const TCase& C : Cases) {
    Paint(C.OldW, C.OldW);
    P.ResizeCanvas(C.NewW, C.NewW, C.Anchor);
    ExpectSize(C.NewW, C.NewW);
    EXPECT_TRUE(PixelsAre(P.LayerMng()->Image(0), 0, 0, C.NewW, C.NewW, [&](int X, int Y) {
      const int OX = X - C.DX, OY = Y - C.DX;
      return OX >= 0 && OY >= 0 && OX < C.OldW && OY < C.OldW ? Coded(OX, OY) : 0x00FFFFFFu;
    })) << C.Name;
    // The resize does not composite: layer 0 holds colours, yet the canvas is white with top byte
    // 0, so a caller has to recomposite before showing it.
    EXPECT_TRUE(BitmapIs(P.Canvas(), [](int, int) { return 0x00FFFFFFu; })) << C.Name;
  }
}

TEST_F(PaperCanvasOps, AnchorsAlongOneAxis) {
  // Anchor 5 (middle-right): x from the right edge, y centred.
  Paint(10, 10);
  // The ten new columns go to the left and the 20 new rows are split 10 above and 10 below, so old
  // (0, 0) lands on (10, 10).
  P.ResizeCanvas(20, 30, 5);
  EXPECT_EQ(P.LayerMng()->Image(0).GetPixel(10, 10), Coded(0, 0));
  EXPECT_EQ(P.LayerMng()->Image(0).GetPixel(19, 19), Coded(9, 9));
  EXPECT_EQ(P.LayerMng()->Image(0).GetPixel(9, 10) & RgbBits, 0x00FFFFFFu);
}

TEST_F(PaperCanvasOps, QuarterTurns) {
  Paint(300, 200);
  P.RotateCanvas(TTurn::Clockwise);
  ExpectSize(200, 300);
  // A turned pixel (X, Y) comes from old column Y and old row 199 - X, 199 being the last old row.
  EXPECT_TRUE(PixelsAre(P.LayerMng()->Image(0), 0, 0, 200, 300,
                        [&](int X, int Y) { return Coded(Y, 199 - X); }));
  EXPECT_EQ(P.LayerMng()->Image(0).GetPixel(199, 0), Coded(0, 0));  // top-left to top-right
  P.RotateCanvas(TTurn::Anticlockwise);
  // The first of these two undoes the clockwise turn; the second leaves the original turned once
  // anticlockwise.
  P.RotateCanvas(TTurn::Anticlockwise);
  ExpectSize(200, 300);
  EXPECT_EQ(P.LayerMng()->Image(0).GetPixel(0, 299), Coded(0, 0));  // to bottom-left
}

TEST_F(PaperCanvasOps, TwoClockwiseTurnsAreAHalfTurnAndFourAreNone) {
  Paint(70, 90);
  P.LayerMng()->AddLayer(1);
  P.LayerMng()->FillRect(1, 5, 6, 20, 7, 0x00123456);
  P.RotateCanvas(TTurn::Clockwise);
  P.RotateCanvas(TTurn::Clockwise);
  ExpectSize(70, 90);
  EXPECT_TRUE(PixelsAre(P.LayerMng()->Image(0), 0, 0, 70, 90,
                        [&](int X, int Y) { return Coded(69 - X, 89 - Y); }));
  EXPECT_TRUE(PixelsAre(P.LayerMng()->Image(1), 0, 0, 70, 90, [](int X, int Y) {
    // Columns 5 to 24 of 70 become 69 - 24 = 45 to 64, and rows 6 to 12 of 90 become 77 to 83.
    // Around them an added layer is 0, not the white of layer 0.
    return X >= 45 && X < 65 && Y >= 77 && Y < 84 ? 0xFF123456u : 0u;
  }));
  P.RotateCanvas(TTurn::Clockwise);
  P.RotateCanvas(TTurn::Clockwise);
  EXPECT_TRUE(PixelsAre(P.LayerMng()->Image(0), 0, 0, 70, 90, Coded));
}

TEST_F(PaperCanvasOps, ScaleAveragesFourByFourSamples) {
  P.SetUp("NONAME", 4, 4);
  P.LayerMng()->FillRect(0, 0, 0, 2, 2, 0x00000000);
  P.LayerMng()->FillRect(0, 2, 0, 2, 2, 0x00102030);
  // Each new pixel covers a 2 x 2 block of one colour, so its 16 samples agree and the average
  // must be exact.
  P.ScaleCanvas(2, 2);
  ExpectSize(2, 2);
  EXPECT_EQ(P.LayerMng()->Image(0).GetPixel(0, 0), 0xFF000000u);
  EXPECT_EQ(P.LayerMng()->Image(0).GetPixel(1, 0), 0xFF102030u);
  // The untouched half is white with top byte 0: the average keeps it.
  EXPECT_EQ(P.LayerMng()->Image(0).GetPixel(1, 1) & RgbBits, 0x00FFFFFFu);
}

TEST_F(PaperCanvasOps, OperationsEmptyTheSelectionAndKeepUndo) {
  Paint(20, 20);
  // Saved before the resize, so CanUndo shows that the history outlives a change of size.
  P.LayerMng()->PushUndo(0);
  P.ResizeCanvas(30, 30, 0);
  EXPECT_TRUE(P.SelectMng()->IsEmpty(0));
  EXPECT_TRUE(P.LayerMng()->CanUndo(0));
}

}  // namespace
