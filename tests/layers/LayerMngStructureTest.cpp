/*
 * Checks how TLayerMng's stack changes as layers are added, duplicated, deleted, moved, merged and
 * shown or hidden. The tests look at the number of layers, which one becomes current, and whether
 * pixels, mode, opacity and undo ring went along. Deleting and moving are also compared with a
 * second stack on which CopyLayer does the same work step by step. Merges are checked against
 * ReferenceBlend, applied to one pixel at a time.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "LayerScene.h"

namespace {

using LayerMngStructureTest = LayerMngTest;

TEST_F(LayerMngStructureTest, NewManagerHoldsOneEmptyMultiplyLayer) {
  EXPECT_EQ(M.LastIndex(), 0);
  EXPECT_EQ(M.Current(), 0);
  EXPECT_EQ(M.PaperColour(), 0x00FFFFFFu);
  EXPECT_EQ(M.LayerMode(0), 0);
  EXPECT_EQ(M.LayerOpacity(0), 255);
  EXPECT_TRUE(M.LayerVisible(0));
  EXPECT_EQ(M.Image(0).Width(), W);
  // An untouched layer has a size but no tiles; its pixels then read the default colour.
  EXPECT_EQ(M.Image(0).TileCount(), 0);
  EXPECT_EQ(M.FlowImage().SlotLayer(0), 0);
  TTC Canvas;
  Canvas.SetSize(W, H);
  Canvas.Fill(M.PaperColour() | 0xFF000000u);
  // The empty layer reads 0x00FFFFFF and multiplying by white changes nothing, so the white paper
  // must come through.
  M.CompositeRect(Canvas, 0, 0, W, H);
  ASSERT_TRUE(BitmapIs(Canvas, [](int, int) { return 0xFFFFFFFFu; }));
}

TEST_F(LayerMngStructureTest, StackStopsAtTwentyFourLayers) {
  // Together with the layer a new manager starts with, 23 additions give 24. The first addition
  // lands at index 1, so index 22 got K = 21 and mode 0.
  for (int K = 0; K < 23; ++K) M.AddLayer(static_cast<std::uint8_t>(K % 3));
  EXPECT_EQ(M.LastIndex(), 23);
  EXPECT_EQ(M.Current(), 23);
  EXPECT_EQ(M.LayerMode(22), 21 % 3);
  M.Select(4);
  // Both requests are refused on a full stack, and the current layer must stay 4 and not jump to
  // the top.
  M.AddLayer(1);
  M.DuplicateLayer(4);
  EXPECT_EQ(M.LastIndex(), 23);
  EXPECT_EQ(M.Current(), 4);
}

TEST_F(LayerMngStructureTest, AddLayerPutsAnEmptyCurrentLayerOnTop) {
  M.FillRect(0, 0, 0, 10, 10, 0x00FF0000);
  M.AddLayer(2);
  EXPECT_EQ(M.LastIndex(), 1);
  EXPECT_EQ(M.Current(), 1);
  EXPECT_EQ(M.LayerMode(1), 2);
  EXPECT_EQ(M.Image(1).TileCount(), 0);
  EXPECT_EQ(M.FlowImage().SlotLayer(0), 1);
  // Mode 2 has black as its back colour, and the copy shows it everywhere, so nothing of layer 0's
  // red square was left over.
  EXPECT_TRUE(AllPixelsAre(M.WorkImage(1), 0x00000000));
}

TEST_F(LayerMngStructureTest, DuplicateCopiesTheCurrentLayerWhateverTheIndex) {
  M.AddLayer(1);
  M.FillRect(0, 5, 5, 50, 50, 0x00123456);
  M.SetOpacity(0, 90);
  M.PushUndo(0);
  M.Select(0);
  // Layer 0 is current, so it is the one copied although the index says 1; mode 0 and opacity 90
  // below tell the two layers apart.
  M.DuplicateLayer(1);
  EXPECT_EQ(M.LastIndex(), 2);
  EXPECT_EQ(M.Current(), 2);
  EXPECT_EQ(M.LayerMode(2), 0);
  EXPECT_EQ(M.LayerOpacity(2), 90);
  EXPECT_EQ(M.Layer(2).UndoCount(), 1);
  EXPECT_TRUE(SamePixels(M.Image(2), M.Image(0)));
  EXPECT_TRUE(SamePixels(M.WorkImage(2), M.Image(0)));
}

TEST_F(LayerMngStructureTest, DeleteLayerMovesTheLayersAboveDown) {
  struct TCase {
    const char* Name;
    int Index;
    std::uint8_t Left0, Left1;  // opacities that mark the layers left
    int Current;
  };
  for (const TCase& C :
       {TCase{"bottom", 0, 20, 30, 0}, TCase{"middle", 1, 10, 30, 1}, TCase{"top", 2, 10, 20, 1}}) {
    SCOPED_TRACE(C.Name);
    TLayerMng Stack(W, H);
    Stack.AddLayer(1);
    Stack.AddLayer(2);
    for (int K = 0; K < 3; ++K) Stack.SetOpacity(K, static_cast<std::uint8_t>(10 * (K + 1)));
    Stack.FillRect(2, 0, 0, 8, 8, 0x00FFFFFF);
    Stack.DeleteLayer(C.Index);
    EXPECT_EQ(Stack.LastIndex(), 1);
    EXPECT_EQ(Stack.LayerOpacity(0), C.Left0);
    EXPECT_EQ(Stack.LayerOpacity(1), C.Left1);
    // The layer that moves into the gap becomes current: deleting 0 gives 0 and deleting 1 gives
    // 1. Above the deleted top, 2, there is none, so the new top, 1, is taken.
    EXPECT_EQ(Stack.Current(), C.Current);
    EXPECT_TRUE(SamePixels(Stack.WorkImage(C.Current), Stack.Image(C.Current)));
  }
}

TEST_F(LayerMngStructureTest, LastLayerIsNeverDeleted) {
  M.DeleteLayer(0);
  EXPECT_EQ(M.LastIndex(), 0);
  EXPECT_EQ(M.Image(0).Width(), W);
}

// A, B, C marked by colour; A carries two snapshots that must travel with it.
TEST_F(LayerMngStructureTest, MoveLayerCarriesPixelsPropertiesAndUndoRing) {
  struct TCase {
    const char* Name;
    int From, To;
    int Order[3];  // which original layer ends at each index
  };
  for (const TCase& C :
       {TCase{"bottom to top", 0, 2, {1, 2, 0}}, TCase{"top to bottom", 2, 0, {2, 0, 1}}}) {
    SCOPED_TRACE(C.Name);
    TLayerMng Stack(W, H);
    Stack.AddLayer(1);
    Stack.AddLayer(2);
    for (int K = 0; K < 3; ++K) Stack.FillRect(K, 0, 0, 30, 30, Colours[K]);
    // The order gives each undo something to prove: the whole-layer snapshot has only the 30 x 30
    // square, the rectangle snapshot also has the dab at (50, 50), and the dab at (45, 45) comes
    // after both.
    Stack.PushUndo(C.From);
    Stack.FillRect(C.From, 50, 50, 10, 10, 0x00010203);
    Stack.PushUndoRect(C.From, 40, 40, 30, 30);
    Stack.FillRect(C.From, 45, 45, 5, 5, 0x00AABBCC);
    Stack.SetOpacity(C.From, 123);
    const std::uint8_t Mode = Stack.LayerMode(C.From);

    Stack.MoveLayer(C.From, C.To);
    EXPECT_EQ(Stack.Current(), C.To);
    for (int K = 0; K < 3; ++K)
      EXPECT_EQ(Stack.Image(K).GetPixel(0, 0), (Colours[C.Order[K]] | 0xFF000000u)) << K;
    EXPECT_EQ(Stack.LayerMode(C.To), Mode);
    EXPECT_EQ(Stack.LayerOpacity(C.To), 123);
    ASSERT_EQ(Stack.Layer(C.To).UndoCount(), 2);
    for (int K = 0; K < 3; ++K) {
      if (K != C.To) {
        EXPECT_EQ(Stack.Layer(K).UndoCount(), 0) << K;
      }
    }

    int X, Y, RW, RH;
    Stack.Undo(C.To, X, Y, RW, RH);
    EXPECT_EQ(X, 40);
    EXPECT_EQ(RW, 30);
    // The newest snapshot goes back first. It removes the dab at (45, 45) but keeps the one at
    // (50, 50), which it already contained.
    EXPECT_EQ(Stack.Image(C.To).GetPixel(45, 45), BackColourFor(Mode));
    EXPECT_EQ(Stack.Image(C.To).GetPixel(50, 50), 0xFF010203u);
    Stack.Undo(C.To, X, Y, RW, RH);
    // RW equal to the canvas width shows that this was the snapshot of the whole layer; the square
    // alone is left.
    EXPECT_EQ(RW, W);
    EXPECT_TRUE(PixelsAre(Stack.Image(C.To), 0, 0, W, H, [&](int Px, int Py) {
      return Px < 30 && Py < 30 ? Colours[C.From] | 0xFF000000u : BackColourFor(Mode);
    }));
  }
}

// Four layers with undo rings and, written past the manager, tiles that hold nothing but the
// back colour (with a top byte of 0xFF), which a copy of the layer would release.
void Scene(TLayerMng& M) {
  const std::uint8_t Modes[4] = {0, 1, 0, 2};
  for (int K = 1; K < 4; ++K) M.AddLayer(Modes[K]);
  for (int K = 0; K < 4; ++K) {
    // The factors 1 to 4 give each layer its own colour without a carry between bytes: 0x30 times
    // 4 is 0xC0.
    M.FillRect(K, 5 * K, 3 * K, 50, 60, 0x00102030u * static_cast<std::uint32_t>(K + 1));
    M.PushUndoRect(K, 10, 10, 70, 20 + K);
    M.FillRect(K, 0, 0, 8, 8, 0x00FF00FF);
    M.SetOpacity(K, static_cast<std::uint8_t>(40 * K + 3));
    M.Image(K).FillRect(64, 64, 64, 64, M.Layer(K).BackColour() | 0xFF000000u);
  }
  M.PushUndo(2);
  M.SetVisible(1, false);
}

// Shifting layer objects must leave what copying each layer into its new place leaves.
TEST_F(LayerMngStructureTest, DeleteLayerLeavesWhatCopyingTheLayersDownLeaves) {
  for (int Index = 0; Index < 4; ++Index) {
    SCOPED_TRACE(Index);
    TLayerMng Moved(W, H), Copied(W, H);
    Scene(Moved);
    Scene(Copied);
    Moved.DeleteLayer(Index);
    // Goes upwards so that each layer is read before it is overwritten. Deleting layer 1 copies 2
    // to 1 and 3 to 2, then drops the top one, which has become a duplicate.
    for (int I = Index; I < 3; ++I) Copied.CopyLayer(I + 1, I);
    Copied.DeleteLayer(3);
    ASSERT_EQ(Moved.LastIndex(), 2);
    EXPECT_EQ(Moved.Current(), Index == 3 ? 2 : Index);
    for (int K = 0; K < 3; ++K) EXPECT_TRUE(SameLayer(Moved.Layer(K), Copied.Layer(K))) << K;
  }
}

TEST_F(LayerMngStructureTest, MoveLayerLeavesWhatSavingShiftingAndRestoringLeaves) {
  for (const auto& [From, To] : {std::pair{0, 3}, std::pair{3, 1}, std::pair{1, 2}}) {
    SCOPED_TRACE(testing::Message() << From << " to " << To);
    TLayerMng Moved(W, H), Copied(W, H);
    Scene(Moved);
    Scene(Copied);
    Moved.MoveLayer(From, To);
    TLayer Saved(Copied.LayerMode(From));
    Saved.SetSize(W, H);
    Saved.Assign(Copied.Layer(From));
    // The shift starts at the gap that From leaves, or a copy would overwrite a layer not yet
    // moved. From 3 to 1 it copies 2 to 3 and 1 to 2, then Saved goes into 1.
    if (To < From)
      for (int I = From; I > To; --I) Copied.CopyLayer(I - 1, I);
    else
      for (int I = From; I < To; ++I) Copied.CopyLayer(I + 1, I);
    Copied.Layer(To).Assign(Saved);
    for (int K = 0; K < 4; ++K) EXPECT_TRUE(SameLayer(Moved.Layer(K), Copied.Layer(K))) << K;
  }
}

TEST_F(LayerMngStructureTest, MergeVisibleOfTwoHalfOpaqueMultiplyLayers) {
  const std::uint8_t Modes[3] = {0, 0, 0};
  Stack(M, Modes);
  M.FillRect(1, 10, 5, 10, 10, 0x00000000);  // s = 0 at 128: 127
  M.SetVisible(0, false);
  M.SetOpacity(1, 128);
  M.SetOpacity(2, 128);
  TLayerMng Before(W, H);
  Stack(Before, Modes);

  ASSERT_TRUE(M.MergeVisible());
  // Layer 0 is hidden and stays as it was; the result of layers 1 and 2 takes the place of the
  // lower one, index 1, at full opacity and visible.
  EXPECT_EQ(M.LastIndex(), 1);
  EXPECT_EQ(M.Current(), 0);
  EXPECT_EQ(M.LayerOpacity(1), 255);
  EXPECT_TRUE(M.LayerVisible(1));
  EXPECT_EQ(M.LayerMode(1), 0);
  EXPECT_FALSE(M.LayerVisible(0));
  EXPECT_TRUE(SamePixels(M.Image(0), Before.Image(0)));
  auto Layer1 = [](int X, int Y) {
    if (X >= 10 && X < 20 && Y >= 5 && Y < 15) return 0xFF000000u;
    return InStackRect(1, X, Y) ? Colours[1] | 0xFF000000u : 0x00FFFFFFu;
  };
  auto Layer2 = [](int X, int Y) {
    return InStackRect(2, X, Y) ? Colours[2] | 0xFF000000u : 0x00FFFFFFu;
  };
  EXPECT_TRUE(PixelsAre(
      M.Image(1), 0, 0, W, H,
      [&](int X, int Y) {
        return ReferenceBlend(0, ReferenceBlend(0, 0xFFFFFFFF, Layer1(X, Y), 128), Layer2(X, Y),
                              128);
      },
      RgbBits));
  // Worked out without ReferenceBlend: black at opacity 128 leaves 255 - 128 = 127, or 0x7F, of
  // the white start, and layer 2 is white at this pixel.
  EXPECT_EQ(M.Image(1).GetPixel(12, 7) & RgbBits, 0x007F7F7Fu);
}

TEST_F(LayerMngStructureTest, MergeVisibleAppliesTheSharedModeToEveryVisibleLayer) {
  struct TCase {
    const char* Name;
    std::uint8_t Mode;
  };
  for (const TCase& C : {TCase{"multiply", 0}, TCase{"add", 1}, TCase{"subtract", 2}}) {
    SCOPED_TRACE(C.Name);
    TLayerMng Stack(W, H);
    const std::uint8_t Modes[3] = {C.Mode, C.Mode, C.Mode};
    LayerMngTest::Stack(Stack, Modes);
    // Opacities 200, 255 and 77 differ, so a merge that paired one with the wrong layer would
    // show.
    Stack.SetOpacity(0, 200);
    Stack.SetOpacity(2, 77);
    ASSERT_TRUE(Stack.MergeVisible());
    EXPECT_EQ(Stack.LastIndex(), 0);
    EXPECT_EQ(Stack.LayerOpacity(0), 255);
    EXPECT_EQ(Stack.LayerMode(0), C.Mode);
    const std::uint32_t Back = BackColourFor(C.Mode);
    auto Pixel = [&](int K, int X, int Y) { return InStackRect(K, X, Y) ? Colours[K] : Back; };
    EXPECT_TRUE(PixelsAre(
        Stack.Image(0), 0, 0, W, H,
        [&](int X, int Y) {
          // Each merge starts again from the neutral colour: the first merged pair is
          // applied once more, at full opacity, in the second round.
          const std::uint32_t Neutral = Back | 0xFF000000u;
          const std::uint32_t First = ReferenceBlend(
              C.Mode, ReferenceBlend(C.Mode, Neutral, Pixel(0, X, Y), 200), Pixel(1, X, Y), 255);
          return ReferenceBlend(C.Mode, ReferenceBlend(C.Mode, Neutral, First, 255),
                                Pixel(2, X, Y), 77);
        },
        RgbBits));
  }
}

TEST_F(LayerMngStructureTest, MergeVisibleRefusesOneLayerOrMixedModes) {
  const std::uint8_t Mixed[3] = {0, 1, 0};
  Stack(M, Mixed);
  EXPECT_FALSE(M.MergeVisible());
  EXPECT_EQ(M.LastIndex(), 2);
  // Now the modes no longer matter: a single visible layer has nothing to merge with.
  M.SetVisible(1, false);
  M.SetVisible(2, false);
  EXPECT_FALSE(M.MergeVisible());
  EXPECT_EQ(M.LastIndex(), 2);
}

// Modes without a blend rule: each merge leaves the neutral black, so the merged layer
// holds nothing but its back colour.
TEST_F(LayerMngStructureTest, MergeVisibleOfModesWithoutRuleGivesBlack) {
  const std::uint8_t Modes[3] = {3, 3, 3};
  Stack(M, Modes);
  M.SetVisible(1, false);
  // Layers 0 and 2 merge into index 0, and the hidden layer 1 between them keeps index 1 and its
  // pixels.
  ASSERT_TRUE(M.MergeVisible());
  EXPECT_EQ(M.LastIndex(), 1);
  EXPECT_EQ(M.LayerMode(0), 3);
  EXPECT_TRUE(AllPixelsAre(M.Image(0), 0x00000000));
  EXPECT_EQ(M.Image(0).TileCount(), 0);
  EXPECT_FALSE(M.LayerVisible(1));
  EXPECT_EQ(M.Image(1).GetPixel(10, 5), Colours[1] | 0xFF000000u);
}

TEST_F(LayerMngStructureTest, MergeDownAppliesTheUpperLayerByItsOwnMode) {
  struct TCase {
    const char* Name;
    std::uint8_t LowerMode, UpperMode, Opacity;
  };
  for (const TCase& C : {TCase{"add onto multiply", 0, 1, 255}, TCase{"multiply at 128", 1, 0, 128},
                         TCase{"subtract at 77", 0, 2, 77}, TCase{"no rule", 0, 3, 255}}) {
    SCOPED_TRACE(C.Name);
    TLayerMng Stack(W, H);
    const std::uint8_t Modes[3] = {C.LowerMode, C.UpperMode, 1};
    LayerMngTest::Stack(Stack, Modes);
    // The lower layer's opacity 99 and hidden state must survive the merge and must not enter into
    // it: D below is its plain colour, blended with the upper layer's mode and opacity only.
    Stack.SetOpacity(0, 99);
    Stack.SetVisible(0, false);
    Stack.SetOpacity(1, C.Opacity);
    Stack.SetVisible(1, false);  // plays no part
    ASSERT_TRUE(Stack.MergeDown(1));
    EXPECT_EQ(Stack.LastIndex(), 1);
    EXPECT_EQ(Stack.Current(), 0);
    EXPECT_EQ(Stack.LayerMode(0), C.LowerMode);
    EXPECT_EQ(Stack.LayerOpacity(0), 99);
    EXPECT_FALSE(Stack.LayerVisible(0));
    EXPECT_EQ(Stack.LayerMode(1), 1);  // the former top layer moved down
    EXPECT_EQ(Stack.Image(1).GetPixel(20, 10), Colours[2] | 0xFF000000u);
    const std::uint32_t LowerBack = BackColourFor(C.LowerMode);
    const std::uint32_t UpperBack = BackColourFor(C.UpperMode);
    EXPECT_TRUE(PixelsAre(
        Stack.Image(0), 0, 0, W, H,
        [&](int X, int Y) {
          const std::uint32_t D = InStackRect(0, X, Y) ? Colours[0] : LowerBack;
          const std::uint32_t S = InStackRect(1, X, Y) ? Colours[1] : UpperBack;
          return ReferenceBlend(C.UpperMode, D, S, C.Opacity);
        },
        RgbBits));
  }
}

TEST_F(LayerMngStructureTest, MergeDownOfBottomOrMissingLayerIsRefused) {
  M.AddLayer(1);
  // Layer 0 has none below it, and 2 is past the last index, 1.
  EXPECT_FALSE(M.MergeDown(0));
  EXPECT_FALSE(M.MergeDown(2));
  EXPECT_EQ(M.LastIndex(), 1);
  EXPECT_TRUE(M.MergeDown(1));
  EXPECT_EQ(M.LastIndex(), 0);
}

// A visible layer is hidden among all others shown; a hidden one is shown alone.
TEST_F(LayerMngStructureTest, ToggleSoloHidesAVisibleLayerOrShowsAHiddenOneAlone) {
  M.AddLayer(0);
  M.AddLayer(0);
  // Hidden at the start, so the first toggle has to show layer 0 as well as hide layer 1.
  M.SetVisible(0, false);
  M.ToggleSolo(1);
  EXPECT_TRUE(M.LayerVisible(0));
  EXPECT_FALSE(M.LayerVisible(1));
  EXPECT_TRUE(M.LayerVisible(2));
  M.ToggleSolo(1);
  // Toggled again while hidden, layer 1 is shown alone, so the second call does not restore the
  // visibilities from before the first.
  EXPECT_FALSE(M.LayerVisible(0));
  EXPECT_TRUE(M.LayerVisible(1));
  EXPECT_FALSE(M.LayerVisible(2));
}

}  // namespace
