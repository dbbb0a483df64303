// A fill through a mask and a copy off the tile grid give whole tiles of one value without
// touching a pixel where the tiles they read hold one value each. They must leave exactly
// the pixels of the plain rule, pixel by pixel, and the tiles it leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "BitmapTestSupport.h"
#include "PixelByPixelCopy.h"
#include "raster/Block.h"
#include "raster/Parallel.h"
#include "raster/PixelKernels.h"
#include "support/PixelCompare.h"

namespace {

// The in-range pixels along a side of Size: those of its last tile included.
int TileArea(int Size) { return (Size / TileSize + 1) * TileSize; }

// Every in-range tile of B one of: absent, filled whole with one value (known to hold it),
// filled with one value in two halves (holding it unknown), or noise. The values come from
// Values, so that equal tiles and the default colour turn up often.
template <class TValueFn>
void MixedTiles(TBlock& B, TPixelKind Kind, std::mt19937& Rng, TValueFn Values) {
  const auto Fill = [&](int X, int Y, int W, int H, std::uint32_t V) {
    if (Kind == TPixelKind::Colour)
      B.FillRect(X, Y, W, H, V);
    else
      B.FillChannelRect(X, Y, W, H, static_cast<std::uint8_t>(V));
  };
  for (int TY = 0; TY <= B.Height() / TileSize; ++TY)
    for (int TX = 0; TX <= B.Width() / TileSize; ++TX) {
      const int X = TileSize * TX, Y = TileSize * TY;
      switch (Between(Rng, 0, 3)) {
        case 0: break;
        case 1: Fill(X, Y, TileSize, TileSize, Values()); break;
        case 2: {
          const std::uint32_t V = Values();
          Fill(X, Y, TileSize, TileSize / 2, V);
          Fill(X, Y + TileSize / 2, TileSize, TileSize / 2, V);
          break;
        }
        default:
          for (int J = 0; J < TileSize; ++J)
            for (int I = 0; I < TileSize; ++I) Fill(X + I, Y + J, 1, 1, Values());
      }
    }
}

void MixedColourBlockOfSize(TBlockImage& B, int W, int H, std::mt19937& Rng) {
  const std::uint32_t Palette[] = {0x00FFFFFF, 0xFF102030, 0x00102030, 0xFFFFFFFF,
                                   static_cast<std::uint32_t>(Rng())};
  B.SetSize(W, H);
  B.SetDefaultColour(Palette[Between(Rng, 0, 2)]);
  MixedTiles(B, TPixelKind::Colour, Rng, [&] {
    return Between(Rng, 0, 3) ? Palette[Between(Rng, 0, 4)] : static_cast<std::uint32_t>(Rng());
  });
}

void MixedColourBlock(TBlockImage& B, std::mt19937& Rng) {
  const int W = RandomSide(Rng);
  MixedColourBlockOfSize(B, W, RandomSide(Rng), Rng);
}

void MixedMask(TBlockChannel& M, std::mt19937& Rng) {
  const std::uint32_t Values[] = {0, 255, 128, 1};
  const int W = RandomSide(Rng);
  M.SetSize(W, RandomSide(Rng));
  MixedTiles(M, TPixelKind::Channel, Rng, [&] {
    return Between(Rng, 0, 2) ? Values[Between(Rng, 0, 3)] : Rng() & 0xFF;
  });
}

struct TRect {
  int X, Y, W, H;
};

// The whole canvas of B half the time, else a rectangle from above and left of it to past it.
TRect RandomRect(const TBlock& B, std::mt19937& Rng) {
  if (Between(Rng, 0, 1)) return {0, 0, B.Width(), B.Height()};
  const int X = Between(Rng, -80, B.Width()), Y = Between(Rng, -80, B.Height());
  return {X, Y, Between(Rng, 0, 400), Between(Rng, 0, 400)};
}

// The rule of PaintColourThroughMask: each pixel of the rectangle whose mask tile exists is
// painted by the reference kernel, and its tile exists afterwards.
void PaintPixelByPixel(TBlock& B, const TBlock& Mask, int X, int Y, int W, int H, std::uint32_t C) {
  for (int PY = std::max(Y, 0); PY < Y + H && PY < TileArea(B.Height()); ++PY)
    for (int PX = std::max(X, 0); PX < X + W && PX < TileArea(B.Width()); ++PX) {
      const int TX = TBlock::TileIndex(PX), TY = TBlock::TileIndex(PY);
      if (!Mask.GetTile(TX, TY)) continue;
      std::uint32_t Pixel = B.GetPixel(PX, PY);
      const std::uint8_t M = Mask.GetChannelPixel(PX, PY);
      RowKernels(TKernelPath::Reference).PaintThroughMask(&Pixel, &M, 1, C);
      B.EnsureTile(TX, TY);
      B.SetPixel(PX, PY, Pixel);
    }
}

TEST(OneValueTiles, PaintingThroughAMaskGivesThePixelRulesPixelsAndTiles) {
  std::mt19937 Rng(4242);
  for (int Round = 0; Round < 300; ++Round) {
    TBlockImage B, Want;
    TBlockChannel Mask;
    MixedColourBlock(B, Rng);
    MixedMask(Mask, Rng);
    CopyPixelByPixel(B, Want);
    const auto [X, Y, W, H] = RandomRect(B, Rng);
    const auto C = static_cast<std::uint32_t>(Rng());
    PaintPixelByPixel(Want, Mask, X, Y, W, H, C);
    for (TKernelPath Path : {TKernelPath::Reference, TKernelPath::Fast}) {
      const TKernelPathScope Scope(Path);
      TBlockImage Got;
      Got.SetSize(B.Width(), B.Height());
      B.CloneTo(Got);
      Got.PaintColourThroughMask(Mask, X, Y, W, H, C);
      ASSERT_TRUE(SameBlock(Got, Want))
          << "round " << Round << ": block " << B.Width() << " x " << B.Height() << ", mask "
          << Mask.Width() << " x " << Mask.Height() << ", rectangle (" << X << ", " << Y << ", "
          << W << ", " << H << ")";
    }
  }
}

// A copy off the tile grid against the pixel rule, and its tiles against the same copy from
// a twin of the source whose tiles hold the same pixels without knowing it.
TEST(OneValueTiles, CopiesOffTheTileGridGiveThePixelRulesPixelsAndTheWalksTiles) {
  std::mt19937 Rng(1729);
  for (int Round = 0; Round < 300; ++Round) {
    TBlockImage Src, Dst, Twin, TwinDst;
    MixedColourBlock(Src, Rng);
    MixedColourBlock(Dst, Rng);
    CopyPixelByPixel(Src, Twin);
    CopyPixelByPixel(Dst, TwinDst);
    const auto [SX, SY, W, H] = RandomRect(Src, Rng);
    const int DX = Between(Rng, -100, Dst.Width()), DY = Between(Rng, -100, Dst.Height());
    TBlockImage Before;
    CopyPixelByPixel(Dst, Before);
    Src.CopyRectToBlock(Dst, SX, SY, W, H, DX, DY);
    Twin.CopyRectToBlock(TwinDst, SX, SY, W, H, DX, DY);
    const auto Rule = [&](int X, int Y) {
      const long long PX = X - DX + SX, PY = Y - DY + SY;
      const bool Copied = PX >= std::max(SX, 0) && PX < SX + W && PX < TileArea(Src.Width()) &&
                          PY >= std::max(SY, 0) && PY < SY + H && PY < TileArea(Src.Height());
      return Copied ? Src.GetPixel(static_cast<int>(PX), static_cast<int>(PY))
                    : Before.GetPixel(X, Y);
    };
    const std::string Trace = "round " + std::to_string(Round) + ": (" + std::to_string(SX) +
                              ", " + std::to_string(SY) + ", " + std::to_string(W) + ", " +
                              std::to_string(H) + ") to (" + std::to_string(DX) + ", " +
                              std::to_string(DY) + ")";
    ASSERT_TRUE(PixelsAre(Dst, 0, 0, TileArea(Dst.Width()), TileArea(Dst.Height()), Rule)) << Trace;
    ASSERT_TRUE(SameTiles(Dst, TwinDst)) << Trace;
  }
}

// Copies large enough for the pass threads, each destination tile row on one of them, against
// the same copies on one thread: the same pixels and the same tiles.
TEST(OneValueTiles, LargeCopiesOnThreadsGiveTheCopyOfOneThread) {
  const int Threads = PassThreads();
  for (unsigned Seed = 0; Seed < 8; ++Seed) {
    TBlockImage Src, Dst[2];
    for (TBlockImage& D : Dst) {
      std::mt19937 Same(Seed);  // the two destinations alike
      MixedColourBlockOfSize(D, 1300, 900, Same);
    }
    std::mt19937 Rng(100 + Seed);
    MixedColourBlockOfSize(Src, 1300 + Between(Rng, -70, 70), 900 + Between(Rng, -70, 70), Rng);
    // Off the grid seven times in eight, by a few pixels or by more than a tile.
    const int Shift = Seed % 8 == 0 ? 0 : Between(Rng, 1, 2) == 1 ? 3 : 70;
    const int SX = Between(Rng, -Shift, Shift), SY = Between(Rng, -Shift, Shift);
    const int DX = Between(Rng, -Shift, Shift), DY = Between(Rng, -Shift, Shift);
    const int W = Between(Rng, 1100, 1400), H = Between(Rng, 950, 1000);
    SetPassThreads(4);
    Src.CopyRectToBlock(Dst[0], SX, SY, W, H, DX, DY);
    SetPassThreads(1);
    Src.CopyRectToBlock(Dst[1], SX, SY, W, H, DX, DY);
    EXPECT_TRUE(SameBlock(Dst[0], Dst[1])) << "seed " << Seed << ": (" << SX << ", " << SY
                                            << ", " << W << ", " << H << ") to (" << DX << ", "
                                            << DY << ")";
    EXPECT_EQ(Dst[0].TileCount(), Dst[1].TileCount()) << "seed " << Seed;
  }
  SetPassThreads(Threads);
}

}  // namespace
