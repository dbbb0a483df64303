#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "Paper.h"
#include "brush/Stroke.h"
#include "eventfile/EventPacket.h"

// The viewer's drawing wait: with it on, at most one replay step per this many milliseconds.
inline constexpr std::uint32_t DrawingWaitMs = 8;

// Half of the physical memory: the tile budget of a replay when none is given.
[[nodiscard]] std::size_t DefaultMemoryBudget();

enum class TReplayState : std::uint8_t {
  Closed,      // nothing opened yet
  Broken,      // the file failed to load or validate (ScanReport() says why)
  Playing,     // steps remain
  Ended,       // a step returned False: the picture is complete
  OverBudget,  // stopped because the tiles outgrew the memory budget (Error() says so)
};

// One replay of an event file, exactly as the main window runs it: a fresh document,
// stroke and packet; the file loaded and validated; the lock applied; one step, which sets
// the canvas up, and a full composite; then one step per call, with a full composite after
// every step that reports NeedsRefresh (the last one does). The caller decides how many
// steps to take, so a replay can stop anywhere. Without a window nothing is painted.
class TReplay {
public:
  explicit TReplay(std::size_t MemoryBudget = DefaultMemoryBudget());

  [[nodiscard]] bool Open(const std::string& FileName, IPaintWindow* Wnd = nullptr);
  [[nodiscard]] bool OpenBytes(std::span<const std::uint8_t> Bytes, IPaintWindow* Wnd = nullptr);

  // One more step; False once the replay is over, also when this step ended it.
  bool StepOnce(IPaintWindow* Wnd = nullptr);
  void Run(IPaintWindow* Wnd = nullptr);

  TReplayState State() const { return FState; }
  bool Playing() const { return FState == TReplayState::Playing; }
  // The last step changed the document without showing it and the canvas was composited
  // anew: the window should repaint the whole view.
  bool LastNeedsRefresh() const { return FLastNeedsRefresh; }
  std::uint64_t Steps() const { return FSteps; }  // calls of TPaper.Step, the first included
  float Progress() const { return FPacket ? FPacket->Progress() : 0.0f; }
  const std::string& Error() const { return FError; }
  const TScanReport& ScanReport() const { return FReport; }
  std::size_t MemoryBudget() const { return FTiles.LimitBytes(); }
  // The most memory the document's tiles held at any moment (a shared tile counts once).
  std::size_t PeakTileBytes() const { return FTiles.PeakBytes(); }

  // Present once Open has been called.
  TPaper& Paper() { return *FPaper; }
  const TPaper& Paper() const { return *FPaper; }
  const TEventPacket& Packet() const { return *FPacket; }

private:
  [[nodiscard]] bool Start(const std::span<const std::uint8_t>* Bytes, const std::string* FileName,
                           IPaintWindow* Wnd);
  void TakeStep(IPaintWindow* Wnd);

  TTileAccount FTiles;  // every tile of the replay's document, at most the budget; it outlives them
  std::unique_ptr<TPaper> FPaper;
  std::unique_ptr<TStroke> FStroke;
  std::unique_ptr<TEventPacket> FPacket;
  TScanReport FReport;
  TReplayState FState = TReplayState::Closed;
  bool FLastNeedsRefresh = false;
  std::uint64_t FSteps = 0;
  std::string FError;
};
