// Composites and copies of a whole 4096 x 4096 layer block onto a bitmap of the same size,
// next to a memcpy of the same number of bytes (the image's 64 MiB). The composites' arguments
// are the opacity and the kernel path (see KernelPathArg.h); an empty copy fills the bitmap
// with the default colour.
// For medians: --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "KernelPathArg.h"
#include "raster/Block.h"

namespace {

constexpr int Side = 4096;
// Widened to 64 bits before multiplying, so the totals built from it are 64-bit too. 4096 * 4096
// is 16,777,216 pixels, and at 4 bytes each Bytes comes to 67,108,864.
constexpr std::int64_t Pixels = std::int64_t{Side} * Side;
constexpr std::size_t Bytes = static_cast<std::size_t>(Pixels) * 4;

// A fully tiled block of noise, built once.
const TBlockImage& FullBlock() {
  // Built on the first call and kept until exit. The callers pass the result as an argument, so
  // the building is over before any timed loop starts.
  static const std::unique_ptr<TBlockImage> B = [] {
    auto Block = std::make_unique<TBlockImage>();
    Block->SetSize(Side, Side);
    // A fixed seed gives the same noise in every run, so results can be compared between runs.
    std::mt19937 Rng(7);
    TTC Src;
    Src.SetSize(Side, Side);
    for (int Y = 0; Y < Side; ++Y)
      for (int X = 0; X < Side; ++X) Src.PixelRow(Y)[X] = Rng();
    Block->LoadFrom(Src);
    return Block;
  }();
  return *B;
}

const TBlockImage& EmptyBlock() {
  // Sized but never loaded, unlike the block above.
  static const std::unique_ptr<TBlockImage> B = [] {
    auto Block = std::make_unique<TBlockImage>();
    Block->SetSize(Side, Side);
    return Block;
  }();
  return *B;
}

// Op(Dst) onto a mid-grey bitmap of the block's size, timed.
template <class F>
void TimeOnto(benchmark::State& State, const TBlockImage& B, F Op) {
  TTC Dst;
  Dst.SetSize(Side, Side);
  // Filled once, outside the loop: this writes the whole bitmap before timing starts. From the
  // second iteration on, a composite works on the result of the one before, not on grey.
  Dst.Fill(0xFF808080);
  for (auto _ : State) {
    Op(Dst);
    // With the pointer escaped and memory clobbered, the compiler must treat the pixels as read
    // and cannot drop the writes.
    benchmark::DoNotOptimize(Dst.Bits());
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * Pixels);
  State.SetBytesProcessed(State.iterations() * static_cast<std::int64_t>(Bytes));
  State.counters["tiles"] = B.TileCount();
}

using TComposite = void (TBlock::*)(TTC&, int, int, int, int, int, int, std::uint8_t) const;

void Composite(benchmark::State& State, const TBlockImage& B, TComposite Op) {
  const auto Alpha = static_cast<std::uint8_t>(State.range(0));
  // range(1) is an index into KernelPathArgs, not a path value. The scope needs its name: an
  // unnamed temporary would be destroyed at the end of this line, before TimeOnto runs.
  const TKernelPathScope Path(KernelPathArgs[State.range(1)].Path);
  TimeOnto(State, B, [&](TTC& Dst) { (B.*Op)(Dst, 0, 0, Side, Side, 0, 0, Alpha); });
}

// Reads no arguments, so its benchmarks are registered without OpacitiesAndPaths.
void CopyAll(benchmark::State& State, const TBlockImage& B) {
  TimeOnto(State, B, [&](TTC& Dst) { B.CopyRectTo(Dst, 0, 0, Side, Side, 0, 0); });
}

void BM_MemcpyLayer4096(benchmark::State& State) {
  // Filling both vectors writes their memory before the loop, so the first memcpy does not pay for
  // fresh pages.
  std::vector<std::uint8_t> Src(Bytes, 1), Dst(Bytes, 0);
  for (auto _ : State) {
    std::memcpy(Dst.data(), Src.data(), Bytes);
    benchmark::DoNotOptimize(Dst.data());
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * Pixels);
  State.SetBytesProcessed(State.iterations() * static_cast<std::int64_t>(Bytes));
}

void BM_BlockMultiplyRectTo(benchmark::State& State) {
  Composite(State, FullBlock(), &TBlock::MultiplyRectTo);
}
void BM_BlockAddRectTo(benchmark::State& State) {
  Composite(State, FullBlock(), &TBlock::AddRectTo);
}
void BM_BlockCopyRectTo(benchmark::State& State) { CopyAll(State, FullBlock()); }
void BM_EmptyBlockMultiplyRectTo(benchmark::State& State) {
  Composite(State, EmptyBlock(), &TBlock::MultiplyRectTo);
}
void BM_EmptyBlockAddRectTo(benchmark::State& State) {
  Composite(State, EmptyBlock(), &TBlock::AddRectTo);
}
void BM_EmptyBlockCopyRectTo(benchmark::State& State) { CopyAll(State, EmptyBlock()); }

// The order here must match Composite, which reads the opacity from range(0) and the path from
// range(1). Each path is run at full opacity and at about half (128 / 255 is 0.502).
void OpacitiesAndPaths(benchmark::internal::Benchmark* B) {
  B->ArgNames({"alpha", "path"});
  for (std::int64_t Path = 0; Path < KernelPathArgCount; ++Path)
    for (int Alpha : {255, 128}) B->Args({Alpha, Path});
}

BENCHMARK(BM_MemcpyLayer4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockMultiplyRectTo)->Apply(OpacitiesAndPaths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockAddRectTo)->Apply(OpacitiesAndPaths)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockCopyRectTo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyBlockMultiplyRectTo)->Apply(OpacitiesAndPaths)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyBlockAddRectTo)->Apply(OpacitiesAndPaths)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyBlockCopyRectTo)->Unit(benchmark::kMillisecond);

}  // namespace
