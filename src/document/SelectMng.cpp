/*
 * Keeps selection masks in a fixed array of slots, where a slot takes polygons only once MakeSlot
 * has given it a mask. SetPolygon rasterises into a temporary channel, copies that to the slot's
 * mask and rebuilds the outline from the mask. ClearSlot empties the slot for the next polygon.
 */
#include "SelectMng.h"

#include <vector>

TSelectMng::TSelectMng(int Width, int Height) : FWidth(Width), FHeight(Height) {
  for (TSlot& Slot : FSlots) Slot.Ants = std::make_unique<TAnts>();
  MakeSlot(0);
}

void TSelectMng::MakeSlot(int Index) {
  if (!ValidSlot(Index)) return;
  TSlot& Slot = FSlots[Index];
  Slot.Mask = std::make_unique<TBlockChannel>();
  Slot.Mask->SetSize(FWidth, FHeight);  // no tiles: reads 0 everywhere
  Slot.Ants = std::make_unique<TAnts>();
  Slot.Empty = true;
}

void TSelectMng::Resize(int Width, int Height) {
  FWidth = Width;
  FHeight = Height;
  for (int I = 0; I <= FCurrent; ++I)
    if (FSlots[I].Mask) FSlots[I].Mask->SetSize(Width, Height);
  MakeSlot(FCurrent);
}

void TSelectMng::SetPolygon(int Index, const TPoint* Points, int Count) {
  if (!ValidSlot(Index) || !FSlots[Index].Mask) return;
  TSlot& Slot = FSlots[Index];
  TBlockChannel Polygon;
  Polygon.SetSize(FWidth, FHeight);
  // With no points the polygon channel stays all 0, yet the slot still ends up not Empty.
  if (Count >= 1) {
    // The rasteriser closes the outline in place and drops repeated points, so it gets
    // its own copy with room for the closing point.
    std::vector<TPoint> Outline(Points, Points + Count);
    Outline.emplace_back();
    Polygon.FillPolygon(Outline.data(), Count);
  }
  if (Slot.Empty) Slot.Mask->FreeTiles();
  Polygon.CopyChannelTo(*Slot.Mask, 0, 0);
  Slot.Ants->Rebuild(*Slot.Mask);
  Slot.Empty = false;
}

SelectionSlot TSelectMng::GetCurrent() const {
  const TSlot& Slot = FSlots[FCurrent];
  return {Slot.Mask.get(), Slot.Ants.get(), Slot.Empty};
}

void TSelectMng::ClearSlot(int Index) {
  if (!ValidSlot(Index)) return;
  TSlot& Slot = FSlots[Index];
  Slot.Empty = true;
  // Only the tiles go; the mask object stays, so SetPolygon can fill the slot again without
  // MakeSlot.
  if (Slot.Mask) Slot.Mask->FreeTiles();
}

bool TSelectMng::IsEmpty(int Index) const { return !ValidSlot(Index) || FSlots[Index].Empty; }
