#include "eventfile/EventPacket.h"

#include "brush/Stroke.h"

namespace {

constexpr int PacketCapacity = 256000;
constexpr int LoadCapacity = 65536;
constexpr std::uint16_t AllMarkers = 0xFFFF;
constexpr int PrefetchAhead = 512;

bool Fail(TScanReport& Report, TScanFault Fault, int Offset, std::uint16_t Code) {
  Report.Fault = Fault;
  Report.Offset = Offset;
  Report.Code = Code;
  return false;
}

bool IsSetUp(TRecordKind Kind) {
  return Kind == TRecordKind::CanvasSetUp || Kind == TRecordKind::AlternativeSetUp;
}

// Steps over one record's payload after its code, without decoding more than the canvas
// size and the element count.
TScanFault SkipPayload(TMyMemory& Source, TRecordKind Kind, bool First, TScanReport& Report) {
  const TRecordShape& Shape = RecordShapeOf(Kind);
  const int CountBytes = Shape.Element != 0 ? 2 : 0;
  if (Source.Remaining() < Shape.Fixed + CountBytes) return TScanFault::CutShort;
  if (Shape.CanvasSize) {
    const int Width = Source.ReadWord();
    const int Height = Source.ReadWord();
    Source.Skip(Shape.Fixed - 4);
    if (First && IsSetUp(Kind)) {
      Report.Width = Width;
      Report.Height = Height;
    }
    // The tile grid cannot hold more, and a hostile file must not make us allocate it.
    if (Width > MaxCanvasEdge || Height > MaxCanvasEdge) return TScanFault::CanvasTooLarge;
  } else {
    Source.Skip(Shape.Fixed);
  }
  if (CountBytes == 0) return TScanFault::None;
  const int Count = Source.ReadWord();
  const int Bytes = Count * Shape.Element;
  if (Source.Remaining() < Bytes) return TScanFault::CutShort;
  Source.Skip(Bytes);
  if (Kind == TRecordKind::FreehandStroke) Report.Samples += 1 + Count;
  return TScanFault::None;
}

}  // namespace

TEventPacket::TEventPacket() : FBuffer(PacketCapacity) {}

TEventPacket::~TEventPacket() = default;

bool TEventPacket::LoadFromFile(const std::string& FileName, bool& Locked, TScanReport* Report) {
  TMyMemory Source(LoadCapacity);
  // An unreadable file leaves Source empty, which the scan rejects.
  const bool Loaded = Source.LoadFromFile(FileName);
  Source.Rewind();
  const bool Valid = Scan(Source, Locked, Report);
  if (!Loaded && Report) *Report = TScanReport{.Fault = TScanFault::Unreadable};
  return Valid;
}

bool TEventPacket::LoadFromBytes(std::span<const std::uint8_t> Bytes, bool& Locked,
                                 TScanReport* Report) {
  if (Bytes.size() > static_cast<std::uint64_t>(MaxStreamBytes)) {
    Locked = false;
    if (Report) *Report = TScanReport{.Fault = TScanFault::Unreadable};
    return false;
  }
  const int Size = static_cast<int>(Bytes.size());
  TMyMemory Source(Size);
  Source.Write(Bytes.data(), Size);
  Source.Rewind();
  return Scan(Source, Locked, Report);
}

bool TEventPacket::Scan(TMyMemory& Source, bool& Locked, TScanReport* Report) {
  TScanReport Unused;
  TScanReport& R = Report ? *Report : Unused;
  R = TScanReport{};
  Locked = false;
  bool First = true;
  for (;;) {
    const int Start = Source.Position();
    if (Source.Remaining() < 2) {
      const bool Nothing = Source.Remaining() == 0;
      return Fail(R, Nothing ? TScanFault::MissingEnd : TScanFault::CutShort, Start, 0);
    }
    // The walk hops through memory it has not touched yet; asking for the bytes a little
    // ahead keeps it from waiting on memory at every record.
    if (Source.Remaining() > PrefetchAhead) __builtin_prefetch(Source.Current() + PrefetchAhead);
    const std::uint16_t Code = Source.ReadWord();
    const TRecordKind Kind = RecordKindOf(Code);
    if (Kind == TRecordKind::Invalid) return Fail(R, TScanFault::UnknownCode, Start, Code);
    ++R.Records[static_cast<int>(Kind)];
    // Markers never count as the first record.
    if (Kind == TRecordKind::LockMarker) {
      R.Markers |= static_cast<std::uint16_t>(1u << (Code - EventCode::FirstLockMarker));
      continue;
    }
    const TScanFault Fault = SkipPayload(Source, Kind, First, R);
    if (Fault != TScanFault::None) return Fail(R, Fault, Start, Code);
    if (First) {
      if (!IsSetUp(Kind)) return Fail(R, TScanFault::FirstNotCanvas, Start, Code);
      First = false;
    }
    if (Kind == TRecordKind::End) break;
  }
  // The whole source is adopted, bytes after the end record included.
  FBuffer.Clear();
  FBuffer.Write(Source.Memory(), Source.Size());
  FBuffer.Rewind();
  if (R.Markers == 0) return true;
  if (R.Markers != AllMarkers) return Fail(R, TScanFault::IncompleteMarkers, 0, 0);
  Locked = true;
  return true;
}
