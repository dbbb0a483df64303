#pragma once

#include <cstddef>
#include <cstdint>

#include "Channel.h"

// The top byte of a pixel: carried, never interpreted, and set wherever the document fills or
// paints with a colour.
inline constexpr std::uint32_t TopByte = 0xFF000000u;

// The colour with its top byte set.
constexpr std::uint32_t Opaque(std::uint32_t Colour) { return Colour | TopByte; }

// P[0 .. N - 1] := C, a vector at a time: at -O2 std::fill_n stores a pixel at a time.
void FillPixels(std::uint32_t* P, std::size_t N, std::uint32_t C);

// The opacity blend of one pixel: Alpha 255 gives C whole; otherwise bytes 0..2 move toward
// C's by the table blend and byte 3 stays.
inline std::uint32_t BlendedPixel(std::uint32_t Old, std::uint32_t C, std::uint8_t Alpha) {
  if (Alpha == 255) return C;
  std::uint32_t V = Old & TopByte;
  for (int K = 0; K < 24; K += 8) {
    V |= std::uint32_t{LerpByte(static_cast<std::uint8_t>(Old >> K),
                                static_cast<std::uint8_t>(C >> K), Alpha)}
         << K;
  }
  return V;
}

// A 32-bit colour bitmap (0xTTRRGGBB little-endian) with bottom-up rows.
class TTC : public TChannel {
public:
  TTC();
  TTC(int AWidth, int AHeight) : TChannel(TUnsized{}) { TTC::SetSize(AWidth, AHeight); }
  // A bitmap of at least 1 x 1 whose maker sets every pixel at once (a tile made as a copy or
  // of one value), so it is not filled first.
  struct TPixelsSetByMaker {};
  TTC(int AWidth, int AHeight, TPixelsSetByMaker);
  void SetSize(int AWidth, int AHeight) override;

  std::uint32_t* PixelRow(int Y) { return reinterpret_cast<std::uint32_t*>(Row(Y)); }
  const std::uint32_t* PixelRow(int Y) const {
    return reinterpret_cast<const std::uint32_t*>(Row(Y));
  }

  void SetPixel(int X, int Y, std::uint32_t C);
  std::uint32_t GetPixel(int X, int Y) const;  // clamped coordinates
  void BlendPixel(int X, int Y, std::uint32_t C, std::uint8_t Alpha);
  void GetChannels(int X, int Y, std::uint32_t& Top, std::uint32_t& R, std::uint32_t& G,
                   std::uint32_t& B, TAccumulate Acc) const;
  void Fill(std::uint32_t C);
  void FillRect(int X, int Y, int W, int H, std::uint32_t C);
  bool IsUniform(std::uint32_t C) const;

  void CopyRectTo(TTC& Dst, int SX, int SY, int W, int H, int DX, int DY) const;
  void CopyTo(TTC& Dst, int DX, int DY) const;
  void AddRectTo(TTC& Dst, int SX, int SY, int W, int H, int DX, int DY, std::uint8_t Alpha) const;
  void SubtractRectTo(TTC& Dst, int SX, int SY, int W, int H, int DX, int DY,
                      std::uint8_t Alpha) const;
  void MultiplyRectTo(TTC& Dst, int SX, int SY, int W, int H, int DX, int DY,
                      std::uint8_t Alpha) const;
  void PaintColourThroughMask(const TChannel& Mask, int MX, int MY, int W, int H, int DX, int DY,
                              std::uint32_t C);

  void ResampleTo(TTC& Dst) const;
  void RotateClockwiseTo(TTC& Dst) const;
  void RotateAnticlockwiseTo(TTC& Dst) const;

protected:
  explicit TTC(TUnsized U) : TChannel(U) {}
};

#include <string_view>

// Where a surface reports that it cannot be shown; the window side implements it.
class IErrorDisplay {
public:
  virtual void ShowError(std::string_view Text) = 0;

protected:
  ~IErrorDisplay() = default;
};

// Colour of view pixels that fall outside the source surface.
inline constexpr std::uint32_t ViewBackground = 0x606060;

// A TTC that owns its pixel memory and can be shown in a window as it is. A fresh surface
// is 0xFF000000 everywhere. A surface whose memory cannot be had (a row table cannot
// address more than 2 GiB) is 0 x 0 and has no DC.
class TTCDC : public TTC {
public:
  static constexpr std::string_view NoDCMessage = "表示用画像ではありません(ZidaDovudoError)";

  TTCDC();
  void SetSize(int AWidth, int AHeight) override;

  // What a window needs to show this surface; null, after reporting NoDCMessage to
  // Reporter (when given), when the surface has no pixel memory.
  [[nodiscard]] const TTC* DC(IErrorDisplay* Reporter) const;

  // Fills Dst with the view of this surface rotated by Angle and scaled by Scale (source
  // pixels per destination pixel) about the destination's centre, which shows (CX, CY).
  void RenderView(TTC& Dst, int CX, int CY, float Angle, float Scale) const;
  // The same view, computed for columns X0 .. X0 + Cols - 1 and rows Y0 .. Y0 + Rows - 1
  // only, and written where those lie inside Dst.
  void RenderViewRect(TTC& Dst, int CX, int CY, int X0, int Y0, int Cols, int Rows, float Angle,
                      float Scale) const;

private:
  std::unique_ptr<std::uint32_t[]> FPixels;
};
