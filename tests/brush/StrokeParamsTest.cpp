/*
 * Checks what a stroke stores and reports without drawing anything: the limits its setters apply,
 * its state when new, and the rectangles it gathers. The setter tests feed tables of values
 * through one shared helper that writes and reads back. The region tests go from the plain region,
 * which grows point by point, to the stroke's two regions, filled by dabs and by stroke areas.
 * Those are read back as rectangles widened to even edges, through small helpers that turn four
 * output arguments into one comparable value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <span>

#include "brush/Stroke.h"

namespace {

struct TClampCase {
  const char* Name;
  float Value;
  float Stored;
};

// Each case on a fresh stroke: Set(Value), then Get() must give Stored exactly.
template <typename Setter, typename Getter>
void ExpectStored(Setter Set, Getter Get, std::span<const TClampCase> Cases) {
  for (const TClampCase& C : Cases) {
    TStroke S;
    (S.*Set)(C.Value);
    EXPECT_EQ((S.*Get)(), C.Stored) << C.Name;
  }
}

TEST(StrokeParams, SetRadiusClampsToTenthAndTwoHundred) {
  const TClampCase Cases[] = {
      {"below the minimum", 0.05f, 0.1f},
      {"zero", 0.0f, 0.1f},
      {"float just below 0.1", std::nextafter(0.1f, 0.0f), 0.1f},
      {"minimum kept", 0.1f, 0.1f},
      {"inside", 2.5f, 2.5f},
      {"maximum kept", 200.0f, 200.0f},
      {"above the maximum", 250.0f, 200.0f},
  };
  ExpectStored(&TStroke::SetRadius, &TStroke::Radius, Cases);
}

// The value 0.01 replaces zero and negative input but is no lower limit: 1/256, about 0.0039, is
// smaller and is kept.
TEST(StrokeParams, SetPressureGammaLiftsNonPositiveAndCapsAtSix) {
  const TClampCase Cases[] = {
      {"zero", 0.0f, 0.01f},
      {"negative", -1.0f, 0.01f},
      {"small positive kept", 1.0f / 256.0f, 1.0f / 256.0f},
      {"inside", 3.0f, 3.0f},
      {"maximum kept", 6.0f, 6.0f},
      {"above the maximum", 6.5f, 6.0f},
  };
  ExpectStored(&TStroke::SetPressureGamma, &TStroke::PressureGamma, Cases);
}

// The zeros lie outside what SetRadius and SetPressureGamma can store, so a new stroke is not a
// usable brush until its setters have run.
TEST(StrokeParams, EverythingIsZeroBeforeTheFirstBrushBlock) {
  const TStroke S;
  EXPECT_EQ(S.LayerIndex(), 0);
  EXPECT_EQ(S.Colour(), 0u);
  EXPECT_EQ(S.ToolKind(), TToolKind::Pen);
  EXPECT_FALSE(S.PressureSize() || S.PressureOpacity() || S.SoftEdge());
  EXPECT_EQ(S.Radius(), 0.0f);
  EXPECT_EQ(S.PressureGamma(), 0.0f);
  EXPECT_EQ(S.MinSizePercent() + S.MixPercent() + S.FollowPercent() + S.FadeLength(), 0.0f);
  EXPECT_EQ(S.StepCount(), 0);
  EXPECT_EQ(S.Travel(), 0.0f);
  for (int I = 0; I < 8; ++I) {
    EXPECT_EQ(S.SampleX()[I] + S.SampleY()[I] + S.SamplePressure()[I], 0.0f) << "sample " << I;
  }
  EXPECT_TRUE(S.SegmentRegion().Empty);
  EXPECT_TRUE(S.StrokeRegion().Empty);
}

struct TRect {
  int Left, Top, Right, Bottom;
  friend bool operator==(const TRect&, const TRect&) = default;
};

// Lets the test library print both rectangles when a comparison fails.
std::ostream& operator<<(std::ostream& Os, const TRect& R) {
  return Os << "(" << R.Left << ", " << R.Top << ") - (" << R.Right << ", " << R.Bottom << ")";
}

TRect SegmentRect(const TStroke& S) {
  TRect R{};
  S.GetSegmentRect(R.Left, R.Top, R.Right, R.Bottom);
  return R;
}

TRect StrokeRect(const TStroke& S) {
  TRect R{};
  S.GetStrokeRect(R.Left, R.Top, R.Right, R.Bottom);
  return R;
}

// The first point sets all four edges; later ones only push them outwards, so Right stays 5 after
// -2 and 3.
TEST(RectRegion, IncludeGrowsToTheExtremesOfAllPoints) {
  TRectRegion R;
  R.Include(5, 7);
  EXPECT_FALSE(R.Empty);
  EXPECT_EQ((TRect{R.Left, R.Top, R.Right, R.Bottom}), (TRect{5, 7, 5, 7}));
  R.Include(-2, 9);
  R.Include(3, -4);
  EXPECT_EQ((TRect{R.Left, R.Top, R.Right, R.Bottom}), (TRect{-2, -4, 5, 9}));
}

// The Empty flag alone decides whether the next point replaces the edges or extends them. Old
// coordinates can therefore stay after Reset, and readers must look at Empty first.
TEST(RectRegion, ResetKeepsCoordinatesAndTheNextPointReplacesThem) {
  TRectRegion R;
  R.Include(1, 2);
  R.Include(30, 40);
  R.Reset();
  EXPECT_TRUE(R.Empty);
  EXPECT_EQ((TRect{R.Left, R.Top, R.Right, R.Bottom}), (TRect{1, 2, 30, 40}));
  R.Include(10, 11);
  EXPECT_EQ((TRect{R.Left, R.Top, R.Right, R.Bottom}), (TRect{10, 11, 10, 11}));
}

// Left and top become E / 2 * 2 - 2, right and bottom E / 2 * 2 + 2, with division towards zero.
// For -3 that is -2 - 2 = -4 and -2 + 2 = 0.
TEST(StrokeRegions, RectanglesAreAlignedToEvenEdgesWithTruncatingDivision) {
  struct TCase {
    const char* Name;
    float X, Y, R;   // a dab; d = R + 2
    TRect Included;  // the two corners it includes
    TRect Aligned;
  };
  const TCase Cases[] = {
      // d = 5: 10.5 - 5 = 5.5 and 10.5 + 5 = 15.5 truncate to 5 and 15.
      {"radius 3 at (10.5, 10.5)", 10.5f, 10.5f, 3.0f, {5, 5, 15, 15}, {2, 2, 16, 16}},
      // A single point (5, 7): d = 0 is what radius -2 gives.
      {"single point (5, 7)", 5.0f, 7.0f, -2.0f, {5, 7, 5, 7}, {2, 4, 6, 8}},
      {"single point (-3, -3)", -3.0f, -3.0f, -2.0f, {-3, -3, -3, -3}, {-4, -4, 0, 0}},
      // -0.5 truncates toward zero to 0, not down to -1.
      {"corner just below zero", 1.5f, 1.5f, 0.0f, {0, 0, 3, 3}, {-2, -2, 4, 4}},
      {"negative corners", -7.25f, -20.0f, 1.0f, {-10, -23, -4, -17}, {-12, -24, -2, -14}},
  };
  for (const TCase& C : Cases) {
    TStroke S;
    S.IncludeDab(C.X, C.Y, C.R);
    const TRectRegion& G = S.SegmentRegion();
    EXPECT_EQ((TRect{G.Left, G.Top, G.Right, G.Bottom}), C.Included) << C.Name;
    EXPECT_EQ(SegmentRect(S), C.Aligned) << C.Name;
    EXPECT_TRUE(S.StrokeRegion().Empty) << C.Name << ": a dab must not touch the stroke region";

    // A stroke area uses the same margin and alignment as a dab, so the same expected rectangle
    // holds.
    S.IncludeStrokeArea(C.X, C.Y, C.R);
    EXPECT_EQ(StrokeRect(S), C.Aligned) << C.Name;
  }
}

// Untouched edges are 0 and still get the alignment margin of 2. Only the Empty flag tells this
// from a region that was touched at the origin.
TEST(StrokeRegions, UntouchedRegionsReadAsTheRectangleAroundTheOrigin) {
  const TStroke S;
  EXPECT_EQ(SegmentRect(S), (TRect{-2, -2, 2, 2}));
  EXPECT_EQ(StrokeRect(S), (TRect{-2, -2, 2, 2}));
}

TEST(StrokeRegions, SegmentAndStrokeRegionsAreSeparate) {
  TStroke S;
  S.IncludeStrokeArea(100.0f, 100.0f, 8.0f);
  S.IncludeStrokeArea(200.0f, 150.0f, 8.0f);
  S.IncludeDab(120.0f, 110.0f, 1.0f);
  // The margin is 8 + 2 = 10: 100 - 10 = 90 aligns to 88, and 200 + 10 = 210 to 212.
  EXPECT_EQ(StrokeRect(S), (TRect{88, 88, 212, 162}));
  EXPECT_EQ(SegmentRect(S), (TRect{114, 104, 124, 114}));
}

}  // namespace
