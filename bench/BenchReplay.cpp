// Headless replays of generated paintings, and the full composite of a deep stack.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "PaintingGenerator.h"
#include "document/Replay.h"

namespace {

void ReplayOf(benchmark::State& State, const TEventWriter& W) {
  std::uint64_t Steps = 0;
  for (auto _ : State) {
    TReplay R;
    if (!R.OpenBytes(W.Bytes())) State.SkipWithError("the generated recording does not validate");
    R.Run();
    Steps += R.Steps();
    if (R.State() != TReplayState::Ended) State.SkipWithError("the replay did not end");
  }
  State.counters["steps/s"] = benchmark::Counter(static_cast<double>(Steps), benchmark::Counter::kIsRate);
  State.counters["steps"] =
      benchmark::Counter(static_cast<double>(Steps), benchmark::Counter::kAvgIterations);
}

// 800 x 600, three layers, about five thousand samples.
void BM_ReplayRealisticPainting(benchmark::State& State) {
  static const TEventWriter W = TPaintingGenerator(800, 600, 3, 1).Make(5000);
  ReplayOf(State, W);
}
BENCHMARK(BM_ReplayRealisticPainting)->Unit(benchmark::kMillisecond);

// 3000 x 3000, ten layers, 200 000 samples.
void BM_ReplayLargePainting(benchmark::State& State) {
  static const TEventWriter W = TPaintingGenerator(3000, 3000, 10, 2).Make(200000);
  ReplayOf(State, W);
}
BENCHMARK(BM_ReplayLargePainting)->Unit(benchmark::kMillisecond)->Iterations(1);

// The benchmark painting (tessera_painting writes the same recording to a file). Args: side,
// samples. The replay must stay linear: twice the samples at most about twice the time, and
// a larger canvas at the same samples not much slower.
void BM_ReplayBenchmarkPainting(benchmark::State& State) {
  const TEventWriter W =
      BenchmarkPainting(static_cast<int>(State.range(0)), static_cast<int>(State.range(1)));
  ReplayOf(State, W);
}
BENCHMARK(BM_ReplayBenchmarkPainting)
    ->ArgNames({"side", "samples"})
    ->Args({3000, 200000})
    ->Args({3000, 400000})
    ->Args({750, 200000})
    ->Args({6000, 200000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// 3000 x 3000, ten layers, 50 000 samples, each stroke on a layer of its own choosing: the
// work buffers are reloaded at nearly every stroke.
void BM_ReplayLayerSwitching(benchmark::State& State) {
  static const TEventWriter W =
      TPaintingGenerator(3000, 3000, 10, 4).StrokesOnAnyLayer().Make(50000);
  ReplayOf(State, W);
}
BENCHMARK(BM_ReplayLayerSwitching)->Unit(benchmark::kMillisecond)->Iterations(1);

// 24 layers of all three modes painted all over at 4096 x 4096, each tile with pixels of its
// own (a plain fill would leave every layer one shared tile).
TPaper& DeepStack() {
  static TPaper P;
  if (P.LayerMng()) return P;
  P.SetUp("NONAME", 4096, 4096);
  TLayerMng& M = *P.LayerMng();
  for (int L = 1; L < 24; ++L) M.AddLayer(static_cast<std::uint8_t>(L % 3));
  std::mt19937 Rng(5);
  TTC Noise;
  Noise.SetSize(4096, 4096);
  for (int Y = 0; Y < 4096; ++Y)
    for (int X = 0; X < 4096; ++X) Noise.PixelRow(Y)[X] = Rng() & 0x3F3F3F;
  for (int L = 0; L < 24; ++L) {
    M.Image(L).LoadFrom(Noise);
    M.SetOpacity(L, static_cast<std::uint8_t>(L % 2 ? 255 : 100 + L));
  }
  return P;
}

void BM_RecompositeAll24Layers(benchmark::State& State) {
  TPaper& P = DeepStack();
  for (auto _ : State) {
    P.RecompositeAll();
    benchmark::DoNotOptimize(P.Canvas().PixelRow(0)[0]);
  }
}
BENCHMARK(BM_RecompositeAll24Layers)->Unit(benchmark::kMillisecond);

// A large rectangle of the same stack, off the tile grid.
void BM_RecompositeRect24Layers(benchmark::State& State) {
  TPaper& P = DeepStack();
  for (auto _ : State) {
    P.RecompositeRect(100, 30, 3000, 2000);
    benchmark::DoNotOptimize(P.Canvas().PixelRow(30)[100]);
  }
}
BENCHMARK(BM_RecompositeRect24Layers)->Unit(benchmark::kMillisecond);

// The rectangles a stroke's samples show: 70 x 66, each 3 pixels on from the last.
void BM_CompositeStrokeRects24Layers(benchmark::State& State) {
  TPaper& P = DeepStack();
  for (auto _ : State) {
    for (int K = 0; K < 256; ++K) P.RecompositeRect(1001 + 3 * K, 1003 + 2 * K, 70, 66);
    benchmark::DoNotOptimize(P.Canvas().PixelRow(1003)[1001]);
  }
}
BENCHMARK(BM_CompositeStrokeRects24Layers)->Unit(benchmark::kMillisecond);

}  // namespace
