/*
 * Lends out a copy of a layer's pixels together with a coverage channel, both found by layer
 * index. Acquire has to come first, as it loads what ImageFor and CoverageFor then hand out.
 * Refresh brings the pixels up to date after the layer itself has changed, and Reset forgets the
 * copies so that a later Acquire loads again.
 */
#include "Flow.h"

#include <utility>

namespace {

// A forgotten buffer keeps no stale full-size copy alive.
constexpr int IdleBufferSize = 4;

}  // namespace

TFlowImage::TFlowImage() {
  // -1 lies below the counter's first value, 0, so a slot that was never loaded is taken before a
  // loaded one.
  FSlotStamp.fill(-1);
  FSlotLayer.fill(-1);
  FSlotBusy.fill(false);
}

int TFlowImage::SlotOf(int Index) const {
  int Found = -1;
  for (int S = 0; S < FSlotCount; ++S)
    if (FSlotLayer[S] == Index) Found = S;
  return Found;
}

// Without a match the caller still gets usable buffers, but slot 0 may then hold another layer's
// pixels.
int TFlowImage::SlotOrFirst(int Index) const {
  const int S = SlotOf(Index);
  return S < 0 ? 0 : S;
}

void TFlowImage::Acquire(int Index, const TBlockImage& LayerImage) {
  if (SlotOf(Index) >= 0) return;  // that copy is kept up to date by its users

  // Least recently loaded first; equal stamps keep slot order.
  std::array<int, Slots> Order{};
  // With three slots in use and stamps 5, -1 and 3, the order would become 1, 2, 0.
  for (int S = 0; S < FSlotCount; ++S) Order[S] = S;
  for (int Pass = 0; Pass + 1 < FSlotCount; ++Pass)
    for (int K = 0; K + 1 < FSlotCount - Pass; ++K)
      if (FSlotStamp[Order[K + 1]] < FSlotStamp[Order[K]]) std::swap(Order[K], Order[K + 1]);
  int Slot = -1;
  for (int K = 0; K < FSlotCount && Slot < 0; ++K)
    if (!FSlotBusy[Order[K]]) Slot = Order[K];
  if (Slot < 0) return;

  TBlockImage& Work = FWorkImages[Slot];
  TBlockChannel& Coverage = FCoverages[Slot];
  if (Work.Width() != LayerImage.Width() || Work.Height() != LayerImage.Height()) {
    Work.SetSize(LayerImage.Width(), LayerImage.Height());
    Work.FreeTiles();
    Coverage.SetSize(LayerImage.Width(), LayerImage.Height());
    FSlotBusy[Slot] = false;
    FSlotLayer[Slot] = -1;
  }
  LayerImage.CloneTo(Work);
  Coverage.ClearChannel();
  FSlotLayer[Slot] = Index;
  FSlotBusy[Slot] = false;
  // Stamped on loading only: the early return above leaves the stamp as it is.
  FSlotStamp[Slot] = FUseCounter;
  ++FUseCounter;
}

void TFlowImage::Refresh(int Index, const TBlockImage& Source) {
  const int S = SlotOf(Index);
  if (S >= 0) Source.CloneTo(FWorkImages[S]);
}

TBlockImage& TFlowImage::ImageFor(int Index) { return FWorkImages[SlotOrFirst(Index)]; }

const TBlockImage& TFlowImage::ImageFor(int Index) const {
  return FWorkImages[SlotOrFirst(Index)];
}

TBlockChannel& TFlowImage::CoverageFor(int Index) { return FCoverages[SlotOrFirst(Index)]; }

const TBlockChannel& TFlowImage::CoverageFor(int Index) const {
  return FCoverages[SlotOrFirst(Index)];
}

void TFlowImage::SetBusy(int Index, bool Busy) { FSlotBusy[SlotOrFirst(Index)] = Busy; }

void TFlowImage::Reset() {
  // With no owner recorded, the next Acquire cannot return early on a stale copy.
  FSlotLayer.fill(-1);
  for (TBlockImage& Work : FWorkImages) Work.SetSize(IdleBufferSize, IdleBufferSize);
  for (TBlockChannel& Coverage : FCoverages) Coverage.SetSize(IdleBufferSize, IdleBufferSize);
}
