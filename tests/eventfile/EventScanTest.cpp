/*
 * Checks how TEventPacket judges a stream of drawing records: whether it is valid, whether it is
 * locked, which fault stops it and at which byte offset. The streams are built by small lambdas
 * that drive a TEventWriter, and the bytes go through ScanBytes, whose TVerdict is compared with
 * the expected one. ScanBytes runs the same bytes through three forms of the call and demands that
 * they agree. Further tests look at the counts in TScanReport, at what the packet's buffer holds
 * after success and failure, and at loading from files.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <span>
#include <vector>

#include "eventfile/EventPacket.h"
#include "eventfile/EventWriter.h"
#include "support/MemoryContent.h"
#include "support/TempFile.h"

namespace {

using Build = std::function<void(TEventWriter&)>;

// Joins the return value, the locked flag and two report fields, so that one EXPECT_EQ compares a
// whole outcome. Offset is where the faulty record starts; for a missing end it is the length
// scanned so far, and it stays 0 for a valid stream or an incomplete set of markers.
struct TVerdict {
  bool Valid = false;
  bool Locked = false;
  TScanFault Fault = TScanFault::None;
  int Offset = 0;
  friend bool operator==(const TVerdict&, const TVerdict&) = default;
};

// There is no default label, so a compiler that checks switches over enums can point out an
// enumerator that was added but not named here.
const char* FaultName(TScanFault F) {
  switch (F) {
    case TScanFault::None: return "none";
    case TScanFault::Unreadable: return "unreadable";
    case TScanFault::MissingEnd: return "missing end";
    case TScanFault::UnknownCode: return "unknown code";
    case TScanFault::CutShort: return "cut short";
    case TScanFault::FirstNotCanvas: return "first not canvas";
    case TScanFault::CanvasTooLarge: return "canvas too large";
    case TScanFault::IncompleteMarkers: return "incomplete markers";
  }
  // Reached when F holds a value outside the enumerators above; it also gives every path a return
  // value.
  return "?";
}

// GoogleTest prints a failed comparison through this operator. It must stay in the namespace of
// TVerdict to be found; without it the message would show raw bytes.
std::ostream& operator<<(std::ostream& Os, const TVerdict& V) {
  return Os << (V.Valid ? "valid" : "broken") << (V.Locked ? ", locked" : "") << ", fault "
            << FaultName(V.Fault) << " at " << V.Offset;
}

// The rewind puts the cursor at 0, so a scan starts at the first byte wherever writing left it.
void LoadSource(TMyMemory& Source, const std::vector<std::uint8_t>& Bytes) {
  Source.Write(Bytes.data(), static_cast<int>(Bytes.size()));
  Source.Rewind();
}

// Scans the bytes from a memory source with a report, again without one, and a third time through
// LoadFromBytes, and expects the same outcome each time. The caller gets the verdict of the first
// scan; if it passes a Report, that scan fills it, which gives access to the counts and the code
// that a TVerdict leaves out.
TVerdict ScanBytes(const std::vector<std::uint8_t>& Bytes, TScanReport* Report = nullptr) {
  TMyMemory Source(16);
  LoadSource(Source, Bytes);
  TEventPacket Packet;
  TScanReport Local;
  TScanReport& R = Report ? *Report : Local;
  // Starts as true, the opposite of what most cases expect, so a scan that forgets to set the flag
  // on a broken or unlocked stream is noticed.
  bool Locked = true;
  const bool Valid = Packet.Scan(Source, Locked, &R);
  bool PlainLocked = true;
  // The first scan may have moved the cursor; going back to 0 gives the second scan the same
  // starting state.
  Source.Rewind();
  TEventPacket Plain;
  // The report must not change the verdict.
  EXPECT_EQ(Plain.Scan(Source, PlainLocked), Valid);
  EXPECT_EQ(PlainLocked, Locked);
  // Bytes read by the caller are scanned the same way, and adopted whole.
  TEventPacket FromBytes;
  bool BytesLocked = true;
  TScanReport BytesReport;
  EXPECT_EQ(FromBytes.LoadFromBytes(Bytes, BytesLocked, &BytesReport), Valid);
  // The extra parentheses are needed because the preprocessor would otherwise split the macro's
  // arguments at the commas inside the braces.
  EXPECT_EQ((TVerdict{Valid, BytesLocked, BytesReport.Fault, BytesReport.Offset}),
            (TVerdict{Valid, Locked, R.Fault, R.Offset}));
  // A valid stream must end up in the packet byte for byte, including whatever follows its end
  // record. What remains after a broken one is checked in OnlyAValidStreamIsAdopted.
  if (Valid) {
    EXPECT_EQ(std::vector<std::uint8_t>(FromBytes.Buffer().Memory(),
                                        FromBytes.Buffer().Memory() + FromBytes.Buffer().Size()),
              Bytes);
  }
  return {Valid, Locked, R.Fault, R.Offset};
}

// Starts from an empty writer, so offsets in the expected verdicts count from the first byte that
// Write produces.
TVerdict ScanWritten(const Build& Write) {
  TEventWriter W;
  Write(W);
  return ScanBytes(W.Bytes());
}

constexpr TVerdict Good{true, false, TScanFault::None, 0};
constexpr TVerdict GoodLocked{true, true, TScanFault::None, 0};
// Locked is false for every broken stream, even one that holds all sixteen markers, so a scan has
// to clear the flag when it fails.
constexpr TVerdict Broken(TScanFault Fault, int Offset) { return {false, false, Fault, Offset}; }

const TBrushBlock Brush{};

struct TStreamCase {
  const char* Name;
  Build Write;
  TVerdict Expected;
};

// The case name is added to the failure message because all cases share this one line.
void ExpectVerdicts(std::span<const TStreamCase> Cases) {
  for (const TStreamCase& C : Cases) EXPECT_EQ(ScanWritten(C.Write), C.Expected) << C.Name;
}

// Offsets here follow from the record sizes. A set-up takes 6 bytes, 2 for the code and 4 for the
// two edges, so a fault in the record after it is reported at 6. Sixteen markers take 32 bytes,
// and since they may precede the set-up, an end record straight after them is refused at 32.
// Scanning stops at the end record, so garbage behind it does no harm. A layer record that is both
// first and cut short counts as cut short.
TEST(EventScan, StreamStructure) {
  const std::vector<TSample> ThreeSamples(3);
  // 40000 is above 32767, so a point count read as a signed word would come out negative and the
  // polygon case below would fail.
  const std::vector<TPoint> Points40000(40000, TPoint{1, 2});
  const TStreamCase Cases[] = {
      {"empty", [](TEventWriter&) {}, Broken(TScanFault::MissingEnd, 0)},
      {"set-up without end", [](TEventWriter& W) { W.CanvasSetUp(8, 8); },
       Broken(TScanFault::MissingEnd, 6)},
      {"set-up and end", [](TEventWriter& W) { W.CanvasSetUp(8, 8).End(); }, Good},
      {"alternative set-up first", [](TEventWriter& W) { W.AlternativeSetUp(8, 8).End(); }, Good},
      {"alternative set-up, then set-up",
       [](TEventWriter& W) { W.AlternativeSetUp(8, 8).CanvasSetUp(9, 9).End(); }, Good},
      {"one stray byte after the last record",
       [](TEventWriter& W) { W.CanvasSetUp(8, 8).Byte(0xFF); }, Broken(TScanFault::CutShort, 6)},
      {"garbage after the end",
       [](TEventWriter& W) { W.CanvasSetUp(8, 8).End().Code(999).Byte(1); }, Good},
      {"canvas scale first", [](TEventWriter& W) { W.CanvasScale(8, 8).End(); },
       Broken(TScanFault::FirstNotCanvas, 0)},
      {"canvas resize first", [](TEventWriter& W) { W.CanvasResize(8, 8, 0).End(); },
       Broken(TScanFault::FirstNotCanvas, 0)},
      {"layer record first", [](TEventWriter& W) { W.AddLayer(0).CanvasSetUp(8, 8).End(); },
       Broken(TScanFault::FirstNotCanvas, 0)},
      {"end record first", [](TEventWriter& W) { W.End(); }, Broken(TScanFault::FirstNotCanvas, 0)},
      {"markers, then end", [](TEventWriter& W) { W.LockMarkers().End(); },
       Broken(TScanFault::FirstNotCanvas, 32)},
      {"cut-short layer record first", [](TEventWriter& W) { W.Code(EventCode::AddLayer); },
       Broken(TScanFault::CutShort, 0)},
      {"unknown code", [](TEventWriter& W) { W.CanvasSetUp(8, 8).Code(5).End(); },
       Broken(TScanFault::UnknownCode, 6)},
      {"stroke without further samples",
       [](TEventWriter& W) {
         // The single sample travels in the stroke header, so the count of further samples written
         // after it is 0.
         W.CanvasSetUp(8, 8).StrokeRecord(0, Brush, std::vector<TSample>(1)).End();
       },
       Good},
      {"stroke announcing more samples than follow",
       [&](TEventWriter& W) {
         // The header announces 3 further samples of 6 bytes each. Dropping one byte leaves 17 of
         // the 18, so the count is readable but the data behind it is not complete.
         W.CanvasSetUp(8, 8).StrokeHeader(1, Brush, {}, 3).Samples(ThreeSamples).Truncate(1);
       },
       Broken(TScanFault::CutShort, 6)},
      {"stroke cut inside its count",
       [](TEventWriter& W) { W.CanvasSetUp(8, 8).StrokeHeader(4, Brush, {}, 0).Truncate(1); },
       Broken(TScanFault::CutShort, 6)},
      {"erase polygon cut inside its count",
       [](TEventWriter& W) { W.CanvasSetUp(8, 8).ErasePolygon(0, {}).Truncate(1); },
       Broken(TScanFault::CutShort, 6)},
      {"fill polygon cut inside its points",
       [&](TEventWriter& W) {
         // Two points need 8 bytes and 7 remain. The fault is reported at the start of the polygon
         // record, not at the point where the data runs out.
         W.CanvasSetUp(8, 8).FillPolygon(0, 0, std::span(Points40000).first(2)).Truncate(1);
       },
       Broken(TScanFault::CutShort, 6)},
      {"polygon of 40000 points (unsigned count)",
       [&](TEventWriter& W) { W.CanvasSetUp(8, 8).FillPolygon(0, 0, Points40000).End(); }, Good},
      {"canvas resize without its anchor",
       [](TEventWriter& W) { W.CanvasSetUp(8, 8).CanvasResize(9, 9, 0).Truncate(1); },
       Broken(TScanFault::CutShort, 6)},
  };
  ExpectVerdicts(Cases);
}

// The 27 bytes are 2 for the code, 17 for the brush block, 6 for the first sample and 2 for the
// count of further samples.
TEST(EventScan, StrokeWithoutFurtherSamplesIs27Bytes) {
  TEventWriter W;
  W.StrokeRecord(0, Brush, std::vector<TSample>(1));
  EXPECT_EQ(W.Size(), 27u);
}

// Markers act as a set: order, position and repetition do not matter, but all sixteen must occur.
// With none the stream is unlocked, with all it is locked, and with some it is broken. That last
// verdict depends on the stream as a whole, so its offset is 0 rather than that of a marker.
TEST(EventScan, LockMarkersMustBeAllPresentOrAllAbsent) {
  const auto AllButLast = [](TEventWriter& W) {
    for (int N = 0; N < 15; ++N) W.LockMarker(N);
  };
  const TStreamCase Cases[] = {
      {"all sixteen before the set-up",
       [](TEventWriter& W) { W.LockMarkers().CanvasSetUp(8, 8).End(); }, GoodLocked},
      {"all sixteen scattered, repeated, backwards",
       [](TEventWriter& W) {
         W.LockMarker(15).CanvasSetUp(8, 8);
         // Every marker from 15 down to 0 comes once here, 15 for the second time, and marker 3 is
         // repeated in every round, with layer records in between.
         for (int N = 15; N >= 0; --N) W.LockMarker(N).AddLayer(0).LockMarker(3);
         W.End();
       },
       GoodLocked},
      {"0..14 without 15",
       [&](TEventWriter& W) {
         AllButLast(W);
         W.CanvasSetUp(8, 8).End();
       },
       Broken(TScanFault::IncompleteMarkers, 0)},
      {"a single marker", [](TEventWriter& W) { W.CanvasSetUp(8, 8).LockMarker(7).End(); },
       Broken(TScanFault::IncompleteMarkers, 0)},
      {"a code just past the markers",
       [](TEventWriter& W) { W.LockMarkers().CanvasSetUp(8, 8).Code(784).End(); },
       Broken(TScanFault::UnknownCode, 38)},
  };
  ExpectVerdicts(Cases);
}

// The limit applies to width and height separately and to set-up, alternative set-up, resize and
// scale alike, wherever they stand in the stream. The height of 65535 also shows that edges are
// unsigned: as a signed word it would be -1 and slip under the limit.
TEST(EventScan, CanvasEdgesAbove6399AreRefusedInEverySizeRecord) {
  const TStreamCase Cases[] = {
      {"set-up 6399 x 6399", [](TEventWriter& W) { W.CanvasSetUp(6399, 6399).End(); }, Good},
      {"set-up width 6400", [](TEventWriter& W) { W.CanvasSetUp(6400, 1).End(); },
       Broken(TScanFault::CanvasTooLarge, 0)},
      {"set-up height 65535", [](TEventWriter& W) { W.CanvasSetUp(1, 65535).End(); },
       Broken(TScanFault::CanvasTooLarge, 0)},
      {"alternative set-up width 6400", [](TEventWriter& W) { W.AlternativeSetUp(6400, 8).End(); },
       Broken(TScanFault::CanvasTooLarge, 0)},
      {"later set-up height 6400",
       [](TEventWriter& W) { W.CanvasSetUp(8, 8).CanvasSetUp(8, 6400).End(); },
       Broken(TScanFault::CanvasTooLarge, 6)},
      {"resize to 6399",
       [](TEventWriter& W) { W.CanvasSetUp(8, 8).CanvasResize(6399, 6399, 4).End(); }, Good},
      {"resize height 6400",
       [](TEventWriter& W) { W.CanvasSetUp(8, 8).CanvasResize(10, 6400, 4).End(); },
       Broken(TScanFault::CanvasTooLarge, 6)},
      {"scale width 6400", [](TEventWriter& W) { W.CanvasSetUp(8, 8).CanvasScale(6400, 10).End(); },
       Broken(TScanFault::CanvasTooLarge, 6)},
      {"alternative set-up later, height 7000",
       [](TEventWriter& W) { W.CanvasSetUp(8, 8).AlternativeSetUp(8, 7000).End(); },
       Broken(TScanFault::CanvasTooLarge, 6)},
  };
  ExpectVerdicts(Cases);
}

// Every valid code with the payload length the format gives it: whole it passes, one byte
// short it is cut short.
TEST(EventScan, EveryCodeHasItsPayloadLength) {
  // Payload counts the bytes after the two-byte code. Erasing a polygon of 2 points, for example,
  // takes 1 for the layer, 2 for the count and 2 * 4 for the points, 11 in all.
  struct TCase {
    const char* Name;
    Build Write;
    std::size_t Payload;
  };
  const std::vector<TSample> Samples3(3);
  const std::vector<TPoint> Points2(2);
  std::vector<TCase> Cases = {
      {"add layer", [](TEventWriter& W) { W.AddLayer(0); }, 1},
      {"delete layer", [](TEventWriter& W) { W.DeleteLayer(0); }, 1},
      {"merge visible", [](TEventWriter& W) { W.MergeVisible(); }, 0},
      {"duplicate layer", [](TEventWriter& W) { W.DuplicateLayer(0); }, 1},
      {"move layer", [](TEventWriter& W) { W.MoveLayer(0, 1); }, 2},
      {"merge down", [](TEventWriter& W) { W.MergeDown(1); }, 1},
      {"undo layer", [](TEventWriter& W) { W.UndoLayer(0); }, 1},
      {"select layer", [](TEventWriter& W) { W.SelectLayer(0); }, 1},
      {"layer visibility", [](TEventWriter& W) { W.LayerVisibility(0, 1); }, 2},
      {"layer opacity", [](TEventWriter& W) { W.LayerOpacity(0, 1); }, 2},
      {"layer mode", [](TEventWriter& W) { W.LayerMode(0, 1); }, 2},
      {"solo layer", [](TEventWriter& W) { W.SoloLayer(0); }, 1},
      {"fill layer", [](TEventWriter& W) { W.FillLayer(0, 1); }, 4},
      {"offset layer", [](TEventWriter& W) { W.OffsetLayer(0, 1, 2); }, 5},
      {"erase rectangle", [](TEventWriter& W) { W.EraseRect(0, 1, 2, 3, 4); }, 9},
      {"fill rectangle", [](TEventWriter& W) { W.FillRect(0, 1, 2, 3, 4, 5); }, 12},
      {"erase polygon, no points", [](TEventWriter& W) { W.ErasePolygon(0, {}); }, 3},
      {"erase polygon, 2 points", [&](TEventWriter& W) { W.ErasePolygon(0, Points2); }, 11},
      {"fill polygon, no points", [](TEventWriter& W) { W.FillPolygon(0, 0, {}); }, 6},
      {"fill polygon, 2 points", [&](TEventWriter& W) { W.FillPolygon(0, 0, Points2); }, 14},
      {"straight stroke", [](TEventWriter& W) { W.StraightStroke(Brush, 0, 1, 2, 3, 4); }, 27},
      {"canvas set-up", [](TEventWriter& W) { W.CanvasSetUp(1, 2); }, 4},
      {"paper colour", [](TEventWriter& W) { W.PaperColour(0x123456); }, 3},
      {"canvas resize", [](TEventWriter& W) { W.CanvasResize(1, 2, 3); }, 5},
      {"canvas scale", [](TEventWriter& W) { W.CanvasScale(1, 2); }, 4},
      {"rotate clockwise", [](TEventWriter& W) { W.RotateCanvas(TCanvasRotation::Clockwise); }, 0},
      {"rotate anticlockwise",
       [](TEventWriter& W) { W.RotateCanvas(TCanvasRotation::Anticlockwise); }, 0},
      {"clear all undo", [](TEventWriter& W) { W.ClearAllUndo(); }, 0},
      {"clear layer undo", [](TEventWriter& W) { W.ClearLayerUndo(0); }, 1},
      {"alternative set-up", [](TEventWriter& W) { W.AlternativeSetUp(1, 2); }, 4},
  };
  // Tools 0 to 4 are the stroke codes themselves. The payload is 17 for the brush, 6 for the first
  // sample and 2 for the count, 25 in all; three further samples add 18 and give 43.
  for (std::uint8_t Tool = 0; Tool <= 4; ++Tool) {
    // The capture has to be by value, since the lambda runs after this loop has ended and Tool is
    // gone. The same holds for E in the loops below.
    Cases.push_back({"stroke, one sample",
                     [=](TEventWriter& W) { W.StrokeRecord(Tool, Brush, std::vector<TSample>(1)); },
                     25});
    Cases.push_back({"stroke, three further samples",
                     [=](TEventWriter& W) { W.StrokeHeader(Tool, Brush, {}, 3).Samples(Samples3); },
                     43});
  }
  for (TLayerEdit E : {TLayerEdit::FlipVertical, TLayerEdit::FlipHorizontal, TLayerEdit::Rotate180,
                       TLayerEdit::Invert, TLayerEdit::Clear}) {
    Cases.push_back({"layer edit", [=](TEventWriter& W) { W.EditLayer(E, 0); }, 1});
  }
  for (TVisibleLayersEdit E : {TVisibleLayersEdit::FlipVertical, TVisibleLayersEdit::FlipHorizontal,
                               TVisibleLayersEdit::Rotate180, TVisibleLayersEdit::Invert}) {
    Cases.push_back({"visible layers edit", [=](TEventWriter& W) { W.EditVisibleLayers(E); }, 0});
  }
  for (const TCase& C : Cases) {
    TEventWriter W;
    W.CanvasSetUp(8, 8);
    C.Write(W);
    // Bytes 0 to 5 are the set-up, so the code of the record under test is at 6 and 7, low byte
    // first.
    const int Code = W.Bytes()[6] | (W.Bytes()[7] << 8);
    // Checks the writer before the scanner: if the record had the wrong length, the two scans
    // below would prove nothing about the format.
    ASSERT_EQ(W.Size(), 6 + 2 + C.Payload) << C.Name << " (code " << Code << ")";
    // Works on a copy, because W still needs its full record when the end is added. For a record
    // without payload the missing byte is half of the code, which is reported as cut short as
    // well.
    TEventWriter Cut = W;
    Cut.Truncate(1);
    EXPECT_EQ(ScanBytes(Cut.Bytes()), Broken(TScanFault::CutShort, 6))
        << C.Name << " (code " << Code << ") one byte short";
    W.End();
    EXPECT_EQ(ScanBytes(W.Bytes()), Good) << C.Name << " (code " << Code << ")";
  }
}

// Exactly these codes are outside the record table.
bool IsInvalidCode(int Code) {
  // Both bounds are inclusive. The gaps between the ranges are the valid codes, such as 256 to 261
  // and the markers 768 to 783; 65535 is left out because it is the end record.
  const int Ranges[][2] = {{5, 255},   {262, 271}, {278, 287}, {298, 303},
                           {306, 511}, {521, 527}, {532, 767}, {784, 65534}};
  for (const auto& R : Ranges) {
    if (Code >= R[0] && Code <= R[1]) return true;
  }
  return false;
}

// Each code follows a set-up with no payload and no end, so many known codes fail too, for example
// as cut short. The test therefore asks just whether the fault is UnknownCode.
TEST(EventScan, UnknownCodesAreExactlyThoseOutsideTheTable) {
  TEventWriter Head;
  Head.CanvasSetUp(8, 8);
  for (int Code = 0; Code <= 65535; ++Code) {
    TEventWriter W = Head;
    W.Code(static_cast<std::uint16_t>(Code));
    TScanReport Report;
    const TVerdict V = ScanBytes(W.Bytes(), &Report);
    const bool Unknown = V.Fault == TScanFault::UnknownCode;
    // ASSERT stops at the first wrong code; with EXPECT an error in a range could print thousands
    // of failures.
    ASSERT_EQ(Unknown, IsInvalidCode(Code)) << "code " << Code << ": " << V;
    if (Unknown) {
      ASSERT_EQ(V.Offset, 6) << "code " << Code;
      ASSERT_EQ(Report.Code, Code);
    }
  }
}

// A valid stream is adopted whole, bytes after the end included, with its cursor at 0; a
// broken one is not adopted at all.
TEST(EventScan, OnlyAValidStreamIsAdopted) {
  struct TCase {
    const char* Name;
    Build Write;
    bool Valid;
  };
  const TCase Cases[] = {
      {"valid, garbage after the end",
       [](TEventWriter& W) { W.CanvasSetUp(8, 8).AddLayer(0).End().Code(4242).Byte(7); }, true},
      {"broken", [](TEventWriter& W) { W.CanvasSetUp(8, 8).AddLayer(0).Code(5).End(); }, false},
  };
  for (const TCase& C : Cases) {
    TEventWriter W;
    C.Write(W);
    // The capacity of 4 is smaller than either stream, so the source has to grow while it is
    // loaded.
    TMyMemory Source(4);
    LoadSource(Source, W.Bytes());
    TEventPacket Packet;
    bool Locked = true;
    EXPECT_EQ(Packet.Scan(Source, Locked), C.Valid) << C.Name;
    EXPECT_FALSE(Locked) << C.Name;
    const TMyMemory& B = Packet.Buffer();
    EXPECT_EQ(ContentOf(B), C.Valid ? W.Bytes() : std::vector<std::uint8_t>{}) << C.Name;
    EXPECT_EQ(B.Position(), 0) << C.Name;
    // Progress tells the two outcomes apart: an adopted stream is still unread at 0, while an
    // empty buffer has nothing left to read and gives 100.
    EXPECT_EQ(Packet.Progress(), C.Valid ? 0.0f : 100.0f) << C.Name;
  }
}

// The numbers come from the whole stream, except for the canvas size, which is that of the first
// set-up: 800 x 600 stays in the report although a later one says 100 x 50.
TEST(EventScan, TheReportCountsRecordsByKindAndStrokeSamples) {
  TEventWriter W;
  W.LockMarkers().CanvasSetUp(800, 600).AddLayer(0).AddLayer(1);
  W.StrokeRecord(0, Brush, std::vector<TSample>(4)).StrokeRecord(3, Brush, std::vector<TSample>(1));
  W.EditLayer(TLayerEdit::Invert, 0).EditLayer(TLayerEdit::Clear, 1).FillRect(0, 0, 0, 1, 1, 0);
  W.CanvasSetUp(100, 50).End();
  TScanReport Report;
  EXPECT_EQ(ScanBytes(W.Bytes(), &Report), GoodLocked);
  std::array<std::uint32_t, RecordKindCount> Expected{};
  // Returns a reference, so the lines below write straight into Expected. Kinds not mentioned keep
  // 0, and the loop checks those as well.
  const auto Count = [&](TRecordKind K) -> std::uint32_t& { return Expected[static_cast<int>(K)]; };
  Count(TRecordKind::LockMarker) = 16;
  Count(TRecordKind::CanvasSetUp) = 2;
  Count(TRecordKind::AddLayer) = 2;
  Count(TRecordKind::FreehandStroke) = 2;
  Count(TRecordKind::LayerEdit) = 2;
  Count(TRecordKind::FillRect) = 1;
  Count(TRecordKind::End) = 1;
  for (int K = 0; K < RecordKindCount; ++K) {
    EXPECT_EQ(Report.Records[K], Expected[K]) << "kind " << K;
  }
  // 4 samples in the first stroke and 1 in the second; the sample in each stroke header is counted
  // along with the further ones.
  EXPECT_EQ(Report.Samples, 5u);
  EXPECT_EQ(Report.Width, 800);
  EXPECT_EQ(Report.Height, 600);
  // One bit for each of the sixteen markers.
  EXPECT_EQ(Report.Markers, 0xFFFF);
}

// Loading must give the verdict that scanning the same bytes gives, and a file that cannot be
// taken in at all is Unreadable at offset 0. The unfinished file ends after a set-up and a fill of
// 6 bytes each, so its end is missed at 12.
TEST(EventPacketLoad, LoadFromFileScansTheWholeFile) {
  TEventWriter Valid;
  Valid.CanvasSetUp(8, 8).FillLayer(0, 0x102030).End();
  TEventWriter Locked;
  Locked.LockMarkers().CanvasSetUp(8, 8).End();
  TEventWriter Unfinished;
  Unfinished.CanvasSetUp(8, 8).FillLayer(0, 0x102030);
  const TempFile ValidFile(Valid.Bytes());
  const TempFile LockedFile(Locked.Bytes());
  const TempFile BrokenFile(Unfinished.Bytes());
  const TempPath Missing;
  const TSparseFile Huge(Over2GiB);
  struct TCase {
    const char* Name;
    std::string Path;
    TVerdict Expected;
    // What the buffer must hold after loading; it is empty for every failure, so no part of a
    // broken file stays behind.
    std::vector<std::uint8_t> Content;
  };
  const TCase Cases[] = {
      {"valid", ValidFile.Path(), Good, Valid.Bytes()},
      {"locked", LockedFile.Path(), GoodLocked, Locked.Bytes()},
      {"broken", BrokenFile.Path(), Broken(TScanFault::MissingEnd, 12), {}},
      {"missing", Missing.Path(), Broken(TScanFault::Unreadable, 0), {}},
      {"over 2 GiB", Huge.Path(), Broken(TScanFault::Unreadable, 0), {}},
  };
  for (const TCase& C : Cases) {
    TEventPacket Packet;
    bool IsLocked = true;
    TScanReport Report;
    const bool Ok = Packet.LoadFromFile(C.Path, IsLocked, &Report);
    EXPECT_EQ((TVerdict{Ok, IsLocked, Report.Fault, Report.Offset}), C.Expected) << C.Name;
    // Leaving out the report must not change the result.
    bool PlainLocked = true;
    TEventPacket Plain;
    EXPECT_EQ(Plain.LoadFromFile(C.Path, PlainLocked), Ok) << C.Name;
    const TMyMemory& B = Packet.Buffer();
    EXPECT_EQ(ContentOf(B), C.Content) << C.Name;
    EXPECT_EQ(B.Position(), 0) << C.Name;
  }
}

TEST(EventPacketLoad, AFreshPacketHasScaleOneAndNoStroke) {
  const TEventPacket Packet;
  EXPECT_EQ(Packet.Scale(), 1.0f);
  EXPECT_FALSE(Packet.InStroke());
  EXPECT_EQ(Packet.Buffer().Capacity(), 256000);
}

}  // namespace
