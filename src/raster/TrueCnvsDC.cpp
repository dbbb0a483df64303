#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <new>

#include "Parallel.h"
#include "TrueCnvs.h"

namespace {

// Trunc of a float to a 32-bit fixed-point word: the 64-bit truncation cut to 32 bits.
std::uint32_t TruncFixed(float V) {
  if (!(std::fabs(V) < 9.0e18f)) return 0x80000000u;
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(V));
}

// Where one destination row of the view starts in the source, and its step per column.
struct TViewLine {
  float RowU;
  float RowV;
  float StepU;
  float StepV;
};

TViewLine ViewLine(const TTC& Dst, int CX, int CY, int Y, float Angle, float Scale) {
  const float hw = static_cast<float>(Dst.Width() / 2);
  const float hh = static_cast<float>(Dst.Height() / 2);
  const float c = std::cos(Angle);
  const float s = std::sin(Angle);
  const float a = -hw * Scale;
  const float b = (static_cast<float>(Y) - hh) * Scale;
  const float Zero = 0.0f * Scale;
  return {c * a - s * b + static_cast<float>(CX), s * a + c * b + static_cast<float>(CY),
          c * Scale - s * Zero, s * Scale + c * Zero};
}

constexpr float FixedOne = 65536.0f;

// Columns From .. To - 1 of row Y of the view, Skipped columns after the line's start: the
// source position steps in 16.16 fixed point; positions outside Src show ViewBackground.
void RenderLine(const TTC& Src, TTC& Dst, int Y, const TViewLine& L, int From, int To,
                std::uint32_t Skipped) {
  const std::uint32_t LU = static_cast<std::uint32_t>(Src.Width()) << 16;
  const std::uint32_t LV = static_cast<std::uint32_t>(Src.Height()) << 16;
  const std::uint32_t DU = TruncFixed(L.StepU * FixedOne);
  const std::uint32_t DV = TruncFixed(L.StepV * FixedOne);
  // k steps add k times the step modulo 2^32, exactly as stepping k times would.
  std::uint32_t U = TruncFixed(L.RowU * FixedOne) + Skipped * DU;
  std::uint32_t V = TruncFixed(L.RowV * FixedOne) + Skipped * DV;
  std::uint32_t* Row = Dst.PixelRow(Y);
  for (int x = From; x < To; ++x) {
    Row[x] = (U < LU && V < LV) ? Src.PixelRow(static_cast<int>(V >> 16))[U >> 16]
                                : ViewBackground;
    U += DU;
    V += DV;
  }
}

// Render(y) for the rows First .. End - 1: the rows are independent of each other, so bands
// of them go on the pass threads, and a single band stays on the calling one.
template <class F>
void RenderRows(int First, int End, F Render) {
  constexpr int BandRows = 64;
  ParallelFor((End - First + BandRows - 1) / BandRows, [&](int Band) {
    for (int y = First + Band * BandRows; y < std::min(End, First + (Band + 1) * BandRows); ++y)
      Render(y);
  });
}

}  // namespace

TTCDC::TTCDC() : TTC(TUnsized{}) { SetSize(4, 4); }

void TTCDC::SetSize(int AWidth, int AHeight) {
  if (FPixels && AWidth == FWidth && AHeight == FHeight) return;
  const int W = AWidth < 1 ? 2 : AWidth;
  const int H = AHeight < 1 ? 2 : AHeight;
  FPixels.reset();
  FRowOffsets.reset();
  FBits = nullptr;
  FWidth = 0;
  FHeight = 0;
  const auto Count = static_cast<std::uint64_t>(W) * static_cast<std::uint64_t>(H);
  if (Count * 4 > INT_MAX) return;
  FPixels.reset(new (std::nothrow) std::uint32_t[Count]);
  FRowOffsets.reset(new (std::nothrow) int[H]);
  if (!FPixels || !FRowOffsets) {
    FPixels.reset();
    FRowOffsets.reset();
    return;
  }
  FWidth = W;
  FHeight = H;
  FBits = reinterpret_cast<std::uint8_t*>(FPixels.get());
  for (int y = 0; y < H; ++y) FRowOffsets[y] = (H - 1 - y) * W * 4;
  // Fresh surface memory is zero with the top byte set.
  std::fill_n(FPixels.get(), Count, TopByte);
}

const TTC* TTCDC::DC(IErrorDisplay* Reporter) const {
  if (FPixels) return this;
  if (Reporter) Reporter->ShowError(NoDCMessage);
  return nullptr;
}

void TTCDC::RenderView(TTC& Dst, int CX, int CY, float Angle, float Scale) const {
  RenderRows(0, Dst.Height(), [&](int y) {
    RenderLine(*this, Dst, y, ViewLine(Dst, CX, CY, y, Angle, Scale), 0, Dst.Width(), 0);
  });
}

void TTCDC::RenderViewRect(TTC& Dst, int CX, int CY, int X0, int Y0, int Cols, int Rows,
                           float Angle, float Scale) const {
  const auto RowEnd = std::min<std::int64_t>(std::int64_t{Y0} + Rows, Dst.Height());
  const auto ColEnd = std::min<std::int64_t>(std::int64_t{X0} + Cols, Dst.Width());
  const int First = std::max(X0, 0);
  const auto Skipped = static_cast<std::uint32_t>(std::int64_t{First} - X0);
  RenderRows(std::max(Y0, 0), static_cast<int>(RowEnd), [&](int y) {
    TViewLine L = ViewLine(Dst, CX, CY, y, Angle, Scale);
    L.RowU = L.RowU + static_cast<float>(X0) * L.StepU;
    L.RowV = L.RowV + static_cast<float>(X0) * L.StepV;
    RenderLine(*this, Dst, y, L, First, static_cast<int>(ColEnd), Skipped);
  });
}
