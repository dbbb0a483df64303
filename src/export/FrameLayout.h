#pragma once

#include <QRect>
#include <QSize>

#include <cstdint>
#include <vector>

#include "raster/TrueCnvs.h"

// Whether the frames must have even sides (yuv420p halves both).
enum class TEvenSides : bool { No, Yes };

// One frame size for a whole clip whose canvas may change size: the largest canvas fits it,
// at its own size or, when a size is asked for, scaled to fit that size with its aspect
// kept. Every canvas is scaled by the same factor and centred; the rest of the frame is the
// view background.
class TFrameLayout {
public:
  // Largest: the largest canvas width and height of the clip. Asked: invalid for none.
  TFrameLayout(QSize Largest, QSize Asked, TEvenSides Even);

  QSize FrameSize() const { return FFrame; }
  double Scale() const { return FScale; }
  // Where a canvas of this size goes in the frame.
  QRect Place(QSize Canvas) const;

private:
  QSize FFrame;
  double FScale = 1.0;
};

// A frame as the encoder takes it: rows top to bottom, each pixel the four bytes B, G, R and
// an unused one, which is our pixel layout.
struct TFrame {
  std::vector<std::uint8_t> Pixels;
  QSize Size;
  std::uint64_t Repeat = 1;  // shown this many times in a row
  float Progress = 0;        // of the stream when it was taken
};

// The frame showing Canvas as Layout places it; a canvas of another size than its place is
// scaled smoothly. Frame keeps its storage from one call to the next.
void ComposeFrame(const TTCDC& Canvas, const TFrameLayout& Layout, TFrame& Frame);
