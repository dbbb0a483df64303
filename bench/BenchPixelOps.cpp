// The colour transfers of a 4096 x 4096 TTC onto another, next to a memcpy of the same bytes
// in the same run: whole-image calls, 64 x 64 tile calls from separate tiles (as the block
// composites make them), and one tile in cache. items_per_second is pixels per second.
// For medians: --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "KernelPathArg.h"
#include "raster/TrueCnvs.h"

namespace {

constexpr int Side = 4096;
constexpr int Tile = 64;
// Tile must divide Side exactly, or the tiles would leave a strip uncovered at the right and
// bottom. 4096 / 64 gives 64 a side, 4096 tiles in all.
constexpr int TilesPerSide = Side / Tile;

// The values travel as benchmark arguments and index Names in Label, so the order of the two lists
// must agree.
enum TOp : int { Multiply, Add, Copy };

// Advances the caller's generator, so images filled one after the other get different noise.
void RandomFill(TTC& B, std::mt19937& Rng) {
  for (int Y = 0; Y < B.Height(); ++Y) {
    for (int X = 0; X < B.Width(); ++X) B.PixelRow(Y)[X] = static_cast<std::uint32_t>(Rng());
  }
}

struct TImages {
  TTC Src, Dst;
  std::vector<std::unique_ptr<TTC>> Tiles;  // Src cut into 64 x 64 tiles, row by row
  TImages() {
    std::mt19937 Rng(7);
    Src.SetSize(Side, Side);
    Dst.SetSize(Side, Side);
    RandomFill(Src, Rng);
    RandomFill(Dst, Rng);
    for (int I = 0; I < TilesPerSide * TilesPerSide; ++I) {
      auto T = std::make_unique<TTC>();
      T->SetSize(Tile, Tile);
      // % and / bind as tightly as * and group from the left: tile 65 is cut from X = 65 % 64 * 64
      // = 64 and Y = 65 / 64 * 64 = 64.
      Src.CopyRectTo(*T, I % TilesPerSide * Tile, I / TilesPerSide * Tile, Tile, Tile, 0, 0);
      Tiles.push_back(std::move(T));
    }
  }
};

// Built on first use and shared by the benchmarks that call it. Dst is never reset, so each starts
// from whatever the last one left there.
TImages& Images() {
  static TImages I;
  return I;
}

void Transfer(TOp O, const TTC& Src, TTC& Dst, int SX, int SY, int W, int H, int DX, int DY,
              std::uint8_t Alpha) {
  switch (O) {
    case Multiply: Src.MultiplyRectTo(Dst, SX, SY, W, H, DX, DY, Alpha); break;
    case Add: Src.AddRectTo(Dst, SX, SY, W, H, DX, DY, Alpha); break;
    // Copy takes no opacity; Alpha goes unread.
    case Copy: Src.CopyRectTo(Dst, SX, SY, W, H, DX, DY); break;
  }
}

TKernelPath PathArg(const benchmark::State& State) { return KernelPathArgs[State.range(2)].Path; }

// Needs all three arguments and counts a whole 4096 x 4096 image per iteration, so it fits only
// benchmarks that cover one.
void Label(benchmark::State& State, const char* Shape) {
  static const char* const Names[] = {"multiply", "add", "copy"};
  State.SetItemsProcessed(State.iterations() * Side * Side);
  State.SetLabel(std::string(Names[State.range(0)]) + " " + Shape + " " +
                 KernelPathArgs[State.range(2)].Name);
}

// Args: operation, opacity, path.
void BM_Whole4096(benchmark::State& State) {
  const TKernelPathScope Path(PathArg(State));
  const auto O = static_cast<TOp>(State.range(0));
  const auto Alpha = static_cast<std::uint8_t>(State.range(1));
  TImages& I = Images();
  for (auto _ : State) {
    Transfer(O, I.Src, I.Dst, 0, 0, Side, Side, 0, 0, Alpha);
    benchmark::ClobberMemory();
  }
  Label(State, "whole");
}

void BM_Tiles4096(benchmark::State& State) {
  const TKernelPathScope Path(PathArg(State));
  const auto O = static_cast<TOp>(State.range(0));
  const auto Alpha = static_cast<std::uint8_t>(State.range(1));
  TImages& I = Images();
  for (auto _ : State) {
    for (int K = 0; K < TilesPerSide * TilesPerSide; ++K) {
      // The source is a whole tile from its own origin; only the destination moves. K = 130 lands
      // at X = 130 % 64 * 64 = 128 and Y = 130 / 64 * 64 = 128. One round covers as many pixels as
      // BM_Whole4096, so the rates compare directly.
      Transfer(O, *I.Tiles[static_cast<std::size_t>(K)], I.Dst, 0, 0, Tile, Tile,
               K % TilesPerSide * Tile, K / TilesPerSide * Tile, Alpha);
    }
    benchmark::ClobberMemory();
  }
  Label(State, "64x64 tiles");
}

void TransferArgs(benchmark::internal::Benchmark* B) {
  B->ArgNames({"op", "alpha", "path"})->Unit(benchmark::kMillisecond);
  // Copy is run once, with path index 0; the 255 only fills the opacity's place.
  B->Args({Copy, 255, 0});
  for (int O : {Multiply, Add}) {
    for (int Alpha : {255, 128}) {
      for (std::int64_t Path = 0; Path < KernelPathArgCount; ++Path) B->Args({O, Alpha, Path});
    }
  }
}
BENCHMARK(BM_Whole4096)->Apply(TransferArgs);
BENCHMARK(BM_Tiles4096)->Apply(TransferArgs);

// One image's bytes in one memcpy.
void BM_Memcpy4096(benchmark::State& State) {
  TImages& I = Images();
  for (auto _ : State) {
    // One memcpy over all rows relies on them lying in one unbroken run from Bits(). The size is
    // computed as std::size_t: 67,108,864 bytes.
    std::memcpy(I.Dst.Bits(), I.Src.Bits(), std::size_t{Side} * Side * 4);
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * Side * Side);
}
BENCHMARK(BM_Memcpy4096)->Unit(benchmark::kMillisecond);

// One 64 x 64 tile onto another, both in cache: the arithmetic alone. Args as above.
void BM_TileInCache(benchmark::State& State) {
  const TKernelPathScope Path(PathArg(State));
  const auto O = static_cast<TOp>(State.range(0));
  const auto Alpha = static_cast<std::uint8_t>(State.range(1));
  std::mt19937 Rng(7);
  // Tiles of its own, not those of Images(): at 4 bytes a pixel each holds 16 KiB, 32 KiB for the
  // pair.
  TTC Src, Dst;
  Src.SetSize(Tile, Tile);
  Dst.SetSize(Tile, Tile);
  RandomFill(Src, Rng);
  RandomFill(Dst, Rng);
  for (auto _ : State) {
    Transfer(O, Src, Dst, 0, 0, Tile, Tile, 0, 0, Alpha);
    benchmark::ClobberMemory();
  }
  // Counted here because Label would credit each iteration with 4096 x 4096 pixels instead of
  // 4096.
  State.SetItemsProcessed(State.iterations() * Tile * Tile);
}
BENCHMARK(BM_TileInCache)->Apply([](benchmark::internal::Benchmark* B) {
  TransferArgs(B);
  // Must come after TransferArgs, which sets milliseconds; the later call wins.
  B->Unit(benchmark::kNanosecond);
});

}  // namespace
