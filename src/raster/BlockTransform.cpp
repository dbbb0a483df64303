// The whole-canvas passes of TBlock: transforms, loads from bitmaps and layer composites.
// Each pass into a block makes the tiles it changes anew, tile by tile and row by row, on threads; positions
// made of the same tiles get one tile, a tile of one value throughout is shared with every
// other tile of that value, and a tile nobody else holds is changed in place where it can be.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "BaseSquares.h"
#include "Block.h"
#include "Parallel.h"
#include "PixelKernels.h"

namespace {

// Tiles a thread takes at least: a tile is a few microseconds of work.
constexpr int TilesPerThread = 32;

// A tile position and the part of an area it holds, from the tile's corner.
struct TAreaTile {
  int TX, TY;
  int Cols, Rows;  // 1 .. 64 each
  bool Whole() const { return Cols == TileSize && Rows == TileSize; }
};

// The in-range tiles of Block that hold pixels of the area 0 .. W - 1 x 0 .. H - 1.
std::vector<TAreaTile> AreaTiles(const TBlock& Block, long long W, long long H) {
  std::vector<TAreaTile> Tiles;
  if (W <= 0 || H <= 0) return Tiles;
  const int LastTX =
      static_cast<int>(std::min<long long>(Block.Width() / TileSize, (W - 1) / TileSize));
  const int LastTY =
      static_cast<int>(std::min<long long>(Block.Height() / TileSize, (H - 1) / TileSize));
  for (int TY = 0; TY <= LastTY; ++TY)
    for (int TX = 0; TX <= LastTX; ++TX)
      Tiles.push_back({TX, TY, static_cast<int>(std::min<long long>(TileSize, W - TileSize * TX)),
                       static_cast<int>(std::min<long long>(TileSize, H - TileSize * TY))});
  return Tiles;
}

// Every in-range tile of Block, whole.
std::vector<TAreaTile> AllTiles(const TBlock& Block) {
  return AreaTiles(Block, TileSize * (Block.Width() / TileSize + 1LL),
                   TileSize * (Block.Height() / TileSize + 1LL));
}

// What a new tile is made of: the tiles it reads (nullptr for none or an absent one) and the
// sizes of what it takes from each. Equal keys make equal tiles within one pass.
struct TTileKey {
  std::array<const TTile*, 5> Tiles{};
  std::array<int, 8> Sizes{};
  bool operator==(const TTileKey&) const = default;
};

struct TTileKeyHash {
  std::size_t operator()(const TTileKey& K) const noexcept {
    std::size_t H = 0;
    for (const TTile* T : K.Tiles) H = H * 1000003u ^ reinterpret_cast<std::uintptr_t>(T);
    for (int S : K.Sizes) H = H * 131u ^ static_cast<std::size_t>(S);
    return H;
  }
};

// The positions of a pass grouped by key: Job[K] is the group of position K, First[J] the
// first position of group J.
struct TGroups {
  std::vector<int> Job;
  std::vector<int> First;
};

TGroups Group(const std::vector<TTileKey>& Keys) {
  TGroups G;
  std::unordered_map<TTileKey, int, TTileKeyHash> Seen;
  for (std::size_t K = 0; K < Keys.size(); ++K) {
    const auto [It, New] = Seen.try_emplace(Keys[K], static_cast<int>(G.First.size()));
    if (New) G.First.push_back(static_cast<int>(K));
    G.Job.push_back(It->second);
  }
  return G;
}

// The tiles of one value throughout that a pass makes: one per value, for every thread.
class TUniformTiles {
 public:
  explicit TUniformTiles(TTileKind Kind) : FKind(Kind) {}

  // A tile of V throughout: the pass's own, else one of Known (tiles the pass reads), else a
  // new one.
  TTileRef Get(std::uint32_t V, std::span<const TTile* const> Known = {}) {
    const std::lock_guard<std::mutex> Hold(FLock);
    TTileRef& Kept = KeptTile(V, Known);
    if (!Kept) Kept = TTile::Uniform(FKind, V);
    return Kept;
  }

  // T, new and held by nobody else, or a tile holding the same pixels: Like when it does, or
  // the tile of T's value (see Get, T itself when there is none yet) when T holds one
  // throughout.
  TTileRef Share(TTileRef T, const TTile* Like, std::span<const TTile* const> Known) {
    if (Like && T->SamePixels(*Like)) return TTileRef::Share(*Like);
    if (!T->Settle()) return T;
    const std::lock_guard<std::mutex> Hold(FLock);
    TTileRef& Kept = KeptTile(*T->UniformValue(), Known);
    if (!Kept) Kept = std::move(T);
    return Kept;
  }

 private:
  // The pass's tile of V, taken from Known when it has none yet; empty when neither has one.
  TTileRef& KeptTile(std::uint32_t V, std::span<const TTile* const> Known) {
    TTileRef& T = FTiles[V];
    for (const TTile* K : Known)
      if (!T && K && K->UniformValue() == V) T = TTileRef::Share(*K);
    return T;
  }

  TTileKind FKind;
  std::mutex FLock;
  std::unordered_map<std::uint32_t, TTileRef> FTiles;
};

// The value every pixel of T holds, when known; an absent tile holds Default.
std::optional<std::uint32_t> ValueOf(const TTile* T, std::uint32_t Default) {
  return T ? T->UniformValue() : std::optional<std::uint32_t>(Default);
}

// Writes N pixels of the source row Y from column X on into Out, leftwards from X when
// Backwards: each source tile's run at once, Src's default colour where it has no tile.
void ReadRow(const TBlock& Src, int Y, long long X, int N, bool Backwards, std::uint32_t* Out) {
  const int TY = TBlock::TileIndex(Y);
  const int LY = TBlock::TileOffset(Y);
  for (int I = 0; I < N;) {
    const int Local = static_cast<int>(X & (TileSize - 1));
    const int Run = std::min(N - I, Backwards ? Local + 1 : TileSize - Local);
    const long long TX = X >> 6;
    const TTC* Tile = Y >= 0 && TX >= 0 && TX <= Src.Width() / TileSize
                          ? Src.GetColourTile(static_cast<int>(TX), TY)
                          : nullptr;
    if (!Tile) {
      std::fill_n(Out + I, Run, Src.DefaultColour());
    } else if (Backwards) {
      const std::uint32_t* P = Tile->PixelRow(LY) + Local;
      for (int K = 0; K < Run; ++K) Out[I + K] = P[-K];
    } else {
      std::memcpy(Out + I, Tile->PixelRow(LY) + Local, sizeof(std::uint32_t) * Run);
    }
    I += Run;
    X += Backwards ? -Run : Run;
  }
}

// Whether a pass may give positions their new tiles as it goes: when each new tile reads
// only the old tiles of its own tile row, so a finished row's old tiles are needed no more.
enum class TRowLocal : bool { No, Yes };

// Makes Made[J] = Make(Area[First[J]]) for every group on threads and gives each position its
// group's tile through Put, on this thread (the slots are not shared). A row-local pass does
// so a few tile rows at a time, so the old tiles go as the new ones come.
template <class TMake, class TPut>
void MakeAndPut(const std::vector<TAreaTile>& Area, const TGroups& G, TRowLocal Local, TMake Make,
                TPut Put) {
  constexpr int RowsAtOnce = 4;
  std::vector<TTileRef> Made(G.First.size());
  std::size_t Done = 0;     // positions put
  std::size_t Started = 0;  // groups made
  while (Done < Area.size()) {
    std::size_t End = Area.size();
    if (Local == TRowLocal::Yes)
      for (End = Done; End < Area.size() && Area[End].TY < Area[Done].TY + RowsAtOnce;) ++End;
    // The groups that first appear among these positions (groups are numbered in order).
    std::size_t Groups = Started;
    while (Groups < G.First.size() && static_cast<std::size_t>(G.First[Groups]) < End) ++Groups;
    ParallelFor(
        static_cast<int>(Groups - Started),
        [&](int J) {
          const std::size_t Group = Started + static_cast<std::size_t>(J);
          Made[Group] = Make(Area[static_cast<std::size_t>(G.First[Group])]);
        },
        TilesPerThread);
    for (; Done < End; ++Done)
      if (const TTileRef& T = Made[static_cast<std::size_t>(G.Job[Done])]) Put(Area[Done], T);
    Started = Groups;
  }
}

}  // namespace

// Pixel (x, y) of the W x H area := Src's pixel (x', y'), x' = RefW - 1 - x when mirrored
// along x, else x (y' likewise); the rest of this block's pixels stay.
void TBlock::MirrorFrom(const TBlock& Src, int W, int H, int RefW, int RefH, TMirror Axes) {
  const bool MirrorX = Axes != TMirror::AlongY;
  const bool MirrorY = Axes != TMirror::AlongX;
  const std::vector<TAreaTile> Area = AreaTiles(*this, W, H);
  // The first and last source column (or row) of a run of N from Start.
  const auto Ends = [](long long Start, int N, int Ref, bool Mirror) {
    return Mirror ? std::pair{Ref - 1 - Start - (N - 1), Ref - 1 - Start}
                  : std::pair{Start, Start + N - 1};
  };
  const auto SourceTile = [&](long long X, long long Y) -> const TTile* {
    return X >= 0 && Y >= 0 && Src.TileInRange(static_cast<int>(X >> 6), static_cast<int>(Y >> 6))
               ? Src.FindTile(static_cast<int>(X >> 6), static_cast<int>(Y >> 6))
               : nullptr;
  };
  std::vector<TTileKey> Keys;
  for (const TAreaTile& A : Area) {
    const auto [X0, X1] = Ends(TileSize * A.TX, A.Cols, RefW, MirrorX);
    const auto [Y0, Y1] = Ends(TileSize * A.TY, A.Rows, RefH, MirrorY);
    TTileKey K;
    K.Tiles = {SourceTile(X0, Y0), SourceTile(X1, Y0), SourceTile(X0, Y1), SourceTile(X1, Y1),
               A.Whole() ? nullptr : FindTile(A.TX, A.TY)};
    K.Sizes = {A.Cols, A.Rows};
    Keys.push_back(K);
  }
  const TGroups G = Group(Keys);
  TUniformTiles Uniform(TTileKind::Colour);
  // Only a flip along y of this very block reads old tiles of other tile rows.
  const TRowLocal Local = MirrorY && &Src == this ? TRowLocal::No : TRowLocal::Yes;
  MakeAndPut(
      Area, G, Local,
      [&](const TAreaTile& A) -> TTileRef {
        const TTileKey& K = Keys[static_cast<std::size_t>(&A - Area.data())];
        // Sources and kept pixels of one value throughout make a tile of that value.
        std::optional<std::uint32_t> V = ValueOf(K.Tiles[0], Src.DefaultColour());
        for (int I = 1; I < 4 && V; ++I)
          if (ValueOf(K.Tiles[I], Src.DefaultColour()) != V) V.reset();
        if (V && !A.Whole() && ValueOf(K.Tiles[4], FDefaultColour) != V) V.reset();
        if (V) return Uniform.Get(*V, K.Tiles);
        TTileRef T =
            K.Tiles[4] ? K.Tiles[4]->Copy() : TTile::Uniform(TTileKind::Colour, FDefaultColour);
        TTC& D = T->WritableColourPixels();
        for (int J = 0; J < A.Rows; ++J) {
          const long long Y = TileSize * A.TY + J;
          const long long SY = MirrorY ? RefH - 1 - Y : Y;
          const long long SX = MirrorX ? RefW - 1LL - TileSize * A.TX : TileSize * A.TX;
          ReadRow(Src, static_cast<int>(std::clamp<long long>(SY, -1, 1 << 30)), SX, A.Cols,
                  MirrorX, D.PixelRow(J));
        }
        return Uniform.Share(std::move(T), K.Tiles[4], K.Tiles);  // an edge tile may stay as it was
      },
      [&](const TAreaTile& A, const TTileRef& T) { PutTile(A.TX, A.TY, T); });
}

void TBlock::FlipVertical() { MirrorFrom(*this, FWidth, FHeight, FWidth, FHeight, TMirror::AlongY); }

void TBlock::FlipHorizontal() { MirrorFrom(*this, FWidth, FHeight, FWidth, FHeight, TMirror::AlongX); }

void TBlock::Rotate180To(TBlock& Dst) const {
  Dst.MirrorFrom(*this, FWidth, FHeight, Dst.FWidth, Dst.FHeight, TMirror::AlongBoth);
}

// Every pixel of the canvas := its bitwise complement, all 32 bits. A tile this block alone
// holds is inverted in place; a shared or absent one gets an inverted copy, one per tile.
void TBlock::Invert() {
  const std::vector<TAreaTile> Area = AreaTiles(*this, FWidth, FHeight);
  std::vector<TTileKey> Keys;
  for (const TAreaTile& A : Area) Keys.push_back({{FindTile(A.TX, A.TY)}, {A.Cols, A.Rows}});
  const TGroups G = Group(Keys);
  // The tiles to invert in place, taken through the write path before the threads start.
  std::vector<TTC*> InPlace(G.First.size(), nullptr);
  for (std::size_t J = 0; J < G.First.size(); ++J) {
    const TAreaTile& A = Area[static_cast<std::size_t>(G.First[J])];
    const TTile* T = Keys[static_cast<std::size_t>(G.First[J])].Tiles[0];
    if (T && !T->Shared() && !(A.Whole() && T->UniformValue()))
      InPlace[J] = WritableColourTile(A.TX, A.TY);
  }
  const auto InvertRows = [](TTC& D, const TAreaTile& A) {
    for (int J = 0; J < A.Rows; ++J) {
      std::uint32_t* Row = D.PixelRow(J);
      for (int I = 0; I < A.Cols; ++I) Row[I] = ~Row[I];
    }
  };
  TUniformTiles Uniform(TTileKind::Colour);
  MakeAndPut(
      Area, G, TRowLocal::Yes,
      [&](const TAreaTile& A) -> TTileRef {
        const std::size_t Position = static_cast<std::size_t>(&A - Area.data());
        if (TTC* D = InPlace[static_cast<std::size_t>(G.Job[Position])]) {
          InvertRows(*D, A);
          return {};
        }
        const TTile* Old = Keys[Position].Tiles[0];
        const std::optional<std::uint32_t> V = ValueOf(Old, FDefaultColour);
        if (V && A.Whole()) return Uniform.Get(~*V);
        TTileRef T = Old ? Old->Copy() : TTile::Uniform(TTileKind::Colour, FDefaultColour);
        InvertRows(T->WritableColourPixels(), A);
        return Uniform.Share(std::move(T), nullptr, {});
      },
      [&](const TAreaTile& A, const TTileRef& T) { PutTile(A.TX, A.TY, T); });
}

// Loads and pastes from bitmaps.

namespace {

// Every position a group of its own: the tiles of a load differ from each other.
TGroups EachAlone(std::size_t N) {
  TGroups G;
  for (std::size_t K = 0; K < N; ++K) {
    G.Job.push_back(static_cast<int>(K));
    G.First.push_back(static_cast<int>(K));
  }
  return G;
}

// The value of every pixel of Src's rectangle (X, Y, W, H), which lies inside Src, when they
// all hold one.
std::optional<std::uint32_t> RectValue(const TTC& Src, int X, int Y, int W, int H) {
  const std::uint32_t V = Src.PixelRow(Y)[X];
  for (int J = Y; J < Y + H; ++J) {
    const std::uint32_t* Row = Src.PixelRow(J) + X;
    if (!std::all_of(Row, Row + W, [V](std::uint32_t P) { return P == V; })) return std::nullopt;
  }
  return V;
}

// Writes N pixels of Src's row Y (clamped into Src) from column X (clamped likewise) on
// into Out: the columns beyond either side repeat the edge pixel.
void ReadClampedRow(const TTC& Src, long long Y, long long X, int N, std::uint32_t* Out) {
  const std::uint32_t* Row =
      Src.PixelRow(static_cast<int>(std::clamp<long long>(Y, 0, Src.Height() - 1)));
  const long long Last = Src.Width() - 1LL;
  int I = 0;
  for (; I < N && X + I < 0; ++I) Out[I] = Row[0];
  const int Inside = static_cast<int>(std::clamp<long long>(Last + 1 - (X + I), 0, N - I));
  if (Inside > 0) std::memcpy(Out + I, Row + X + I, sizeof(std::uint32_t) * Inside);
  for (I += Inside; I < N; ++I) Out[I] = Row[Last];
}

}  // namespace

void TBlock::LoadFrom(const TTC& Src) {
  FreeTiles();
  const std::vector<TAreaTile> Area = AllTiles(*this);
  TUniformTiles Uniform(TTileKind::Colour);
  MakeAndPut(
      Area, EachAlone(Area.size()), TRowLocal::Yes,
      [&](const TAreaTile& A) -> TTileRef {
        // The tile's part of Src; its pixels beyond Src keep the default colour.
        const int X = TileSize * A.TX, Y = TileSize * A.TY;
        const int W = std::min(TileSize, Src.Width() - X), H = std::min(TileSize, Src.Height() - Y);
        if (W <= 0 || H <= 0) return Uniform.Get(FDefaultColour);
        if (W == TileSize && H == TileSize)
          if (const auto V = RectValue(Src, X, Y, W, H)) return Uniform.Get(*V);
        TTileRef T = TTile::Uniform(TTileKind::Colour, FDefaultColour);
        Src.CopyRectTo(T->WritableColourPixels(), X, Y, W, H, 0, 0);
        return Uniform.Share(std::move(T), nullptr, {});
      },
      [&](const TAreaTile& A, const TTileRef& T) { PutTile(A.TX, A.TY, T); });
}

// Pixel (DX + i, DY + j) := Src's pixel (SX + i, SY + j), read with clamped coordinates, for
// 0 <= i < W and 0 <= j < H; only pixels inside the in-range tiles can change.
void TBlock::CopyPixelsFrom(const TTC& Src, int SX, int SY, int W, int H, int DX, int DY) {
  const long long XEnd = static_cast<long long>(TileSize) * (FWidth / TileSize + 1);
  const long long YEnd = static_cast<long long>(TileSize) * (FHeight / TileSize + 1);
  const long long X0 = std::max<long long>(DX, 0),
                  X1 = std::min<long long>(DX + static_cast<long long>(W), XEnd);
  const long long Y0 = std::max<long long>(DY, 0),
                  Y1 = std::min<long long>(DY + static_cast<long long>(H), YEnd);
  if (X1 <= X0 || Y1 <= Y0) return;
  std::vector<TAreaTile> Area;  // Cols and Rows unused: each tile is cut by the pasted area
  for (long long TY = Y0 >> 6; TY <= (Y1 - 1) >> 6; ++TY)
    for (long long TX = X0 >> 6; TX <= (X1 - 1) >> 6; ++TX)
      Area.push_back({static_cast<int>(TX), static_cast<int>(TY), TileSize, TileSize});
  TUniformTiles Uniform(TTileKind::Colour);
  MakeAndPut(
      Area, EachAlone(Area.size()), TRowLocal::Yes,
      [&](const TAreaTile& A) -> TTileRef {
        const long long TX0 = TileSize * A.TX, TY0 = TileSize * A.TY;
        const long long L = std::max(X0, TX0), R = std::min(X1, TX0 + TileSize);
        const long long T = std::max(Y0, TY0), B = std::min(Y1, TY0 + TileSize);
        const TTile* Old = FindTile(A.TX, A.TY);
        TTileRef New = Old ? Old->Copy() : TTile::Uniform(TTileKind::Colour, FDefaultColour);
        TTC& D = New->WritableColourPixels();
        for (long long Y = T; Y < B; ++Y)
          ReadClampedRow(Src, SY + (Y - DY), SX + (L - DX), static_cast<int>(R - L),
                         D.PixelRow(static_cast<int>(Y - TY0)) + (L - TX0));
        return Uniform.Share(std::move(New), Old, {});
      },
      [&](const TAreaTile& A, const TTileRef& T) { PutTile(A.TX, A.TY, T); });
}

// Layer composites.

namespace {

// A rule's kernels, for a row and for row parts; none for a rule that applies nothing.
struct TRuleKernels {
  TTransferRowKernel Row = nullptr;
  TTransferRowsKernel Rows = nullptr;
};

TRuleKernels KernelsOf(TBlendRule Rule) {
  const TRowKernels& K = RowKernels(ActiveKernelPath());
  switch (Rule) {
    case TBlendRule::Multiply:
      return {K.Multiply, K.MultiplyRows};
    case TBlendRule::Add:
      return {K.Add, K.AddRows};
    case TBlendRule::Subtract:
      return {K.Subtract, K.SubtractRows};
    default:
      return {};
  }
}

TTransferRowKernel KernelOf(TBlendRule Rule) { return KernelsOf(Rule).Row; }

// The part of Block's canvas in tile (TX, TY), as columns and rows from its corner (0 when
// none), cut to the bitmap's Cols x Rows there.
std::pair<int, int> CanvasPart(const TBlock& Block, const TAreaTile& A) {
  const int C = std::clamp(Block.Width() - TileSize * A.TX, 0, A.Cols);
  const int R = std::clamp(Block.Height() - TileSize * A.TY, 0, A.Rows);
  return C == 0 || R == 0 ? std::pair{0, 0} : std::pair{C, R};
}

const TTile* TileOf(const TBlock& Block, const TAreaTile& A) {
  return Block.TileInRange(A.TX, A.TY) ? Block.FindTile(A.TX, A.TY) : nullptr;
}

}  // namespace

void TBlock::LoadComposite(int W, int H, std::uint32_t Fill, const TBlock* Under,
                           std::span<const TBlendLayer> Layers) {
  assert(Layers.size() <= 2);
  const int BW = W < 1 ? 2 : W, BH = H < 1 ? 2 : H;  // the bitmap's size
  // Each in-range tile with the part of the bitmap it holds (Cols x Rows, or none).
  std::vector<TAreaTile> Area = AllTiles(*this);
  std::vector<TTileKey> Keys;
  for (TAreaTile& A : Area) {
    A.Cols = std::clamp(BW - TileSize * A.TX, 0, TileSize);
    A.Rows = std::clamp(BH - TileSize * A.TY, 0, TileSize);
    TTileKey K;
    K.Sizes[0] = A.Cols;
    K.Sizes[1] = A.Rows;
    if (Under) {
      K.Tiles[0] = TileOf(*Under, A);
      std::tie(K.Sizes[2], K.Sizes[3]) = CanvasPart(*Under, A);
    }
    for (std::size_t L = 0; L < Layers.size(); ++L) {
      if (!KernelOf(Layers[L].Rule) || Layers[L].Opacity == 0) continue;  // it applies nothing
      K.Tiles[1 + L] = TileOf(*Layers[L].Image, A);
      if (K.Tiles[1 + L])
        std::tie(K.Sizes[4 + 2 * L], K.Sizes[5 + 2 * L]) = CanvasPart(*Layers[L].Image, A);
    }
    Keys.push_back(K);
  }
  const TGroups G = Group(Keys);
  TUniformTiles Uniform(TTileKind::Colour);
  MakeAndPut(
      Area, G, TRowLocal::Yes,
      [&](const TAreaTile& A) -> TTileRef {
        const TTileKey& K = Keys[static_cast<std::size_t>(&A - Area.data())];
        if (A.Cols == 0 || A.Rows == 0) return Uniform.Get(FDefaultColour);
        // Without layer pixels, a bitmap part of one value makes a tile of that value.
        const bool UnderWhole = !Under || (K.Sizes[2] == TileSize && K.Sizes[3] == TileSize);
        if (!K.Tiles[1] && !K.Tiles[2] && A.Whole() && UnderWhole) {
          const std::optional<std::uint32_t> V =
              !Under ? Fill : ValueOf(K.Tiles[0], Under->FDefaultColour);
          if (V) return Uniform.Get(*V, std::span(K.Tiles).first(1));
        }
        TTileRef T = TTile::Uniform(TTileKind::Colour, FDefaultColour);
        TTC& D = T->WritableColourPixels();
        for (int Y = 0; Y < A.Rows; ++Y) {
          std::uint32_t* Row = D.PixelRow(Y);
          std::fill_n(Row, A.Cols, Fill);
          if (Under && Y < K.Sizes[3]) {
            if (K.Tiles[0])
              std::memcpy(Row, K.Tiles[0]->ColourPixels().PixelRow(Y),
                          sizeof(std::uint32_t) * K.Sizes[2]);
            else
              std::fill_n(Row, K.Sizes[2], Under->FDefaultColour);
          }
          for (std::size_t L = 0; L < Layers.size(); ++L)
            if (const TTile* S = K.Tiles[1 + L]; S && Y < K.Sizes[5 + 2 * L])
              KernelOf(Layers[L].Rule)(Row, S->ColourPixels().PixelRow(Y), K.Sizes[4 + 2 * L],
                                       Layers[L].Opacity);
        }
        return Uniform.Share(std::move(T), K.Tiles[0], K.Tiles);  // as the lower tile, maybe
      },
      [&](const TAreaTile& A, const TTileRef& T) { PutTile(A.TX, A.TY, T); });
}

namespace {

void CompositeByLayers(TTC& Dst, int X, int Y, int W, int H, std::optional<std::uint32_t> Paper,
                       std::span<const TBlendLayer> Layers) {
  if (Paper) Dst.FillRect(X, Y, W, H, *Paper);
  for (const TBlendLayer& L : Layers) {
    switch (L.Rule) {
      case TBlendRule::Multiply: L.Image->MultiplyRectTo(Dst, X, Y, W, H, X, Y, L.Opacity); break;
      case TBlendRule::Add: L.Image->AddRectTo(Dst, X, Y, W, H, X, Y, L.Opacity); break;
      case TBlendRule::Subtract: L.Image->SubtractRectTo(Dst, X, Y, W, H, X, Y, L.Opacity); break;
      case TBlendRule::None: break;
    }
  }
}

// Applies Layer to rows LY .. LY + M - 1, columns LX .. LX + N - 1 of square (TX, TY), a
// square's rows bottom-up from Square; only where its tile differs from the neutral colour,
// unless it is being drawn.
void ApplyToSquare(std::uint32_t* Square, const TBlendLayer& Layer, int TX, int TY, int LX,
                   int LY, int N, int M) {
  const TRuleKernels Kernels = KernelsOf(Layer.Rule);
  const TBlock& Image = *Layer.Image;
  const TTile* Tile = Image.TileInRange(TX, TY) ? Image.FindTile(TX, TY) : nullptr;
  if (!Kernels.Row || Layer.Opacity == 0 || !Tile) return;  // it changes nothing here
  TRowSpans Scratch;
  const TRowSpans& Spans = Layer.BeingDrawn
                               ? TRowSpans::Whole()
                               : Tile->SpansApartFrom(NeutralColourOf(Layer.Rule), Scratch);
  if (Spans.AllEmpty) return;
  // In the tile as in the square the part's rows lie a tile row apart, upwards in memory
  // from its last one: one pointer each walks them, without a row lookup per row.
  const TTC& T = Tile->ColourPixels();
  const std::uint32_t* const Src = T.PixelRow(LY + M - 1);
  std::uint32_t* const Dst = Square + (TileSize - LY - M) * TileSize;
  assert(T.PixelRow(LY) == Src + (M - 1) * TileSize);
  if (Spans.AllFull && N == TileSize) {
    Kernels.Row(Dst, Src, M * TileSize, Layer.Opacity);  // the part is one run in both
    return;
  }
  std::uint8_t Begin[TileSize], End[TileSize];
  for (int K = 0; K < M; ++K) {
    const int Y = LY + M - 1 - K;  // in memory, row K of the part is tile row Y
    Begin[K] = static_cast<std::uint8_t>(std::max<int>(Spans.Begin[Y], LX));
    End[K] = static_cast<std::uint8_t>(std::min<int>(Spans.End[Y], LX + N));
  }
  Kernels.Rows(Dst, Src, {M, TileSize, Begin, End}, Layer.Opacity);
}

// Base's square (TX, TY) of the paper and the layers it holds, made when missing.
const std::uint32_t* BaseSquare(TBaseSquares& Base, int TX, int TY, std::uint32_t Paper,
                                std::span<const TBlendLayer> Layers) {
  if (const std::uint32_t* Square = Base.Find(TX, TY)) return Square;
  std::uint32_t* Square = Base.Add(TX, TY);
  FillPixels(Square, static_cast<std::size_t>(TileSize) * TileSize, Paper);
  for (const TBlendLayer& L : Layers) ApplyToSquare(Square, L, TX, TY, 0, 0, TileSize, TileSize);
  return Square;
}

// Each square starts from the paper, from Base's square of the paper and Layers' first
// BaseCount layers when Base is given, or else from what Dst holds.
void CompositeBySquares(TTC& Dst, int X, int Y, int W, int H, std::optional<std::uint32_t> Paper,
                        std::span<const TBlendLayer> Layers, TBaseSquares* Base = nullptr,
                        std::size_t BaseCount = 0) {
  if (!ClipFill(Dst.Width(), Dst.Height(), X, Y, W, H) || W <= 0 || H <= 0) return;
  assert(!Base || Paper);
  // Apart from Dst: rows of Dst a bitmap row apart can share so few cache sets that a square
  // of them would not stay in the cache. Its rows follow each other bottom-up as a tile's
  // do, so the rows of a piece as wide as the square are one run of pixels in both.
  alignas(64) std::uint32_t Square[TileSize * TileSize];
  const auto SquareRow = [&Square](int J) { return Square + (TileSize - 1 - J) * TileSize; };
  const std::span<const TBlendLayer> Above = Layers.subspan(Base ? BaseCount : 0);
  for (int TY = TBlock::TileIndex(Y); TY <= TBlock::TileIndex(Y + H - 1); ++TY)
    for (int TX = TBlock::TileIndex(X); TX <= TBlock::TileIndex(X + W - 1); ++TX) {
      // The rectangle's part of the square: columns LX .. LX + N - 1, rows LY .. LY + M - 1.
      const int X0 = std::max(X, TileSize * TX), Y0 = std::max(Y, TileSize * TY);
      const int N = std::min(X + W, TileSize * (TX + 1)) - X0;
      const int M = std::min(Y + H, TileSize * (TY + 1)) - Y0;
      const int LX = X0 - TileSize * TX, LY = Y0 - TileSize * TY;
      const std::uint32_t* Start =
          Base ? BaseSquare(*Base, TX, TY, *Paper, Layers.first(BaseCount)) : nullptr;
      for (int J = 0; J < M; ++J) {
        std::uint32_t* Row = SquareRow(LY + J) + LX;
        if (Start)
          std::copy_n(Start + (Row - Square), N, Row);
        else if (Paper)
          FillPixels(Row, static_cast<std::size_t>(N), *Paper);
        else
          std::copy_n(Dst.PixelRow(Y0 + J) + X0, N, Row);
      }
      for (const TBlendLayer& L : Above) ApplyToSquare(Square, L, TX, TY, LX, LY, N, M);
      for (int J = 0; J < M; ++J) std::copy_n(SquareRow(LY + J) + LX, N, Dst.PixelRow(Y0 + J) + X0);
    }
}

}  // namespace

TCompositeOrder ActiveCompositeOrder() {
  return ActiveKernelPath() == TKernelPath::Reference ? TCompositeOrder::ByLayers
                                                      : TCompositeOrder::BySquares;
}

void CompositeLayersTo(TTC& Dst, int X, int Y, int W, int H, std::optional<std::uint32_t> Paper,
                       std::span<const TBlendLayer> Layers, TCompositeOrder Order) {
  if (Order == TCompositeOrder::ByLayers)
    CompositeByLayers(Dst, X, Y, W, H, Paper, Layers);
  else
    CompositeBySquares(Dst, X, Y, W, H, Paper, Layers);
}

void CompositeOverBase(TTC& Dst, int X, int Y, int W, int H, std::uint32_t Paper,
                       std::span<const TBlendLayer> Layers, std::size_t BaseCount,
                       TBaseSquares& Base) {
  Base.Hold(Paper, Layers.first(BaseCount));
  CompositeBySquares(Dst, X, Y, W, H, Paper, Layers, &Base, BaseCount);
}
