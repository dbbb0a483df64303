#pragma once

#include <cstdint>

#include "PaintWindow.h"
#include "raster/TrueCnvs.h"

// The grey of the margin around the canvas, and the thickness of the window's scroll bars.
inline constexpr std::uint32_t MarginColour = 0x808080;
inline constexpr int ScrollBarSize = 16;

// The margin a view may show on each side of the zoomed canvas: half the width of a
// full-screen window's client area.
[[nodiscard]] int ViewMargin(const IPaintWindow& Wnd);

// One scroll bar of the view. Max includes the page, so positions run from 0 to
// Max - PageSize; LargeChange is the step of a click beside the thumb.
struct TScrollRange {
  int Max = 0;
  int LargeChange = 0;
  int PageSize = 0;
};

struct TViewRanges {
  TScrollRange Horizontal;
  TScrollRange Vertical;
};

// How the document is viewed in the main window: the zoom index (-2 .. 6 for 25 % .. 800 %)
// and where the canvas sits in the window, as a margin offset or a scroll position per axis.
class TDisplay {
public:
  int OffsetX() const { return FOffsetX; }
  int OffsetY() const { return FOffsetY; }
  int ScrollX() const { return FScrollX; }
  int ScrollY() const { return FScrollY; }
  int Zoom() const { return FZoom; }

  void SetOffset(int X, int Y);
  void SetScroll(int X, int Y);

  float ZoomFactor() const;
  // The zoom factor as an exact fraction: 1 / 4, 1 / 2, 1, 3 / 2, 2, 3, 4, 6, 8.
  TZoomRatio Ratio() const;
  bool CanZoomIn() const { return FZoom <= 5; }
  bool CanZoomOut() const { return FZoom >= -1; }
  bool ZoomIn();
  bool ZoomOut();

  // The window position of canvas pixel (0, 0).
  int CanvasOriginX() const;
  int CanvasOriginY() const;
  // The canvas point shown at the middle of a client area.
  void ViewCenter(int ClientW, int ClientH, int& CX, int& CY) const;

  // Makes the form's client area the zoomed canvas plus 80 pixels each way.
  void FitWindow(const TTCDC& Canvas, IPaintWindow& Form) const;

private:
  int FOffsetX = 0;
  int FOffsetY = 0;
  int FScrollX = 0;
  int FScrollY = 0;
  int FZoom = 0;
};
