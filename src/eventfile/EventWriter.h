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
struct TBrushBlock {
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
struct TSample {
  std::int16_t X = 0;
  std::int16_t Y = 0;
  std::int16_t Pressure = 1024;
};

enum class TLayerEdit : std::uint16_t {
  FlipVertical = EventCode::FlipLayerVertical,
  FlipHorizontal = EventCode::FlipLayerHorizontal,
  Rotate180 = EventCode::RotateLayer180,
  Invert = EventCode::InvertLayer,
  Clear = EventCode::ClearLayer,
};

enum class TVisibleLayersEdit : std::uint16_t {
  FlipVertical = EventCode::FlipVisibleVertical,
  FlipHorizontal = EventCode::FlipVisibleHorizontal,
  Rotate180 = EventCode::RotateVisible180,
  Invert = EventCode::InvertVisible,
};

enum class TCanvasRotation : std::uint16_t {
  Clockwise = EventCode::RotateClockwise,
  Anticlockwise = EventCode::RotateAnticlockwise,
};

// Builds an event stream record by record, byte for byte in the file format. Besides the
// well-formed records it writes raw codes and bytes and can cut the stream short, so that
// broken files can be made as easily as good ones. Every call returns the writer.
class TEventWriter {
public:
  // Strokes. Samples holds the first sample and then the further ones; it must not be
  // empty, and at most 65535 further samples are written.
  TEventWriter& StrokeRecord(std::uint8_t Tool, const TBrushBlock& Brush,
                             std::span<const TSample> Samples);
  // A stroke header that announces Count further samples; Samples() writes them.
  TEventWriter& StrokeHeader(std::uint8_t Tool, const TBrushBlock& Brush, TSample First,
                             std::uint16_t Count);
  TEventWriter& Samples(std::span<const TSample> List);
  TEventWriter& StraightStroke(const TBrushBlock& Brush, std::int16_t Tool, std::int16_t X1,
                               std::int16_t Y1, std::int16_t X2, std::int16_t Y2);

  // Layers.
  TEventWriter& AddLayer(std::uint8_t Mode);
  TEventWriter& DeleteLayer(std::uint8_t Layer);
  TEventWriter& MergeVisible();
  TEventWriter& DuplicateLayer(std::uint8_t Layer);
  TEventWriter& MoveLayer(std::uint8_t From, std::uint8_t To);
  TEventWriter& MergeDown(std::uint8_t Layer);
  TEventWriter& UndoLayer(std::uint8_t Layer);
  TEventWriter& SelectLayer(std::uint8_t Layer);
  TEventWriter& LayerVisibility(std::uint8_t Layer, std::uint8_t Visible);
  TEventWriter& LayerOpacity(std::uint8_t Layer, std::uint8_t Opacity);
  TEventWriter& LayerMode(std::uint8_t Layer, std::uint8_t Mode);
  TEventWriter& SoloLayer(std::uint8_t Layer);
  TEventWriter& EditLayer(TLayerEdit Edit, std::uint8_t Layer);
  TEventWriter& FillLayer(std::uint8_t Layer, std::uint32_t Colour);
  TEventWriter& OffsetLayer(std::uint8_t Layer, std::int16_t DX, std::int16_t DY);

  // Rectangles and polygons; points are stored as int16 and at most 65535 are written.
  TEventWriter& EraseRect(std::uint8_t Layer, std::int16_t X, std::int16_t Y, std::int16_t W,
                          std::int16_t H);
  TEventWriter& FillRect(std::uint8_t Layer, std::int16_t X, std::int16_t Y, std::int16_t W,
                         std::int16_t H, std::uint32_t Colour);
  TEventWriter& ErasePolygon(std::uint8_t Layer, std::span<const TPoint> Points);
  TEventWriter& FillPolygon(std::uint8_t Layer, std::uint32_t Colour,
                            std::span<const TPoint> Points);

  // Canvas.
  TEventWriter& CanvasSetUp(std::uint16_t Width, std::uint16_t Height);
  TEventWriter& PaperColour(std::uint32_t Colour);
  TEventWriter& CanvasResize(std::uint16_t Width, std::uint16_t Height, std::uint8_t Anchor);
  TEventWriter& CanvasScale(std::uint16_t Width, std::uint16_t Height);
  TEventWriter& RotateCanvas(TCanvasRotation Rotation);
  TEventWriter& ClearAllUndo();
  TEventWriter& ClearLayerUndo(std::uint8_t Layer);
  TEventWriter& AlternativeSetUp(std::uint16_t Width, std::uint16_t Height);
  TEventWriter& EditVisibleLayers(TVisibleLayersEdit Edit);

  // Lock markers and the end record. LockMarker takes the marker number 0..15.
  TEventWriter& LockMarker(int Number);
  TEventWriter& LockMarkers();  // all sixteen, in order
  TEventWriter& End();

  // Raw material for broken streams.
  TEventWriter& Code(std::uint16_t Value);
  TEventWriter& Byte(std::uint8_t Value);
  TEventWriter& Word(std::uint16_t Value);
  TEventWriter& Raw(std::span<const std::uint8_t> Data);
  TEventWriter& Truncate(std::size_t Count);  // drops the last Count bytes written

  const std::vector<std::uint8_t>& Bytes() const { return FBytes; }
  std::size_t Size() const { return FBytes.size(); }  // also the offset of the next record
  [[nodiscard]] bool SaveToFile(const std::string& FileName) const;

private:
  TEventWriter& Int16(std::int16_t Value);
  TEventWriter& Triple(std::uint32_t Colour);
  TEventWriter& BrushFields(const TBrushBlock& Brush);
  TEventWriter& Sample6(const TSample& S);
  TEventWriter& PointList(std::span<const TPoint> Points);
  TEventWriter& ByteRecord(std::uint16_t RecordCode, std::uint8_t Value);
  TEventWriter& SizeRecord(std::uint16_t RecordCode, std::uint16_t Width, std::uint16_t Height);

  std::vector<std::uint8_t> FBytes;
};
