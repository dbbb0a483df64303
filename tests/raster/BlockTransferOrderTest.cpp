#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "BitmapTestSupport.h"
#include "raster/Block.h"
#include "raster/PixelKernels.h"
#include "support/PixelCompare.h"

// The block transfers into a bitmap walk a whole tile row at a time, destination row by
// destination row. They must give exactly the pixels of the plain rule: every piece on its
// own, in piece order, through the bitmap transfers with their own clipping.

namespace {

enum class TMode { Copy, Multiply, Add, Subtract };

const char* NameOf(TMode M) {
  switch (M) {
    case TMode::Copy: return "copy";
    case TMode::Multiply: return "multiply";
    case TMode::Add: return "add";
    case TMode::Subtract: return "subtract";
  }
  return "";
}

struct TCase {
  int SX, SY, W, H, DX, DY;
};

void BlockTransfer(const TBlock& B, TMode M, TTC& Dst, const TCase& C, std::uint8_t Alpha) {
  switch (M) {
    case TMode::Copy: B.CopyRectTo(Dst, C.SX, C.SY, C.W, C.H, C.DX, C.DY); break;
    case TMode::Multiply: B.MultiplyRectTo(Dst, C.SX, C.SY, C.W, C.H, C.DX, C.DY, Alpha); break;
    case TMode::Add: B.AddRectTo(Dst, C.SX, C.SY, C.W, C.H, C.DX, C.DY, Alpha); break;
    case TMode::Subtract: B.SubtractRectTo(Dst, C.SX, C.SY, C.W, C.H, C.DX, C.DY, Alpha); break;
  }
}

// The rule itself: pieces out of range do nothing; an absent tile's piece is filled with the
// default colour by a copy and changes nothing otherwise.
void PieceByPiece(const TBlock& B, TMode M, TTC& Dst, const TCase& C, std::uint8_t Alpha) {
  for (int K = 0; K < TBlock::RectTileCount(C.SX, C.SY, C.W, C.H); ++K) {
    const TTilePiece P = TBlock::RectPiece(K, C.SX, C.SY, C.W, C.H);
    if (!B.TileInRange(P.TileX, P.TileY)) continue;
    const TTC* T = B.GetColourTile(P.TileX, P.TileY);
    const int X = C.DX + P.OffsetX, Y = C.DY + P.OffsetY;
    if (!T) {
      if (M == TMode::Copy) Dst.FillRect(X, Y, P.LocalW, P.LocalH, B.DefaultColour());
      continue;
    }
    switch (M) {
      case TMode::Copy: T->CopyRectTo(Dst, P.LocalX, P.LocalY, P.LocalW, P.LocalH, X, Y); break;
      case TMode::Multiply:
        T->MultiplyRectTo(Dst, P.LocalX, P.LocalY, P.LocalW, P.LocalH, X, Y, Alpha);
        break;
      case TMode::Add: T->AddRectTo(Dst, P.LocalX, P.LocalY, P.LocalW, P.LocalH, X, Y, Alpha); break;
      case TMode::Subtract:
        T->SubtractRectTo(Dst, P.LocalX, P.LocalY, P.LocalW, P.LocalH, X, Y, Alpha);
        break;
    }
  }
}

int Between(std::mt19937& Rng, int Lo, int Hi) {
  return std::uniform_int_distribution<int>(Lo, Hi)(Rng);
}

// A block of noise, often of a size that is a multiple of 64 (an extra in-range tile column
// and row), with about a third of its tiles absent.
void RandomBlock(TBlockImage& B, std::mt19937& Rng) {
  auto Side = [&] {
    return Between(Rng, 0, 2) == 0 ? TileSize * Between(Rng, 1, 4) : Between(Rng, 1, 300);
  };
  B.SetSize(Side(), Side());
  B.SetDefaultColour(static_cast<std::uint32_t>(Rng()));
  const int Cols = B.Width() / TileSize + 1, Rows = B.Height() / TileSize + 1;
  TTC Noise;
  Noise.SetSize(Cols * TileSize, Rows * TileSize);
  FillRandom(Noise, Rng);
  B.LoadFrom(Noise);
  for (int TY = 0; TY < Rows; ++TY)
    for (int TX = 0; TX < Cols; ++TX)
      if (Between(Rng, 0, 2) == 0)
        B.FillRect(TileSize * TX, TileSize * TY, TileSize, TileSize, B.DefaultColour());
  B.ReleaseUniformTiles();
}

TEST(BlockTransferOrder, RowWalkGivesThePiecesResultOnBothKernelPaths) {
  std::mt19937 Rng(31337);
  for (int Round = 0; Round < 150; ++Round) {
    TBlockImage B;
    RandomBlock(B, Rng);
    TTC Start;
    Start.SetSize(Between(Rng, 1, 200), Between(Rng, 1, 200));
    FillRandom(Start, Rng);
    // Rectangles from above and left of the block to past its end, landing partly outside
    // the destination at negative and positive positions.
    const TCase C{Between(Rng, -80, B.Width() + 20),  Between(Rng, -80, B.Height() + 20),
                  Between(Rng, 0, 320),               Between(Rng, 0, 320),
                  Between(Rng, -120, Start.Width()), Between(Rng, -120, Start.Height())};
    for (TMode M : {TMode::Copy, TMode::Multiply, TMode::Add, TMode::Subtract})
      for (int Alpha : {0, 128, 255})
        for (KernelPath Path : {KernelPath::Reference, KernelPath::Fast}) {
          if (M == TMode::Copy && Alpha != 255) continue;  // a copy has no opacity
          const TKernelPathScope Scope(Path);
          TTC Want, Got;
          for (TTC* T : {&Want, &Got}) {
            T->SetSize(Start.Width(), Start.Height());
            Start.CopyTo(*T, 0, 0);
          }
          PieceByPiece(B, M, Want, C, static_cast<std::uint8_t>(Alpha));
          BlockTransfer(B, M, Got, C, static_cast<std::uint8_t>(Alpha));
          ASSERT_TRUE(SameBitmap(Got, Want))
              << "round " << Round << ", " << NameOf(M) << " at opacity " << Alpha << " on the "
              << (Path == KernelPath::Fast ? "fast" : "reference") << " path: block "
              << B.Width() << " x " << B.Height() << " with " << B.TileCount()
              << " tiles, rectangle (" << C.SX << ", " << C.SY << ", " << C.W << ", " << C.H
              << ") to (" << C.DX << ", " << C.DY << ") of a " << Start.Width() << " x "
              << Start.Height() << " bitmap";
        }
  }
}

}  // namespace
