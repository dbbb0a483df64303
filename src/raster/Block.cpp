#include "Block.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <vector>

#include "Parallel.h"

// The tile grid has a slot for every in-range tile. A block of up to GridSize x GridSize
// in-range tiles (every canvas) keeps its slots as one array, allocated with its first tile;
// a larger block (an undo snapshot of a big rectangle) keeps only the tiles that exist, keyed
// by grid position, so its memory follows the painted area whatever its size.
struct TBlock::TGrid {
  using TSlot = TTileRef;

  // The grid of a Width x Height block: dense while every in-range tile fits GridSize.
  TGrid(int Width, int Height)
      : Dense(Width / TileSize < GridSize && Height / TileSize < GridSize) {}

  static std::uint64_t Key(int TX, int TY) {
    return (std::uint64_t{static_cast<std::uint32_t>(TY)} << 32) | static_cast<std::uint32_t>(TX);
  }

  // The tile at an in-range position, or nullptr.
  TTile* Find(int TX, int TY) const {
    if (Dense) return Slots ? Slots[TY * GridSize + TX].get() : nullptr;
    const auto It = Sparse.find(Key(TX, TY));
    return It == Sparse.end() ? nullptr : It->second.get();
  }

  // The slot of an in-range position, which may be empty; the caller fills an empty one.
  TSlot& Slot(int TX, int TY) {
    if (Slots) [[likely]]
      return Slots[TY * GridSize + TX];
    return FirstSlot(TX, TY);
  }

  // Slot when the dense array is still to be made, or for a sparse grid.
  TSlot& FirstSlot(int TX, int TY) {
    if (!Dense) return Sparse[Key(TX, TY)];
    Slots = std::make_unique<TSlot[]>(GridSize * GridSize);
    return Slots[TY * GridSize + TX];
  }

  // The position must be in range and hold a tile.
  void Remove(int TX, int TY) {
    --Count;
    if (Dense)
      Slots[TY * GridSize + TX].reset();
    else
      Sparse.erase(Key(TX, TY));
  }

  // Makes this dense grid, which holds tiles only at in-range positions, hold those of Src
  // (dense as well) at the positions up to (LastTX, LastTY), changing its slots in place.
  void CopySlotsFrom(const TGrid& Src, int LastTX, int LastTY) {
    if (!Slots && Src.Count == 0) return;  // nothing held, nothing to hold
    if (!Slots) Slots = std::make_unique<TSlot[]>(GridSize * GridSize);
    Count = 0;
    for (int TY = 0; TY <= LastTY; ++TY)
      for (int TX = 0; TX <= LastTX; ++TX) {
        TSlot& S = Slots[TY * GridSize + TX];
        const TTile* From = Src.Find(TX, TY);
        if (S.get() != From) S = From ? Src.Slots[TY * GridSize + TX] : TSlot();
        if (From) ++Count;
      }
  }

  // Act(TX, TY, Slot) for every slot holding a tile; Act may empty the slot.
  template <class F>
  void ForEachTile(F&& Act) {
    if (Dense) {
      if (!Slots) return;
      for (int TY = 0; TY < GridSize; ++TY)
        for (int TX = 0; TX < GridSize; ++TX)
          if (TSlot& S = Slots[TY * GridSize + TX]) Act(TX, TY, S);
      return;
    }
    for (auto& [K, S] : Sparse)
      Act(static_cast<int>(static_cast<std::uint32_t>(K)), static_cast<int>(K >> 32), S);
  }

  const bool Dense;
  std::unique_ptr<TSlot[]> Slots;
  std::unordered_map<std::uint64_t, TSlot> Sparse;
  int Count = 0;
};

namespace {

long long FloorTile(long long V) { return V >> 6; }  // arithmetic shift: floor(V / 64)

int ClampToInt(long long V) { return static_cast<int>(std::clamp<long long>(V, INT_MIN, INT_MAX)); }

// V limited to 0 .. Size - 1 (to 0 when Size < 1).
int ClampToSize(int V, int Size) {
  return static_cast<int>(std::max<long long>(std::min<long long>(V, Size - 1LL), 0));
}

struct TAxisPiece {
  int Tile;
  int Local;
  int Len;
  int Offset;
};

// The Index-th of Span pieces along one axis of the run Start .. Start + Len - 1.
TAxisPiece AxisPiece(long long Index, int Start, int Len, long long Span) {
  TAxisPiece P{ClampToInt(FloorTile(Start) + Index), 0, TileSize, 0};
  const int First = TBlock::TileOffset(Start);
  if (Index == 0) {
    P.Local = First;
    P.Len = TileSize - First;
  }
  if (Index == Span - 1) {
    int E = static_cast<int>((static_cast<long long>(Start) + Len) & (TileSize - 1));
    if (E == 0) E = TileSize;
    P.Len -= TileSize - E;
  }
  if (Index > 0) P.Offset = ClampToInt((TileSize - First) + (Index - 1) * TileSize);
  return P;
}

}  // namespace

TBlock::TBlock() : FGrid(std::make_unique<TGrid>(0, 0)) {}

TBlock::~TBlock() = default;

void TBlock::SetSize(int W, int H) {
  FWidth = W;
  FHeight = H;
  FreeTiles();
}

void TBlock::FreeTiles() {
  FGrid = std::make_unique<TGrid>(FWidth, FHeight);
  FWritten = {};
  FCleared = false;
}

void TBlock::TTileBox::Add(int TX, int TY) {
  X0 = std::min(X0, TX);
  Y0 = std::min(Y0, TY);
  X1 = std::max(X1, TX);
  Y1 = std::max(Y1, TY);
}

int TBlock::TileSpan(int Start, int Len) {
  return ClampToInt(FloorTile(static_cast<long long>(Start) + Len - 1) - FloorTile(Start) + 1);
}

int TBlock::RectTileCount(int X, int Y, int W, int H) {
  return ClampToInt(static_cast<long long>(TileSpan(X, W)) * TileSpan(Y, H));
}

TTilePiece TBlock::RectPiece(int K, int X, int Y, int W, int H) {
  const int NX = TileSpan(X, W);
  return NX > 0 ? RectPieceAt(K % NX, K / NX, X, Y, W, H) : TTilePiece{};
}

TTilePiece TBlock::RectPieceAt(int Col, int Row, int X, int Y, int W, int H) {
  const TAxisPiece C = AxisPiece(Col, X, W, TileSpan(X, W));
  const TAxisPiece R = AxisPiece(Row, Y, H, TileSpan(Y, H));
  return {C.Local, R.Local, C.Len, R.Len, C.Offset, R.Offset, C.Tile, R.Tile};
}

bool TBlock::TileInRange(int TX, int TY) const {
  return TX >= 0 && TX <= FWidth / TileSize && TY >= 0 && TY <= FHeight / TileSize;
}

const TTile* TBlock::FindTile(int TX, int TY) const { return FGrid->Find(TX, TY); }

const TChannel* TBlock::GetTile(int TX, int TY) const {
  if (!TileInRange(TX, TY)) return nullptr;
  const TTile* T = FGrid->Find(TX, TY);
  return T ? &T->Pixels() : nullptr;
}

const TTC* TBlock::GetColourTile(int TX, int TY) const {
  return static_cast<const TTC*>(GetTile(TX, TY));
}

bool TBlock::HasTileAt(int X, int Y) const {
  return X >= 0 && Y >= 0 && GetTile(TileIndex(X), TileIndex(Y)) != nullptr;
}

std::uint32_t TBlock::FreshValue(TTileKind Kind) const {
  return Kind == TTileKind::Colour ? FDefaultColour : 0;
}

TChannel* TBlock::WritableTile(int TX, int TY, TTileKind Kind, TBandWrites* Band) {
  if (!TileInRange(TX, TY)) return nullptr;
  (Band ? Band->Written : FWritten).Add(TX, TY);
  TGrid::TSlot& S = FGrid->Slot(TX, TY);
  if (!S) [[unlikely]] {
    S = TTile::Uniform(Kind, FreshValue(Kind));
    ++(Band ? Band->Made : FGrid->Count);
  } else if (S->Shared()) [[unlikely]] {
    S = S->Copy();
  }
  return &S->WritablePixels();
}

bool TBlock::BeginBandWrites() {
  if (!FGrid->Dense) return false;
  if (!FGrid->Slots) FGrid->FirstSlot(0, 0);
  return true;
}

void TBlock::EndBandWrites(const TBandWrites& Band) {
  if (Band.Written.Empty()) return;
  FWritten.Add(Band.Written.X0, Band.Written.Y0);
  FWritten.Add(Band.Written.X1, Band.Written.Y1);
  FGrid->Count += Band.Made;
}

TTC* TBlock::WritableColourTile(int TX, int TY, TBandWrites* Band) {
  return static_cast<TTC*>(WritableTile(TX, TY, TTileKind::Colour, Band));
}

TChannel* TBlock::WritableChannelTile(int TX, int TY) {
  return WritableTile(TX, TY, TTileKind::Channel);
}

TChannel* TBlock::ExistingTile(int TX, int TY) {
  if (!TileInRange(TX, TY) || !FGrid->Find(TX, TY)) return nullptr;
  return WritableTile(TX, TY, TTileKind::Channel);  // the kind only matters for new tiles
}

TTile* TBlock::FindOwnTile(int TX, int TY) { return FGrid->Find(TX, TY); }

void TBlock::PutTile(int TX, int TY, const TTileRef& Tile, TBandWrites* Band) {
  (Band ? Band->Written : FWritten).Add(TX, TY);
  TGrid::TSlot& S = FGrid->Slot(TX, TY);
  if (!S) ++(Band ? Band->Made : FGrid->Count);
  S = Tile;
}

void TBlock::EnsureShared(int TX, int TY, TTileKind Kind, TTileRef& Fresh, TBandWrites* Band) {
  if (!TileInRange(TX, TY) || FGrid->Find(TX, TY)) return;
  if (!Fresh) Fresh = TTile::Uniform(Kind, FreshValue(Kind));
  PutTile(TX, TY, Fresh, Band);
}

bool TBlock::EnsureTile(int TX, int TY) { return WritableColourTile(TX, TY) != nullptr; }

bool TBlock::EnsureTileAt(int X, int Y) {
  return X >= 0 && Y >= 0 && EnsureTile(TileIndex(X), TileIndex(Y));
}

bool TBlock::EnsureChannelTile(int TX, int TY) { return WritableChannelTile(TX, TY) != nullptr; }

bool TBlock::EnsureChannelTileAt(int X, int Y) {
  return X >= 0 && Y >= 0 && EnsureChannelTile(TileIndex(X), TileIndex(Y));
}

int TBlock::TileCount() const { return FGrid->Count; }

void TBlock::TileBounds(int& X, int& Y, int& W, int& H) const {
  int MinTX = INT_MAX, MinTY = INT_MAX, MaxTX = -1, MaxTY = -1;
  FGrid->ForEachTile([&](int TX, int TY, const TGrid::TSlot&) {
    MinTX = std::min(MinTX, TX);
    MinTY = std::min(MinTY, TY);
    MaxTX = std::max(MaxTX, TX);
    MaxTY = std::max(MaxTY, TY);
  });
  if (MaxTX < 0) {
    X = 0;
    Y = 0;
    W = TileSize;
    H = TileSize;
    return;
  }
  X = TileSize * MinTX;
  Y = TileSize * MinTY;
  W = TileSize * (MaxTX - MinTX + 1);
  H = TileSize * (MaxTY - MinTY + 1);
}

void TBlock::AllocateAll() {
  TTileRef Fresh;
  for (int TY = 0; TY <= FHeight / TileSize; ++TY)
    for (int TX = 0; TX <= FWidth / TileSize; ++TX) EnsureShared(TX, TY, TTileKind::Colour, Fresh);
}

namespace {

bool IsUniformColour(const TTile& T, std::uint32_t C) {
  if (const auto V = T.UniformValue()) return ((*V ^ C) & 0x00FFFFFFu) == 0;
  return T.ColourPixels().IsUniform(C);
}

}  // namespace

// The tiles are looked at on threads, a few dozen each at least; they go on this one.
void TBlock::ReleaseUniformTiles() {
  struct TFound {
    int TX, TY;
    const TTile* Tile;
  };
  std::vector<TFound> Tiles;
  FGrid->ForEachTile(
      [&](int TX, int TY, const TGrid::TSlot& S) { Tiles.push_back({TX, TY, S.get()}); });
  std::vector<char> Uniform(Tiles.size());
  ParallelFor(
      static_cast<int>(Tiles.size()),
      [&](int K) { Uniform[K] = IsUniformColour(*Tiles[K].Tile, FDefaultColour); }, 32);
  for (std::size_t K = 0; K < Tiles.size(); ++K)
    if (Uniform[K]) FGrid->Remove(Tiles[K].TX, Tiles[K].TY);
  FCleared = false;
}

// Examines the columns TileIndex(X) - 1 .. TileIndex(X) + W div 64 and the rows likewise:
// one tile before the rectangle, and possibly one short of its last tile.
void TBlock::ReleaseUniformTilesIn(int X, int Y, int W, int H) {
  const int TX0 = std::max(TileIndex(X) - 1, 0);
  const int TY0 = std::max(TileIndex(Y) - 1, 0);
  const int TX1 = std::min(TileIndex(X) + W / TileSize, FWidth / TileSize);
  const int TY1 = std::min(TileIndex(Y) + H / TileSize, FHeight / TileSize);
  for (int TY = TY0; TY <= TY1; ++TY)
    for (int TX = TX0; TX <= TX1; ++TX) {
      const TTile* T = FindTile(TX, TY);
      if (T && IsUniformColour(*T, FDefaultColour)) FGrid->Remove(TX, TY);
    }
  FCleared = false;
}

void TBlock::CloneTo(TBlock& Dst) const {
  Dst.FDefaultColour = FDefaultColour;
  if (FGrid->Dense && Dst.FGrid->Dense) {
    // Not as the last clear left it, so the next clear clears it whole.
    Dst.FCleared = false;
    Dst.FGrid->CopySlotsFrom(*FGrid, std::min(Dst.FWidth / TileSize, GridSize - 1),
                             std::min(Dst.FHeight / TileSize, GridSize - 1));
    return;
  }
  Dst.FreeTiles();
  FGrid->ForEachTile([&](int TX, int TY, const TGrid::TSlot& S) {
    if (Dst.TileInRange(TX, TY)) Dst.PutTile(TX, TY, S);
  });
}

// Colour pixels.

void TBlock::SetPixel(int X, int Y, std::uint32_t C) {
  if (X < 0 || Y < 0) return;
  if (TTC* T = WritableColourTile(TileIndex(X), TileIndex(Y)))
    T->SetPixel(TileOffset(X), TileOffset(Y), C);
}

void TBlock::BlendPixel(int X, int Y, std::uint32_t C, std::uint8_t Alpha) {
  if (X < 0 || Y < 0) return;
  if (TTC* T = WritableColourTile(TileIndex(X), TileIndex(Y)))
    T->BlendPixel(TileOffset(X), TileOffset(Y), C, Alpha);
}

std::uint32_t TBlock::GetPixel(int X, int Y) const {
  if (X < 0 || Y < 0) return FDefaultColour;
  const TTC* T = GetColourTile(TileIndex(X), TileIndex(Y));
  return T ? T->PixelRow(TileOffset(Y))[TileOffset(X)] : FDefaultColour;
}

void TBlock::GetChannels(int X, int Y, std::uint32_t& Top, std::uint32_t& R, std::uint32_t& G,
                         std::uint32_t& B, TAccumulate Acc) const {
  const std::uint32_t C = GetPixel(ClampToSize(X, FWidth), ClampToSize(Y, FHeight));
  if (Acc == TAccumulate::No) Top = R = G = B = 0;
  Top += C >> 24;
  R += (C >> 16) & 0xFF;
  G += (C >> 8) & 0xFF;
  B += C & 0xFF;
}

// 8-bit pixels.

void TBlock::SetChannelPixel(int X, int Y, std::uint8_t V) {
  if (X < 0 || Y < 0) return;
  if (TChannel* T = WritableChannelTile(TileIndex(X), TileIndex(Y)))
    T->SetPixel(TileOffset(X), TileOffset(Y), V);
}

std::uint8_t TBlock::GetChannelPixel(int X, int Y) const {
  if (X < 0 || Y < 0) return 0;
  const TChannel* T = GetTile(TileIndex(X), TileIndex(Y));
  return T ? T->Row(TileOffset(Y))[TileOffset(X)] : 0;
}
