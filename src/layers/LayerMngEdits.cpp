/*
 * Carries out the content edits of the layer stack. An edit of one layer runs inside EditLayer,
 * which checks the index, applies the change to the layer and then brings its work copy up to
 * date. The edits of all visible layers skip that frame, change the layers directly and reload the
 * work buffers once at the end. None of them takes an undo snapshot, so the caller pushes one
 * beforehand.
 */
#include "LayerMng.h"

// Defined in this source file, so it can be instantiated only here.
template <class TChange>
void TLayerMng::EditLayer(int Index, TChange&& Change) {
  if (!ValidIndex(Index)) return;
  // Refresh below does nothing unless a slot holds this layer, so the copy is loaded before the
  // change.
  FFlowImage.Acquire(Index, Image(Index));
  Change(*FLayers[Index]);
  FFlowImage.Refresh(Index, Image(Index));
  // Comes last, so that it sees the changed pixels in both the layer and its copy.
  AfterChange(Index);
}

void TLayerMng::Clear(int Index) {
  EditLayer(Index, [](TLayer& L) { L.Clear(); });
}

void TLayerMng::Fill(int Index, const SelectionSlot& Selection, std::uint32_t Colour) {
  EditLayer(Index, [&](TLayer& L) { L.FillSelection(Selection, Colour); });
}

void TLayerMng::FillRect(int Index, int X, int Y, int W, int H, std::uint32_t Colour) {
  EditLayer(Index, [&](TLayer& L) {
    // Alters this method's own parameters, not the caller's values. A rectangle wholly outside
    // becomes 0, 0, 0, 0.
    ClipToTileArea(L.Image(), X, Y, W, H);
    L.FillRect(X, Y, W, H, Colour);
  });
}

void TLayerMng::ClearRect(int Index, int X, int Y, int W, int H) {
  EditLayer(Index, [&](TLayer& L) {
    ClipToTileArea(L.Image(), X, Y, W, H);
    L.ClearRect(X, Y, W, H);
  });
}

void TLayerMng::Offset(int Index, int DX, int DY) {
  EditLayer(Index, [&](TLayer& L) { L.Offset(DX, DY); });
}

void TLayerMng::FlipVertical(int Index) {
  EditLayer(Index, [](TLayer& L) { L.FlipVertical(); });
}

void TLayerMng::FlipHorizontal(int Index) {
  EditLayer(Index, [](TLayer& L) { L.FlipHorizontal(); });
}

void TLayerMng::Invert(int Index) {
  EditLayer(Index, [](TLayer& L) { L.Invert(); });
}

void TLayerMng::Rotate180(int Index) {
  EditLayer(Index, [](TLayer& L) { L.Rotate180(); });
}

void TLayerMng::PolygonFill(int Index, TSelectMng& SelectMng, const TPoint* Points, int Count,
                            std::uint32_t Colour) {
  // The polygon has to be in the slot before GetCurrent reads it.
  SelectMng.SetPolygon(SelectMng.Current(), Points, Count);
  const SelectionSlot Selection = SelectMng.GetCurrent();
  Fill(Index, Selection, Colour);
  SelectMng.ClearSlot(0);
}

void TLayerMng::ErasePolygon(int Index, TSelectMng& SelectMng, const TPoint* Points, int Count) {
  // The index is tested here as well because Image(Index) is evaluated before EditLayer can reject
  // it.
  if (ValidIndex(Index)) PolygonFill(Index, SelectMng, Points, Count, Image(Index).DefaultColour());
}

void TLayerMng::FillPolygon(int Index, TSelectMng& SelectMng, const TPoint* Points, int Count,
                            std::uint32_t Colour) {
  if (ValidIndex(Index)) PolygonFill(Index, SelectMng, Points, Count, Colour);
}

void TLayerMng::EditVisible(void (TLayer::*Transform)()) {
  for (int I = 0; I <= FLastIndex; ++I)
    if (FLayers[I]->Visible()) (FLayers[I].get()->*Transform)();
  // The transforms bypassed the work copy, which is now out of date.
  Reload(FCurrent);
}

void TLayerMng::FlipVerticalAll() { EditVisible(&TLayer::FlipVertical); }
void TLayerMng::FlipHorizontalAll() { EditVisible(&TLayer::FlipHorizontal); }
void TLayerMng::InvertAll() { EditVisible(&TLayer::Invert); }
void TLayerMng::Rotate180All() { EditVisible(&TLayer::Rotate180); }
