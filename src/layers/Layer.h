#pragma once

#include <array>
#include <cstdint>

#include "document/SelectMng.h"
#include "raster/Block.h"
#include "raster/LayerMode.h"

// The colour of an empty layer of this mode: the one that leaves the canvas unchanged.
constexpr std::uint32_t BackColourFor(std::uint8_t Mode) {
  return Mode == ModeMultiply ? 0x00FFFFFFu : 0x00000000u;
}

struct TUndoOrigin {
  int X = 0;
  int Y = 0;
};

// One canvas layer: an opaque RGB tiled image whose untouched area is its back colour, its
// display properties and a ring of eight undo snapshots. The layer checks nothing itself:
// the layer manager validates indices, rectangles and the undo count.
class TLayer {
public:
  static constexpr int UndoSlots = 8;

  explicit TLayer(std::uint8_t Mode);
  TLayer(const TLayer&) = delete;
  TLayer& operator=(const TLayer&) = delete;

  TBlockImage& Image() { return FImage; }
  const TBlockImage& Image() const { return FImage; }
  bool Visible() const { return FVisible; }
  std::uint8_t Opacity() const { return FOpacity; }
  std::uint8_t Mode() const { return FMode; }
  std::uint32_t BackColour() const { return BackColourFor(FMode); }

  const TBlockImage& UndoImage(int Slot) const { return FUndoImages[Slot]; }
  TUndoOrigin UndoOrigin(int Slot) const { return FUndoOrigins[Slot]; }
  int UndoTop() const { return FUndoTop; }
  int UndoCount() const { return FUndoCount; }

  void SetVisible(bool Value) { FVisible = Value; }
  void SetOpacity(std::uint8_t Value) { FOpacity = Value; }
  // Changes which colour is implicit; every pixel keeps its value.
  void SetMode(std::uint8_t Value);
  void SetSize(int Width, int Height);

  void ClearUndo();
  void PushUndo();
  void PushUndoRect(int X, int Y, int W, int H);
  // Restores the newest snapshot into the image and into Work and returns its rectangle.
  // Needs UndoCount() >= 1.
  void PopUndo(TBlockImage& Work, int& X, int& Y, int& W, int& H);

  // Becomes an exact copy of Source: pixels, properties and the whole undo ring.
  void Assign(const TLayer& Source);
  void Clear();
  void FillSelection(const SelectionSlot& Selection, std::uint32_t Colour);
  void FillRect(int X, int Y, int W, int H, std::uint32_t Colour);
  void ClearRect(int X, int Y, int W, int H);
  void Offset(int DX, int DY);

  void FlipHorizontal();
  void FlipVertical();
  void Invert();
  void Rotate180();

private:
  TBlockImage FImage;
  bool FVisible = true;
  std::uint8_t FOpacity = 255;
  std::uint8_t FMode = ModeMultiply;
  std::array<TBlockImage, UndoSlots> FUndoImages;
  std::array<TUndoOrigin, UndoSlots> FUndoOrigins;
  int FUndoTop = 0;
  int FUndoCount = 0;
};
