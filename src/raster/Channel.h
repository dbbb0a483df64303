#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Whether GetChannels adds to its outputs or assigns them.
enum class TAccumulate : bool { No, Yes };

// A rectangle transfer: its size, its corner in the source and in the destination.
struct TBlitRect {
  int Width = 0;
  int Height = 0;
  int SrcX = 0;
  int SrcY = 0;
  int DstX = 0;
  int DstY = 0;
};

// The three 256 x 256 blend tables, indexed [row][column], computed when the program is
// compiled.
struct TBlendTables {
  std::uint8_t Lerp[256][256];
  std::uint8_t Mul[256][256];
  std::uint8_t Fade[256][256];
};
extern const TBlendTables BlendTables;
inline constexpr const std::uint8_t (&LerpTable)[256][256] = BlendTables.Lerp;
inline constexpr const std::uint8_t (&MulTable)[256][256] = BlendTables.Mul;
inline constexpr const std::uint8_t (&FadeTable)[256][256] = BlendTables.Fade;

// Table blend of one byte: moves Old toward Target by about Alpha/255 of the way.
inline std::uint8_t LerpByte(std::uint8_t Old, std::uint8_t Target, std::uint8_t Alpha) {
  return static_cast<std::uint8_t>(Old + LerpTable[Alpha][((Target >> 1) - (Old >> 1)) & 0xFF]);
}

// An 8-bit bitmap with bottom-up rows; pixel (x, y) is Bits() + RowOffsets()[y] + x.
class TChannel {
public:
  TChannel();
  TChannel(int AWidth, int AHeight) : TChannel(TUnsized{}) { TChannel::SetSize(AWidth, AHeight); }
  virtual ~TChannel();
  TChannel(const TChannel&) = delete;
  TChannel& operator=(const TChannel&) = delete;

  virtual void SetSize(int AWidth, int AHeight);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  std::uint8_t* Bits() { return FBits; }
  const std::uint8_t* Bits() const { return FBits; }
  const int* RowOffsets() const { return FRowOffsets.get(); }

  std::uint8_t* Row(int Y) { return FBits + FRowOffsets[Y]; }
  const std::uint8_t* Row(int Y) const { return FBits + FRowOffsets[Y]; }

  bool Contains(int X, int Y) const { return X >= 0 && Y >= 0 && X < FWidth && Y < FHeight; }
  // Clamps X and Y into the bitmap; False when it has no pixels.
  bool ClampInside(int& X, int& Y) const;

  void SetPixel(int X, int Y, std::uint8_t V);
  std::uint8_t GetPixel(int X, int Y) const;  // clamped coordinates
  void Fill(std::uint8_t V);
  void FillRect(int X, int Y, int W, int H, std::uint8_t V);
  void CopyRectTo(TChannel& Dst, int SX, int SY, int W, int H, int DX, int DY) const;

protected:
  struct TUnsized {};
  explicit TChannel(TUnsized) {}

  // Replaces the pixel buffer (Bytes bytes) and the row table for rows of RowBytes.
  void Reallocate(int AWidth, int AHeight, std::size_t Bytes, int RowBytes);

  int FWidth = 0;
  int FHeight = 0;
  std::uint8_t* FBits = nullptr;  // owned unless a subclass says otherwise
  std::unique_ptr<int[]> FRowOffsets;

private:
  struct TAlignedFree {
    void operator()(std::uint8_t* P) const;
  };
  std::unique_ptr<std::uint8_t[], TAlignedFree> FStorage;  // 64-byte aligned
};

// Clips R against both bitmaps' sizes; False when nothing is left to transfer.
bool ClipBlit(const TChannel& Src, const TChannel& Dst, TBlitRect& R);

// Clips a fill rectangle to a Width x Height bitmap by the fill rule; False when nothing is
// left to fill.
bool ClipFill(int Width, int Height, int& X, int& Y, int& W, int& H);
