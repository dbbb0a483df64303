#pragma once

#include <array>
#include <cstdint>

// Record codes of the event stream. Every record is a little-endian uint16 code followed by a
// payload whose length the code fixes (or a count inside the payload fixes).
namespace EventCode {
// Freehand strokes: the code is the tool kind (0 Pen .. 4 Soften).
inline constexpr std::uint16_t FirstStroke = 0;
inline constexpr std::uint16_t LastStroke = 4;

inline constexpr std::uint16_t AddLayer = 256;
inline constexpr std::uint16_t DeleteLayer = 257;
inline constexpr std::uint16_t MergeVisible = 258;
inline constexpr std::uint16_t DuplicateLayer = 259;
inline constexpr std::uint16_t MoveLayer = 260;
inline constexpr std::uint16_t MergeDown = 261;
inline constexpr std::uint16_t UndoLayer = 272;
inline constexpr std::uint16_t SelectLayer = 273;
inline constexpr std::uint16_t LayerVisibility = 274;
inline constexpr std::uint16_t LayerOpacity = 275;
inline constexpr std::uint16_t LayerMode = 276;
inline constexpr std::uint16_t SoloLayer = 277;
inline constexpr std::uint16_t FlipLayerVertical = 288;
inline constexpr std::uint16_t FlipLayerHorizontal = 289;
inline constexpr std::uint16_t RotateLayer180 = 290;
inline constexpr std::uint16_t InvertLayer = 291;
inline constexpr std::uint16_t ClearLayer = 292;
inline constexpr std::uint16_t FillLayer = 293;
inline constexpr std::uint16_t OffsetLayer = 294;
inline constexpr std::uint16_t EraseRect = 295;
inline constexpr std::uint16_t FillRect = 296;
inline constexpr std::uint16_t ErasePolygon = 297;
inline constexpr std::uint16_t FillPolygon = 304;
inline constexpr std::uint16_t StraightStroke = 305;

inline constexpr std::uint16_t CanvasSetUp = 512;
inline constexpr std::uint16_t PaperColour = 513;
inline constexpr std::uint16_t CanvasResize = 514;
inline constexpr std::uint16_t CanvasScale = 515;
inline constexpr std::uint16_t RotateClockwise = 516;
inline constexpr std::uint16_t RotateAnticlockwise = 517;
inline constexpr std::uint16_t ClearAllUndo = 518;
inline constexpr std::uint16_t ClearLayerUndo = 519;
inline constexpr std::uint16_t AlternativeSetUp = 520;
inline constexpr std::uint16_t FlipVisibleVertical = 528;
inline constexpr std::uint16_t FlipVisibleHorizontal = 529;
inline constexpr std::uint16_t RotateVisible180 = 530;
inline constexpr std::uint16_t InvertVisible = 531;

// Lock marker k is code FirstLockMarker + k.
inline constexpr std::uint16_t FirstLockMarker = 768;
inline constexpr int LockMarkerCount = 16;
inline constexpr std::uint16_t LastLockMarker = FirstLockMarker + LockMarkerCount - 1;
// The replay steps over every code from FirstLockMarker up to this one as a lock marker,
// although only the first LockMarkerCount pass validation.
inline constexpr std::uint16_t LastSkippedMarker = 0x37F;

inline constexpr std::uint16_t End = 65535;
}  // namespace EventCode

// What a record is, one kind per record layout; codes that share a layout share a kind.
enum class TRecordKind : std::uint8_t {
  FreehandStroke,
  AddLayer,
  DeleteLayer,
  MergeVisible,
  DuplicateLayer,
  MoveLayer,
  MergeDown,
  UndoLayer,
  SelectLayer,
  LayerVisibility,
  LayerOpacity,
  LayerMode,
  SoloLayer,
  LayerEdit,  // 288..292
  FillLayer,
  OffsetLayer,
  EraseRect,
  FillRect,
  ErasePolygon,
  FillPolygon,
  StraightStroke,
  CanvasSetUp,
  PaperColour,
  CanvasResize,
  CanvasScale,
  RotateCanvas,  // 516, 517
  ClearAllUndo,
  ClearLayerUndo,
  AlternativeSetUp,
  VisibleLayersEdit,  // 528..531
  LockMarker,
  End,
  Invalid,
};

inline constexpr int RecordKindCount = static_cast<int>(TRecordKind::Invalid);

// The payload of a record kind: Fixed bytes; when Element is not 0, a uint16 count n follows
// them and then n elements of Element bytes each. CanvasSize: the payload starts with a
// width and a height (uint16 each).
struct TRecordShape {
  std::uint8_t Fixed = 0;
  std::uint8_t Element = 0;
  bool CanvasSize = false;
};

// The pieces of the stroke records' payloads: a brush block (layer, colour triple, flags and
// six 8.8 parameters) and pen samples (x, y and pressure, int16 each). A straight stroke's
// tool kind follows its brush block.
inline constexpr int BrushBlockBytes = 17;
inline constexpr int StrokeSampleBytes = 6;

// Largest canvas edge the tile grid can hold.
inline constexpr int MaxCanvasEdge = 6399;

// Codes above the last lock marker are invalid except the end record.
inline constexpr std::uint16_t LastTableCode = EventCode::LastLockMarker;

extern const std::array<TRecordKind, LastTableCode + 1> RecordKindTable;
extern const std::array<TRecordShape, RecordKindCount> RecordShapeTable;

inline TRecordKind RecordKindOf(std::uint16_t Code) {
  if (Code <= LastTableCode) return RecordKindTable[Code];
  return Code == EventCode::End ? TRecordKind::End : TRecordKind::Invalid;
}

// Kind must not be Invalid.
inline const TRecordShape& RecordShapeOf(TRecordKind Kind) {
  return RecordShapeTable[static_cast<int>(Kind)];
}

// The payload length of a record of Kind (not Invalid) whose payload starts at Payload, with
// Remaining bytes left from there; -1 when those bytes do not hold all of it.
inline int PayloadLength(TRecordKind Kind, const std::uint8_t* Payload, int Remaining) {
  const TRecordShape& Shape = RecordShapeOf(Kind);
  int Length = Shape.Fixed;
  if (Shape.Element != 0) {
    if (Remaining < Length + 2) return -1;
    Length += 2 + (Payload[Length] | Payload[Length + 1] << 8) * Shape.Element;
  }
  return Remaining >= Length ? Length : -1;
}
