#include "DemoRecording.h"

#include <vector>

namespace {

constexpr std::uint8_t Sky = 0;  // the set-up's own layer
constexpr std::uint8_t Scenery = 1;
constexpr std::uint8_t Ink = 2;

// Integer arithmetic only, so that the recording is the same everywhere.
std::int16_t Lerp(int A, int B, int I, int N) { return static_cast<std::int16_t>(A + (B - A) * I / N); }

// A pen pressure that swells from Low to full in the middle of a stroke and fades again.
std::int16_t Swell(int Low, int I, int N) {
  return static_cast<std::int16_t>(Low + (1024 - Low) * 4 * I * (N - I) / (N * N));
}

// A blade of grass: rising from its root, bending over by Lean, thinning toward the tip.
std::vector<Sample> GrassBlade(int X, int Y, int Height, int Lean) {
  constexpr int N = 24;
  std::vector<Sample> Samples;
  for (int I = 0; I <= N; ++I) {
    const auto Pressure = static_cast<std::int16_t>(1024 - 700 * I / N);
    Samples.push_back({static_cast<std::int16_t>(X + Lean * I * I / (N * N)), Lerp(Y, Y - Height, I, N),
                       Pressure});
  }
  return Samples;
}

// A bird seen from afar: two wing strokes joined in a V, drawn in one go.
std::vector<Sample> Bird(int X, int Y, int Span) {
  constexpr int N = 20;
  std::vector<Sample> Samples;
  for (int I = 0; I <= 2 * N; ++I) {
    const int Along = X - Span + Span * I / N;
    const int Dip = I <= N ? I : 2 * N - I;
    Samples.push_back({static_cast<std::int16_t>(Along),
                       static_cast<std::int16_t>(Y + Span * Dip / (2 * N)), Swell(200, I, 2 * N)});
  }
  return Samples;
}

// A winding path from the house down to the bottom edge.
std::vector<Sample> Path() {
  constexpr int N = 60;
  std::vector<Sample> Samples;
  for (int I = 0; I <= N; ++I) {
    const int Wiggle = (I % 20 < 10 ? I % 20 : 20 - I % 20) * 6;
    Samples.push_back({static_cast<std::int16_t>(330 + Wiggle - I), Lerp(455, 598, I, N),
                       Swell(400, I, N)});
  }
  return Samples;
}

BrushBlock Pen(std::uint32_t Colour, double Radius) {
  return {.Layer = Ink,
          .Colour = Colour,
          .Flags = BrushFlag::PressureSize | BrushFlag::PressureOpacity,
          .MinSizePercent = Fixed88(20.0),
          .BrushSize = Fixed88(Radius),
          .PressureGamma = Fixed88(1.0)};
}

}  // namespace

EventWriter DemoRecording() {
  EventWriter W;
  W.CanvasSetUp(DemoWidth, DemoHeight).PaperColour(0xF7F3EA);

  // Sky and meadow on the bottom layer.
  W.FillRect(Sky, 0, 0, 800, 380, 0xBFD9EE).FillRect(Sky, 0, 380, 800, 220, 0xC9DC9A);

  // Mountains, sun and a house on a layer of their own.
  W.AddLayer(0).SelectLayer(Scenery);
  const TPoint FarRange[] = {{0, 380}, {120, 230}, {210, 300}, {330, 170}, {470, 320}, {560, 250}, {800, 380}};
  const TPoint NearRange[] = {{0, 380}, {0, 330}, {160, 280}, {300, 360}, {420, 300}, {600, 380}};
  const TPoint Sun[] = {{700, 60}, {735, 75}, {750, 110}, {735, 145},
                        {700, 160}, {665, 145}, {650, 110}, {665, 75}};
  const TPoint Roof[] = {{290, 370}, {345, 325}, {400, 370}};
  W.FillPolygon(Scenery, 0x8A9BB0, FarRange).FillPolygon(Scenery, 0x6F8296, NearRange);
  W.FillPolygon(Scenery, 0xF2C94C, Sun);
  W.FillRect(Scenery, 300, 370, 90, 80, 0xC8A27A).FillPolygon(Scenery, 0x9E4B3C, Roof);
  W.FillRect(Scenery, 335, 405, 20, 45, 0x5B3A29);

  // Pen work on top: the path, grass and birds.
  W.AddLayer(0).SelectLayer(Ink);
  W.StrokeRecord(0, Pen(0xA08060, 5.0), Path());
  for (int I = 0; I < 14; ++I) {
    const int X = 30 + I * 55 + (I % 3) * 7;
    W.StrokeRecord(0, Pen(0x3F6B2A, 2.5), GrassBlade(X, 590 - (I % 4) * 8, 40 + (I % 5) * 9, I % 2 ? 12 : -10));
  }
  W.StrokeRecord(0, Pen(0x303030, 1.5), Bird(520, 120, 18));
  W.StrokeRecord(0, Pen(0x303030, 1.5), Bird(575, 95, 12));
  W.StraightStroke(Pen(0x4A4A4A, 1.0), 0, 290, 450, 400, 450);

  // Let the sky show through the mountains a little.
  W.LayerOpacity(Scenery, 200);
  W.End();
  return W;
}

