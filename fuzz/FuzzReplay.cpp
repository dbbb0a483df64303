// libFuzzer target: validates any input as an event file and replays the valid ones
// headless to the end, as `tessera render` does.
#include <cstddef>
#include <cstdint>
#include <span>

#include "document/Replay.h"

namespace {

// Canvases above this edge are skipped: 24 layers with full undo rings of 1024 x 1024 stay
// below the memory budget, larger ones would only measure the machine.
constexpr int MaxFuzzCanvasEdge = 1024;
constexpr std::size_t FuzzBudgetBytes = std::size_t{1024} * 1024 * 1024;

std::uint16_t WordAt(std::span<const std::uint8_t> Data, std::size_t At) {
  return At + 1 < Data.size() ? static_cast<std::uint16_t>(Data[At] | Data[At + 1] << 8) : 0;
}

// False when a canvas record (512, 514, 515, 520) before the end record asks for an edge
// above Limit. Streams the scan rejects anyway may give either answer.
bool CanvasesWithin(std::span<const std::uint8_t> Data, int Limit) {
  std::size_t At = 0;
  while (At + 1 < Data.size()) {
    const TRecordKind Kind = RecordKindOf(WordAt(Data, At));
    if (Kind == TRecordKind::End || Kind == TRecordKind::Invalid) return true;
    const TRecordShape& Shape = RecordShapeOf(Kind);
    if (Shape.CanvasSize && (WordAt(Data, At + 2) > Limit || WordAt(Data, At + 4) > Limit))
      return false;
    At += 2 + std::size_t{Shape.Fixed};
    if (Shape.Element != 0) At += 2 + std::size_t{WordAt(Data, At)} * Shape.Element;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::span<const std::uint8_t> Bytes(Data, Size);
  if (!CanvasesWithin(Bytes, MaxFuzzCanvasEdge)) return 0;
  TReplay Replay(FuzzBudgetBytes);
  if (Replay.OpenBytes(Bytes)) Replay.Run();
  return 0;
}
