// Fills and rectangle transfers of TBlock, done per tile piece with the bitmaps' row loops
// (into a bitmap a tile row of pieces at a time).
#include <algorithm>
#include <climits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "Block.h"
#include "BlockBands.h"
#include "Parallel.h"
#include "PixelKernels.h"

namespace {

// Tiles a thread takes at a time where each takes a few microseconds.
constexpr int TilesPerTask = 8;

// Positions far off every bitmap stay far off, and their sums with a tile size cannot overflow.
int FarClamp(long long V) { return static_cast<int>(std::clamp<long long>(V, -(1 << 30), 1 << 30)); }

// The tile columns and rows of the pieces of (X, Y, W, H) whose tiles are in Block's range;
// pieces outside the range do nothing in any operation, so they are never visited.
struct TPieceSpan {
  long long Col0, Col1, Row0, Row1;
};

TPieceSpan PiecesInRange(const TBlock& Block, int X, int Y, int W, int H) {
  if (W < 0 || H < 0) return {0, -1, 0, -1};
  const int TX = TBlock::TileIndex(X);
  const int TY = TBlock::TileIndex(Y);
  return {std::max<long long>(0, -static_cast<long long>(TX)),
          std::min<long long>(TBlock::TileSpan(X, W) - 1,
                              static_cast<long long>(Block.Width() / TileSize) - TX),
          std::max<long long>(0, -static_cast<long long>(TY)),
          std::min<long long>(TBlock::TileSpan(Y, H) - 1,
                              static_cast<long long>(Block.Height() / TileSize) - TY)};
}

TTilePiece PieceAt(long long Col, long long Row, int X, int Y, int W, int H) {
  return TBlock::RectPieceAt(static_cast<int>(Col), static_cast<int>(Row), X, Y, W, H);
}

// Act(Piece) for every piece of (X, Y, W, H), in piece order, whose tile is in Block's range.
template <class F>
void ForEachPieceInRange(const TBlock& Block, int X, int Y, int W, int H, F&& Act) {
  const TPieceSpan S = PiecesInRange(Block, X, Y, W, H);
  for (long long Row = S.Row0; Row <= S.Row1; ++Row)
    for (long long Col = S.Col0; Col <= S.Col1; ++Col) Act(PieceAt(Col, Row, X, Y, W, H));
}

// A piece of a block transfer into a bitmap: its tile (nullptr when absent) and its
// rectangle, clipped for the destination.
struct TPieceRun {
  const TTC* Tile;
  TBlitRect R;
};

// Destination rows done for one run before the next run of the tile row: each tile is read
// a stretch at a time, while so few rows of the destination, a bitmap row apart, share the
// cache sets that they stay put.
constexpr int BandRows = 4;
// The tiles are separate allocations that no hardware stream follows, so each run's rows of
// a band are fetched while the run this many places before it is worked on.
constexpr std::size_t FetchAhead = 2;

// Rows Begin .. End - 1 of a run (counted from its first row) that lie in a band.
struct TRunRows {
  int Begin, End;
};

TRunRows RunRowsInBand(const TPieceRun& Run, int Y0) {
  return {std::max(Y0, Run.R.DstY) - Run.R.DstY,
          std::min(Y0 + BandRows, Run.R.DstY + Run.R.Height) - Run.R.DstY};
}

const std::uint32_t* SourceRow(const TPieceRun& Run, int J) {
  return Run.Tile->PixelRow(Run.R.SrcY + J) + Run.R.SrcX;
}

std::uint32_t* DestinationRow(TTC& Dst, const TPieceRun& Run, int J) {
  return Dst.PixelRow(Run.R.DstY + J) + Run.R.DstX;
}

// Act(Run, J) for row J of every run of one tile row, band by band of destination rows, so
// that the destination is written along its rows: a whole piece at a time would step a
// bitmap row per 64 pixels and keep landing on the same cache sets.
template <class RowFn>
void ActInBands(const std::vector<TPieceRun>& Runs, int Top, int Bottom, RowFn& Act) {
  const std::size_t N = Runs.size();
  for (int Y0 = Top; Y0 < Bottom; Y0 += BandRows)
    for (std::size_t I = 0; I < N; ++I) {
      std::size_t Next = I + FetchAhead;
      int NextY0 = Y0;
      for (; Next >= N; Next -= N) NextY0 += BandRows;
      // The prefetches stay in this loop: GCC drops a function holding nothing else as pure.
      if (const TPieceRun& Ahead = Runs[Next]; Ahead.Tile) {
        const TRunRows F = RunRowsInBand(Ahead, NextY0);
        for (int J = F.Begin; J < F.End; ++J)
          for (int B = 0; B < 4 * Ahead.R.Width; B += 64)
            __builtin_prefetch(reinterpret_cast<const char*>(SourceRow(Ahead, J)) + B);
      }
      const TRunRows R = RunRowsInBand(Runs[I], Y0);
      for (int J = R.Begin; J < R.End; ++J) Act(Runs[I], J);
    }
}

// Every in-range piece of (SX, SY, W, H) of Src becomes a run with the piece's local
// rectangle, landing at (DX + OffsetX, DY + OffsetY); Clip(Run) clips its rectangle and tells
// whether anything is left. Act(Run, J) then does row J of each run, a tile row at a time.
// The runs of a transfer cover disjoint destination pixels, each changed from itself and its
// source pixel alone, so any order of the rows gives the pixels of the piece-by-piece order.
template <class ClipFn, class RowFn>
void ForEachRunRow(const TBlock& Src, int SX, int SY, int W, int H, int DX, int DY, ClipFn Clip,
                   RowFn Act) {
  const TPieceSpan S = PiecesInRange(Src, SX, SY, W, H);
  std::vector<TPieceRun> Runs;
  for (long long Row = S.Row0; Row <= S.Row1; ++Row) {
    Runs.clear();
    int Top = INT_MAX, Bottom = INT_MIN;
    for (long long Col = S.Col0; Col <= S.Col1; ++Col) {
      const TTilePiece P = PieceAt(Col, Row, SX, SY, W, H);
      TPieceRun Run{Src.GetColourTile(P.TileX, P.TileY),
                    {P.LocalW, P.LocalH, P.LocalX, P.LocalY,
                     FarClamp(static_cast<long long>(DX) + P.OffsetX),
                     FarClamp(static_cast<long long>(DY) + P.OffsetY)}};
      if (!Clip(Run)) continue;
      Runs.push_back(Run);
      Top = std::min(Top, Run.R.DstY);
      Bottom = std::max(Bottom, Run.R.DstY + Run.R.Height);
    }
    ActInBands(Runs, Top, Bottom, Act);
  }
}

}  // namespace

// Colour fills.

void TBlock::Fill(std::uint32_t C) { FillRect(0, 0, FWidth, FHeight, C); }

void TBlock::FillRect(int X, int Y, int W, int H, std::uint32_t C) {
  FillPieces(X, Y, W, H, TTileKind::Colour, C);
}

namespace {

bool IsWholeTile(const TTilePiece& P) { return P.LocalW == TileSize && P.LocalH == TileSize; }

}  // namespace

void TBlock::FillPieces(int X, int Y, int W, int H, TTileKind Kind, std::uint32_t Value) {
  TTileRef Uniform;  // made at the first piece that takes it
  ForEachPieceInRange(*this, X, Y, W, H, [&](const TTilePiece& P) {
    const TTile* T = FindTile(P.TileX, P.TileY);
    if (T && T->UniformValue() == Value) return;  // it holds the value already
    if (IsWholeTile(P) || (!T && Value == FreshValue(Kind))) {
      if (!Uniform) Uniform = TTile::Uniform(Kind, Value);
      PutTile(P.TileX, P.TileY, Uniform);
    } else if (Kind == TTileKind::Colour) {
      WritableColourTile(P.TileX, P.TileY)->FillRect(P.LocalX, P.LocalY, P.LocalW, P.LocalH, Value);
    } else {
      WritableChannelTile(P.TileX, P.TileY)
          ->FillRect(P.LocalX, P.LocalY, P.LocalW, P.LocalH, static_cast<std::uint8_t>(Value));
    }
  });
}

// Colour transfers into a bitmap.

// A tile row at a time on threads: the rows land on rows of Dst of their own.
void TBlock::CopyTo(TTC& Dst, int DX, int DY) const {
  if (FHeight <= 0) return;
  ParallelFor(
      (FHeight - 1) / TileSize + 1,
      [&](int Row) {
        const int Y = TileSize * Row;
        CopyRectTo(Dst, 0, Y, FWidth, std::min(TileSize, FHeight - Y), DX,
                   FarClamp(static_cast<long long>(DY) + Y));
      },
      4);
}

void TBlock::CopyRectTo(TTC& Dst, int SX, int SY, int W, int H, int DX, int DY) const {
  ForEachRunRow(
      *this, SX, SY, W, H, DX, DY,
      [&](TPieceRun& Run) {
        // A tile is copied clipped by ClipBlit; an absent tile is filled by the fill rule.
        TBlitRect& R = Run.R;
        return Run.Tile ? ClipBlit(*Run.Tile, Dst, R)
                        : ClipFill(Dst.Width(), Dst.Height(), R.DstX, R.DstY, R.Width, R.Height);
      },
      [&](const TPieceRun& Run, int J) {
        std::uint32_t* D = DestinationRow(Dst, Run, J);
        if (Run.Tile)
          std::copy_n(SourceRow(Run, J), Run.R.Width, D);
        else
          FillPixels(D, static_cast<std::size_t>(Run.R.Width), FDefaultColour);
      });
}

namespace {

// Kernel from every existing tile's piece of (SX, SY, W, H), each piece clipped as the bitmap
// transfers clip it; absent tiles change nothing.
void TransferRectTo(const TBlock& Src, TTransferRowKernel TRowKernels::*Kernel, TTC& Dst, int SX,
                    int SY, int W, int H, int DX, int DY, std::uint8_t Alpha) {
  if (Alpha == 0) return;
  // Tiles belong to their block, so none is Dst: the fast kernels may run.
  const TTransferRowKernel Row = RowKernels(ActiveKernelPath()).*Kernel;
  ForEachRunRow(
      Src, SX, SY, W, H, DX, DY,
      [&](TPieceRun& Run) { return Run.Tile && ClipBlit(*Run.Tile, Dst, Run.R); },
      [&](const TPieceRun& Run, int J) {
        Row(DestinationRow(Dst, Run, J), SourceRow(Run, J), Run.R.Width, Alpha);
      });
}

}  // namespace

void TBlock::MultiplyRectTo(TTC& Dst, int SX, int SY, int W, int H, int DX, int DY,
                            std::uint8_t Alpha) const {
  TransferRectTo(*this, &TRowKernels::Multiply, Dst, SX, SY, W, H, DX, DY, Alpha);
}

void TBlock::AddRectTo(TTC& Dst, int SX, int SY, int W, int H, int DX, int DY,
                       std::uint8_t Alpha) const {
  TransferRectTo(*this, &TRowKernels::Add, Dst, SX, SY, W, H, DX, DY, Alpha);
}

void TBlock::SubtractRectTo(TTC& Dst, int SX, int SY, int W, int H, int DX, int DY,
                            std::uint8_t Alpha) const {
  TransferRectTo(*this, &TRowKernels::Subtract, Dst, SX, SY, W, H, DX, DY, Alpha);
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
// Narrows the pieces First .. Last along one axis of a run from Start, whose piece 0 lands at
// Land, to those that consider a destination tile in 0 .. LastTile: the tile they land in or
// one of the Reach after it. The others do nothing, however many there are (a snapshot far
// larger than the canvas).
void KeepLanding(long long& First, long long& Last, int Start, long long Land, int Reach,
                 int LastTile) {
  const long long Lo = -static_cast<long long>(TileSize) * Reach;  // first landing pixel kept
  const long long Hi = static_cast<long long>(TileSize) * (LastTile + 1LL);  // first past it
  const long long Off = TBlock::TileOffset(Start);
  // Piece K >= 1 lands at Land - Off + 64 K, after piece 0 at Land (>> 6 divides by 64,
  // rounding down).
  const long long FirstK = Land >= Lo ? 0 : std::max<long long>(1, -((Land - Off - Lo) >> 6));
  const long long LastK = Land >= Hi ? -1 : std::max<long long>(0, (Hi - 1 - Land + Off) >> 6);
  First = std::max(First, FirstK);
  Last = std::min(Last, LastK);
}

// Destination tile rows First .. End - 1.
struct TTileRows {
  int First = 0;
  int End = INT_MAX;
  bool Hold(int TY) const { return TY >= First && TY < End; }
};

// Rows: the destination tile rows acted on; each destination tile is acted on as the whole
// walk would act on it, in the same order.
template <class F>
void WalkToBlock(const TBlock& Src, const TBlock& Dst, int SX, int SY, int W, int H, int DX,
                 int DY, F&& Act, TTileRows Rows = {}) {
  const int Reach = (SX != DX || SY != DY) ? 1 : 0;
  TPieceSpan S = PiecesInRange(Src, SX, SY, W, H);
  KeepLanding(S.Col0, S.Col1, SX, DX, Reach, Dst.Width() / TileSize);
  KeepLanding(S.Row0, S.Row1, SY, DY, Reach, Dst.Height() / TileSize);
  for (long long Row = S.Row0; Row <= S.Row1; ++Row) {
    const long long RowOffset = PieceAt(S.Col0, Row, SX, SY, W, H).OffsetY;
    const int PY = FarClamp(static_cast<long long>(DY) + RowOffset);
    if (!Rows.Hold(TBlock::TileIndex(PY)) && !Rows.Hold(TBlock::TileIndex(PY) + Reach)) continue;
    for (long long Col = S.Col0; Col <= S.Col1; ++Col) {
      const TTilePiece P = PieceAt(Col, Row, SX, SY, W, H);
      const TTile* Tile =
          Src.TileInRange(P.TileX, P.TileY) ? Src.FindTile(P.TileX, P.TileY) : nullptr;
      const int PX = FarClamp(static_cast<long long>(DX) + P.OffsetX);
      for (int I = 0; I <= Reach; ++I)
        for (int J = 0; J <= Reach; ++J) {
          const int DTX = TBlock::TileIndex(PX) + J;
          const int DTY = TBlock::TileIndex(PY) + I;
          if (Rows.Hold(DTY) && Dst.TileInRange(DTX, DTY))
            Act(Tile, P, DTX, DTY, TBlock::TileOffset(PX) - TileSize * J,
                TBlock::TileOffset(PY) - TileSize * I);
        }
    }
  }
}

}  // namespace

void TBlock::CopyToBlock(TBlock& Dst, int DX, int DY) const {
  CopyRectToBlock(Dst, 0, 0, FWidth, FHeight, DX, DY);
}

namespace {

// A piece placed at (LX, LY) in a destination tile: whether it reaches any of its pixels,
// and whether it covers all of them.
struct TLanding {
  bool Reaches;
  bool Covers;
};

TLanding LandingOf(const TTilePiece& P, int LX, int LY) {
  return {P.LocalW > 0 && P.LocalH > 0 && LX < TileSize && LY < TileSize && LX + P.LocalW > 0 &&
              LY + P.LocalH > 0,
          LX == 0 && LY == 0 && IsWholeTile(P)};
}

// Whether every pixel of T outside the piece's own rectangle in its tile holds V: then a
// tile of V throughout with the piece copied on at its place would be T itself.
bool HoldsAroundPiece(const TTile& T, const TTilePiece& P, std::uint32_t V) {
  for (int Y = 0; Y < TileSize; ++Y) {
    const bool InRows = Y >= P.LocalY && Y < P.LocalY + P.LocalH;
    for (int X = 0; X < TileSize; ++X) {
      if (InRows && X == P.LocalX) X += P.LocalW;
      if (X >= TileSize) break;
      const std::uint32_t Pixel = T.Kind() == TTileKind::Colour ? T.ColourPixels().PixelRow(Y)[X]
                                                                 : T.Pixels().Row(Y)[X];
      if (Pixel != V) return false;
    }
  }
  return true;
}

// A piece of S copied in place onto a tile of V throughout (D, or an absent one of the
// default colour Fresh) gives S itself when S holds V around the piece.
bool CopyIsSource(const TTile& S, const TTile* D, std::uint32_t Fresh, const TTilePiece& P,
                  int LX, int LY) {
  const std::optional<std::uint32_t> Around = D ? D->UniformValue() : std::optional(Fresh);
  return LX == P.LocalX && LY == P.LocalY && Around && HoldsAroundPiece(S, P, *Around);
}

// The destination tiles along one axis that a copy shifted off the tile grid fills whole
// from in-range source tiles, when a run of Len from Start lands at Land: First .. Last.
struct TWholeLandings {
  long long First, Last;
};

TWholeLandings WholeLandings(int Start, int Len, int Land, int SrcSize, int DstSize) {
  const long long SrcEnd = TileSize * (SrcSize / TileSize + 1LL);
  const long long Lo = std::max<long long>(Land, static_cast<long long>(Land) - Start);
  const long long Hi = std::min(static_cast<long long>(Land) + std::max(Len, 0),
                                static_cast<long long>(Land) - Start + SrcEnd);
  // >> 6 divides by 64 rounding down, also below 0.
  return {std::max(0LL, (Lo + TileSize - 1) >> 6),
          std::min<long long>(DstSize / TileSize, (Hi >> 6) - 1)};
}

}  // namespace

// A destination tile whose four source tiles (or fewer) each hold one known value, the same,
// is that value throughout: it is given a tile of it without a pixel copied. Most tiles of a
// large snapshot off the tile grid are so. Those settled are marked in Settled, by position
// in Dst's grid; a destination tile the walk would leave absent stays to the walk.
void TBlock::SettleUniformLandings(TBlock& Dst, int SX, int SY, int W, int H, int DX, int DY,
                                   std::vector<bool>& Settled) const {
  const TWholeLandings Cols = WholeLandings(SX, W, DX, FWidth, Dst.FWidth);
  const TWholeLandings Rows = WholeLandings(SY, H, DY, FHeight, Dst.FHeight);
  const long long GridCols = Dst.FWidth / TileSize + 1;
  TTileRef Uniform;
  for (long long DTY = Rows.First; DTY <= Rows.Last; ++DTY)
    for (long long DTX = Cols.First; DTX <= Cols.Last; ++DTX) {
      const long long X = TileSize * DTX - DX + SX, Y = TileSize * DTY - DY + SY;
      std::optional<std::uint32_t> Value;
      bool Absent = true, One = true;
      for (const long long TY : {Y >> 6, (Y + TileSize - 1) >> 6})
        for (const long long TX : {X >> 6, (X + TileSize - 1) >> 6}) {
          const TTile* S = FindTile(static_cast<int>(TX), static_cast<int>(TY));
          const std::optional<std::uint32_t> V = S ? S->UniformValue() : FDefaultColour;
          Absent = Absent && !S;
          One = One && V && (!Value || V == Value);
          Value = V;
        }
      const int TX = static_cast<int>(DTX), TY = static_cast<int>(DTY);
      const TTile* D = Dst.FindTile(TX, TY);
      if (!One || (Absent && !D && Dst.FDefaultColour == FDefaultColour)) continue;
      Settled[static_cast<std::size_t>(DTY * GridCols + DTX)] = true;
      if (D && D->UniformValue() == Value) continue;  // it holds the value already
      if (!Uniform || Uniform->UniformValue() != Value)
        Uniform = TTile::Uniform(TTileKind::Colour, *Value);
      Dst.PutTile(TX, TY, Uniform);
    }
}

// A copy of this many pixels or more, over several tile rows, goes to the pass threads.
constexpr long long ThreadedCopyPixels = 1 << 20;

void TBlock::CopyRectToBlock(TBlock& Dst, int SX, int SY, int W, int H, int DX, int DY) const {
  const long long GridCols = Dst.FWidth / TileSize + 1;
  std::vector<bool> Settled;
  if (SX != DX || SY != DY) {
    Settled.resize(static_cast<std::size_t>(GridCols * (Dst.FHeight / TileSize + 1)));
    SettleUniformLandings(Dst, SX, SY, W, H, DX, DY, Settled);
  }
  // Destination tile rows First .. End - 1; Band their writes when on a pass thread.
  const auto CopyRows = [&](TTileRows Rows, TBandWrites* Band) {
    TTileRef Fresh, Plain;  // Dst's fresh tile, and a whole tile of this block's default colour
    WalkToBlock(
        *this, Dst, SX, SY, W, H, DX, DY,
        [&](const TTile* S, const TTilePiece& P, int DTX, int DTY, int LX, int LY) {
          if (!Settled.empty() && Settled[static_cast<std::size_t>(DTY * GridCols + DTX)])
            return;
          const TLanding L = LandingOf(P, LX, LY);
          const TTile* D = Dst.FindTile(DTX, DTY);
          if (!S && D == nullptr && Dst.FDefaultColour == FDefaultColour) return;
          // A tile the piece does not reach is still created, its pixels unchanged.
          if (!L.Reaches) return Dst.EnsureShared(DTX, DTY, TTileKind::Colour, Fresh, Band);
          if (S && (L.Covers || CopyIsSource(*S, D, Dst.FDefaultColour, P, LX, LY))) {
            if (D != S) Dst.PutTile(DTX, DTY, TTileRef::Share(*S), Band);
          } else if (S) {
            S->ColourPixels().CopyRectTo(*Dst.WritableColourTile(DTX, DTY, Band), P.LocalX,
                                         P.LocalY, P.LocalW, P.LocalH, LX, LY);
          } else if (D && D->UniformValue() == FDefaultColour) {
            return;  // already that colour throughout
          } else if (L.Covers) {
            if (!Plain) Plain = TTile::Uniform(TTileKind::Colour, FDefaultColour);
            Dst.PutTile(DTX, DTY, Plain, Band);
          } else {
            Dst.WritableColourTile(DTX, DTY, Band)
                ->FillRect(LX, LY, P.LocalW, P.LocalH, FDefaultColour);
          }
        },
        Rows);
  };
  // The destination tile rows the rectangle lands in (>> 6 divides by 64 rounding down), each
  // written by one thread.
  const int Top = std::max(0, DY >> 6);
  const int Bottom =
      static_cast<int>(std::min<long long>(Dst.FHeight / TileSize, (DY + H - 1LL) >> 6));
  const auto CopyBands = [&](int First, int End, TBandWrites& Band) {
    CopyRows({Top + First, Top + End}, &Band);
  };
  if (static_cast<long long>(W) * H >= ThreadedCopyPixels &&
      WriteInBands(Dst, Bottom - Top + 1, CopyBands))
    return;
  CopyRows({}, nullptr);
}

// A whole tile of one value under a mask tile of one value is painted to one value, and such
// tiles, by far the most of a large fill's, become tiles of that value, one per value. The
// others are painted on threads, each in a copy of its own or, held by nobody else, in place.
void TBlock::PaintColourThroughMask(const TBlock& Mask, int X, int Y, int W, int H,
                                    std::uint32_t C) {
  struct TJob {
    TTilePiece P;
    const TTile* Mask;
    bool Kept;                           // it holds the painted pixels already
    std::optional<std::uint32_t> Value;  // else the one value it is painted to,
    TTileRef Made;                       // else the new tile, or none when painted in place
  };
  std::vector<TJob> Jobs;
  TTileRef Fresh;
  ForEachPieceInRange(Mask, X, Y, W, H, [&](const TTilePiece& P) {
    const TTile* M = Mask.FindTile(P.TileX, P.TileY);
    if (!M || !TileInRange(P.TileX, P.TileY)) return;
    // A mask of 0 changes no pixel, but the tile is still made.
    if (M->UniformValue() == 0u) return EnsureShared(P.TileX, P.TileY, TTileKind::Colour, Fresh);
    Jobs.push_back({P, M, false, std::nullopt, {}});
  });
  ParallelFor(
      static_cast<int>(Jobs.size()),
      [&](int K) {
        TJob& J = Jobs[static_cast<std::size_t>(K)];
        TTile* D = FindOwnTile(J.P.TileX, J.P.TileY);
        std::optional<std::uint32_t> Under, Cover;
        if (IsWholeTile(J.P)) Under = D ? D->OneValue() : FDefaultColour;
        if (Under) Cover = J.Mask->OneValue();
        if (Cover) {
          std::uint32_t V = *Under;
          const auto M = static_cast<std::uint8_t>(*Cover);
          RowKernels(ActiveKernelPath()).PaintThroughMask(&V, &M, 1, C);
          J.Kept = D && V == *Under;
          J.Value = V;
          return;
        }
        if (!D)
          J.Made = TTile::Uniform(TTileKind::Colour, FDefaultColour);
        else if (D->Shared())
          J.Made = D->Copy();
        TTC& T = J.Made ? J.Made->WritableColourPixels() : D->WritableColourPixels();
        T.PaintColourThroughMask(J.Mask->Pixels(), J.P.LocalX, J.P.LocalY, J.P.LocalW,
                                 J.P.LocalH, J.P.LocalX, J.P.LocalY, C);
      },
      TilesPerTask);
  std::unordered_map<std::uint32_t, TTileRef> Painted;
  for (TJob& J : Jobs) {
    const int TX = J.P.TileX, TY = J.P.TileY;
    if (J.Kept) continue;
    if (J.Value) {
      TTileRef& Tile = Painted[*J.Value];
      if (!Tile) Tile = TTile::Uniform(TTileKind::Colour, *J.Value);
      PutTile(TX, TY, Tile);
    } else if (J.Made) {
      PutTile(TX, TY, J.Made);
    } else {
      FWritten.Add(TX, TY);
    }
  }
}

// 8-bit fills and transfers.

void TBlock::FillChannel(std::uint8_t V) { FillChannelRect(0, 0, FWidth, FHeight, V); }

void TBlock::FillChannelRect(int X, int Y, int W, int H, std::uint8_t V) {
  FillPieces(X, Y, W, H, TTileKind::Channel, V);
}

void TBlock::ClearChannel() {
  if (!FCleared) {
    FillChannel(0);
  } else if (!FWritten.Empty()) {
    // The written tiles' part of the canvas.
    const long long X0 = std::max(0LL, static_cast<long long>(TileSize) * FWritten.X0);
    const long long Y0 = std::max(0LL, static_cast<long long>(TileSize) * FWritten.Y0);
    const long long X1 = std::min<long long>(FWidth, TileSize * (FWritten.X1 + 1LL));
    const long long Y1 = std::min<long long>(FHeight, TileSize * (FWritten.Y1 + 1LL));
    if (X1 > X0 && Y1 > Y0)
      FillChannelRect(static_cast<int>(X0), static_cast<int>(Y0), static_cast<int>(X1 - X0),
                      static_cast<int>(Y1 - Y0), 0);
  }
  FWritten = {};
  FCleared = true;
}

void TBlock::CopyChannelTo(TBlock& Dst, int DX, int DY) const {
  CopyChannelRectTo(Dst, 0, 0, FWidth, FHeight, DX, DY);
}

void TBlock::CopyChannelRectTo(TBlock& Dst, int SX, int SY, int W, int H, int DX, int DY) const {
  TTileRef Fresh, Zero;  // Dst's fresh tile, and a whole tile of 0
  WalkToBlock(*this, Dst, SX, SY, W, H, DX, DY,
              [&](const TTile* S, const TTilePiece& P, int DTX, int DTY, int LX, int LY) {
                const TLanding L = LandingOf(P, LX, LY);
                const TTile* D = Dst.FindTile(DTX, DTY);
                if (S) {
                  if (!L.Reaches) {
                    Dst.EnsureShared(DTX, DTY, TTileKind::Channel, Fresh);
                  } else if (L.Covers || CopyIsSource(*S, D, 0, P, LX, LY)) {
                    if (D != S) Dst.PutTile(DTX, DTY, TTileRef::Share(*S));
                  } else {
                    S->Pixels().CopyRectTo(*Dst.WritableChannelTile(DTX, DTY), P.LocalX,
                                           P.LocalY, P.LocalW, P.LocalH, LX, LY);
                  }
                  return;
                }
                // No source tile: an existing destination tile is cleared there, no tile made.
                if (!D || !L.Reaches || D->UniformValue() == 0u) return;
                if (L.Covers) {
                  if (!Zero) Zero = TTile::Uniform(TTileKind::Channel, 0);
                  Dst.PutTile(DTX, DTY, Zero);
                } else {
                  Dst.ExistingTile(DTX, DTY)->FillRect(LX, LY, P.LocalW, P.LocalH, 0);
                }
              });
}
