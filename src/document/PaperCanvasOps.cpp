/*
 * Changes the canvas size by rebuilding each layer from a flat copy of its old pixels.
 * ResizeCanvas, ScaleCanvas and RotateCanvas differ in the function they hand to TransformLayers,
 * which does the shared work around it. Without a layer manager nothing changes, not even the
 * canvas size.
 */
#include "Paper.h"

namespace {

// Where anchor 0..8 (row by row from the top-left) puts an Old-sized picture on a New-sized
// canvas; any other anchor puts it at the top-left.
int AnchorOffset(int Column, int New, int Old) {
  switch (Column) {
    // Each half is rounded by itself: 3 on 6 gives 3 - 1 = 2, where half the difference would give
    // 1.
    case 1: return New / 2 - Old / 2;
    case 2: return New - Old;
    default: return 0;
  }
}

}  // namespace

template <class TTransform>
void TPaper::TransformLayers(int Width, int Height, TTransform&& Transform) {
  if (!FLayerMng) return;
  TTC Old;
  // The old size has to be read before ResizeSurface replaces it.
  Old.SetSize(FCanvas.Width(), FCanvas.Height());
  ResizeSurface(Width, Height);
  FLayerMng->SetCanvasSize(Width, Height);
  for (int I = 0; I <= FLayerMng->LastIndex(); ++I) {
    TBlockImage& Image = FLayerMng->Image(I);
    // Old still holds the previous layer, so it is wiped first.
    Old.Fill(Image.DefaultColour());
    Image.CopyTo(Old, 0, 0);
    Transform(Image, static_cast<const TTC&>(Old));
    Image.ReleaseUniformTiles();
  }
  FLayerMng->Reload(FLayerMng->Current());
}

void TPaper::ResizeCanvas(int Width, int Height, std::uint8_t Anchor) {
  // Anchor 5 is column 2, row 1: the right edge, half way down.
  const int Column = Anchor <= 8 ? Anchor % 3 : 0;
  const int Row = Anchor <= 8 ? Anchor / 3 : 0;
  TransformLayers(Width, Height, [&](TBlockImage& Image, const TTC& Old) {
    Image.SetSize(Width, Height);
    Image.CopyPixelsFrom(Old, 0, 0, Old.Width(), Old.Height(),
                         AnchorOffset(Column, Image.Width(), Old.Width()),
                         AnchorOffset(Row, Image.Height(), Old.Height()));
  });
}

void TPaper::ScaleCanvas(int Width, int Height) {
  TTC New;
  New.SetSize(Width, Height);
  TransformLayers(Width, Height, [&](TBlockImage& Image, const TTC& Old) {
    Old.ResampleTo(New);
    Image.SetSize(Width, Height);
    Image.LoadFrom(New);
  });
}

void TPaper::RotateCanvas(TTurn Turn) {
  const int OldW = FCanvas.Width();
  const int OldH = FCanvas.Height();
  TTC New;
  New.SetSize(OldH, OldW);
  TransformLayers(OldH, OldW, [&](TBlockImage& Image, const TTC& Old) {
    if (Turn == TTurn::Clockwise)
      Old.RotateClockwiseTo(New);
    else
      Old.RotateAnticlockwiseTo(New);
    Image.SetSize(New.Width(), New.Height());
    Image.LoadFrom(New);
  });
}
