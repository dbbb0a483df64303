/*
 * Turns record kinds and scan faults into words, in a readable form for messages and a key form
 * for scripts. Record keys are made from the readable names, so rewording a name changes its key
 * too. Fault keys and fault texts are separate lists, so a text can change while its key stays.
 */
#include "eventfile/RecordNames.h"

#include <algorithm>

namespace {

// In the order of TRecordKind.
constexpr const char* RecordNames[RecordKindCount] = {
    "freehand stroke",    "add layer",           "delete layer",     "merge visible layers",
    "duplicate layer",    "move layer",          "merge layer down", "undo on a layer",
    "select layer",       "layer visibility",    "layer opacity",    "layer blend mode",
    "solo layer",         "whole-layer edit",    "fill layer",       "offset layer",
    "erase rectangle",    "fill rectangle",      "erase polygon",    "fill polygon",
    "straight stroke",    "canvas set-up",       "paper colour",     "canvas resize",
    "canvas scale",       "rotate canvas",       "clear all undo",   "clear layer undo",
    "alternative set-up", "visible layers edit", "lock marker",      "end",
};

// Counts the set bits among the lowest LockMarkerCount, one bit for each marker: 0b101 gives 2.
// Higher bits are ignored.
int MarkersSeen(std::uint16_t Markers) {
  int Seen = 0;
  for (int K = 0; K < EventCode::LockMarkerCount; ++K) Seen += (Markers >> K) & 1;
  return Seen;
}

}  // namespace

// The kind is the index into the table and is not checked, so it must lie in 0..RecordKindCount -
// 1.
const char* RecordName(TRecordKind Kind) { return RecordNames[static_cast<int>(Kind)]; }

std::string RecordKey(TRecordKind Kind) {
  std::string Key = RecordName(Kind);
  // Both blanks and hyphens become underscores: "canvas set-up" gives "canvas_set_up".
  std::replace(Key.begin(), Key.end(), ' ', '_');
  std::replace(Key.begin(), Key.end(), '-', '_');
  return Key;
}

const char* FaultKey(TScanFault Fault) {
  // Without a default, a compiler can warn when a new fault has no case here; the return after the
  // switch serves values outside the enum.
  switch (Fault) {
    case TScanFault::None: return "";
    case TScanFault::Unreadable: return "unreadable";
    case TScanFault::MissingEnd: return "missing_end_record";
    case TScanFault::UnknownCode: return "unknown_code";
    case TScanFault::CutShort: return "record_cut_short";
    case TScanFault::FirstNotCanvas: return "first_record_not_canvas_set_up";
    case TScanFault::CanvasTooLarge: return "canvas_too_large";
    case TScanFault::IncompleteMarkers: return "incomplete_lock_markers";
  }
  return "";
}

std::string FaultText(const TScanReport& R) {
  // Only the texts about one place in the stream use this; a missing end record or incomplete
  // markers have no single offset to tell.
  const std::string At = " at offset " + std::to_string(R.Offset);
  switch (R.Fault) {
    case TScanFault::None: return {};
    case TScanFault::Unreadable: return "unreadable";
    case TScanFault::MissingEnd: return "missing end record";
    case TScanFault::UnknownCode: return "unknown code " + std::to_string(R.Code) + At;
    case TScanFault::CutShort: return "record cut short" + At;
    case TScanFault::FirstNotCanvas:
      return "first record not a canvas set-up (code " + std::to_string(R.Code) + At + ")";
    case TScanFault::CanvasTooLarge:
      return "canvas too large (over " + std::to_string(MaxCanvasEdge) + " pixels)" + At;
    case TScanFault::IncompleteMarkers:
      return "incomplete lock markers (" + std::to_string(MarkersSeen(R.Markers)) + " of " +
             std::to_string(EventCode::LockMarkerCount) + ")";
  }
  return {};
}
