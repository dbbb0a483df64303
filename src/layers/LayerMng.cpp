/*
 * Answers queries about the layer stack, composites its visible layers and keeps the work buffers
 * in step with the current layer. Entries 0 to FLastIndex hold the layers. The work buffers hold a
 * copy, so a layer that is changed directly still shows its old pixels there until the copy is
 * refreshed or reloaded. Select loads a copy only when no slot holds that layer yet, while Reload
 * forgets the old one first and so asks for a new load.
 */
#include "LayerMng.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace {

// One edge of the tile area: pixels 0 .. (Size div 64 + 1) * 64 - 1.
std::int64_t TileAreaEnd(int Size) {
  // A size of 100 gives 128, and an exact multiple still gets one more tile: 128 gives 192. Worked
  // out in 64 bits because the result can exceed an int for very large sizes.
  return (std::int64_t{std::max(Size, 0)} / TileSize + 1) * TileSize;
}

}  // namespace

void ClipToTileArea(const TBlock& Image, int& X, int& Y, int& W, int& H) {
  const std::int64_t Left = std::max(X, 0);
  const std::int64_t Top = std::max(Y, 0);
  // For a layer 100 wide, X = -10 with W = 50 ends at 40 and becomes X = 0, W = 40; X = 120 with W
  // = 50 is cut at 128 and becomes W = 8. The 64-bit sum keeps a large X + W from overflowing.
  const std::int64_t Right = std::min<std::int64_t>(std::int64_t{X} + std::max(W, 0),
                                                    TileAreaEnd(Image.Width()));
  const std::int64_t Bottom = std::min<std::int64_t>(std::int64_t{Y} + std::max(H, 0),
                                                     TileAreaEnd(Image.Height()));
  if (Right <= Left || Bottom <= Top) {
    X = Y = W = H = 0;
    return;
  }
  X = static_cast<int>(Left);
  Y = static_cast<int>(Top);
  W = static_cast<int>(Right - Left);
  H = static_cast<int>(Bottom - Top);
}

TBlendRule BlendRuleOf(std::uint8_t Mode) {
  switch (Mode) {
    case ModeMultiply: return TBlendRule::Multiply;
    case ModeAdd: return TBlendRule::Add;
    case ModeSubtract: return TBlendRule::Subtract;
    default: return TBlendRule::None;
  }
}

TLayerMng::TLayerMng(int Width, int Height) : FWidth(Width), FHeight(Height) {
  // FLastIndex starts at 0, so index 0 already counts as valid; the layer has to exist before
  // Select reads its image.
  FLayers[0] = NewLayer(ModeMultiply);
  FLayers[0]->Clear();
  Select(0);
}

std::unique_ptr<TLayer> TLayerMng::NewLayer(std::uint8_t Mode) const {
  auto Layer = std::make_unique<TLayer>(Mode);
  Layer->SetSize(FWidth, FHeight);
  return Layer;
}

// An index outside the stack reads as a Multiply layer here, and below as opacity 0 and hidden.
std::uint8_t TLayerMng::LayerMode(int Index) const {
  return ValidIndex(Index) ? FLayers[Index]->Mode() : ModeMultiply;
}

std::uint8_t TLayerMng::LayerOpacity(int Index) const {
  return ValidIndex(Index) ? FLayers[Index]->Opacity() : 0;
}

bool TLayerMng::LayerVisible(int Index) const {
  return ValidIndex(Index) && FLayers[Index]->Visible();
}

int TLayerMng::VisibleCount() const {
  int Count = 0;
  for (int I = 0; I <= FLastIndex; ++I) Count += FLayers[I]->Visible() ? 1 : 0;
  return Count;
}

void TLayerMng::CompositeRect(TTC& Dst, int X, int Y, int W, int H, int WorkLayer) const {
  Composite(Dst, X, Y, W, H, WorkLayer, std::nullopt);
}

void TLayerMng::CompositeOnPaper(TTC& Dst, int X, int Y, int W, int H, int WorkLayer) const {
  Composite(Dst, X, Y, W, H, WorkLayer, Opaque(FPaperColour));
}

void TLayerMng::CompositeOverUnder(TTC& Dst, int X, int Y, int W, int H, int WorkLayer,
                                   TBaseSquares& Under) const {
  Composite(Dst, X, Y, W, H, WorkLayer, Opaque(FPaperColour), &Under);
}

// Collects the visible layers, bottom first, into one list and hands it to the block compositor.
// Paper is empty when the layers go straight onto what Dst already holds.
void TLayerMng::Composite(TTC& Dst, int X, int Y, int W, int H, int WorkLayer,
                          std::optional<std::uint32_t> Paper, TBaseSquares* Under) const {
  if (W <= 0 || H <= 0) return;
  std::array<TBlendLayer, MaxLayers> Layers{};
  std::size_t Count = 0, CountUnder = 0;
  for (int I = 0; I <= FLastIndex; ++I) {
    const TLayer& L = *FLayers[I];
    if (!L.Visible()) continue;
    const TBlock& Source = I == WorkLayer ? WorkImage(I) : L.Image();
    Layers[Count++] = {&Source, BlendRuleOf(L.Mode()), L.Opacity(), I == WorkLayer};
    // Ends up as the number of listed layers below WorkLayer. With layers 0 to 3, layer 1 hidden
    // and WorkLayer 2, the list is 0, 2, 3 and CountUnder is 1; with WorkLayer -1 it stays 0.
    if (I < WorkLayer) CountUnder = Count;
  }
  const std::span<const TBlendLayer> Stack = std::span(Layers).first(Count);
  const TCompositeOrder Order = ActiveCompositeOrder();
  // The cached squares include the paper, so they serve only a composite over paper that goes by
  // squares; otherwise Under is left unused.
  if (Under && Paper && Order == TCompositeOrder::BySquares)
    CompositeOverBase(Dst, X, Y, W, H, *Paper, Stack, CountUnder, *Under);
  else
    CompositeLayersTo(Dst, X, Y, W, H, Paper, Stack, Order);
}

// Records the size for layers made later and for MergeVisible; the existing layers keep their own
// size.
void TLayerMng::SetCanvasSize(int Width, int Height) {
  FWidth = Width;
  FHeight = Height;
}

void TLayerMng::Reload(int Index) {
  if (!ValidIndex(Index)) return;
  // Without this, Acquire would find the layer in its slot and keep the outdated copy.
  FFlowImage.Reset();
  // Released before Select takes the copy, so that the copy starts without those tiles too.
  Image(Index).ReleaseUniformTiles();
  Select(Index);
}

void TLayerMng::Select(int Index) {
  if (!ValidIndex(Index)) return;
  FFlowImage.Acquire(Index, Image(Index));
  FCurrent = Index;
}

void TLayerMng::SetVisible(int Index, bool Visible) {
  if (ValidIndex(Index)) FLayers[Index]->SetVisible(Visible);
}

void TLayerMng::SetOpacity(int Index, std::uint8_t Opacity) {
  if (ValidIndex(Index)) FLayers[Index]->SetOpacity(Opacity);
}

void TLayerMng::SetMode(int Index, std::uint8_t Mode) {
  // An unchanged mode returns early and spares the layer the allocation of all its tiles.
  if (!ValidIndex(Index) || FLayers[Index]->Mode() == Mode) return;
  FLayers[Index]->SetMode(Mode);
  if (Index != FCurrent) return;
  FFlowImage.Refresh(Index, Image(Index));
  AfterChange(Index);
}

void TLayerMng::ToggleSolo(int Index) {
  if (!ValidIndex(Index)) return;
  const bool Solo = FLayers[Index]->Visible();
  for (int I = 0; I <= FLastIndex; ++I) FLayers[I]->SetVisible(Solo);
  FLayers[Index]->SetVisible(!Solo);
}

void TLayerMng::AfterChange(int Index) {
  WorkImage(Index).ReleaseUniformTiles();
  Image(Index).ReleaseUniformTiles();
}

void TLayerMng::PushUndo(int Index) {
  if (ValidIndex(Index)) FLayers[Index]->PushUndo();
}

void TLayerMng::PushUndoRect(int Index, int X, int Y, int W, int H) {
  // The whole rectangle, also where it lies beyond the canvas: the canvas may grow over it
  // before the undo.
  if (ValidIndex(Index)) FLayers[Index]->PushUndoRect(X, Y, std::max(W, 0), std::max(H, 0));
}

bool TLayerMng::CanUndo(int Index) const {
  return ValidIndex(Index) && FLayers[Index]->UndoCount() >= 1;
}

void TLayerMng::Undo(int Index, int& X, int& Y, int& W, int& H) {
  // Cleared first, so that a refused undo reports an empty rectangle.
  X = Y = W = H = 0;
  if (!CanUndo(Index)) return;
  // PopUndo writes the snapshot into the layer and the work image alike, so the slot should hold
  // this layer by then. A copy loaded here still has the pixels from before the undo; the restored
  // rectangle then replaces them.
  FFlowImage.Acquire(Index, Image(Index));
  FLayers[Index]->PopUndo(WorkImage(Index), X, Y, W, H);
}

void TLayerMng::ClearUndo(int Index) {
  if (ValidIndex(Index)) FLayers[Index]->ClearUndo();
}

void TLayerMng::ClearAllUndo() {
  for (int I = 0; I <= FLastIndex; ++I) FLayers[I]->ClearUndo();
}
