/*
 * Clamps the two brush parameters that have limits, and keeps the bounding regions that dabs and
 * stroke end points grow. Two opposite corners are included per square, which suffices because a
 * region stores only its extremes. The rectangle getters widen copies of the edges, so reading
 * leaves the region unchanged.
 */
#include "brush/Stroke.h"

#include <algorithm>

void TRectRegion::Include(int X, int Y) {
  // The first point after a reset overwrites all four edges, so stale coordinates stay out of the
  // minimum and maximum.
  if (Empty) {
    Left = Right = X;
    Top = Bottom = Y;
    Empty = false;
    return;
  }
  Left = std::min(Left, X);
  Top = std::min(Top, Y);
  Right = std::max(Right, X);
  Bottom = std::max(Bottom, Y);
}

TStroke::TStroke() = default;

TStroke::~TStroke() = default;

void TStroke::SetRadius(float Value) {
  FRadius = Value;
  if (FRadius < 0.1f) FRadius = 0.1f;
  if (FRadius > 200.0f) FRadius = 200.0f;
}

void TStroke::SetPressureGamma(float Value) {
  FPressureGamma = Value;
  if (FPressureGamma <= 0.0f) FPressureGamma = 0.01f;
  if (FPressureGamma > 6.0f) FPressureGamma = 6.0f;
}

namespace {

void IncludeSquare(TRectRegion& Region, float X, float Y, float R) {
  const float D = R + 2.0f;
  Region.Include(static_cast<int>(X - D), static_cast<int>(Y - D));
  Region.Include(static_cast<int>(X + D), static_cast<int>(Y + D));
}

// Integer division truncates toward zero, as the alignment rule wants.
void AlignedRect(const TRectRegion& Region, int& Left, int& Top, int& Right, int& Bottom) {
  // Edges 5 and 15 give 2 and 16; a left edge of -3 gives -4.
  Left = (Region.Left / 2) * 2 - 2;
  Top = (Region.Top / 2) * 2 - 2;
  Right = (Region.Right / 2) * 2 + 2;
  Bottom = (Region.Bottom / 2) * 2 + 2;
}

}  // namespace

void TStroke::IncludeDab(float X, float Y, float R) { IncludeSquare(FSegmentRegion, X, Y, R); }

void TStroke::IncludeStrokeArea(float X, float Y, float R) {
  IncludeSquare(FStrokeRegion, X, Y, R);
}

void TStroke::GetSegmentRect(int& Left, int& Top, int& Right, int& Bottom) const {
  AlignedRect(FSegmentRegion, Left, Top, Right, Bottom);
}

void TStroke::GetStrokeRect(int& Left, int& Top, int& Right, int& Bottom) const {
  AlignedRect(FStrokeRegion, Left, Top, Right, Bottom);
}
