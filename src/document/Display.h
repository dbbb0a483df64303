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

// The zoom levels, by zoom index MinZoom .. MaxZoom: the caption's text (four characters),
// the factor and the same factor as an exact fraction.
struct TZoomLevel {
  const char* Text;
  float Factor;
  TZoomRatio Ratio;
};

inline constexpr int MinZoom = -2;
inline constexpr int MaxZoom = 6;
inline constexpr TZoomLevel ZoomLevels[MaxZoom - MinZoom + 1] = {
    {" 25%", 0.25f, {1, 4}}, {" 50%", 0.5f, {1, 2}}, {"100%", 1.0f, {1, 1}},
    {"150%", 1.5f, {3, 2}},  {"200%", 2.0f, {2, 1}}, {"300%", 3.0f, {3, 1}},
    {"400%", 4.0f, {4, 1}},  {"600%", 6.0f, {6, 1}}, {"800%", 8.0f, {8, 1}},
};

// The level of a zoom index; nullptr outside MinZoom .. MaxZoom.
[[nodiscard]] const TZoomLevel* ZoomLevelOf(int Zoom);

// How the document is viewed in the main window: the zoom index (MinZoom .. MaxZoom)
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

  // The factor of the zoom index, and the same as an exact fraction; 1 for an index outside
  // the levels.
  float ZoomFactor() const;
  TZoomRatio Ratio() const;
  bool CanZoomIn() const { return FZoom < MaxZoom; }
  bool CanZoomOut() const { return FZoom > MinZoom; }
  bool ZoomIn();
  bool ZoomOut();

  // The window position of canvas pixel (0, 0).
  int CanvasOriginX() const;
  int CanvasOriginY() const;
  // The canvas point shown at the middle of a client area.
  void ViewCenter(int ClientW, int ClientH, int& CX, int& CY) const;

  // Makes the form's client area the zoomed canvas plus 80 pixels each way; leaves it alone
  // at an index outside the levels.
  void FitWindow(const TTCDC& Canvas, IPaintWindow& Form) const;

private:
  int FOffsetX = 0;
  int FOffsetY = 0;
  int FScrollX = 0;
  int FScrollY = 0;
  int FZoom = 0;
};
