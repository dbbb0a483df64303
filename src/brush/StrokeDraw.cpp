// The stroke's path: sample smoothing, the pressure curve and the pixel-step walk that
// places the dabs (the dabs themselves are in StrokeDabs.cpp).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "brush/Stroke.h"
#include "brush/StrokeMath.h"
#include "raster/Block.h"
#include "raster/LayerMode.h"

using StrokeMath::ClampUnit;
using StrokeMath::TruncToInt;

namespace {

// No event file holds a coordinate beyond the int16 range; far beyond it the walk would be
// unbounded and the primitives' fixed-point forms would overflow.
constexpr float MaxCoordinate = 1 << 20;

bool Walkable(float X0, float Y0, float X1, float Y1) {
  return std::fabs(X0) <= MaxCoordinate && std::fabs(Y0) <= MaxCoordinate &&
         std::fabs(X1) <= MaxCoordinate && std::fabs(Y1) <= MaxCoordinate;
}

// The step counter wraps like a 32-bit register instead of overflowing.
std::int32_t NextStep(std::int32_t Count) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(Count) + 1u);
}

}  // namespace

void TStroke::BeginStroke(const TBlockImage& LayerImage, std::uint8_t LayerMode, float X, float Y,
                          float /*Pressure: every stroke starts from pressure 0*/) {
  FStepCount = 0;
  FTravel = 0.0f;
  FStrokeRegion.Reset();
  FSampleX.fill(X);
  FSampleY.fill(Y);
  FSamplePressure.fill(0.0f);
  if (FToolKind == TToolKind::Mixer) LoadMixerBrush(LayerImage, LayerMode, X, Y);
}

void TStroke::LoadMixerBrush(const TBlockImage& LayerImage, std::uint8_t LayerMode, float X,
                             float Y) {
  const int PX = TruncToInt(X);
  const int PY = TruncToInt(Y);
  std::uint32_t Top = 0, R = 0, G = 0, B = 0;
  for (int Y1 = PY - 5; Y1 <= PY + 5; ++Y1)
    for (int X1 = PX - 5; X1 <= PX + 5; ++X1)
      LayerImage.GetChannels(X1, Y1, Top, R, G, B, TAccumulate::Yes);
  Top /= 121;
  R /= 121;
  G /= 121;
  B /= 121;
  if (LayerMode == ModeUnblended) {
    // c + (255 - c) * (255 - top) / 256: the uncovered share of the pixel counts as white.
    const std::uint32_t O = 255 - Top;
    R += ((255 - R) * O) >> 8;
    G += ((255 - G) * O) >> 8;
    B += ((255 - B) * O) >> 8;
  }
  FCarriedRed = static_cast<float>(R);
  FCarriedGreen = static_cast<float>(G);
  FCarriedBlue = static_cast<float>(B);
  FMixPixels->SetPixel(0, 0, Opaque((R << 16) | (G << 8) | B));
  const int Pick = TruncToInt(FMixPercent / 100.0f * 255.0f);
  FMixPixels->BlendPixel(0, 0, Opaque(FColour), static_cast<std::uint8_t>(255 - Pick % 256));
}

void TStroke::AddSample(float X, float Y, float Pressure) {
  for (std::size_t I = FSampleX.size() - 1; I > 0; --I) {
    FSampleX[I] = FSampleX[I - 1];
    FSampleY[I] = FSampleY[I - 1];
    FSamplePressure[I] = FSamplePressure[I - 1];
  }
  FSampleX[0] = X;
  FSampleY[0] = Y;
  FSamplePressure[0] = Pressure;
  // Each drawn point lies halfway between the newest sample and the previous drawn point.
  FSampleX[1] = (FSampleX[0] + FSampleX[2]) / 2.0f;
  FSampleY[1] = (FSampleY[0] + FSampleY[2]) / 2.0f;
  FSamplePressure[1] = (FSamplePressure[0] + FSamplePressure[2]) / 2.0f;
}

float TStroke::CurvePressure(float Pressure) const {
  if (Pressure == 0.0f) return 0.0f;
  // Extended precision, then single: the replayed dabs depend on the exact float.
  const float C = static_cast<float>(std::pow(static_cast<long double>(Pressure),
                                              static_cast<long double>(FPressureGamma)));
  return ClampUnit(C);
}

void TStroke::DrawSegment(TBlockImage& Work, TBlockChannel& Coverage,
                          const TBlockImage& LayerImage) {
  DrawLine(Work, Coverage, FSampleX[2], FSampleY[2], CurvePressure(FSamplePressure[2]),
           FSampleX[1], FSampleY[1], CurvePressure(FSamplePressure[1]), LayerImage);
}

float TStroke::DabRadius(float Pressure) const {
  if ((FToolKind == TToolKind::Pen || FToolKind == TToolKind::Mixer) && FPressureSize) {
    const float Base = FRadius * FMinSizePercent / 100.0f;
    return Base + Pressure * (FRadius - Base);
  }
  return FRadius;
}

int TStroke::DabInterval(float P0, float P1) const {
  int N = 1;
  switch (FToolKind) {
    case TToolKind::Pen:
      N = std::min(TruncToInt(DabRadius(P0) / 8.0f) + 1, TruncToInt(DabRadius(P1) / 8.0f) + 1);
      break;
    case TToolKind::Mixer: N = TruncToInt(FRadius / 12.0f) + 1; break;
    case TToolKind::Eraser:
      N = std::min(TruncToInt(DabRadius(P0) / 4.0f) + 1, TruncToInt(DabRadius(P1) / 4.0f) + 1);
      break;
    default: N = TruncToInt(FRadius / 4.0f) + 1; break;
  }
  // Only a negative radius, which no event file gives, could bring it below 1.
  return N < 1 ? 1 : N;
}

bool TStroke::WalksInHalfSteps(float P0, float P1) const {
  switch (FToolKind) {
    case TToolKind::Pen:
      return FPressureSize ? DabRadius(P0) < 2.0f || DabRadius(P1) < 2.0f : FRadius < 2.0f;
    case TToolKind::Eraser: return FRadius < 3.0f;
    default: return false;
  }
}

void TStroke::DrawLine(TBlockImage& Work, TBlockChannel& Coverage, float X0, float Y0, float P0,
                       float X1, float Y1, float P1, const TBlockImage& LayerImage) {
  FSegmentRegion.Reset();
  if (!Walkable(X0, Y0, X1, Y1)) return;
  IncludeStrokeArea(X0, Y0, FRadius);
  IncludeStrokeArea(X1, Y1, FRadius);

  const float DX = std::fabs(X1 - X0);
  const float DY = std::fabs(Y1 - Y0);
  const int Interval = DabInterval(P0, P1);
  // The walk runs along the major axis (y on a tie); "major" and "minor" name its two axes.
  const TWalkAxis Axis = DX > DY ? TWalkAxis::X : TWalkAxis::Y;
  const bool XMajor = Axis == TWalkAxis::X;
  const float Major0 = XMajor ? X0 : Y0, Major1 = XMajor ? X1 : Y1;
  const float Minor0 = XMajor ? Y0 : X0, Minor1 = XMajor ? Y1 : X1;
  const float D = XMajor ? DX : DY;

  int Count = TruncToInt(D) + 1;
  float MajorStep = Major1 < Major0 ? -1.0f : 1.0f;
  float MinorStep = 0.0f;
  if (Major1 != Major0) {
    MinorStep = (Minor1 - Minor0) / (Major1 - Major0);
    if (Major1 < Major0) MinorStep = -MinorStep;
  }
  float PressureStep = D == 0.0f ? 0.0f : (P1 - P0) / D;

  // Travel grows by L / (Trunc(d) + 1) * 4 * p per step, whatever the step size.
  const float SqX = (X1 - X0) * (X1 - X0);
  const float SqY = (Y1 - Y0) * (Y1 - Y0);
  const float Length = std::sqrt(SqX + SqY);
  const float TravelPerPressure = Length / static_cast<float>(Count) * 4.0f;

  if (WalksInHalfSteps(P0, P1)) {
    Count *= 2;
    MajorStep /= 2.0f;
    MinorStep /= 2.0f;
    PressureStep /= 2.0f;
  }

  float Major = Major0, Minor = Minor0, P = P0;
  for (int I = 0; I < Count; ++I) {
    if (FStepCount % Interval == 0) {
      P = ClampUnit(P);
      const float CX = (XMajor ? Major : Minor) + 0.5f;
      const float CY = (XMajor ? Minor : Major) + 0.5f;
      IncludeDab(CX, CY, PlaceDab(Work, Coverage, LayerImage, Axis, CX, CY, P));
    }
    Minor = Minor + MinorStep;
    P = P + PressureStep;
    Major = Major + MajorStep;
    FStepCount = NextStep(FStepCount);
    FTravel = FTravel + TravelPerPressure * P;
  }
}
