/*
 * Pins down the bytes that TEventWriter produces, from single records to saved files. The first
 * test runs a table of writer calls and compares the collected bytes with literals, so it does not
 * rely on the scanner to confirm the format. The others check the sequence of lock markers and
 * that SaveToFile stores the same bytes on disk, for an empty writer too.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "eventfile/EventWriter.h"
#include "support/TempFile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The writer's output is the file format itself, so these cases spell the bytes out.
TEST(EventWriter, RecordsAreWrittenByteForByte) {
  // The fields hold mostly distinct bytes, so swapped fields or a wrong byte order show up. The
  // initialisers must keep the order in which TBrushBlock declares its members.
  const TBrushBlock Brush{.Layer = 3,
                         .Colour = 0x123456,
                         .Flags = BrushFlag::PressureSize | BrushFlag::SoftEdge,
                         .MinSizePercent = Fixed88(50.0),
                         .BrushSize = Fixed88(2.5),
                         .PressureGamma = 0x0102,
                         .MixPercent = 0x0304,
                         .FollowPercent = 0x0506,
                         .FadeLength = 0x0708};
  // Colours are stored high byte first, words low byte first: 0x123456 gives 12 34 56, but 0x0102
  // gives 02 01. Fixed88 keeps the fraction in the low byte, so 2.5 is 0x0280 and is written as 80
  // 02.
  const Bytes BrushBytes = {0x03, 0x12, 0x34, 0x56, 0x05, 0x00, 0x32, 0x80, 0x02,
                            0x02, 0x01, 0x04, 0x03, 0x06, 0x05, 0x08, 0x07};
  // Head and Tail are taken by value, so Head can be extended in place and returned.
  const auto WithBrush = [&](Bytes Head, Bytes Tail) {
    Head.insert(Head.end(), BrushBytes.begin(), BrushBytes.end());
    Head.insert(Head.end(), Tail.begin(), Tail.end());
    return Head;
  };
  // Negative coordinates are written in two's complement: -5 becomes FB FF and -400 becomes 70 FE.
  // The first sample goes into the stroke header and the second follows the count, which is
  // therefore 1 and not 2.
  const TSample Samples[] = {{-5, 10, 512}, {1, -2, 1024}};
  const TPoint Points[] = {{-1, 2}, {300, -400}};
  struct TCase {
    const char* Name;
    std::function<void(TEventWriter&)> Write;
    Bytes Expected;
  };
  // Every record starts with its code, low byte first, so 25 01 is 0x0125. StrokeHeader writes
  // whatever count it is given, 300 as 2C 01, without any samples to match; the scan tests use
  // this to build broken strokes.
  const TCase Cases[] = {
      {"stroke", [&](TEventWriter& W) { W.StrokeRecord(2, Brush, Samples); },
       WithBrush({0x02, 0x00}, {0xFB, 0xFF, 0x0A, 0x00, 0x00, 0x02, 0x01, 0x00, 0x01, 0x00,
                                0xFE, 0xFF, 0x00, 0x04})},
      {"stroke header with a count of its own",
       [&](TEventWriter& W) { W.StrokeHeader(0, Brush, Samples[0], 300); },
       WithBrush({0x00, 0x00}, {0xFB, 0xFF, 0x0A, 0x00, 0x00, 0x02, 0x2C, 0x01})},
      {"straight stroke", [&](TEventWriter& W) { W.StraightStroke(Brush, -1, 1, 2, 3, -4); },
       WithBrush({0x31, 0x01}, {0xFF, 0xFF, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0xFC, 0xFF})},
      {"move layer", [](TEventWriter& W) { W.MoveLayer(1, 7); }, {0x04, 0x01, 0x01, 0x07}},
      {"layer edit", [](TEventWriter& W) { W.EditLayer(TLayerEdit::Clear, 9); },
       {0x24, 0x01, 0x09}},
      {"fill layer", [](TEventWriter& W) { W.FillLayer(2, 0xA0B0C0); },
       {0x25, 0x01, 0x02, 0xA0, 0xB0, 0xC0}},
      {"offset layer", [](TEventWriter& W) { W.OffsetLayer(1, -3, 258); },
       {0x26, 0x01, 0x01, 0xFD, 0xFF, 0x02, 0x01}},
      {"fill rectangle", [](TEventWriter& W) { W.FillRect(1, -1, 2, 30, 40, 0x010203); },
       {0x28, 0x01, 0x01, 0xFF, 0xFF, 0x02, 0x00, 0x1E, 0x00, 0x28, 0x00, 0x01, 0x02, 0x03}},
      {"erase polygon", [&](TEventWriter& W) { W.ErasePolygon(4, Points); },
       {0x29, 0x01, 0x04, 0x02, 0x00, 0xFF, 0xFF, 0x02, 0x00, 0x2C, 0x01, 0x70, 0xFE}},
      {"fill polygon", [&](TEventWriter& W) { W.FillPolygon(4, 0xFF8001, Points); },
       {0x30, 0x01, 0x04, 0xFF, 0x80, 0x01, 0x02, 0x00, 0xFF, 0xFF, 0x02, 0x00, 0x2C, 0x01,
        0x70, 0xFE}},
      {"canvas set-up", [](TEventWriter& W) { W.CanvasSetUp(65535, 256); },
       {0x00, 0x02, 0xFF, 0xFF, 0x00, 0x01}},
      {"canvas resize", [](TEventWriter& W) { W.CanvasResize(800, 600, 8); },
       {0x02, 0x02, 0x20, 0x03, 0x58, 0x02, 0x08}},
      {"rotate anticlockwise",
       [](TEventWriter& W) { W.RotateCanvas(TCanvasRotation::Anticlockwise); }, {0x05, 0x02}},
      {"edit visible layers",
       [](TEventWriter& W) { W.EditVisibleLayers(TVisibleLayersEdit::Invert); }, {0x13, 0x02}},
      {"lock marker 15", [](TEventWriter& W) { W.LockMarker(15); }, {0x0F, 0x03}},
      {"end", [](TEventWriter& W) { W.End(); }, {0xFF, 0xFF}},
      {"truncated", [](TEventWriter& W) { W.FillLayer(2, 0xA0B0C0).Truncate(2); },
       {0x25, 0x01, 0x02, 0xA0}},
      {"raw material", [](TEventWriter& W) { W.Code(0x1234).Byte(9).Raw(Bytes{1, 2}); },
       {0x34, 0x12, 0x09, 0x01, 0x02}},
  };
  for (const TCase& C : Cases) {
    TEventWriter W;
    C.Write(W);
    EXPECT_EQ(W.Bytes(), C.Expected) << C.Name;
  }
}

TEST(EventWriter, LockMarkersAreAllSixteenInOrder) {
  TEventWriter W;
  W.LockMarkers();
  ASSERT_EQ(W.Size(), 32u);
  for (int N = 0; N < 16; ++N) {
    // Marker N occupies bytes 2 * N and 2 * N + 1, so marker 15 is at 30 and 31 with the code 783.
    EXPECT_EQ(W.Bytes()[2 * N] | (W.Bytes()[2 * N + 1] << 8), 768 + N) << "marker " << N;
  }
}

TEST(EventWriter, SaveToFileWritesExactlyTheBytes) {
  TEventWriter W;
  W.CanvasSetUp(8, 8).AddLayer(1).End();
  const TempPath File;
  ASSERT_TRUE(W.SaveToFile(File.Path()));
  // Binary mode on reading prevents line-end translation, which on some platforms would alter the
  // bytes.
  std::ifstream In(File.Path(), std::ios::binary);
  const Bytes Read{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
  EXPECT_EQ(Read, W.Bytes());
  // The path leads through an ordinary file as if it were a folder, so it cannot be opened.
  // SaveToFile has to report that by returning false.
  EXPECT_FALSE(W.SaveToFile(File.Path() + "/no/such/folder.vur"));
}

TEST(EventWriter, AnEmptyWriterSavesAnEmptyFile) {
  const TempPath File;
  ASSERT_TRUE(TEventWriter().SaveToFile(File.Path()));
  // Opening at the end makes tellg give the file size. If no file had been created it would give
  // -1, so 0 also proves that the file exists.
  std::ifstream In(File.Path(), std::ios::binary | std::ios::ate);
  EXPECT_EQ(In.tellg(), 0);
}

}  // namespace
