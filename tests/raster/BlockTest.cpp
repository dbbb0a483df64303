/*
 * Checks the tiled blocks for colour and channel pixels: tile arithmetic, reads and writes, fills,
 * transfers, clones, tile release and whole-canvas transforms. A typical test sizes a block first,
 * because SetSize discards tiles, then writes, runs one operation and compares both the pixels and
 * the set of tiles that exist. The tile set matters as much as the pixels, since an absent tile
 * reads as the default and an unneeded tile would not show in the pixels. Many expectations rest
 * on one rule: the in-range tile columns run from 0 to Width / 64 inclusive, likewise the rows, so
 * a block can store pixels past its own size. Tests share only the constants and helpers below, no
 * state.
 */
#include "raster/Block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "support/PixelCompare.h"

namespace {

// Also the default colour of a fresh image block, top byte 0, so in most tests it stands for a
// pixel nobody wrote.
constexpr std::uint32_t White = 0x00FFFFFF;
constexpr std::uint32_t Red = 0xFFFF0000;

using TTileSet = std::set<std::pair<int, int>>;

// A distinct value for every pixel, so a misplaced copy shows.
std::uint32_t Pattern(int X, int Y) { return 0xA0000000u | (static_cast<std::uint32_t>(Y) << 12) | X; }

// The grid positions holding a tile, over the in-range tiles.
TTileSet TilesOf(const TBlock& B) {
  TTileSet S;
  // The bound is inclusive to match the in-range rule: a width of 128 gives columns 0 to 2. The
  // division truncates towards zero, so -5 still visits column 0 while -64 gives -1 and visits
  // nothing.
  for (int TY = 0; TY <= B.Height() / TileSize; ++TY)
    for (int TX = 0; TX <= B.Width() / TileSize; ++TX)
      if (B.GetTile(TX, TY)) S.insert({TX, TY});
  return S;
}

// The colour depends on the canvas position, not on the place within the rectangle, so overlapping
// fills agree with each other. Values stay distinct only while X is below 4096, where it would run
// into the bits of Y.
void FillPattern(TBlock& B, int X, int Y, int W, int H) {
  for (int J = Y; J < Y + H; ++J)
    for (int I = X; I < X + W; ++I) B.SetPixel(I, J, Pattern(I, J));
}

// A W x H bitmap of the pattern of the canvas pixels from (X0, 0).
void SetPatternBitmap(TTC& T, int W, int H, int X0 = 0) {
  T.SetSize(W, H);
  // X0 shifts only the colours, so the bitmap can stand for a tile further right: with X0 = 64 its
  // pixel (0, 0) equals canvas pixel (64, 0).
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) T.SetPixel(X, Y, Pattern(X0 + X, Y));
}

using BlockTest = ::testing::Test;

// Geometry.

TEST_F(BlockTest, TileIndexAndOffsetFloorForNegatives) {
  struct TRow {
    int V, Index, Offset;
  };
  // Index * 64 + Offset must give V back with Offset in 0..63: for -65 that is -2 * 64 + 63. Plain
  // integer division would put -1 in tile 0 and let writes left of the canvas land on it.
  const TRow Rows[] = {{0, 0, 0},     {1, 0, 1},     {63, 0, 63},    {64, 1, 0},
                       {130, 2, 2},   {-1, -1, 63},  {-63, -1, 1},   {-64, -1, 0},
                       {-65, -2, 63}, {-128, -2, 0}, {-129, -3, 63}, {65538, 1024, 2}};
  for (const TRow& R : Rows) {
    EXPECT_EQ(TBlock::TileIndex(R.V), R.Index) << "V = " << R.V;
    EXPECT_EQ(TBlock::TileOffset(R.V), R.Offset) << "V = " << R.V;
  }
}

TEST_F(BlockTest, TileSpanAndRectTileCount) {
  struct TRow {
    const char* Name;
    int X, Y, W, H, Count;
  };
  // The count comes from the tiles of the first and last pixel on each axis. At zero width the
  // last pixel lies before the first: from 5 both fall in tile 0, giving 1, but from 64 the last
  // is 63 in tile 0, giving 0 - 1 + 1 = 0.
  const TRow Rows[] = {
      {"corner of four tiles", 63, 63, 2, 2, 4},   {"one whole tile", 0, 0, 64, 64, 1},
      {"one pixel past a tile", 0, 0, 65, 1, 2},   {"negative start", -1, -1, 2, 2, 4},
      {"zero width inside a tile", 5, 0, 0, 1, 1}, {"zero width on a tile edge", 64, 0, 0, 1, 0},
      {"canvas of 200", 0, 0, 200, 100, 8}};
  for (const TRow& R : Rows)
    EXPECT_EQ(TBlock::RectTileCount(R.X, R.Y, R.W, R.H), R.Count) << R.Name;
}

TEST_F(BlockTest, RectPieceSplitsAtTileEdges) {
  // Pixels 60..69 split into 60..63 in tile 0 and 64..69 in tile 1. LocalX counts from the tile's
  // edge and OffsetX from the rectangle's, so the second piece has 0 and 4.
  const TTilePiece A = TBlock::RectPiece(0, 60, 0, 10, 1);
  const TTilePiece B = TBlock::RectPiece(1, 60, 0, 10, 1);
  EXPECT_EQ(A.TileX, 0);
  EXPECT_EQ(A.LocalX, 60);
  EXPECT_EQ(A.LocalW, 4);
  EXPECT_EQ(A.OffsetX, 0);
  EXPECT_EQ(B.TileX, 1);
  EXPECT_EQ(B.LocalX, 0);
  EXPECT_EQ(B.LocalW, 6);
  EXPECT_EQ(B.OffsetX, 4);
  EXPECT_EQ(A.LocalH, 1);
  EXPECT_EQ(B.LocalH, 1);
}

// Every pixel of a rectangle lies in exactly one piece, and each piece maps it to its own
// tile position.
TEST_F(BlockTest, RectPiecesCoverTheRectangleOnce) {
  struct TRow {
    int X, Y, W, H;
  };
  const TRow Rows[] = {{60, 0, 10, 1}, {0, 0, 128, 64},     {-70, -3, 200, 70}, {63, 63, 2, 2},
                       {5, 7, 1, 1},   {-128, -64, 64, 64}, {100, 30, 300, 140}};
  for (const TRow& R : Rows) {
    // One counter per rectangle pixel, row by row. A gap between pieces leaves a 0 and an overlap
    // a 2.
    std::vector<int> Hits(static_cast<std::size_t>(R.W * R.H), 0);
    // The rectangle (-70, -3, 200, 70) spans tile columns -2..2 and rows -1..1, so it has 15
    // pieces.
    const int N = TBlock::RectTileCount(R.X, R.Y, R.W, R.H);
    for (int K = 0; K < N; ++K) {
      const TTilePiece P = TBlock::RectPiece(K, R.X, R.Y, R.W, R.H);
      // Both sides name the canvas position of the piece's first pixel, once through the tile and
      // once through the rectangle.
      ASSERT_EQ(P.TileX * TileSize + P.LocalX, R.X + P.OffsetX) << "piece " << K;
      ASSERT_EQ(P.TileY * TileSize + P.LocalY, R.Y + P.OffsetY) << "piece " << K;
      ASSERT_TRUE(P.LocalX >= 0 && P.LocalW >= 1 && P.LocalX + P.LocalW <= TileSize);
      ASSERT_TRUE(P.LocalY >= 0 && P.LocalH >= 1 && P.LocalY + P.LocalH <= TileSize);
      for (int J = 0; J < P.LocalH; ++J)
        for (int I = 0; I < P.LocalW; ++I) ++Hits[(P.OffsetY + J) * R.W + P.OffsetX + I];
    }
    for (std::size_t I = 0; I < Hits.size(); ++I)
      ASSERT_EQ(Hits[I], 1) << "rect (" << R.X << ", " << R.Y << ", " << R.W << ", " << R.H
                            << ") offset " << I % R.W << ", " << I / R.W;
  }
}

// Tiles, pixels and the in-range rule.

TEST_F(BlockTest, FirstWriteCreatesOnlyItsTile) {
  TBlockImage B;
  B.SetSize(200, 100);
  // Reading the whole canvas comes first so that the count of 0 below also proves that reads
  // create nothing.
  EXPECT_TRUE(PixelsAre(B, 0, 0, 200, 100, [](int, int) { return White; }));
  EXPECT_EQ(B.TileCount(), 0);
  B.SetPixel(130, 5, Red);
  EXPECT_EQ(TilesOf(B), (TTileSet{{2, 0}}));
  EXPECT_EQ(B.TileCount(), 1);
  EXPECT_TRUE(
      PixelsAre(B, 128, 0, 64, 64, [](int X, int Y) { return X == 130 && Y == 5 ? Red : White; }));
}

TEST_F(BlockTest, WritesInRangeAreKeptAndOthersDropped) {
  struct TRow {
    const char* Name;
    int W, H, X, Y;
    bool Kept;
  };
  // A write is kept when its tile index is at most W / 64. At width 128 pixel 150 is in tile 2 =
  // 128 / 64 and stays, while at width 127 the last column is 1 and pixel 128 is dropped. Width -5
  // truncates to 0 and keeps tile 0; width -64 gives -1 and keeps none.
  const TRow Rows[] = {
      {"128 wide: extra tile column 2", 128, 128, 150, 0, true},
      {"128 wide: tile column 3", 128, 128, 192, 0, false},
      {"128 high: extra tile row 2", 128, 128, 0, 191, true},
      {"128 high: tile row 3", 128, 128, 0, 192, false},
      {"127 wide: tile column 2", 127, 127, 128, 0, false},
      {"127 wide: past the width, inside tile 1", 127, 127, 127, 0, true},
      {"negative x", 128, 128, -1, 0, false},
      {"negative y", 128, 128, 0, -1, false},
      {"0 x 0 block keeps tile 0", 0, 0, 10, 10, true},
      {"width -5 keeps tile 0", -5, -5, 10, 10, true},
      {"width -64 has no tiles", -64, 10, 10, 10, false},
      {"6399: tile 99", 6399, 6399, 6398, 6398, true},
      {"6399: tile 100", 6399, 6399, 6400, 0, false},
      {"6400: tile 100 in a larger grid", 6400, 6400, 6400, 6400, true},
      {"6400: tile 101", 6400, 6400, 6464, 0, false},
  };
  for (const TRow& R : Rows) {
    TBlockImage B;
    B.SetSize(R.W, R.H);
    B.SetPixel(R.X, R.Y, Red);
    // A dropped write leaves no tile, so the read gives the default: White for colour, 0 for a
    // channel.
    EXPECT_EQ(B.GetPixel(R.X, R.Y), R.Kept ? Red : White) << R.Name;
    EXPECT_EQ(B.TileCount(), R.Kept ? 1 : 0) << R.Name;
    TBlockChannel C;
    C.SetSize(R.W, R.H);
    C.SetChannelPixel(R.X, R.Y, 77);
    EXPECT_EQ(C.GetChannelPixel(R.X, R.Y), R.Kept ? 77 : 0) << R.Name;
  }
}

TEST_F(BlockTest, ReadsOutsideGiveDefaultAndGetChannelsClamps) {
  TBlockImage B;
  B.SetSize(100, 100);
  B.SetDefaultColour(0x01020304);
  B.SetPixel(0, 0, 0xAB112233);
  B.SetPixel(99, 99, 0xCD445566);
  // GetPixel goes by the tile and finds this value, whereas GetChannels clamps to the canvas and
  // reads (99, 0), which holds the default the tile was created with.
  B.SetPixel(100, 0, Red);  // inside tile 1, past the width
  EXPECT_EQ(B.GetPixel(-1, 0), 0x01020304u);
  EXPECT_EQ(B.GetPixel(0, -1), 0x01020304u);
  EXPECT_EQ(B.GetPixel(-5, -5), 0x01020304u);
  EXPECT_EQ(B.GetPixel(128, 0), 0x01020304u);
  EXPECT_EQ(B.GetPixel(100, 0), Red);
  struct TRow {
    const char* Name;
    int X, Y;
    std::uint32_t Top, R, G, B;
  };
  const TRow Rows[] = {{"(-5, -5) reads (0, 0)", -5, -5, 0xAB, 0x11, 0x22, 0x33},
                       {"(500, 500) reads (99, 99)", 500, 500, 0xCD, 0x44, 0x55, 0x66},
                       {"(100, 0) reads (99, 0)", 100, 0, 0x01, 0x02, 0x03, 0x04}};
  for (const TRow& R : Rows) {
    // Starting from 9 shows that TAccumulate::No overwrites. The second call then adds to what the
    // first one left, hence twice each value.
    std::uint32_t T = 9, Rd = 9, G = 9, Bl = 9;
    B.GetChannels(R.X, R.Y, T, Rd, G, Bl, TAccumulate::No);
    EXPECT_EQ(std::vector<std::uint32_t>({T, Rd, G, Bl}),
              std::vector<std::uint32_t>({R.Top, R.R, R.G, R.B}))
        << R.Name;
    B.GetChannels(R.X, R.Y, T, Rd, G, Bl, TAccumulate::Yes);
    EXPECT_EQ(std::vector<std::uint32_t>({T, Rd, G, Bl}),
              std::vector<std::uint32_t>({2 * R.Top, 2 * R.R, 2 * R.G, 2 * R.B}))
        << R.Name << ", accumulated";
  }
  // The three tiles are those of the three writes: (0, 0), (1, 1) and (1, 0).
  EXPECT_EQ(B.TileCount(), 3) << "reads must not create tiles";
  TBlockChannel C;
  C.SetSize(100, 100);
  EXPECT_EQ(C.GetChannelPixel(-1, -1), 0);
  EXPECT_FALSE(C.EnsureChannelTileAt(-1, 0));
  EXPECT_EQ(C.TileCount(), 0);
}

TEST_F(BlockTest, BlendPixelCreatesTileOfDefaultAndBlends) {
  TBlockImage B;
  B.SetSize(64, 64);
  B.SetDefaultColour(0x11000000);
  // At 254 each colour byte goes from 0 to 0xFD and the top byte stays 0x11. At 255 the whole
  // value is stored instead, so the next blend also replaces the top byte with 0x22.
  B.BlendPixel(3, 3, 0xFFFFFFFF, 254);
  EXPECT_EQ(B.GetPixel(3, 3), 0x11FDFDFDu) << "blend keeps the top byte of the new tile";
  B.BlendPixel(4, 3, 0x22ABCDEF, 255);
  EXPECT_EQ(B.GetPixel(4, 3), 0x22ABCDEFu);
  EXPECT_EQ(B.GetPixel(5, 3), 0x11000000u);
}

TEST_F(BlockTest, SetSizeDiscardsTilesAndDefaultColourLeavesTiles) {
  TBlockImage B;
  B.SetSize(100, 100);
  B.SetPixel(10, 10, Red);
  B.SetDefaultColour(0x00000000);
  // The default is copied into a tile when the tile is created, so a later change shows only where
  // no tile exists.
  EXPECT_EQ(B.GetPixel(10, 10), Red);
  EXPECT_EQ(B.GetPixel(11, 10), White) << "an existing tile keeps its pixels";
  EXPECT_EQ(B.GetPixel(70, 10), 0x00000000u) << "an absent tile reads the new default";
  // Setting the same size again still drops every tile, but the default colour survives it.
  B.SetSize(100, 100);
  EXPECT_EQ(B.TileCount(), 0);
  EXPECT_EQ(B.GetPixel(10, 10), 0x00000000u);
}

// Fills.

TEST_F(BlockTest, FillRectIsCutToTheInRangeTiles) {
  TBlockImage B;
  B.SetSize(100, 100);
  // The rectangle covers x -10..9 and y -10..289. A block of 100 has tile rows 0 and 1, so the
  // fill runs on to y = 127, past the height.
  B.FillRect(-10, -10, 20, 300, Red);
  EXPECT_EQ(TilesOf(B), (TTileSet{{0, 0}, {0, 1}}));
  EXPECT_TRUE(PixelsAre(B, 0, 0, 128, 128, [](int X, int) { return X < 10 ? Red : White; }));
  // Unlike FillRect, Fill keeps to the canvas size: tile (1, 0) is created in the default colour
  // and only its pixels up to x = 99 are painted.
  B.Fill(0x12345678);
  EXPECT_EQ(TilesOf(B), (TTileSet{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
  EXPECT_TRUE(PixelsAre(B, 0, 0, 100, 100, [](int, int) { return 0x12345678u; }));
  EXPECT_EQ(B.GetPixel(100, 0), White) << "Fill stops at the width";
}

TEST_F(BlockTest, ChannelFillsCreateTilesAlsoForZero) {
  TBlockChannel C;
  C.SetSize(128, 64);
  // Zero is what absent tiles read anyway, yet the fill creates tiles for it. Code that counts or
  // follows tiles will see them.
  C.FillChannel(0);
  EXPECT_EQ(TilesOf(C), (TTileSet{{0, 0}, {1, 0}}))
      << "the fill covers 0..127 x 0..63, not the extra in-range column and row";
  C.FillChannelRect(60, 10, 10, 2, 200);
  // The checked area takes in the extra in-range column and row, which have no tiles and must read
  // 0.
  EXPECT_TRUE(ChannelPixelsAre(C, 0, 0, 192, 128, [](int X, int Y) {
    return X >= 60 && X < 70 && Y >= 10 && Y < 12 ? 200 : 0;
  }));
}

// Transfers into bitmaps.

TEST_F(BlockTest, CopyRectToFillsAbsentInRangeTilesAndKeepsOutOfRangePixels) {
  TBlockImage B;
  B.SetSize(100, 100);  // in-range pixels 0..127
  B.SetDefaultColour(0x00112233);
  TTC Dst;
  Dst.SetSize(200, 50);
  Dst.Fill(Red);
  // The rectangle is wider than the in-range pixels. Columns 0..127 get the default colour
  // although no tile exists, and columns 128..199 are left alone.
  B.CopyRectTo(Dst, 0, 0, 200, 50, 0, 0);
  EXPECT_TRUE(BitmapIs(Dst, [](int X, int) { return X < 128 ? 0x00112233u : Red; }));
  EXPECT_EQ(B.TileCount(), 0) << "reading must not create tiles";
}

TEST_F(BlockTest, CopyRectToMovesTilePixelsToTheirPlace) {
  TBlockImage B;
  B.SetSize(200, 200);
  FillPattern(B, 60, 60, 10, 10);
  TTC Dst;
  Dst.SetSize(20, 20);
  Dst.Fill(Red);
  // Source (55, 55) lands at (3, -2), so the first two rows fall off the top and the patch at
  // 60..69 arrives at x 8..17, y 3..12. The patch crosses x = 64 and y = 64, so four tiles
  // contribute.
  B.CopyRectTo(Dst, 55, 55, 20, 20, 3, -2);
  EXPECT_TRUE(BitmapIs(Dst, [](int X, int Y) {
    // Undoes the move, turning a destination pixel back into its source position.
    const int SX = X - 3 + 55, SY = Y + 2 + 55;
    if (X < 3 || Y >= 18) return Red;
    return SX >= 60 && SX < 70 && SY >= 60 && SY < 70 ? Pattern(SX, SY) : White;
  }));
}

// Add, subtract and multiply of a block give the same pixels as the bitmap transfers of the
// same content, and absent tiles change nothing.
TEST_F(BlockTest, ColourTransfersSkipAbsentTilesAndMatchTheBitmapRules) {
  using TBlockOp = void (TBlock::*)(TTC&, int, int, int, int, int, int, std::uint8_t) const;
  using TBitmapOp = void (TTC::*)(TTC&, int, int, int, int, int, int, std::uint8_t) const;
  struct TRow {
    const char* Name;
    TBlockOp BlockOp;
    TBitmapOp BitmapOp;
    std::uint8_t Alpha;
  };
  // Full, partial and zero strengths of each operation are held to the bitmap version, so the two
  // must round alike.
  const TRow Rows[] = {{"multiply 255", &TBlock::MultiplyRectTo, &TTC::MultiplyRectTo, 255},
                       {"multiply 128", &TBlock::MultiplyRectTo, &TTC::MultiplyRectTo, 128},
                       {"add 255", &TBlock::AddRectTo, &TTC::AddRectTo, 255},
                       {"add 77", &TBlock::AddRectTo, &TTC::AddRectTo, 77},
                       {"subtract 255", &TBlock::SubtractRectTo, &TTC::SubtractRectTo, 255},
                       {"subtract 1", &TBlock::SubtractRectTo, &TTC::SubtractRectTo, 1},
                       {"add 0", &TBlock::AddRectTo, &TTC::AddRectTo, 0}};
  TBlockImage B;
  B.SetSize(200, 200);
  FillPattern(B, 64, 0, 64, 64);  // tile (1, 0) only
  TTC Tile;
  SetPatternBitmap(Tile, 64, 64, 64);
  for (const TRow& R : Rows) {
    TTC Dst, Expected;
    // Both bitmaps start with the same content. Expected is then changed only at x 24..87, so a
    // block transfer that used the default colour of an absent tile would differ outside that
    // band.
    for (TTC* T : {&Dst, &Expected}) {
      T->SetSize(150, 40);
      // The sum is at most 149 * 7919 + 39 * 104729 = 5264362, which fits in 24 bits, so the top
      // byte stays 0x55 and any change to it shows.
      for (int Y = 0; Y < 40; ++Y)
        for (int X = 0; X < 150; ++X) T->SetPixel(X, Y, 0x55000000u | (X * 7919u + Y * 104729u));
    }
    // Block rectangle (40, 10, 150, 40) at (0, 0): tile (1, 0) lands at x = 24, rows 0..53.
    (B.*R.BlockOp)(Dst, 40, 10, 150, 40, 0, 0, R.Alpha);
    (Tile.*R.BitmapOp)(Expected, 0, 10, 64, 40, 24, 0, R.Alpha);
    EXPECT_TRUE(SameBitmap(Dst, Expected)) << R.Name;
  }
  EXPECT_EQ(B.TileCount(), 1);
}

TEST_F(BlockTest, WholeBlockTransfersCoverTheCanvas) {
  TBlockImage B;
  B.SetSize(100, 100);
  B.SetPixel(99, 99, 0x00808080);
  TTC Dst;
  Dst.SetSize(100, 100);
  Dst.Fill(0xFFFFFFFF);
  // The steps build on each other's result, so their order matters. White times 0x80 gives 0x80,
  // and the top byte 0xFF stays as it was.
  B.MultiplyTo(Dst, 0, 0, 255);
  EXPECT_EQ(Dst.PixelRow(99)[99], 0xFF808080u);
  B.AddTo(Dst, 0, 0, 128);
  EXPECT_EQ(Dst.PixelRow(99)[99], 0xFFC0C0C0u);  // 128 + 128 * 128 div 255 = 192
  // 192 - 128 = 64, which is 0x40.
  B.SubtractTo(Dst, 0, 0, 255);
  EXPECT_EQ(Dst.PixelRow(99)[99], 0xFF404040u);
  // A copy, unlike the three operations before it, replaces the top byte too and writes the
  // default colour where the tile is absent, as pixel (0, 0) shows.
  B.CopyTo(Dst, 0, 0);
  EXPECT_EQ(Dst.PixelRow(99)[99], 0x00808080u);
  EXPECT_EQ(Dst.PixelRow(0)[0], White);
}

// Transfers into blocks.

TEST_F(BlockTest, ShiftedCopyToBlockCreatesFourTilesAndSplitsColumns) {
  TBlockImage Src, Dst;
  Src.SetSize(200, 200);
  Dst.SetSize(200, 200);
  FillPattern(Src, 0, 0, 64, 64);
  // There is no vertical shift, yet tiles (0, 1) and (1, 1) are created as well: a shifted source
  // tile makes all four tiles around its target, and the lower two hold only the default colour.
  Src.CopyToBlock(Dst, 10, 0);
  ASSERT_EQ(TilesOf(Dst), (TTileSet{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
  EXPECT_TRUE(PixelsAre(Dst, 0, 0, 256, 256, [](int X, int Y) {
    return X >= 10 && X < 74 && Y < 64 ? Pattern(X - 10, Y) : White;
  }));
  // Source columns 0..53 fill columns 10..63 of the left tile, and 54..63 fill columns 0..9 of the
  // right one.
  EXPECT_EQ(Dst.GetColourTile(0, 0)->PixelRow(0)[10], Pattern(0, 0));
  EXPECT_EQ(Dst.GetColourTile(0, 0)->PixelRow(0)[63], Pattern(53, 0));
  EXPECT_EQ(Dst.GetColourTile(1, 0)->PixelRow(0)[0], Pattern(54, 0));
  EXPECT_EQ(Dst.GetColourTile(1, 0)->PixelRow(0)[9], Pattern(63, 0));
}

TEST_F(BlockTest, UnshiftedCopyToBlockTouchesOnlyTheOwnTile) {
  TBlockImage Src, Dst;
  Src.SetSize(200, 200);
  Dst.SetSize(200, 200);
  FillPattern(Src, 64, 64, 64, 64);
  // With no shift each source tile maps onto one destination tile, so no neighbours are created.
  Src.CopyRectToBlock(Dst, 0, 0, 200, 200, 0, 0);
  EXPECT_EQ(TilesOf(Dst), (TTileSet{{1, 1}}));
  EXPECT_TRUE(PixelsAre(Dst, 0, 0, 256, 256, [&](int X, int Y) { return Src.GetPixel(X, Y); }));
}

// Absent in-range source tiles: the destination changes only where its default differs or
// its tile exists.
TEST_F(BlockTest, CopyToBlockDefaultColourRules) {
  struct TRow {
    const char* Name;
    std::uint32_t DstDefault;
    bool DstHasTile;
    int DX;
    TTileSet Tiles;
    std::uint32_t At70;  // destination pixel (70, 5) afterwards
  };
  // With equal defaults an absent destination tile already reads correctly and none is made. With
  // another default the tiles must be made, or the area would go on reading 0 instead of the
  // source's White. An existing tile is overwritten in either case, shifted or not.
  const TRow Rows[] = {
      {"same default, no destination tile", White, false, 0, {}, White},
      {"same default, shifted", White, false, 5, {}, White},
      {"other default creates tiles", 0x00000000, false, 0, {{0, 0}, {1, 0}}, White},
      {"existing destination tile is cleared", White, true, 0, {{1, 0}}, White},
      {"existing tile, shifted", White, true, 5, {{1, 0}}, White},
  };
  for (const TRow& R : Rows) {
    TBlockImage Src, Dst;
    Src.SetSize(100, 10);  // in-range tiles (0, 0) and (1, 0)
    Dst.SetSize(100, 10);
    Dst.SetDefaultColour(R.DstDefault);
    if (R.DstHasTile) Dst.SetPixel(70, 5, Red);
    Src.CopyRectToBlock(Dst, 0, 0, 100, 10, R.DX, 0);
    EXPECT_EQ(TilesOf(Dst), R.Tiles) << R.Name;
    EXPECT_EQ(Dst.GetPixel(70, 5), R.At70) << R.Name;
  }
}

// Off the tile grid too, where whole destination tiles come from absent tiles alone.
TEST_F(BlockTest, ShiftedCopyOfAbsentTilesMakesTilesOnlyForAnotherDefault) {
  for (const bool SameDefault : {true, false}) {
    SCOPED_TRACE(SameDefault ? "same default" : "other default");
    const std::uint32_t DstDefault = SameDefault ? White : 0x00000000u;
    TBlockImage Src, Dst;
    Src.SetSize(300, 300);
    Dst.SetSize(300, 300);
    Dst.SetDefaultColour(DstDefault);
    Src.CopyRectToBlock(Dst, 0, 0, 300, 300, 5, 7);
    EXPECT_EQ(TilesOf(Dst).empty(), SameDefault);
    // Pixel (100, 100) comes from source (95, 93), so it must read the source's default. Pixel (4,
    // 100) lies left of the shifted area and keeps the destination's own.
    EXPECT_EQ(Dst.GetPixel(100, 100), White);
    EXPECT_EQ(Dst.GetPixel(4, 100), DstDefault);
  }
}

TEST_F(BlockTest, CopyChannelToFromEmptyBlockClearsWithoutCreatingTiles) {
  TBlockChannel Src, Dst;
  Src.SetSize(100, 100);  // in-range pixels 0..127
  Dst.SetSize(300, 100);
  Dst.FillChannelRect(0, 0, 64, 64, 200);    // tile (0, 0)
  Dst.FillChannelRect(192, 0, 64, 64, 200);  // tile (3, 0), outside the copied area
  // The tile under the copied area is set to zero but not released, and the absent tiles stay
  // absent because they already read 0.
  Src.CopyChannelTo(Dst, 0, 0);
  EXPECT_EQ(TilesOf(Dst), (TTileSet{{0, 0}, {3, 0}}));
  EXPECT_TRUE(ChannelPixelsAre(Dst, 0, 0, 256, 128,
                               [](int X, int Y) { return X >= 192 && Y < 64 ? 200 : 0; }));
}

TEST_F(BlockTest, CopyChannelRectToShiftedCopiesBytes) {
  TBlockChannel Src, Dst;
  Src.SetSize(200, 200);
  Dst.SetSize(200, 200);
  Src.SetChannelPixel(63, 63, 9);
  Src.SetChannelPixel(0, 0, 7);
  // The target area is 1..64 on both axes, so tile (0, 0) takes 63 x 63 pixels and the three
  // others a single column, row or pixel.
  Src.CopyChannelRectTo(Dst, 0, 0, 64, 64, 1, 1);
  EXPECT_EQ(Dst.GetChannelPixel(64, 64), 9);
  EXPECT_EQ(Dst.GetChannelPixel(1, 1), 7);
  EXPECT_EQ(TilesOf(Dst), (TTileSet{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
}

TEST_F(BlockTest, CloneToIsIndependentAndKeepsTheDestinationSize) {
  TBlockImage Src, Dst;
  Src.SetSize(300, 100);
  Src.SetDefaultColour(0x00000000);
  FillPattern(Src, 0, 0, 10, 10);
  FillPattern(Src, 250, 0, 10, 10);  // tiles (3, 0) and (4, 0): out of the destination's range
  Dst.SetSize(100, 100);
  Dst.SetPixel(70, 70, Red);
  // The clone takes over the default colour but not the size. Only tiles inside the destination's
  // range come across, and its own tile (1, 1) goes.
  Src.CloneTo(Dst);
  EXPECT_EQ(Dst.Width(), 100);
  EXPECT_EQ(Dst.DefaultColour(), 0x00000000u);
  EXPECT_EQ(TilesOf(Dst), (TTileSet{{0, 0}}));
  // Writing to the source after the clone must not reach the destination, even though both may be
  // holding the same tile.
  Src.FillRect(0, 0, 10, 10, Red);
  EXPECT_TRUE(PixelsAre(Dst, 0, 0, 128, 128, [](int X, int Y) {
    return X < 10 && Y < 10 ? Pattern(X, Y) : 0x00000000u;
  }));
}

// Whatever the destination held before, it ends holding the source's tiles alone, shared:
// its own are let go of and no tile is made.
TEST_F(BlockTest, CloneToReplacesEverythingTheDestinationHeld) {
  struct TRow {
    const char* Name;
    std::function<void(TBlockImage& Src, TBlockImage& Dst)> Before;
  };
  const std::vector<TRow> Rows = {
      {"a destination never written", [](TBlockImage&, TBlockImage&) {}},
      {"tiles of its own",
       [](TBlockImage&, TBlockImage& Dst) { FillPattern(Dst, 60, 60, 200, 9); }},
      {"an earlier clone, since changed on both sides",
       [](TBlockImage& Src, TBlockImage& Dst) {
         // After the clone, the write at (5, 5) changes a tile the source also has, and the one at
         // (290, 290) makes tile (4, 4) in the destination alone. The second clone must get rid of
         // both.
         Src.CloneTo(Dst);
         Dst.SetPixel(5, 5, Red);
         Dst.SetPixel(290, 290, Red);
         Src.SetPixel(6, 6, Red);
       }},
      {"a source emptied since",
       [](TBlockImage& Src, TBlockImage& Dst) {
         Src.CloneTo(Dst);
         Src.FreeTiles();
       }},
  };
  for (const TRow& R : Rows) {
    // Declared before the blocks so that it is destroyed after them, when their tiles have been
    // given back.
    TTileAccount Tiles;
    const TTileAccountScope Scope(&Tiles);
    TBlockImage Src, Dst;
    Src.SetSize(300, 300);
    Dst.SetSize(300, 300);
    FillPattern(Src, 0, 0, 10, 10);
    FillPattern(Src, 130, 200, 80, 3);
    R.Before(Src, Dst);
    // Taken after the preparation, so the comparison below measures CloneTo alone. A private copy
    // made before an old tile is dropped could still pass here, so the last check of the loop
    // settles the rest.
    const std::size_t Before = Tiles.HeldBytes();
    Src.CloneTo(Dst);
    EXPECT_TRUE(SameBlock(Dst, Src)) << R.Name;
    EXPECT_EQ(Dst.TileCount(), Src.TileCount()) << R.Name;
    EXPECT_LE(Tiles.HeldBytes(), Before) << R.Name << ": a tile was made";
    // With the destination emptied only the source's tiles may remain in the account. In the first
    // case these are three: one for the first patch, two for the patch at x 130..209. In the last
    // case the source is empty and the figure must be 0.
    Dst.FreeTiles();
    EXPECT_EQ(Tiles.HeldBytes(), Src.TileCount() * TTile::BytesOf(TTileKind::Colour))
        << R.Name << ": the destination's tiles were not all shared or let go of";
  }
}

TEST_F(BlockTest, LoadFromFillsEveryInRangeTile) {
  TTC Src;
  SetPatternBitmap(Src, 100, 70);
  TBlockImage B;
  B.SetSize(100, 70);
  B.SetPixel(5, 5, Red);
  B.LoadFrom(Src);
  // Tiles exist for the whole in-range area, and their pixels beyond the 100 x 70 bitmap hold the
  // default colour.
  EXPECT_EQ(TilesOf(B), (TTileSet{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
  EXPECT_TRUE(PixelsAre(B, 0, 0, 128, 128,
                        [](int X, int Y) { return X < 100 && Y < 70 ? Pattern(X, Y) : White; }));
}

TEST_F(BlockTest, CopyPixelsFromReadsClampedSource) {
  TTC Src;
  SetPatternBitmap(Src, 4, 4);
  TBlockImage B;
  B.SetSize(100, 100);
  // Destination x 60..67 reads source columns -2..5, clamped to 0..3: x = 60 gives column 0 and x
  // = 67 gives column 3. The run crosses x = 64, hence two tiles.
  B.CopyPixelsFrom(Src, -2, 2, 8, 3, 60, -1);
  // Source rows 2..4 clamp to 2, 3, 3; destination row -1 is dropped.
  EXPECT_TRUE(PixelsAre(B, 0, 0, 128, 128, [](int X, int Y) {
    if (X < 60 || X >= 68 || Y > 1) return White;
    return Pattern(std::min(std::max(X - 62, 0), 3), 3);
  }));
  EXPECT_EQ(TilesOf(B), (TTileSet{{0, 0}, {1, 0}}));
}

TEST_F(BlockTest, PaintColourThroughMaskFollowsMaskTiles) {
  TBlockChannel Mask;
  Mask.SetSize(200, 200);
  Mask.SetChannelPixel(70, 3, 255);
  Mask.SetChannelPixel(71, 3, 128);
  TBlockImage B;
  B.SetSize(200, 200);
  B.SetDefaultColour(0x00000000);
  // Only mask tiles that exist are followed, so the destination gets tile (1, 0) and no other. The
  // top byte of the paint is ignored: the pixels keep 0x00.
  B.PaintColourThroughMask(Mask, 0, 0, 200, 200, 0xFFFFFFFF);
  EXPECT_EQ(TilesOf(B), (TTileSet{{1, 0}}));
  EXPECT_EQ(B.GetPixel(70, 3), 0x00FEFEFEu) << "even 255 goes through the table";
  EXPECT_EQ(B.GetPixel(71, 3), 0x007F7F7Fu);  // 2 * 128 * 127 / 255 = 127
  EXPECT_EQ(B.GetPixel(72, 3), 0x00000000u);
}

// Tile bounds and releases.

TEST_F(BlockTest, TileBoundsCoverTheExistingTiles) {
  TBlockImage B;
  B.SetSize(400, 400);
  int X = -1, Y = -1, W = -1, H = -1;
  // With no tiles the result is one tile at the origin, not an empty rectangle. The -1 values show
  // that all four outputs are written.
  B.TileBounds(X, Y, W, H);
  EXPECT_EQ(std::vector<int>({X, Y, W, H}), std::vector<int>({0, 0, 64, 64}));
  B.EnsureTile(1, 2);
  B.EnsureTile(3, 0);
  // Columns 1..3 and rows 0..2 give a box from (64, 0) that is 192 on each side, though only two
  // tiles lie in it.
  B.TileBounds(X, Y, W, H);
  EXPECT_EQ(std::vector<int>({X, Y, W, H}), std::vector<int>({64, 0, 192, 192}));
}

TEST_F(BlockTest, ReleaseUniformTilesComparesLow24Bits) {
  TBlockImage B;
  B.SetSize(300, 300);
  B.Fill(B.DefaultColour());
  // 300 / 64 = 4, so there are 5 x 5 tiles.
  EXPECT_EQ(B.TileCount(), 25);
  B.ReleaseUniformTiles();
  EXPECT_EQ(B.TileCount(), 0);
  // Tiles that differ from the default in the top byte alone are released, and that byte is lost
  // with them. The next line changes one low bit in tile (1, 3), which is enough to keep it.
  B.Fill(0xFF000000 | B.DefaultColour());  // differs in the top byte only
  B.SetPixel(100, 200, 0x00FFFFFE);
  B.ReleaseUniformTiles();
  EXPECT_EQ(TilesOf(B), (TTileSet{{1, 3}}));
}

TEST_F(BlockTest, ReleaseUniformTilesInExaminesItsOddRange) {
  struct TRow {
    const char* Name;
    int X, Y, W, H;
    int TX0, TX1, TY0, TY1;  // released columns and rows, ends included
  };
  // The examined columns run from X / 64 - 1 to X / 64 + W / 64, cut to the grid, and the rows
  // likewise. For X = 100, W = 100 that is 0..2, so tile 3 stays although pixels 192..199 lie in
  // it. For X = 600 it is 8..10.
  const TRow Rows[] = {
      {"one tile short on the right", 100, 100, 100, 10, 0, 2, 0, 1},
      {"aligned tile", 64, 64, 64, 64, 0, 2, 0, 2},
      {"origin", 0, 0, 1, 1, 0, 0, 0, 0},
      {"at the canvas end", 600, 600, 100, 100, 8, 10, 8, 10},
      {"zero size", 200, 300, 0, 0, 2, 3, 3, 4},
  };
  for (const TRow& R : Rows) {
    TBlockImage B;
    B.SetSize(640, 640);  // tiles 0..10
    // Every tile now holds the default colour, so each one examined is released and those left
    // over show exactly which were not examined.
    B.AllocateAll();
    B.ReleaseUniformTilesIn(R.X, R.Y, R.W, R.H);
    TTileSet Expected;
    for (int TY = 0; TY <= 10; ++TY)
      for (int TX = 0; TX <= 10; ++TX)
        if (TX < R.TX0 || TX > R.TX1 || TY < R.TY0 || TY > R.TY1) Expected.insert({TX, TY});
    EXPECT_EQ(TilesOf(B), Expected) << R.Name;
  }
  TBlockImage B;
  B.SetSize(200, 200);
  B.FillRect(0, 0, 200, 200, White);
  B.SetPixel(10, 10, Red);
  // The range is columns and rows 0..3, the whole grid here, so only the tile with the red pixel
  // is left.
  B.ReleaseUniformTilesIn(0, 0, 200, 200);
  EXPECT_EQ(TilesOf(B), (TTileSet{{0, 0}})) << "a differing tile stays";
}

TEST_F(BlockTest, AllocateAllCreatesEveryInRangeTile) {
  TBlockImage B;
  B.SetSize(128, 1);
  // 128 / 64 = 2, so a third column is created that lies wholly past the canvas.
  B.AllocateAll();
  EXPECT_EQ(TilesOf(B), (TTileSet{{0, 0}, {1, 0}, {2, 0}}));
  EXPECT_TRUE(PixelsAre(B, 0, 0, 192, 64, [](int, int) { return White; }));
}

// Whole-canvas transforms.

TEST_F(BlockTest, WholeCanvasTransformsMovePixels) {
  struct TRow {
    const char* Name;
    std::function<void(TBlock&)> Transform;
    std::function<std::uint32_t(int, int)> Expected;  // the pixel of the pattern afterwards
  };
  // Neither size is a multiple of 64, so a mirrored pixel changes both tile and offset: x = 0 goes
  // to 69, which is offset 5 in tile 1. Mirroring tile by tile would fail.
  constexpr int W = 70, H = 66;
  const auto Old = [](int X, int Y) { return X < 5 || Y < 3 ? Pattern(X, Y) : White; };
  const TRow Rows[] = {
      {"flip horizontal", [](TBlock& B) { B.FlipHorizontal(); },
       [&](int X, int Y) { return Old(W - 1 - X, Y); }},
      {"flip vertical", [](TBlock& B) { B.FlipVertical(); },
       [&](int X, int Y) { return Old(X, H - 1 - Y); }},
      {"flip horizontal twice",
       [](TBlock& B) {
         B.FlipHorizontal();
         B.FlipHorizontal();
       },
       Old},
      {"invert", [](TBlock& B) { B.Invert(); }, [&](int X, int Y) { return ~Old(X, Y); }},
      {"rotate 180",
       [](TBlock& B) {
         TBlockImage Dst;
         Dst.SetSize(W, H);
         B.Rotate180To(Dst);
         // The rotation needs a second block as its target, and cloning brings the result back
         // into the one being checked.
         Dst.CloneTo(B);
       },
       [&](int X, int Y) { return Old(W - 1 - X, H - 1 - Y); }},
  };
  for (const TRow& R : Rows) {
    TBlockImage B;
    B.SetSize(W, H);
    // The two strips touch three of the four in-range tiles. Tile (1, 1) stays absent, yet the
    // count after each transform is 4.
    FillPattern(B, 0, 0, 5, H);
    FillPattern(B, 0, 0, W, 3);
    R.Transform(B);
    EXPECT_TRUE(PixelsAre(B, 0, 0, W, H, R.Expected)) << R.Name;
    EXPECT_EQ(B.TileCount(), 4) << R.Name;
    // The transforms work on the canvas only, so a stored pixel beyond it must not be mirrored or
    // inverted.
    EXPECT_EQ(B.GetPixel(W, 0), White) << R.Name << ": stored pixel past the width";
    EXPECT_EQ(B.GetPixel(0, H), White) << R.Name << ": stored pixel past the height";
  }
}

// Blocks larger than a canvas: undo snapshots of big rectangles.

TEST_F(BlockTest, LargeBlocksHoldFarTilesSparsely) {
  struct TRow {
    const char* Name;
    int W, H;
  };
  const TRow Rows[] = {{"32767 x 100", 32767, 100}, {"65539 x 65539", 65539, 65539}};
  for (const TRow& R : Rows) {
    TBlockImage B;
    B.SetSize(R.W, R.H);
    const int FarX = R.W - 1, FarY = R.H - 1;
    // For width 32767 the far pixel 32766 is in tile 511, the last in range, and 64 further on is
    // tile 512, which is dropped.
    B.SetPixel(FarX, FarY, Red);
    B.SetPixel(FarX + 64, 0, Red);  // past the last in-range column: dropped
    // The second tile, column 101 and starting at x = 6464, sets the left edge of the bounds
    // below.
    B.SetPixel(6500, 0, 0x00123456);
    EXPECT_EQ(B.GetPixel(FarX, FarY), Red) << R.Name;
    EXPECT_EQ(B.GetPixel(FarX - 1, FarY), White) << R.Name;
    EXPECT_EQ(B.GetPixel(6500, 0), 0x00123456u) << R.Name;
    EXPECT_EQ(B.TileCount(), 2) << R.Name;
    int X, Y, W, H;
    B.TileBounds(X, Y, W, H);
    EXPECT_EQ(std::vector<int>({X, Y, W, H}),
              std::vector<int>({6464, 0, 64 * (FarX / 64) + 64 - 6464, 64 * (FarY / 64) + 64}))
        << R.Name;

    // Rectangle work over the whole block visits only what exists.
    TTC Dst;
    Dst.SetSize(64, 64);
    Dst.Fill(0);
    B.CopyRectTo(Dst, FarX - 63, FarY - 63, 64, 64, 0, 0);
    EXPECT_EQ(Dst.PixelRow(63)[63], Red) << R.Name;
    EXPECT_EQ(Dst.PixelRow(0)[0], White) << R.Name;
    // Placed so that the far pixel falls on the same spot as in the copy. Pixel (0, 0) meets an
    // absent tile and must stay White.
    B.MultiplyTo(Dst, -(FarX - 63), -(FarY - 63), 255);
    EXPECT_EQ(Dst.PixelRow(0)[0], White) << R.Name;
    TBlockImage Copy;
    Copy.SetSize(R.W, R.H);
    B.CopyToBlock(Copy, 0, 0);
    // Replaces what CopyToBlock put there, and the count of 2 shows that the tiles are not
    // doubled.
    B.CloneTo(Copy);
    EXPECT_EQ(Copy.TileCount(), 2) << R.Name;
    EXPECT_EQ(Copy.GetPixel(FarX, FarY), Red) << R.Name;
    // Paints over the red pixel, and any tiles the fill makes are plain White too. The release
    // then drops them all and leaves the tile at 6464.
    B.FillRect(FarX - 100, FarY - 100, 300, 300, White);
    B.ReleaseUniformTilesIn(FarX - 100, FarY - 100, 300, 300);
    EXPECT_EQ(B.TileCount(), 1) << R.Name;
    B.ReleaseUniformTiles();
    EXPECT_EQ(B.TileCount(), 1) << R.Name;
    EXPECT_EQ(Copy.GetPixel(FarX, FarY), Red) << R.Name << ": the clone owns its tiles";
  }
}

TEST_F(BlockTest, LargeBlockAllocatesAndReleasesEveryTile) {
  TBlockImage B;
  B.SetSize(32767, 100);
  B.AllocateAll();
  // Columns 0..511 and rows 0..1.
  EXPECT_EQ(B.TileCount(), 512 * 2);
  B.ReleaseUniformTiles();
  EXPECT_EQ(B.TileCount(), 0);
  B.SetSize(100, 100);  // back to a canvas-sized grid
  // Past the new size but still in tile (1, 1), so the write is kept after the grid has shrunk.
  B.SetPixel(127, 127, Red);
  EXPECT_EQ(TilesOf(B), (TTileSet{{1, 1}}));
}

TEST_F(BlockTest, NegativeSizesAreHarmless) {
  TBlockImage B;
  // Both quotients by 64 are below zero, so no tile is in range and every call that follows has
  // nothing to work on.
  B.SetSize(-1000, -70000);
  B.Fill(Red);
  B.AllocateAll();
  B.FlipHorizontal();
  B.FlipVertical();
  B.Invert();
  TTC Dst;
  Dst.SetSize(8, 8);
  Dst.Fill(0);
  B.CopyTo(Dst, 0, 0);
  B.CopyRectTo(Dst, 0, 0, -5, -5, 0, 0);
  EXPECT_EQ(B.TileCount(), 0);
  EXPECT_TRUE(BitmapIs(Dst, [](int, int) { return 0u; }));
  std::uint32_t T, R, G, Bl;
  // There is no pixel to clamp to, so the default colour comes back: 0xFF for red.
  B.GetChannels(5, 5, T, R, G, Bl, TAccumulate::No);
  EXPECT_EQ(R, 0xFFu);
}

}  // namespace
