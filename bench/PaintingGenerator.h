#pragma once

// Generated paintings for the benchmarks: recordings of our own, made with the event writer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "eventfile/EventWriter.h"

// How a painting's brushes vary and how often the painter does something besides painting.
// The defaults are the sketch the replay and viewer benchmarks were first measured on: each
// mix gives the same recording for the same seed from one version to the next.
struct TPaintingMix {
  double PenRadius = 1.5;  // a pen's radius is PenRadius + 0 .. PenRadiusSteps - 1
  int PenRadiusSteps = 12;
  double BrushRadius = 4;  // the same for the other tools
  int BrushRadiusSteps = 30;
  int SelectOneIn = 25;      // after a stroke, the chance of turning to a random layer
  int VisibilityOneIn = 0;   // after a stroke, the chance of showing or hiding one; 0: never
};

// The replay engine's benchmark painting: radii 2 to 60 for every tool, a layer switch after
// every other stroke, and layers shown and hidden now and then.
constexpr TPaintingMix BusyPainting{2, 59, 2, 59, 2, 30};

// A painting made the way a painter works: sky and ground filled, hills as polygons, then
// many pressure strokes of every tool wandering over the canvas on several layers (multiply,
// add and subtract), with undos, layer switches, opacity and visibility changes in between.
class TPaintingGenerator {
public:
  TPaintingGenerator(int Width, int Height, int Layers, unsigned Seed, TPaintingMix Mix = {})
      : FW(Width), FH(Height), FLayers(Layers), FMix(Mix), FRng(Seed) {}

  // Every stroke goes to a layer of its own choosing, as a painter's strokes do when the
  // program picks the layer from what is under the pen.
  TPaintingGenerator& StrokesOnAnyLayer() {
    FAnyLayer = true;
    return *this;
  }

  TEventWriter Make(int Samples) {
    TEventWriter W;
    W.CanvasSetUp(static_cast<std::uint16_t>(FW), static_cast<std::uint16_t>(FH));
    W.PaperColour(0xF4EEDD).FillRect(0, 0, 0, I16(FW), I16(FH * 2 / 3), 0x8FB8DE);
    for (int Hill = 0; Hill < 4; ++Hill) W.FillPolygon(0, 0x3A7D44 + 0x101010 * Hill, HillOutline());
    for (int L = 1; L < FLayers; ++L) W.AddLayer(static_cast<std::uint8_t>(L % 3));
    for (int Done = 0; Done < Samples;) {
      if (FAnyLayer) FLayer = Pick(FLayers);
      const int Length = 20 + Pick(200);
      Stroke(W, Length);
      Done += Length;
      if (Pick(40) == 0) W.UndoLayer(static_cast<std::uint8_t>(FLayer));
      if (Pick(60) == 0) W.LayerOpacity(static_cast<std::uint8_t>(Pick(FLayers)), Byte());
      if (Pick(FMix.SelectOneIn) == 0)
        W.SelectLayer(static_cast<std::uint8_t>(FLayer = Pick(FLayers)));
      if (Pick(150) == 0) W.FillRect(static_cast<std::uint8_t>(FLayer), I16(Pick(FW)),
                                     I16(Pick(FH)), I16(Pick(FW / 4)), I16(Pick(FH / 4)), FRng());
      if (FMix.VisibilityOneIn > 0 && Pick(FMix.VisibilityOneIn) == 0)
        W.LayerVisibility(static_cast<std::uint8_t>(Pick(FLayers)), Pick(3) != 0);
    }
    return std::move(W.End());
  }

private:
  int Pick(int N) { return static_cast<int>(FRng() % static_cast<unsigned>(N)); }
  std::uint8_t Byte() { return static_cast<std::uint8_t>(FRng()); }
  static std::int16_t I16(int V) { return static_cast<std::int16_t>(V); }

  std::vector<TPoint> HillOutline() {
    std::vector<TPoint> P{{0, FH}};
    const int Base = FH / 2 + Pick(FH / 4);
    for (int X = 0; X <= FW; X += FW / 16) P.push_back({X, Base - Pick(FH / 5)});
    P.push_back({FW, FH});
    return P;
  }

  // A wandering line with momentum and a pressure that swells and fades.
  void Stroke(TEventWriter& W, int Length) {
    static constexpr std::uint8_t Tools[] = {0, 0, 0, 0, 1, 2, 3, 4};
    const std::uint8_t Tool = Tools[Pick(8)];
    TBrushBlock B;
    B.Layer = static_cast<std::uint8_t>(FLayer);
    B.Colour = FRng() & 0xFFFFFF;
    B.Flags = static_cast<std::uint8_t>(Pick(8));
    B.MinSizePercent = Fixed88(20);
    B.BrushSize = Fixed88(Tool == 0 ? FMix.PenRadius + Pick(FMix.PenRadiusSteps)
                                    : FMix.BrushRadius + Pick(FMix.BrushRadiusSteps));
    B.MixPercent = Fixed88(Pick(100));
    B.FollowPercent = Fixed88(Pick(60));
    B.FadeLength = Fixed88(Pick(4));
    float X = static_cast<float>(Pick(FW)), Y = static_cast<float>(Pick(FH));
    float A = static_cast<float>(Pick(628)) / 100.0f;
    std::vector<TSample> S;
    for (int I = 0; I < Length; ++I) {
      A += static_cast<float>(Pick(41) - 20) / 100.0f;
      X = std::clamp(X + 3.0f * std::cos(A), -20.0f, static_cast<float>(FW + 20));
      Y = std::clamp(Y + 3.0f * std::sin(A), -20.0f, static_cast<float>(FH + 20));
      const float P = std::sin(3.14159f * static_cast<float>(I) / static_cast<float>(Length));
      S.push_back({I16(static_cast<int>(X)), I16(static_cast<int>(Y)), I16(static_cast<int>(200 + 824 * P))});
    }
    W.StrokeRecord(Tool, B, S);
  }

  int FW, FH, FLayers;
  TPaintingMix FMix;
  int FLayer = 0;
  bool FAnyLayer = false;
  std::mt19937 FRng;
};

// The benchmark painting on a Side x Side canvas of ten layers, about Samples pen samples.
inline TEventWriter BenchmarkPainting(int Side, int Samples) {
  return TPaintingGenerator(Side, Side, 10, 13, BusyPainting).Make(Samples);
}
