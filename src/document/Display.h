#pragma once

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
  bool CanZoomIn() const { return FZoom <= 5; }
  bool CanZoomOut() const { return FZoom >= -1; }
  bool ZoomIn();
  bool ZoomOut();

  // The window position of canvas pixel (0, 0).
  int CanvasOriginX() const;
  int CanvasOriginY() const;
  // The canvas point shown at the middle of a client area.
  void ViewCenter(int ClientW, int ClientH, int& CX, int& CY) const;

private:
  int FOffsetX = 0;
  int FOffsetY = 0;
  int FScrollX = 0;
  int FScrollY = 0;
  int FZoom = 0;
};
