/*
 * Collects an event stream in memory and saves it to a file. Each record method appends its code
 * and then its payload fields through small helpers, so the order of calls in a chain is the order
 * of bytes in the file, and it has to match what the TEventPacket decoders read. Whether the
 * records form a valid stream is left to the caller: for the scan to accept it, a canvas set-up
 * must come before any record but lock markers, and End must close it.
 */
#include "eventfile/EventWriter.h"

#include <algorithm>
#include <cstdio>

namespace {
// Counts are stored as uint16, so longer lists are cut to this size. Without the cut, 65536 points
// would be announced as 0 and the scan would take the points for records.
constexpr std::size_t MaxCount = 65535;
}

TEventWriter& TEventWriter::Code(std::uint16_t Value) { return Word(Value); }

TEventWriter& TEventWriter::Byte(std::uint8_t Value) {
  FBytes.push_back(Value);
  return *this;
}

// Low byte first: 512 (0x0200) is stored as 00 02.
TEventWriter& TEventWriter::Word(std::uint16_t Value) {
  Byte(static_cast<std::uint8_t>(Value & 0xFF));
  return Byte(static_cast<std::uint8_t>(Value >> 8));
}

// The cast keeps the bit pattern, so -1 is stored as FF FF.
TEventWriter& TEventWriter::Int16(std::int16_t Value) {
  return Word(static_cast<std::uint16_t>(Value));
}

// Data must not point into this writer's own bytes, because a vector cannot insert a range of
// itself.
TEventWriter& TEventWriter::Raw(std::span<const std::uint8_t> Data) {
  FBytes.insert(FBytes.end(), Data.begin(), Data.end());
  return *this;
}

TEventWriter& TEventWriter::Truncate(std::size_t Count) {
  // The cap keeps the unsigned subtraction from wrapping; a Count above the size empties the
  // stream.
  FBytes.resize(FBytes.size() - std::min(Count, FBytes.size()));
  return *this;
}

// The top byte of Colour is dropped: 0x00FF8000 is stored as FF 80 00, the order ReadTriple
// expects.
TEventWriter& TEventWriter::Triple(std::uint32_t Colour) {
  Byte(static_cast<std::uint8_t>(Colour >> 16));
  Byte(static_cast<std::uint8_t>(Colour >> 8));
  return Byte(static_cast<std::uint8_t>(Colour));
}

// The order is that of ReadBrushBlock and adds up to 1 + 3 + 1 + 6 * 2 = 17 bytes. BrushSize sits
// where the decoder reads the radius.
TEventWriter& TEventWriter::BrushFields(const TBrushBlock& B) {
  Byte(B.Layer).Triple(B.Colour).Byte(B.Flags);
  Word(B.MinSizePercent).Word(B.BrushSize).Word(B.PressureGamma);
  return Word(B.MixPercent).Word(B.FollowPercent).Word(B.FadeLength);
}

TEventWriter& TEventWriter::Sample6(const TSample& S) {
  return Int16(S.X).Int16(S.Y).Int16(S.Pressure);
}

// Count is written as given and not compared with what follows. In a valid stream exactly Count
// samples must come next, or the scan loses the record boundaries.
TEventWriter& TEventWriter::StrokeHeader(std::uint8_t Tool, const TBrushBlock& Brush, TSample First,
                                         std::uint16_t Count) {
  return Code(Tool).BrushFields(Brush).Sample6(First).Word(Count);
}

TEventWriter& TEventWriter::Samples(std::span<const TSample> List) {
  for (const TSample& S : List) Sample6(S);
  return *this;
}

TEventWriter& TEventWriter::StrokeRecord(std::uint8_t Tool, const TBrushBlock& Brush,
                                         std::span<const TSample> List) {
  const TSample First = List.empty() ? TSample{} : List.front();
  // The first sample already sits in the header, so five samples give a count of 4. The empty case
  // is handled apart because size() - 1 would wrap around there.
  const auto Further = List.empty() ? List : List.subspan(1, std::min(List.size() - 1, MaxCount));
  StrokeHeader(Tool, Brush, First, static_cast<std::uint16_t>(Further.size()));
  return Samples(Further);
}

// The tool kind is a payload field after the brush block here, whereas a freehand stroke has it as
// its record code. ReadStraightStroke ignores a kind outside 0..4.
TEventWriter& TEventWriter::StraightStroke(const TBrushBlock& Brush, std::int16_t Tool,
                                           std::int16_t X1, std::int16_t Y1, std::int16_t X2,
                                           std::int16_t Y2) {
  Code(EventCode::StraightStroke).BrushFields(Brush).Int16(Tool);
  return Int16(X1).Int16(Y1).Int16(X2).Int16(Y2);
}

// Common start of the records whose payload opens with a single byte, in most cases the layer;
// callers chain the remaining fields onto it.
TEventWriter& TEventWriter::ByteRecord(std::uint16_t RecordCode, std::uint8_t Value) {
  return Code(RecordCode).Byte(Value);
}

// Mode is stored unchecked; the decoder does not deliver one above 3.
TEventWriter& TEventWriter::AddLayer(std::uint8_t Mode) {
  return ByteRecord(EventCode::AddLayer, Mode);
}
TEventWriter& TEventWriter::DeleteLayer(std::uint8_t Layer) {
  return ByteRecord(EventCode::DeleteLayer, Layer);
}
TEventWriter& TEventWriter::MergeVisible() { return Code(EventCode::MergeVisible); }
TEventWriter& TEventWriter::DuplicateLayer(std::uint8_t Layer) {
  return ByteRecord(EventCode::DuplicateLayer, Layer);
}
TEventWriter& TEventWriter::MoveLayer(std::uint8_t From, std::uint8_t To) {
  return ByteRecord(EventCode::MoveLayer, From).Byte(To);
}
TEventWriter& TEventWriter::MergeDown(std::uint8_t Layer) {
  return ByteRecord(EventCode::MergeDown, Layer);
}
TEventWriter& TEventWriter::UndoLayer(std::uint8_t Layer) {
  return ByteRecord(EventCode::UndoLayer, Layer);
}
TEventWriter& TEventWriter::SelectLayer(std::uint8_t Layer) {
  return ByteRecord(EventCode::SelectLayer, Layer);
}
// Only a 1 reads back as visible; 0 and 2..255 all read back as hidden.
TEventWriter& TEventWriter::LayerVisibility(std::uint8_t Layer, std::uint8_t Visible) {
  return ByteRecord(EventCode::LayerVisibility, Layer).Byte(Visible);
}
TEventWriter& TEventWriter::LayerOpacity(std::uint8_t Layer, std::uint8_t Opacity) {
  return ByteRecord(EventCode::LayerOpacity, Layer).Byte(Opacity);
}
TEventWriter& TEventWriter::LayerMode(std::uint8_t Layer, std::uint8_t Mode) {
  return ByteRecord(EventCode::LayerMode, Layer).Byte(Mode);
}
TEventWriter& TEventWriter::SoloLayer(std::uint8_t Layer) {
  return ByteRecord(EventCode::SoloLayer, Layer);
}
// The enumerators are the record codes themselves, and all five records share the layout of a
// single layer byte.
TEventWriter& TEventWriter::EditLayer(TLayerEdit Edit, std::uint8_t Layer) {
  return ByteRecord(static_cast<std::uint16_t>(Edit), Layer);
}
TEventWriter& TEventWriter::FillLayer(std::uint8_t Layer, std::uint32_t Colour) {
  return ByteRecord(EventCode::FillLayer, Layer).Triple(Colour);
}
TEventWriter& TEventWriter::OffsetLayer(std::uint8_t Layer, std::int16_t DX, std::int16_t DY) {
  return ByteRecord(EventCode::OffsetLayer, Layer).Int16(DX).Int16(DY);
}

TEventWriter& TEventWriter::EraseRect(std::uint8_t Layer, std::int16_t X, std::int16_t Y,
                                      std::int16_t W, std::int16_t H) {
  return ByteRecord(EventCode::EraseRect, Layer).Int16(X).Int16(Y).Int16(W).Int16(H);
}

TEventWriter& TEventWriter::FillRect(std::uint8_t Layer, std::int16_t X, std::int16_t Y,
                                     std::int16_t W, std::int16_t H, std::uint32_t Colour) {
  return ByteRecord(EventCode::FillRect, Layer).Int16(X).Int16(Y).Int16(W).Int16(H).Triple(Colour);
}

TEventWriter& TEventWriter::PointList(std::span<const TPoint> Points) {
  const auto Written = Points.first(std::min(Points.size(), MaxCount));
  Word(static_cast<std::uint16_t>(Written.size()));
  for (const TPoint& P : Written) {
    // Coordinates are narrowed to int16, so they must lie in -32768..32767: an X of 40000 would be
    // stored as -25536.
    Int16(static_cast<std::int16_t>(P.X)).Int16(static_cast<std::int16_t>(P.Y));
  }
  return *this;
}

TEventWriter& TEventWriter::ErasePolygon(std::uint8_t Layer, std::span<const TPoint> Points) {
  return ByteRecord(EventCode::ErasePolygon, Layer).PointList(Points);
}

TEventWriter& TEventWriter::FillPolygon(std::uint8_t Layer, std::uint32_t Colour,
                                        std::span<const TPoint> Points) {
  // The colour precedes the points because the count has to follow the fixed part of the payload
  // directly; PayloadLength and the scan look for it there.
  return ByteRecord(EventCode::FillPolygon, Layer).Triple(Colour).PointList(Points);
}

// Sizes are not limited here, but the scan rejects a width or height above MaxCanvasEdge.
TEventWriter& TEventWriter::SizeRecord(std::uint16_t RecordCode, std::uint16_t Width,
                                       std::uint16_t Height) {
  return Code(RecordCode).Word(Width).Word(Height);
}

TEventWriter& TEventWriter::CanvasSetUp(std::uint16_t Width, std::uint16_t Height) {
  return SizeRecord(EventCode::CanvasSetUp, Width, Height);
}
TEventWriter& TEventWriter::PaperColour(std::uint32_t Colour) {
  return Code(EventCode::PaperColour).Triple(Colour);
}
TEventWriter& TEventWriter::CanvasResize(std::uint16_t Width, std::uint16_t Height,
                                         std::uint8_t Anchor) {
  return SizeRecord(EventCode::CanvasResize, Width, Height).Byte(Anchor);
}
TEventWriter& TEventWriter::CanvasScale(std::uint16_t Width, std::uint16_t Height) {
  return SizeRecord(EventCode::CanvasScale, Width, Height);
}
// The code is the whole record: the direction lies in the choice between 516 and 517.
TEventWriter& TEventWriter::RotateCanvas(TCanvasRotation Rotation) {
  return Code(static_cast<std::uint16_t>(Rotation));
}
TEventWriter& TEventWriter::ClearAllUndo() { return Code(EventCode::ClearAllUndo); }
TEventWriter& TEventWriter::ClearLayerUndo(std::uint8_t Layer) {
  return ByteRecord(EventCode::ClearLayerUndo, Layer);
}
TEventWriter& TEventWriter::AlternativeSetUp(std::uint16_t Width, std::uint16_t Height) {
  return SizeRecord(EventCode::AlternativeSetUp, Width, Height);
}
TEventWriter& TEventWriter::EditVisibleLayers(TVisibleLayersEdit Edit) {
  return Code(static_cast<std::uint16_t>(Edit));
}

TEventWriter& TEventWriter::LockMarker(int Number) {
  // Number is not checked: 15 gives 783, the last valid marker, while 16 gives 784, which the scan
  // rejects as an unknown code.
  return Code(static_cast<std::uint16_t>(EventCode::FirstLockMarker + Number));
}

// The scan reports a stream as locked only when it has seen all sixteen, and fails one that has
// just some of them.
TEventWriter& TEventWriter::LockMarkers() {
  for (int N = 0; N < EventCode::LockMarkerCount; ++N) LockMarker(N);
  return *this;
}

// The scan stops at this record, yet bytes appended after it are still adopted into the packet's
// buffer.
TEventWriter& TEventWriter::End() { return Code(EventCode::End); }

bool TEventWriter::SaveToFile(const std::string& FileName) const {
  // Binary mode keeps Windows from expanding each 0A byte to 0D 0A. An existing file of that name
  // is emptied first.
  std::FILE* File = std::fopen(FileName.c_str(), "wb");
  if (!File) return false;
  // An empty writer's buffer may be null, which fwrite must not be given.
  const bool Written =
      FBytes.empty() || std::fwrite(FBytes.data(), 1, FBytes.size(), File) == FBytes.size();
  // fclose comes first in the condition so that the file is closed even after a failed write. Its
  // result counts too, since buffered bytes may only reach the disk, or fail to, at that point.
  return std::fclose(File) == 0 && Written;
}
