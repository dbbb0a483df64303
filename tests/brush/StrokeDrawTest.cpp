// The brush engine's rasterisation: the walk, the dab kinds, smoothing and the pressure curve.
// Where a stroke's dabs are checked, the expected dabs are drawn with the primitives into a
// second scene and the two canvases are compared whole.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "brush/Stroke.h"
#include "raster/Block.h"
#include "raster/TrueCnvs.h"
#include "support/PixelCompare.h"

namespace {

// Several dabs reach past this small canvas: a disc of radius 10 at (0.5, 0.5) starts at -9.5. The
// comparisons therefore cover drawing across the canvas edge too.
constexpr int SceneWidth = 128;
constexpr int SceneHeight = 64;
constexpr std::uint32_t Black = 0xFF000000u;

// The three images a stroke touches, on one small canvas.
struct TScene {
  TBlockImage Layer;
  TBlockImage Work;
  TBlockChannel Coverage;

  // Every scene starts alike, so a difference between two of them comes from what was set or drawn
  // afterwards. A fresh TScene also serves as the picture of a stroke that left no mark.
  TScene() {
    Layer.SetSize(SceneWidth, SceneHeight);
    Work.SetSize(SceneWidth, SceneHeight);
    Coverage.SetSize(SceneWidth, SceneHeight);
  }
  // Hands end points and pressures straight to DrawLine, past the sample history and the pressure
  // curve, so P0 and P1 must already be curved values. Work and Coverage receive the dabs; Layer
  // is the source that blur and eraser dabs read.
  void Line(TStroke& S, float X0, float Y0, float P0, float X1, float Y1, float P1) {
    S.DrawLine(Work, Coverage, X0, Y0, P0, X1, Y1, P1, Layer);
  }
  // Walks from entry 2 to entry 1 of the stroke's sample history and curves their raw pressures on
  // the way. BeginStroke and AddSample have to come first, as they fill that history.
  void Segment(TStroke& S) { S.DrawSegment(Work, Coverage, Layer); }
};

// The coverage, then the work image, alike over the scene's canvas.
::testing::AssertionResult SameScene(const TScene& Got, const TScene& Want) {
  // The first image that differs ends the comparison and names itself in the message. Layer is the
  // input of a stroke and is not compared.
  if (auto R = SamePixels(Got.Coverage, Want.Coverage, TPixelKind::Channel); !R)
    return R << " in the coverage";
  if (auto R = SamePixels(Got.Work, Want.Work); !R) return R << " in the work image";
  return ::testing::AssertionSuccess();
}

// Gamma 1 leaves pressures from 0 to 1 as they are, whereas a new stroke holds gamma 0. A test
// that needs a real curve must set its gamma after this call, or it is overwritten here.
void SetBrush(TStroke& S, TToolKind Kind, float Radius) {
  S.SetToolKind(static_cast<std::uint8_t>(Kind));
  S.SetRadius(Radius);
  S.SetPressureGamma(1.0f);
}

struct TSegment {
  float X0, Y0, P0, X1, Y1, P1;
};

// --- The walk: where the dabs fall ---------------------------------------------------------

struct TWalkCase {
  const char* Name;
  TToolKind Kind;
  float Radius;
  std::vector<TSegment> Segments;
  // The count after all Segments together; steps that get no dab are counted as well.
  int Steps;
  std::function<void(TScene&)> Expected;  // the dabs, drawn with the primitives
};

// A pen dab is a hard disc of full value 255 in the coverage and leaves the work image alone.
void PenDisc(TScene& S, float CX, float CY, float R) {
  S.Coverage.DrawChannelDisc(255, CX, CY, R, 1.0f, TSoft::No);
}

// A segment has one step per pixel of its longer axis plus one for the start, and twice as many
// when a thin brush takes half steps: 4 pixels give 5 steps, or 10 half steps. Dab centres lie
// half a pixel beyond the walked coordinates. The brush size decides whether each step or every
// second one gets a dab.
TEST(StrokeWalk, DabsFallOnTheStepsOfTheirInterval) {
  const TWalkCase Cases[] = {
      {"straight pen line of radius 10: 101 steps, 51 dabs two apart",
       TToolKind::Pen, 10.0f, {{0, 0, 1, 100, 0, 1}}, 101,
       [](TScene& S) {
         // Steps 0, 2 and so on up to 100 get a dab, so the end point is covered too, at x 100.5.
         for (int K = 0; K <= 50; ++K) PenDisc(S, 0.5f + 2.0f * K, 0.5f, 10.0f);
       }},
      {"eraser of radius 2: half steps, ten dabs half a pixel apart",
       TToolKind::Eraser, 2.0f, {{0, 0, 1, 4, 0, 1}}, 10,
       [](TScene& S) {
         // Half steps run on past the end point: the tenth centre is 0.5 + 4.5 = 5.0, while the
         // end point itself lies at 4.5.
         for (int K = 0; K < 10; ++K)
           S.Work.DrawColourDisc(S.Layer.DefaultColour(), TSoft::No, 0.5f + 0.5f * K, 0.5f, 2.0f,
                                 1.0f);
       }},
      {"segment of length 0: one step, one dab",
       TToolKind::Pen, 10.0f, {{20, 20, 1, 20, 20, 1}}, 1,
       [](TScene& S) { PenDisc(S, 20.5f, 20.5f, 10.0f); }},
      {"thin pen, length 0: two half steps, the second half a pixel down, spans only",
       TToolKind::Pen, 1.0f, {{20, 20, 1, 20, 20, 1}}, 2,
       [](TScene& S) {
         // A segment without length counts as running along y, so the half step moves the centre
         // down and the thin pen lays row spans. Centres at y 20.5 and 21.0 truncate to rows 20
         // and 21; both spans reach from 20.5 - 1 to 20.5 + 1.
         S.Coverage.DrawChannelRowSpan(20, 255, 19.5f, 21.5f, 1.0f);
         S.Coverage.DrawChannelRowSpan(21, 255, 19.5f, 21.5f, 1.0f);
       }},
      {"eraser of radius 2, length 0: two dabs",
       TToolKind::Eraser, 2.0f, {{20, 20, 1, 20, 20, 1}}, 2,
       [](TScene& S) {
         S.Work.DrawColourDisc(S.Layer.DefaultColour(), TSoft::No, 20.5f, 20.5f, 2.0f, 1.0f);
         S.Work.DrawColourDisc(S.Layer.DefaultColour(), TSoft::No, 20.5f, 21.0f, 2.0f, 1.0f);
       }},
      {"pen of radius 1 along x: column spans every half step, no disc",
       TToolKind::Pen, 1.0f, {{10, 10, 1, 13, 10, 1}}, 8,
       [](TScene& S) {
         // Eight centres from 10.5 to 14.0 truncate to columns 10, 11, 11, 12, 12, 13, 13 and 14.
         // The inner columns are drawn twice, and the expected scene repeats that.
         for (int K = 0; K < 8; ++K) {
           const float CX = 10.5f + 0.5f * K;
           S.Coverage.DrawChannelColumnSpan(static_cast<int>(CX), 255, 9.5f, 11.5f, 1.0f);
         }
       }},
      {"pen of radius 8: discs every second step, no span",
       TToolKind::Pen, 8.0f, {{10, 20, 1, 14, 20, 1}}, 5,
       [](TScene& S) {
         // Steps 0, 2 and 4 of five. Radius 8 is already large enough for dabs two steps apart
         // without a span; the next case, at 7.5, has disc and span on every step.
         for (float CX : {10.5f, 12.5f, 14.5f}) PenDisc(S, CX, 20.5f, 8.0f);
       }},
      {"pen below 8 along x: disc and column span",
       TToolKind::Pen, 7.5f, {{10, 20, 1, 12, 20, 1}}, 3,
       [](TScene& S) {
         for (float CX : {10.5f, 11.5f, 12.5f}) {
           PenDisc(S, CX, 20.5f, 7.5f);
           // The span crosses the direction of travel through the centre, from 20.5 - 7.5 to 20.5
           // + 7.5, in the column to which the centre truncates.
           S.Coverage.DrawChannelColumnSpan(static_cast<int>(CX), 255, 13.0f, 28.0f, 1.0f);
         }
       }},
      {"pen along y: disc and row span",
       TToolKind::Pen, 3.0f, {{20, 10, 1, 20, 12, 1}}, 3,
       [](TScene& S) {
         for (float CY : {10.5f, 11.5f, 12.5f}) {
           PenDisc(S, 20.5f, CY, 3.0f);
           // With travel along y the span lies in a row instead, from 20.5 - 3 to 20.5 + 3.
           S.Coverage.DrawChannelRowSpan(static_cast<int>(CY), 255, 17.5f, 23.5f, 1.0f);
         }
       }},
      {"backwards along x: minor steps of 2/3 towards the end point",
       TToolKind::Pen, 3.0f, {{30, 30, 1, 27, 28, 1}}, 4,
       [](TScene& S) {
         float Y = 30.0f;
         for (float X : {30.0f, 29.0f, 28.0f, 27.0f}) {
           PenDisc(S, X + 0.5f, Y + 0.5f, 3.0f);
           S.Coverage.DrawChannelColumnSpan(static_cast<int>(X + 0.5f), 255, Y + 0.5f - 3.0f,
                                            Y + 0.5f + 3.0f, 1.0f);
           // Y is carried by repeated addition because rounding builds up from step to step, and
           // the canvases are compared exactly. Computing 30 - 2 * K / 3 afresh could give other
           // bits. The values run 30, 29.33, 28.67 and about 28.
           Y = Y + -2.0f / 3.0f;
         }
       }},
      {"the step counter runs on across segments",
       TToolKind::Pen, 10.0f, {{0, 30, 1, 3, 30, 1}, {3, 30, 1, 6, 30, 1}}, 8,
       [](TScene& S) {
         // The first segment takes steps 0 to 3 with dabs at 0 and 2; the second takes steps 4 to
         // 7 with dabs at 4 and 6, which are x 3 and 5. The joint at x 3 is walked twice. As four
         // steps are an even number, it is the total of 8 that shows the counter was not
         // restarted.
         for (float CX : {0.5f, 2.5f, 3.5f, 5.5f}) PenDisc(S, CX, 30.5f, 10.0f);
       }},
  };
  for (const TWalkCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TScene Got, Want;
    // The eraser cases paint with the layer's default colour, so both layers need the same one.
    Got.Layer.SetDefaultColour(0x00336699);
    Want.Layer.SetDefaultColour(0x00336699);
    TStroke S;
    SetBrush(S, C.Kind, C.Radius);
    // One stroke takes all the segments, because the step counter lives in it and must carry over.
    for (const TSegment& G : C.Segments) Got.Line(S, G.X0, G.Y0, G.P0, G.X1, G.Y1, G.P1);
    C.Expected(Want);
    EXPECT_TRUE(SameScene(Got, Want));
    EXPECT_EQ(S.StepCount(), C.Steps);
  }
}

TEST(StrokeWalk, SegmentRectBoundsTheDabsOfTheStraightLine) {
  TScene Scene;
  TStroke S;
  SetBrush(S, TToolKind::Pen, 10.0f);
  Scene.Line(S, 0, 0, 1, 100, 0, 1);
  // Dabs from (0.5, 0.5) to (100.5, 0.5) with 12 pixels of margin: -11 .. 112 and -11 .. 12.
  std::array<int, 4> R{};
  S.GetSegmentRect(R[0], R[1], R[2], R[3]);
  // Each edge is halved with truncation, doubled, and moved 2 outwards: -11 becomes -10 - 2 = -12
  // and 112 becomes 112 + 2 = 114.
  EXPECT_EQ(R, (std::array<int, 4>{-12, -12, 114, 14}));
  // The end points with the same margin: -12 .. 112 and -12 .. 12.
  S.GetStrokeRect(R[0], R[1], R[2], R[3]);
  // The stroke rectangle starts from the end points without the half pixel of the dab centres. Its
  // left edge is therefore -12 before alignment and -14 after it.
  EXPECT_EQ(R, (std::array<int, 4>{-14, -14, 114, 14}));
}

TEST(StrokeWalk, TravelAddsFourTimesTheWeightedStepAfterThePressureStep) {
  // (0, 0) to (3, 4): y-major, 5 steps, L = 5, so every step adds 5 / 5 * 4 * p with p the
  // pressure after the step. A dab falls on every step and clamps p, which keeps the value.
  struct TCase {
    const char* Name;
    float P0, P1;
    float Travel;
  };
  // In the second case the pressure step is (1 - -1) / 4 = 0.5. The first dab lifts -1 to 0, then
  // p becomes 0.5, 1 and 1.5; each later dab cuts 1.5 back to 1 before 0.5 is added again. The sum
  // 6 times 4 gives 24. Without the clamp being kept, p would start from -0.5 and the sum would be
  // smaller.
  const TCase Cases[] = {
      {"p after each step: 0.25, 0.5, 0.75, 1, 1.25", 0, 1, 15},
      {"clamped at the dabs: 0.5, 1, 1.5, 1.5, 1.5", -1, 1, 24},
  };
  for (const TCase& C : Cases) {
    TScene Scene;
    TStroke S;
    // At radius 2 the mixer still takes whole steps, where the eraser takes half steps, so the
    // segment has 5 steps.
    SetBrush(S, TToolKind::Mixer, 2.0f);
    Scene.Line(S, 0, 0, C.P0, 3, 4, C.P1);
    // The 3-4-5 triangle and the quarter steps are exact in binary, which allows an exact
    // comparison.
    EXPECT_EQ(S.Travel(), C.Travel) << C.Name;
    EXPECT_EQ(S.StepCount(), 5) << C.Name;
  }
}

// --- Smoothing and the pressure curve ------------------------------------------------------

struct TSmoothingCase {
  const char* Name;
  std::vector<std::array<float, 3>> Samples;  // X, Y, pressure after the first sample
  // Entry 0 is the newest raw sample; entries 1 to 7 are the drawn points, newest first.
  std::array<float, 8> X, Y, P;
};

// A new sample replaces entry 0, and its mean with the previous drawn point enters at entry 1
// while the older ones move down. After 4 and a sample at 12 the drawn point is 8; a sample at 20
// then gives (20 + 8) / 2 = 14. The raw 12 is not kept, so smoothing builds on drawn points and
// not on samples.
TEST(StrokeSamples, EachDrawnPointIsHalfwayToTheNewestSample) {
  // In the last case the drawn points run 8, 14, 21, 28.5 and so on. Only seven fit beside the raw
  // sample, so 8 and 14 have dropped out and 21 is the oldest left.
  const TSmoothingCase Cases[] = {
      {"begin seeds all eight with the first position and pressure 0",
       {},
       {4, 4, 4, 4, 4, 4, 4, 4},
       {6, 6, 6, 6, 6, 6, 6, 6},
       {0, 0, 0, 0, 0, 0, 0, 0}},
      {"one sample",
       {{12, 2, 1}},
       {12, 8, 4, 4, 4, 4, 4, 4},
       {2, 4, 6, 6, 6, 6, 6, 6},
       {1, 0.5f, 0, 0, 0, 0, 0, 0}},
      {"two samples",
       {{12, 2, 1}, {20, 2, 0.5f}},
       {20, 14, 8, 4, 4, 4, 4, 4},
       {2, 3, 4, 6, 6, 6, 6, 6},
       {0.5f, 0.5f, 0.5f, 0, 0, 0, 0, 0}},
      {"nine samples: the oldest drawn points are lost",
       {{12, 6, 1}, {20, 6, 1}, {28, 6, 1}, {36, 6, 1}, {44, 6, 1}, {52, 6, 1}, {60, 6, 1},
        {68, 6, 1}, {76, 6, 1}},
       {76, 68.015625f, 60.03125f, 52.0625f, 44.125f, 36.25f, 28.5f, 21},
       {6, 6, 6, 6, 6, 6, 6, 6},
       {1, 0.998046875f, 0.99609375f, 0.9921875f, 0.984375f, 0.96875f, 0.9375f, 0.875f}},
  };
  for (const TSmoothingCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TScene Scene;
    TStroke S;
    SetBrush(S, TToolKind::Pen, 1.0f);
    // The pressure 0.9 given here does not enter the history, which starts from 0 in every entry.
    S.BeginStroke(Scene.Layer, 0, 4, 6, 0.9f);
    for (const auto& TSample : C.Samples) S.AddSample(TSample[0], TSample[1], TSample[2]);
    EXPECT_EQ(S.SampleX(), C.X);
    EXPECT_EQ(S.SampleY(), C.Y);
    EXPECT_EQ(S.SamplePressure(), C.P);
  }
}

TEST(StrokeSamples, BeginStrokeResetsTheCounters) {
  TScene Scene;
  TStroke S;
  SetBrush(S, TToolKind::Pen, 10.0f);
  // Walks 11 steps first, so that the counters and the stroke region hold something for
  // BeginStroke to clear.
  Scene.Line(S, 0, 0, 1, 10, 0, 1);
  S.BeginStroke(Scene.Layer, 0, 4, 6, 1.0f);
  EXPECT_EQ(S.StepCount(), 0);
  EXPECT_EQ(S.Travel(), 0.0f);
  EXPECT_TRUE(S.StrokeRegion().Empty);
}

struct TCurveCase {
  const char* Name;
  float Gamma;
  float Pressure;
  float Curved;
};

// The power is taken of the raw pressure and the result is limited afterwards. Limiting the input
// first would turn -0.5 with gamma 2 into 0 instead of 0.25. A result that is not a number counts
// as 0.
TEST(StrokeSamples, PressureCurveIsAnExtendedPowerKeptWithinZeroAndOne) {
  const TCurveCase Cases[] = {
      {"zero stays zero", 2.0f, 0.0f, 0.0f},
      {"0.5 with gamma 2 acts as 0.25", 2.0f, 0.5f, 0.25f},
      {"full pressure stays full", 0.3f, 1.0f, 1.0f},
      {"above 1 acts as 1", 0.5f, 1.5f, 1.0f},
      {"negative with a whole even gamma acts like its absolute value", 2.0f, -0.5f, 0.25f},
      {"negative below -1 with an even gamma is capped at 1", 4.0f, -1.5f, 1.0f},
      {"negative with a whole odd gamma is below 0: 0", 3.0f, -0.5f, 0.0f},
      {"negative with a fractional gamma is not a number: 0", 2.5f, -0.5f, 0.0f},
      // Single precision gives 0x1.0fb66cp-2 here.
      {"rounded once from extended precision", 49.0f / 256.0f, 1.0f / 1024.0f, 0x1.0fb66ap-2f},
      {"the smallest gamma lifts low pressures", 0.01f, 0.25f, 0x1.f8f37ep-1f},
  };
  // The comparison is exact to the last bit, hence the hexadecimal constants. The gamma is the
  // only setting the curve needs here.
  for (const TCurveCase& C : Cases) {
    TStroke S;
    S.SetPressureGamma(C.Gamma);
    EXPECT_EQ(S.CurvePressure(C.Pressure), C.Curved) << C.Name;
  }
}

// S gets its segments through samples, while Direct gets the same lines with pressures squared by
// hand. Equal canvases then show that DrawSegment applies the curve and DrawLine does not.
TEST(StrokeSamples, SegmentsWalkWithCurvedPressuresWhileTheHistoryKeepsTheRawOnes) {
  // Gamma 2 with pressure as opacity: the segment's end pressures show in the dab values.
  TScene Got, Want;
  TStroke S, Direct;
  for (TStroke* T : {&S, &Direct}) {
    SetBrush(*T, TToolKind::Pen, 10.0f);
    T->SetPressureOpacity(true);
    // Has to follow SetBrush, which puts the gamma back to 1.
    T->SetPressureGamma(2.0f);
  }
  S.BeginStroke(Got.Layer, 0, 10, 10, 0.8f);
  Direct.BeginStroke(Want.Layer, 0, 10, 10, 0.8f);

  S.AddSample(30, 10, 1.0f);  // drawn point (20, 10) with pressure 0.5
  Got.Segment(S);
  // The start is the seed, pressure 0, and the end is the raw 0.5 squared.
  Want.Line(Direct, 10, 10, 0.0f, 20, 10, 0.25f);
  EXPECT_TRUE(SameScene(Got, Want)) << "first segment";
  // The history must stay raw because the next sample is averaged with it. Here the next mean is
  // (1 + 0.5) / 2 = 0.75, or 0.5625 when curved; averaging with the curved 0.25 would give 0.625
  // instead.
  EXPECT_EQ(S.SamplePressure()[1], 0.5f);

  S.AddSample(50, 10, 1.0f);  // drawn point (35, 10) with pressure (1 + 0.5) / 2
  Got.Segment(S);
  // Starts at the 0.25 with which the first segment ended. The scenes still hold that segment, so
  // the comparison covers both together.
  Want.Line(Direct, 20, 10, 0.25f, 35, 10, 0.5625f);
  EXPECT_TRUE(SameScene(Got, Want)) << "second segment";
  EXPECT_EQ(S.StepCount(), Direct.StepCount());
}

// The sample falls on the start point, so the segment has no length and gets one dab. That dab
// takes the start pressure, which is the seed 0 and not the 1.0 passed to BeginStroke, and its
// opacity becomes 0.
TEST(StrokeSamples, FirstDabOfAStrokeIsInvisibleWithPressureOpacity) {
  TScene Scene;
  TStroke S;
  SetBrush(S, TToolKind::Pen, 10.0f);
  S.SetPressureOpacity(true);
  S.BeginStroke(Scene.Layer, 0, 20, 20, 1.0f);
  S.AddSample(20, 20, 1.0f);
  Scene.Segment(S);
  EXPECT_EQ(S.StepCount(), 1);
  // The step and the region show that the dab was walked and counted, although it leaves no
  // visible pixel.
  EXPECT_FALSE(S.SegmentRegion().Empty);
  EXPECT_TRUE(SameScene(Scene, TScene{}));
}

// --- Dab radius ----------------------------------------------------------------------------

struct TRadiusCase {
  const char* Name;
  TToolKind Kind;
  bool PressureSize;
  float Radius;
  float MinSizePercent;
  float Pressure;
  float Expected;
};

// For pen and mixer the radius is Low + (R - Low) * pressure with Low = R * MinSizePercent / 100.
// With R 3 and 15 percent, Low is 0.45 and pressure 0.3984375 gives about 1.466. Low is not capped
// at R, so 150 percent of 10 gives 15 at pressure 0. The other tools tested keep the full radius.
TEST(StrokeDabs, DabRadiusRunsFromTheMinimumSizeToTheRadius) {
  const TRadiusCase Cases[] = {
      // R * (MinSizePercent / 100) would give 0x1.999998p-4 and 0x1.774ccep+0.
      {"pen at pressure 0: (R * MinSizePercent) / 100", TToolKind::Pen, true, 10, 1, 0,
       0x1.99999ap-4f},
      {"pen in between", TToolKind::Pen, true, 3, 15, 408.0f / 1024, 0x1.774cccp+0f},
      {"mixer by the same rule", TToolKind::Mixer, true, 3, 15, 408.0f / 1024, 0x1.774cccp+0f},
      {"pen at full pressure", TToolKind::Pen, true, 10, 20, 1, 10},
      {"minimum size above 100 percent", TToolKind::Pen, true, 10, 150, 0, 15},
      {"pen without pressure size", TToolKind::Pen, false, 10, 1, 0, 10},
      {"eraser ignores pressure size", TToolKind::Eraser, true, 10, 1, 0, 10},
      {"soften ignores pressure size", TToolKind::Soften, true, 10, 1, 0, 10},
  };
  for (const TRadiusCase& C : Cases) {
    TStroke S;
    SetBrush(S, C.Kind, C.Radius);
    S.SetPressureSize(C.PressureSize);
    S.SetMinSizePercent(C.MinSizePercent);
    EXPECT_EQ(S.DabRadius(C.Pressure), C.Expected) << C.Name;
  }
}

TEST(StrokeDabs, PenDabIntervalAndHalfStepsFollowThePressureSizedRadius) {
  // Radius 20 with pressure 0 to 1 from (10, 30) to (20, 30). At a minimum of 10 % the radii
  // at the ends are 2 and 20: interval min(1, 3) = 1 and whole steps, so the last dab, of
  // radius 20 at x 20.5, reaches -1 .. 42. At 5 % the radius 1 at the start brings half steps.
  struct TCase {
    const char* Name;
    float MinSizePercent;
    int Steps;
    std::array<int, 4> SegmentRect;
  };
  const TCase Cases[] = {
      {"whole steps at radius 2", 10, 11, {-2, 6, 44, 54}},
      {"half steps below radius 2", 5, 22, {-2, 6, 44, 54}},
  };
  for (const TCase& C : Cases) {
    TScene Scene;
    TStroke S;
    SetBrush(S, TToolKind::Pen, 20.0f);
    S.SetPressureSize(true);
    S.SetMinSizePercent(C.MinSizePercent);
    Scene.Line(S, 10, 30, 0, 20, 30, 1);
    // The step count is what tells the two cases apart. A last half step at x 21 would reach 43,
    // which aligns to 44 just as 42 does, so the rectangles agree.
    EXPECT_EQ(S.StepCount(), C.Steps) << C.Name;
    std::array<int, 4> R{};
    S.GetSegmentRect(R[0], R[1], R[2], R[3]);
    EXPECT_EQ(R, C.SegmentRect) << C.Name;
  }
}

// --- Mixer ---------------------------------------------------------------------------------

struct TMixerLoadCase {
  const char* Name;
  std::uint8_t LayerMode;
  float MixPercent;
  std::uint32_t Loaded;
  float Carried;
};

// The brush reads an 11 x 11 square around the sample, and at the corner six of the eleven
// positions on each axis clamp to 0. The carried colour keeps the canvas average whatever the mix;
// only the loaded colour moves towards the brush. At mix 50 blue is 184 + (255 - 184) * 128 / 256
// = 219, or 0xDB.
TEST(StrokeMixer, BrushLoadsTheClampedAverageAroundTheFirstSample) {
  // One opaque 0x111111 pixel in the white corner: clamping reads it 6 x 6 = 36 times of
  // 121, so the average is (85 * 255 + 36 * 17) div 121 = 184, its top byte 36 * 255 div 121
  // = 75. Mode 3 adds ((255 - 184) * (255 - 75)) shr 8 = 49 (div 255 would give 50).
  const TMixerLoadCase Cases[] = {
      {"mix 100 takes the canvas average", 0, 100, 0xFFB8B8B8u, 184},
      {"mode 3 adds the uncovered share of white", 3, 100, 0xFFE9E9E9u, 233},
      {"mix 0 takes the brush colour", 0, 0, 0xFF0000FFu, 184},
      {"mix 50 blends at 255 - 127", 0, 50, 0xFF5C5CDBu, 184},
  };
  for (const TMixerLoadCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TScene Scene;
    Scene.Layer.SetPixel(0, 0, 0xFF111111u);
    TStroke S;
    SetBrush(S, TToolKind::Mixer, 3.0f);
    S.SetColour(0x0000FF);
    S.SetMixPercent(C.MixPercent);
    S.BeginStroke(Scene.Layer, C.LayerMode, 0, 0, 1.0f);
    // Pixel (0, 0) of the mix pixels holds the loaded colour, and pixel (1, 0) the colour of the
    // latest dab.
    EXPECT_EQ(S.MixPixels().GetPixel(0, 0), C.Loaded);
    EXPECT_EQ(S.CarriedRed(), C.Carried);
    EXPECT_EQ(S.CarriedGreen(), C.Carried);
    EXPECT_EQ(S.CarriedBlue(), C.Carried);
  }
}

struct TMixerDabCase {
  const char* Name;
  std::uint32_t LayerColour;  // loads the brush
  std::uint32_t WorkColour;   // the canvas that the carried colour follows
  float FollowPercent;
  float FadeLength;
  std::array<float, 3> Carried;
  std::uint32_t DabColour;
};

// The carried colour moves first, by at most FollowPercent / 10 per channel, and the dab colour is
// then blended towards it at Trunc(FollowPercent / 100 * 255). In the first case 255 moves by 5 to
// 250, and red becomes 16 + (250 - 16) * 127 / 256 = 132, or 0x84.
TEST(StrokeMixer, DabColourFadesToTheBrushAndFollowsTheCanvas) {
  // Brush colour 0x102030, mix 100; one dab of radius 3 at (20.5, 20.5).
  const TMixerDabCase Cases[] = {
      {"fade 0: the brush colour blended 127 towards the carried colour", 0x00FFFFFF, 0x000000,
       50, 0, {250, 250, 250}, 0xFF848C94u},
      {"carried colour snaps to the canvas within the follow step", 0x00FFFFFF, 0x00FCFCFC, 50,
       0, {252, 252, 252}, 0xFF858D95u},
      {"follow 100 moves 10 per channel and takes the carried colour whole", 0x00204060,
       0x004080C0, 100, 1, {42, 74, 106}, 0xFF2A4A6Au},
      {"at travel 0 the dab has the loaded colour", 0x00204060, 0x004080C0, 0, 1, {32, 64, 96},
       0xFF204060u},
  };
  for (const TMixerDabCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TScene Got, Want;
    // Both scenes need the same work colour, as the dab is blended over it.
    for (TScene* T : {&Got, &Want}) {
      T->Layer.SetDefaultColour(C.LayerColour);
      T->Work.SetDefaultColour(C.WorkColour);
    }
    TStroke S;
    SetBrush(S, TToolKind::Mixer, 3.0f);
    S.SetColour(0x102030);
    S.SetMixPercent(100);
    S.SetFollowPercent(C.FollowPercent);
    S.SetFadeLength(C.FadeLength);
    // Loads the brush and the carried colour from the layer, so it must come after the layer
    // colour and the mixer settings.
    S.BeginStroke(Got.Layer, 0, 20, 20, 1.0f);
    Got.Line(S, 20, 20, 1, 20, 20, 1);
    EXPECT_EQ((std::array<float, 3>{S.CarriedRed(), S.CarriedGreen(), S.CarriedBlue()}),
              C.Carried);
    EXPECT_EQ(S.MixPixels().GetPixel(1, 0), C.DabColour);
    // Without pressure opacity a mixer dab has the fixed opacity 0.35.
    Want.Work.DrawColourDisc(C.DabColour, TSoft::No, 20.5f, 20.5f, 3.0f, 0.35f);
    EXPECT_TRUE(SameScene(Got, Want));
  }
}

TEST(StrokeMixer, CarriedColourFollowsTheFourPointsJustOutsideTheRim) {
  // Radius 3 at (20.5, 20.5): the points (20, 24), (20, 16), (24, 20) and (16, 20), each
  // marked on a grey work image. The follow step 25.6 lets the carried grey snap to the mean.
  TScene Got;
  // Layer and work image share the grey, so the carried colour starts at 128 and the markers alone
  // move it. The means are 12, 7 and 5 away, all within the follow step.
  Got.Layer.SetDefaultColour(0x00808080);
  Got.Work.SetDefaultColour(0x00808080);
  Got.Work.SetPixel(20, 24, 0xFFA88080u);
  Got.Work.SetPixel(20, 16, 0xFF809480u);
  Got.Work.SetPixel(24, 20, 0xFF80808Cu);
  Got.Work.SetPixel(16, 20, 0xFF888888u);
  TStroke S;
  SetBrush(S, TToolKind::Mixer, 3.0f);
  S.SetMixPercent(100);
  S.SetFollowPercent(65535.0f / 256);
  S.BeginStroke(Got.Layer, 0, 20, 20, 1.0f);
  Got.Line(S, 20, 20, 1, 20, 20, 1);
  // (168 + 128 + 128 + 136) shr 2, (128 + 148 + 128 + 136) shr 2, (128 + 128 + 140 + 136) shr 2.
  EXPECT_EQ((std::array<float, 3>{S.CarriedRed(), S.CarriedGreen(), S.CarriedBlue()}),
            (std::array<float, 3>{140, 135, 133}));
  // The black brush colour blended towards it at Trunc(255.99 / 100 * 255) mod 256 = 140.
  EXPECT_EQ(S.MixPixels().GetPixel(1, 0), 0xFF4C4948u);
}

TEST(StrokeMixer, DabColourFadesByTravelOverTwiceTheRadiusTimesFadeLength) {
  // Two dabs from (20, 20) to (21, 20): the second one at travel 1 / 2 * 4 = 2 of L = 1 * 3 * 2,
  // so the loaded 0x204060 moves towards the white brush at alpha Trunc(255 / 3) = 85.
  TScene Got;
  Got.Layer.SetDefaultColour(0x00204060);
  TStroke S;
  SetBrush(S, TToolKind::Mixer, 3.0f);
  S.SetColour(0xFFFFFF);
  S.SetMixPercent(100);
  S.SetFadeLength(1);
  S.BeginStroke(Got.Layer, 0, 20, 20, 1.0f);
  Got.Line(S, 20, 20, 1, 21, 20, 1);
  // The second dab has replaced the first one's colour here. Blue is 96 + (255 - 96) * 85 / 256 =
  // 148, or 0x94. FollowPercent is still 0, so the carried colour has no share in it.
  EXPECT_EQ(S.MixPixels().GetPixel(1, 0), 0xFF6A7F94u);
}

TEST(StrokeMixer, PressureScalesRadiusFromAThirdAndOpacityFrom035) {
  // Pressure 0.5 after the curve: radius 12 / 3 * 2 * 0.5 + 12 / 3 = 8, opacity 0.35 * 0.5.
  TScene Got, Want;
  for (TScene* T : {&Got, &Want}) T->Work.SetDefaultColour(0x000000);
  TStroke S;
  SetBrush(S, TToolKind::Mixer, 12.0f);
  S.SetPressureSize(true);
  S.SetPressureOpacity(true);
  // Mix, follow and fade stay at 0, so the dab has the plain brush colour and only radius and
  // opacity are under test.
  S.SetColour(0x00FF00);
  S.BeginStroke(Got.Layer, 0, 30, 30, 1.0f);
  Got.Line(S, 30, 30, 0.5f, 30, 30, 0.5f);
  // MinSizePercent is 0 here, where the rule in the DabRadius test would give 12 * 0.5 = 6. The
  // drawn mixer dab has its own range from a third of the radius, hence 8.
  Want.Work.DrawColourDisc(0xFF00FF00u, TSoft::No, 30.5f, 30.5f, 8.0f, 0.35f * 0.5f);
  EXPECT_TRUE(SameScene(Got, Want));
}

// --- Blur, eraser and soften ---------------------------------------------------------------

// Vertical one-pixel stripes, black on white, in the layer and its work copy.
void PaintStripes(TScene& S) {
  // The stripes fill only the corner of 32 x 32 pixels, which is enough for the dabs near (10, 10)
  // and (15, 15).
  for (int Y = 0; Y < 32; ++Y)
    for (int X = 0; X < 32; X += 2) S.Layer.SetPixel(X, Y, Black);
  S.Layer.CloneTo(S.Work);
}

TEST(StrokeDabs, BlurAveragesTheUntouchedLayerWithSpreadTruncOfRTimesMixOver100) {
  // (R * Mix) / 100 is exactly 4 here; R * (Mix / 100) would truncate to 3.
  const float Radius = 569.0f / 256;
  const float Mix = 46071.0f / 256;
  TScene Got, Want, Spread3;
  for (TScene* T : {&Got, &Want, &Spread3}) PaintStripes(*T);
  TStroke S;
  SetBrush(S, TToolKind::Blur, Radius);
  S.SetMixPercent(Mix);
  Got.Line(S, 10, 10, 1, 11, 10, 1);  // two dabs, both read from the layer
  for (float CX : {10.5f, 11.5f}) {
    Want.Work.DrawBlurDisc(Want.Layer, 4, CX, 10.5f, Radius);
    Spread3.Work.DrawBlurDisc(Spread3.Layer, 3, CX, 10.5f, Radius);
  }
  EXPECT_TRUE(SameScene(Got, Want));
  EXPECT_FALSE(SameScene(Got, Spread3)) << "the scene must tell spread 3 from 4";
}

TEST(StrokeDabs, EraserPaintsTheLayerBackColourWithPressureOpacity) {
  TScene Got, Want;
  for (TScene* T : {&Got, &Want}) {
    PaintStripes(*T);
    // The eraser takes this colour from the layer, not from the work image it paints on.
    T->Layer.SetDefaultColour(0x00000000);  // the back colour of an add layer
  }
  TStroke S;
  SetBrush(S, TToolKind::Eraser, 4.0f);
  S.SetPressureOpacity(true);
  S.SetSoftEdge(true);
  Got.Line(S, 15, 15, 0.5f, 15, 15, 0.5f);
  Want.Work.DrawColourDisc(0x00000000, TSoft::Yes, 15.5f, 15.5f, 4.0f, 0.5f);
  EXPECT_TRUE(SameScene(Got, Want));
}

TEST(StrokeDabs, SoftenDabsAreSoftCoverageOfTrunc32TimesPressure) {
  struct TCase {
    float Pressure;
    std::uint8_t Value;
  };
  for (const TCase C : {TCase{0.5f, 16}, TCase{1.0f, 32}, TCase{0.99f, 31}, TCase{0.0f, 0}}) {
    TScene Got, Want;
    TStroke S;
    SetBrush(S, TToolKind::Soften, 6.0f);
    Got.Line(S, 10, 10, C.Pressure, 10, 10, C.Pressure);
    Want.Coverage.DrawChannelDisc(C.Value, 10.5f, 10.5f, 6.0f, 1.0f, TSoft::Yes);
    EXPECT_TRUE(SameScene(Got, Want)) << "pressure " << C.Pressure;
  }
}

// --- Inputs no event file holds --------------------------------------------------------------

TEST(StrokeWalk, ImpossibleInputsDrawNothingAndStayDefined) {
  constexpr float Inf = std::numeric_limits<float>::infinity();
  constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
  struct TCase {
    const char* Name;
    TSegment Segment;
  };
  // The bad value stands at the start or at the end of the segment, in X or in Y.
  const TCase Cases[] = {
      {"coordinates far beyond int16", {0, 0, 1, 1e30f, 0, 1}},
      {"infinite coordinate", {-Inf, 0, 1, 0, 0, 1}},
      {"NaN coordinate", {0, NaN, 1, 0, 0, 1}},
  };
  for (const TCase& C : Cases) {
    TScene Scene;
    TStroke S;
    SetBrush(S, TToolKind::Pen, 5.0f);
    const TSegment& G = C.Segment;
    Scene.Line(S, G.X0, G.Y0, G.P0, G.X1, G.Y1, G.P1);
    // A count of 0 shows that the segment was turned away before its first step.
    EXPECT_EQ(S.StepCount(), 0) << C.Name;
    EXPECT_TRUE(SameScene(Scene, TScene{})) << C.Name;
  }
}

TEST(StrokeWalk, LargestBrushValuesAndNonFinitePressuresStayDefined) {
  // The largest 8.8 values of the brush block, and pressures that only direct calls can pass.
  constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float Top = 65535.0f / 256;
  for (TToolKind Kind : {TToolKind::Pen, TToolKind::Mixer, TToolKind::Blur, TToolKind::Eraser,
                         TToolKind::Soften}) {
    TScene Scene;
    TStroke S;
    SetBrush(S, Kind, 3.0f);
    S.SetPressureSize(true);
    S.SetPressureOpacity(true);
    // The minimum size is then about 256 percent, so the smallest dab, 7.68, is larger than the
    // radius of 3.
    S.SetMinSizePercent(Top);
    S.SetMixPercent(Top);
    S.SetFollowPercent(Top);
    S.SetFadeLength(Top);
    S.BeginStroke(Scene.Layer, 3, 10, 10, 1.0f);
    // Unlike a coordinate, a pressure that is no usable number does not stop the walk, because the
    // steps come from the coordinates alone. The second call returns over the same path with the
    // sign of the huge pressure changing.
    Scene.Line(S, 10, 10, NaN, 14, 12, 1e30f);
    Scene.Line(S, 14, 12, 1e30f, 10, 10, -1e30f);
    // No pixels are compared; the walk has to come to its end with steps counted for each tool.
    EXPECT_GT(S.StepCount(), 0) << static_cast<int>(Kind);
  }
}

}  // namespace
