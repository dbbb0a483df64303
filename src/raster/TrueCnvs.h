#pragma once

#include <cstdint>

#include "Channel.h"

// A 32-bit colour bitmap (0xTTRRGGBB little-endian) with bottom-up rows.
class TTC : public TChannel {
public:
  TTC();
  void SetSize(int AWidth, int AHeight) override;

  std::uint32_t* PixelRow(int Y) { return reinterpret_cast<std::uint32_t*>(Row(Y)); }
  const std::uint32_t* PixelRow(int Y) const {
    return reinterpret_cast<const std::uint32_t*>(Row(Y));
  }

  void SetPixel(int X, int Y, std::uint32_t C);
  std::uint32_t GetPixel(int X, int Y) const;  // clamped coordinates
  void BlendPixel(int X, int Y, std::uint32_t C, std::uint8_t Alpha);
  void GetChannels(int X, int Y, std::uint32_t& Top, std::uint32_t& R, std::uint32_t& G,
                   std::uint32_t& B, Accumulate Acc) const;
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
  explicit TTC(Unsized U) : TChannel(U) {}
};
