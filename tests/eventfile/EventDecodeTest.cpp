/*
 * Checks that the packet decoders turn recorded bytes back into the values that were written. Each
 * test builds a stream with TEventWriter, puts it into the packet, then calls ReadCode followed by
 * the decoder for that code. The order matters, because a decoder starts at the cursor where
 * ReadCode stopped, and one that took too many or too few bytes would spoil the next code. Brush
 * settings go into the fixture's stroke, other operands into the caller's variables.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "brush/Stroke.h"
#include "eventfile/EventPacket.h"
#include "eventfile/EventWriter.h"

namespace {

// The decoders trust the scan, so these tests put the bytes straight into the packet's
// buffer; that also lets them decode values the scan would refuse.
class EventDecode : public testing::Test {
protected:
  void Load(const TEventWriter& W) {
    TMyMemory& B = Packet.Buffer();
    // Clear drops the stream of an earlier case, since one packet serves a whole loop of them.
    // Rewind takes the cursor from the end of the writing back to the first code.
    B.Clear();
    B.Write(W.Bytes().data(), static_cast<int>(W.Size()));
    B.Rewind();
  }

  // Every decoder must consume exactly its payload: the end record comes next.
  void ExpectEndNext(const char* Name) {
    EXPECT_EQ(Packet.ReadCode(), EventCode::End) << Name;
    EXPECT_EQ(Packet.Buffer().Remaining(), 0) << Name;
  }

  TEventPacket Packet;
  TStroke Stroke;
};

TEST_F(EventDecode, StrokeSamplesAreScaledCoordinatesAndPressureOver1024) {
  // Pressure over 1024 is exact in float, as are 16-bit coordinates, so plain equality is enough.
  // The values are not clamped: -1024 gives -1.0.
  const TSample Samples[] = {{-5, 10, 512}, {-32768, 32767, -1024}, {0, 0, 1023}};
  TEventWriter W;
  W.StrokeRecord(0, TBrushBlock{}, Samples).End();
  Load(W);
  ASSERT_EQ(Packet.ReadCode(), 0);
  float X = 0, Y = 0, P = 0;
  // The header delivers the first sample too, so three samples need only two calls of
  // ReadStrokePoint; the second returns true because it reads the last one.
  Packet.ReadStrokeHeader(Stroke, X, Y, P);
  EXPECT_EQ(X, -5.0f);
  EXPECT_EQ(Y, 10.0f);
  EXPECT_EQ(P, 0.5f);
  EXPECT_FALSE(Packet.ReadStrokePoint(X, Y, P));
  EXPECT_EQ(X, -32768.0f);
  EXPECT_EQ(Y, 32767.0f);
  EXPECT_EQ(P, -1.0f);
  EXPECT_TRUE(Packet.ReadStrokePoint(X, Y, P));
  EXPECT_EQ(P, 1023.0f / 1024.0f);
  ExpectEndNext("samples");
}

TEST_F(EventDecode, FurtherSamplesKeepTheStrokeOpenUntilTheLast) {
  TEventWriter W;
  W.StrokeRecord(1, TBrushBlock{}, std::vector<TSample>(4)).End();
  Load(W);
  ASSERT_EQ(Packet.ReadCode(), 1);
  float X, Y, P;
  Packet.ReadStrokeHeader(Stroke, X, Y, P);
  EXPECT_TRUE(Packet.InStroke());
  EXPECT_EQ(Packet.PointsLeft(), 3);
  // Of four samples the header takes one and leaves three. PointsLeft then runs 2, 1, 0, and the
  // call that reaches 0 returns true and closes the stroke at once.
  const bool Expected[] = {false, false, true};
  for (int I = 0; I < 3; ++I) {
    EXPECT_EQ(Packet.ReadStrokePoint(X, Y, P), Expected[I]) << "sample " << I + 1;
    EXPECT_EQ(Packet.InStroke(), I < 2) << "sample " << I + 1;
    EXPECT_EQ(Packet.PointsLeft(), 2 - I) << "sample " << I + 1;
  }
  ExpectEndNext("stroke");
}

TEST_F(EventDecode, AStrokeWithoutFurtherSamplesNeverEntersTheStroke) {
  TEventWriter W;
  W.StrokeRecord(0, TBrushBlock{}, std::vector<TSample>(1)).AddLayer(2).End();
  Load(W);
  ASSERT_EQ(Packet.ReadCode(), 0);
  float X, Y, P;
  Packet.ReadStrokeHeader(Stroke, X, Y, P);
  // With no samples left, the very next bytes are a record code; reading them as a sample would
  // swallow the AddLayer record.
  EXPECT_FALSE(Packet.InStroke());
  EXPECT_EQ(Packet.PointsLeft(), 0);
  EXPECT_EQ(Packet.ReadCode(), EventCode::AddLayer);
}

TEST_F(EventDecode, TheBrushBlockGoesThroughTheStrokesSetters) {
  struct TCase {
    const char* Name;
    TBrushBlock Brush;
    // Expected stroke fields.
    int Layer;
    std::uint32_t Colour;
    bool PressureSize, PressureOpacity, SoftEdge;
    float MinSize, Radius, Gamma, Mix, Follow, Fade;
  };
  // The 16-bit settings are divided by 256: 0x0280 gives a radius of 640 / 256 = 2.5. Radius is
  // held between 0.1 and 200, so 0xFFFF, nearly 256, becomes 200; gamma is held between 0.01 and
  // 6, so 0x0700 = 7 becomes 6. The minimum size passes unlimited at 65535 / 256. Flag byte 0xFA
  // has bit 1 but neither bit 0 nor bit 2, so only pressure opacity is on.
  const TCase Cases[] = {
      {"typical", {3, 0x123456, 0x07, 0x3200, 0x0280, 0x0100, 0x0080, 0x0040, 0x0300},
       3, 0x123456, true, true, true, 50.0f, 2.5f, 1.0f, 0.5f, 0.25f, 3.0f},
      {"only bit 1 and ignored bits", {255, 0xFFFFFF, 0xFA, 0, 0xFFFF, 0x0700, 0, 0, 0},
       255, 0xFFFFFF, false, true, false, 0.0f, 200.0f, 6.0f, 0.0f, 0.0f, 0.0f},
      {"zero radius and gamma", {0, 0, 0x05, 0xFFFF, 0, 0, 0xFFFF, 1, 2},
       0, 0, true, false, true, 65535.0f / 256.0f, 0.1f, 0.01f, 65535.0f / 256.0f,
       1.0f / 256.0f, 2.0f / 256.0f},
  };
  for (const TCase& C : Cases) {
    TEventWriter W;
    W.StrokeRecord(2, C.Brush, std::vector<TSample>(1)).End();
    Load(W);
    ASSERT_EQ(Packet.ReadCode(), 2);
    // The kind is set ahead of the header, to a value that must survive it; the header decoder
    // fills in the brush settings only.
    Stroke.SetToolKind(2);
    float X, Y, P;
    Packet.ReadStrokeHeader(Stroke, X, Y, P);
    EXPECT_EQ(Stroke.LayerIndex(), C.Layer) << C.Name;
    EXPECT_EQ(Stroke.Colour(), C.Colour) << C.Name;
    EXPECT_EQ(Stroke.PressureSize(), C.PressureSize) << C.Name;
    EXPECT_EQ(Stroke.PressureOpacity(), C.PressureOpacity) << C.Name;
    EXPECT_EQ(Stroke.SoftEdge(), C.SoftEdge) << C.Name;
    EXPECT_EQ(Stroke.MinSizePercent(), C.MinSize) << C.Name;
    EXPECT_EQ(Stroke.Radius(), C.Radius) << C.Name;
    EXPECT_EQ(Stroke.PressureGamma(), C.Gamma) << C.Name;
    EXPECT_EQ(Stroke.MixPercent(), C.Mix) << C.Name;
    EXPECT_EQ(Stroke.FollowPercent(), C.Follow) << C.Name;
    EXPECT_EQ(Stroke.FadeLength(), C.Fade) << C.Name;
    EXPECT_EQ(Stroke.ToolKind(), TToolKind::Blur) << C.Name << ": the header leaves the kind";
    ExpectEndNext(C.Name);
  }
}

TEST_F(EventDecode, AStraightStrokeTakesOnlyToolKindsZeroToFour) {
  struct TCase {
    const char* Name;
    std::int16_t Kind;
    TToolKind Expected;
  };
  // 256 tells whether all 16 bits are checked: its low byte alone would pass as 0, the pen.
  const TCase Cases[] = {
      {"pen", 0, TToolKind::Pen},
      {"soften", 4, TToolKind::Soften},
      {"eraser", 3, TToolKind::Eraser},
      {"5 keeps", 5, TToolKind::Mixer},
      {"9 keeps", 9, TToolKind::Mixer},
      {"-1 keeps", -1, TToolKind::Mixer},
      {"256 keeps (low byte 0)", 256, TToolKind::Mixer},
  };
  for (const TCase& C : Cases) {
    TEventWriter W;
    W.StraightStroke(TBrushBlock{.Layer = 6}, C.Kind, -10, 20, 30000, -30000).End();
    Load(W);
    ASSERT_EQ(Packet.ReadCode(), EventCode::StraightStroke);
    // Mixer marks a refused kind. No accepted case expects it, so keeping the old kind and setting
    // a new one cannot be confused.
    Stroke.SetToolKind(1);
    int X1, Y1, X2, Y2;
    Packet.ReadStraightStroke(Stroke, X1, Y1, X2, Y2);
    EXPECT_EQ(Stroke.ToolKind(), C.Expected) << C.Name;
    EXPECT_EQ(Stroke.LayerIndex(), 6) << C.Name;
    EXPECT_EQ((std::vector{X1, Y1, X2, Y2}), (std::vector{-10, 20, 30000, -30000})) << C.Name;
    EXPECT_FALSE(Packet.InStroke()) << C.Name;
    ExpectEndNext(C.Name);
  }
}

TEST_F(EventDecode, PolygonCountsAreUnsigned) {
  // 32768 is the first count that a signed 16-bit number would turn negative.
  std::vector<TPoint> Written(0x8000);
  // The coordinates run from -16384 to 16383 and from 7 down to -32760, so they fit signed 16 bits
  // and no two points are equal; a shifted or repeated read shows up at its index.
  for (int I = 0; I < 0x8000; ++I) Written[I] = {I - 16384, 7 - I};
  TEventWriter W;
  W.ErasePolygon(5, Written).FillPolygon(200, 0xABCDEF, std::span(Written).first(3)).End();
  Load(W);
  // Room for the largest 16-bit count, because the decoder writes straight into this array and is
  // given no size to check against.
  std::vector<TPoint> Points(65535);
  int Layer = -1, Count = -1;
  ASSERT_EQ(Packet.ReadCode(), EventCode::ErasePolygon);
  Packet.ReadPolygon(Layer, Count, Points.data());
  EXPECT_EQ(Layer, 5);
  ASSERT_EQ(Count, 32768);
  for (int I = 0; I < Count; ++I) ASSERT_EQ(Points[I], Written[I]) << "point " << I;

  std::uint32_t Colour = 0;
  ASSERT_EQ(Packet.ReadCode(), EventCode::FillPolygon);
  Packet.ReadColourPolygon(Layer, Colour, Count, Points.data());
  EXPECT_EQ(Layer, 200);
  EXPECT_EQ(Colour, 0xABCDEFu);
  ASSERT_EQ(Count, 3);
  for (int I = 0; I < Count; ++I) EXPECT_EQ(Points[I], Written[I]) << "point " << I;
  ExpectEndNext("polygons");
}

TEST_F(EventDecode, RectanglesOffsetsAndColours) {
  TEventWriter W;
  W.EraseRect(1, -1, -2, 300, 400).FillRect(2, 5, 6, 7, 8, 0x123456).FillLayer(3, 0x00FF00);
  W.OffsetLayer(4, -32768, 32767).PaperColour(0xFEDCBA).End();
  Load(W);
  int Layer, X, Y, Width, Height;
  std::uint32_t Colour;
  ASSERT_EQ(Packet.ReadCode(), EventCode::EraseRect);
  Packet.ReadRect(Layer, X, Y, Width, Height);
  EXPECT_EQ((std::vector{Layer, X, Y, Width, Height}), (std::vector{1, -1, -2, 300, 400}));
  ASSERT_EQ(Packet.ReadCode(), EventCode::FillRect);
  Packet.ReadColourRect(Layer, X, Y, Width, Height, Colour);
  EXPECT_EQ((std::vector{Layer, X, Y, Width, Height}), (std::vector{2, 5, 6, 7, 8}));
  EXPECT_EQ(Colour, 0x123456u);
  ASSERT_EQ(Packet.ReadCode(), EventCode::FillLayer);
  Packet.ReadLayerColour(Layer, Colour);
  EXPECT_EQ(Layer, 3);
  EXPECT_EQ(Colour, 0x00FF00u);
  ASSERT_EQ(Packet.ReadCode(), EventCode::OffsetLayer);
  Packet.ReadLayerOffset(Layer, X, Y);
  EXPECT_EQ((std::vector{Layer, X, Y}), (std::vector{4, -32768, 32767}));
  ASSERT_EQ(Packet.ReadCode(), EventCode::PaperColour);
  Packet.ReadColour(Colour);
  EXPECT_EQ(Colour, 0xFEDCBAu);
  ExpectEndNext("rectangles");
}

TEST_F(EventDecode, CanvasSizesAreUnsigned) {
  TEventWriter W;
  // Read as signed 16-bit numbers, 65535 would become -1 and 40000 would become -25536. The height
  // of 0 comes through as written: decoding applies no lower limit.
  W.CanvasSetUp(65535, 256).CanvasScale(1, 0).CanvasResize(40000, 3, 8).End();
  Load(W);
  std::uint16_t Width, Height;
  int Anchor = -1;
  ASSERT_EQ(Packet.ReadCode(), EventCode::CanvasSetUp);
  Packet.ReadCanvasSize(Width, Height);
  EXPECT_EQ(Width, 65535);
  EXPECT_EQ(Height, 256);
  ASSERT_EQ(Packet.ReadCode(), EventCode::CanvasScale);
  Packet.ReadCanvasSize(Width, Height);
  EXPECT_EQ(Width, 1);
  EXPECT_EQ(Height, 0);
  ASSERT_EQ(Packet.ReadCode(), EventCode::CanvasResize);
  Packet.ReadCanvasResize(Width, Height, Anchor);
  EXPECT_EQ(Width, 40000);
  EXPECT_EQ(Height, 3);
  EXPECT_EQ(Anchor, 8);
  ExpectEndNext("canvas");
}

TEST_F(EventDecode, LayerOperands) {
  TEventWriter W;
  W.DeleteLayer(7).MoveLayer(2, 250).LayerOpacity(3, 128).End();
  Load(W);
  int A = -1, B = -1;
  ASSERT_EQ(Packet.ReadCode(), EventCode::DeleteLayer);
  Packet.ReadLayer(A);
  EXPECT_EQ(A, 7);
  ASSERT_EQ(Packet.ReadCode(), EventCode::MoveLayer);
  Packet.ReadLayerMove(A, B);
  EXPECT_EQ(A, 2);
  EXPECT_EQ(B, 250);
  ASSERT_EQ(Packet.ReadCode(), EventCode::LayerOpacity);
  Packet.ReadLayerOpacity(A, B);
  EXPECT_EQ(A, 3);
  EXPECT_EQ(B, 128);
  ExpectEndNext("layer operands");
}

TEST_F(EventDecode, VisibilityIsTrueOnlyForOne) {
  const std::pair<std::uint8_t, bool> Cases[] = {{0, false}, {1, true}, {2, false}, {255, false}};
  for (const auto& [Byte, Visible] : Cases) {
    TEventWriter W;
    W.LayerVisibility(9, Byte).End();
    Load(W);
    ASSERT_EQ(Packet.ReadCode(), EventCode::LayerVisibility);
    int Layer = -1;
    // Starting from the opposite value makes the test fail if the decoder does not write its
    // result.
    bool Decoded = !Visible;
    Packet.ReadLayerVisibility(Layer, Decoded);
    EXPECT_EQ(Layer, 9) << "byte " << int(Byte);
    EXPECT_EQ(Decoded, Visible) << "byte " << int(Byte);
    ExpectEndNext("visibility");
  }
}

TEST_F(EventDecode, ModesOutsideZeroToThreeAreConsumedButNotDelivered) {
  // An expected -1 means the variable kept its starting value: 4, 7 and 255 are read but not
  // stored, so a caller must set a default before the call.
  const std::pair<std::uint8_t, int> Cases[] = {{0, 0}, {3, 3}, {4, -1}, {7, -1}, {255, -1}};
  for (const auto& [Byte, Expected] : Cases) {
    TEventWriter W;
    W.AddLayer(Byte).LayerMode(12, Byte).End();
    Load(W);
    int Mode = -1, Layer = -1;
    ASSERT_EQ(Packet.ReadCode(), EventCode::AddLayer);
    Packet.ReadNewLayerMode(Mode);
    EXPECT_EQ(Mode, Expected) << "add layer, byte " << int(Byte);
    // Without this reset, a mode stored by ReadNewLayerMode would hide a ReadLayerMode that stores
    // nothing.
    Mode = -1;
    ASSERT_EQ(Packet.ReadCode(), EventCode::LayerMode);
    Packet.ReadLayerMode(Layer, Mode);
    EXPECT_EQ(Layer, 12) << "byte " << int(Byte);
    EXPECT_EQ(Mode, Expected) << "layer mode, byte " << int(Byte);
    ExpectEndNext("modes");
  }
}

TEST_F(EventDecode, ProgressFollowsTheCursorAfterALoad) {
  TEventWriter W;
  W.CanvasSetUp(8, 8).AddLayer(0).LockMarkers().End();  // 6 + 3 + 32 + 2 = 43 bytes
  TMyMemory Source(8);
  Source.Write(W.Bytes().data(), static_cast<int>(W.Size()));
  Source.Rewind();
  bool Locked = false;
  ASSERT_TRUE(Packet.Scan(Source, Locked));
  EXPECT_EQ(Packet.Progress(), 0.0f);
  std::uint16_t Width, Height;
  ASSERT_EQ(Packet.ReadCode(), EventCode::CanvasSetUp);
  Packet.ReadCanvasSize(Width, Height);
  // 6 of 43 bytes is about 13.95 %. The expected value is worked out in double and then narrowed
  // to float, because the comparison is exact.
  EXPECT_EQ(Packet.Progress(), static_cast<float>(6.0 / 43.0 * 100.0));
  // Steps over the AddLayer and lock records, 3 + 32 bytes, which leaves the 2-byte end record.
  Packet.Buffer().Skip(35);
  ExpectEndNext("progress");
  EXPECT_EQ(Packet.Progress(), 100.0f);
}

}  // namespace
