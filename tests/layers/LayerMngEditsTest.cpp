/*
 * Edits layers through TLayerMng and checks that a layer's image and the working copy kept in the
 * flow image stay equal. The copy has one slot, so a test often has to know which layer is in it:
 * selecting a layer or editing its content loads it, and SlotLayer(0) tells. Expected pixels come
 * from plain formulas, from a second manager left unedited, or from the same operations applied to
 * separate images. Further tests cover undo rectangles, clipping, requests for layers that do not
 * exist, and compositing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "LayerScene.h"

namespace {

using LayerMngEditsTest = LayerMngTest;

const std::vector<TPoint> Triangle = {{10, 10}, {80, 15}, {30, 60}};

// Edit takes the layer index as a parameter, so the same rows can run on a valid layer and on
// missing ones.
struct TEditCase {
  const char* Name;
  std::function<void(TLayerMng&, int)> Edit;
};

// Returns a reference to one static vector, on which InvalidIndicesAreIgnored relies: it takes
// begin() and end() from two separate calls, and they must belong to the same container.
const std::vector<TEditCase>& ContentEdits() {
  static const std::vector<TEditCase> Cases = {
      {"clear", [](TLayerMng& M, int I) { M.Clear(I); }},
      {"fill", [](TLayerMng& M, int I) { M.Fill(I, SelectionSlot{}, 0x00445566); }},
      {"fill rect", [](TLayerMng& M, int I) { M.FillRect(I, 60, 30, 50, 50, 0x00FF00FF); }},
      {"clear rect", [](TLayerMng& M, int I) { M.ClearRect(I, 0, 0, 64, 64); }},
      {"offset", [](TLayerMng& M, int I) { M.Offset(I, 7, -3); }},
      {"flip vertical", [](TLayerMng& M, int I) { M.FlipVertical(I); }},
      {"flip horizontal", [](TLayerMng& M, int I) { M.FlipHorizontal(I); }},
      {"invert", [](TLayerMng& M, int I) { M.Invert(I); }},
      {"rotate 180", [](TLayerMng& M, int I) { M.Rotate180(I); }},
  };
  return Cases;
}

TEST_F(LayerMngEditsTest, ContentEditsKeepTheWorkCopyEqualToTheLayer) {
  for (const bool OnCurrent : {true, false}) {
    for (const TEditCase& C : ContentEdits()) {
      SCOPED_TRACE(std::string(C.Name) + (OnCurrent ? " on the current layer" : " on another"));
      TLayerMng Stack(W, H);
      const std::uint8_t Modes[3] = {0, 1, 0};
      // The local variable Stack hides the fixture's Stack method, hence the qualified name.
      LayerMngTest::Stack(Stack, Modes);
      Stack.Select(OnCurrent ? 1 : 2);
      C.Edit(Stack, 1);
      EXPECT_EQ(Stack.Current(), OnCurrent ? 1 : 2);
      // With layer 2 selected the slot held layer 2 before the edit, so finding layer 1 here shows
      // that the edit itself loaded it.
      EXPECT_EQ(Stack.FlowImage().SlotLayer(0), 1);
      EXPECT_TRUE(SamePixels(Stack.WorkImage(1), Stack.Image(1)));
      EXPECT_TRUE(SameTiles(Stack.WorkImage(1), Stack.Image(1)));  // released in both
    }
  }
}

// A stroke on layer 0 leaves the work buffer holding layer 0 while layer 1 is current.
TEST_F(LayerMngEditsTest, ModeChangeOfCurrentLayerLeavesAnotherLayersCopyAlone) {
  const std::uint8_t Modes[3] = {0, 0, 0};
  Stack(M, Modes);
  M.Select(1);
  TFlowImage& Flow = M.FlowImage();
  // These steps go through a stroke by hand: load the layer, mark the slot busy, paint on the
  // copy, save the old pixels for undo, and only then copy the paint into the layer. Pushing undo
  // after that copy would save the painted pixels.
  Flow.Acquire(0, M.Image(0));
  Flow.SetBusy(0, true);
  M.WorkImage(0).FillRect(0, 0, 20, 20, 0xFF00FF00);
  M.PushUndoRect(0, 0, 0, 20, 20);
  M.WorkImage(0).CopyRectToBlock(M.Image(0), 0, 0, 20, 20, 0, 0);
  Flow.SetBusy(0, false);

  // Layer 1 is current but the slot holds layer 0. If layer 1's pixels went into the slot while it
  // is still labelled 0, the Acquire below would take that copy as up to date.
  M.SetMode(1, 1);

  Flow.Acquire(0, M.Image(0));  // the next stroke on layer 0
  EXPECT_EQ(Flow.SlotLayer(0), 0);
  EXPECT_TRUE(SamePixels(M.WorkImage(0), M.Image(0)));
  Flow.Acquire(1, M.Image(1));  // and one on layer 1
  EXPECT_EQ(Flow.SlotLayer(0), 1);
  EXPECT_TRUE(SamePixels(M.WorkImage(1), M.Image(1)));
}

TEST_F(LayerMngEditsTest, ModeChangeRefreshesOnlyTheCurrentLayersCopy) {
  const std::uint8_t Modes[3] = {0, 0, 0};
  Stack(M, Modes);
  const int Loads = M.FlowImage().UseCounter();
  M.SetMode(0, 2);  // current is 2
  EXPECT_EQ(M.FlowImage().SlotLayer(0), 2);
  EXPECT_EQ(M.FlowImage().UseCounter(), Loads);
  EXPECT_TRUE(SamePixels(M.WorkImage(2), M.Image(2)));

  M.SetMode(2, 1);
  // Mode 1 makes the default colour black, but stored pixels keep their values: outside the
  // rectangle the image still reads the former white, 0x00FFFFFF.
  EXPECT_EQ(M.WorkImage(2).DefaultColour(), 0x00000000u);
  EXPECT_TRUE(SamePixels(M.WorkImage(2), M.Image(2)));
  EXPECT_TRUE(PixelsAre(M.Image(2), 0, 0, W, H, [](int X, int Y) {
    return InStackRect(2, X, Y) ? Colours[2] | 0xFF000000u : 0x00FFFFFFu;
  }));
}

TEST_F(LayerMngEditsTest, UndoRestoresLayerAndWorkImage) {
  int X = 9, Y = 9, RW = 9, RH = 9;
  M.Undo(0, X, Y, RW, RH);
  // The OR is 0 only when each of the four is 0. Starting from 9 shows that Undo wrote them
  // although the ring was empty.
  EXPECT_EQ(X | Y | RW | RH, 0);
  EXPECT_FALSE(M.CanUndo(0));

  M.FillRect(0, 0, 0, W, H, 0x00102030);
  M.PushUndoRect(0, 10, 20, 30, 40);
  M.FillRect(0, 0, 0, W, H, 0x00405060);
  ASSERT_TRUE(M.CanUndo(0));
  M.Undo(0, X, Y, RW, RH);
  EXPECT_EQ(X, 10);
  EXPECT_EQ(Y, 20);
  EXPECT_EQ(RW, 30);
  EXPECT_EQ(RH, 40);
  // The rectangle (10, 20, 30, 40) covers x 10 to 39 and y 20 to 59. Only there does Undo bring
  // back 0x102030; the top byte 0xFF comes from FillRect.
  auto Expected = [](int Px, int Py) {
    return Px >= 10 && Px < 40 && Py >= 20 && Py < 60 ? 0xFF102030u : 0xFF405060u;
  };
  EXPECT_TRUE(PixelsAre(M.Image(0), 0, 0, W, H, Expected));
  EXPECT_TRUE(PixelsAre(M.WorkImage(0), 0, 0, W, H, Expected));
  EXPECT_FALSE(M.CanUndo(0));
}

TEST_F(LayerMngEditsTest, UndoRectanglesAreKeptWholeAndRestoredOnTheCanvas) {
  struct TCase {
    const char* Name;
    int X, Y, W, H;
    int WantW, WantH;
  };
  // 100 x 70: tile columns and rows 0 and 1 are in range, pixels 0..127.
  for (const TCase& C :
       {TCase{"inside", 3, 4, 5, 6, 5, 6},
        TCase{"over the top-left corner", -10, -20, 30, 30, 30, 30},
        TCase{"past the tiles", 50, 60, 30000, 30000, 30000, 30000},
        TCase{"negative size", 5, 5, -3, 10, 0, 10}, TCase{"outside", 200, 0, 10, 10, 10, 10}}) {
    SCOPED_TRACE(C.Name);
    TLayerMng Stack(W, H);
    Stack.FillRect(0, 0, 0, W, H, 0x00777777);
    Stack.PushUndoRect(0, C.X, C.Y, C.W, C.H);
    Stack.FillRect(0, 0, 0, W, H, 0x00333333);
    int X, Y, RW, RH;
    Stack.Undo(0, X, Y, RW, RH);
    // Undo reports the rectangle as it was pushed, even off the canvas, except that a negative
    // size becomes 0. Pushed at (-10, -20) with 30 x 30, it returns those numbers but restores
    // just x 0 to 19 and y 0 to 9.
    EXPECT_EQ(X, C.X);
    EXPECT_EQ(Y, C.Y);
    EXPECT_EQ(RW, C.WantW);
    EXPECT_EQ(RH, C.WantH);
    EXPECT_TRUE(PixelsAre(Stack.Image(0), 0, 0, W, H, [&](int Px, int Py) {
      const bool In = Px >= C.X && Px < C.X + C.WantW && Py >= C.Y && Py < C.Y + C.WantH;
      return In ? 0xFF777777u : 0xFF333333u;
    }));
  }
}

TEST_F(LayerMngEditsTest, RectangleFillsAreClipped) {
  M.FillRect(0, -10, -10, 30, 30, 0x00010101);
  // A negative width paints nothing, while the 30000 sizes below stop at the canvas edge, so that
  // fill covers x 90 to 99 and y 60 to 69.
  M.FillRect(0, 90, 60, -5, 5, 0x00020202);
  M.FillRect(0, 90, 60, 30000, 30000, 0x00030303);
  M.ClearRect(0, 95, 65, -1, -1);
  EXPECT_TRUE(PixelsAre(M.Image(0), 0, 0, W, H, [](int X, int Y) {
    if (X < 20 && Y < 20) return 0xFF010101u;
    return X >= 90 && Y >= 60 ? 0xFF030303u : 0x00FFFFFFu;
  }));
}

TEST_F(LayerMngEditsTest, ClearUndoEmptiesOneRingOrAll) {
  M.AddLayer(1);
  // Two snapshots per ring, so that dropping just the newest would leave CanUndo true.
  for (int K = 0; K < 2; ++K) {
    M.PushUndo(K);
    M.PushUndo(K);
  }
  M.ClearUndo(1);
  EXPECT_TRUE(M.CanUndo(0));
  EXPECT_FALSE(M.CanUndo(1));
  M.ClearAllUndo();
  EXPECT_FALSE(M.CanUndo(0));
}

// Every request naming a missing layer leaves the whole manager as it was.
TEST_F(LayerMngEditsTest, InvalidIndicesAreIgnored) {
  const std::uint8_t Modes[3] = {0, 1, 2};
  auto Build = [&](TLayerMng& Stack) {
    LayerMngTest::Stack(Stack, Modes);
    Stack.PushUndo(1);
    Stack.Select(1);
  };
  TSelectMng Selection(W, H);
  const std::vector<TEditCase> Requests = {
      {"select", [](TLayerMng& M, int I) { M.Select(I); }},
      {"reload", [](TLayerMng& M, int I) { M.Reload(I); }},
      {"delete", [](TLayerMng& M, int I) { M.DeleteLayer(I); }},
      {"duplicate", [](TLayerMng& M, int I) { M.DuplicateLayer(I); }},
      {"move from", [](TLayerMng& M, int I) { M.MoveLayer(I, 0); }},
      {"move to", [](TLayerMng& M, int I) { M.MoveLayer(0, I); }},
      {"copy from", [](TLayerMng& M, int I) { M.CopyLayer(I, 0); }},
      {"copy to", [](TLayerMng& M, int I) { M.CopyLayer(0, I); }},
      {"merge down", [](TLayerMng& M, int I) { EXPECT_FALSE(M.MergeDown(I)); }},
      {"visible", [](TLayerMng& M, int I) { M.SetVisible(I, false); }},
      {"opacity", [](TLayerMng& M, int I) { M.SetOpacity(I, 1); }},
      {"mode", [](TLayerMng& M, int I) { M.SetMode(I, 1); }},
      {"solo", [](TLayerMng& M, int I) { M.ToggleSolo(I); }},
      {"push undo", [](TLayerMng& M, int I) { M.PushUndo(I); }},
      {"push undo rect", [](TLayerMng& M, int I) { M.PushUndoRect(I, 0, 0, 5, 5); }},
      {"undo",
       [](TLayerMng& M, int I) {
         int X = 1, Y = 1, RW = 1, RH = 1;
         M.Undo(I, X, Y, RW, RH);
         EXPECT_EQ(X | Y | RW | RH, 0);
       }},
      {"clear undo", [](TLayerMng& M, int I) { M.ClearUndo(I); }},
      {"erase polygon",
       [&](TLayerMng& M, int I) { M.ErasePolygon(I, Selection, Triangle.data(), 3); }},
      {"fill polygon",
       [&](TLayerMng& M, int I) { M.FillPolygon(I, Selection, Triangle.data(), 3, 0); }},
  };
  std::vector<TEditCase> All = Requests;
  All.insert(All.end(), ContentEdits().begin(), ContentEdits().end());

  TLayerMng Reference(W, H);
  Build(Reference);
  for (const TEditCase& C : All) {
    // Layers 0 to 2 exist, so 3 is the first missing one; 24 is the first index past a full stack
    // of 24 layers.
    for (const int Index : {-1, 3, 24, 255}) {
      SCOPED_TRACE(std::string(C.Name) + " " + std::to_string(Index));
      TLayerMng Stack(W, H);
      Build(Stack);
      C.Edit(Stack, Index);
      // Stops this test on failure, since the loop below reads layers 0 to 2.
      ASSERT_EQ(Stack.LastIndex(), 2);
      EXPECT_EQ(Stack.Current(), 1);
      EXPECT_EQ(Stack.FlowImage().SlotLayer(0), 1);
      EXPECT_TRUE(SamePixels(Stack.WorkImage(1), Reference.Image(1)));
      for (int K = 0; K < 3; ++K) {
        EXPECT_EQ(Stack.LayerMode(K), Reference.LayerMode(K)) << K;
        EXPECT_EQ(Stack.LayerOpacity(K), Reference.LayerOpacity(K)) << K;
        EXPECT_EQ(Stack.LayerVisible(K), Reference.LayerVisible(K)) << K;
        EXPECT_EQ(Stack.Layer(K).UndoCount(), Reference.Layer(K).UndoCount()) << K;
        EXPECT_TRUE(SamePixels(Stack.Image(K), Reference.Image(K))) << K;
      }
      EXPECT_TRUE(Selection.IsEmpty(0));
    }
  }
}

TEST_F(LayerMngEditsTest, AccessorsOfMissingLayersReadNeutral) {
  EXPECT_FALSE(M.LayerVisible(1));
  EXPECT_EQ(M.LayerOpacity(-1), 0);
  EXPECT_EQ(M.LayerMode(24), 0);
  EXPECT_FALSE(M.CanUndo(5));
  EXPECT_EQ(&M.WorkImage(7), &M.WorkImage(0));
}

TEST_F(LayerMngEditsTest, PolygonEditsFillThroughTheSelectionAndEmptyIt) {
  struct TCase {
    const char* Name;
    bool Erase;
    std::uint32_t Paint;  // what the polygon blends in
  };
  for (const TCase& C : {TCase{"fill", false, 0xFF2040C0}, TCase{"erase", true, 0xFF000000}}) {
    SCOPED_TRACE(C.Name);
    TLayerMng Stack(W, H);
    TSelectMng Selection(W, H);
    Stack.AddLayer(1);
    Stack.FillRect(1, 0, 0, W, H, 0x00E0E0E0);
    std::vector<TPoint> Points = Triangle;
    if (C.Erase)
      Stack.ErasePolygon(1, Selection, Points.data(), 3);
    else
      Stack.FillPolygon(1, Selection, Points.data(), 3, 0x002040C0);
    EXPECT_EQ(Points, Triangle);

    TBlockChannel Mask;
    Mask.SetSize(W, H);
    std::vector<TPoint> Outline = Triangle;
    // Mask.FillPolygon gets a buffer with a spare point behind the three counted ones; the
    // manager's calls above get exactly three and must leave them unchanged.
    Outline.emplace_back();
    Mask.FillPolygon(Outline.data(), 3);
    TBlockImage Expected;
    Expected.SetSize(W, H);
    Expected.Fill(0xFFE0E0E0);
    Expected.PaintColourThroughMask(Mask, 0, 0, W, H, C.Paint);
    EXPECT_TRUE(SamePixels(Stack.Image(1), Expected));
    EXPECT_TRUE(SamePixels(Stack.WorkImage(1), Expected));
    // Without this the two comparisons would also pass if no polygon had been painted on either
    // side.
    EXPECT_NE(Stack.Image(1).GetPixel(35, 30), 0xFFE0E0E0u);  // the polygon did paint

    EXPECT_TRUE(Selection.IsEmpty(0));
    const SelectionSlot Slot = Selection.GetCurrent();
    ASSERT_NE(Slot.Mask, nullptr);
    // The selection's mask still exists after the edit but holds no tiles, so the polygon leaves
    // nothing selected.
    EXPECT_EQ(Slot.Mask->TileCount(), 0);
  }
}

TEST_F(LayerMngEditsTest, EditsOfAllVisibleLayersSkipHiddenOnes) {
  struct TCase {
    const char* Name;
    void (TLayerMng::*All)();
    void (TLayer::*One)();
  };
  const TCase Cases[] = {
      {"flip vertical", &TLayerMng::FlipVerticalAll, &TLayer::FlipVertical},
      {"flip horizontal", &TLayerMng::FlipHorizontalAll, &TLayer::FlipHorizontal},
      {"invert", &TLayerMng::InvertAll, &TLayer::Invert},
      {"rotate 180", &TLayerMng::Rotate180All, &TLayer::Rotate180},
  };
  const std::uint8_t Modes[3] = {0, 1, 2};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TLayerMng Stack(W, H);
    LayerMngTest::Stack(Stack, Modes);
    Stack.SetVisible(1, false);
    Stack.Select(2);
    Stack.PushUndo(2);
    std::vector<std::unique_ptr<TLayer>> Expected;
    for (int K = 0; K < 3; ++K) {
      Expected.push_back(std::make_unique<TLayer>(Modes[K]));
      Expected[K]->SetSize(W, H);
      Expected[K]->Assign(Stack.Layer(K));
      // Layer 1 is hidden, so its expected copy is taken but not edited.
      if (K != 1) (Expected[K].get()->*C.One)();
    }
    (Stack.*C.All)();
    for (int K = 0; K < 3; ++K) EXPECT_TRUE(SamePixels(Stack.Image(K), Expected[K]->Image())) << K;
    EXPECT_EQ(Stack.Current(), 2);
    EXPECT_TRUE(SamePixels(Stack.WorkImage(2), Stack.Image(2)));
    EXPECT_TRUE(Stack.CanUndo(2));
  }
}

TEST_F(LayerMngEditsTest, CompositeAppliesVisibleLayersBottomFirst) {
  const std::uint8_t Modes[3] = {0, 1, 2};
  Stack(M, Modes);
  M.SetOpacity(0, 128);
  M.SetOpacity(2, 200);
  // Layers 3 and 4 must not show: one has a mode without a blend rule, the other is hidden. The
  // expected pixels below therefore stop at layer 2.
  M.AddLayer(3);  // no blend rule
  M.FillRect(3, 0, 0, W, H, 0x00FFFFFF);
  M.AddLayer(0);
  M.FillRect(4, 0, 0, W, H, 0x00000000);
  M.SetVisible(4, false);
  M.Select(1);
  // Painted only in the working copy, so the two WorkLayer values read different sources where x
  // and y are 5 to 14: -1 takes the stored layer, 1 the unfinished stroke.
  M.WorkImage(1).FillRect(0, 0, 15, 15, 0xFF0F0F0F);  // a stroke in progress on layer 1

  for (const int WorkLayer : {-1, 1}) {
    SCOPED_TRACE(WorkLayer);
    TTC Canvas;
    Canvas.SetSize(W, H);
    Canvas.Fill(0xFFEEDDCC);
    M.CompositeRect(Canvas, 0, 0, -300, -300, WorkLayer);  // empty: nothing
    M.CompositeRect(Canvas, 5, 5, 50, 40, WorkLayer);
    ASSERT_TRUE(BitmapIs(Canvas, [&](int X, int Y) {
      std::uint32_t Want = 0xFFEEDDCC;
      // 50 x 40 at (5, 5) ends before x 55 and y 45; outside it the canvas must keep its fill.
      if (X >= 5 && X < 55 && Y >= 5 && Y < 45)
        for (int K = 0; K < 3; ++K) {
          const TBlock& Source = K == WorkLayer ? M.WorkImage(K) : M.Image(K);
          Want = ReferenceBlend(Modes[K], Want, Source.GetPixel(X, Y), M.LayerOpacity(K));
        }
      return Want;
    }));
  }
}

}  // namespace
