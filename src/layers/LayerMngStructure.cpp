/*
 * Adds, copies, reorders, deletes and merges layers by moving their owning pointers within the
 * array. Work copies are keyed by index, and an index may name another layer after such a change.
 * The operations that add, move, delete or merge therefore reset the work buffers and then select
 * the layer that becomes current; CopyLayer leaves that to its caller.
 */
#include "LayerMng.h"

#include <algorithm>

void TLayerMng::CopyLayer(int From, int To) {
  if (!ValidIndex(From) || !ValidIndex(To)) return;
  FLayers[To]->Assign(*FLayers[From]);
  Image(To).ReleaseUniformTiles();
}

void TLayerMng::AddLayer(std::uint8_t Mode) {
  if (FLastIndex >= MaxLayers - 1) return;
  // Raised first, since Select accepts only indices up to FLastIndex.
  ++FLastIndex;
  FLayers[FLastIndex] = NewLayer(Mode);
  FLayers[FLastIndex]->Clear();
  FFlowImage.Reset();
  Select(FLastIndex);
}

void TLayerMng::DuplicateLayer(int Index) {
  if (!ValidIndex(Index) || FLastIndex >= MaxLayers - 1) return;
  ++FLastIndex;
  FLayers[FLastIndex] = NewLayer(FLayers[FCurrent]->Mode());
  CopyLayer(FCurrent, FLastIndex);
  FFlowImage.Reset();
  Select(FLastIndex);
}

// With layers A B C D, moving 1 to 3 gives A C D B, and moving 3 to 1 gives A D B C. Only pointers
// move, so references to the layers stay valid. Equal indices change nothing in the order.
void TLayerMng::MoveEntry(int From, int To) {
  if (From < To)
    std::rotate(&FLayers[From], &FLayers[From + 1], &FLayers[To + 1]);
  else
    std::rotate(&FLayers[To], &FLayers[From], &FLayers[From + 1]);
  for (int I = std::min(From, To); I <= std::max(From, To); ++I) Image(I).ReleaseUniformTiles();
}

void TLayerMng::DeleteLayer(int Index) {
  if (FLastIndex == 0 || !ValidIndex(Index)) return;
  MoveEntry(Index, FLastIndex);  // the layers above move down, the deleted one goes on top
  FFlowImage.Reset();
  // Deleting 1 of four layers selects index 1, now the layer that was above; deleting the top one,
  // 3, selects 2.
  Select(Index == FLastIndex ? FLastIndex - 1 : Index);
  FLayers[FLastIndex].reset();
  --FLastIndex;
}

void TLayerMng::MoveLayer(int From, int To) {
  if (From == To || !ValidIndex(From) || !ValidIndex(To)) return;
  MoveEntry(From, To);
  FFlowImage.Reset();
  Select(To);
}

// Folds the visible layers into the lowest one, pair by pair, and leaves hidden layers in the
// stack. Refuses when fewer than two are visible or their modes differ.
bool TLayerMng::MergeVisible() {
  int Lowest = -1;
  bool SameMode = true;
  for (int I = 0; I <= FLastIndex; ++I) {
    if (!FLayers[I]->Visible()) continue;
    if (Lowest < 0)
      Lowest = I;
    else if (FLayers[I]->Mode() != FLayers[Lowest]->Mode())
      SameMode = false;
  }
  if (VisibleCount() < 2 || !SameMode) return false;

  TLayer& Merged = *FLayers[Lowest];
  const std::uint8_t Mode = Merged.Mode();
  while (VisibleCount() >= 2) {
    // Two layers are still visible and none lies below Lowest, so this search ends within the
    // stack.
    int Upper = Lowest + 1;
    while (!FLayers[Upper]->Visible()) ++Upper;
    // Each merge starts from the colour the mode leaves unchanged; for a mode without a
    // blend rule that is black and nothing is applied to it.
    const TBlendLayer Both[] = {
        {&Merged.Image(), BlendRuleOf(Mode), Merged.Opacity()},
        {&FLayers[Upper]->Image(), BlendRuleOf(Mode), FLayers[Upper]->Opacity()}};
    Merged.Image().LoadComposite(FWidth, FHeight, Opaque(BackColourFor(Mode)), nullptr, Both);
    // The opacity is now part of the pixels; keeping it would apply it again in the next round.
    Merged.SetOpacity(255);
    // Upper lies above Lowest, so the merged layer keeps its index.
    DeleteLayer(Upper);
  }
  for (int I = 0; I <= FLastIndex; ++I) Image(I).ReleaseUniformTiles();
  FFlowImage.Reset();
  Select(0);
  return true;
}

bool TLayerMng::MergeDown(int Index) {
  if (Index < 1 || Index > FLastIndex) return false;
  const int Below = Index - 1;
  const TLayer& Upper = *FLayers[Index];
  TBlockImage& Target = Image(Below);
  // The lower layer over its own back colour, the upper one applied by its own rule.
  const TBlendLayer Applied[] = {{&Upper.Image(), BlendRuleOf(Upper.Mode()), Upper.Opacity()}};
  Target.LoadComposite(Upper.Image().Width(), Upper.Image().Height(), Target.DefaultColour(),
                       &Target, Applied);
  Target.ReleaseUniformTiles();
  // Upper refers to the layer destroyed here and must not be used afterwards.
  DeleteLayer(Index);
  FFlowImage.Reset();
  // DeleteLayer may have selected the layer that moved down to Index; the merged one is to be
  // current.
  Select(Below);
  return true;
}
