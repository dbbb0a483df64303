#pragma once

#include <cstdint>

#include "raster/TrueCnvs.h"

// What the document needs from the window it paints into. Surfaces arrive as the handle
// that TTCDC::DC hands out (the document draws nothing from a surface without one). The
// document is given a null window when nothing is shown (a headless replay): every
// painting call then does nothing.
class IPaintWindow : public IErrorDisplay {
public:
  virtual void ClientSize(int& Width, int& Height) const = 0;
  // Copies the surface rectangle (SX, SY, W, H) to the window at (DX, DY).
  virtual void CopyRect(const TTC& Surface, int SX, int SY, int W, int H, int DX, int DY) = 0;
  // Shows the surface rectangle (SX, SY, SW, SH) in the window rectangle (DX, DY, DW, DH),
  // enlarging by repeating pixels (no smoothing).
  virtual void StretchRect(const TTC& Surface, int SX, int SY, int SW, int SH, int DX, int DY,
                           int DW, int DH) = 0;
  // Fills a window rectangle with a colour 0x00RRGGBB.
  virtual void FillRect(int X, int Y, int W, int H, std::uint32_t Colour) = 0;

protected:
  ~IPaintWindow() = default;
};
