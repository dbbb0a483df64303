#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "eventfile/EventFormat.h"
#include "raster/Point.h"

// Bits of a brush block's flags byte; the other bits are stored but mean nothing.
namespace BrushFlag {
inline constexpr std::uint8_t PressureSize = 1;
inline constexpr std::uint8_t PressureOpacity = 2;
inline constexpr std::uint8_t SoftEdge = 4;
}  // namespace BrushFlag

// V as unsigned 8.8 fixed point, rounded to the nearest 1/256 (V in 0 .. 255.99).
constexpr std::uint16_t Fixed88(double V) { return static_cast<std::uint16_t>(V * 256.0 + 0.5); }

// The 17-byte brush block of stroke records, each field as stored in the file.
struct BrushBlock {
  std::uint8_t Layer = 0;
  std::uint32_t Colour = 0;          // 0xRRGGBB, stored as the triple R, G, B
  std::uint8_t Flags = 0;            // BrushFlag bits
  std::uint16_t MinSizePercent = 0;  // this and the fields below: 8.8 fixed point
  std::uint16_t BrushSize = Fixed88(1.0);
  std::uint16_t PressureGamma = Fixed88(1.0);
  std::uint16_t MixPercent = 0;
  std::uint16_t FollowPercent = 0;
  std::uint16_t FadeLength = 0;
};

// A pen sample as stored; a pressure of 1024 is full pressure.
struct Sample {
  std::int16_t X = 0;
  std::int16_t Y = 0;
  std::int16_t Pressure = 1024;
};

enum class LayerEdit : std::uint16_t {
  FlipVertical = EventCode::FlipLayerVertical,
  FlipHorizontal = EventCode::FlipLayerHorizontal,
  Rotate180 = EventCode::RotateLayer180,
  Invert = EventCode::InvertLayer,
  Clear = EventCode::ClearLayer,
};

enum class VisibleLayersEdit : std::uint16_t {
  FlipVertical = EventCode::FlipVisibleVertical,
  FlipHorizontal = EventCode::FlipVisibleHorizontal,
  Rotate180 = EventCode::RotateVisible180,
  Invert = EventCode::InvertVisible,
};

enum class CanvasRotation : std::uint16_t {
  Clockwise = EventCode::RotateClockwise,
  Anticlockwise = EventCode::RotateAnticlockwise,
};

// Builds an event stream record by record, byte for byte in the file format. Besides the
// well-formed records it writes raw codes and bytes and can cut the stream short, so that
// broken files can be made as easily as good ones. Every call returns the writer.
class EventWriter {
public:
  // Strokes. Samples holds the first sample and then the further ones; it must not be
  // empty, and at most 65535 further samples are written.
  EventWriter& StrokeRecord(std::uint8_t Tool, const BrushBlock& Brush,
                            std::span<const Sample> Samples);
  // A stroke header that announces Count further samples; Samples() writes them.
  EventWriter& StrokeHeader(std::uint8_t Tool, const BrushBlock& Brush, Sample First,
                            std::uint16_t Count);
  EventWriter& Samples(std::span<const Sample> List);
  EventWriter& StraightStroke(const BrushBlock& Brush, std::int16_t Tool, std::int16_t X1,
                              std::int16_t Y1, std::int16_t X2, std::int16_t Y2);

  // Layers.
  EventWriter& AddLayer(std::uint8_t Mode);
  EventWriter& DeleteLayer(std::uint8_t Layer);
  EventWriter& MergeVisible();
  EventWriter& DuplicateLayer(std::uint8_t Layer);
  EventWriter& MoveLayer(std::uint8_t From, std::uint8_t To);
  EventWriter& MergeDown(std::uint8_t Layer);
  EventWriter& UndoLayer(std::uint8_t Layer);
  EventWriter& SelectLayer(std::uint8_t Layer);
  EventWriter& LayerVisibility(std::uint8_t Layer, std::uint8_t Visible);
  EventWriter& LayerOpacity(std::uint8_t Layer, std::uint8_t Opacity);
  EventWriter& LayerMode(std::uint8_t Layer, std::uint8_t Mode);
  EventWriter& SoloLayer(std::uint8_t Layer);
  EventWriter& EditLayer(LayerEdit Edit, std::uint8_t Layer);
  EventWriter& FillLayer(std::uint8_t Layer, std::uint32_t Colour);
  EventWriter& OffsetLayer(std::uint8_t Layer, std::int16_t DX, std::int16_t DY);

  // Rectangles and polygons; points are stored as int16 and at most 65535 are written.
  EventWriter& EraseRect(std::uint8_t Layer, std::int16_t X, std::int16_t Y, std::int16_t W,
                         std::int16_t H);
  EventWriter& FillRect(std::uint8_t Layer, std::int16_t X, std::int16_t Y, std::int16_t W,
                        std::int16_t H, std::uint32_t Colour);
  EventWriter& ErasePolygon(std::uint8_t Layer, std::span<const TPoint> Points);
  EventWriter& FillPolygon(std::uint8_t Layer, std::uint32_t Colour,
                           std::span<const TPoint> Points);

  // Canvas.
  EventWriter& CanvasSetUp(std::uint16_t Width, std::uint16_t Height);
  EventWriter& PaperColour(std::uint32_t Colour);
  EventWriter& CanvasResize(std::uint16_t Width, std::uint16_t Height, std::uint8_t Anchor);
  EventWriter& CanvasScale(std::uint16_t Width, std::uint16_t Height);
  EventWriter& RotateCanvas(CanvasRotation Rotation);
  EventWriter& ClearAllUndo();
  EventWriter& ClearLayerUndo(std::uint8_t Layer);
  EventWriter& AlternativeSetUp(std::uint16_t Width, std::uint16_t Height);
  EventWriter& EditVisibleLayers(VisibleLayersEdit Edit);

  // Lock markers and the end record. LockMarker takes the marker number 0..15.
  EventWriter& LockMarker(int Number);
  EventWriter& LockMarkers();  // all sixteen, in order
  EventWriter& End();

  // Raw material for broken streams.
  EventWriter& Code(std::uint16_t Value);
  EventWriter& Byte(std::uint8_t Value);
  EventWriter& Word(std::uint16_t Value);
  EventWriter& Raw(std::span<const std::uint8_t> Data);
  EventWriter& Truncate(std::size_t Count);  // drops the last Count bytes written

  const std::vector<std::uint8_t>& Bytes() const { return FBytes; }
  std::size_t Size() const { return FBytes.size(); }  // also the offset of the next record
  [[nodiscard]] bool SaveToFile(const std::string& FileName) const;

private:
  EventWriter& Int16(std::int16_t Value);
  EventWriter& Triple(std::uint32_t Colour);
  EventWriter& BrushFields(const BrushBlock& Brush);
  EventWriter& Sample6(const Sample& S);
  EventWriter& PointList(std::span<const TPoint> Points);
  EventWriter& ByteRecord(std::uint16_t RecordCode, std::uint8_t Value);
  EventWriter& SizeRecord(std::uint16_t RecordCode, std::uint16_t Width, std::uint16_t Height);

  std::vector<std::uint8_t> FBytes;
};
