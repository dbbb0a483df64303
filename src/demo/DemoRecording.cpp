/*
 * Composes a landscape as a stream of recording events: LayOut places the scenery, then one pass
 * after another appends fills, strokes and layer changes to a single TEventWriter. The passes run
 * roughly from back to front, as later paint covers earlier paint. One random source with a
 * constant seed is handed through them by reference, so adding, dropping or moving a draw shifts
 * the numbers for what follows. PaintMountains records the peaks it finds in the scene, and
 * PaintShading reads them later. Shading and highlights each add their own layer just before
 * drawing on it.
 */
#include "DemoRecording.h"

#include <algorithm>
#include <span>
#include <vector>

#include "DemoShapes.h"

namespace {

// The layers, bottom first: the painting itself, a multiplied shading layer and an added
// highlight layer.
constexpr std::uint8_t Paint = 0;
// Shade and Light match the order in which the layers are added, so PaintShading has to run before
// PaintHighlights.
constexpr std::uint8_t Shade = 1;
constexpr std::uint8_t Light = 2;

// Stroke writes these values into the records as they stand, so reordering the names would change
// the recorded tools.
enum class TTool : std::uint8_t { Pen, Mixer, Blur, Eraser, Soften };

// Holds plain numbers; Stroke alone converts them to fixed point. An initialiser that leaves out
// Flags gets both pressure flags, hence the explicit zero for brushes that should not follow
// pressure.
struct TBrush {
  TTool Tool = TTool::Pen;
  std::uint8_t Layer = Paint;
  std::uint32_t Colour = 0;
  double Radius = 4;
  std::uint8_t Flags = BrushFlag::PressureSize | BrushFlag::PressureOpacity;
  double MinSize = 30;
  double Mix = 0;
  double Follow = 0;
  double Fade = 0;
};

void Stroke(TEventWriter& W, const TBrush& B, std::span<const TSample> Samples) {
  const TBrushBlock Block{.Layer = B.Layer,
                          .Colour = B.Colour,
                          .Flags = B.Flags,
                          .MinSizePercent = Fixed88(B.MinSize),
                          .BrushSize = Fixed88(B.Radius),
                          .PressureGamma = Fixed88(1.0),
                          .MixPercent = Fixed88(B.Mix),
                          .FollowPercent = Fixed88(B.Follow),
                          .FadeLength = Fixed88(B.Fade)};
  W.StrokeRecord(static_cast<std::uint8_t>(B.Tool), Block, Samples);
}

void Stroke(TEventWriter& W, const TBrush& B, std::span<const TPoint> Knots, int Spacing,
            TPressure Shape, int Low) {
  Stroke(W, B, Trace(Knots, Spacing, Shape, Low));
}

TBrush PenOf(std::uint8_t Layer, std::uint32_t Colour, double Radius) {
  return {.Tool = TTool::Pen, .Layer = Layer, .Colour = Colour, .Radius = Radius};
}

// Where the scenery lies; the later passes (outlines, trees, shading) follow the hills.
struct TScene {
  std::vector<TPoint> FarHills;
  std::vector<TPoint> LeftHill;
  std::vector<TPoint> RightHill;
  std::vector<TPoint> Meadow;
  std::vector<TPoint> Peaks;
  std::vector<TPoint> Pines;  // foot of each pine
};

constexpr TPoint SunCentre{610, 215};

// The height of an outline at X: the first of its points at or past X.
int HeightAt(std::span<const TPoint> Outline, int X) {
  // Expects at least one point and X rising along the outline, as in LeftHill; RightHill runs from
  // right to left and would not fit. An X past the end gets the last point's height.
  for (const TPoint P : Outline) {
    if (P.X >= X) return P.Y;
  }
  return Outline.back().Y;
}

std::vector<TPoint> Hill(std::vector<TPoint> Knots) { return Smooth(std::move(Knots), 3); }

TScene LayOut(TDemoRandom& Random) {
  TScene S;
  S.FarHills = Hill({{0, 338}, {160, 326}, {330, 342}, {520, 330}, {680, 340}, {800, 332}});
  S.LeftHill = Hill({{0, 372}, {90, 356}, {200, 366}, {330, 400}, {440, 440}, {520, 500}, {560, 600}});
  S.RightHill = Hill({{800, 384}, {720, 390}, {640, 410}, {560, 440}, {480, 480}, {440, 520},
                      {430, 600}});
  S.Meadow = WavyLine(0, 800, 534, 10, 3, 0, 25);
  // Feet start 30 apart and shift by up to 8, so neighbours stay at least 14 apart and X runs from
  // 8 to 324. Y grows downwards, so the added 14 to 70 puts each foot below the hill's outline, on
  // its slope.
  for (int I = 0; I < 11; ++I) {
    const int X = 16 + I * 30 + Random.Between(-8, 8);
    S.Pines.push_back({X, HeightAt(S.LeftHill, X) + Random.Between(14, 70)});
  }
  return S;
}

// A sky that darkens upwards, laid in bands and then blurred together, and the sun.
void PaintSky(TEventWriter& W) {
  constexpr int Bands = 40;
  constexpr int BandHeight = 9;
  // The 40 bands of 9 cover Y 0 to 359. The weight is squared, so the pale colour gathers near the
  // horizon: band 20 has 400 / 1521, about 26 percent of it, where a linear mix would have about
  // half.
  for (int I = 0; I < Bands; ++I) {
    W.FillRect(Paint, 0, static_cast<std::int16_t>(I * BandHeight), 800, BandHeight,
               MixColour(0x3C6AAE, 0xF4DDB4, I * I, (Bands - 1) * (Bands - 1)));
  }
  const TBrush Blur{.Tool = TTool::Blur, .Radius = 12, .Flags = 0, .Mix = 50};
  // The strokes follow every second seam, at 9, 27 and so on to 351; a radius of 12 also reaches
  // the seams 9 above and below. They run from -10 to 810 so that their ends lie outside the 800
  // wide bands.
  for (int Y = BandHeight; Y < Bands * BandHeight; Y += 2 * BandHeight) {
    Stroke(W, Blur, WavyLine(-10, 810, Y, 4, 3, Y, 40), 16, TPressure::Even, 1024);
  }
  // Filled after the blur, which would otherwise smear its edge.
  W.FillPolygon(Paint, 0xFFF6DC, Ellipse(SunCentre.X, SunCentre.Y, 30, 30, 40));
}

// Clouds: soft white strokes, then softened.
void PaintClouds(TEventWriter& W, TDemoRandom& Random) {
  struct TCloud {
    int X, Y, Length;
  };
  const TCloud Clouds[] = {{70, 80, 230}, {350, 48, 170}, {150, 196, 150}, {650, 116, 120}};
  TBrush Cloud = PenOf(Paint, 0xFBF7F0, 16);
  for (const TCloud& C : Clouds) {
    for (int Puff = 0; Puff < 4; ++Puff) {
      const int Y = C.Y + Puff * 7 - 10;
      // The left end moves in by Inset and the right end by half of it. The cloud of length 230 at
      // X 70 has an inset of at most 57, so its shortest puff runs from 127 to 272.
      const int Inset = Random.Between(0, C.Length / 4);
      Cloud.Radius = 8 + Random.Between(0, 10);
      Stroke(W, Cloud, WavyLine(C.X + Inset, C.X + C.Length - Inset / 2, Y, 5, 2, Puff * 40, 18),
             5, TPressure::Swell, 150);
    }
  }
  const TBrush Soften{.Tool = TTool::Soften, .Radius = 14, .Flags = 0};
  for (const TCloud& C : Clouds) {
    Stroke(W, Soften, WavyLine(C.X, C.X + C.Length, C.Y, 8, 2, 0, 20), 6, TPressure::Even, 1024);
  }
}

// Hazy mountains with snow on the peaks; their ridge softened into the sky.
void PaintMountains(TEventWriter& W, TScene& S, TDemoRandom& Random) {
  const int Heights[] = {300, 270, 238, 214, 236, 262, 250, 226, 246, 280,
                         296, 272, 250, 232, 258, 284, 304, 290, 276, 300};
  const std::vector<TPoint> Range = Ridge(Heights, 40, 800, 360, Random, 8);
  W.FillPolygon(Paint, 0x8C98BC, Range);
  // The last two points are no part of the crest, which is why Crest below drops them. K therefore
  // stops one short of the last crest point, so that both neighbours are crest points as well.
  for (std::size_t K = 1; K + 3 < Range.size(); ++K) {
    const TPoint Peak = Range[K];
    // A smaller Y is higher: 214 between 238 and 236 is a peak, 236 between 214 and 262 is not. A
    // neighbour of equal height does not rule a point out.
    if (Peak.Y > 250 || Range[K - 1].Y < Peak.Y || Range[K + 1].Y < Peak.Y) continue;
    S.Peaks.push_back(Peak);
    const TPoint Cap[] = {{Peak.X - 16, Peak.Y + 18}, Peak, {Peak.X + 18, Peak.Y + 20},
                          {Peak.X + 6, Peak.Y + 14}, {Peak.X - 4, Peak.Y + 22}};
    W.FillPolygon(Paint, 0xE9ECF4, Cap);
  }
  const TBrush Haze{.Tool = TTool::Soften, .Radius = 9, .Flags = 0};
  const std::vector<TPoint> Crest(Range.begin(), Range.end() - 2);
  Stroke(W, Haze, Crest, 6, TPressure::Even, 1024);
}

// Rolling hills with a lake between them, their edges worked together with the mixer.
void PaintHills(TEventWriter& W, const TScene& S) {
  struct TArea {
    const std::vector<TPoint>& Top;
    std::uint32_t Colour;
  };
  const TArea Far{S.FarHills, 0x8FAE74};
  const TArea Areas[] = {{S.LeftHill, 0x5F8D46}, {S.RightHill, 0x6E9850}, {S.Meadow, 0x4F7F38}};
  W.FillPolygon(Paint, Far.Colour, Closed(Far.Top, 600));
  // The lake has to come between the fills: it lies over the far hills from X 290 to 710, and the
  // nearer hills then cut into its shore.
  W.FillPolygon(Paint, 0x86AED4, Ellipse(500, 392, 210, 24, 48));
  for (const TArea& A : Areas) W.FillPolygon(Paint, A.Colour, Closed(A.Top, 600));
  // The edges are worked after all the fills, so that the mixer meets paint on both sides of them.
  TBrush Mixer{.Tool = TTool::Mixer,
               .Radius = 7,
               .Flags = BrushFlag::PressureSize | BrushFlag::SoftEdge,
               .Mix = 90,
               .Follow = 30,
               .Fade = 40};
  Mixer.Colour = Far.Colour;
  Stroke(W, Mixer, Far.Top, 4, TPressure::Swell, 500);
  for (const TArea& A : Areas) {
    Mixer.Colour = A.Colour;
    Stroke(W, Mixer, A.Top, 4, TPressure::Swell, 500);
  }
}

// Light on the water: the eraser lifts the paint back towards white in thin streaks.
void PaintLakeLight(TEventWriter& W, TDemoRandom& Random) {
  const TBrush Lift{.Tool = TTool::Eraser,
                    .Radius = 1.5,
                    .Flags = BrushFlag::PressureOpacity | BrushFlag::SoftEdge};
  for (int I = 0; I < 6; ++I) {
    // Centres of 470 to 530 and half widths of 30 to 70 keep the streaks between X 400 and 600,
    // inside the lake's ellipse.
    const int Y = 380 + I * 5;
    const int X = 500 + Random.Between(-30, 30);
    const int Half = 30 + Random.Between(0, 40);
    const TPoint Streak[] = {{X - Half, Y}, {X + Half, Y + 1}};
    Stroke(W, Lift, Streak, 6, TPressure::Even, 40);
  }
}

// The part of an outline with X in Low .. High.
std::vector<TPoint> Part(std::span<const TPoint> Outline, int Low, int High) {
  // Keeps the outline's order, so it also suits RightHill. No point is added at the limits; the
  // part may begin or end a little inside them.
  std::vector<TPoint> Points;
  for (const TPoint P : Outline) {
    if (P.X >= Low && P.X <= High) Points.push_back(P);
  }
  return Points;
}

// Ink lines along the ridges, pressed lightly, as a painter firms up the drawing.
void PaintOutlines(TEventWriter& W, const TScene& S) {
  const TBrush Ink = PenOf(Paint, 0x2C4628, 1.6);
  Stroke(W, Ink, Part(S.LeftHill, 0, 420), 4, TPressure::Swell, 150);
  Stroke(W, Ink, Part(S.RightHill, 540, 800), 4, TPressure::Swell, 150);
}

// Pines: a trunk and tiers of needles, narrow at the top.
void PaintPine(TEventWriter& W, TPoint Foot, int Height) {
  const int X = Foot.X, Y = Foot.Y;
  const TPoint Trunk[] = {{X, Y}, {X, Y - Height / 3}};
  Stroke(W, PenOf(Paint, 0x4A3425, 2 + Height / 60), Trunk, 3, TPressure::Fade, 500);
  std::vector<TPoint> Needles;
  constexpr int Tiers = 7;
  // One zigzag stroke makes all the needles, left end then right end of each tier. For Height 60
  // the lowest tier lies 10 above the foot with Half 22, and the top one 60 above it with Half 2.
  for (int T = 0; T <= Tiers; ++T) {
    const int TierY = Y - Height / 6 - (Height * 5 / 6) * T / Tiers;
    const int Half = (Height / 3) * (Tiers - T) / Tiers + 2;
    Needles.push_back({X - Half, TierY});
    Needles.push_back({X + Half, TierY - Height / 30});
  }
  // Dividing by 40.0 keeps the fraction: Height 110 gives a radius of 5.25.
  Stroke(W, PenOf(Paint, 0x2B4F2C, 2.5 + Height / 40.0), Needles, 3, TPressure::Rise, 300);
}

// A round tree: a trunk and a crown of leafy clumps, the ones towards the sun lighter.
void PaintBroadleaf(TEventWriter& W, TPoint Foot, int Size, TDemoRandom& Random) {
  const int X = Foot.X, Y = Foot.Y;
  const TPoint Trunk[] = {{X, Y}, {X - 2, Y - Size}, {X + 3, Y - Size - Size / 3}};
  Stroke(W, PenOf(Paint, 0x5A4030, 3), Trunk, 3, TPressure::Fade, 400);
  const int CX = X, CY = Y - Size - Size / 2;
  constexpr int Clumps = 12;
  for (int K = 0; K < Clumps; ++K) {
    // Each draw has its own statement, which fixes the order; as arguments of one call they could
    // be evaluated in either order and change the picture.
    const int DX = Random.Between(-Size * 2 / 3, Size * 2 / 3);
    const int DY = Random.Between(-Size / 2, Size / 2);
    // DX - DY grows to the right and upwards. With Size 44, DX 20 and DY -15 give 105 / 44 = 2,
    // plus 3 makes 5 of 6, a light clump.
    const int Lit = std::clamp((DX - DY) * 3 / Size + 3, 0, 6);
    const int R = Size / 4 + Random.Between(0, Size / 8);
    std::vector<TPoint> Clump = Ellipse(CX + DX, CY + DY, R / 2, R / 2, 8);
    // Repeating the first point closes the ring. The brush radius R is twice the ring's, so that
    // the stroke fills the clump instead of outlining it.
    Clump.push_back(Clump.front());
    Stroke(W, PenOf(Paint, MixColour(0x284E24, 0x7CA85A, Lit, 6), R), Clump, 3,
           TPressure::Swell, 700);
  }
}

// Shared by PaintTrees and PaintShading, so the shadows stay at the trees' feet when one is moved.
constexpr TPoint Broadleaves[] = {{640, 500}, {735, 470}};

void PaintTrees(TEventWriter& W, const TScene& S, TDemoRandom& Random) {
  for (const TPoint Foot : S.Pines) PaintPine(W, Foot, 60 + Random.Between(0, 50));
  PaintBroadleaf(W, Broadleaves[0], 44, Random);
  PaintBroadleaf(W, Broadleaves[1], 34, Random);
}

// A path down to the lake, grass in the foreground and three birds.
void PaintForeground(TEventWriter& W, TDemoRandom& Random) {
  const TPoint Path[] = {{330, 600}, {362, 566}, {344, 530}, {414, 486}, {468, 446}, {496, 420}};
  Stroke(W, PenOf(Paint, 0xC8B48A, 13), Path, 4, TPressure::Fade, 150);
  for (int Tuft = 0; Tuft < 34; ++Tuft) {
    const int X = 10 + Tuft * 23 + Random.Between(-6, 6);
    const int Y = 562 + Random.Between(0, 36);
    for (int Blade = 0; Blade < 3; ++Blade) {
      const int Lean = Random.Between(-14, 14);
      const int Height = 18 + Random.Between(0, 22);
      // The middle knot has half the lean at half the height, which keeps the blade nearly
      // straight.
      const TPoint Knots[] = {{X + Blade * 4, Y}, {X + Blade * 4 + Lean / 2, Y - Height / 2},
                              {X + Blade * 4 + Lean, Y - Height}};
      Stroke(W, PenOf(Paint, Blade == 1 ? 0x3A6A2A : 0x2E5A24, 2.2), Knots, 3, TPressure::Fade,
             150);
    }
  }
  for (const TPoint Bird : {TPoint{300, 130}, TPoint{334, 112}, TPoint{360, 138}}) {
    const TPoint Wings[] = {{Bird.X - 12, Bird.Y - 5}, {Bird.X - 5, Bird.Y - 2}, Bird,
                            {Bird.X + 6, Bird.Y - 3}, {Bird.X + 13, Bird.Y - 6}};
    Stroke(W, PenOf(Paint, 0x33384A, 1.4), Wings, 2, TPressure::Swell, 300);
  }
}

// A slip of the hand across the sky, taken back at once.
void PaintMistake(TEventWriter& W) {
  const TPoint Slip[] = {{420, 40}, {520, 90}, {640, 70}};
  Stroke(W, PenOf(Paint, 0x2A2A2A, 8), Slip, 4, TPressure::Swell, 600);
  // Nothing may be drawn on Paint between the slip and this call, so that the slip is the layer's
  // latest change.
  W.UndoLayer(Paint);
}

// Shadows multiplied over the painting: the far sides of the peaks, the shade cast by the
// trees away from the sun, a darker corner.
void PaintShading(TEventWriter& W, const TScene& S) {
  W.AddLayer(0).SelectLayer(Shade);
  TBrush Shadow = PenOf(Shade, 0xC6C4DE, 5);
  for (const TPoint Peak : S.Peaks) {
    for (int Hatch = 0; Hatch < 6; ++Hatch) {
      // Each hatch starts 5 further left and 3 lower than the one before. The limit of 322 keeps
      // the ends above the far hills, whose knots start at 326: a peak at 250 would otherwise
      // reach 330 on the last hatch.
      const TPoint Flank[] = {{Peak.X - 4 - Hatch * 5, Peak.Y + 12 + Hatch * 3},
                              {Peak.X - 40 - Hatch * 6, std::min(Peak.Y + 60 + Hatch * 4, 322)}};
      Stroke(W, Shadow, Flank, 4, TPressure::Swell, 200);
    }
  }
  Shadow.Colour = 0x9C9AC4;
  Shadow.Radius = 7;
  for (const TPoint Foot : S.Pines) {
    const TPoint Cast[] = {{Foot.X, Foot.Y}, {Foot.X - 36, Foot.Y + 5}};
    Stroke(W, Shadow, Cast, 3, TPressure::Fade, 300);
  }
  Shadow.Radius = 16;
  for (const TPoint Foot : Broadleaves) {
    const TPoint Cast[] = {{Foot.X + 6, Foot.Y}, {Foot.X - 56, Foot.Y + 8}};
    Stroke(W, Shadow, Cast, 4, TPressure::Fade, 300);
  }
  Shadow.Colour = 0xC4C0D8;
  Shadow.Radius = 60;
  Shadow.MinSize = 80;
  const TPoint Corner[] = {{-20, 560}, {120, 600}, {260, 630}};
  Stroke(W, Shadow, Corner, 8, TPressure::Swell, 200);
  // Acts on the layer as a whole, so the shadows keep their strength relative to one another.
  W.LayerOpacity(Shade, 170);
}

// Light added on top: a glow round the sun, blurred smooth, rims on the lit slope and a
// shimmer on the water; the eraser takes the glow back off the hills.
void PaintHighlights(TEventWriter& W, const TScene& S) {
  W.AddLayer(1).SelectLayer(Light);
  constexpr int Rings = 7;
  TBrush Glow = PenOf(Light, 0, 0);
  Glow.Flags = 0;
  // Radii shrink from 118 to 28 in steps of 15, largest first, since a later large disc would
  // cover the smaller ones. The squared weight keeps the outer rings dim: ring 3 gets 9 / 36, a
  // quarter of the way to the bright colour.
  for (int Ring = 0; Ring < Rings; ++Ring) {
    Glow.Radius = 118 - 15 * Ring;
    Glow.Colour = MixColour(0x0C0802, 0x5A4A2A, Ring * Ring, (Rings - 1) * (Rings - 1));
    const TSample Dot[] = {{SunCentre.X, SunCentre.Y, 1024}, {SunCentre.X + 1, SunCentre.Y, 1024}};
    Stroke(W, Glow, Dot);
  }
  const TBrush Blur{.Tool = TTool::Blur, .Layer = Light, .Radius = 18, .Flags = 0, .Mix = 50};
  // A radius of 18 round circles at most 24 apart makes the strokes overlap, from 6 out to 136
  // around the centre, past the edge of the largest disc.
  for (int Radius : {24, 46, 70, 94, 118}) {
    std::vector<TPoint> Circle = Ellipse(SunCentre.X, SunCentre.Y, Radius, Radius, 24);
    Circle.push_back(Circle.front());
    Stroke(W, Blur, Circle, 8, TPressure::Even, 1024);
  }
  std::vector<TPoint> Lit;
  for (const TPoint P : S.LeftHill) {
    // Three below the outline, so the rim lies on the slope and not in the sky.
    if (P.X >= 200 && P.X <= 460) Lit.push_back({P.X, P.Y + 3});
  }
  Stroke(W, PenOf(Light, 0x2E2812, 3), Lit, 4, TPressure::Swell, 100);
  const TBrush Shimmer = PenOf(Light, 0x504830, 1.8);
  for (int I = 0; I < 5; ++I) {
    const TPoint Glint[] = {{560 + I * 6, 380 + I * 6}, {610 + I * 4, 381 + I * 6}};
    Stroke(W, Shimmer, Glint, 4, TPressure::Swell, 100);
  }
  const TBrush Lift{.Tool = TTool::Eraser, .Layer = Light, .Radius = 22, .Flags = BrushFlag::SoftEdge};
  // Radius 22 along Y 350 to 356 reaches at most from 328 to 378: over the lower edge of the glow,
  // yet short of the shimmer, which starts at 380. The brush names Light, so the painting beneath
  // is left alone.
  const TPoint Spill[] = {{480, 356}, {560, 350}, {660, 356}, {760, 350}};
  Stroke(W, Lift, Spill, 8, TPressure::Even, 1024);
  W.LayerOpacity(Light, 210);
}

}  // namespace

TEventWriter DemoRecording() {
  TEventWriter W;
  TDemoRandom Random(20240611u);
  TScene Scene = LayOut(Random);
  // The canvas has to be set up before the first fill or stroke.
  W.CanvasSetUp(DemoWidth, DemoHeight).PaperColour(0xF6F1E6);
  PaintSky(W);
  PaintClouds(W, Random);
  PaintMountains(W, Scene, Random);
  PaintHills(W, Scene);
  PaintLakeLight(W, Random);
  PaintOutlines(W, Scene);
  PaintTrees(W, Scene, Random);
  PaintForeground(W, Random);
  PaintMistake(W);
  PaintShading(W, Scene);
  PaintHighlights(W, Scene);
  // Closes the stream, so a new pass belongs above this call.
  W.End();
  return W;
}
