// The fast form of TBlock::FillPolygon's passes: the crossings, their order and the spans of
// the plain form, to the bit, and the same tiles created. The crossings of a line are
// computed a vector of edges at a time with the plain form's float expressions; the edges
// are kept in the order of their crossings on the line before, so a line usually finds them
// sorted already; a span's pixels are counted in closed form into line buffers, which reach
// the tiles as whole tile rows.

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

#include "Block.h"
#include "BlockBands.h"
#include "BlockPolygonScan.h"

namespace {

using i64 = std::int64_t;

constexpr int Lanes = 4;
typedef float TFloats __attribute__((vector_size(Lanes * sizeof(float))));
typedef std::int32_t TInts __attribute__((vector_size(Lanes * sizeof(std::int32_t))));

// The room that Count entries of a column take with the vectors that loops over them load:
// up to a whole vector past the last entry.
int Padded(int Count) { return (Count + 2 * Lanes - 1) / Lanes * Lanes; }

template <class TVector, class T>
TVector Load(const std::vector<T>& Column, int K) {
  TVector V;
  std::memcpy(&V, Column.data() + K, sizeof V);
  return V;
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
      const auto A0 = Load<TFloats>(FA0, K), B0 = Load<TFloats>(FB0, K);
      const auto DA = Load<TFloats>(FDA, K), DB = Load<TFloats>(FDB, K);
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
      const auto Before = Load<TFloats>(FAt, K - 1), At = Load<TFloats>(FAt, K);
      const auto BeforeIndex = Load<TInts>(FIndex, K - 1), Index = Load<TInts>(FIndex, K);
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

typedef std::uint8_t TBytes __attribute__((vector_size(16)));

TBytes Bytes(const std::uint8_t* P) {
  TBytes V;
  std::memcpy(&V, P, sizeof V);
  return V;
}

// Whether any byte of the tile row Values lies above the byte of Old beside it.
bool AnyAbove(const std::uint8_t* Values, const std::uint8_t* Old) {
  TBytes Above = {};
  for (int K = 0; K < TileSize; K += sizeof(TBytes)) Above |= Bytes(Values + K) > Bytes(Old + K);
  std::uint64_t Words[2];
  std::memcpy(Words, &Above, sizeof Words);
  return (Words[0] | Words[1]) != 0;
}

// Row[i] := max(Row[i], Values[i]) over a tile row.
void RaiseBytes(std::uint8_t* Row, const std::uint8_t* Values) {
  for (int K = 0; K < TileSize; K += sizeof(TBytes)) {
    const TBytes V = Bytes(Values + K), R = Bytes(Row + K);
    const TBytes Max = R < V ? V : R;
    std::memcpy(Row + K, &Max, sizeof Max);
  }
}

// The in-range pixels of a line of Size pixels: those of its last tile included.
int LinePixels(int Size) { return (Size / TileSize + 1) * TileSize; }

// The pixels that a span gives coverage: First..Last, those between them covered whole.
struct TSpanPixels {
  int First, Last;
  std::uint8_t FirstValue, LastValue;
};

// The span P0..P1 (0 <= P0 < P1 <= the line's size) on a line of Pixels in-range pixels as
// DrawChannelRowSpan draws it at coverage 255: pixel P takes 255 n div 64 for the n of its
// sub-positions 64P .. 64P + 63 that lie within HW of the centre C (|s - C| < HW), of the
// pixels from Trunc(P0 - 1) to Trunc(P1 + 1). The covered sub-positions are Lo..Hi, so only
// the pixels holding Lo and Hi can be partly covered.
std::optional<TSpanPixels> SpanPixels(float P0, float P1, int Pixels) {
  const i64 HW = static_cast<i64>((P1 - P0) / 2.0f * 64.0f);
  const i64 C = static_cast<i64>((P1 + P0) / 2.0f * 64.0f);
  const i64 Lo = C - HW + 1, Hi = C + HW - 1;
  const i64 First = std::max({static_cast<i64>(P0 - 1.0f), i64{0}, Lo >> 6});
  const i64 Last = std::min({static_cast<i64>(P1 + 1.0f), i64{Pixels} - 1, Hi >> 6});
  if (Lo > Hi || First > Last) return std::nullopt;
  const auto Value = [&](i64 P) {
    const i64 N = std::min(Hi, 64 * P + 63) - std::max(Lo, 64 * P) + 1;
    return static_cast<std::uint8_t>(255 * N / 64);
  };
  return TSpanPixels{static_cast<int>(First), static_cast<int>(Last), Value(First), Value(Last)};
}

void Raise(std::uint8_t& Pixel, std::uint8_t V) { Pixel = std::max(Pixel, V); }

// The coverage of one row of the rows pass, handed to the block as whole tile rows.
class TRowCoverage {
public:
  explicit TRowCoverage(int Width) : FValues(LinePixels(Width), 0) {}

  void Start(TBlock::TRowRaiser& Block, int Row) {
    Flush(Block);
    FRow = Row;
  }

  void AddSpan(float P0, float P1) {
    const auto S = SpanPixels(P0, P1, static_cast<int>(FValues.size()));
    if (!S) return;
    Raise(FValues[S->First], S->FirstValue);
    Raise(FValues[S->Last], S->LastValue);
    if (S->Last > S->First) std::fill(&FValues[S->First + 1], &FValues[S->Last], 255);
    FFirst = std::min(FFirst, S->First);
    FLast = std::max(FLast, S->Last);
  }

  // Raises the row held into Block and clears it.
  void Flush(TBlock::TRowRaiser& Block) {
    if (FFirst > FLast) return;
    const int First = FFirst / TileSize * TileSize, End = (FLast / TileSize + 1) * TileSize;
    Block.RaiseChannelRow(First, FRow, &FValues[First], End - First);
    std::fill(&FValues[First], FValues.data() + End, 0);
    FFirst = INT_MAX;
    FLast = -1;
  }

private:
  std::vector<std::uint8_t> FValues;
  int FRow = 0;
  int FFirst = INT_MAX;  // the pixels that spans reached
  int FLast = -1;
};

// The coverage of the 64 columns of one tile column in the columns pass, side by side: pixel
// P of column x at [P][x mod 64], so that they too reach the block as tile rows. The whole
// pixels between a span's ends are kept as the run's two ends, listed by pixel, and swept
// into the rows when they are handed over, rather than written a column byte at a time.
class TColumnCoverage {
public:
  explicit TColumnCoverage(int Height)
      : FPixels(LinePixels(Height)), FValues(std::size_t{1} * FPixels * TileSize, 0),
        FEndsAt(FPixels, -1) {}

  // Column Column comes next: the columns held are handed over when it lies in another tile
  // column.
  void Start(TBlock::TRowRaiser& Block, int Column) {
    if (TBlock::TileIndex(Column) != FTileColumn) Flush(Block);
    FTileColumn = TBlock::TileIndex(Column);
    FLane = TBlock::TileOffset(Column);
  }

  void AddSpan(float P0, float P1) {
    const auto S = SpanPixels(P0, P1, FPixels);
    if (!S) return;
    Raise(Pixel(S->First), S->FirstValue);
    Raise(Pixel(S->Last), S->LastValue);
    if (S->Last - S->First > 1) {
      AddRunEnd(S->First + 1, 1);
      AddRunEnd(S->Last, -1);
    }
    FFirst = std::min(FFirst, S->First);
    FLast = std::max(FLast, S->Last);
  }

  // Raises the columns held into Block and clears them.
  void Flush(TBlock::TRowRaiser& Block) {
    if (FFirst > FLast) return;
    std::uint8_t Whole[TileSize] = {};  // 255 in the columns inside a run
    int Depth[TileSize] = {};
    for (int P = FFirst; P <= FLast; ++P) {
      for (int E = FEndsAt[P]; E >= 0; E = FRunEnds[E].Next) {
        const TRunEnd& End = FRunEnds[E];
        Depth[End.Lane] += End.Step;
        Whole[End.Lane] = Depth[End.Lane] > 0 ? 255 : 0;
      }
      FEndsAt[P] = -1;
      std::uint8_t* Row = &FValues[std::size_t{1} * P * TileSize];
      RaiseBytes(Row, Whole);
      Block.RaiseChannelRow(FTileColumn * TileSize, P, Row, TileSize);
    }
    std::fill(&FValues[std::size_t{1} * FFirst * TileSize],
              FValues.data() + std::size_t{1} * (FLast + 1) * TileSize, 0);
    FRunEnds.clear();
    FFirst = INT_MAX;
    FLast = -1;
  }

private:
  struct TRunEnd {
    int Lane;
    int Step;  // +1 at a run's first pixel, -1 at the pixel after its last
    int Next;  // the next end at the same pixel, -1 for none
  };

  void AddRunEnd(int P, int Step) {
    FRunEnds.push_back({FLane, Step, FEndsAt[P]});
    FEndsAt[P] = static_cast<int>(FRunEnds.size()) - 1;
  }

  std::uint8_t& Pixel(int P) { return FValues[std::size_t{1} * P * TileSize + FLane]; }

  int FPixels;
  std::vector<std::uint8_t> FValues;
  std::vector<TRunEnd> FRunEnds;
  std::vector<int> FEndsAt;  // per pixel the first of its run ends (a list through Next), or -1
  int FTileColumn = INT_MIN;
  int FLane = 0;
  int FFirst = INT_MAX;  // the pixels that spans reached
  int FLast = -1;
};

// One pass with its coverage lines over lines FirstLine..LastLine: crossings, their order, the
// spans of their pairs, the coverage raised into Block (Band: the writes of the run of bands
// the lines belong to, on a pass thread).
template <class TCoverage>
void Scan(TBlock& Block, const std::vector<TScanEdge>& Edges, TScanAxis Axis, int FirstLine,
          int LastLine, TBlock::TBandWrites* Band) {
  TBlock::TRowRaiser Sink(Block, Band);
  const float Limit =
      static_cast<float>(Axis == TScanAxis::Rows ? Block.Width() : Block.Height());
  TCoverage Coverage(Axis == TScanAxis::Rows ? Block.Width() : Block.Height());
  TActiveEdges Active(Axis);
  std::size_t Next = 0;
  for (int Line = FirstLine; Line <= LastLine; ++Line) {
    Coverage.Start(Sink, Line);
    for (; Next < Edges.size() && Edges[Next].FirstLine <= Line; ++Next) Active.Add(Edges[Next]);
    Active.DropEndedBefore(Line);
    Active.Cross(Line);
    Active.SortByCrossing();
    for (int K = 0; K + 1 < Active.Count(); K += 2) {
      float A, B;
      if (PairSpan(Active.Crossing(K), Active.Crossing(K + 1), Limit, A, B))
        Coverage.AddSpan(A, B);
    }
  }
  Coverage.Flush(Sink);
}

// A pass over this many lines or fewer stays on the calling thread: the threads would cost
// more than they save.
constexpr int SerialLines = 2 * TileSize;

// Lines of one tile row (rows pass) or tile column (columns pass) are a band: the lines of a
// band reach the tiles of their own tile row or column only, so a long pass goes to the pass
// threads in runs of whole bands. A tile is made where and as one thread would make it.
template <class TCoverage>
void ScanInBands(TBlock& Block, const std::vector<TScanEdge>& Edges, TScanAxis Axis,
                 int FirstLine, int LastLine) {
  const int FirstBand = TBlock::TileIndex(FirstLine);
  const auto ScanBands = [&](int First, int End, TBlock::TBandWrites& Writes) {
    Scan<TCoverage>(Block, Edges, Axis, std::max((FirstBand + First) * TileSize, FirstLine),
                    std::min((FirstBand + End) * TileSize - 1, LastLine), &Writes);
  };
  if (LastLine - FirstLine >= SerialLines &&
      WriteInBands(Block, TBlock::TileIndex(LastLine) - FirstBand + 1, ScanBands))
    return;
  Scan<TCoverage>(Block, Edges, Axis, FirstLine, LastLine, nullptr);
}

// Act(TX, Row) for each tile of row Y that the N values from (X, Y) reach, Row a whole tile
// row of them: the values outside the block's left edge are dropped and a piece is padded
// with zeros, which raise nothing.
template <class F>
void ForEachTileRowPiece(int X, int Y, const std::uint8_t* Values, int N, F&& Act) {
  if (Y < 0) return;
  if (X < 0) {
    Values -= X;
    N += X;
    X = 0;
  }
  while (N > 0) {
    const int TX = TBlock::TileIndex(X), LX = TBlock::TileOffset(X);
    const int Run = std::min(N, TileSize - LX);
    if (Run == TileSize) {
      Act(TX, Values);
    } else {
      std::uint8_t Piece[TileSize] = {};
      std::memcpy(Piece + LX, Values, Run);
      Act(TX, Piece);
    }
    X += Run;
    Values += Run;
    N -= Run;
  }
}

}  // namespace

void ScanPolygonFast(TBlock& Block, const std::vector<TScanEdge>& Edges, TScanAxis Axis,
                     int FirstLine, int LastLine) {
  if (Axis == TScanAxis::Rows)
    ScanInBands<TRowCoverage>(Block, Edges, Axis, FirstLine, LastLine);
  else
    ScanInBands<TColumnCoverage>(Block, Edges, Axis, FirstLine, LastLine);
}

void TBlock::RaiseChannelRow(int X, int Y, const std::uint8_t* Values, int N) {
  ForEachTileRowPiece(X, Y, Values, N, [&](int TX, const std::uint8_t* Row) {
    TChannel* Written = nullptr;
    RaiseChannelTileRow(TX, Y, Row, Written);
  });
}

TBlock::TRowRaiser::TRowRaiser(TBlock& Block, TBandWrites* Band)
    : FBlock(Block), FBand(Band), FTiles(static_cast<std::size_t>(Block.Width() / TileSize + 1)) {}

void TBlock::TRowRaiser::RaiseChannelRow(int X, int Y, const std::uint8_t* Values, int N) {
  if (Y >= 0 && TileIndex(Y) != FTileRow) {
    std::fill(FTiles.begin(), FTiles.end(), nullptr);
    FTileRow = TileIndex(Y);
  }
  ForEachTileRowPiece(X, Y, Values, N, [&](int TX, const std::uint8_t* Row) {
    if (static_cast<std::size_t>(TX) < FTiles.size())
      FBlock.RaiseChannelTileRow(TX, Y, Row, FTiles[static_cast<std::size_t>(TX)], FBand);
  });
}

void TBlock::RaiseChannelTileRow(int TX, int Y, const std::uint8_t* Values, TChannel*& Written,
                                 TBandWrites* Band) {
  static constexpr std::uint8_t Absent[TileSize] = {};
  const int LY = TileOffset(Y);
  if (!Written) {
    const TChannel* Tile = GetTile(TX, TileIndex(Y));
    if (!AnyAbove(Values, Tile ? Tile->Row(LY) : Absent)) return;
    Written = WritableTile(TX, TileIndex(Y), TTileKind::Channel, Band);
    if (!Written) return;
  }
  RaiseBytes(Written->Row(LY), Values);
}
