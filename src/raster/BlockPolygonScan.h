#pragma once

// The two scan passes of TBlock::FillPolygon, shared by its plain form (BlockPolygon.cpp) and
// its fast form (BlockPolygonFast.cpp).

#include <algorithm>
#include <vector>

#include "Block.h"

enum class TScanAxis { Rows, Columns };

// An edge of the outline ready for its crossings with the scan lines of one pass: its ends
// ordered along the scan axis B (the lines run along A), with what the crossing formula takes
// from them evaluated once. The line B = S is crossed when B0 <= S <= B1, at
// A0 + ((S - B0) * (A1 - A0)) / (B1 - B0), in float as written.
struct TScanEdge {
  float A0, B0, B1;
  float DA, DB;  // A1 - A0 and B1 - B0
  float Slope;   // |DA / DB|
  bool Flat;     // the edge spans at least as many columns as rows, in either pass
  int Index;
  int FirstLine = 0;  // floor(B0) .. floor(B1), held to the pass: the lines it may cross (line
  int LastLine = 0;   // L is sampled from L to L + 0.75)

  bool Crossing(float S, float& At) const {
    if (!(B0 <= S && S <= B1)) return false;
    At = A0 + ((S - B0) * DA) / DB;
    return true;
  }

  // Whether the span end at this edge's crossing moves inward by half the slope: an edge is
  // softened in the pass whose lines it crosses steeply, and inset in the other one.
  bool Inset(TScanAxis Axis) const { return Axis == TScanAxis::Rows ? Flat : !Flat; }
};

// A crossing of a scan line: where, and how the span end there moves.
struct TLineCrossing {
  float At;
  float Slope;
  bool Inset;  // the span end moves inward by half the slope
};

// The span between the two crossings of a pair on a line of Limit pixels: cut to 0..Limit,
// then each end moved inward where its edge is inset. False when nothing is left.
inline bool PairSpan(const TLineCrossing& First, const TLineCrossing& Second, float Limit,
                     float& A, float& B) {
  A = std::min(First.At, Second.At);
  B = std::max(First.At, Second.At);
  if (A < 0.0f) A = 0.0f;
  if (B > Limit) B = Limit;
  if (First.Inset) A = A + First.Slope / 2.0f;
  if (Second.Inset) B = B - Second.Slope / 2.0f;
  return B > A;
}

// The edges of the closed outline Points[0..Count - 1] that can cross lines
// FirstLine..LastLine, the larger of each edge's two scan-axis coordinates first reduced by
// 0.01, ordered by the first line they may cross and then by edge.
std::vector<TScanEdge> ScanEdges(const TPoint* Points, int Count, TScanAxis Axis,
                                 int FirstLine, int LastLine);

// One pass over lines FirstLine..LastLine: per line the crossings of Edges ordered by position
// and, for equal positions, by edge, then a coverage span between each pair. The plain form
// draws every span with DrawChannelRowSpan or DrawChannelColumnSpan; the fast form gives the
// same pixels and creates the same tiles.
void ScanPolygonPlain(TBlock& Block, const std::vector<TScanEdge>& Edges, TScanAxis Axis,
                      int FirstLine, int LastLine);
void ScanPolygonFast(TBlock& Block, const std::vector<TScanEdge>& Edges, TScanAxis Axis,
                     int FirstLine, int LastLine);
