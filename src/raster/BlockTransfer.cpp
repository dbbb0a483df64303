// Fills and rectangle transfers of TBlock, done per tile piece with the bitmaps' row loops,
// and the whole-canvas transforms.
#include <algorithm>
#include <climits>
#include <vector>

#include "Block.h"

namespace {

// Positions far off every bitmap stay far off, and their sums with a tile size cannot overflow.
int FarClamp(long long V) { return static_cast<int>(std::clamp<long long>(V, -(1 << 30), 1 << 30)); }

// Act(Piece) for every piece of (X, Y, W, H), in piece order, whose tile is in Block's range;
// pieces outside the range do nothing in any operation, so they are never visited.
template <class F>
void ForEachPieceInRange(const TBlock& Block, int X, int Y, int W, int H, F&& Act) {
  if (W < 0 || H < 0) return;
  const int NX = TBlock::TileSpan(X, W);
  const int TX = TBlock::TileIndex(X);
  const int TY = TBlock::TileIndex(Y);
  const long long Col0 = std::max<long long>(0, -static_cast<long long>(TX));
  const long long Row0 = std::max<long long>(0, -static_cast<long long>(TY));
  const long long Col1 =
      std::min<long long>(NX - 1, static_cast<long long>(Block.Width() / TileSize) - TX);
  const long long Row1 = std::min<long long>(TBlock::TileSpan(Y, H) - 1,
                                             static_cast<long long>(Block.Height() / TileSize) - TY);
  for (long long Row = Row0; Row <= Row1; ++Row)
    for (long long Col = Col0; Col <= Col1; ++Col)
      Act(TBlock::RectPieceAt(static_cast<int>(Col), static_cast<int>(Row), X, Y, W, H));
}

}  // namespace

// Colour fills.

void TBlock::Fill(std::uint32_t C) { FillRect(0, 0, FWidth, FHeight, C); }

void TBlock::FillRect(int X, int Y, int W, int H, std::uint32_t C) {
  ForEachPieceInRange(*this, X, Y, W, H, [&](const TTilePiece& P) {
    WritableColourTile(P.TileX, P.TileY)->FillRect(P.LocalX, P.LocalY, P.LocalW, P.LocalH, C);
  });
}

void TBlock::LoadFrom(const TTC& Src) {
  FreeTiles();
  for (int TY = 0; TY <= FHeight / TileSize; ++TY)
    for (int TX = 0; TX <= FWidth / TileSize; ++TX)
      Src.CopyRectTo(*WritableColourTile(TX, TY), TileSize * TX, TileSize * TY, TileSize, TileSize,
                     0, 0);
}

void TBlock::CopyPixelsFrom(const TTC& Src, int SX, int SY, int W, int H, int DX, int DY) {
  // Only destination pixels inside the in-range tiles can change.
  const long long XEnd = static_cast<long long>(TileSize) * (FWidth / TileSize + 1);
  const long long YEnd = static_cast<long long>(TileSize) * (FHeight / TileSize + 1);
  const long long I0 = std::max<long long>(0, -static_cast<long long>(DX));
  const long long J0 = std::max<long long>(0, -static_cast<long long>(DY));
  const long long I1 = std::min<long long>(W, XEnd - DX);
  const long long J1 = std::min<long long>(H, YEnd - DY);
  for (long long J = J0; J < J1; ++J)
    for (long long I = I0; I < I1; ++I)
      SetPixel(static_cast<int>(DX + I), static_cast<int>(DY + J),
               Src.GetPixel(FarClamp(SX + I), FarClamp(SY + J)));
}

// Colour transfers into a bitmap.

void TBlock::CopyTo(TTC& Dst, int DX, int DY) const {
  CopyRectTo(Dst, 0, 0, FWidth, FHeight, DX, DY);
}

void TBlock::CopyRectTo(TTC& Dst, int SX, int SY, int W, int H, int DX, int DY) const {
  ForEachPieceInRange(*this, SX, SY, W, H, [&](const TTilePiece& P) {
    const int PX = FarClamp(static_cast<long long>(DX) + P.OffsetX);
    const int PY = FarClamp(static_cast<long long>(DY) + P.OffsetY);
    if (const TTC* T = GetColourTile(P.TileX, P.TileY))
      T->CopyRectTo(Dst, P.LocalX, P.LocalY, P.LocalW, P.LocalH, PX, PY);
    else
      Dst.FillRect(PX, PY, P.LocalW, P.LocalH, FDefaultColour);
  });
}

namespace {

using TTransfer = void (TTC::*)(TTC&, int, int, int, int, int, int, std::uint8_t) const;

// Op from every existing tile's piece of (SX, SY, W, H); absent tiles change nothing.
void TransferRectTo(const TBlock& Src, TTransfer Op, TTC& Dst, int SX, int SY, int W, int H,
                    int DX, int DY, std::uint8_t Alpha) {
  if (Alpha == 0) return;
  ForEachPieceInRange(Src, SX, SY, W, H, [&](const TTilePiece& P) {
    if (const TTC* T = Src.GetColourTile(P.TileX, P.TileY))
      (T->*Op)(Dst, P.LocalX, P.LocalY, P.LocalW, P.LocalH,
               FarClamp(static_cast<long long>(DX) + P.OffsetX),
               FarClamp(static_cast<long long>(DY) + P.OffsetY), Alpha);
  });
}

}  // namespace

void TBlock::MultiplyRectTo(TTC& Dst, int SX, int SY, int W, int H, int DX, int DY,
                            std::uint8_t Alpha) const {
  TransferRectTo(*this, &TTC::MultiplyRectTo, Dst, SX, SY, W, H, DX, DY, Alpha);
}

void TBlock::AddRectTo(TTC& Dst, int SX, int SY, int W, int H, int DX, int DY,
                       std::uint8_t Alpha) const {
  TransferRectTo(*this, &TTC::AddRectTo, Dst, SX, SY, W, H, DX, DY, Alpha);
}

void TBlock::SubtractRectTo(TTC& Dst, int SX, int SY, int W, int H, int DX, int DY,
                            std::uint8_t Alpha) const {
  TransferRectTo(*this, &TTC::SubtractRectTo, Dst, SX, SY, W, H, DX, DY, Alpha);
}

void TBlock::MultiplyTo(TTC& Dst, int DX, int DY, std::uint8_t Alpha) const {
  MultiplyRectTo(Dst, 0, 0, FWidth, FHeight, DX, DY, Alpha);
}

void TBlock::AddTo(TTC& Dst, int DX, int DY, std::uint8_t Alpha) const {
  AddRectTo(Dst, 0, 0, FWidth, FHeight, DX, DY, Alpha);
}

void TBlock::SubtractTo(TTC& Dst, int DX, int DY, std::uint8_t Alpha) const {
  SubtractRectTo(Dst, 0, 0, FWidth, FHeight, DX, DY, Alpha);
}

// Transfers into another block.

namespace {

// Act(S, Piece, DTX, DTY, LX, LY) for every destination tile (DTX, DTY) in Dst's range that a
// piece of (SX, SY, W, H) of Src with source tile S (possibly nullptr) is considered for; the
// piece starts at (LX, LY) inside that tile, which may be negative. A shifted piece is not
// aligned to the destination grid and straddles up to four destination tiles.
template <class F>
void WalkToBlock(const TBlock& Src, const TBlock& Dst, int SX, int SY, int W, int H, int DX,
                 int DY, F&& Act) {
  const int Reach = (SX != DX || SY != DY) ? 1 : 0;
  ForEachPieceInRange(Src, SX, SY, W, H, [&](const TTilePiece& P) {
    const TChannel* S = Src.GetTile(P.TileX, P.TileY);
    const int PX = FarClamp(static_cast<long long>(DX) + P.OffsetX);
    const int PY = FarClamp(static_cast<long long>(DY) + P.OffsetY);
    for (int I = 0; I <= Reach; ++I)
      for (int J = 0; J <= Reach; ++J) {
        const int DTX = TBlock::TileIndex(PX) + J;
        const int DTY = TBlock::TileIndex(PY) + I;
        if (Dst.TileInRange(DTX, DTY))
          Act(S, P, DTX, DTY, TBlock::TileOffset(PX) - TileSize * J,
              TBlock::TileOffset(PY) - TileSize * I);
      }
  });
}

}  // namespace

void TBlock::CopyToBlock(TBlock& Dst, int DX, int DY) const {
  CopyRectToBlock(Dst, 0, 0, FWidth, FHeight, DX, DY);
}

void TBlock::CopyRectToBlock(TBlock& Dst, int SX, int SY, int W, int H, int DX, int DY) const {
  WalkToBlock(*this, Dst, SX, SY, W, H, DX, DY,
              [&](const TChannel* S, const TTilePiece& P, int DTX, int DTY, int LX, int LY) {
                if (S) {
                  static_cast<const TTC*>(S)->CopyRectTo(*Dst.WritableColourTile(DTX, DTY),
                                                         P.LocalX, P.LocalY, P.LocalW, P.LocalH,
                                                         LX, LY);
                  return;
                }
                // An absent destination tile already reads as the same default colour.
                if (Dst.FDefaultColour == FDefaultColour && !Dst.GetTile(DTX, DTY)) return;
                Dst.WritableColourTile(DTX, DTY)
                    ->FillRect(LX, LY, P.LocalW, P.LocalH, FDefaultColour);
              });
}

void TBlock::PaintColourThroughMask(const TBlock& Mask, int X, int Y, int W, int H,
                                    std::uint32_t C) {
  ForEachPieceInRange(Mask, X, Y, W, H, [&](const TTilePiece& P) {
    const TChannel* M = Mask.GetTile(P.TileX, P.TileY);
    if (!M) return;
    if (TTC* T = WritableColourTile(P.TileX, P.TileY))
      T->PaintColourThroughMask(*M, P.LocalX, P.LocalY, P.LocalW, P.LocalH, P.LocalX, P.LocalY,
                                C);
  });
}

// 8-bit fills and transfers.

void TBlock::FillChannel(std::uint8_t V) { FillChannelRect(0, 0, FWidth, FHeight, V); }

void TBlock::FillChannelRect(int X, int Y, int W, int H, std::uint8_t V) {
  ForEachPieceInRange(*this, X, Y, W, H, [&](const TTilePiece& P) {
    WritableChannelTile(P.TileX, P.TileY)->FillRect(P.LocalX, P.LocalY, P.LocalW, P.LocalH, V);
  });
}

void TBlock::CopyChannelTo(TBlock& Dst, int DX, int DY) const {
  CopyChannelRectTo(Dst, 0, 0, FWidth, FHeight, DX, DY);
}

void TBlock::CopyChannelRectTo(TBlock& Dst, int SX, int SY, int W, int H, int DX, int DY) const {
  WalkToBlock(*this, Dst, SX, SY, W, H, DX, DY,
              [&](const TChannel* S, const TTilePiece& P, int DTX, int DTY, int LX, int LY) {
                if (S) {
                  S->CopyRectTo(*Dst.WritableChannelTile(DTX, DTY), P.LocalX, P.LocalY,
                                P.LocalW, P.LocalH, LX, LY);
                } else if (TChannel* T = Dst.ExistingTile(DTX, DTY)) {
                  T->FillRect(LX, LY, P.LocalW, P.LocalH, 0);
                }
              });
}

// Whole-canvas transforms: every pixel 0 <= x < Width, 0 <= y < Height is written.

void TBlock::FlipVertical() {
  if (FHeight <= 0) return;
  std::vector<std::uint32_t> Column(static_cast<std::size_t>(FHeight));
  for (int X = 0; X < FWidth; ++X) {
    for (int J = 0; J < FHeight; ++J) Column[J] = GetPixel(X, FHeight - 1 - J);
    for (int J = 0; J < FHeight; ++J) SetPixel(X, J, Column[J]);
  }
}

void TBlock::FlipHorizontal() {
  if (FWidth <= 0) return;
  std::vector<std::uint32_t> Row(static_cast<std::size_t>(FWidth));
  for (int Y = 0; Y < FHeight; ++Y) {
    for (int J = 0; J < FWidth; ++J) Row[J] = GetPixel(FWidth - 1 - J, Y);
    for (int J = 0; J < FWidth; ++J) SetPixel(J, Y, Row[J]);
  }
}

// Per tile piece of the canvas: the same tiles and pixels as inverting pixel by pixel.
void TBlock::Invert() {
  ForEachPieceInRange(*this, 0, 0, FWidth, FHeight, [&](const TTilePiece& P) {
    TTC* T = WritableColourTile(P.TileX, P.TileY);
    for (int J = P.LocalY; J < P.LocalY + P.LocalH; ++J) {
      std::uint32_t* Row = T->PixelRow(J);
      for (int I = P.LocalX; I < P.LocalX + P.LocalW; ++I) Row[I] = ~Row[I];
    }
  });
}

void TBlock::Rotate180To(TBlock& Dst) const {
  for (int Y = 0; Y < FHeight; ++Y)
    for (int X = 0; X < FWidth; ++X)
      Dst.SetPixel(X, Y, GetPixel(FarClamp(Dst.FWidth - 1LL - X), FarClamp(Dst.FHeight - 1LL - Y)));
}
