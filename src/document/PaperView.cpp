#include <algorithm>
#include <cmath>

#include "Paper.h"

void TPaper::RepaintRect(IPaintWindow* Wnd, int X, int Y, int W, int H) {
  if (!Wnd) return;
  if (FDisplay.ZoomFactor() < 1.0f)
    RepaintZoomedOut(*Wnd, X, Y, W, H);
  else
    RepaintEnlarged(*Wnd, X, Y, W, H);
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

// At 100 % a plain copy; above it a stretch to the exact integer multiple (3/2 at 150 %).
void TPaper::RepaintEnlarged(IPaintWindow& Wnd, int X, int Y, int W, int H) {
  const TTC* DC = FCanvas.DC(&Wnd);
  if (!DC) return;
  const int OX = FDisplay.CanvasOriginX();
  const int OY = FDisplay.CanvasOriginY();
  const int Zoom = FDisplay.Zoom();
  if (Zoom < 1 || Zoom > 6) {
    Wnd.CopyRect(*DC, X, Y, W, H, OX + X, OY + Y);
    return;
  }
  static constexpr int Times[] = {3, 2, 3, 4, 6, 8};  // over Parts[], for indices 1..6
  static constexpr int Parts[] = {2, 1, 1, 1, 1, 1};
  const int K = Times[Zoom - 1];
  const int D = Parts[Zoom - 1];
  Wnd.StretchRect(*DC, X, Y, W, H, OX + K * X / D, OY + K * Y / D, K * W / D, K * H / D);
}
