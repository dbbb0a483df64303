#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "layers/LayerMng.h"

namespace {

constexpr int Size = 2048;
constexpr int Layers = 8;

// Eight visible multiply layers, each painted over the whole canvas in its own colour.
std::unique_ptr<TLayerMng> PaintedStack() {
  auto M = std::make_unique<TLayerMng>(Size, Size);
  for (int K = 1; K < Layers; ++K) M->AddLayer(ModeMultiply);
  for (int K = 0; K < Layers; ++K) {
    M->SetOpacity(K, static_cast<std::uint8_t>(128 + 16 * K));
    M->FillRect(K, 0, 0, Size, Size, 0x00F0E0D0u - static_cast<std::uint32_t>(K) * 0x00080808u);
  }
  return M;
}

void BM_MergeVisible8Layers2048(benchmark::State& State) {
  InitTables();
  for (auto _ : State) {
    State.PauseTiming();
    std::unique_ptr<TLayerMng> M = PaintedStack();
    State.ResumeTiming();
    benchmark::DoNotOptimize(M->MergeVisible());
    State.PauseTiming();
    M.reset();
    State.ResumeTiming();
  }
}
BENCHMARK(BM_MergeVisible8Layers2048)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
