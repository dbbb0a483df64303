// Blocks that share tiles read exactly as if each owned copies: whatever one of them writes,
// the other stays as it was, and the writer ends with the tiles and pixels it would have had
// with copies of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BitmapTestSupport.h"
#include "PixelByPixelCopy.h"
#include "raster/Block.h"
#include "support/PixelCompare.h"

namespace {

constexpr int W = 200;  // tile columns 0..3 in range, the last one mostly beyond the edge
constexpr int H = 150;  // tile rows 0..2

using TKind = TPixelKind;

// Random pixels in two tiles (one of them the edge tile, beyond the canvas too), a tile of
// one colour filled whole, an edge piece filled, and absent tiles.
void Paint(TBlock& B, TKind Kind, unsigned Seed) {
  // The seed alone decides the noise, so two calls with the same kind and seed paint equal blocks.
  std::mt19937 Rng(Seed);
  B.SetSize(W, H);
  B.SetDefaultColour(0x00F0E0D0);
  // T packs a tile as row * GridSize + column. For 3 + GridSize the remainder gives column 3 and
  // the quotient row 1, so PX runs from 192 to 255 and passes the canvas edge at 200.
  for (const int T : {0, 3 + GridSize})  // tiles (0, 0) and (3, 1)
    for (int Y = 0; Y < TileSize; ++Y)
      for (int X = 0; X < TileSize; ++X) {
        const int PX = T % GridSize * TileSize + X, PY = T / GridSize * TileSize + Y;
        // About a third of the channel values are forced to 0 and the rest are random bytes, so a
        // painted mask has many pixels that let nothing through.
        if (Kind == TKind::Colour)
          B.SetPixel(PX, PY, static_cast<std::uint32_t>(Rng()));
        else
          B.SetChannelPixel(PX, PY, static_cast<std::uint8_t>(Rng() % 3 ? Rng() : 0));
      }
  if (Kind == TKind::Colour) {
    // This covers tile (1, 0) exactly. Several write cases aim at this tile and its colour, so the
    // numbers here and in WriteCases must change together.
    B.FillRect(64, 0, 64, 64, 0xFF102030);
    // Columns 130 to 149 lie in tile column 2, while rows 100 to 129 cross the tile border at 128,
    // so the piece touches tiles (2, 1) and (2, 2) and fills neither.
    B.FillRect(130, 100, 20, 30, 0xFF405060);
  } else {
    B.FillChannelRect(64, 0, 64, 64, 200);
    B.FillChannelRect(130, 100, 20, 30, 90);
  }
}

// One kind of write, played on a block that shares its tiles and again on one that owns them.
// Write must therefore depend on its two arguments and on fixed data alone, or the two results
// could differ for reasons that have nothing to do with sharing.
struct TWriteCase {
  const char* Name;
  TKind Kind;
  // Writes into Target; Original is the block Target shares its tiles with, to read from.
  std::function<void(TBlock& Target, const TBlock& Original)> Write;
};

// A bitmap of noise, read by the bitmap transfers.
struct TNoise : TTC {
  TNoise() : TTC(150, 90) {
    std::mt19937 Rng(9);
    FillRandom(*this, Rng);
  }
};

// Built at the first call and then kept, so both runs of a case read the same noise.
const TTC& RandomBitmap() {
  static const TNoise Noise;
  return Noise;
}

// A painted mask with a tile of 0 throughout.
struct TPaintedMask : TBlockChannel {
  // Paint puts nothing in tile (0, 1), so the fill with 0 adds to the noise, the even tile and the
  // absent tiles a stretch whose mask value is 0 throughout.
  TPaintedMask() {
    Paint(*this, TKind::Channel, 5);
    FillChannelRect(0, 64, 64, 64, 0);
  }
};

const TBlockChannel& Mask() {
  static const TPaintedMask M;
  return M;
}

// The writes run on blocks painted by Paint with the matching Kind. A new writing method gets its
// sharing test by one more entry here; it needs a Kind that fits the method, since that picks the
// block type and the comparison.
std::vector<TWriteCase> WriteCases() {
  using K = TKind;
  return {
      {"set pixel", K::Colour, [](TBlock& T, const TBlock&) { T.SetPixel(70, 10, 1); }},
      {"blend pixel", K::Colour, [](TBlock& T, const TBlock&) { T.BlendPixel(5, 5, 7, 100); }},
      {"fill part of tiles", K::Colour,
       [](TBlock& T, const TBlock&) { T.FillRect(30, 20, 100, 100, 0xFF00FF00); }},
      {"fill with a tile's own colour", K::Colour,
       [](TBlock& T, const TBlock&) { T.FillRect(64, 0, 64, 64, 0xFF102030); }},
      {"fill all", K::Colour, [](TBlock& T, const TBlock&) { T.Fill(0xFF000000); }},
      {"load from a bitmap", K::Colour,
       [](TBlock& T, const TBlock&) { T.LoadFrom(RandomBitmap()); }},
      {"copy pixels from a bitmap", K::Colour,
       [](TBlock& T, const TBlock&) { T.CopyPixelsFrom(RandomBitmap(), 10, 10, 120, 70, 50, 40); }},
      {"copy from the original in place", K::Colour,
       [](TBlock& T, const TBlock& O) { O.CopyRectToBlock(T, 0, 0, W, H, 0, 0); }},
      {"copy from the original, shifted", K::Colour,
       [](TBlock& T, const TBlock& O) { O.CopyRectToBlock(T, 10, 5, 150, 100, 40, 30); }},
      {"copy from an empty block of another colour", K::Colour,
       [](TBlock& T, const TBlock&) {
         // Empty has a size but no tiles, so the copy can give nothing but its default colour. The
         // 180 x 140 rectangle covers tile columns and rows 0 and 1 whole and ends inside column 2
         // and row 2, so both whole and partly covered tiles are met.
         TBlockImage Empty;
         Empty.SetSize(W, H);
         Empty.CopyRectToBlock(T, 0, 0, 180, 140, 0, 0);
       }},
      {"clone of another block", K::Colour,
       [](TBlock& T, const TBlock&) {
         // Other is destroyed when the lambda returns, while T is compared afterwards, so the
         // tiles T received must outlive the block they came from. Paint gives Other the same W x
         // H as T.
         TBlockImage Other;
         Paint(Other, K::Colour, 2);
         Other.CloneTo(T);
       }},
      {"paint through a mask", K::Colour,
       [](TBlock& T, const TBlock&) { T.PaintColourThroughMask(Mask(), 0, 0, W, H, 0xFF0000FF); }},
      {"flip vertical", K::Colour, [](TBlock& T, const TBlock&) { T.FlipVertical(); }},
      {"flip horizontal", K::Colour, [](TBlock& T, const TBlock&) { T.FlipHorizontal(); }},
      {"invert", K::Colour, [](TBlock& T, const TBlock&) { T.Invert(); }},
      {"turned half round from the original", K::Colour,
       [](TBlock& T, const TBlock& O) { O.Rotate180To(T); }},
      {"allocate all", K::Colour, [](TBlock& T, const TBlock&) { T.AllocateAll(); }},
      {"release uniform tiles", K::Colour,
       [](TBlock& T, const TBlock&) {
         // The new default equals the colour of tile (1, 0), 0xFF102030, in all but the top byte.
         // It must be set before the release, because Paint's own default matches no tile it
         // fills.
         T.SetDefaultColour(0x00102030);
         T.ReleaseUniformTiles();
       }},
      {"release uniform tiles around a rectangle", K::Colour,
       [](TBlock& T, const TBlock&) {
         // Same default as in the case above, but the 10 x 10 rectangle lies wholly inside tile
         // (1, 0), the one whose colour matches.
         T.SetDefaultColour(0x00102030);
         T.ReleaseUniformTilesIn(64, 0, 10, 10);
       }},
      {"colour disc", K::Colour,
       [](TBlock& T, const TBlock&) { T.DrawColourDisc(0x123456, TSoft::Yes, 64, 60, 30, 0.8f); }},
      {"blur disc of the original", K::Colour,
       [](TBlock& T, const TBlock& O) { T.DrawBlurDisc(O, 2, 70, 64, 25); }},
      {"masked blur of the original", K::Colour,
       [](TBlock& T, const TBlock& O) { O.MaskedBlurTo(T, Mask(), 20, 20, 150, 100); }},
      {"set channel pixel", K::Channel,
       [](TBlock& T, const TBlock&) { T.SetChannelPixel(70, 10, 1); }},
      {"fill channel part of tiles", K::Channel,
       [](TBlock& T, const TBlock&) { T.FillChannelRect(30, 20, 100, 100, 0); }},
      {"fill channel all", K::Channel, [](TBlock& T, const TBlock&) { T.FillChannel(7); }},
      {"clear channel", K::Channel, [](TBlock& T, const TBlock&) { T.ClearChannel(); }},
      {"channel copy from the original, shifted", K::Channel,
       [](TBlock& T, const TBlock& O) { O.CopyChannelRectTo(T, 10, 5, 150, 100, 40, 30); }},
      {"channel copy from the original in place", K::Channel,
       [](TBlock& T, const TBlock& O) { O.CopyChannelRectTo(T, 0, 0, W, H, 0, 0); }},
      {"channel copy from an empty block", K::Channel,
       [](TBlock& T, const TBlock&) {
         TBlockChannel Empty;
         Empty.SetSize(W, H);
         Empty.CopyChannelTo(T, 0, 0);
       }},
      {"channel disc", K::Channel,
       [](TBlock& T, const TBlock&) { T.DrawChannelDisc(255, 64, 60, 30, 0.9f, TSoft::No); }},
      {"row span", K::Channel,
       [](TBlock& T, const TBlock&) { T.DrawChannelRowSpan(64, 255, 10.5f, 190.2f, 1.0f); }},
      {"column span", K::Channel,
       [](TBlock& T, const TBlock&) { T.DrawChannelColumnSpan(64, 255, 1.5f, 140.2f, 1.0f); }},
      {"polygon", K::Channel,
       [](TBlock& T, const TBlock&) {
         // Three corners are counted in the call; the fourth element is a zero point beyond them.
         TPoint P[] = {{10, 10}, {190, 30}, {100, 140}, {}};
         T.FillPolygon(P, 3);
       }},
  };
}

// Plays each write on a block that shares tiles and on a pixel-by-pixel twin, then checks two
// things: the block on the other side of the sharing still equals a twin made before the write,
// and the written block equals the written twin.
TEST(TileSharing, EveryWriteLeavesTheBlocksSharingItsTilesAlone) {
  for (const TWriteCase& C : WriteCases()) {
    // Either holder of a shared tile may be the one that writes, so the original is tested as the
    // writer as well as the copy.
    for (const bool WriteTheCopy : {true, false}) {
      SCOPED_TRACE(std::string(C.Name) +
                   (WriteTheCopy ? ", into the copy" : ", into the original"));
      TBlockImage OriginalImage, CopyImage, OwnImage, UntouchedImage;
      TBlockChannel OriginalMask, CopyMask, OwnMask, UntouchedMask;
      const bool Colour = C.Kind == TKind::Colour;
      // Both kinds of block are declared and the case picks one set. The cast makes TBlock the
      // common type of the two branches, so the reference binds to the block itself and the rest
      // of the test is written once.
      TBlock& Original = Colour ? static_cast<TBlock&>(OriginalImage) : OriginalMask;
      TBlock& Copy = Colour ? static_cast<TBlock&>(CopyImage) : CopyMask;
      TBlock& Own = Colour ? static_cast<TBlock&>(OwnImage) : OwnMask;
      TBlock& Untouched = Colour ? static_cast<TBlock&>(UntouchedImage) : UntouchedMask;
      Paint(Original, C.Kind, 1);
      Copy.SetSize(W, H);
      Original.CloneTo(Copy);  // shares every tile
      CopyPixelByPixel(Original, Own, C.Kind);
      // Taken before any write and sharing no tile with Original, so a write that leaks through a
      // shared tile cannot change the expected pixels along with the actual ones.
      CopyPixelByPixel(Original, Untouched, C.Kind);
      TBlock& Written = WriteTheCopy ? Copy : Original;
      const TBlock& Other = WriteTheCopy ? Original : Copy;
      // Own is written as Written is, reading from a block equal to the one Written shares.
      C.Write(Own, Other);
      // Written comes second, while Own has already read Other as it was painted. Were the order
      // reversed, a write leaking into Other would feed the same wrong pixels to Own and could
      // hide the difference.
      C.Write(Written, Other);
      EXPECT_TRUE(SameBlock(Other, Untouched, C.Kind)) << "the other holder changed";
      EXPECT_TRUE(SameBlock(Written, Own, C.Kind)) << "the writer differs from one with copies";
    }
  }
}

}  // namespace
