#include "eventfile/EventWriter.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr std::size_t MaxCount = 65535;
}

EventWriter& EventWriter::Code(std::uint16_t Value) { return Word(Value); }

EventWriter& EventWriter::Byte(std::uint8_t Value) {
  FBytes.push_back(Value);
  return *this;
}

EventWriter& EventWriter::Word(std::uint16_t Value) {
  Byte(static_cast<std::uint8_t>(Value & 0xFF));
  return Byte(static_cast<std::uint8_t>(Value >> 8));
}

EventWriter& EventWriter::Int16(std::int16_t Value) {
  return Word(static_cast<std::uint16_t>(Value));
}

EventWriter& EventWriter::Raw(std::span<const std::uint8_t> Data) {
  FBytes.insert(FBytes.end(), Data.begin(), Data.end());
  return *this;
}

EventWriter& EventWriter::Truncate(std::size_t Count) {
  FBytes.resize(FBytes.size() - std::min(Count, FBytes.size()));
  return *this;
}

EventWriter& EventWriter::Triple(std::uint32_t Colour) {
  Byte(static_cast<std::uint8_t>(Colour >> 16));
  Byte(static_cast<std::uint8_t>(Colour >> 8));
  return Byte(static_cast<std::uint8_t>(Colour));
}

EventWriter& EventWriter::BrushFields(const BrushBlock& B) {
  Byte(B.Layer).Triple(B.Colour).Byte(B.Flags);
  Word(B.MinSizePercent).Word(B.BrushSize).Word(B.PressureGamma);
  return Word(B.MixPercent).Word(B.FollowPercent).Word(B.FadeLength);
}

EventWriter& EventWriter::Sample6(const Sample& S) {
  return Int16(S.X).Int16(S.Y).Int16(S.Pressure);
}

EventWriter& EventWriter::StrokeHeader(std::uint8_t Tool, const BrushBlock& Brush, Sample First,
                                       std::uint16_t Count) {
  return Code(Tool).BrushFields(Brush).Sample6(First).Word(Count);
}

EventWriter& EventWriter::Samples(std::span<const Sample> List) {
  for (const Sample& S : List) Sample6(S);
  return *this;
}

EventWriter& EventWriter::StrokeRecord(std::uint8_t Tool, const BrushBlock& Brush,
                                       std::span<const Sample> List) {
  const Sample First = List.empty() ? Sample{} : List.front();
  const auto Further = List.empty() ? List : List.subspan(1, std::min(List.size() - 1, MaxCount));
  StrokeHeader(Tool, Brush, First, static_cast<std::uint16_t>(Further.size()));
  return Samples(Further);
}

EventWriter& EventWriter::StraightStroke(const BrushBlock& Brush, std::int16_t Tool,
                                         std::int16_t X1, std::int16_t Y1, std::int16_t X2,
                                         std::int16_t Y2) {
  Code(EventCode::StraightStroke).BrushFields(Brush).Int16(Tool);
  return Int16(X1).Int16(Y1).Int16(X2).Int16(Y2);
}

EventWriter& EventWriter::ByteRecord(std::uint16_t RecordCode, std::uint8_t Value) {
  return Code(RecordCode).Byte(Value);
}

EventWriter& EventWriter::AddLayer(std::uint8_t Mode) {
  return ByteRecord(EventCode::AddLayer, Mode);
}
EventWriter& EventWriter::DeleteLayer(std::uint8_t Layer) {
  return ByteRecord(EventCode::DeleteLayer, Layer);
}
EventWriter& EventWriter::MergeVisible() { return Code(EventCode::MergeVisible); }
EventWriter& EventWriter::DuplicateLayer(std::uint8_t Layer) {
  return ByteRecord(EventCode::DuplicateLayer, Layer);
}
EventWriter& EventWriter::MoveLayer(std::uint8_t From, std::uint8_t To) {
  return ByteRecord(EventCode::MoveLayer, From).Byte(To);
}
EventWriter& EventWriter::MergeDown(std::uint8_t Layer) {
  return ByteRecord(EventCode::MergeDown, Layer);
}
EventWriter& EventWriter::UndoLayer(std::uint8_t Layer) {
  return ByteRecord(EventCode::UndoLayer, Layer);
}
EventWriter& EventWriter::SelectLayer(std::uint8_t Layer) {
  return ByteRecord(EventCode::SelectLayer, Layer);
}
EventWriter& EventWriter::LayerVisibility(std::uint8_t Layer, std::uint8_t Visible) {
  return ByteRecord(EventCode::LayerVisibility, Layer).Byte(Visible);
}
EventWriter& EventWriter::LayerOpacity(std::uint8_t Layer, std::uint8_t Opacity) {
  return ByteRecord(EventCode::LayerOpacity, Layer).Byte(Opacity);
}
EventWriter& EventWriter::LayerMode(std::uint8_t Layer, std::uint8_t Mode) {
  return ByteRecord(EventCode::LayerMode, Layer).Byte(Mode);
}
EventWriter& EventWriter::SoloLayer(std::uint8_t Layer) {
  return ByteRecord(EventCode::SoloLayer, Layer);
}
EventWriter& EventWriter::EditLayer(LayerEdit Edit, std::uint8_t Layer) {
  return ByteRecord(static_cast<std::uint16_t>(Edit), Layer);
}
EventWriter& EventWriter::FillLayer(std::uint8_t Layer, std::uint32_t Colour) {
  return ByteRecord(EventCode::FillLayer, Layer).Triple(Colour);
}
EventWriter& EventWriter::OffsetLayer(std::uint8_t Layer, std::int16_t DX, std::int16_t DY) {
  return ByteRecord(EventCode::OffsetLayer, Layer).Int16(DX).Int16(DY);
}

EventWriter& EventWriter::EraseRect(std::uint8_t Layer, std::int16_t X, std::int16_t Y,
                                    std::int16_t W, std::int16_t H) {
  return ByteRecord(EventCode::EraseRect, Layer).Int16(X).Int16(Y).Int16(W).Int16(H);
}

EventWriter& EventWriter::FillRect(std::uint8_t Layer, std::int16_t X, std::int16_t Y,
                                   std::int16_t W, std::int16_t H, std::uint32_t Colour) {
  return ByteRecord(EventCode::FillRect, Layer).Int16(X).Int16(Y).Int16(W).Int16(H).Triple(Colour);
}

EventWriter& EventWriter::PointList(std::span<const TPoint> Points) {
  const auto Written = Points.first(std::min(Points.size(), MaxCount));
  Word(static_cast<std::uint16_t>(Written.size()));
  for (const TPoint& P : Written) {
    Int16(static_cast<std::int16_t>(P.X)).Int16(static_cast<std::int16_t>(P.Y));
  }
  return *this;
}

EventWriter& EventWriter::ErasePolygon(std::uint8_t Layer, std::span<const TPoint> Points) {
  return ByteRecord(EventCode::ErasePolygon, Layer).PointList(Points);
}

EventWriter& EventWriter::FillPolygon(std::uint8_t Layer, std::uint32_t Colour,
                                      std::span<const TPoint> Points) {
  return ByteRecord(EventCode::FillPolygon, Layer).Triple(Colour).PointList(Points);
}

EventWriter& EventWriter::SizeRecord(std::uint16_t RecordCode, std::uint16_t Width,
                                     std::uint16_t Height) {
  return Code(RecordCode).Word(Width).Word(Height);
}

EventWriter& EventWriter::CanvasSetUp(std::uint16_t Width, std::uint16_t Height) {
  return SizeRecord(EventCode::CanvasSetUp, Width, Height);
}
EventWriter& EventWriter::PaperColour(std::uint32_t Colour) {
  return Code(EventCode::PaperColour).Triple(Colour);
}
EventWriter& EventWriter::CanvasResize(std::uint16_t Width, std::uint16_t Height,
                                       std::uint8_t Anchor) {
  return SizeRecord(EventCode::CanvasResize, Width, Height).Byte(Anchor);
}
EventWriter& EventWriter::CanvasScale(std::uint16_t Width, std::uint16_t Height) {
  return SizeRecord(EventCode::CanvasScale, Width, Height);
}
EventWriter& EventWriter::RotateCanvas(CanvasRotation Rotation) {
  return Code(static_cast<std::uint16_t>(Rotation));
}
EventWriter& EventWriter::ClearAllUndo() { return Code(EventCode::ClearAllUndo); }
EventWriter& EventWriter::ClearLayerUndo(std::uint8_t Layer) {
  return ByteRecord(EventCode::ClearLayerUndo, Layer);
}
EventWriter& EventWriter::AlternativeSetUp(std::uint16_t Width, std::uint16_t Height) {
  return SizeRecord(EventCode::AlternativeSetUp, Width, Height);
}
EventWriter& EventWriter::EditVisibleLayers(VisibleLayersEdit Edit) {
  return Code(static_cast<std::uint16_t>(Edit));
}

EventWriter& EventWriter::LockMarker(int Number) {
  return Code(static_cast<std::uint16_t>(EventCode::FirstLockMarker + Number));
}

EventWriter& EventWriter::LockMarkers() {
  for (int N = 0; N < EventCode::LockMarkerCount; ++N) LockMarker(N);
  return *this;
}

EventWriter& EventWriter::End() { return Code(EventCode::End); }

bool EventWriter::SaveToFile(const std::string& FileName) const {
  std::FILE* File = std::fopen(FileName.c_str(), "wb");
  if (!File) return false;
  // An empty writer's buffer may be null, which fwrite must not be given.
  const bool Written =
      FBytes.empty() || std::fwrite(FBytes.data(), 1, FBytes.size(), File) == FBytes.size();
  return std::fclose(File) == 0 && Written;
}
