// Dabs per second of the block drawing primitives (items/s), each dab on tiles that already
// exist, as in the middle of a stroke. The "path" argument picks the kernel path (see
// KernelPathArg.h): the reference path draws pixel by pixel through the block's pixel API.
// For medians: --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "KernelPathArg.h"
#include "raster/Block.h"

namespace {

TKernelPath PathArg(const benchmark::State& State, int Index) {
  return KernelPathArgs[State.range(Index)].Path;
}

// Items are dabs (or spans) unless the benchmark counts pixels.
void Label(benchmark::State& State, int PathIndex, const std::string& What = "",
           std::int64_t ItemsPerIteration = 1) {
  State.SetItemsProcessed(State.iterations() * ItemsPerIteration);
  State.SetLabel(What + KernelPathArgs[State.range(PathIndex)].Name);
}

// Radius, softness and path: the fast path and the reference path of each.
void DiscArgs(benchmark::internal::Benchmark* B) {
  B->ArgNames({"radius", "soft", "path"})->ArgsProduct({{2, 10, 50}, {0, 1}, {0, 2}});
}

void BM_DrawColourDisc(benchmark::State& State) {
  const TKernelPathScope Path(PathArg(State, 2));
  TBlockImage Block;
  Block.SetSize(512, 512);
  const float Radius = static_cast<float>(State.range(0));
  const TSoft S = State.range(1) ? TSoft::Yes : TSoft::No;
  for (auto _ : State) Block.DrawColourDisc(0x00336699, S, 256.3f, 255.6f, Radius, 0.7f);
  Label(State, 2);
}
BENCHMARK(BM_DrawColourDisc)->Apply(DiscArgs);

void BM_DrawChannelDisc(benchmark::State& State) {
  const TKernelPathScope Path(PathArg(State, 2));
  TBlockChannel Block;
  Block.SetSize(512, 512);
  const float Radius = static_cast<float>(State.range(0));
  const TSoft S = State.range(1) ? TSoft::Yes : TSoft::No;
  // The disc rises above what it left last time, so every pixel is written each round.
  std::uint8_t Value = 0;
  for (auto _ : State) {
    Block.DrawChannelDisc(Value, 256.3f, 255.6f, Radius, 1.0f, S);
    Value = Value == 255 ? 0 : Value + 1;
    if (Value == 0) Block.FreeTiles();
  }
  Label(State, 2);
}
BENCHMARK(BM_DrawChannelDisc)->Apply(DiscArgs);

// A coverage span across a thin pen's path, rising like the disc above. Args: length, row
// (1) or column (0), path.
void BM_DrawChannelSpan(benchmark::State& State) {
  const TKernelPathScope Path(PathArg(State, 2));
  TBlockChannel Block;
  Block.SetSize(512, 512);
  const float Half = static_cast<float>(State.range(0)) / 2.0f;
  const bool Row = State.range(1) != 0;
  std::uint8_t Value = 0;
  for (auto _ : State) {
    if (Row)
      Block.DrawChannelRowSpan(255, Value, 256.3f - Half, 256.3f + Half, 1.0f);
    else
      Block.DrawChannelColumnSpan(255, Value, 255.6f - Half, 255.6f + Half, 1.0f);
    Value = Value == 255 ? 0 : Value + 1;
    if (Value == 0) Block.FreeTiles();
  }
  Label(State, 2, Row ? "row " : "column ");
}
BENCHMARK(BM_DrawChannelSpan)
    ->ArgNames({"length", "row", "path"})
    ->ArgsProduct({{3, 15}, {0, 1}, {0, 2}});

// Noise over a 512 x 512 colour block, every tile present.
void FillNoise(TBlockImage& B) {
  B.SetSize(512, 512);
  std::mt19937 Rng(11);
  for (int Y = 0; Y < 512; ++Y)
    for (int X = 0; X < 512; ++X) B.SetPixel(X, Y, static_cast<std::uint32_t>(Rng()));
}

void BM_DrawBlurDisc(benchmark::State& State) {
  const TKernelPathScope Path(PathArg(State, 2));
  TBlockImage Source, Target;
  FillNoise(Source);
  Target.SetSize(512, 512);
  const int Spread = static_cast<int>(State.range(1));
  const float Radius = static_cast<float>(State.range(0));
  for (auto _ : State) Target.DrawBlurDisc(Source, Spread, 256.3f, 255.6f, Radius);
  Label(State, 2);
}
BENCHMARK(BM_DrawBlurDisc)->ArgNames({"radius", "spread", "path"})->ArgsProduct({{30}, {4}, {0, 2}});

// The Soften refresh of one stroke's rectangle: 300 x 200 pixels across tiles, under the
// coverage of a row of soft dabs (strong in the middle, 0 and 1 towards the rim, nothing
// beyond). Items are pixels.
void BM_MaskedBlurTo(benchmark::State& State) {
  const TKernelPathScope Path(PathArg(State, 0));
  TBlockImage Source, Target;
  TBlockChannel Mask;
  FillNoise(Source);
  Target.SetSize(512, 512);
  Mask.SetSize(512, 512);
  for (float X = 130; X <= 370; X += 6) Mask.DrawChannelDisc(32, X, 250.5f, 60, 1.0f, TSoft::Yes);
  for (auto _ : State) Source.MaskedBlurTo(Target, Mask, 100, 150, 300, 200);
  Label(State, 0, "", 300 * 200);
}
BENCHMARK(BM_MaskedBlurTo)->ArgNames({"path"})->Arg(0)->Arg(2);

// A 65535-point star on a 1024 x 1024 mask: its spikes cross nearly every row and column,
// tens of thousands of crossings per scan line.
void BM_FillPolygonStar(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  std::vector<TPoint> Star(Count + 1);
  for (int K = 0; K < Count; ++K) {
    const double Angle = K * 2 * 3.14159265358979 / Count;
    const double R = K % 2 == 0 ? 500 : 40;
    Star[K] = {static_cast<int>(512 + R * std::cos(Angle)),
               static_cast<int>(512 + R * std::sin(Angle))};
  }
  TBlockChannel Mask;
  Mask.SetSize(1024, 1024);
  for (auto _ : State) {
    std::vector<TPoint> Points = Star;
    Mask.FillPolygon(Points.data(), Count);
  }
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_FillPolygonStar)->Arg(64)->Arg(65535)->Unit(benchmark::kMillisecond);

}  // namespace
