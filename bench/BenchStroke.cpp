// The brush engine replaying one 200-sample stroke on a 2048 x 2048 layer, the way the
// interpreter drives it: BeginStroke, then AddSample and DrawSegment per further sample.
// Figures are samples per second; resetting the work buffers between runs is not timed.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "brush/Stroke.h"
#include "layers/LayerMng.h"

namespace {

constexpr int Size = 2048;
constexpr int Samples = 200;

struct TPenSample {
  float X, Y, Pressure;
};

// A wave across the canvas, 8 pixels per sample, with pressure swelling between 0.3 and 1.
TPenSample SampleAt(int K) {
  const float T = static_cast<float>(K);
  return {100.0f + 8.0f * T, 1024.0f + 300.0f * std::sin(T / 15.0f),
          0.65f + 0.35f * std::sin(T / 7.0f)};
}

void ReplayStroke(benchmark::State& State, TToolKind Kind, float Radius) {
  TLayerMng Layers(Size, Size);
  Layers.FillRect(0, 0, 0, Size, Size / 2, 0x00C08040u);  // a painted upper half to pick up
  TFlowImage& Flow = Layers.FlowImage();
  Flow.Acquire(0, Layers.Image(0));

  TStroke Stroke;
  Stroke.SetToolKind(static_cast<std::uint8_t>(Kind));
  Stroke.SetColour(0x2060A0);
  Stroke.SetPressureSize(true);
  Stroke.SetPressureOpacity(true);
  Stroke.SetSoftEdge(true);
  Stroke.SetMinSizePercent(20.0f);
  Stroke.SetRadius(Radius);
  Stroke.SetPressureGamma(1.5f);
  Stroke.SetMixPercent(60.0f);
  Stroke.SetFollowPercent(30.0f);
  Stroke.SetFadeLength(4.0f);

  TBlockImage& Work = Layers.WorkImage(0);
  TBlockChannel& Coverage = Layers.Coverage(0);
  const TBlockImage& Image = Layers.Image(0);
  for (auto _ : State) {
    const TPenSample First = SampleAt(0);
    Stroke.BeginStroke(Image, Layers.LayerMode(0), First.X, First.Y, First.Pressure);
    for (int K = 1; K <= Samples; ++K) {
      const TPenSample S = SampleAt(K);
      Stroke.AddSample(S.X, S.Y, S.Pressure);
      Stroke.DrawSegment(Work, Coverage, Image);
    }
    State.PauseTiming();
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    Stroke.GetStrokeRect(Left, Top, Right, Bottom);
    Image.CopyRectToBlock(Work, Left, Top, Right - Left, Bottom - Top, Left, Top);
    Coverage.FillChannelRect(Left, Top, Right - Left, Bottom - Top, 0);
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * Samples);
}

void BM_PenStrokeRadius5(benchmark::State& State) { ReplayStroke(State, TToolKind::Pen, 5.0f); }
void BM_PenStrokeRadius40(benchmark::State& State) { ReplayStroke(State, TToolKind::Pen, 40.0f); }
void BM_MixerStrokeRadius30(benchmark::State& State) {
  ReplayStroke(State, TToolKind::Mixer, 30.0f);
}

BENCHMARK(BM_PenStrokeRadius5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PenStrokeRadius40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixerStrokeRadius30)->Unit(benchmark::kMillisecond);

}  // namespace
