#include "HeadlessReplay.h"

THeadlessReplay::THeadlessReplay(std::unique_ptr<TEventPacket> Packet, bool Locked,
                                 std::size_t BudgetBytes)
    : FPacket(std::move(Packet)), FBudgetBytes(BudgetBytes) {
  FPaper.SetLocked(Locked);
}

bool THeadlessReplay::Step() {
  if (FEnded) return false;
  bool NeedsRefresh = false;
  const bool More = FPaper.Step(*FPacket, FStroke, nullptr, NeedsRefresh);
  ++FSteps;
  // The first step sets the canvas up, and the viewer composites it whatever it reports.
  if (NeedsRefresh || FSteps == 1) FPaper.RecompositeAll();
  FOverBudget = FPaper.LiveTileBytes() > FBudgetBytes;
  FEnded = !More || FOverBudget;
  return !FEnded;
}
