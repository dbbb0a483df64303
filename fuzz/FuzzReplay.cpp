// libFuzzer target: validates any input as an event file and replays the valid ones
// headless to the end, as `tessera render` does.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "HeadlessReplay.h"
#include "eventfile/EventPacket.h"

namespace {

// Canvases above this edge are skipped: 24 layers with full undo rings of 1024 x 1024 stay
// below the memory budget, larger ones would only measure the machine.
constexpr int MaxFuzzCanvasEdge = 1024;
constexpr std::size_t FuzzBudgetBytes = std::size_t{1024} * 1024 * 1024;

std::uint16_t WordAt(const std::uint8_t* P) { return static_cast<std::uint16_t>(P[0] | P[1] << 8); }

// True when no canvas record (512, 514, 515, 520) of the validated stream asks for an edge
// above Limit. The scan admitted only complete records up to the end record.
bool CanvasesWithin(const TMyMemory& Stream, int Limit) {
  const std::uint8_t* P = Stream.Memory();
  for (;;) {
    const TRecordKind Kind = RecordKindOf(WordAt(P));
    if (Kind == TRecordKind::End) return true;
    const TRecordShape& Shape = RecordShapeOf(Kind);
    if (Shape.CanvasSize && (WordAt(P + 2) > Limit || WordAt(P + 4) > Limit)) return false;
    std::size_t Length = 2 + std::size_t{Shape.Fixed};
    if (Shape.Element != 0) Length += 2 + std::size_t{WordAt(P + Length)} * Shape.Element;
    P += Length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size > INT_MAX / 2) return 0;
  TMyMemory Source(65536);
  Source.Write(Data, static_cast<int>(Size));
  Source.Rewind();
  auto Packet = std::make_unique<TEventPacket>();
  bool Locked = false;
  if (!Packet->Scan(Source, Locked)) return 0;
  if (!CanvasesWithin(Packet->Buffer(), MaxFuzzCanvasEdge)) return 0;
  THeadlessReplay Replay(std::move(Packet), Locked, FuzzBudgetBytes);
  while (Replay.Step()) {
  }
  return 0;
}
