#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "raster/TrueCnvs.h"

class TBlockChannel;
class TBlockImage;

// Bounding rectangle of the points included since the last reset; all edges inclusive.
// Reset keeps the old coordinates, so an empty region still reads as the last one.
class TRectRegion {
public:
  TRectRegion() { Reset(); }

  void Reset() { Empty = true; }
  void Include(int X, int Y);

  bool Empty = true;
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

// The tool kinds of stroke records; the freehand stroke's record code is its kind.
enum class TToolKind : std::uint8_t { Pen, Mixer, Blur, Eraser, Soften };

// The brush engine: the parameters of the current stroke, its recent pen samples and dab
// counters, the mixing brush's colour state, and the regions its dabs have touched. The
// brush parameters keep their values from stroke to stroke until the next brush block.
class TStroke {
public:
  TStroke();
  ~TStroke();
  TStroke(const TStroke&) = delete;
  TStroke& operator=(const TStroke&) = delete;

  // Brush parameters, set in the order of the brush block's fields.
  void SetLayerIndex(int Value) { FLayerIndex = Value; }
  void SetColour(std::uint32_t Value) { FColour = Value; }
  void SetPressureSize(bool Value) { FPressureSize = Value; }
  void SetPressureOpacity(bool Value) { FPressureOpacity = Value; }
  void SetSoftEdge(bool Value) { FSoftEdge = Value; }
  void SetMinSizePercent(float Value) { FMinSizePercent = Value; }
  void SetRadius(float Value);         // kept within 0.1 .. 200
  void SetPressureGamma(float Value);  // 0 or less becomes 0.01, above 6 becomes 6
  void SetMixPercent(float Value) { FMixPercent = Value; }
  void SetFollowPercent(float Value) { FFollowPercent = Value; }
  void SetFadeLength(float Value) { FFadeLength = Value; }
  void SetToolKind(std::uint8_t Kind) { FToolKind = static_cast<TToolKind>(Kind); }  // 0..4

  int LayerIndex() const { return FLayerIndex; }
  std::uint32_t Colour() const { return FColour; }
  TToolKind ToolKind() const { return FToolKind; }
  bool PressureSize() const { return FPressureSize; }
  bool PressureOpacity() const { return FPressureOpacity; }
  bool SoftEdge() const { return FSoftEdge; }
  float MinSizePercent() const { return FMinSizePercent; }
  float Radius() const { return FRadius; }
  float PressureGamma() const { return FPressureGamma; }
  float MixPercent() const { return FMixPercent; }
  float FollowPercent() const { return FFollowPercent; }
  float FadeLength() const { return FFadeLength; }

  // Pen samples and counters (index 0 is the newest sample).
  const std::array<float, 8>& SampleX() const { return FSampleX; }
  const std::array<float, 8>& SampleY() const { return FSampleY; }
  const std::array<float, 8>& SamplePressure() const { return FSamplePressure; }
  int StepCount() const { return FStepCount; }
  float Travel() const { return FTravel; }

  // Mixing state.
  float CarriedRed() const { return FCarriedRed; }
  float CarriedGreen() const { return FCarriedGreen; }
  float CarriedBlue() const { return FCarriedBlue; }

  // Regions. A dab or end point of radius R at (X, Y) counts as the square with edges
  // Trunc(X - (R + 2)) .. Trunc(X + (R + 2)), and the same in y.
  void IncludeDab(float X, float Y, float R);         // into the segment region
  void IncludeStrokeArea(float X, float Y, float R);  // into the stroke region
  // The region widened to even coordinates with a 2-pixel margin; Right and Bottom exclusive.
  void GetSegmentRect(int& Left, int& Top, int& Right, int& Bottom) const;
  void GetStrokeRect(int& Left, int& Top, int& Right, int& Bottom) const;
  const TRectRegion& SegmentRegion() const { return FSegmentRegion; }
  const TRectRegion& StrokeRegion() const { return FStrokeRegion; }

  // Rasterisation (StrokeDraw.cpp: the path; StrokeDabs.cpp: the dabs). Dabs go into Work or
  // Coverage; LayerImage is the stroke layer as it was before the stroke.
  void BeginStroke(const TBlockImage& LayerImage, std::uint8_t LayerMode, float X, float Y,
                   float Pressure);
  void AddSample(float X, float Y, float Pressure);
  void DrawSegment(TBlockImage& Work, TBlockChannel& Coverage, const TBlockImage& LayerImage);
  void DrawLine(TBlockImage& Work, TBlockChannel& Coverage, float X0, float Y0, float P0,
                float X1, float Y1, float P1, const TBlockImage& LayerImage);
  float DabRadius(float Pressure) const;
  // The pressure curve: Pressure ^ PressureGamma in extended precision, kept within 0..1.
  float CurvePressure(float Pressure) const;
  // The mixing bitmap, 2 x 1: pixel (0, 0) the colour loaded at the start of a Mixer stroke,
  // pixel (1, 0) the colour of its last dab.
  const TTC& MixPixels() const { return *FMixPixels; }

private:
  enum class TWalkAxis { X, Y };

  static std::unique_ptr<TTC> NewMixPixels();
  void LoadMixerBrush(const TBlockImage& LayerImage, std::uint8_t LayerMode, float X, float Y);
  int DabInterval(float P0, float P1) const;
  bool WalksInHalfSteps(float P0, float P1) const;
  // Each dab returns its radius.
  float PlaceDab(TBlockImage& Work, TBlockChannel& Coverage, const TBlockImage& LayerImage,
                 TWalkAxis Axis, float CX, float CY, float P);
  float PenDab(TBlockChannel& Coverage, TWalkAxis Axis, float CX, float CY, float P);
  float MixerDab(TBlockImage& Work, float CX, float CY, float P);
  void FollowCanvas(const TBlockImage& Work, float CX, float CY, float R);
  float BlurDab(TBlockImage& Work, const TBlockImage& LayerImage, float CX, float CY);
  float EraserDab(TBlockImage& Work, const TBlockImage& LayerImage, float CX, float CY, float P);
  float SoftenDab(TBlockChannel& Coverage, float CX, float CY, float P);

  // Brush parameters; all zero until the first brush block.
  int FLayerIndex = 0;
  std::uint32_t FColour = 0;
  TToolKind FToolKind = TToolKind::Pen;
  bool FPressureSize = false;
  bool FPressureOpacity = false;
  bool FSoftEdge = false;
  float FMinSizePercent = 0.0f;
  float FRadius = 0.0f;
  float FPressureGamma = 0.0f;
  float FMixPercent = 0.0f;
  float FFollowPercent = 0.0f;
  float FFadeLength = 0.0f;

  // Pen samples and counters.
  std::array<float, 8> FSampleX{};
  std::array<float, 8> FSampleY{};
  std::array<float, 8> FSamplePressure{};
  int FStepCount = 0;
  float FTravel = 0.0f;

  // Mixing state: the mixing bitmap and the canvas colour the brush carries along, 0..255
  // per channel.
  std::unique_ptr<TTC> FMixPixels = NewMixPixels();
  float FCarriedRed = 0.0f;
  float FCarriedGreen = 0.0f;
  float FCarriedBlue = 0.0f;

  TRectRegion FSegmentRegion;
  TRectRegion FStrokeRegion;
};
