#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>

#include "document/Replay.h"
#include "eventfile/EventWriter.h"
#include "layers/Layer.h"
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

// Selecting the other of two layers of noise at 3000 x 3000 reloads the work buffers from it.
void BM_SelectReload3000(benchmark::State& State) {
  constexpr int Side = 3000;
  TLayerMng M(Side, Side);
  M.AddLayer(ModeMultiply);
  TTC Noise;
  Noise.SetSize(Side, Side);
  std::mt19937 Rng(3);
  for (int Y = 0; Y < Side; ++Y)
    for (int X = 0; X < Side; ++X) Noise.PixelRow(Y)[X] = static_cast<std::uint32_t>(Rng());
  for (int K = 0; K < 2; ++K) M.Image(K).LoadFrom(Noise);
  int Next = 0;
  for (auto _ : State) {
    M.Select(Next);
    Next = 1 - Next;
    benchmark::DoNotOptimize(M.WorkImage(M.Current()).TileCount());
  }
}
BENCHMARK(BM_SelectReload3000)->Unit(benchmark::kMicrosecond);

// The undo snapshot of a large polygon fill, off the tile grid, on a 4000 x 3000 layer of
// one colour with a painted tile in every sixth: most destination tiles settle to one value,
// the rest are pieced together from up to four source tiles.
void BM_UndoSnapshotOffGrid4000(benchmark::State& State) {
  TLayer L(ModeAdd);
  L.Image().SetSize(4000, 3000);
  L.Image().FillRect(0, 0, 4000, 3000, 0xFF203040u);
  for (int TY = 0; TY < 47; ++TY)
    for (int TX = 0; TX < 63; ++TX)
      if ((TX + TY) % 6 == 0) L.Image().SetPixel(TX * TileSize + 7, TY * TileSize + 9, 0xFF405060u);
  for (auto _ : State) L.PushUndoRect(-2, 1092, 4004, 1910);
  State.counters["slot_tiles"] = L.UndoImage(L.UndoTop()).TileCount();
}
BENCHMARK(BM_UndoSnapshotOffGrid4000)->Unit(benchmark::kMillisecond);

// One step of a whole-stack record on 6399 x 6399 (the largest canvas) with Layers layers,
// each filled whole (Paint: through a polygon, so that every tile holds pixels of its own),
// composite included, as a replay takes it.
template <class TRecord>
void StackStep(benchmark::State& State, int Layers, bool Paint, TRecord Record) {
  constexpr int Side = 6399;
  const TPoint Square[] = {{0, 0}, {Side, 0}, {Side, Side}, {0, Side}};
  TEventWriter W;
  W.CanvasSetUp(Side, Side);
  for (int L = 0; L < Layers; ++L) {
    const auto I = static_cast<std::uint8_t>(L);
    if (L > 0) W.AddLayer(static_cast<std::uint8_t>(L % 3));
    if (Paint)
      W.FillPolygon(I, 0x102030u * (L + 1), Square);
    else
      W.FillLayer(I, 0x102030u * (L + 1));
  }
  Record(W);
  W.End();
  for (auto _ : State) {
    State.PauseTiming();
    TReplay R;
    if (!R.OpenBytes(W.Bytes())) State.SkipWithError("the recording does not validate");
    for (int K = 0; K < 2 * Layers - 1; ++K) R.StepOnce();
    State.ResumeTiming();
    R.StepOnce();
    State.PauseTiming();
    if (R.State() != TReplayState::Playing) State.SkipWithError("the replay did not take the step");
    State.ResumeTiming();
  }
}

// The record of a whole-stack edit.
auto Edit(TVisibleLayersEdit E) {
  return [E](TEventWriter& W) { W.EditVisibleLayers(E); };
}

void BM_Rotate180All24FilledLayers6399(benchmark::State& State) {
  StackStep(State, 24, false, Edit(TVisibleLayersEdit::Rotate180));
}
BENCHMARK(BM_Rotate180All24FilledLayers6399)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Rotate180All8PaintedLayers6399(benchmark::State& State) {
  StackStep(State, 8, true, Edit(TVisibleLayersEdit::Rotate180));
}
BENCHMARK(BM_Rotate180All8PaintedLayers6399)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FlipAll8PaintedLayers6399(benchmark::State& State) {
  StackStep(State, 8, true, Edit(TVisibleLayersEdit::FlipHorizontal));
}
BENCHMARK(BM_FlipAll8PaintedLayers6399)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_InvertAll8PaintedLayers6399(benchmark::State& State) {
  StackStep(State, 8, true, Edit(TVisibleLayersEdit::Invert));
}
BENCHMARK(BM_InvertAll8PaintedLayers6399)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TurnCanvas24FilledLayers6399(benchmark::State& State) {
  StackStep(State, 24, false, [](TEventWriter& W) { W.RotateCanvas(TCanvasRotation::Clockwise); });
}
BENCHMARK(BM_TurnCanvas24FilledLayers6399)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TurnCanvas8PaintedLayers6399(benchmark::State& State) {
  StackStep(State, 8, true, [](TEventWriter& W) { W.RotateCanvas(TCanvasRotation::Clockwise); });
}
BENCHMARK(BM_TurnCanvas8PaintedLayers6399)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ScaleCanvas8PaintedLayers6399(benchmark::State& State) {
  StackStep(State, 8, true, [](TEventWriter& W) { W.CanvasScale(5000, 6000); });
}
BENCHMARK(BM_ScaleCanvas8PaintedLayers6399)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MergeDown8PaintedLayers6399(benchmark::State& State) {
  StackStep(State, 8, true, [](TEventWriter& W) { W.MergeDown(7); });
}
BENCHMARK(BM_MergeDown8PaintedLayers6399)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
