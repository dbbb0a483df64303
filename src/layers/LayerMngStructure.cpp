#include "LayerMng.h"

void TLayerMng::CopyLayer(int From, int To) {
  if (!ValidIndex(From) || !ValidIndex(To)) return;
  FLayers[To]->Assign(*FLayers[From]);
  Image(To).ReleaseUniformTiles();
}

void TLayerMng::AddLayer(std::uint8_t Mode) {
  if (FLastIndex >= MaxLayers - 1) return;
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

void TLayerMng::DeleteLayer(int Index) {
  if (FLastIndex == 0 || !ValidIndex(Index)) return;
  if (Index == FLastIndex) {
    FFlowImage.Reset();
    Select(FLastIndex - 1);
  } else {
    for (int I = Index; I < FLastIndex; ++I) CopyLayer(I + 1, I);
    FFlowImage.Reset();
    Select(Index);
  }
  FLayers[FLastIndex].reset();
  --FLastIndex;
}

void TLayerMng::MoveLayer(int From, int To) {
  if (From == To || !ValidIndex(From) || !ValidIndex(To)) return;
  // A complete copy of the moving layer, undo ring included, rides over the shift.
  const std::unique_ptr<TLayer> Moving = NewLayer(FLayers[From]->Mode());
  Moving->Assign(*FLayers[From]);
  if (To < From) {
    for (int I = From; I > To; --I) CopyLayer(I - 1, I);
  } else {
    for (int I = From; I < To; ++I) CopyLayer(I + 1, I);
  }
  FLayers[To]->Assign(*Moving);
  FFlowImage.Reset();
  Select(To);
}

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
  TTC Scratch;
  Scratch.SetSize(FWidth, FHeight);
  while (VisibleCount() >= 2) {
    int Upper = Lowest + 1;
    while (!FLayers[Upper]->Visible()) ++Upper;
    // Each merge starts from the colour the mode leaves unchanged; for a mode without a
    // blend rule that is black and nothing is applied to it.
    Scratch.Fill(BackColourFor(Mode) | 0xFF000000u);
    for (const TLayer* L : {&Merged, FLayers[Upper].get()})
      BlendLayerRect(L->Image(), Mode, L->Opacity(), Scratch, 0, 0, L->Image().Width(),
                     L->Image().Height(), 0, 0);
    Merged.Image().LoadFrom(Scratch);
    Merged.SetOpacity(255);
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
  TTC Scratch;
  Scratch.SetSize(Upper.Image().Width(), Upper.Image().Height());
  Scratch.Fill(Target.DefaultColour());
  Target.CopyTo(Scratch, 0, 0);
  BlendLayerRect(Upper.Image(), Upper.Mode(), Upper.Opacity(), Scratch, 0, 0,
                 Upper.Image().Width(), Upper.Image().Height(), 0, 0);
  Target.LoadFrom(Scratch);
  Target.ReleaseUniformTiles();
  for (int I = Index; I < FLastIndex; ++I) CopyLayer(I + 1, I);
  DeleteLayer(FLastIndex);
  FFlowImage.Reset();
  Select(Below);
  return true;
}
