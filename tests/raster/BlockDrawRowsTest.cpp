#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "raster/Block.h"
#include "raster/PixelKernels.h"
#include "support/PixelCompare.h"

// The row forms of the drawing primitives (on both vector widths) against their reference
// forms, which go pixel by pixel through the block's pixel API (the blur disc summing every
// box pixel on its own): the same pixels and the same tiles on random blocks, with primitives that
// cross tile and block edges and reach into negative coordinates, discs of every radius class in
// both softness modes.

namespace {

std::mt19937& Random() {
  static std::mt19937 Rng(20250101);
  return Rng;
}

int Between(int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(Random()); }

float Real(float Lo, float Hi) { return std::uniform_real_distribution<float>(Lo, Hi)(Random()); }

bool OneIn(int N) { return Between(1, N) == 1; }

// A canvas position near or across the canvas of Size pixels, often on a tile edge.
float Position(int Size) {
  if (OneIn(4)) return static_cast<float>(TileSize * Between(0, Size / TileSize + 1)) + Real(-1, 1);
  return Real(-40, static_cast<float>(Size) + 40);
}

// Radii of every class: below one pixel, up to 3 (small channel discs, hard colour discs),
// up to 8 (the pen's spans), larger, far larger than any block; whole numbers at the class
// edges.
float Radius() {
  switch (Between(0, 6)) {
    case 0: return Real(0.05f, 1);
    case 1: return Real(1, 3);
    case 2: return static_cast<float>(Between(1, 4));
    case 3: return Real(3, 8);
    case 4: return Real(8, 70);
    case 5: return Real(1e6f, 3e6f);
    default: return Real(-1, 0.2f);
  }
}

// Mostly 0..1; now and then beyond, where coverage values leave the byte range.
float Opacity() {
  if (OneIn(12)) return Real(-0.5f, 3);
  return OneIn(5) ? 1.0f : Real(0, 1);
}

// The content of a test block, made again from its seed for each path.
struct TSceneShape {
  int W, H;
  unsigned Seed;
};

TSceneShape Shape() {
  const int Sides[] = {1, 40, 63, 64, 100, 128, 150, 191};
  return {Sides[Between(0, 7)], Sides[Between(0, 7)], static_cast<unsigned>(Random()())};
}

// Some tiles with random pixels (random top bytes), the others absent, a random default.
void BuildImage(TBlock& B, const TSceneShape& S) {
  std::mt19937 Rng(S.Seed);
  B.SetSize(S.W, S.H);
  B.SetDefaultColour(static_cast<std::uint32_t>(Rng()));
  for (int TY = 0; TY <= S.H / TileSize; ++TY)
    for (int TX = 0; TX <= S.W / TileSize; ++TX) {
      if (Rng() % 3 == 0) continue;
      for (int Y = 0; Y < TileSize; ++Y)
        for (int X = 0; X < TileSize; ++X)
          B.SetPixel(TX * TileSize + X, TY * TileSize + Y, static_cast<std::uint32_t>(Rng()));
    }
}

// Some tiles with coverage of every kind (0 and 1 copy in the masked blur; up to 31 weighs
// the centre less; above it the mean), the others absent.
void BuildMask(TBlock& B, const TSceneShape& S) {
  std::mt19937 Rng(S.Seed);
  B.SetSize(S.W, S.H);
  for (int TY = 0; TY <= S.H / TileSize; ++TY)
    for (int TX = 0; TX <= S.W / TileSize; ++TX) {
      if (Rng() % 3 == 0) continue;
      const std::uint32_t Kind = Rng() % 4;
      for (int Y = 0; Y < TileSize; ++Y)
        for (int X = 0; X < TileSize; ++X) {
          const std::uint32_t V = Kind == 0   ? 0
                                  : Kind == 1 ? Rng() % 3
                                  : Kind == 2 ? Rng() % 40
                                              : Rng() % 256;
          B.SetChannelPixel(TX * TileSize + X, TY * TileSize + Y, static_cast<std::uint8_t>(V));
        }
    }
}

// The blocks a primitive works on.
struct TScene {
  TScene(const TSceneShape& Canvas, const TSceneShape& Src) {
    BuildImage(Image, Canvas);
    BuildImage(Source, Src);
    BuildMask(Mask, {Canvas.W, Canvas.H, Canvas.Seed + 1});
  }
  // A copy with the same pixels and tiles.
  TScene(const TScene& S) {
    Image.SetSize(S.Image.Width(), S.Image.Height());
    S.Image.CloneTo(Image);
    Source.SetSize(S.Source.Width(), S.Source.Height());
    S.Source.CloneTo(Source);
    Mask.SetSize(S.Mask.Width(), S.Mask.Height());
    S.Mask.CopyChannelTo(Mask, 0, 0);
  }
  TBlockImage Image, Source;
  TBlockChannel Mask;
};

// One call of a primitive with random arguments, as text for the failure message.
struct TCall {
  std::string Text;
  void (*Run)(TScene&, const TCall&);
  float F[5];
  int I[5];
};

TCall ColourDisc(int W, int H) {
  TCall C{"colour disc",
          [](TScene& S, const TCall& K) {
            S.Image.DrawColourDisc(static_cast<std::uint32_t>(K.I[0]),
                                   K.I[1] ? TSoft::Yes : TSoft::No, K.F[0], K.F[1], K.F[2], K.F[3]);
          },
          {Position(W), Position(H), Radius(), Opacity()},
          {static_cast<int>(Random()()), Between(0, 1)}};
  return C;
}

TCall ChannelDisc(int W, int H) {
  return {"channel disc",
          [](TScene& S, const TCall& K) {
            S.Mask.DrawChannelDisc(static_cast<std::uint8_t>(K.I[0]), K.F[0], K.F[1], K.F[2],
                                   K.F[3], K.I[1] ? TSoft::Yes : TSoft::No);
          },
          {Position(W), Position(H), Radius(), Opacity()},
          {Between(0, 255), Between(0, 1)}};
}

TCall Span(int W, int H, bool Row) {
  const int Size = Row ? W : H;
  const float A = Position(Size), L = OneIn(3) ? Real(-2, 2) : Real(0, 80);
  const int Line = static_cast<int>(Position(Row ? H : W));
  return {Row ? "row span" : "column span",
          [](TScene& S, const TCall& K) {
            if (K.I[2])
              S.Mask.DrawChannelRowSpan(K.I[1], static_cast<std::uint8_t>(K.I[0]), K.F[0], K.F[1],
                                        K.F[2]);
            else
              S.Mask.DrawChannelColumnSpan(K.I[1], static_cast<std::uint8_t>(K.I[0]), K.F[0],
                                           K.F[1], K.F[2]);
          },
          {A, A + L, Opacity()},
          {Between(0, 255), Line, Row}};
}

// Large boxes only on small discs: the reference sums every pixel of the box.
TCall BlurDisc(int W, int H) {
  const int Spreads[] = {0, 1, 2, 4, -2, 30, 100};
  const int Spread = Spreads[Between(0, 6)];
  return {"blur disc",
          [](TScene& S, const TCall& K) {
            S.Image.DrawBlurDisc(S.Source, K.I[0], K.F[0], K.F[1], K.F[2]);
          },
          {Position(W), Position(H), Spread > 4 ? Real(0.5f, 3) : Radius()},
          {Spread}};
}

TCall MaskedBlur(int W, int H) {
  return {"masked blur",
          [](TScene& S, const TCall& K) {
            S.Source.MaskedBlurTo(S.Image, S.Mask, K.I[0], K.I[1], K.I[2], K.I[3]);
          },
          {},
          {Between(-30, W + 10), Between(-30, H + 10), Between(0, W + 60), Between(0, H + 60)}};
}

TCall RandomCall(int W, int H) {
  switch (Between(0, 5)) {
    case 0: return ColourDisc(W, H);
    case 1: return ChannelDisc(W, H);
    case 2: return Span(W, H, true);
    case 3: return Span(W, H, false);
    case 4: return BlurDisc(W, H);
    default: return MaskedBlur(W, H);
  }
}

std::string Describe(const TCall& K, const TSceneShape& Canvas, const TSceneShape& Src) {
  std::ostringstream S;
  S << K.Text << " on " << Canvas.W << " x " << Canvas.H << " (source " << Src.W << " x " << Src.H
    << "), floats";
  for (float F : K.F) S << " " << F;
  S << ", ints";
  for (int I : K.I) S << " " << I;
  return S.str();
}

TEST(BlockDrawRows, EqualTheReferenceFormsOnRandomBlocks) {
  // A pool of starting scenes, each copied afresh for every call and path.
  std::vector<std::unique_ptr<TScene>> Scenes;
  std::vector<std::pair<TSceneShape, TSceneShape>> Shapes;
  for (int K = 0; K < 48; ++K) {
    const TSceneShape Canvas = Shape();
    // The source of the blurs mostly has the canvas's size, as a layer has.
    TSceneShape Src = OneIn(4) ? Shape() : Canvas;
    Src.Seed = Canvas.Seed + 2;
    Shapes.emplace_back(Canvas, Src);
    Scenes.push_back(std::make_unique<TScene>(Canvas, Src));
  }
  for (int Round = 0; Round < 3000; ++Round) {
    const auto K = static_cast<std::size_t>(Between(0, static_cast<int>(Scenes.size()) - 1));
    const auto& [Canvas, Src] = Shapes[K];
    const TCall Call = RandomCall(Canvas.W, Canvas.H);
    TScene Want(*Scenes[K]);
    {
      const TKernelPathScope Path(TKernelPath::Reference);
      const TBoxSumsScope Sums(TBoxSumMethod::Direct);
      Call.Run(Want, Call);
    }
    for (const TKernelPath P : {TKernelPath::Fast, TKernelPath::Wide}) {
      TScene Got(*Scenes[K]);
      const TKernelPathScope Path(P);
      Call.Run(Got, Call);
      const std::string What =
          Describe(Call, Canvas, Src) + (P == TKernelPath::Fast ? ", fast" : ", wide");
      ASSERT_TRUE(SameBlock(Got.Image, Want.Image)) << What;
      ASSERT_TRUE(SameBlock(Got.Mask, Want.Mask, TPixelKind::Channel)) << What;
    }
  }
}

}  // namespace
