#include <algorithm>
#include <cmath>

#include "Paper.h"

namespace {

// Trunc(Value * Z) and Trunc(Value / Z) in single precision, toward zero.
int Scaled(int Value, float Z) { return static_cast<int>(static_cast<float>(Value) * Z); }
int Unscaled(int Value, float Z) { return static_cast<int>(static_cast<float>(Value) / Z); }

// A canvas of Size pixels zoomed by Z, with the margin on both sides, in a client of Client.
TScrollRange AxisRange(int Size, int Client, int Margin, float Z) {
  return {Scaled(Size, Z) + 2 * Margin, Unscaled(Client - ScrollBarSize, Z), Client};
}

// Where the view stands on one axis at scroll position Position: the margin before the
// canvas (Offset) or the first canvas pixel shown (Scroll), and the widths of the grey
// strips at the start (the offset) and at the end (Trail).
struct TAxisView {
  int Offset = 0;
  int Scroll = 0;
  int Trail = 0;
};

TAxisView ViewAxis(int Position, const TScrollRange& Range, int Margin, float Z) {
  const int Client = Range.PageSize;
  const int P = std::min(Position, Range.Max - Client);
  TAxisView Axis;
  if (P < Margin)
    Axis.Offset = Margin - P;
  else
    Axis.Scroll = Unscaled(P - Margin, Z);
  Axis.Trail = std::max(Client + Margin + P - Range.Max, 0);
  return Axis;
}

// The scroll position that puts canvas coordinate C at the middle of the client.
int CentredPosition(int C, int Client, int Margin, float Z) {
  return Margin + Scaled(C, Z) - Unscaled(Client, 2.0f);
}

}  // namespace

TViewRanges TPaper::ScrollRanges(const IPaintWindow& Wnd) const {
  int ClientW = 0, ClientH = 0;
  Wnd.ClientSize(ClientW, ClientH);
  const int Margin = ViewMargin(Wnd);
  const float Z = FDisplay.ZoomFactor();
  return {AxisRange(FCanvas.Width(), ClientW, Margin, Z),
          AxisRange(FCanvas.Height(), ClientH, Margin, Z)};
}

void TPaper::ShowView(IPaintWindow& Wnd, int PositionX, int PositionY) {
  const TViewRanges Ranges = ScrollRanges(Wnd);
  const int ClientW = Ranges.Horizontal.PageSize;
  const int ClientH = Ranges.Vertical.PageSize;
  const int Margin = ViewMargin(Wnd);
  const float Z = FDisplay.ZoomFactor();
  const TAxisView X = ViewAxis(PositionX, Ranges.Horizontal, Margin, Z);
  if (X.Offset > 0) Wnd.FillRect(0, 0, X.Offset, ClientH, MarginColour);
  if (X.Trail > 0) Wnd.FillRect(ClientW - X.Trail, 0, X.Trail, ClientH, MarginColour);
  const TAxisView Y = ViewAxis(PositionY, Ranges.Vertical, Margin, Z);
  if (Y.Offset > 0) Wnd.FillRect(0, 0, ClientW, Y.Offset, MarginColour);
  if (Y.Trail > 0) Wnd.FillRect(0, ClientH - Y.Trail, ClientW, Y.Trail, MarginColour);
  FDisplay.SetOffset(X.Offset, Y.Offset);
  FDisplay.SetScroll(X.Scroll, Y.Scroll);
  Paint(&Wnd);
}

void TPaper::CentredPositions(const IPaintWindow& Wnd, int X, int Y, int& PositionX,
                              int& PositionY) const {
  int ClientW = 0, ClientH = 0;
  Wnd.ClientSize(ClientW, ClientH);
  const int Margin = ViewMargin(Wnd);
  const float Z = FDisplay.ZoomFactor();
  PositionX = CentredPosition(X, ClientW, Margin, Z);
  PositionY = CentredPosition(Y, ClientH, Margin, Z);
}

void TPaper::Paint(IPaintWindow* Wnd) {
  if (!Wnd) return;
  if (FDisplay.ZoomFactor() < 1.0f)
    PaintZoomedOut(*Wnd);
  else
    PaintEnlarged(*Wnd);
}

// The window-sized view surface, rendered from the canvas about the view centre.
void TPaper::PaintZoomedOut(IPaintWindow& Wnd) {
  int ClientW = 0, ClientH = 0;
  Wnd.ClientSize(ClientW, ClientH);
  if (FViewSurface.Width() != ClientW || FViewSurface.Height() != ClientH)
    FViewSurface.SetSize(ClientW, ClientH);
  int CX = 0, CY = 0;
  FDisplay.ViewCenter(ClientW, ClientH, CX, CY);
  FCanvas.RenderView(FViewSurface, CX, CY, 0.0f, 1.0f / FDisplay.ZoomFactor());
  if (const TTC* DC = FViewSurface.DC(&Wnd))
    Wnd.CopyRect(*DC, 0, 0, FViewSurface.Width(), FViewSurface.Height(), 0, 0);
}

// Only the visible part of the canvas. Enlarged, that includes the pixel cut by the client's
// edge: without it the columns and rows it covers would keep what was shown there before.
void TPaper::PaintEnlarged(IPaintWindow& Wnd) {
  const TTC* DC = FCanvas.DC(&Wnd);
  if (!DC) return;
  int ClientW = 0, ClientH = 0;
  Wnd.ClientSize(ClientW, ClientH);
  const float Z = FDisplay.ZoomFactor();
  const int Cut = Z > 1.0f ? 1 : 0;
  const int SW = std::min(Unscaled(ClientW, Z) + Cut, FCanvas.Width() - FDisplay.ScrollX());
  const int SH = std::min(Unscaled(ClientH, Z) + Cut, FCanvas.Height() - FDisplay.ScrollY());
  if (SW <= 0 || SH <= 0) return;
  ShowCanvasRect(Wnd, *DC, FDisplay.ScrollX(), FDisplay.ScrollY(), SW, SH);
}

void TPaper::RepaintRect(IPaintWindow* Wnd, int X, int Y, int W, int H) {
  if (!Wnd) return;
  if (FDisplay.ZoomFactor() < 1.0f) {
    RepaintZoomedOut(*Wnd, X, Y, W, H);
    return;
  }
  if (const TTC* DC = FCanvas.DC(Wnd)) ShowCanvasRect(*Wnd, *DC, X, Y, W, H);
}

// Re-renders the view-surface square around the rectangle's centre that holds the
// rectangle at any angle, and shows that square.
void TPaper::RepaintZoomedOut(IPaintWindow& Wnd, int X, int Y, int W, int H) {
  const float Z = FDisplay.ZoomFactor();
  const int S = std::max(W, H);
  const int R = static_cast<int>(Z * static_cast<float>(S) * std::sqrt(2.0f) / 2.0f) + 1;
  int ClientW = 0, ClientH = 0;
  Wnd.ClientSize(ClientW, ClientH);
  int CX = 0, CY = 0;
  FDisplay.ViewCenter(ClientW, ClientH, CX, CY);
  const float WX = Z * (static_cast<float>(X) + static_cast<float>(W) / 2.0f - static_cast<float>(CX)) +
                   static_cast<float>(ClientW / 2);
  const float WY = Z * (static_cast<float>(Y) + static_cast<float>(H) / 2.0f - static_cast<float>(CY)) +
                   static_cast<float>(ClientH / 2);
  const int QX = static_cast<int>(WX) - R;
  const int QY = static_cast<int>(WY) - R;
  FCanvas.RenderViewRect(FViewSurface, CX, CY, QX, QY, 2 * R, 2 * R, 0.0f, 1.0f / Z);
  if (const TTC* DC = FViewSurface.DC(&Wnd)) Wnd.CopyRect(*DC, QX, QY, 2 * R, 2 * R, QX, QY);
}

// The canvas rectangle at its place in an enlarged view: at 100 % a plain copy, above it a
// stretch on the grid of the exact factor, the same for the whole view and for repaints.
void TPaper::ShowCanvasRect(IPaintWindow& Wnd, const TTC& DC, int X, int Y, int W, int H) {
  const int OX = FDisplay.CanvasOriginX();
  const int OY = FDisplay.CanvasOriginY();
  const TZoomRatio Ratio = FDisplay.Ratio();
  if (Ratio.Times == Ratio.Parts)
    Wnd.CopyRect(DC, X, Y, W, H, OX + X, OY + Y);
  else
    Wnd.StretchRect(DC, X, Y, W, H, OX, OY, Ratio);
}
