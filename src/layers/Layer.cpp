/*
 * Changes the pixels of one canvas layer and keeps a ring of snapshots from which they can be
 * restored. Area without tiles shows the back colour of the blend mode, so the whole-image edits
 * end by releasing tiles that have become uniform. The edits take no snapshot themselves: PushUndo
 * or PushUndoRect has to run before them if they are to be undone.
 */
#include "Layer.h"

#include <algorithm>

namespace {

// A snapshot slot that is not in use costs almost nothing.
constexpr int IdleUndoSize = 4;

}  // namespace

TLayer::TLayer(std::uint8_t Mode) : FMode(Mode) {
  FImage.SetDefaultColour(BackColour());
  for (TBlockImage& Slot : FUndoImages) Slot.SetDefaultColour(BackColour());
  ClearUndo();
}

void TLayer::SetMode(std::uint8_t Value) {
  FImage.AllocateAll();  // the old implicit colour becomes explicit pixels
  // BackColour() reads FMode, so the mode has to change before the default colour is set from it.
  FMode = Value;
  FImage.SetDefaultColour(BackColour());
  FImage.ReleaseUniformTiles();
}

void TLayer::SetSize(int Width, int Height) {
  FImage.SetSize(Width, Height);
  ClearUndo();
}

void TLayer::ClearUndo() {
  for (TBlockImage& Slot : FUndoImages) Slot.SetSize(IdleUndoSize, IdleUndoSize);
  FUndoCount = 0;
  FUndoTop = 0;
}

void TLayer::PushUndo() { PushUndoRect(0, 0, FImage.Width(), FImage.Height()); }

void TLayer::PushUndoRect(int X, int Y, int W, int H) {
  // From an empty ring the first snapshot goes to slot 1 and the eighth to slot 0; the ninth
  // overwrites slot 1 while the count stays at 8.
  FUndoCount = std::min(FUndoCount + 1, UndoSlots);
  FUndoTop = (FUndoTop + 1) % UndoSlots;  // a full ring overwrites its oldest snapshot
  TBlockImage& Slot = FUndoImages[FUndoTop];
  Slot.SetSize(W, H);
  // The slot may last have been used under another mode.
  Slot.SetDefaultColour(BackColour());
  FUndoOrigins[FUndoTop] = {X, Y};
  // Equal default colours: only the tiles that exist are copied.
  FImage.CopyRectToBlock(Slot, X, Y, W, H, 0, 0);
}

void TLayer::PopUndo(TBlockImage& Work, int& X, int& Y, int& W, int& H) {
  --FUndoCount;
  const int S = FUndoTop;
  TBlockImage& Slot = FUndoImages[S];
  const TUndoOrigin Origin = FUndoOrigins[S];
  Slot.CopyToBlock(FImage, Origin.X, Origin.Y);
  Slot.CopyToBlock(Work, Origin.X, Origin.Y);
  X = Origin.X;
  Y = Origin.Y;
  // Read before the slot is shrunk below, or the caller would get 4 by 4 as the restored size.
  W = Slot.Width();
  H = Slot.Height();
  FImage.ReleaseUniformTilesIn(X, Y, W, H);
  Work.ReleaseUniformTilesIn(X, Y, W, H);
  Slot.SetSize(IdleUndoSize, IdleUndoSize);
  FUndoTop = S == 0 ? UndoSlots - 1 : S - 1;
}

void TLayer::Assign(const TLayer& Source) {
  if (&Source == this) return;
  Source.FImage.CloneTo(FImage);
  FOpacity = Source.FOpacity;
  FVisible = Source.FVisible;
  // Goes through SetMode, not a plain assignment, so that the image's default colour follows the
  // mode.
  SetMode(Source.FMode);
  for (int I = 0; I < UndoSlots; ++I) {
    const TBlockImage& From = Source.FUndoImages[I];
    FUndoImages[I].SetSize(From.Width(), From.Height());
    From.CloneTo(FUndoImages[I]);
    FUndoOrigins[I] = Source.FUndoOrigins[I];
  }
  FUndoTop = Source.FUndoTop;
  FUndoCount = Source.FUndoCount;
}

void TLayer::Clear() { FImage.FreeTiles(); }

void TLayer::FillSelection(const SelectionSlot& Selection, std::uint32_t Colour) {
  // Without a selection the whole layer is filled, not nothing.
  if (Selection.Empty || Selection.Mask == nullptr) {
    FImage.Fill(Opaque(Colour));
    return;
  }
  FImage.PaintColourThroughMask(*Selection.Mask, 0, 0, FImage.Width(), FImage.Height(),
                                Opaque(Colour));
}

void TLayer::FillRect(int X, int Y, int W, int H, std::uint32_t Colour) {
  FImage.FillRect(X, Y, W, H, Opaque(Colour));
}

void TLayer::ClearRect(int X, int Y, int W, int H) { FillRect(X, Y, W, H, BackColour()); }

void TLayer::Offset(int DX, int DY) {
  // The pixels are set aside first because old and new position overlap. With DX = 10, column 0
  // lands in column 10 and columns 0 to 9 keep the back colour.
  TBlockImage Moved;
  Moved.SetSize(FImage.Width(), FImage.Height());
  Moved.Fill(BackColour());
  FImage.CopyToBlock(Moved, 0, 0);
  FImage.Fill(BackColour());
  Moved.CopyToBlock(FImage, DX, DY);
  FImage.ReleaseUniformTiles();
}

void TLayer::FlipHorizontal() {
  FImage.FlipHorizontal();
  FImage.ReleaseUniformTiles();
}

void TLayer::FlipVertical() {
  FImage.FlipVertical();
  FImage.ReleaseUniformTiles();
}

void TLayer::Invert() {
  FImage.Invert();
  FImage.ReleaseUniformTiles();
}

void TLayer::Rotate180() {
  // The rotation writes into FImage, so it has to read from a separate copy.
  TBlockImage Original;
  Original.SetSize(FImage.Width(), FImage.Height());
  FImage.CopyToBlock(Original, 0, 0);
  Original.Rotate180To(FImage);
  FImage.ReleaseUniformTiles();
}
