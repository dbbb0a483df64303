/*
 * Builds two constant lookup tables for event records: one from the numeric code to the record
 * kind, the other from the kind to the record's byte layout. A code is looked up in the first and
 * the resulting kind indexes the second. The shape table is matched to the kinds by position
 * alone, so a new kind needs its entry at the same place in both; a missing entry at the end would
 * compile and read as zero bytes.
 */
#include "eventfile/EventFormat.h"

namespace {

using K = TRecordKind;

// Code names and kind names largely coincide: the bare names are numeric codes from EventCode,
// those with K:: are the kinds returned.
constexpr TRecordKind ClassifyCode(int Code) {
  using namespace EventCode;
  // There is no lower bound here because BuildKindTable starts at 0; a negative code would pass as
  // a stroke.
  if (Code <= LastStroke) return K::FreehandStroke;
  // The ranges are tested before the switch, so a code inside one of them never reaches its own
  // case label.
  if (Code >= FlipLayerVertical && Code <= ClearLayer) return K::LayerEdit;
  if (Code >= FlipVisibleVertical && Code <= InvertVisible) return K::VisibleLayersEdit;
  if (Code >= FirstLockMarker && Code <= LastLockMarker) return K::LockMarker;
  switch (Code) {
    case AddLayer: return K::AddLayer;
    case DeleteLayer: return K::DeleteLayer;
    case MergeVisible: return K::MergeVisible;
    case DuplicateLayer: return K::DuplicateLayer;
    case MoveLayer: return K::MoveLayer;
    case MergeDown: return K::MergeDown;
    case UndoLayer: return K::UndoLayer;
    case SelectLayer: return K::SelectLayer;
    case LayerVisibility: return K::LayerVisibility;
    case LayerOpacity: return K::LayerOpacity;
    case LayerMode: return K::LayerMode;
    case SoloLayer: return K::SoloLayer;
    case FillLayer: return K::FillLayer;
    case OffsetLayer: return K::OffsetLayer;
    case EraseRect: return K::EraseRect;
    case FillRect: return K::FillRect;
    case ErasePolygon: return K::ErasePolygon;
    case FillPolygon: return K::FillPolygon;
    case StraightStroke: return K::StraightStroke;
    case CanvasSetUp: return K::CanvasSetUp;
    case PaperColour: return K::PaperColour;
    case CanvasResize: return K::CanvasResize;
    case CanvasScale: return K::CanvasScale;
    case RotateClockwise:
    case RotateAnticlockwise: return K::RotateCanvas;
    case ClearAllUndo: return K::ClearAllUndo;
    case ClearLayerUndo: return K::ClearLayerUndo;
    case AlternativeSetUp: return K::AlternativeSetUp;
    // Gaps in the numbering become Invalid, so every index of the table holds a definite answer.
    default: return K::Invalid;
  }
}

constexpr std::array<TRecordKind, LastTableCode + 1> BuildKindTable() {
  std::array<TRecordKind, LastTableCode + 1> Table{};
  // Runs up to and including LastTableCode, hence the size of one more. Larger codes have no
  // entry, so an index must be checked against the bound first.
  for (int Code = 0; Code <= LastTableCode; ++Code) Table[Code] = ClassifyCode(Code);
  return Table;
}

// The casts keep only the low 8 bits, so sizes given to these three helpers must not exceed 255:
// 300 would silently become 44.
constexpr TRecordShape Fixed(int Bytes) { return {static_cast<std::uint8_t>(Bytes), 0, false}; }
// Bytes is the fixed part and Element the size of each repeated item. With Counted(1, 4), three
// points take 3 * 4 = 12 bytes on top of the 1 fixed byte.
constexpr TRecordShape Counted(int Bytes, int Element) {
  return {static_cast<std::uint8_t>(Bytes), static_cast<std::uint8_t>(Element), false};
}
// A fixed size with the flag set, used for the set-up, resize and scale records. RotateCanvas has
// no data bytes and goes without the flag.
constexpr TRecordShape Canvas(int Bytes) { return {static_cast<std::uint8_t>(Bytes), 0, true}; }

}  // namespace

constinit const std::array<TRecordKind, LastTableCode + 1> RecordKindTable = BuildKindTable();

// Indexed by TRecordKind, in its order.
constinit const std::array<TRecordShape, RecordKindCount> RecordShapeTable = {
    // FreehandStroke: brush block, first sample, n further samples
    Counted(BrushBlockBytes + StrokeSampleBytes, StrokeSampleBytes),
    Fixed(1),        // AddLayer
    Fixed(1),        // DeleteLayer
    Fixed(0),        // MergeVisible
    Fixed(1),        // DuplicateLayer
    Fixed(2),        // MoveLayer
    Fixed(1),        // MergeDown
    Fixed(1),        // UndoLayer
    Fixed(1),        // SelectLayer
    Fixed(2),        // LayerVisibility
    Fixed(2),        // LayerOpacity
    Fixed(2),        // LayerMode
    Fixed(1),        // SoloLayer
    Fixed(1),        // LayerEdit
    Fixed(4),        // FillLayer
    Fixed(5),        // OffsetLayer
    Fixed(9),        // EraseRect
    Fixed(12),       // FillRect
    Counted(1, 4),   // ErasePolygon: layer, n points
    Counted(4, 4),   // FillPolygon: layer, colour, n points
    // StraightStroke: brush block, tool kind, two points
    Fixed(BrushBlockBytes + 10),
    Canvas(4),       // CanvasSetUp
    Fixed(3),        // PaperColour
    Canvas(5),       // CanvasResize
    Canvas(4),       // CanvasScale
    Fixed(0),        // RotateCanvas
    Fixed(0),        // ClearAllUndo
    Fixed(1),        // ClearLayerUndo
    Canvas(4),       // AlternativeSetUp
    Fixed(0),        // VisibleLayersEdit
    Fixed(0),        // LockMarker
    Fixed(0),        // End
};
