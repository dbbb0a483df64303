#pragma once

#include <array>

#include "raster/Block.h"

// The work buffers strokes paint into: per slot a full copy of one layer's image (the work
// image) and the 8-bit coverage of the stroke. Four slots exist, but only the first
// SlotCount() (one) take part in lookups and loads, so in effect one layer copy is kept.
class TFlowImage {
public:
  static constexpr int Slots = 4;

  TFlowImage();
  TFlowImage(const TFlowImage&) = delete;
  TFlowImage& operator=(const TFlowImage&) = delete;

  // Loads a copy of layer Index (sharing its tiles) into the least recently loaded free
  // slot, with a clear coverage, unless a slot already holds that layer or every slot is busy.
  void Acquire(int Index, const TBlockImage& LayerImage);
  // Copies Source into the slot holding layer Index; nothing when no slot holds it (the
  // next Acquire then loads a fresh copy, so no other layer's copy is overwritten).
  void Refresh(int Index, const TBlockImage& Source);
  // The buffers of the slot holding layer Index; slot 0's when no slot holds it.
  TBlockImage& ImageFor(int Index);
  const TBlockImage& ImageFor(int Index) const;
  TBlockChannel& CoverageFor(int Index);
  const TBlockChannel& CoverageFor(int Index) const;
  void SetBusy(int Index, bool Busy);
  // Forgets every copy and shrinks the buffers; busy flags and stamps stay.
  void Reset();

  int UseCounter() const { return FUseCounter; }
  int SlotCount() const { return FSlotCount; }
  int SlotLayer(int Slot) const { return FSlotLayer[Slot]; }
  bool SlotBusy(int Slot) const { return FSlotBusy[Slot]; }
  int SlotStamp(int Slot) const { return FSlotStamp[Slot]; }

private:
  // The last slot in use that holds layer Index, or -1.
  int SlotOf(int Index) const;
  int SlotOrFirst(int Index) const;

  int FUseCounter = 0;
  std::array<int, Slots> FSlotStamp;
  int FSlotCount = 1;
  std::array<TBlockImage, Slots> FWorkImages;
  std::array<TBlockChannel, Slots> FCoverages;
  std::array<int, Slots> FSlotLayer;
  std::array<bool, Slots> FSlotBusy;
};
