#include "Display.h"

namespace {

// One axis of the view centre: the scroll position wins, then the margin offset.
int CenterOnAxis(int Client, int Scroll, int Offset, float Z) {
  const int Half = Client / 2;
  if (Scroll > 0) return static_cast<int>(static_cast<float>(Half) / Z + static_cast<float>(Scroll));
  if (Offset > 0)
    return static_cast<int>(static_cast<float>(Half) / Z - static_cast<float>(Offset) / Z);
  return static_cast<int>(static_cast<float>(Half) / Z);
}

}  // namespace

int ViewMargin(const IPaintWindow& Wnd) { return Wnd.FullScreenWidth() / 2; }

void TDisplay::SetOffset(int X, int Y) {
  FOffsetX = X;
  FOffsetY = Y;
}

void TDisplay::SetScroll(int X, int Y) {
  FScrollX = X;
  FScrollY = Y;
}

float TDisplay::ZoomFactor() const {
  static constexpr float Factors[] = {0.25f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f};
  if (FZoom < -2 || FZoom > 6) return 1.0f;
  return Factors[FZoom + 2];
}

TZoomRatio TDisplay::Ratio() const {
  static constexpr TZoomRatio Ratios[] = {{1, 4}, {1, 2}, {1, 1}, {3, 2}, {2, 1},
                                          {3, 1}, {4, 1}, {6, 1}, {8, 1}};
  if (FZoom < -2 || FZoom > 6) return {};
  return Ratios[FZoom + 2];
}

bool TDisplay::ZoomIn() {
  if (!CanZoomIn()) return false;
  ++FZoom;
  return true;
}

bool TDisplay::ZoomOut() {
  if (!CanZoomOut()) return false;
  --FZoom;
  return true;
}

int TDisplay::CanvasOriginX() const {
  return FOffsetX - static_cast<int>(ZoomFactor() * static_cast<float>(FScrollX));
}

int TDisplay::CanvasOriginY() const {
  return FOffsetY - static_cast<int>(ZoomFactor() * static_cast<float>(FScrollY));
}

void TDisplay::ViewCenter(int ClientW, int ClientH, int& CX, int& CY) const {
  const float Z = ZoomFactor();
  CX = CenterOnAxis(ClientW, FScrollX, FOffsetX, Z);
  CY = CenterOnAxis(ClientH, FScrollY, FOffsetY, Z);
}

void TDisplay::FitWindow(const TTCDC& Canvas, IPaintWindow& Form) const {
  static constexpr int Border = 80;
  if (FZoom < -2 || FZoom > 6) return;
  const TZoomRatio R = Ratio();
  Form.SetClientSize(R.Start(Canvas.Width()) + Border, R.Start(Canvas.Height()) + Border);
}
