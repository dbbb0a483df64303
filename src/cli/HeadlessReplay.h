#pragma once

#include <cstddef>
#include <memory>

#include "brush/Stroke.h"
#include "document/Paper.h"
#include "eventfile/EventPacket.h"

// A validated stream replayed without a window, the way the viewer plays it: the first
// step sets the canvas up and is composited; after that every step that reports
// NeedsRefresh is composited too, the last one included. The replay stops early, and for
// good, when the document's live tiles pass the memory budget.
class THeadlessReplay {
public:
  THeadlessReplay(std::unique_ptr<TEventPacket> Packet, bool Locked, std::size_t BudgetBytes);

  // One call of TPaper.Step and its compositing; False once the replay has ended or stopped.
  [[nodiscard]] bool Step();
  int Steps() const { return FSteps; }
  bool OverBudget() const { return FOverBudget; }
  std::size_t BudgetBytes() const { return FBudgetBytes; }

  TPaper& Paper() { return FPaper; }
  const TEventPacket& Packet() const { return *FPacket; }

private:
  TPaper FPaper;
  TStroke FStroke;
  std::unique_ptr<TEventPacket> FPacket;
  std::size_t FBudgetBytes;
  int FSteps = 0;
  bool FEnded = false;
  bool FOverBudget = false;
};
