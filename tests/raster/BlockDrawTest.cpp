/*
 * Draws discs, spans and blurs on small blocks and compares single pixels, whole areas and tile
 * counts with known results. Expected values are either worked out by hand from sample counts or,
 * for the blur disc, come from a second, plain implementation run on a copy of the same canvas.
 * Tile counts matter beside the pixels, because a block holds tiles only where something was
 * stored and a drawing call must create the right ones. The tests build their own blocks and share
 * no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "raster/Block.h"
#include "raster/PixelKernels.h"
#include "support/PixelCompare.h"

namespace {

using BlockDrawTest = ::testing::Test;

// ---------------------------------------------------------------------------------------------
// Coverage discs

TEST_F(BlockDrawTest, ChannelDiscWithoutPositiveRadiusChangesNothing) {
  // NaN needs its own case: it compares false with everything, so a guard of the form Radius <= 0
  // would let it through.
  for (const float Radius : {0.0f, -0.5f, -10.0f, std::numeric_limits<float>::quiet_NaN()}) {
    TBlockChannel B;
    B.SetSize(100, 100);
    B.DrawChannelDisc(255, 50, 50, Radius, 1, TSoft::No);
    B.DrawChannelDisc(255, 50, 50, Radius, 1, TSoft::Yes);
    // Having no tile is stricter than reading zeros, since a tile full of zeros would read the
    // same.
    EXPECT_EQ(B.TileCount(), 0) << "radius " << Radius;
  }
}

TEST_F(BlockDrawTest, ChannelDiscRadius10StaysInsideItsSquare) {
  TBlockChannel B;
  B.SetSize(128, 128);
  B.DrawChannelDisc(255, 50, 50, 10, 1, TSoft::No);
  EXPECT_EQ(B.GetChannelPixel(50, 50), 255);
  // Inside the square 40..60 the expected value is the pixel's own, so that part matches by
  // construction; the check is that everything outside is 0.
  EXPECT_TRUE(ChannelPixelsAre(B, [&](int X, int Y) {
    return X < 40 || X > 60 || Y < 40 || Y > 60 ? 0 : B.GetChannelPixel(X, Y);
  }));
}

// Worked by hand on the fifth-pixel grid: centre (250, 250), RR = 2500 (radius 50 samples);
// pixel (x, y) has its top-left corner at (5x - 250, 5y - 250).
TEST_F(BlockDrawTest, ChannelDiscCoverageCounts) {
  struct TCase {
    const char* Name;
    TSoft S;
    int X, Y;
    int Expected;
  };
  // A sample counts when DX * DX + DY * DY < 2500. Left rim, pixel (40, 50): DX runs from -50 to
  // -46 and DY from 0 to 4; the column at -50 is out, as 2500 is not below 2500, and the other 20
  // samples are in, so 255 * 20 / 25 = 204. Diagonal rim, pixel (42, 43): the columns DX = -40 to
  // -36 have 0, 1, 2, 3 and 4 samples in, 10 in total, which gives 102. Pixel (42, 42) has its
  // nearest sample at (-36, -36), and 2592 is out.
  const TCase Cases[] = {
      {"centre", TSoft::No, 50, 50, 255},
      {"interior off centre", TSoft::No, 43, 43, 255},
      {"left rim: 20 of 25 samples", TSoft::No, 40, 50, 204},
      {"top rim: 20 of 25 samples", TSoft::No, 50, 40, 204},
      {"right rim: all 25 samples though a corner is out", TSoft::No, 59, 50, 255},
      {"beyond the right rim: every corner out", TSoft::No, 60, 50, 0},
      {"diagonal rim: 10 of 25 samples", TSoft::No, 42, 43, 102},
      {"diagonal rim, transposed", TSoft::No, 43, 42, 102},
      {"rim pixel with one corner in but no sample", TSoft::No, 42, 42, 0},
      {"soft centre: (255 * 255) shr 8", TSoft::Yes, 50, 50, 254},
      // S = 255 - (1225 * 255) div 2500 = 131; (255 * 131) shr 8 = 130.
      {"soft interior", TSoft::Yes, 43, 50, 130},
      // S = 255 - (2500 * 255) div 2500 = 0 at the corner: nothing on the left rim.
      {"soft rim falls to 0", TSoft::Yes, 40, 50, 0},
  };
  for (const TCase& C : Cases) {
    // A new block for each case, because a disc keeps the larger coverage and an earlier hard disc
    // would hide a later soft one.
    TBlockChannel B;
    B.SetSize(128, 128);
    B.DrawChannelDisc(255, 50, 50, 10, 1, C.S);
    EXPECT_EQ(B.GetChannelPixel(C.X, C.Y), C.Expected) << C.Name;
  }
}

TEST_F(BlockDrawTest, ChannelDiscKeepsTheLargerCoverage) {
  struct TCase {
    const char* Name;
    std::uint8_t Before, Offered, After;
  };
  const TCase Cases[] = {
      {"a weaker dab leaves it", 200, 128, 200},
      {"a stronger dab raises it", 200, 250, 250},
      {"an equal dab leaves it", 200, 200, 200},
      {"an empty pixel takes the dab", 0, 90, 90},
  };
  for (const TCase& C : Cases) {
    TBlockChannel B;
    B.SetSize(64, 64);
    B.SetChannelPixel(20, 20, C.Before);
    // Pixel (20, 20) lies wholly inside this hard disc, so at opacity 1 it is offered exactly
    // C.Offered and the result is the larger of the two values.
    B.DrawChannelDisc(C.Offered, 20, 20, 6, 1, TSoft::No);
    EXPECT_EQ(B.GetChannelPixel(20, 20), C.After) << C.Name;
  }
}

// A disc of radius 3 or less counts the samples of every pixel of its square, even of one
// whose four corners are all outside.
TEST_F(BlockDrawTest, SmallChannelDiscCountsSamplesEverywhere) {
  // Centre (50, 52) in fifths, RR = 4. Pixel (10, 10) has its corners at (0, -2), (5, -2),
  // (0, 3), (5, 3), all outside, yet 6 of its samples are inside: (0 | 1, -1 | 0 | 1).
  TBlockChannel B;
  B.SetSize(64, 64);
  // In fifths 10.5 becomes 52.5, cut to 52, and the radius 2.5, cut to 2, hence RR = 4. The value
  // 250 is a multiple of 25, so the expected 60 and 30 involve no rounding.
  B.DrawChannelDisc(250, 10, 10.5f, 0.5f, 1, TSoft::No);
  EXPECT_EQ(B.GetChannelPixel(10, 10), 250 * 6 / 25);
  EXPECT_EQ(B.GetChannelPixel(9, 10), 250 * 3 / 25) << "samples (-1, -1 | 0 | 1)";
}

// ---------------------------------------------------------------------------------------------
// Colour discs

TEST_F(BlockDrawTest, ColourDiscBelowRadius3IgnoresSoft) {
  TBlockImage Hard, Softened;
  Hard.SetSize(64, 64);
  Softened.SetSize(64, 64);
  Hard.DrawColourDisc(0x00203040, TSoft::No, 20.3f, 20.7f, 2.5f, 0.8f);
  Softened.DrawColourDisc(0x00203040, TSoft::Yes, 20.3f, 20.7f, 2.5f, 0.8f);
  EXPECT_TRUE(SameStoredPixels(Softened, Hard, TPixelKind::Colour));
  // Radius 3 is the first that honours softness. This second pair of discs lies clear of the
  // first, so pixel (40, 40) shows only the new draw.
  Hard.DrawColourDisc(0x00203040, TSoft::No, 40, 40, 3, 1);
  Softened.DrawColourDisc(0x00203040, TSoft::Yes, 40, 40, 3, 1);
  EXPECT_NE(Softened.GetPixel(40, 40), Hard.GetPixel(40, 40)) << "radius 3 is soft";
}

TEST_F(BlockDrawTest, ColourDiscAlphas) {
  // Quarter-pixel grid: centre (202, 202), RR = 1600. Pixel (60, 50) has its corner at
  // (38, -2): samples with dx = 38, 39 are inside and 40, 41 are not, in all four rows.
  TBlockImage B;
  B.SetSize(128, 128);
  B.DrawColourDisc(0x00000000, TSoft::No, 50.5f, 50.5f, 10, 1);
  EXPECT_EQ(B.GetPixel(50, 50), 0xFF000000u) << "interior: alpha 255 stores the whole colour";
  // 8 of 16 samples: alpha 127, white towards black: 255 + (2 * 127 * -127) / 255 = 129; the
  // top byte stays.
  EXPECT_EQ(B.GetPixel(60, 50), 0x00818181u);
  // The corner of pixel (61, 50) is at DX = 244 - 202 = 42, beyond the radius of 40. An image
  // pixel that was never drawn reads as white with a top byte of 0.
  EXPECT_EQ(B.GetPixel(61, 50), 0x00FFFFFFu) << "outside";
  // The disc ends at pixel 60, before the tile edge at 64, so it touches one tile only.
  EXPECT_EQ(B.TileCount(), 1);
}

// A rim pixel without a sample inside still goes through the blend (at alpha 0), so its tile
// is created.
TEST_F(BlockDrawTest, ColourDiscRimPixelWithoutSamplesCreatesItsTile) {
  // Centre (256, 256) in quarters, RR = 1: each of the four pixels round (64, 64) has the
  // corner (0, 0) inside, but only pixel (64, 64) has a sample inside, (0, 0): alpha 15.
  TBlockImage B;
  B.SetSize(200, 200);
  B.DrawColourDisc(0x00000000, TSoft::No, 64, 64, 0.3f, 1);
  // 64 is a tile edge, so the four pixels round (64, 64) lie in four different tiles. Three of
  // those tiles exist although their pixels still read as white.
  EXPECT_EQ(B.TileCount(), 4);
  EXPECT_EQ(B.GetPixel(63, 63), 0x00FFFFFFu);
  EXPECT_EQ(B.GetPixel(63, 64), 0x00FFFFFFu);
  // 255 + (2 * 15 * -127) / 255 = 241.
  EXPECT_EQ(B.GetPixel(64, 64), 0x00F1F1F1u);
}

TEST_F(BlockDrawTest, ColourDiscOverTheCanvasEdge) {
  // A 100 x 100 block has tile columns 0 and 1 (pixels up to 127): the part of the disc in
  // tile column 1 beyond the width is stored, the rest is dropped.
  TBlockImage B;
  B.SetSize(100, 100);
  B.DrawColourDisc(0x00102030, TSoft::No, 127, 50, 6, 1);
  // The centre of the disc is beyond the width of 100 yet is stored, since storage goes by whole
  // tiles.
  EXPECT_EQ(B.GetPixel(127, 50), 0xFF102030u);
  EXPECT_EQ(B.GetPixel(122, 50), 0xFF102030u);
  // The disc reaches past 128, but a width of 100 gives 100 / 64 + 1 = 2 tile columns, so there is
  // no third one to create.
  EXPECT_FALSE(B.HasTileAt(128, 50));
  B.DrawColourDisc(0x00102030, TSoft::No, -3, -3, 6, 1);
  // From the centre (-3, -3) the far corner of pixel (0, 0) is at (16, 16) in quarters: 512 is
  // below RR = 24 * 24 = 576, so the pixel is fully inside and takes the whole colour.
  EXPECT_EQ(B.GetPixel(0, 0), 0xFF102030u);
}

TEST_F(BlockDrawTest, DiscsTakeHostileInputsQuietly) {
  const float Inf = std::numeric_limits<float>::infinity();
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  struct TCase {
    const char* Name;
    float CX, CY, Radius, Opacity;
  };
  const TCase Cases[] = {
      {"far away", 1e30f, -1e30f, 5, 1},  {"infinite radius", 10, 10, Inf, 1},
      {"NaN centre", NaN, NaN, 5, 1},     {"NaN radius", 10, 10, NaN, 1},
      {"huge opacity", 10, 10, 5, 1e30f}, {"negative opacity", 10, 10, 5, -3},
      {"huge radius", 10, 10, 1e9f, 1},
  };
  for (const TCase& C : Cases) {
    TBlockImage Image, Source;
    TBlockChannel Mask;
    Image.SetSize(64, 64);
    Source.SetSize(64, 64);
    Mask.SetSize(64, 64);
    Image.DrawColourDisc(0x00FF0000, TSoft::Yes, C.CX, C.CY, C.Radius, C.Opacity);
    Image.DrawBlurDisc(Source, 3, C.CX, C.CY, C.Radius);
    Mask.DrawChannelDisc(255, C.CX, C.CY, C.Radius, C.Opacity, TSoft::Yes);
    // The case's numbers serve as span ends here, from C.CX to C.Radius. Several cases therefore
    // give a span whose end lies before its start, such as 10 to 5.
    Mask.DrawChannelRowSpan(5, 255, C.CX, C.Radius, C.Opacity);
    Mask.DrawChannelColumnSpan(5, 255, C.CY, C.Radius, C.Opacity);
    SUCCEED() << C.Name;
  }
  TBlockImage Huge;
  Huge.SetSize(64, 64);
  Huge.DrawColourDisc(0x00FF0000, TSoft::No, 10, 10, Inf, 1);
  // The area is 128 x 128 although the block is 64 x 64, because 64 / 64 + 1 = 2 tiles exist on
  // each side. The top byte FF shows that the pixels were stored at alpha 255, not blended.
  EXPECT_TRUE(PixelsAre(Huge, 0, 0, 128, 128, [](int, int) { return 0xFFFF0000u; }))
      << "a disc larger than the block covers all of it";
}

// ---------------------------------------------------------------------------------------------
// Spans

TEST_F(BlockDrawTest, SpansCountSixtyFourthsAtTheirEnds) {
  // From 10.5 to 12.25: half length Trunc(0.875 * 64) = 56, centre Trunc(11.375 * 64) = 728.
  struct TCase {
    const char* Name;
    float Opacity;
    int Expected[5];  // pixels 9..13
  };
  // Points less than 56 from 728 run from 673 to 783. Pixel 10 spans points 640 to 703 and has 31
  // of them in, so 255 * 31 / 64 = 123; pixel 12 starts at 768 and has 16, so 255 * 16 / 64 = 63.
  // At half opacity the same counts give 127 * 31 / 64 = 61 and 127 * 16 / 64 = 31.
  const TCase Cases[] = {
      {"full opacity", 1.0f, {0, 123, 255, 63, 0}},
      {"half opacity: v = 127", 0.5f, {0, 61, 127, 31, 0}},
  };
  for (const TCase& C : Cases) {
    // Rows and columns must give the same numbers, so one table checks both directions.
    TBlockChannel Rows, Columns;
    Rows.SetSize(64, 64);
    Columns.SetSize(64, 64);
    Rows.DrawChannelRowSpan(7, 255, 10.5f, 12.25f, C.Opacity);
    Columns.DrawChannelColumnSpan(7, 255, 10.5f, 12.25f, C.Opacity);
    for (int I = 0; I < 5; ++I) {
      EXPECT_EQ(Rows.GetChannelPixel(9 + I, 7), C.Expected[I]) << C.Name << ", row pixel " << 9 + I;
      EXPECT_EQ(Columns.GetChannelPixel(7, 9 + I), C.Expected[I])
          << C.Name << ", column pixel " << 9 + I;
    }
    EXPECT_EQ(Rows.GetChannelPixel(11, 6), 0);
  }
}

TEST_F(BlockDrawTest, SpansKeepTheLargerCoverage) {
  TBlockChannel B;
  B.SetSize(64, 64);
  B.SetChannelPixel(10, 3, 200);
  B.SetChannelPixel(11, 3, 100);
  // Pixels 10 and 11 lie well inside the span and are offered the full 150, which loses to 200 and
  // beats 100.
  B.DrawChannelRowSpan(3, 150, 5, 20, 1);
  EXPECT_EQ(B.GetChannelPixel(10, 3), 200);
  EXPECT_EQ(B.GetChannelPixel(11, 3), 150);
}

// ---------------------------------------------------------------------------------------------
// Blurs

// Random pixels over part of the block (top bytes too); the rest keeps the default colour.
void FillRandom(TBlock& B, std::mt19937& Rng, int W, int H) {
  B.SetSize(W, H);
  B.SetDefaultColour(0x00336699);
  // Pixels with both coordinates at 64 or more are left unset. On a 100 x 80 block that is the
  // whole tile (1, 1), so the blurs also have to read, and draw into, an area that holds only the
  // default colour.
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      if (X < 64 || Y < 64) B.SetPixel(X, Y, static_cast<std::uint32_t>(Rng()));
}

// The blur disc as stated, summing every box pixel on its own.
void PlainBlurDisc(TBlock& Target, const TBlock& Source, int Spread, float CX, float CY,
                   float Radius) {
  // Centre and radius are cut to whole quarter pixels first, and the geometry below uses only
  // these integers, so it is exact.
  const int R4 = static_cast<int>(4 * Radius), CX4 = static_cast<int>(4 * CX),
            CY4 = static_cast<int>(4 * CY);
  const long RR = long{R4} * R4;
  const int S = Spread == 0 ? 1 : Spread;
  // The box has 2 * S + 1 pixels on a side: spread 1 averages 9 pixels and spread 200 averages 401
  // * 401 = 160801.
  const long N = long{2 * S + 1} * (2 * S + 1);
  const auto In = [&](long DX, long DY) { return DX * DX + DY * DY < RR; };
  // These bounds only need to enclose the disc; the corner test below decides which pixels are
  // drawn.
  for (int Y = static_cast<int>(CY - Radius); Y <= static_cast<int>(CY + Radius + 1); ++Y)
    for (int X = static_cast<int>(CX - Radius); X <= static_cast<int>(CX + Radius + 1); ++X) {
      // Offset of the pixel's top-left corner from the centre, in quarters; a pixel is 4 quarters
      // wide, hence the + 4 for its other corners.
      const long DX = 4 * X - CX4, DY = 4 * Y - CY4;
      // Only pixels with all four corners inside are drawn, so the disc has no partly covered rim.
      // A radius below a quarter pixel gives RR = 0, nothing is inside, and the division by RR
      // below is not reached.
      if (!(In(DX, DY) && In(DX + 4, DY) && In(DX, DY + 4) && In(DX + 4, DY + 4))) continue;
      // Alpha falls with the squared distance of the top-left corner, not of the pixel's middle.
      // With radius 8, RR = 1024: at DX = 16, DY = 0 it is 255 - 256 * 255 / 1024 = 255 - 63 =
      // 192.
      const long Alpha = std::max(255 - ((DX * DX + DY * DY) * 255) / RR, 0L);
      // The sums start again for each pixel and collect the whole box. At spread 200 a channel
      // reaches at most 160801 * 255, about 41 million, which fits in 32 bits.
      std::uint32_t Top = 0, R = 0, G = 0, B = 0;
      for (int I = -S; I <= S; ++I)
        for (int J = -S; J <= S; ++J)
          Source.GetChannels(X + J, Y + I, Top, R, G, B, TAccumulate::Yes);
      // The means are cut, not rounded. The summed top byte is left out and FF put in its place.
      const std::uint32_t C = (R / N) << 16 | (G / N) << 8 | (B / N) | 0xFF000000u;
      Target.BlendPixel(X, Y, C, static_cast<std::uint8_t>(Alpha));
    }
}

TEST_F(BlockDrawTest, BlurDiscEqualsTheDirectBoxSum) {
  struct TCase {
    const char* Name;
    int Spread;
    float CX, CY, Radius;
  };
  // The tiny disc expects an unchanged canvas: its radius is 3 quarters, and a 4-quarter pixel
  // with one corner on the centre has other corners outside. The disc at x = 120 lies beyond the
  // width of 100 but within tile column 1, so its pixels are stored and compared.
  const TCase Cases[] = {
      {"spread 0 acts as 1", 0, 40.3f, 33.8f, 9.6f},
      {"spread 1 in the middle", 1, 50, 50, 12.7f},
      {"spread 4 over the top-left corner", 4, 1.5f, 2.25f, 14},
      {"spread 5 over the right and bottom edges", 5, 98.6f, 79.1f, 20},
      {"spread 40 reaching past every edge", 40, 60, 40, 12.7f},
      {"spread 200, far larger than the canvas", 200, 90, 10, 3.5f},
      {"large disc, small spread", 2, 50, 40, 45},
      {"disc outside the canvas but in range", 3, 120, 20, 6},
      {"tiny disc", 6, 30, 30, 0.9f},
  };
  struct TWay {
    const char* Name;
    TKernelPath Path;
    TBoxSumMethod Sums;
  };
  const TWay Ways[] = {
      {"row form", TKernelPath::Fast, TBoxSumMethod::Sliding},
      {"reference path, sliding sums", TKernelPath::Reference, TBoxSumMethod::Sliding},
      {"reference path, direct sums", TKernelPath::Reference, TBoxSumMethod::Direct}};
  for (const TWay& W : Ways) {
    // Both scopes are named objects so that they last through this way's cases; unnamed
    // temporaries would end with their own statement.
    const TKernelPathScope Path(W.Path);
    const TBoxSumsScope Sums(W.Sums);
    const char* PathName = W.Name;
    // Seeding inside the loop gives each way the same source and the same canvases, while the
    // cases of one way still get different canvases.
    std::mt19937 Rng(3);
    TBlockImage Source;
    FillRandom(Source, Rng, 100, 80);
    for (const TCase& C : Cases) {
      TBlockImage Drawn, Plain;
      FillRandom(Drawn, Rng, 100, 80);
      Plain.SetSize(100, 80);
      // Both canvases must start equal, as the discs blend into what is already there and the tile
      // counts are compared too.
      Drawn.CloneTo(Plain);
      Drawn.DrawBlurDisc(Source, C.Spread, C.CX, C.CY, C.Radius);
      PlainBlurDisc(Plain, Source, C.Spread, C.CX, C.CY, C.Radius);
      EXPECT_TRUE(SameStoredPixels(Drawn, Plain, TPixelKind::Colour)) << PathName << ": " << C.Name;
      // Catches a tile created by one form only, which equal pixel values would not show.
      EXPECT_EQ(Drawn.TileCount(), Plain.TileCount()) << PathName << ": " << C.Name;
    }
  }
}

// A source of no size reads as its pixel (0, 0) everywhere, as its reads clamp there.
TEST_F(BlockDrawTest, BlurDiscFromASourceWithoutPixels) {
  TBlockImage Source, Drawn, Plain;
  Source.SetSize(0, 0);
  // A size of 0 still gives 0 / 64 + 1 = 1 tile in each direction, so pixel (0, 0) can be stored.
  Source.SetPixel(0, 0, 0x00446688);
  Drawn.SetSize(64, 64);
  Plain.SetSize(64, 64);
  Drawn.DrawBlurDisc(Source, 3, 20, 20, 8);
  PlainBlurDisc(Plain, Source, 3, 20, 20, 8);
  EXPECT_TRUE(SameStoredPixels(Drawn, Plain, TPixelKind::Colour));
  // The 49 box reads return the same pixel, so the mean is its colour, and alpha 255 stores it
  // with the top byte FF.
  EXPECT_EQ(Drawn.GetPixel(20, 20), 0xFF446688u) << "alpha 255 at the centre";
}

TEST_F(BlockDrawTest, MaskedBlur) {
  TBlockImage Source, Target;
  TBlockChannel Mask;
  Source.SetSize(64, 64);
  Target.SetSize(64, 64);
  Mask.SetSize(64, 64);
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 8; ++X)
      Source.SetPixel(X, Y, static_cast<std::uint32_t>(0x12000000 + (X * 31 + Y * 17) * 0x010305));
  const auto Byte = [&](int X, int Y, int Shift) {
    // Reads beyond the 64 x 64 canvas repeat the nearest edge pixel.
    const int CX = std::clamp(X, 0, 63), CY = std::clamp(Y, 0, 63);
    return static_cast<int>(Source.GetPixel(CX, CY) >> Shift & 0xFF);
  };
  // (w * centre + the eight neighbours) div (8 + w), by hand for each byte.
  const auto Weighted = [&](int X, int Y, int W) {
    // Blurred pixels get the top byte FF, whereas pixels copied at mask 0 or 1 keep the one from
    // the source.
    std::uint32_t C = 0xFF000000u;
    for (const int Shift : {0, 8, 16}) {
      int Sum = 0;
      for (int I = -1; I <= 1; ++I)
        for (int J = -1; J <= 1; ++J) Sum += Byte(X + J, Y + I, Shift) * (I == 0 && J == 0 ? W : 1);
      C |= static_cast<std::uint32_t>(Sum / (8 + W)) << Shift;
    }
    return C;
  };
  struct TCase {
    const char* Name;
    int X, Y;
    std::uint8_t M;
    std::uint32_t Expected;
  };
  // For masks 2 to 31 the centre weight is 32 minus the mask: 30 for mask 2, 12 for mask 20, 1 for
  // mask 31; at 255 it is 1. At the corner three of the eight neighbours clamp onto (0, 0) itself,
  // so that pixel counts 12 + 3 = 15 times out of 20.
  const TCase Cases[] = {
      {"mask 0 copies the pixel, top byte included", 3, 3, 0, Source.GetPixel(3, 3)},
      {"mask 1 copies the pixel", 4, 3, 1, Source.GetPixel(4, 3)},
      {"mask 255: the plain 3 x 3 mean", 3, 4, 255, Weighted(3, 4, 1)},
      {"mask 31: centre weight 1", 5, 5, 31, Weighted(5, 5, 1)},
      {"mask 2: centre weight 30", 2, 5, 2, Weighted(2, 5, 30)},
      {"mask 20 at the corner, clamped reads", 0, 0, 20, Weighted(0, 0, 12)},
  };
  for (const TCase& C : Cases) Mask.SetChannelPixel(C.X, C.Y, C.M);
  Source.MaskedBlurTo(Target, Mask, 0, 0, 8, 8);
  for (const TCase& C : Cases) EXPECT_EQ(Target.GetPixel(C.X, C.Y), C.Expected) << C.Name;
  EXPECT_EQ(Target.GetPixel(8, 0), Target.DefaultColour()) << "outside the rectangle";
}

}  // namespace
