#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "eventfile/EventFormat.h"
#include "eventfile/MyStream.h"
#include "raster/Point.h"

class TStroke;

// Why a validation scan failed.
enum class TScanFault : std::uint8_t {
  None,
  Unreadable,         // the file could not be read whole (absent, a folder, over 2 GiB...)
  MissingEnd,         // the stream ran out before its end record
  UnknownCode,        // a code that is not in the record table
  CutShort,           // a record (or its code) runs past the end of the stream
  FirstNotCanvas,     // the first record other than a lock marker is not 512 or 520
  CanvasTooLarge,     // a canvas width or height above MaxCanvasEdge
  IncompleteMarkers,  // some but not all of the 16 lock markers
};

// What a validation scan saw, for tools that explain their verdict. Counts cover the
// records read up to the end record or the fault.
struct TScanReport {
  TScanFault Fault = TScanFault::None;
  // Where the faulty record starts, and its code.
  int Offset = 0;
  std::uint16_t Code = 0;
  // Bit k set: lock marker k was seen.
  std::uint16_t Markers = 0;
  // The canvas size of the first record when it is a set-up; -1 without one.
  int Width = -1;
  int Height = -1;
  std::array<std::uint32_t, RecordKindCount> Records{};
  // Pen samples of freehand strokes, the first ones included.
  std::uint64_t Samples = 0;
};

// One validated event stream and the decoders that read it record by record.
class TEventPacket {
public:
  TEventPacket();
  ~TEventPacket();
  TEventPacket(const TEventPacket&) = delete;
  TEventPacket& operator=(const TEventPacket&) = delete;

  // True when the file holds a valid stream, which then sits in Buffer() with its cursor at
  // 0; Locked is then True when all 16 lock markers are present. Report, when given, says
  // what the scan saw; it does not change the result.
  [[nodiscard]] bool LoadFromFile(const std::string& FileName, bool& Locked,
                                  TScanReport* Report = nullptr);
  // The same for a stream already read by the caller; one longer than MaxStreamBytes is
  // unreadable.
  [[nodiscard]] bool LoadFromBytes(std::span<const std::uint8_t> Bytes, bool& Locked,
                                   TScanReport* Report = nullptr);
  // The validation scan over Source, whose cursor must be at 0; adopts the stream into
  // Buffer() once its end record has been reached.
  [[nodiscard]] bool Scan(TMyMemory& Source, bool& Locked, TScanReport* Report = nullptr);
  float Progress() const { return FBuffer.Progress(); }

  float Scale() const { return FScale; }
  bool InStroke() const { return FInStroke; }
  int PointsLeft() const { return FPointsLeft; }
  TMyMemory& Buffer() { return FBuffer; }
  const TMyMemory& Buffer() const { return FBuffer; }

  // The decoders trust the scan: each consumes exactly one record's payload unchecked.
  std::uint16_t ReadCode() { return FBuffer.ReadWord(); }

  // Stroke records 0..4: the brush block goes into Stroke (whose tool kind the caller has
  // set from the code), the first sample into X, Y, Pressure. A non-zero count of further
  // samples turns InStroke() on; ReadStrokePoint then reads them one by one and gives True
  // for the last one, which turns InStroke() off.
  void ReadStrokeHeader(TStroke& Stroke, float& X, float& Y, float& Pressure);
  [[nodiscard]] bool ReadStrokePoint(float& X, float& Y, float& Pressure);
  // 305; a tool kind outside 0..4 leaves the stroke's kind as it was.
  void ReadStraightStroke(TStroke& Stroke, int& X1, int& Y1, int& X2, int& Y2);

  // 297 and 304; Points needs room for 65535 points.
  void ReadPolygon(int& Layer, int& Count, TPoint* Points);
  void ReadColourPolygon(int& Layer, std::uint32_t& Colour, int& Count, TPoint* Points);
  // 295 and 296.
  void ReadRect(int& Layer, int& X, int& Y, int& Width, int& Height);
  void ReadColourRect(int& Layer, int& X, int& Y, int& Width, int& Height, std::uint32_t& Colour);
  // 293, 294 and 513.
  void ReadLayerColour(int& Layer, std::uint32_t& Colour);
  void ReadLayerOffset(int& Layer, int& DX, int& DY);
  void ReadColour(std::uint32_t& Colour);
  // 512 and 515; 514.
  void ReadCanvasSize(std::uint16_t& Width, std::uint16_t& Height);
  void ReadCanvasResize(std::uint16_t& Width, std::uint16_t& Height, int& Anchor);

  // The byte operands of layer records. ReadLayer serves 257, 259, 261, 272, 273, 277,
  // 288..292 and 519; then 260, 275 and 274, whose visibility is True only for a 1.
  void ReadLayer(int& Layer);
  void ReadLayerMove(int& From, int& To);
  void ReadLayerOpacity(int& Layer, int& Opacity);
  void ReadLayerVisibility(int& Layer, bool& Visible);
  // 256 and 276: a mode outside 0..3 is consumed but not delivered.
  void ReadNewLayerMode(int& Mode);
  void ReadLayerMode(int& Layer, int& Mode);

private:
  void ReadBrushBlock(TStroke& Stroke);
  void ReadSample(float& X, float& Y, float& Pressure);
  int ReadCoordinate();
  std::uint16_t ReadSize();
  float ReadFixed();
  std::uint32_t ReadTriple();
  void ReadPoints(int& Count, TPoint* Points);

  float FScale = 1.0f;  // nothing in this system changes it
  TMyMemory FBuffer;
  bool FInStroke = false;
  int FPointsLeft = 0;
};
