#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "RecordingWindow.h"
#include "brush/Stroke.h"
#include "document/Paper.h"
#include "eventfile/EventPacket.h"
#include "eventfile/EventWriter.h"
#include "raster/BitmapTestSupport.h"
#include "support/PixelCompare.h"

// A document with the packet and stroke a replay keeps beside it, stepped one call at a
// time into a recording window.
struct TStepper {
  TPaper Paper;
  TStroke Stroke;
  TEventPacket Packet;
  TRecordingWindow Wnd;

  // The packet holds the written stream, which must pass validation.
  explicit TStepper(const TEventWriter& Writer) {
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
inline TBrushBlock SolidBrush(std::uint8_t Layer, float Radius, std::uint32_t Colour) {
  TBrushBlock B;
  B.Layer = Layer;
  B.Colour = Colour;
  B.BrushSize = Fixed88(Radius);
  return B;
}

// The canvas as it is, and as a full composite makes it: they must agree.
inline testing::AssertionResult CanvasIsComposite(TPaper& Paper) {
  const std::vector<std::uint32_t> Shown = PixelsOf(Paper.Canvas());
  Paper.RecompositeAll();
  if (auto R = SamePixelList(Shown, PixelsOf(Paper.Canvas()), Paper.Canvas().Width()); !R)
    return R << " on the canvas as shown, against a full composite";
  return testing::AssertionSuccess();
}
