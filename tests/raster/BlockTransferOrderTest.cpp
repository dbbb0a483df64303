#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "BitmapTestSupport.h"
#include "raster/BaseSquares.h"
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

// A W x H block of noise with about a third of its tiles absent.
void RandomTiles(TBlockImage& B, int W, int H, std::mt19937& Rng) {
  B.SetSize(W, H);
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

void RandomBlock(TBlockImage& B, std::mt19937& Rng) {
  const int W = RandomSide(Rng);
  RandomTiles(B, W, RandomSide(Rng), Rng);
}

// Want and Got as copies of Start, to composite into.
void CopyStart(const TTC& Start, TTC& Want, TTC& Got) {
  for (TTC* T : {&Want, &Got}) {
    T->SetSize(Start.Width(), Start.Height());
    Start.CopyTo(*T, 0, 0);
  }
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
        for (TKernelPath Path : {TKernelPath::Reference, TKernelPath::Fast}) {
          if (M == TMode::Copy && Alpha != 255) continue;  // a copy has no opacity
          const TKernelPathScope Scope(Path);
          TTC Want, Got;
          CopyStart(Start, Want, Got);
          PieceByPiece(B, M, Want, C, static_cast<std::uint8_t>(Alpha));
          BlockTransfer(B, M, Got, C, static_cast<std::uint8_t>(Alpha));
          ASSERT_TRUE(SameBitmap(Got, Want))
              << "round " << Round << ", " << NameOf(M) << " at opacity " << Alpha << " on the "
              << (Path == TKernelPath::Fast ? "fast" : "reference") << " path: block " << B.Width()
              << " x " << B.Height() << " with " << B.TileCount() << " tiles, rectangle (" << C.SX
              << ", " << C.SY << ", " << C.W << ", " << C.H << ") to (" << C.DX << ", " << C.DY
              << ") of a " << Start.Width() << " x " << Start.Height() << " bitmap";
        }
  }
}

// The neutral colour of Rule under a top byte of any value.
std::uint32_t NeutralPixel(TBlendRule Rule, std::mt19937& Rng) {
  return NeutralColourOf(Rule) | static_cast<std::uint32_t>(Rng()) << 24;
}

// A rectangle of Image in its rule's neutral colour, from a few pixels to a few tiles: rows
// of tiles that leave the composite alone in part, in whole, or all the tile's rows.
void PaintNeutral(TBlockImage& Image, TBlendRule Rule, std::mt19937& Rng) {
  const int X = Between(Rng, -10, Image.Width()), Y = Between(Rng, -10, Image.Height());
  Image.FillRect(X, Y, Between(Rng, 1, 140), Between(Rng, 1, 140), NeutralPixel(Rule, Rng));
}

// Layers of every blend rule at opacities from 0 to 255 over W x H images of noise, tiles of
// one colour, absent tiles and patches of the rule's neutral colour; now and then a layer is
// marked as being drawn.
std::vector<TBlendLayer> RandomStack(std::vector<TBlockImage>& Images, int W, int H,
                                     std::mt19937& Rng) {
  const TBlendRule Rules[] = {TBlendRule::Multiply, TBlendRule::Add, TBlendRule::Subtract,
                              TBlendRule::None};
  const int Opacities[] = {0, 1, 128, 254, 255};
  std::vector<TBlendLayer> Layers;
  for (TBlockImage& Image : Images) {
    const TBlendRule Rule = Rules[Between(Rng, 0, 3)];
    RandomTiles(Image, W, H, Rng);
    for (int K = Between(Rng, 0, 3); K > 0; --K)  // whole tiles of one colour, shared
      Image.FillRect(TileSize * Between(Rng, 0, W / TileSize),
                     TileSize * Between(Rng, 0, H / TileSize), TileSize, TileSize,
                     Between(Rng, 0, 2) ? static_cast<std::uint32_t>(Rng())
                                        : NeutralPixel(Rule, Rng));
    for (int K = Between(Rng, 0, 12); K > 0; --K) PaintNeutral(Image, Rule, Rng);
    const int Opacity = Between(Rng, 0, 1) ? Opacities[Between(Rng, 0, 4)] : Between(Rng, 0, 255);
    Layers.push_back({&Image, Rule, static_cast<std::uint8_t>(Opacity), Between(Rng, 0, 4) == 0});
  }
  return Layers;
}

// A composite by squares gives the pixels of the plain order, each layer over the whole
// rectangle in turn, on stacks of every blend rule at opacities from 0 to 255 whose layers
// hold noise, tiles of one colour, absent tiles and patches of their neutral colour, into
// bitmaps of the layers' size or another, over a paper or what the bitmap held; again after
// a layer is written.
TEST(BlockTransferOrder, CompositeBySquaresGivesThePlainOrdersPixelsOnEveryKernelPath) {
  std::mt19937 Rng(2718);
  for (int Round = 0; Round < 120; ++Round) {
    const int W = RandomSide(Rng), H = RandomSide(Rng);
    std::vector<TBlockImage> Images(static_cast<std::size_t>(Between(Rng, 1, 6)));
    const std::vector<TBlendLayer> Layers = RandomStack(Images, W, H, Rng);
    TTC Start;
    if (Between(Rng, 0, 2) == 0)
      Start.SetSize(Between(Rng, 1, 320), Between(Rng, 1, 320));
    else
      Start.SetSize(W, H);
    FillRandom(Start, Rng);
    const int X = Between(Rng, -80, W + 20), Y = Between(Rng, -80, H + 20);
    const int RW = Between(Rng, 0, 1) ? W - X : Between(Rng, 0, 400);
    const int RH = Between(Rng, 0, 1) ? H - Y : Between(Rng, 0, 400);
    const std::optional<std::uint32_t> Paper =
        Between(Rng, 0, 1) ? std::optional(static_cast<std::uint32_t>(Rng())) : std::nullopt;
    // The second time after a write to one layer, which its tiles' spans must follow.
    for (int Time = 0; Time < 2; ++Time) {
      if (Time == 1) {
        const auto L =
            static_cast<std::size_t>(Between(Rng, 0, static_cast<int>(Layers.size()) - 1));
        const int PX = Between(Rng, -10, W), PY = Between(Rng, -10, H);
        Images[L].FillRect(PX, PY, Between(Rng, 1, 100), Between(Rng, 1, 100),
                           static_cast<std::uint32_t>(Rng()));
      }
      for (TKernelPath Path : {TKernelPath::Reference, TKernelPath::Fast, TKernelPath::Wide}) {
        const TKernelPathScope Scope(Path);
        TTC Want, Got;
        CopyStart(Start, Want, Got);
        CompositeLayersTo(Want, X, Y, RW, RH, Paper, Layers, TCompositeOrder::ByLayers);
        CompositeLayersTo(Got, X, Y, RW, RH, Paper, Layers, TCompositeOrder::BySquares);
        ASSERT_TRUE(SameBitmap(Got, Want))
            << "round " << Round << (Time ? " after a write" : "") << " on kernel path "
            << static_cast<int>(Path) << ": " << Layers.size() << " layers of " << W << " x "
            << H << ", rectangle (" << X << ", " << Y << ", " << RW << ", " << RH << ") of a "
            << Start.Width() << " x " << Start.Height() << " bitmap"
            << (Paper ? " over a paper" : "");
      }
    }
  }
}

// Squares started from kept composites of the paper and the lowest layers give the plain
// order's pixels, for rectangles that meet squares made for earlier ones, on every kernel
// path; a kept square of another paper or of layers since changed is never used.
TEST(BlockTransferOrder, CompositeOverBaseGivesThePlainOrdersPixelsOnEveryKernelPath) {
  std::mt19937 Rng(1618);
  for (int Round = 0; Round < 60; ++Round) {
    const int W = RandomSide(Rng), H = RandomSide(Rng);
    std::vector<TBlockImage> Images(static_cast<std::size_t>(Between(Rng, 1, 6)));
    std::vector<TBlendLayer> Layers = RandomStack(Images, W, H, Rng);
    TTC Start;
    Start.SetSize(W, H);
    FillRandom(Start, Rng);
    std::uint32_t Paper = static_cast<std::uint32_t>(Rng());
    TBaseSquares Base;
    for (int Rect = 0; Rect < 8; ++Rect) {
      const auto BaseCount =
          static_cast<std::size_t>(Between(Rng, 0, static_cast<int>(Layers.size())));
      if (Between(Rng, 0, 3) == 0) Paper = static_cast<std::uint32_t>(Rng());
      if (Between(Rng, 0, 3) == 0) Layers[0].Opacity = static_cast<std::uint8_t>(Rng());
      const int X = Between(Rng, -40, W), Y = Between(Rng, -40, H);
      const int RW = Between(Rng, 0, 150), RH = Between(Rng, 0, 150);
      for (TKernelPath Path : {TKernelPath::Reference, TKernelPath::Fast, TKernelPath::Wide}) {
        const TKernelPathScope Scope(Path);
        TTC Want, Got;
      CopyStart(Start, Want, Got);
        CompositeLayersTo(Want, X, Y, RW, RH, Paper, Layers, TCompositeOrder::ByLayers);
        CompositeOverBase(Got, X, Y, RW, RH, Paper, Layers, BaseCount, Base);
        ASSERT_TRUE(SameBitmap(Got, Want))
            << "round " << Round << ", rectangle " << Rect << " on kernel path "
            << static_cast<int>(Path) << ": " << BaseCount << " of " << Layers.size()
            << " layers of " << W << " x " << H << " kept, rectangle (" << X << ", " << Y
            << ", " << RW << ", " << RH << ")";
      }
    }
  }
}

}  // namespace
