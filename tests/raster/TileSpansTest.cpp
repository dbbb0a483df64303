// Where the rows of a tile differ from a colour: a composite passes over the rest of a layer's
// tile, so the spans must follow the pixels exactly, also once the tile is written again and
// when several threads ask for them at once.
#include <gtest/gtest.h>

#include <barrier>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "BitmapTestSupport.h"
#include "raster/Tile.h"

namespace {

bool SameSpans(const TRowSpans& A, const TRowSpans& B) {
  return std::equal(A.Begin, A.Begin + TileSize, B.Begin) &&
         std::equal(A.End, A.End + TileSize, B.End) && A.AllEmpty == B.AllEmpty &&
         A.AllFull == B.AllFull;
}

// The spans worked out pixel by pixel.
TRowSpans SpansOf(const TTile& T, std::uint32_t Colour) {
  TRowSpans S{{}, {}, true, true};
  for (int Y = 0; Y < TileSize; ++Y) {
    const std::uint32_t* Row = T.ColourPixels().PixelRow(Y);
    int B = -1, E = 0;
    for (int X = 0; X < TileSize; ++X)
      if (((Row[X] ^ Colour) & 0xFFFFFF) != 0) {
        if (B < 0) B = X;
        E = X + 1;
      }
    B = B < 0 ? 0 : B;
    S.Begin[Y] = static_cast<std::uint8_t>(B);
    S.End[Y] = static_cast<std::uint8_t>(E);
    S.AllEmpty = S.AllEmpty && B == E;
    S.AllFull = S.AllFull && B == 0 && E == TileSize;
  }
  return S;
}

// A tile of Colour (under top bytes of any value) whose rows differ from it nowhere, at both
// ends, or over runs that may hold the colour inside them.
TTileRef PaintedTile(std::uint32_t Colour, std::mt19937& Rng) {
  TTileRef T = TTile::Uniform(TTileKind::Colour, Colour);
  TTC& P = T->WritableColourPixels();
  for (int Y = 0; Y < TileSize; ++Y) {
    std::uint32_t* Row = P.PixelRow(Y);
    for (int X = 0; X < TileSize; ++X) Row[X] = Colour ^ (static_cast<std::uint32_t>(Rng()) << 24);
    const int Kind = Between(Rng, 0, 3);
    if (Kind == 0) continue;
    const int B = Kind == 1 ? 0 : Between(Rng, 0, TileSize - 1);
    const int E = Kind == 1 ? TileSize : Between(Rng, B + 1, TileSize);
    for (int X = B; X < E; ++X)
      if (X == B || X == E - 1 || Between(Rng, 0, 2) > 0)
        Row[X] = Colour ^ (static_cast<std::uint32_t>(Between(Rng, 1, 0xFFFFFF)));
  }
  return T;
}

TEST(TileSpans, FollowThePixelsAndAreWorkedOutAgainOnceTheTileIsWritten) {
  std::mt19937 Rng(77);
  for (int Round = 0; Round < 100; ++Round) {
    const std::uint32_t Colour = Between(Rng, 0, 1) ? 0xFFFFFF : 0;
    TTileRef T = PaintedTile(Colour, Rng);
    TRowSpans Scratch;
    const TRowSpans& Kept = T->SpansApartFrom(Colour, Scratch);
    ASSERT_TRUE(SameSpans(Kept, SpansOf(*T, Colour))) << "round " << Round;
    EXPECT_NE(&Kept, &Scratch);
    EXPECT_EQ(&T->SpansApartFrom(Colour | 0xAB000000, Scratch), &Kept);  // kept, top byte aside
    // Asked for another colour meanwhile: worked out afresh, the kept ones left as they are.
    const std::uint32_t Other = Colour ^ 0xFFFFFF;
    ASSERT_TRUE(SameSpans(T->SpansApartFrom(Other, Scratch), SpansOf(*T, Other)));
    ASSERT_TRUE(SameSpans(T->SpansApartFrom(Colour, Scratch), SpansOf(*T, Colour)));
    // A write: the spans follow the new pixels.
    const int X = Between(Rng, 0, TileSize - 1), Y = Between(Rng, 0, TileSize - 1);
    T->WritableColourPixels().PixelRow(Y)[X] ^= static_cast<std::uint32_t>(Between(Rng, 1, 255));
    ASSERT_TRUE(SameSpans(T->SpansApartFrom(Colour, Scratch), SpansOf(*T, Colour)))
        << "round " << Round << " after a write at (" << X << ", " << Y << ")";
  }
}

TEST(TileSpans, OfATileOfOneValueAreNoneOrEveryRowWhole) {
  TRowSpans Scratch;
  const TTileRef Neutral = TTile::Uniform(TTileKind::Colour, 0x12FFFFFF);
  EXPECT_TRUE(SameSpans(Neutral->SpansApartFrom(0xFFFFFF, Scratch), SpansOf(*Neutral, 0xFFFFFF)));
  EXPECT_TRUE(Neutral->SpansApartFrom(0xFFFFFF, Scratch).AllEmpty);
  const TTileRef Painted = TTile::Uniform(TTileKind::Colour, 0xFFFFFE);
  EXPECT_TRUE(SameSpans(Painted->SpansApartFrom(0xFFFFFF, Scratch), SpansOf(*Painted, 0xFFFFFF)));
  EXPECT_TRUE(Painted->SpansApartFrom(0xFFFFFF, Scratch).AllFull);
}

// A tile shared between layers may be read by several pass threads at once.
TEST(TileSpans, ThreadsAskingAtOnceAllGetTheTilesSpans) {
  std::mt19937 Rng(5);
  for (int Round = 0; Round < 20; ++Round) {
    const TTileRef T = PaintedTile(0, Rng);
    const TRowSpans Want = SpansOf(*T, 0);
    constexpr int Threads = 8;
    std::barrier Start(Threads);
    std::vector<int> Right(Threads);
    {
      std::vector<std::jthread> Askers;
      for (int K = 0; K < Threads; ++K)
        Askers.emplace_back([&, K] {
          TRowSpans Scratch;
          Start.arrive_and_wait();
          Right[static_cast<std::size_t>(K)] = SameSpans(T->SpansApartFrom(0, Scratch), Want);
        });
    }
    EXPECT_EQ(Right, std::vector<int>(Threads, 1)) << "round " << Round;
  }
}

}  // namespace
