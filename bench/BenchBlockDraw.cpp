// Dabs per second of the block drawing primitives (items/s), each dab on tiles that already
// exist, as in the middle of a stroke.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "raster/Block.h"

namespace {

void BM_DrawColourDisc(benchmark::State& State) {
  InitTables();
  TBlockImage Block;
  Block.SetSize(512, 512);
  const float Radius = static_cast<float>(State.range(0));
  for (auto _ : State) Block.DrawColourDisc(0x00336699, Soft::No, 256.3f, 255.6f, Radius, 0.7f);
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_DrawColourDisc)->Arg(2)->Arg(10)->Arg(50);

void BM_DrawChannelDisc(benchmark::State& State) {
  InitTables();
  TBlockChannel Block;
  Block.SetSize(512, 512);
  const float Radius = static_cast<float>(State.range(0));
  // The disc rises above what it left last time, so every pixel is written each round.
  std::uint8_t Value = 0;
  for (auto _ : State) {
    Block.DrawChannelDisc(Value, 256.3f, 255.6f, Radius, 1.0f, Soft::No);
    Value = Value == 255 ? 0 : Value + 1;
    if (Value == 0) Block.FreeTiles();
  }
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_DrawChannelDisc)->Arg(2)->Arg(10)->Arg(50);

void BM_DrawBlurDisc(benchmark::State& State) {
  InitTables();
  TBlockImage Source, Target;
  Source.SetSize(512, 512);
  Target.SetSize(512, 512);
  for (int Y = 0; Y < 512; ++Y)
    for (int X = 0; X < 512; ++X)
      Source.SetPixel(X, Y, static_cast<std::uint32_t>(X * 977 + Y * 131));
  const int Spread = static_cast<int>(State.range(1));
  const float Radius = static_cast<float>(State.range(0));
  for (auto _ : State) Target.DrawBlurDisc(Source, Spread, 256.3f, 255.6f, Radius);
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_DrawBlurDisc)->Args({30, 4});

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
