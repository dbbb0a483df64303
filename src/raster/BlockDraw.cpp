// TBlock's drawing primitives: supersampled discs, coverage spans and the two blurs. Each has
// a reference form here that goes pixel by pixel through the block's pixel API, so writes
// outside the in-range tiles are dropped and every tile that receives a write is created, and
// a row form (BlockDrawRows.cpp) that gives the same pixels and tiles; the reference path
// (TESSERA_REFERENCE_KERNELS=1) takes the reference forms.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "Block.h"
#include "BlockDrawMath.h"
#include "BlockDrawRows.h"
#include "BlockSourceRows.h"
#include "PixelKernels.h"

using namespace BlockDrawMath;

namespace {

bool RowForms() { return ActiveKernelPath() != TKernelPath::Reference; }

// A coverage value that the maximum rule stores as the byte it is (outside 0..255 the
// comparison and the stored byte part ways, which only the pixel API's reference form keeps).
bool ByteValue(i64 V) { return V >= 0 && V <= 255; }

std::uint32_t ReadPixel(const TBlock& Source, int X, int Y) {
  std::uint32_t Top, R, G, B;
  Source.GetChannels(X, Y, Top, R, G, B, TAccumulate::No);
  return R << 16 | G << 8 | B;
}

// The reference box sum: every pixel of the box read on its own (the source clamps).
TRgbSum DirectBoxSum(const TBlock& Source, int S, int X, int Y) {
  TRgbSum Sum;
  for (int I = -S; I <= S; ++I)
    for (int J = -S; J <= S; ++J) AddScaled(Sum, ReadPixel(Source, X + J, Y + I), 1);
  return Sum;
}

// A coverage span from P0 to P1, in 1/64 pixel, over a row or column of Size pixels.
struct TSpan {
  TSpan(std::uint8_t Value, float P0, float P1, float Opacity, int Size) {
    P0 = Bounded(P0);
    P1 = Bounded(P1);
    HW = Trunc((P1 - P0) / 2.0f * 64.0f);
    C = Trunc((P1 + P0) / 2.0f * 64.0f);
    V = Trunc(static_cast<float>(Value) * Bounded(Opacity));
    Run = ClipToBlock(Trunc(P0 - 1.0f), Trunc(P1 + 1.0f), Size);
  }

  // Combined by the maximum rule through the pixel API.
  template <class Read, class Write>
  void DrawByPixel(Read Get, Write Set) const {
    for (int P = Run.First; P <= Run.Last; ++P) {
      const i64 W = SpanValue(HW, C, V, P, TSubPositions::Counted);
      if (W > Get(P)) Set(P, static_cast<std::uint8_t>(W));
    }
  }

  i64 HW, C, V;
  TRange Run;
};

}  // namespace

void TBlock::DrawColourDisc(std::uint32_t Colour, TSoft S, float CX, float CY, float Radius,
                            float Opacity) {
  CX = Bounded(CX);
  CY = Bounded(CY);
  Radius = Bounded(Radius);
  Opacity = Bounded(Opacity);
  if (Radius < 3.0f) S = TSoft::No;  // a small disc is hard
  const TRange Rows = ClipToBlock(Trunc(CY - Radius), Trunc(CY + Radius), Height());
  const TRange Cols = ClipToBlock(Trunc(CX - Radius), Trunc(CX + Radius), Width());
  const TDiscGrid<4> Disc(CX, CY, Radius);
  const i64 A = Trunc(255.0f * Opacity);
  const std::uint32_t C = Opaque(Colour);
  if (RowForms()) {
    TBlockRows::ColourDisc(*this, Disc, Rows, Cols, A, S, C);
    return;
  }
  Disc.ForEachPixel(Rows, Cols, [&](int X, int Y, i64 DX, i64 DY) {
    i64 Alpha;
    if (Disc.Value(DX, DY, A, S, TDiscRim::ByCorners, Alpha))
      BlendPixel(X, Y, C, static_cast<std::uint8_t>(Alpha));
  });
}

void TBlock::DrawChannelDisc(std::uint8_t Value, float CX, float CY, float Radius, float Opacity,
                             TSoft S) {
  if (!(Radius > 0.0f)) return;
  CX = Bounded(CX);
  CY = Bounded(CY);
  Radius = Bounded(Radius);
  Opacity = Bounded(Opacity);
  const TDiscRim Rim = Radius > 3.0f ? TDiscRim::ByCorners : TDiscRim::WholeSquare;
  const TRange Rows = ClipToBlock(Trunc(CY - Radius), Trunc(CY + Radius), Height());
  const TRange Cols = ClipToBlock(Trunc(CX - Radius), Trunc(CX + Radius), Width());
  const TDiscGrid<5> Disc(CX, CY, Radius);
  const i64 A = Trunc(static_cast<float>(Value) * Opacity);
  if (RowForms() && ByteValue(A)) {
    TBlockRows::ChannelDisc(*this, Disc, Rows, Cols, A, S, Rim);
    return;
  }
  Disc.ForEachPixel(Rows, Cols, [&](int X, int Y, i64 DX, i64 DY) {
    i64 V;
    if (Disc.Value(DX, DY, A, S, Rim, V) && V > GetChannelPixel(X, Y))
      SetChannelPixel(X, Y, static_cast<std::uint8_t>(V));
  });
}

void TBlock::DrawChannelRowSpan(int Y, std::uint8_t Value, float X0, float X1, float Opacity) {
  const TSpan Span(Value, X0, X1, Opacity, Width());
  if (RowForms() && ByteValue(Span.V)) {
    if (!ClipToBlock(Y, Y, Height()).Empty())
      TBlockRows::RowSpan(*this, Y, Span.Run, Span.HW, Span.C, Span.V);
    return;
  }
  Span.DrawByPixel([&](int X) { return GetChannelPixel(X, Y); },
                   [&](int X, std::uint8_t V) { SetChannelPixel(X, Y, V); });
}

void TBlock::DrawChannelColumnSpan(int X, std::uint8_t Value, float Y0, float Y1,
                                   float Opacity) {
  const TSpan Span(Value, Y0, Y1, Opacity, Height());
  if (RowForms() && ByteValue(Span.V)) {
    if (!ClipToBlock(X, X, Width()).Empty())
      TBlockRows::ColumnSpan(*this, X, Span.Run, Span.HW, Span.C, Span.V);
    return;
  }
  Span.DrawByPixel([&](int Y) { return GetChannelPixel(X, Y); },
                   [&](int Y, std::uint8_t V) { SetChannelPixel(X, Y, V); });
}

void TBlock::DrawBlurDisc(const TBlock& Source, int Spread, float CX, float CY, float Radius) {
  CX = Bounded(CX);
  CY = Bounded(CY);
  Radius = Bounded(Radius);
  const TRange Rows = ClipToBlock(Trunc(CY - Radius), Trunc(CY + Radius + 1.0f), Height());
  const TRange Cols = ClipToBlock(Trunc(CX - Radius), Trunc(CX + Radius + 1.0f), Width());
  if (Rows.Empty() || Cols.Empty()) return;
  const TDiscGrid<4> Disc(CX, CY, Radius);
  const int S = std::min(Spread == 0 ? 1 : Spread, SpreadLimit);
  if (RowForms() && &Source != this && S >= 0) {
    TBlockRows::BlurDisc(*this, Source, S, Disc, Rows, Cols);
    return;
  }
  // The sliding sums read source rows ahead of the writes, so a blur of Self sums directly;
  // a negative spread leaves the box empty, every sum 0, as the direct sums give it.
  std::optional<TBoxSums> Box;
  if (ActiveBoxSums() == TBoxSumMethod::Sliding && &Source != this && S >= 0)
    Box.emplace(Source, S, Cols, Rows.First);
  const i64 N = (2 * i64{S} + 1) * (2 * i64{S} + 1);
  for (int Y = Rows.First; Y <= Rows.Last; ++Y) {
    const std::vector<TRgbSum>* Sums = Box ? &Box->NextRow() : nullptr;
    const i64 DY = Disc.RowOffset(Y);
    for (int X = Cols.First; X <= Cols.Last; ++X) {
      const i64 DX = Disc.ColumnOffset(X);
      if (Disc.Corners(DX, DY) != TCover::All) continue;
      const TRgbSum Sum = Sums ? (*Sums)[X - Cols.First] : DirectBoxSum(Source, S, X, Y);
      BlendPixel(X, Y, RgbColour(Sum, N), static_cast<std::uint8_t>(Disc.Falloff(DX, DY)));
    }
  }
}

void TBlock::MaskedBlurTo(TBlock& Target, const TBlock& Mask, int X, int Y, int W, int H) const {
  const TRange Rows = ClipToBlock(Y, i64{Y} + H - 1, Target.Height());
  const TRange Cols = ClipToBlock(X, i64{X} + W - 1, Target.Width());
  if (Rows.Empty() || Cols.Empty()) return;
  if (RowForms() && &Target != this) {
    TBlockRows::MaskedBlur(*this, Target, Mask, Rows, Cols);
    return;
  }
  for (int PY = Rows.First; PY <= Rows.Last; ++PY) {
    for (int PX = Cols.First; PX <= Cols.Last; ++PX) {
      const int M = Mask.GetChannelPixel(PX, PY);
      if (M <= 1) {
        Target.SetPixel(PX, PY, GetPixel(PX, PY));
        continue;
      }
      // (w * centre + the eight neighbours) div (8 + w), w = 32 - min(m, 31).
      const int Weight = 32 - std::min(M, 31);
      TRgbSum Sum;
      for (int I = -1; I <= 1; ++I)
        for (int J = -1; J <= 1; ++J)
          AddScaled(Sum, ReadPixel(*this, PX + J, PY + I), I == 0 && J == 0 ? Weight : 1);
      Target.SetPixel(PX, PY, RgbColour(Sum, 8 + Weight));
    }
  }
}
