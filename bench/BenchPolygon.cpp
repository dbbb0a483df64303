// FillPolygon of whole outlines into a fresh canvas-sized mask, as a polygon record does
// (items/s = fills per second). The "path" argument picks the kernel path, so one run times
// the fast fill against the reference one.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "KernelPathArg.h"
#include "raster/Block.h"

namespace {

constexpr double Pi = 3.14159265358979;

void FillOf(benchmark::State& State, int Width, int Height, const std::vector<TPoint>& Outline) {
  const TKernelPathArg& Path = KernelPathArgs[State.range(0)];
  const TKernelPathScope Scope(Path.Path);
  const int Count = static_cast<int>(Outline.size());
  for (auto _ : State) {
    std::vector<TPoint> Points = Outline;
    Points.push_back({});
    TBlockChannel Mask;
    Mask.SetSize(Width, Height);
    Mask.FillPolygon(Points.data(), Count);
    benchmark::DoNotOptimize(Mask.TileCount());
  }
  State.SetItemsProcessed(State.iterations());
  State.SetLabel(Path.Name);
}

// 65535 points zigzagging between the top and the bottom edge of a 6399 x 6399 canvas: every
// row meets about 65,500 edges.
void BM_FillPolygonZigzag(benchmark::State& State) {
  static const std::vector<TPoint> Zigzag = [] {
    std::vector<TPoint> P;
    for (int K = 0; K < 65535; ++K) P.push_back({K * 6398 / 65534, K % 2 == 0 ? 0 : 6398});
    return P;
  }();
  FillOf(State, 6399, 6399, Zigzag);
}
BENCHMARK(BM_FillPolygonZigzag)->Arg(0)->Arg(2)->Unit(benchmark::kSecond)->Iterations(1);

// A lasso selection on 3000 x 3000: 400 points round a wobbly loop, a few edges per row.
void BM_FillPolygonLasso(benchmark::State& State) {
  static const std::vector<TPoint> Lasso = [] {
    std::vector<TPoint> P;
    for (int K = 0; K < 400; ++K) {
      const double Angle = K * 2 * Pi / 400;
      const double R = 1100 + 250 * std::sin(5 * Angle) + 90 * std::cos(17 * Angle);
      P.push_back({static_cast<int>(1500 + R * std::cos(Angle)),
                   static_cast<int>(1500 + 0.8 * R * std::sin(Angle))});
    }
    return P;
  }();
  FillOf(State, 3000, 3000, Lasso);
}
BENCHMARK(BM_FillPolygonLasso)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// A hill as the painting generator draws one on 4000 x 3000: 19 points across the canvas
// and down to its bottom corners, about half the canvas filled (the viewer's longest step).
void BM_FillPolygonHill(benchmark::State& State) {
  static const std::vector<TPoint> Hill = [] {
    std::mt19937 Rng(3);
    std::vector<TPoint> P{{0, 3000}};
    for (int X = 0; X <= 4000; X += 250)
      P.push_back({X, 1500 + static_cast<int>(Rng() % 750) - static_cast<int>(Rng() % 600)});
    P.push_back({4000, 3000});
    return P;
  }();
  FillOf(State, 4000, 3000, Hill);
}
BENCHMARK(BM_FillPolygonHill)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// 300 random points on 3000 x 3000: a self-crossing outline, about a hundred edges per row.
void BM_FillPolygonScribble(benchmark::State& State) {
  static const std::vector<TPoint> Scribble = [] {
    std::mt19937 Rng(5);
    std::vector<TPoint> P;
    for (int K = 0; K < 300; ++K)
      P.push_back({static_cast<int>(Rng() % 3000), static_cast<int>(Rng() % 3000)});
    return P;
  }();
  FillOf(State, 3000, 3000, Scribble);
}
BENCHMARK(BM_FillPolygonScribble)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
