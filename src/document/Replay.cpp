/*
 * Replays an event file step by step into a fresh document while holding its tiles to a memory
 * budget. Open and OpenBytes meet in Start, which loads the packet, takes the first step and
 * composites. StepOnce then takes one step per call, and Run repeats it until the state is no
 * longer Playing. FState carries the outcome between calls, so StepOnce does nothing until Start
 * has succeeded.
 */
#include "Replay.h"

#include <fstream>
#include <limits>

namespace {

constexpr std::size_t MiB = std::size_t{1} << 20;
// When the physical memory cannot be read.
constexpr std::size_t FallbackBudget = std::size_t{2} << 30;

std::size_t PhysicalMemory() {
  std::ifstream Info("/proc/meminfo");
  std::string Key;
  std::size_t KiB = 0;
  // Reads a key and its number, then skips the rest of the line with the unit. A file that cannot
  // be opened or a line that does not parse ends the loop with 0, which selects FallbackBudget.
  while (Info >> Key >> KiB) {
    if (Key == "MemTotal:") return KiB * 1024;
    Info.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return 0;
}

}  // namespace

std::size_t DefaultMemoryBudget() {
  const std::size_t Physical = PhysicalMemory();
  return Physical != 0 ? Physical / 2 : FallbackBudget;
}

TReplay::TReplay(std::size_t MemoryBudget) : FTiles(MemoryBudget) {}

bool TReplay::Open(const std::string& FileName, IPaintWindow* Wnd) {
  return Start(nullptr, &FileName, Wnd);
}

bool TReplay::OpenBytes(std::span<const std::uint8_t> Bytes, IPaintWindow* Wnd) {
  return Start(&Bytes, nullptr, Wnd);
}

// Loads from Bytes when given, else from the file.
bool TReplay::Start(const std::span<const std::uint8_t>* Bytes, const std::string* FileName,
                    IPaintWindow* Wnd) {
  FPaper.reset();
  FPacket.reset();
  // Comes after the old document is released, so that its tiles do not count towards the new peak.
  FTiles.ResetPeak();
  const TTileAccountScope Scope(&FTiles);
  FPaper = std::make_unique<TPaper>();
  FPacket = std::make_unique<TEventPacket>();
  FStroke = std::make_unique<TStroke>();
  FSteps = 0;
  FLastNeedsRefresh = false;
  FError.clear();
  bool Locked = false;
  const bool Valid = Bytes ? FPacket->LoadFromBytes(*Bytes, Locked, &FReport)
                           : FPacket->LoadFromFile(*FileName, Locked, &FReport);
  if (!Valid) {
    FState = TReplayState::Broken;
    return false;
  }
  if (Locked) FPaper->SetLocked(true);
  FState = TReplayState::Playing;
  TakeStep(Wnd);  // the first record sets the canvas up
  if (FState != TReplayState::OverBudget) FPaper->RecompositeAll();
  FLastNeedsRefresh = true;
  // True means that the file loaded, not that steps remain: the first step may already have left
  // Ended or OverBudget.
  return true;
}

bool TReplay::StepOnce(IPaintWindow* Wnd) {
  if (FState != TReplayState::Playing) return false;
  const TTileAccountScope Scope(&FTiles);
  TakeStep(Wnd);
  if (FLastNeedsRefresh && FState != TReplayState::OverBudget) FPaper->RecompositeAll();
  return FState == TReplayState::Playing;
}

void TReplay::Run(IPaintWindow* Wnd) {
  while (StepOnce(Wnd)) {
  }
}

// A step whose tiles would pass the budget ends the replay there: no tile beyond the budget
// is made, and the document is not shown half changed.
void TReplay::TakeStep(IPaintWindow* Wnd) {
  ++FSteps;
  try {
    if (!FPaper->Step(*FPacket, *FStroke, Wnd, FLastNeedsRefresh)) FState = TReplayState::Ended;
  } catch (const TTileBudgetExceeded& Over) {
    FState = TReplayState::OverBudget;
    // Percentage and MiB are cut to whole numbers: a need of 2621440 bytes, 2.5 MiB, reads as 2
    // MiB.
    FError = "replay stopped at " + std::to_string(static_cast<int>(FPacket->Progress())) +
             " % of the file: its images need " + std::to_string(Over.NeededBytes / MiB) +
             " MiB, more than the memory budget of " + std::to_string(Over.LimitBytes / MiB) +
             " MiB";
  }
}
