#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "RecordingWindow.h"
#include "brush/Stroke.h"
#include "document/Paper.h"
#include "eventfile/EventPacket.h"
#include "eventfile/EventWriter.h"
#include "layers/BlockCompare.h"

// A document with the packet and stroke a replay keeps beside it, stepped one call at a
// time into a recording window.
struct TStepper {
  TPaper Paper;
  TStroke Stroke;
  TEventPacket Packet;
  TRecordingWindow Wnd;

  // The packet holds the written stream, which must pass validation.
  explicit TStepper(const EventWriter& Writer) {
    TMyMemory Source(static_cast<int>(Writer.Size()));
    Source.Write(Writer.Bytes().data(), static_cast<int>(Writer.Size()));
    Source.Rewind();
    bool Locked = false;
    EXPECT_TRUE(Packet.Scan(Source, Locked)) << "the test stream does not validate";
  }

  // One call of Step; Refresh receives its NeedsRefresh.
  bool Step(bool& Refresh) { return Paper.Step(Packet, Stroke, &Wnd, Refresh); }
  bool Step() {
    bool Refresh = false;
    return Step(Refresh);
  }
  void Steps(int N) {
    for (int I = 0; I < N; ++I) ASSERT_TRUE(Step()) << "step " << I;
  }
  TLayerMng& Layers() { return *Paper.LayerMng(); }
  std::size_t Repaints() const { return Wnd.Calls.size(); }
};

// A brush that paints solid discs: no pressure flags, full opacity.
inline BrushBlock SolidBrush(std::uint8_t Layer, float Radius, std::uint32_t Colour) {
  BrushBlock B;
  B.Layer = Layer;
  B.Colour = Colour;
  B.BrushSize = Fixed88(Radius);
  return B;
}

// Two surfaces of one size with equal pixels, or the first pixel that differs.
inline testing::AssertionResult SameSurface(const TTC& Want, const TTC& Got) {
  if (Want.Width() != Got.Width() || Want.Height() != Got.Height())
    return testing::AssertionFailure() << "sizes differ";
  for (int Y = 0; Y < Want.Height(); ++Y)
    for (int X = 0; X < Want.Width(); ++X)
      if (Want.PixelRow(Y)[X] != Got.PixelRow(Y)[X])
        return testing::AssertionFailure() << "pixel (" << X << ", " << Y << ") is "
                                           << Hex(Got.PixelRow(Y)[X]) << ", expected "
                                           << Hex(Want.PixelRow(Y)[X]);
  return testing::AssertionSuccess();
}

// The canvas as it is, and as a full composite makes it: they must agree.
inline testing::AssertionResult CanvasIsComposite(TPaper& Paper) {
  const TTC& C = Paper.Canvas();
  std::vector<std::uint32_t> Shown;
  for (int Y = 0; Y < C.Height(); ++Y)
    for (int X = 0; X < C.Width(); ++X) Shown.push_back(C.PixelRow(Y)[X]);
  Paper.RecompositeAll();
  for (int Y = 0; Y < C.Height(); ++Y)
    for (int X = 0; X < C.Width(); ++X) {
      const std::uint32_t Was = Shown[static_cast<std::size_t>(Y * C.Width() + X)];
      if (Was != C.PixelRow(Y)[X])
        return testing::AssertionFailure() << "canvas pixel (" << X << ", " << Y << ") showed "
                                           << Hex(Was) << ", the composite is "
                                           << Hex(C.PixelRow(Y)[X]);
    }
  return testing::AssertionSuccess();
}
