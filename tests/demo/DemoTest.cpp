/*
 * Checks the built-in demo recording in two ways: by reading its records and by replaying it. For
 * the first, DemoPacket scans the bytes into a packet and fills a report with counts, then Walk
 * steps through that packet for what the counts do not tell. For the second, a replay runs to its
 * end and its state and canvas are examined.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "demo/DemoRecording.h"
#include "document/Replay.h"
#include "eventfile/EventPacket.h"

namespace {

// The demo recording, validated into a packet.
std::unique_ptr<TEventPacket> DemoPacket(TScanReport& Report) {
  const TEventWriter W = DemoRecording();
  TMyMemory Source(16);
  Source.Write(W.Bytes().data(), static_cast<int>(W.Size()));
  Source.Rewind();
  auto Packet = std::make_unique<TEventPacket>();
  // Starts as true so that the check for false below proves that Scan has set it.
  bool Locked = true;
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that returns one.
  EXPECT_TRUE(Packet->Scan(Source, Locked, &Report));
  EXPECT_FALSE(Locked);
  return Packet;
}

// What the stream holds beyond the scan's counts: the tools of the freehand strokes, the
// modes of the added layers, and whether pressure varies within a stroke.
struct TDemoContents {
  std::set<int> Tools;
  std::set<int> NewLayerModes;
  bool PressureVaries = false;
};

// Expects a packet that Scan has accepted, since End is the only way out of the loop. Each pass
// must consume its record exactly, or the next ReadCode would take data for a code.
TDemoContents Walk(TEventPacket& Packet) {
  TDemoContents C;
  TMyMemory& B = Packet.Buffer();
  for (std::uint16_t Code = Packet.ReadCode(); Code != EventCode::End; Code = Packet.ReadCode()) {
    const TRecordKind Kind = RecordKindOf(Code);
    if (Kind == TRecordKind::FreehandStroke) {
      C.Tools.insert(Code);
      B.Skip(21);
      const int First = B.ReadSmallInt();
      // N counts the samples after the first. Each is compared with the first of its own stroke,
      // so strokes of 500, 500 and 800, 800 leave PressureVaries false.
      for (int N = B.ReadWord(); N > 0; --N) {
        B.Skip(4);
        const int Pressure = B.ReadSmallInt();
        C.PressureVaries = C.PressureVaries || Pressure != First;
      }
      continue;
    }
    if (Kind == TRecordKind::AddLayer) C.NewLayerModes.insert(B.ReadByte());
    const TRecordShape& Shape = RecordShapeOf(Kind);
    // The mode byte of an added layer has just been read, so one byte less remains of the fixed
    // part.
    B.Skip(Kind == TRecordKind::AddLayer ? Shape.Fixed - 1 : Shape.Fixed);
    // Only shapes with elements carry a count; 3 elements of 4 bytes would skip 12.
    if (Shape.Element != 0) B.Skip(B.ReadWord() * Shape.Element);
  }
  return C;
}

TEST(Demo, TheRecordingIsAPaintingBeingMade) {
  EXPECT_EQ(DemoRecording().Bytes(), DemoRecording().Bytes()) << "the demo must not change";
  TScanReport Report;
  const auto Packet = DemoPacket(Report);
  EXPECT_EQ(Report.Width, DemoWidth);
  EXPECT_EQ(Report.Height, DemoHeight);
  const auto Count = [&](TRecordKind K) { return Report.Records[static_cast<int>(K)]; };
  EXPECT_GE(Count(TRecordKind::FillRect), 2u);
  EXPECT_GE(Count(TRecordKind::FillPolygon), 2u);
  EXPECT_GE(Count(TRecordKind::UndoLayer), 1u);
  EXPECT_GE(Count(TRecordKind::LayerOpacity), 1u);
  EXPECT_GE(Report.Samples, 2000u);
  EXPECT_LE(Report.Samples, 12000u);

  const TDemoContents C = Walk(*Packet);
  // Comparing whole sets also fails on a tool that is not listed.
  EXPECT_EQ(C.Tools, (std::set<int>{0, 1, 2, 3, 4})) << "Pen, Mixer, Blur, Eraser and Soften";
  EXPECT_EQ(C.NewLayerModes, (std::set<int>{0, 1})) << "a multiply and an add layer";
  EXPECT_TRUE(C.PressureVaries);
}

TEST(Demo, ReplaysToTheEndWithinItsLayers) {
  TReplay Replay(std::size_t{1} << 30);
  ASSERT_TRUE(Replay.OpenBytes(DemoRecording().Bytes()));
  Replay.Run();
  EXPECT_EQ(Replay.State(), TReplayState::Ended);
  EXPECT_EQ(Replay.Progress(), 100.0f);
  EXPECT_FALSE(Replay.Packet().InStroke());
  // Stops here on null, as the next line dereferences the pointer.
  ASSERT_NE(Replay.Paper().LayerMng(), nullptr);
  // Indices start at 0, so 2 means three layers.
  EXPECT_EQ(Replay.Paper().LayerMng()->LastIndex(), 2);
  // Comparing the canvas with its own corner pixel shows that it holds more than one colour,
  // whatever the background is.
  EXPECT_FALSE(Replay.Paper().Canvas().IsUniform(Replay.Paper().Canvas().GetPixel(0, 0)));
}

}  // namespace
