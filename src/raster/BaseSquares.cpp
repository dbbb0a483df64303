/*
 * Caches composited squares by tile position, all for the paper and layers last given to Hold.
 */
#include "BaseSquares.h"

#include <algorithm>

#include "Tile.h"

namespace {

constexpr std::size_t MaxSquares = 2048;  // 32 MiB of pixels

bool SameLayer(const TBlendLayer& A, const TBlendLayer& B) {
  return A.Image == B.Image && A.Rule == B.Rule && A.Opacity == B.Opacity;
}

}  // namespace

void TBaseSquares::Clear() { FSquares.clear(); }

void TBaseSquares::Hold(std::uint32_t Paper, std::span<const TBlendLayer> Layers) {
  // Images are compared by address, so changed pixels go unnoticed here and need Clear.
  if (Paper == FPaper && std::ranges::equal(Layers, FLayers, SameLayer)) return;
  Clear();
  FPaper = Paper;
  FLayers.assign(Layers.begin(), Layers.end());
}

const std::uint32_t* TBaseSquares::Find(int TX, int TY) const {
  const auto It = FSquares.find(KeyOf(TX, TY));
  return It == FSquares.end() ? nullptr : It->second.get();
}

std::uint32_t* TBaseSquares::Add(int TX, int TY) {
  // Pointers from earlier Find or Add calls dangle after this.
  if (FSquares.size() >= MaxSquares) Clear();
  auto& Square = FSquares[KeyOf(TX, TY)];
  Square = std::make_unique_for_overwrite<std::uint32_t[]>(TileSize * TileSize);
  return Square.get();
}

std::int64_t TBaseSquares::KeyOf(int TX, int TY) {
  // The unsigned cast keeps a negative TX from spreading its sign into TY's half.
  return static_cast<std::int64_t>(TY) << 32 | static_cast<std::uint32_t>(TX);
}
