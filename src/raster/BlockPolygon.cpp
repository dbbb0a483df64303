// TBlock::FillPolygon: anti-aliased coverage of a closed outline, drawn as horizontal spans
// between the edge crossings of every row and vertical spans between those of every column,
// combined by the maximum rule. This file holds the outline and edge set-up and the plain
// form of the passes, kept as the reference the fast form (BlockPolygonFast.cpp) is held to.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "Block.h"
#include "BlockPolygonScan.h"
#include "PixelKernels.h"

namespace {

using i64 = std::int64_t;

// The edge (A0, B0)-(A1, B1) ready for lines along A; none when it runs along them (B0 = B1).
std::optional<TScanEdge> ScanEdge(float A0, float B0, float A1, float B1, bool Flat, int Index) {
  if (B0 == B1) return std::nullopt;
  if (B1 < B0) {
    std::swap(A0, A1);
    std::swap(B0, B1);
  }
  return TScanEdge{A0, B0, B1, A1 - A0, B1 - B0, std::fabs((A1 - A0) / (B1 - B0)), Flat, Index};
}

bool IsFlat(float X0, float Y0, float X1, float Y1) {
  return std::fabs(X0 - X1) >= std::fabs(Y0 - Y1);
}

// The edge from (X0, Y0) to (X1, Y1) ready for its crossings with rows (Y = Ys) or columns
// (X = Xs).
std::optional<TScanEdge> RowCrossing(float X0, float Y0, float X1, float Y1, int Index) {
  return ScanEdge(X0, Y0, X1, Y1, IsFlat(X0, Y0, X1, Y1), Index);
}

std::optional<TScanEdge> ColumnCrossing(float X0, float Y0, float X1, float Y1, int Index) {
  return ScanEdge(Y0, X0, Y1, X1, IsFlat(X0, Y0, X1, Y1), Index);
}

// Closes the outline in place (Points[Count] := Points[0]) and removes repeated consecutive
// points exactly as passes that each delete the first point of the last repeated pair would,
// stopping once fewer than 4 points are left: those deletions run from right to left, so
// one sweep finds where the passes stop and one compaction applies them, leaving the same
// array (the emptied tail keeps copies of the closing point). Returns the remaining count,
// 0 when the fill draws nothing.
int CloseOutline(TPoint* Points, int Count) {
  if (Count < 1) return 0;
  Points[Count] = Points[0];
  const int Closed = Count + 1;
  int Remaining = Closed;
  int FirstDeleted = 0;
  for (int I = Closed - 2; I >= 0; --I) {
    if (!(Points[I] == Points[I + 1])) continue;
    if (--Remaining < 4) {
      FirstDeleted = I;
      break;
    }
  }
  int W = FirstDeleted;
  for (int R = FirstDeleted; R < Closed; ++R)
    if (R == Closed - 1 || !(Points[R] == Points[R + 1])) Points[W++] = Points[R];
  std::fill(Points + W, Points + Closed, Points[W - 1]);
  return Remaining < 4 ? 0 : Remaining;
}

struct TCrossing : TLineCrossing {
  int Index;
};

// The edge's crossing of the scan line Line: the mean of its crossings at Line, Line + 0.25,
// Line + 0.5 and Line + 0.75, summed in that order.
std::optional<TCrossing> EdgeCrossing(const TScanEdge& E, TScanAxis Axis, int Line) {
  float Sum = 0.0f;
  int Found = 0;
  for (const float Offset : {0.0f, 0.25f, 0.5f, 0.75f}) {
    float At;
    if (E.Crossing(static_cast<float>(Line) + Offset, At)) {
      Sum += At;
      ++Found;
    }
  }
  if (Found == 0) return std::nullopt;
  return TCrossing{{Sum / static_cast<float>(Found), E.Slope, E.Inset(Axis)}, E.Index};
}

// Canvas-sized blocks take the fast passes, whose line buffers span the block; the passes
// over a larger block (never a selection mask) draw their spans one by one.
bool FitsLineBuffers(const TBlock& Block) {
  return Block.Width() / TileSize < GridSize && Block.Height() / TileSize < GridSize;
}

}  // namespace

std::vector<TScanEdge> ScanEdges(const TPoint* Points, int Count, TScanAxis Axis,
                                 int FirstLine, int LastLine) {
  std::vector<TScanEdge> Edges;
  Edges.reserve(Count - 1);
  const auto LineOf = [&](float V) {
    return static_cast<int>(std::floor(std::clamp(V, static_cast<float>(FirstLine) - 2.0f,
                                                  static_cast<float>(LastLine) + 2.0f)));
  };
  for (int I = 0; I + 1 < Count; ++I) {
    float X0 = static_cast<float>(Points[I].X), Y0 = static_cast<float>(Points[I].Y);
    float X1 = static_cast<float>(Points[I + 1].X), Y1 = static_cast<float>(Points[I + 1].Y);
    float& B0 = Axis == TScanAxis::Rows ? Y0 : X0;
    float& B1 = Axis == TScanAxis::Rows ? Y1 : X1;
    if (B0 != B1) (B0 > B1 ? B0 : B1) -= 0.01f;
    std::optional<TScanEdge> E = Axis == TScanAxis::Rows ? RowCrossing(X0, Y0, X1, Y1, I)
                                                         : ColumnCrossing(X0, Y0, X1, Y1, I);
    if (!E) continue;
    E->FirstLine = LineOf(E->B0);
    E->LastLine = LineOf(E->B1);
    Edges.push_back(*E);
  }
  std::stable_sort(Edges.begin(), Edges.end(), [](const TScanEdge& L, const TScanEdge& R) {
    return L.FirstLine < R.FirstLine;
  });
  return Edges;
}

// The crossings of the edges that reach a line (an active list, so a long outline costs per
// line only the edges near it), ordered by position and, for equal positions, by edge (the
// order a stable sort of the edge-ordered list gives), then a span between each pair.
void ScanPolygonPlain(TBlock& Block, const std::vector<TScanEdge>& Edges, TScanAxis Axis,
                      int FirstLine, int LastLine) {
  const float Limit =
      static_cast<float>(Axis == TScanAxis::Rows ? Block.Width() : Block.Height());
  std::vector<const TScanEdge*> Active;
  std::vector<TCrossing> Crossings;
  Crossings.reserve(Edges.size());
  std::size_t Next = 0;
  for (int Line = FirstLine; Line <= LastLine; ++Line) {
    for (; Next < Edges.size() && Edges[Next].FirstLine <= Line; ++Next)
      Active.push_back(&Edges[Next]);
    std::erase_if(Active, [Line](const TScanEdge* E) { return E->LastLine < Line; });
    Crossings.clear();
    for (const TScanEdge* E : Active)
      if (const auto C = EdgeCrossing(*E, Axis, Line)) Crossings.push_back(*C);
    std::sort(Crossings.begin(), Crossings.end(), [](const TCrossing& L, const TCrossing& R) {
      return L.At < R.At || (L.At == R.At && L.Index < R.Index);
    });
    for (std::size_t K = 0; K + 1 < Crossings.size(); K += 2) {
      float A, B;
      if (!PairSpan(Crossings[K], Crossings[K + 1], Limit, A, B)) continue;
      if (Axis == TScanAxis::Rows)
        Block.DrawChannelRowSpan(Line, 255, A, B, 1.0f);
      else
        Block.DrawChannelColumnSpan(Line, 255, A, B, 1.0f);
    }
  }
}

void TBlock::FillPolygon(TPoint* Points, int Count) {
  Count = CloseOutline(Points, Count);
  if (Count == 0) return;
  int MinX = 10000, MinY = 10000, MaxX = 0, MaxY = 0;
  for (int I = 0; I < Count; ++I) {
    MinX = std::min(MinX, Points[I].X);
    MinY = std::min(MinY, Points[I].Y);
    MaxX = std::max(MaxX, Points[I].X);
    MaxY = std::max(MaxY, Points[I].Y);
  }
  const bool Fast = ActiveKernelPath() != TKernelPath::Reference && FitsLineBuffers(*this);
  const auto Scan = [&](TScanAxis Axis, int FirstLine, int LastLine) {
    if (FirstLine > LastLine) return;
    const std::vector<TScanEdge> Edges = ScanEdges(Points, Count, Axis, FirstLine, LastLine);
    (Fast ? ScanPolygonFast : ScanPolygonPlain)(*this, Edges, Axis, FirstLine, LastLine);
  };
  Scan(TScanAxis::Rows, std::max(MinY, 0), std::min(MaxY, Height()));
  Scan(TScanAxis::Columns, std::max(MinX, 0), std::min(MaxX, Width()));
}

void PolygonBounds(const TPoint* Points, int Count, int& X, int& Y, int& W, int& H) {
  if (Count < 1) {
    X = Y = W = H = 0;
    return;
  }
  i64 MinX = Points[0].X, MinY = Points[0].Y, MaxX = MinX, MaxY = MinY;
  for (int I = 1; I < Count; ++I) {
    MinX = std::min<i64>(MinX, Points[I].X);
    MinY = std::min<i64>(MinY, Points[I].Y);
    MaxX = std::max<i64>(MaxX, Points[I].X);
    MaxY = std::max<i64>(MaxY, Points[I].Y);
  }
  X = static_cast<int>(MinX - 2);
  Y = static_cast<int>(MinY - 2);
  W = static_cast<int>(MaxX - MinX + 4);
  H = static_cast<int>(MaxY - MinY + 4);
}
