// The five dab kinds: what one dab of the stroke does and where it goes.

#include <cmath>
#include <cstdint>
#include <memory>

#include "brush/Stroke.h"
#include "brush/StrokeMath.h"
#include "raster/Block.h"
#include "raster/TrueCnvs.h"

using StrokeMath::ClampUnit;
using StrokeMath::TruncToInt;

namespace {

// Opacity of a mixer dab at full pressure, or at any pressure while FPressureOpacity is off.
constexpr float MixerOpacity = 0.35f;

TSoft SoftIf(bool On) { return On ? TSoft::Yes : TSoft::No; }

// One carried channel follows its canvas average by at most F per dab.
float FollowChannel(float C, std::uint32_t Average, float F) {
  const float A = static_cast<float>(Average);
  // Landing on the average when it is nearer than F keeps the channel from swinging around it:
  // with F at 5, 117 goes straight to 120, while 100 goes to 105.
  if (std::fabs(A - C) < F) return A;
  if (A > C) return C + F;
  if (A < C) return C - F;
  return C;
}

std::uint32_t ChannelByte(float C) { return static_cast<std::uint32_t>(TruncToInt(C)); }

}  // namespace

// Runs as the initialiser of FMixPixels, so the bitmap exists before any stroke. LoadMixerBrush
// later sets pixel (0, 0), and MixerDab rebuilds pixel (1, 0) from it.
std::unique_ptr<TTC> TStroke::NewMixPixels() {
  auto Pixels = std::make_unique<TTC>();
  Pixels->SetSize(2, 1);
  Pixels->Fill(TopByte);
  return Pixels;
}

// The returned radius goes from DrawLine into IncludeDab, so it has to cover what the dab painted.
// Pen and Soften write to Coverage, the other three kinds to Work.
float TStroke::PlaceDab(TBlockImage& Work, TBlockChannel& Coverage, const TBlockImage& LayerImage,
                        TWalkAxis Axis, float CX, float CY, float P) {
  switch (FToolKind) {
    case TToolKind::Pen: return PenDab(Coverage, Axis, CX, CY, P);
    case TToolKind::Mixer: return MixerDab(Work, CX, CY, P);
    case TToolKind::Blur: return BlurDab(Work, LayerImage, CX, CY);
    case TToolKind::Eraser: return EraserDab(Work, LayerImage, CX, CY, P);
    case TToolKind::Soften: return SoftenDab(Coverage, CX, CY, P);
    // SetToolKind casts a raw byte, so a value outside the enum can arrive here; it draws nothing.
    default: return FRadius;
  }
}

float TStroke::PenDab(TBlockChannel& Coverage, TWalkAxis Axis, float CX, float CY, float P) {
  const float O = FPressureOpacity ? P : 1.0f;
  const float R = DabRadius(P);
  // Radii above 1 and below 8 get both the disc and the span; at 1 or less the span alone makes
  // the dab.
  if (R > 1.0f) Coverage.DrawChannelDisc(255, CX, CY, R, O, TSoft::No);
  // Thin dabs are too coarse for the disc's grid: a one-pixel span across the path fills in.
  if (R < 8.0f) {
    // The span lies across the walk: a walk along x fills a column, one along y a row. With CY
    // 10.5 and R 0.5 the column runs from 10 to 11.
    if (Axis == TWalkAxis::X)
      Coverage.DrawChannelColumnSpan(TruncToInt(CX), 255, CY - R, CY + R, O);
    else
      Coverage.DrawChannelRowSpan(TruncToInt(CY), 255, CX - R, CX + R, O);
  }
  return R;
}

float TStroke::MixerDab(TBlockImage& Work, float CX, float CY, float P) {
  // Pressure moves the radius from a third to the whole of FRadius: 30 gives 10 at pressure 0, 20
  // at 0.5 and 30 at 1. DabRadius and its minimum size play no part here.
  const float R = FPressureSize ? FRadius / 3.0f * 2.0f * P + FRadius / 3.0f : FRadius;
  const float O = FPressureOpacity ? MixerOpacity * P : MixerOpacity;

  // The dab colour turns from the loaded colour into the brush colour as the brush travels.
  const float Fade = FFadeLength * FRadius * 2.0f;
  // A zero fade length means the brush colour at once and avoids dividing by zero. With Fade at
  // 100 and 50 travelled, M is 0.5 and the blend weight below is 127.
  const float M = Fade == 0.0f ? 1.0f : ClampUnit(FTravel / Fade);
  // Starting again from the loaded colour on each dab keeps the two blends from piling up on the
  // previous dab's result.
  FMixPixels->SetPixel(1, 0, Opaque(FMixPixels->GetPixel(0, 0)));
  FMixPixels->BlendPixel(1, 0, Opaque(FColour), static_cast<std::uint8_t>(TruncToInt(255.0f * M)));

  // Must come before the disc is drawn, so that the canvas is sampled without this dab, and before
  // the carried channels are packed.
  FollowCanvas(Work, CX, CY, R);
  const std::uint32_t Carried = (ChannelByte(FCarriedRed) << 16) |
                                (ChannelByte(FCarriedGreen) << 8) | ChannelByte(FCarriedBlue);
  const int Follow = TruncToInt(FFollowPercent / 100.0f * 255.0f);
  FMixPixels->BlendPixel(1, 0, Opaque(Carried), static_cast<std::uint8_t>(Follow % 256));

  Work.DrawColourDisc(Opaque(FMixPixels->GetPixel(1, 0)), SoftIf(FSoftEdge), CX, CY, R, O);
  return R;
}

void TStroke::FollowCanvas(const TBlockImage& Work, float CX, float CY, float R) {
  // The canvas colour around the dab: four points just outside its rim.
  std::uint32_t Top = 0, Red = 0, Green = 0, Blue = 0;
  // The first read starts the sums afresh and the other three add to them, so the shift by 2 below
  // yields the average of four points.
  Work.GetChannels(TruncToInt(CX), TruncToInt(CY + R + 1.0f), Top, Red, Green, Blue,
                   TAccumulate::No);
  Work.GetChannels(TruncToInt(CX), TruncToInt(CY - R - 1.0f), Top, Red, Green, Blue,
                   TAccumulate::Yes);
  Work.GetChannels(TruncToInt(CX + R + 1.0f), TruncToInt(CY), Top, Red, Green, Blue,
                   TAccumulate::Yes);
  Work.GetChannels(TruncToInt(CX - R - 1.0f), TruncToInt(CY), Top, Red, Green, Blue,
                   TAccumulate::Yes);
  // The largest change of a channel per dab: 50 percent allows 5 levels.
  const float F = FFollowPercent / 10.0f;
  FCarriedRed = FollowChannel(FCarriedRed, Red >> 2, F);
  FCarriedGreen = FollowChannel(FCarriedGreen, Green >> 2, F);
  FCarriedBlue = FollowChannel(FCarriedBlue, Blue >> 2, F);
}

float TStroke::BlurDab(TBlockImage& Work, const TBlockImage& LayerImage, float CX, float CY) {
  const float R = FRadius;
  // The integer argument is FMixPercent of the radius, truncated: 50 percent of 20 passes 10.
  Work.DrawBlurDisc(LayerImage, TruncToInt(R * FMixPercent / 100.0f), CX, CY, R);
  return R;
}

float TStroke::EraserDab(TBlockImage& Work, const TBlockImage& LayerImage, float CX, float CY,
                         float P) {
  const float R = FRadius;
  const float O = FPressureOpacity ? P : 1.0f;
  // Erasing paints the layer's default colour over Work. Pressure can lower the opacity but leaves
  // the radius alone.
  Work.DrawColourDisc(LayerImage.DefaultColour(), SoftIf(FSoftEdge), CX, CY, R, O);
  return R;
}

float TStroke::SoftenDab(TBlockChannel& Coverage, float CX, float CY, float P) {
  const float R = FRadius;
  // Pressure sets the channel value instead of the opacity, whatever FPressureOpacity says: 1
  // gives 32, 0.5 gives 16, and less than 1/32 truncates to 0.
  Coverage.DrawChannelDisc(static_cast<std::uint8_t>(TruncToInt(32.0f * P)), CX, CY, R, 1.0f,
                           TSoft::Yes);
  return R;
}
