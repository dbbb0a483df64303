/*
 * Stores 8-bit pixels in one aligned block and reaches them through a table of row offsets.
 * SetSize works out the byte count and hands it to Reallocate, which replaces both block and
 * table, so row pointers taken earlier are then invalid. Fills and copies first pass through
 * ClipFill or ClipBlit, and then touch memory row by row. The blend tables are separate constant
 * data.
 */
#include "Channel.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

constexpr std::align_val_t PixelAlignment{64};

constexpr TBlendTables BuildBlendTables() {
  TBlendTables T{};
  for (int A = 0; A < 256; ++A) {
    for (int K = 0; K < 256; ++K) {
      // K is a signed byte holding half the difference, hence the factor 2. LerpByte from 200 to
      // 100 at 128 looks up 50 - 100 = -50, gets -50 and yields 150; the byte sum wraps modulo
      // 256.
      const int S = K < 128 ? K : K - 256;
      // C++ division truncates toward zero, as the signed table entries require.
      T.Lerp[A][K] = static_cast<std::uint8_t>((2 * A * S) / 255);
      T.Mul[A][K] = static_cast<std::uint8_t>((A * K) / 255);
      T.Fade[A][K] = static_cast<std::uint8_t>(255 - (A * (255 - K)) / 255);
    }
  }
  return T;
}

}  // namespace

constinit const TBlendTables BlendTables = BuildBlendTables();

// Memory from the aligned operator new[] must be released with the same alignment, which a plain
// delete[] would not pass.
void TChannel::TAlignedFree::operator()(std::uint8_t* P) const {
  ::operator delete[](P, PixelAlignment);
}

TChannel::TChannel() {
  TChannel::SetSize(4, 4);
}

TChannel::~TChannel() = default;

void TChannel::SetSize(int AWidth, int AHeight) {
  // A negative size would make Width x Height disagree with the buffer; it holds nothing.
  const int W = std::max(AWidth, 0);
  const int H = std::max(AHeight, 0);
  Reallocate(W, H, static_cast<std::size_t>(W) * static_cast<std::size_t>(H), W);
}

// Old pixels are dropped rather than copied, and the new ones stay uninitialised until written.
void TChannel::Reallocate(int AWidth, int AHeight, std::size_t Bytes, int RowBytes) {
  // Row offsets are 32-bit, so no buffer may reach past what they can address.
  if (Bytes > static_cast<std::size_t>(INT_MAX)) throw std::length_error("bitmap too large");
  FStorage.reset();
  FRowOffsets.reset();
  FBits = nullptr;
  FWidth = AWidth;
  FHeight = AHeight;
  // At least one byte is requested, so an empty bitmap still has a non-null FBits.
  FStorage.reset(static_cast<std::uint8_t*>(::operator new[](std::max<std::size_t>(Bytes, 1),
                                                             PixelAlignment)));
  FBits = FStorage.get();
  FRowOffsets = std::make_unique<int[]>(static_cast<std::size_t>(std::max(AHeight, 0)));
  // Row 0 is the top row and lies last in memory: height 3 with 4-byte rows gives offsets 8, 4, 0.
  for (int Y = 0; Y < AHeight; ++Y) FRowOffsets[Y] = (AHeight - 1 - Y) * RowBytes;
}

bool TChannel::ClampInside(int& X, int& Y) const {
  // std::clamp needs a low bound no greater than the high one, which an empty bitmap would break.
  if (FWidth < 1 || FHeight < 1) return false;
  X = std::clamp(X, 0, FWidth - 1);
  Y = std::clamp(Y, 0, FHeight - 1);
  return true;
}

void TChannel::SetPixel(int X, int Y, std::uint8_t V) {
  if (Contains(X, Y)) Row(Y)[X] = V;
}

std::uint8_t TChannel::GetPixel(int X, int Y) const {
  return ClampInside(X, Y) ? Row(Y)[X] : 0;
}

void TChannel::Fill(std::uint8_t V) {
  std::memset(FBits, V, static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight));
}

void TChannel::FillRect(int X, int Y, int W, int H, std::uint8_t V) {
  if (!ClipFill(FWidth, FHeight, X, Y, W, H)) return;
  for (int J = Y; J < Y + H; ++J) std::memset(Row(J) + X, V, static_cast<std::size_t>(W));
}

void TChannel::CopyRectTo(TChannel& Dst, int SX, int SY, int W, int H, int DX, int DY) const {
  TBlitRect R{W, H, SX, SY, DX, DY};
  if (!ClipBlit(*this, Dst, R)) return;
  for (int J = 0; J < R.Height; ++J) {
    // memmove: a bitmap may copy within itself.
    std::memmove(Dst.Row(R.DstY + J) + R.DstX, Row(R.SrcY + J) + R.SrcX,
                 static_cast<std::size_t>(R.Width));
  }
}

// Trimming a left or top edge on one side shifts the other side equally. With both widths 10, SrcX
// -2, DstX -3 and Width 10 become 0, -1 and 8, then 1, 0 and 7.
bool ClipBlit(const TChannel& Src, const TChannel& Dst, TBlitRect& R) {
  // 64-bit working copies: sums of extreme requests must not overflow.
  const std::int64_t SW = Src.Width(), SH = Src.Height(), DW = Dst.Width(), DH = Dst.Height();
  std::int64_t W = R.Width, H = R.Height, SX = R.SrcX, SY = R.SrcY, DX = R.DstX, DY = R.DstY;
  if (W + DX <= 0 || H + DY <= 0 || DX >= DW || DY >= DH || SX >= SW || SY >= SH ||
      SX + W < 0 || SY + H < 0) {
    return false;
  }
  if (SX + W >= SW) W = SW - SX;
  if (SY + H >= SH) H = SH - SY;
  if (SX < 0) {
    DX -= SX;
    W += SX;
    SX = 0;
  }
  if (SY < 0) {
    DY -= SY;
    H += SY;
    SY = 0;
  }
  if (DX < 0) {
    SX -= DX;
    W += DX;
    DX = 0;
  }
  if (DY < 0) {
    SY -= DY;
    H += DY;
    DY = 0;
  }
  if (DX + W > DW) W = DW - DX;
  if (DY + H > DH) H = DH - DY;
  R = TBlitRect{static_cast<int>(W),  static_cast<int>(H),  static_cast<int>(SX),
                static_cast<int>(SY), static_cast<int>(DX), static_cast<int>(DY)};
  // Zero or negative sizes pass the early test or arise from the trimming, so they are rejected
  // here, after R has been overwritten.
  return W >= 1 && H >= 1;
}

// X -3 with W 5 becomes X 0 with W 2. An early rejection leaves the arguments unchanged.
bool ClipFill(int Width, int Height, int& X, int& Y, int& W, int& H) {
  std::int64_t X64 = X, Y64 = Y, W64 = W, H64 = H;
  if (X64 >= Width || Y64 >= Height || X64 + W64 < 0 || Y64 + H64 < 0) return false;
  if (X64 < 0) {
    W64 += X64;
    X64 = 0;
  }
  if (Y64 < 0) {
    H64 += Y64;
    Y64 = 0;
  }
  if (X64 + W64 > Width) W64 = Width - X64;
  if (Y64 + H64 > Height) H64 = Height - Y64;
  X = static_cast<int>(X64);
  Y = static_cast<int>(Y64);
  W = static_cast<int>(W64);
  H = static_cast<int>(H64);
  return W >= 1 && H >= 1;
}
