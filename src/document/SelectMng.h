#pragma once

#include <array>
#include <memory>

#include "Ants.h"
#include "raster/Block.h"
#include "raster/Point.h"

// A view of one selection slot, as handed out by TSelectMng::GetCurrent. The manager keeps
// owning the mask and the outline; Mask's content is meaningless while Empty is set.
struct SelectionSlot {
  const TBlockChannel* Mask = nullptr;  // 0 = not selected, 255 = fully selected
  const TAnts* Ants = nullptr;
  bool Empty = true;
};

// The document's selection: a coverage mask over the canvas. Polygon records rasterise into
// the current slot, fill the layer through it and empty it again at once.
class TSelectMng {
public:
  static constexpr int SlotCount = 24;

  TSelectMng(int Width, int Height);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int Current() const { return FCurrent; }

  // A fresh mask of the canvas size, all 0, and a fresh outline; the slot becomes Empty.
  void MakeSlot(int Index);
  // New canvas size; the current selection is empty afterwards.
  void Resize(int Width, int Height);
  // Replaces the slot's selection by the anti-aliased coverage of the polygon. Slots
  // that were never made are left alone.
  void SetPolygon(int Index, const TPoint* Points, int Count);
  [[nodiscard]] SelectionSlot GetCurrent() const;
  void ClearSlot(int Index);
  [[nodiscard]] bool IsEmpty(int Index) const;

private:
  struct TSlot {
    std::unique_ptr<TBlockChannel> Mask;  // absent until the slot is made
    std::unique_ptr<TAnts> Ants;
    bool Empty = true;
  };

  static bool ValidSlot(int Index) { return Index >= 0 && Index < SlotCount; }

  int FWidth = 0;
  int FHeight = 0;
  int FCurrent = 0;
  std::array<TSlot, SlotCount> FSlots;
};
