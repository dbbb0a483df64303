// The fast form of TBlock::FillPolygon's passes: the crossings, their order and the spans of
// the plain form, to the bit. The crossings of a line are computed a vector of edges at a
// time with the plain form's float expressions; the edges are kept in the order of their
// crossings on the line before, so a line usually finds them sorted already; a span's pixels
// are counted in closed form into a line buffer, and the buffer is raised into the tiles once
// per line.

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "Block.h"
#include "BlockPolygonScan.h"

namespace {

using i64 = std::int64_t;

constexpr int Lanes = 4;
typedef float TFloats __attribute__((vector_size(Lanes * sizeof(float))));
typedef std::int32_t TInts __attribute__((vector_size(Lanes * sizeof(std::int32_t))));

// Column entries up to the last whole vector that a loop over Count entries, starting at
// any entry, may read.
int Padded(int Count) { return (Count + 2 * Lanes - 1) / Lanes * Lanes; }

// The vectors are moved through references: as return values they would change the calling
// convention with the instruction set.
template <class TVector, class T>
void Load(TVector& V, const std::vector<T>& Column, int K) {
  std::memcpy(&V, Column.data() + K, sizeof V);
}

template <class TVector, class T>
void Store(std::vector<T>& Column, int K, const TVector& V) {
  std::memcpy(Column.data() + K, &V, sizeof V);
}

// Whether every lane of a comparison result is true (all bits set), without a branch per lane.
bool AllSet(const TInts& Mask) {
  std::uint64_t Words[sizeof Mask / 8];
  std::memcpy(Words, &Mask, sizeof Mask);
  std::uint64_t All = ~std::uint64_t{0};
  for (const std::uint64_t W : Words) All &= W;
  return All == ~std::uint64_t{0};
}

// (position, edge) as one number ordered like the pair: the position's bits made monotonic.
std::uint64_t CrossingKey(float At, int Index) {
  const auto Bits = std::bit_cast<std::uint32_t>(At + 0.0f);  // -0 as +0: they compare equal
  const std::uint32_t Ordered = Bits & 0x80000000u ? ~Bits : Bits | 0x80000000u;
  return (std::uint64_t{Ordered} << 32) | static_cast<std::uint32_t>(Index);
}

// The edges that reach the current line, held as columns of their fields so that the crossing
// formula runs over a vector of edges at a time, in the order of the last line's crossings.
class TActiveEdges {
public:
  explicit TActiveEdges(TScanAxis Axis) : FAxis(Axis) {}

  int Count() const { return FCount; }
  TLineCrossing Crossing(int K) const { return {FAt[K], FSlope[K], FInset[K] != 0}; }

  void Add(const TScanEdge& E) {
    ForEachColumn([this](auto& Column) { Column.resize(FCount); });
    FA0.push_back(E.A0);
    FB0.push_back(E.B0);
    FDA.push_back(E.DA);
    FDB.push_back(E.DB);
    FSlope.push_back(E.Slope);
    FInset.push_back(E.Inset(FAxis));
    FIndex.push_back(E.Index);
    FLastLine.push_back(E.LastLine);
    FAt.push_back(0.0f);
    ++FCount;
    FEarliestEnd = std::min(FEarliestEnd, E.LastLine);
  }

  // Drops the edges whose last line is before Line, keeping the order of the others.
  void DropEndedBefore(int Line) {
    if (FEarliestEnd >= Line) return;
    FKept.clear();
    FEarliestEnd = INT_MAX;
    for (int K = 0; K < FCount; ++K)
      if (FLastLine[K] >= Line) {
        FKept.push_back(K);
        FEarliestEnd = std::min(FEarliestEnd, FLastLine[K]);
      }
    ForEachColumn([this](auto& Column) {
      for (std::size_t J = 0; J < FKept.size(); ++J) Column[J] = Column[FKept[J]];
    });
    FCount = static_cast<int>(FKept.size());
  }

  // Each edge's crossing of Line: the mean of its crossings at Line, Line + 0.25, Line + 0.5
  // and Line + 0.75, summed in that order. Every edge here crosses all four: its lower end is
  // a whole number no later than Line, its upper end (a whole number less 0.01) lies at least
  // 0.99 past Line or beyond the pass. So each has a crossing, the crossings pair up in order,
  // and the mean is the sum divided by 4, which a quarter gives exactly.
  void Cross(int Line) {
    ForEachColumn([this](auto& Column) { Column.resize(FCount); });
    FDB.resize(Padded(FCount), 1.0f);  // padding edges divide by 1, not by 0
    ForEachColumn([this](auto& Column) { Column.resize(Padded(FCount)); });
    const float Base = static_cast<float>(Line);
    for (int K = 0; K < FCount; K += Lanes) {
      TFloats A0, B0, DA, DB;
      Load(A0, FA0, K), Load(B0, FB0, K), Load(DA, FDA, K), Load(DB, FDB, K);
      TFloats Sum = {};
#pragma GCC unroll 4
      for (const float Offset : {0.0f, 0.25f, 0.5f, 0.75f})
        Sum += A0 + (((Base + Offset) - B0) * DA) / DB;
      Store(FAt, K, Sum * 0.25f);
    }
  }

  // Orders the edges by crossing position and, for equal positions, by edge: an insertion
  // sort while the order is nearly the last line's, a full sort once it has moved much.
  void SortByCrossing() {
    if (IsSorted()) return;
    FKeys.resize(FCount);
    for (int K = 0; K < FCount; ++K) FKeys[K] = {CrossingKey(FAt[K], FIndex[K]), K};
    if (!InsertionSorted(FKeys, 4 * static_cast<i64>(FCount) + 64))
      std::sort(FKeys.begin(), FKeys.end(),
                [](const TKey& L, const TKey& R) { return L.Key < R.Key; });
    ForEachColumn([this](auto& Column) {
      auto& Sorted = ScratchFor(Column);
      Sorted.resize(FCount);
      for (int K = 0; K < FCount; ++K) Sorted[K] = Column[FKeys[K].Slot];
      std::swap(Column, Sorted);
    });
  }

private:
  struct TKey {
    std::uint64_t Key;
    int Slot;
  };

  template <class F>
  void ForEachColumn(F&& Act) {
    Act(FA0), Act(FB0), Act(FDA), Act(FDB), Act(FSlope), Act(FAt);
    Act(FInset), Act(FIndex), Act(FLastLine);
  }

  std::vector<float>& ScratchFor(std::vector<float>&) { return FFloatScratch; }
  std::vector<std::int32_t>& ScratchFor(std::vector<std::int32_t>&) { return FIntScratch; }

  // Whether every edge's (position, index) comes before the next one's.
  bool IsSorted() const {
    TInts Lane;
    for (int I = 0; I < Lanes; ++I) Lane[I] = I;
    for (int K = 1; K < FCount; K += Lanes) {
      TFloats Before, At;
      TInts BeforeIndex, Index;
      Load(Before, FAt, K - 1), Load(At, FAt, K);
      Load(BeforeIndex, FIndex, K - 1), Load(Index, FIndex, K);
      const TInts InOrder =
          (Before < At) | ((Before == At) & (BeforeIndex < Index)) | (K + Lane >= FCount);
      if (!AllSet(InOrder)) return false;
    }
    return true;
  }

  // Insertion sort of Keys moving at most Budget entries; false when it gave up.
  static bool InsertionSorted(std::vector<TKey>& Keys, i64 Budget) {
    for (std::size_t I = 1; I < Keys.size(); ++I) {
      const TKey Moving = Keys[I];
      std::size_t J = I;
      for (; J > 0 && Moving.Key < Keys[J - 1].Key; --J) Keys[J] = Keys[J - 1];
      Keys[J] = Moving;
      Budget -= static_cast<i64>(I - J);
      if (Budget < 0) return false;
    }
    return true;
  }

  TScanAxis FAxis;
  int FCount = 0;
  std::vector<float> FA0, FB0, FDA, FDB, FSlope, FAt;
  std::vector<std::int32_t> FInset, FIndex, FLastLine;
  int FEarliestEnd = INT_MAX;  // the first line after which an edge leaves
  std::vector<int> FKept;
  std::vector<TKey> FKeys;
  std::vector<float> FFloatScratch;
  std::vector<std::int32_t> FIntScratch;
};

// One scan line's coverage at 255, raised by spans under the maximum rule: every in-range
// pixel of a line of Size pixels.
class TCoverageLine {
public:
  explicit TCoverageLine(int Size) : FValues((Size / TileSize + 1) * TileSize, 0) {}

  // The span P0..P1 (0 <= P0 < P1 <= the line's size) as DrawChannelRowSpan draws it at
  // coverage 255: pixel P takes 255 n div 64 for the n of its sub-positions 64P .. 64P + 63
  // that lie within HW of the centre C (|s - C| < HW), of those from Trunc(P0 - 1) to
  // Trunc(P1 + 1). The covered sub-positions are Lo..Hi, so only the pixels holding Lo and Hi
  // can be partly covered; those between are whole.
  void AddSpan(float P0, float P1) {
    const i64 HW = static_cast<i64>((P1 - P0) / 2.0f * 64.0f);
    const i64 C = static_cast<i64>((P1 + P0) / 2.0f * 64.0f);
    const i64 Lo = C - HW + 1, Hi = C + HW - 1;
    const i64 First = std::max({static_cast<i64>(P0 - 1.0f), i64{0}, Lo >> 6});
    const i64 Last = std::min({static_cast<i64>(P1 + 1.0f), static_cast<i64>(FValues.size()) - 1,
                               Hi >> 6});
    if (Lo > Hi || First > Last) return;
    const auto Raise = [&](i64 P) {
      const i64 N = std::min(Hi, 64 * P + 63) - std::max(Lo, 64 * P) + 1;
      FValues[P] = std::max(FValues[P], static_cast<std::uint8_t>(255 * N / 64));
    };
    Raise(First);
    if (Last > First) {
      std::fill(FValues.begin() + First + 1, FValues.begin() + Last, 255);
      Raise(Last);
    }
    FFirst = std::min(FFirst, static_cast<int>(First));
    FLast = std::max(FLast, static_cast<int>(Last));
  }

  // Raises line Line of Block along Axis to the buffer, then clears the buffer.
  void RaiseInto(TBlock& Block, TScanAxis Axis, int Line) {
    if (FFirst > FLast) return;
    const std::uint8_t* Values = FValues.data() + FFirst;
    const int N = FLast - FFirst + 1;
    if (Axis == TScanAxis::Rows)
      Block.RaiseChannelRow(FFirst, Line, Values, N);
    else
      Block.RaiseChannelColumn(Line, FFirst, Values, N);
    std::memset(FValues.data() + FFirst, 0, N);
    FFirst = INT_MAX;
    FLast = -1;
  }

private:
  std::vector<std::uint8_t> FValues;
  int FFirst = INT_MAX;
  int FLast = -1;
};

// Whether any of the N values rises above the pixel that Old(I) reads for it.
template <class Read>
bool AnyRises(const std::uint8_t* Values, int N, Read Old) {
  for (int I = 0; I < N; ++I)
    if (Values[I] > Old(I)) return true;
  return false;
}

}  // namespace

void ScanPolygonFast(TBlock& Block, const std::vector<TScanEdge>& Edges, TScanAxis Axis,
                     int FirstLine, int LastLine) {
  const int Size = Axis == TScanAxis::Rows ? Block.Width() : Block.Height();
  const float Limit = static_cast<float>(Size);
  TActiveEdges Active(Axis);
  TCoverageLine Coverage(Size);
  std::size_t Next = 0;
  for (int Line = FirstLine; Line <= LastLine; ++Line) {
    for (; Next < Edges.size() && Edges[Next].FirstLine <= Line; ++Next) Active.Add(Edges[Next]);
    Active.DropEndedBefore(Line);
    Active.Cross(Line);
    Active.SortByCrossing();
    for (int K = 0; K + 1 < Active.Count(); K += 2) {
      float A, B;
      if (PairSpan(Active.Crossing(K), Active.Crossing(K + 1), Limit, A, B))
        Coverage.AddSpan(A, B);
    }
    Coverage.RaiseInto(Block, Axis, Line);
  }
}

void TBlock::RaiseChannelRow(int X, int Y, const std::uint8_t* Values, int N) {
  if (Y < 0) return;
  if (X < 0) {
    Values -= X;
    N += X;
    X = 0;
  }
  const int TY = TileIndex(Y), LY = TileOffset(Y);
  while (N > 0) {
    const int TX = TileIndex(X), LX = TileOffset(X);
    const int Run = std::min(N, TileSize - LX);
    const TChannel* Tile = GetTile(TX, TY);
    const std::uint8_t* Old = Tile ? Tile->Row(LY) + LX : nullptr;
    if (AnyRises(Values, Run, [Old](int I) { return Old ? Old[I] : 0; }))
      if (TChannel* T = WritableChannelTile(TX, TY)) {
        std::uint8_t* Row = T->Row(LY) + LX;
        for (int I = 0; I < Run; ++I) Row[I] = std::max(Row[I], Values[I]);
      }
    X += Run;
    Values += Run;
    N -= Run;
  }
}

void TBlock::RaiseChannelColumn(int X, int Y, const std::uint8_t* Values, int N) {
  if (X < 0) return;
  if (Y < 0) {
    Values -= Y;
    N += Y;
    Y = 0;
  }
  const int TX = TileIndex(X), LX = TileOffset(X);
  while (N > 0) {
    const int TY = TileIndex(Y), LY = TileOffset(Y);
    const int Run = std::min(N, TileSize - LY);
    const TChannel* Tile = GetTile(TX, TY);
    if (AnyRises(Values, Run, [&](int I) { return Tile ? Tile->Row(LY + I)[LX] : 0; }))
      if (TChannel* T = WritableChannelTile(TX, TY))
        for (int I = 0; I < Run; ++I) {
          std::uint8_t& P = T->Row(LY + I)[LX];
          P = std::max(P, Values[I]);
        }
    Y += Run;
    Values += Run;
    N -= Run;
  }
}
