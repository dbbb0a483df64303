#pragma once

#include <cstdint>

#include "raster/TrueCnvs.h"

// An enlargement by the exact factor Times / Parts (3 / 2 at 150 %) as a grid on the window:
// measured from the window position of canvas pixel (0, 0), canvas column x >= 0 covers the
// window columns (Times x) div Parts to (Times (x + 1)) div Parts - 1. At 150 % column x
// covers OX + (3x) div 2 to OX + (3x + 3) div 2 - 1, so it is one or two columns wide. Rows
// likewise. Every stretch of a part of the canvas puts each pixel where the stretch of the
// whole canvas from the same origin puts it, so repaints leave no seams.
struct TZoomRatio {
  int Times = 1;
  int Parts = 1;

  // The offset from the origin at which coordinate X begins.
  [[nodiscard]] int Start(int X) const { return Times * X / Parts; }
  // The coordinate shown at offset G >= 0: the largest x with Start(x) <= G.
  [[nodiscard]] int Source(int G) const { return (Parts * (G + 1) - 1) / Times; }

  friend bool operator==(const TZoomRatio&, const TZoomRatio&) = default;
};

// What the document needs from the window it paints into. Surfaces arrive as the handle
// that TTCDC::DC hands out (the document draws nothing from a surface without one). The
// document is given a null window when nothing is shown (a headless replay): every
// painting call then does nothing. All coordinates are window client coordinates; the
// window clips every call to its client area.
class IPaintWindow : public IErrorDisplay {
public:
  virtual void ClientSize(int& Width, int& Height) const = 0;
  virtual void SetClientSize(int Width, int Height) = 0;
  // The client width of a full-screen window on the primary screen.
  virtual int FullScreenWidth() const = 0;
  // Copies the surface rectangle (SX, SY, W, H) to the window at (DX, DY).
  virtual void CopyRect(const TTC& Surface, int SX, int SY, int W, int H, int DX, int DY) = 0;
  // Shows the surface rectangle (SX, SY, SW, SH) enlarged by Ratio, with surface pixel (0, 0)
  // at window position (OX, OY): each pixel of the rectangle that lies inside the surface
  // fills its whole cell of the grid of TZoomRatio with its colour (pixels repeated, no
  // smoothing). For such a rectangle the window columns OX + Ratio.Start(SX) to
  // OX + Ratio.Start(SX + SW) - 1 are drawn, window column OX + G showing surface column
  // Ratio.Source(G); rows likewise.
  virtual void StretchRect(const TTC& Surface, int SX, int SY, int SW, int SH, int OX, int OY,
                           TZoomRatio Ratio) = 0;
  // Fills a window rectangle with a colour 0x00RRGGBB.
  virtual void FillRect(int X, int Y, int W, int H, std::uint32_t Colour) = 0;

protected:
  ~IPaintWindow() = default;
};
