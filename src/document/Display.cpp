/*
 * Turns the zoom index, offsets and scroll positions of a view into window geometry. ZoomIn and
 * ZoomOut move the index one level at a time and stop at its limits. The factor and the ratio are
 * looked up from it through ZoomLevelOf, and the origin, centre and window size follow from them.
 */
#include "Display.h"

namespace {

// One axis of the view centre: the scroll position wins, then the margin offset.
int CenterOnAxis(int Client, int Scroll, int Offset, float Z) {
  const int Half = Client / 2;
  // Half the client in canvas pixels plus the scroll: 800 wide at factor 2 with scroll 100 gives
  // 300.
  if (Scroll > 0) return static_cast<int>(static_cast<float>(Half) / Z + static_cast<float>(Scroll));
  if (Offset > 0)
    return static_cast<int>(static_cast<float>(Half) / Z - static_cast<float>(Offset) / Z);
  return static_cast<int>(static_cast<float>(Half) / Z);
}

}  // namespace

const TZoomLevel* ZoomLevelOf(int Zoom) {
  return Zoom >= MinZoom && Zoom <= MaxZoom ? &ZoomLevels[Zoom - MinZoom] : nullptr;
}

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
  const TZoomLevel* Level = ZoomLevelOf(FZoom);
  return Level ? Level->Factor : 1.0f;
}

TZoomRatio TDisplay::Ratio() const {
  const TZoomLevel* Level = ZoomLevelOf(FZoom);
  return Level ? Level->Ratio : TZoomRatio{};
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
  // The scroll counts canvas pixels and the offset window pixels, so only the scroll is scaled.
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
  // Ratio answers 1:1 for an unknown index, so that case has to be ruled out first.
  if (!ZoomLevelOf(FZoom)) return;
  const TZoomRatio R = Ratio();
  Form.SetClientSize(R.Start(Canvas.Width()) + Border, R.Start(Canvas.Height()) + Border);
}
