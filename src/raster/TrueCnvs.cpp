#include "TrueCnvs.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "Parallel.h"
#include "PixelKernels.h"

namespace {

constexpr std::uint32_t ColourBytes = 0x00FFFFFFu;

// The kernels of the active path; the reference ones when source and destination may
// overlap, since the fast ones read and write through non-aliasing row pointers.
const TRowKernels& KernelsFor(const TChannel* Src, const TChannel* Dst) {
  return RowKernels(Src == Dst ? TKernelPath::Reference : ActiveKernelPath());
}

void TransferRect(const TTC& Src, TTC& Dst, TBlitRect R, TTransferRowKernel Kernel,
                  std::uint8_t Alpha) {
  if (!ClipBlit(Src, Dst, R)) return;
  for (int J = 0; J < R.Height; ++J) {
    Kernel(Dst.PixelRow(R.DstY + J) + R.DstX, Src.PixelRow(R.SrcY + J) + R.SrcX, R.Width, Alpha);
  }
}

// The four clamped sample positions of every destination column (or row) of a 4 x 4
// supersampling: (k * x + j * q) shr 10 with k = (S * 1024) div D and q = (S * 256) div D.
std::vector<int> SamplePositions(int SrcSize, int DstSize) {
  const std::int64_t K = static_cast<std::int64_t>(SrcSize) * 1024 / DstSize;
  const std::int64_t Q = static_cast<std::int64_t>(SrcSize) * 256 / DstSize;
  std::vector<int> P(static_cast<std::size_t>(DstSize) * 4);
  for (int X = 0; X < DstSize; ++X) {
    for (int J = 0; J < 4; ++J) {
      P[4 * X + J] = static_cast<int>(std::min<std::int64_t>((K * X + J * Q) >> 10, SrcSize - 1));
    }
  }
  return P;
}

// Act(Y0, Y1) for bands of the rows 0 .. Height - 1 of a Width-wide bitmap, on threads of
// their own when the bitmap is large; the rows of a bitmap do not depend on each other.
template <class F>
void InRowBands(int Width, int Height, F Act) {
  constexpr long long BandPixels = 1 << 18;
  const int RowsPerBand = static_cast<int>(std::max<long long>(1, BandPixels / std::max(Width, 1)));
  const int Bands = Height <= 0 ? 0 : (Height - 1) / RowsPerBand + 1;
  if (Bands == 1) return Act(0, Height);
  ParallelFor(Bands, [&](int K) { Act(K * RowsPerBand, std::min(Height, (K + 1) * RowsPerBand)); });
}

// Dst(X, Y) := Src.GetPixel(SourceOf(X, Y)) for every destination pixel that Src's turned
// size covers. A destination row reads a source column, so the rows are done in squares of
// Block x Block pixels, whose source square stays in the cache.
template <class SourceOfFn>
void TurnTo(const TTC& Src, TTC& Dst, SourceOfFn SourceOf) {
  constexpr int Block = 64;
  const int W = std::min(Src.Height(), Dst.Width());
  const int H = std::min(Src.Width(), Dst.Height());
  const int Squares = (H + Block - 1) / Block;
  ParallelFor(Squares, [&](int Band) {
    const int Y0 = Band * Block, Y1 = std::min(H, Y0 + Block);
    for (int X0 = 0; X0 < W; X0 += Block)
      for (int Y = Y0; Y < Y1; ++Y) {
        std::uint32_t* D = Dst.PixelRow(Y);
        for (int X = X0; X < std::min(W, X0 + Block); ++X) {
          const auto [SX, SY] = SourceOf(X, Y);
          D[X] = Src.Contains(SX, SY) ? Src.PixelRow(SY)[SX] : Src.GetPixel(SX, SY);
        }
      }
  }, 4);
}

}  // namespace

void FillPixels(std::uint32_t* P, std::size_t N, std::uint32_t C) {
  typedef std::uint32_t TEight __attribute__((vector_size(32)));
  const TEight V = {C, C, C, C, C, C, C, C};
  std::size_t I = 0;
  for (; I + 8 <= N; I += 8) std::memcpy(P + I, &V, sizeof V);
  for (; I < N; ++I) P[I] = C;
}

TTC::TTC() : TChannel(TUnsized{}) { TTC::SetSize(4, 4); }

TTC::TTC(int AWidth, int AHeight, TPixelsSetByMaker) : TChannel(TUnsized{}) {
  const std::size_t Pixels = static_cast<std::size_t>(AWidth) * static_cast<std::size_t>(AHeight);
  Reallocate(AWidth, AHeight, Pixels * 4, AWidth * 4);
}

void TTC::SetSize(int AWidth, int AHeight) {
  if (AWidth == FWidth && AHeight == FHeight) return;
  const int W = AWidth < 1 ? 2 : AWidth;
  const int H = AHeight < 1 ? 2 : AHeight;
  const std::size_t Bytes = static_cast<std::size_t>(W) * static_cast<std::size_t>(H) * 4;
  Reallocate(W, H, Bytes, static_cast<int>(static_cast<std::size_t>(W) * 4));
  // The colour bytes of a fresh bitmap are undefined; zero keeps them deterministic.
  Fill(TopByte);
}

void TTC::SetPixel(int X, int Y, std::uint32_t C) {
  if (Contains(X, Y)) PixelRow(Y)[X] = C;
}

std::uint32_t TTC::GetPixel(int X, int Y) const {
  return ClampInside(X, Y) ? PixelRow(Y)[X] : 0;
}

void TTC::BlendPixel(int X, int Y, std::uint32_t C, std::uint8_t Alpha) {
  if (Contains(X, Y)) PixelRow(Y)[X] = BlendedPixel(PixelRow(Y)[X], C, Alpha);
}

void TTC::GetChannels(int X, int Y, std::uint32_t& Top, std::uint32_t& R, std::uint32_t& G,
                      std::uint32_t& B, TAccumulate Acc) const {
  const std::uint32_t C = GetPixel(X, Y);
  if (Acc == TAccumulate::No) Top = R = G = B = 0;
  Top += C >> 24;
  R += (C >> 16) & 0xFF;
  G += (C >> 8) & 0xFF;
  B += C & 0xFF;
}

void TTC::Fill(std::uint32_t C) {
  // Rows follow each other directly (the last one first), so a band of rows is one run.
  InRowBands(FWidth, FHeight, [&](int Y0, int Y1) {
    const auto Rows = static_cast<std::size_t>(Y1 - Y0);
    FillPixels(PixelRow(Y1 - 1), static_cast<std::size_t>(FWidth) * Rows, C);
  });
}

void TTC::FillRect(int X, int Y, int W, int H, std::uint32_t C) {
  if (!ClipFill(FWidth, FHeight, X, Y, W, H)) return;
  for (int J = Y; J < Y + H; ++J) FillPixels(PixelRow(J) + X, static_cast<std::size_t>(W), C);
}

bool TTC::IsUniform(std::uint32_t C) const {
  const auto* P = reinterpret_cast<const std::uint32_t*>(FBits);
  const std::size_t N = static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight);
  const std::uint32_t Want = C & ColourBytes;
  return std::all_of(P, P + N, [Want](std::uint32_t V) { return (V & ColourBytes) == Want; });
}

void TTC::CopyRectTo(TTC& Dst, int SX, int SY, int W, int H, int DX, int DY) const {
  TBlitRect R{W, H, SX, SY, DX, DY};
  if (!ClipBlit(*this, Dst, R)) return;
  for (int J = 0; J < R.Height; ++J) {
    // memmove: a bitmap may copy within itself.
    std::memmove(Dst.PixelRow(R.DstY + J) + R.DstX, PixelRow(R.SrcY + J) + R.SrcX,
                 static_cast<std::size_t>(R.Width) * 4);
  }
}

void TTC::CopyTo(TTC& Dst, int DX, int DY) const {
  CopyRectTo(Dst, 0, 0, FWidth, FHeight, DX, DY);
}

void TTC::AddRectTo(TTC& Dst, int SX, int SY, int W, int H, int DX, int DY,
                    std::uint8_t Alpha) const {
  if (Alpha == 0) return;
  TransferRect(*this, Dst, {W, H, SX, SY, DX, DY}, KernelsFor(this, &Dst).Add, Alpha);
}

void TTC::SubtractRectTo(TTC& Dst, int SX, int SY, int W, int H, int DX, int DY,
                         std::uint8_t Alpha) const {
  if (Alpha == 0) return;
  TransferRect(*this, Dst, {W, H, SX, SY, DX, DY}, KernelsFor(this, &Dst).Subtract, Alpha);
}

void TTC::MultiplyRectTo(TTC& Dst, int SX, int SY, int W, int H, int DX, int DY,
                         std::uint8_t Alpha) const {
  if (Alpha == 0) return;
  TransferRect(*this, Dst, {W, H, SX, SY, DX, DY}, KernelsFor(this, &Dst).Multiply, Alpha);
}

void TTC::PaintColourThroughMask(const TChannel& Mask, int MX, int MY, int W, int H, int DX,
                                 int DY, std::uint32_t C) {
  TBlitRect R{W, H, MX, MY, DX, DY};
  if (!ClipBlit(*this, *this, R)) return;
  // A mask smaller than Self would be read past its end; a second clip against the mask
  // changes nothing when it is large enough.
  if (!ClipBlit(Mask, *this, R)) return;
  const TMaskRowKernel Kernel = KernelsFor(&Mask, this).PaintThroughMask;
  for (int J = 0; J < R.Height; ++J) {
    Kernel(PixelRow(R.DstY + J) + R.DstX, Mask.Row(R.SrcY + J) + R.SrcX, R.Width, C);
  }
}

void TTC::ResampleTo(TTC& Dst) const {
  if (FWidth < 1 || FHeight < 1 || Dst.Width() < 1 || Dst.Height() < 1) return;
  const std::vector<int> Cols = SamplePositions(FWidth, Dst.Width());
  const std::vector<int> Rows = SamplePositions(FHeight, Dst.Height());
  InRowBands(Dst.Width(), Dst.Height(), [&](int Y0, int Y1) {
    for (int Y = Y0; Y < Y1; ++Y) {
      const std::uint8_t* SrcRows[4];
      for (int I = 0; I < 4; ++I) SrcRows[I] = Row(Rows[4 * Y + I]);
      std::uint32_t* D = Dst.PixelRow(Y);
      for (int X = 0; X < Dst.Width(); ++X) {
        // Each of the four bytes, top byte included, is the truncated mean of 16 samples.
        unsigned Sum[4] = {};
        for (int I = 0; I < 4; ++I) {
          for (int J = 0; J < 4; ++J) {
            const std::uint8_t* P = SrcRows[I] + 4 * Cols[4 * X + J];
            for (int K = 0; K < 4; ++K) Sum[K] += P[K];
          }
        }
        D[X] = (Sum[3] / 16) << 24 | (Sum[2] / 16) << 16 | (Sum[1] / 16) << 8 | Sum[0] / 16;
      }
    }
  });
}

void TTC::RotateClockwiseTo(TTC& Dst) const {
  const int DW = Dst.Width();
  TurnTo(*this, Dst, [DW](int X, int Y) { return std::pair{Y, DW - 1 - X}; });
}

void TTC::RotateAnticlockwiseTo(TTC& Dst) const {
  const int DH = Dst.Height();
  TurnTo(*this, Dst, [DH](int X, int Y) { return std::pair{DH - 1 - Y, X}; });
}
