// The whole-canvas passes made tile by tile give exactly the tiles and pixels of the design's
// pixel-by-pixel rules, beyond the canvas edge too, and keep tiles of one value shared.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "PixelByPixelCopy.h"
#include "raster/Block.h"
#include "raster/Parallel.h"
#include "support/PixelCompare.h"

namespace {

// The tiles of the block as distinct objects.
std::size_t DistinctTiles(const TBlock& B) {
  // Tiles are told apart by address, so places that share one tile count once and an absent tile,
  // for which FindTile gives null, does not count. The bounds are inclusive because the grid has
  // one more column and row than the whole tiles that fit: a width of 640 gives columns 0 to 10.
  std::set<const TTile*> Tiles;
  for (int TY = 0; TY <= B.Height() / TileSize; ++TY)
    for (int TX = 0; TX <= B.Width() / TileSize; ++TX)
      if (const TTile* T = B.FindTile(TX, TY)) Tiles.insert(T);
  return Tiles.size();
}

// The design's rules, pixel by pixel through SetPixel and GetPixel.

void ReferenceFlipVertical(TBlock& B) {
  for (int X = 0; X < B.Width(); ++X) {
    // The whole column is read before any of it is written. Writing while reading would mirror the
    // top half onto the bottom and lose the bottom half.
    std::vector<std::uint32_t> Column;
    for (int J = 0; J < B.Height(); ++J) Column.push_back(B.GetPixel(X, B.Height() - 1 - J));
    for (int J = 0; J < B.Height(); ++J) B.SetPixel(X, J, Column[J]);
  }
}

void ReferenceFlipHorizontal(TBlock& B) {
  for (int Y = 0; Y < B.Height(); ++Y) {
    std::vector<std::uint32_t> Row;
    for (int J = 0; J < B.Width(); ++J) Row.push_back(B.GetPixel(B.Width() - 1 - J, Y));
    for (int J = 0; J < B.Width(); ++J) B.SetPixel(J, Y, Row[J]);
  }
}

// Complements all 32 bits, the top byte too, so 0x00FFFFFF becomes 0xFF000000. Pixels beyond the
// canvas edge are left as they were.
void ReferenceInvert(TBlock& B) {
  for (int Y = 0; Y < B.Height(); ++Y)
    for (int X = 0; X < B.Width(); ++X) B.SetPixel(X, Y, ~B.GetPixel(X, Y));
}

// Src and Dst must be different blocks of the same size: pixels are written as they are read, and
// the loop runs over Src's size while the mirrored position comes from Dst's.
void ReferenceRotate180To(const TBlock& Src, TBlock& Dst) {
  for (int Y = 0; Y < Src.Height(); ++Y)
    for (int X = 0; X < Src.Width(); ++X)
      Dst.SetPixel(X, Y, Src.GetPixel(Dst.Width() - 1 - X, Dst.Height() - 1 - Y));
}

void ReferenceLoadFrom(TBlock& B, const TTC& Src) {
  B.FreeTiles();
  // Covers the whole tile grid and not just the canvas: a 200 x 150 block is written over 256 x
  // 192 pixels. A source larger than the canvas therefore shows beyond its edge, and the default
  // colour fills what the source does not reach.
  for (int Y = 0; Y < (B.Height() / TileSize + 1) * TileSize; ++Y)
    for (int X = 0; X < (B.Width() / TileSize + 1) * TileSize; ++X)
      B.SetPixel(X, Y,
                 X < Src.Width() && Y < Src.Height() ? Src.PixelRow(Y)[X] : B.DefaultColour());
}

void ReferenceCopyPixelsFrom(TBlock& B, const TTC& Src, int SX, int SY, int W, int H, int DX,
                             int DY) {
  for (int J = 0; J < H; ++J)
    for (int I = 0; I < W; ++I) B.SetPixel(DX + I, DY + J, Src.GetPixel(SX + I, SY + J));
}

// Noise in some tiles, beyond the canvas edge too; one colour over whole tiles (one shared
// tile) and over a piece; absent tiles between.
void Paint(TBlock& B, int W, int H, unsigned Seed) {
  // The same size and seed always paint the same block, which the passes that paint their source
  // once for each side depend on.
  std::mt19937 Rng(Seed);
  B.SetSize(W, H);
  B.SetDefaultColour(Seed % 2 ? 0x00FFFFFFu : 0);
  const int Cols = W / TileSize + 1, Rows = H / TileSize + 1;
  // Every third tile, counted row by row, gets noise over its full area. At 200 x 150 the grid is
  // 4 x 3, so these are tiles (0,0), (3,0), (2,1) and (1,2), and the one in column 3 runs past the
  // canvas edge at 200.
  for (int T = 0; T < Cols * Rows; T += 3)
    for (int Y = 0; Y < TileSize; ++Y)
      for (int X = 0; X < TileSize; ++X)
        B.SetPixel(T % Cols * TileSize + X, T / Cols * TileSize + Y,
                   static_cast<std::uint32_t>(Rng()));
  B.FillRect(TileSize, 0, 2 * TileSize, TileSize, 0xFF102030);
  // At 200 x 150 this covers x 66 to 131 and y 37 to 66, so it crosses tile borders and cuts into
  // the one-colour tiles filled just before. On a canvas one pixel high or wide the rectangle is
  // empty.
  B.FillRect(W / 3, H / 4, W / 3, H / 5, 0xFF405060);
}

// Noise, and a tile of one colour.
struct TNoise : TTC {
  TNoise(int W, int H) : TTC(W, H) {
    std::mt19937 Rng(7);
    for (int Y = 0; Y < H; ++Y)
      for (int X = 0; X < W; ++X)
        PixelRow(Y)[X] = Rng() % 4 ? static_cast<std::uint32_t>(Rng()) : 0xFF00FF00u;
    // Written after the noise so that the first 64 x 64 pixels are one colour. A load, or a paste
    // to (64, 64), then puts them exactly over one whole tile.
    for (int Y = 0; Y < std::min(H, 64); ++Y)
      for (int X = 0; X < std::min(W, 64); ++X) PixelRow(Y)[X] = 0xFF123456u;
  }
};

// One whole-canvas pass in two forms, each changing the given block in place. Started from equal
// blocks, both must leave equal blocks.
struct TPass {
  const char* Name;
  std::function<void(TBlock&)> Fast;
  std::function<void(TBlock&)> Reference;
};

std::vector<TPass> Passes() {
  // Static, so the lambdas can use the bitmaps without capturing them and the bitmaps outlive this
  // call. Small does not fill the grid of even a 64 x 64 block: that grid is 128 x 128, and rows
  // 100 to 127 take the default colour.
  static const TNoise Small(150, 100);
  static const TNoise Large(300, 260);
  return {
      {"flip vertical", [](TBlock& B) { B.FlipVertical(); }, ReferenceFlipVertical},
      {"flip horizontal", [](TBlock& B) { B.FlipHorizontal(); }, ReferenceFlipHorizontal},
      {"invert", [](TBlock& B) { B.Invert(); }, ReferenceInvert},
      {"half turn from another block",
       [](TBlock& B) {
         TBlockImage Src;
         Paint(Src, B.Width(), B.Height(), 11);
         Src.Rotate180To(B);
       },
       [](TBlock& B) {
         TBlockImage Src;
         Paint(Src, B.Width(), B.Height(), 11);
         ReferenceRotate180To(Src, B);
       }},
      {"half turn from a copy of itself",
       [](TBlock& B) {
         TBlockImage Src;
         Src.SetSize(B.Width(), B.Height());
         B.CopyToBlock(Src, 0, 0);
         Src.Rotate180To(B);
       },
       [](TBlock& B) {
         TBlockImage Src;
         Src.SetSize(B.Width(), B.Height());
         B.CopyToBlock(Src, 0, 0);
         ReferenceRotate180To(Src, B);
       }},
      {"load from a smaller bitmap", [](TBlock& B) { B.LoadFrom(Small); },
       [](TBlock& B) { ReferenceLoadFrom(B, Small); }},
      {"load from a larger bitmap", [](TBlock& B) { B.LoadFrom(Large); },
       [](TBlock& B) { ReferenceLoadFrom(B, Large); }},
      {"paste with clamped reads",
       [](TBlock& B) { B.CopyPixelsFrom(Small, -20, 30, 200, 90, 7, -3); },
       [](TBlock& B) { ReferenceCopyPixelsFrom(B, Small, -20, 30, 200, 90, 7, -3); }},
      {"paste at a tile corner", [](TBlock& B) { B.CopyPixelsFrom(Small, 0, 0, 150, 100, 64, 64); },
       [](TBlock& B) { ReferenceCopyPixelsFrom(B, Small, 0, 0, 150, 100, 64, 64); }},
  };
}

TEST(BlockTransform, PassesGiveTheTilesAndPixelsOfThePixelRules) {
  const int Threads = PassThreads();
  struct TSize {
    int W, H;
  };
  // The sizes cover edges inside a tile, edges on a tile border, where the grid has a further
  // column and row wholly beyond the canvas, and canvases one pixel high or wide.
  for (const TSize S :
       {TSize{200, 150}, TSize{192, 128}, TSize{64, 64}, TSize{70, 1}, TSize{1, 70}})
    for (const TPass& P : Passes())
      for (const int Count : {1, 4}) {
        SCOPED_TRACE(std::string(P.Name) + " on " + std::to_string(S.W) + " x " +
                     std::to_string(S.H) + ", " + std::to_string(Count) + " threads");
        SetPassThreads(Count);
        TBlockImage Fast, Holder, Reference;
        Paint(Fast, S.W, S.H, 3);
        Holder.SetSize(S.W, S.H);
        Fast.CloneTo(Holder);  // every tile shared with another block
        // Must come before the pass runs, as both forms have to start from the same pixels. Holder
        // lives until the end of the round, so the tiles are still shared while the pass writes.
        CopyPixelByPixel(Fast, Reference);
        P.Fast(Fast);
        P.Reference(Reference);
        EXPECT_TRUE(SameBlock(Fast, Reference));
      }
  // Puts back the thread count for later tests. It is reached after a mismatch too, because
  // EXPECT_TRUE does not leave the function as ASSERT_TRUE would.
  SetPassThreads(Threads);
}

TEST(BlockTransform, CompositesAreTheBitmapOnes) {
  struct TCase {
    const char* Name;
    int W, H;
    std::uint32_t Fill;
    bool WithUnder;
    std::vector<TBlendRule> Rules;
  };
  const TCase Cases[] = {
      {"merge down by multiply", 200, 150, 0x00F0E0D0, true, {TBlendRule::Multiply}},
      {"merge down by subtract", 192, 128, 0, true, {TBlendRule::Subtract}},
      {"merge down by no rule", 200, 150, 0, true, {TBlendRule::None}},
      {"merge of two by add", 200, 150, 0xFF000000, false, {TBlendRule::Add, TBlendRule::Add}},
      {"merge of two by multiply",
       130,
       70,
       0xFFFFFFFF,
       false,
       {TBlendRule::Multiply, TBlendRule::Multiply}},
      {"a canvas without columns", 0, 70, 0xFF000000, true, {TBlendRule::Add}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TBlockImage Target, Upper, Other;
    Paint(Target, C.W, C.H, 1);
    Paint(Upper, C.W, C.H, 2);
    Paint(Other, C.W, C.H, 5);
    TBlockImage Reference;
    // Reference needs Target's size and default colour, since ReferenceLoadFrom takes its grid and
    // the fill beyond the bitmap from the block it loads into.
    CopyPixelByPixel(Target, Reference);
    // The bitmap way: fill, copy, blend, load.
    TTC Scratch;
    Scratch.SetSize(C.W, C.H);
    Scratch.Fill(C.Fill);
    if (C.WithUnder) Target.CopyTo(Scratch, 0, 0);
    std::vector<TBlendLayer> Layers;
    for (std::size_t L = 0; L < C.Rules.size(); ++L) {
      // The first layer is Upper at full opacity; a second one is Other at 130, so the merges of
      // two also blend partially.
      const TBlock& Image = L == 0 ? static_cast<const TBlock&>(Upper) : Other;
      const auto Opacity = static_cast<std::uint8_t>(L == 0 ? 255 : 130);
      Layers.push_back({&Image, C.Rules[L], Opacity});
      switch (C.Rules[L]) {
        case TBlendRule::Multiply:
          Image.MultiplyTo(Scratch, 0, 0, Opacity);
          break;
        case TBlendRule::Add:
          Image.AddTo(Scratch, 0, 0, Opacity);
          break;
        case TBlendRule::Subtract:
          Image.SubtractTo(Scratch, 0, 0, Opacity);
          break;
        // A layer without a rule adds nothing, so the expected result is just what lay under it.
        case TBlendRule::None:
          break;
      }
    }
    ReferenceLoadFrom(Reference, Scratch);
    // Target is both the lowest image and the destination here, so Scratch had to be composed from
    // it before this call overwrites it.
    Target.LoadComposite(C.W, C.H, C.Fill, C.WithUnder ? &Target : nullptr, Layers);
    EXPECT_TRUE(SameBlock(Target, Reference));
  }
}

TEST(BlockTransform, TilesOfOneValueStayOneTile) {
  TTileAccount Tiles;
  const TTileAccountScope Scope(&Tiles);
  {
    // The largest canvas, empty: inverted it is explicit black with a top byte of 0xFF, a
    // tile inside, one along each edge (holding the edge's pixels beyond the canvas
    // untouched) and one in the corner.
    TBlockImage Empty;
    Empty.SetSize(6399, 6399);
    Empty.Invert();
    // TileCount counts filled places in the grid, 6399 / 64 + 1 = 100 each way, while HeldBytes
    // counts the memory of distinct tiles: four of 64 x 64 pixels at 4 bytes, 16384 each.
    EXPECT_EQ(Empty.TileCount(), 100 * 100);
    EXPECT_EQ(Tiles.HeldBytes(), 4u * 16384);
    EXPECT_EQ(Empty.GetPixel(3000, 6398), 0xFF000000u);
    // Column 6399 is the first one beyond the canvas, so it keeps the default colour while the
    // pixels inside are inverted.
    EXPECT_EQ(Empty.GetPixel(6399, 5), 0x00FFFFFFu);
    Empty.ReleaseUniformTiles();
    EXPECT_EQ(Empty.TileCount(), 100 * 100) << "black is not the back colour";
  }
  EXPECT_EQ(Tiles.HeldBytes(), 0u);
  TBlockImage Filled;
  Filled.SetSize(640, 448);  // a width and height of whole tiles: no canvas pixel beyond
  Filled.Fill(0xFF203040);
  // Taken once the fill has made its tile, so that any tile made by the flips or the half turn
  // would show as a difference.
  const std::size_t Before = Tiles.HeldBytes();
  Filled.FlipHorizontal();
  Filled.FlipVertical();
  TBlockImage Turned;
  Turned.SetSize(640, 448);
  Filled.Rotate180To(Turned);
  EXPECT_EQ(DistinctTiles(Filled), 1u);
  EXPECT_EQ(DistinctTiles(Turned), 1u);
  EXPECT_EQ(Tiles.HeldBytes(), Before) << "no tile was made";
}

}  // namespace
