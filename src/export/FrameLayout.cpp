/*
 * Fits canvases of varying size into one fixed frame and fills that frame's pixels. The
 * constructor settles the frame size and a single scale, Place turns a canvas size into a centred
 * rectangle from those two, and ComposeFrame copies the canvas rows into that rectangle with
 * background around them. The layout must therefore be built from the largest canvas before any
 * frame is composed.
 */
#include "FrameLayout.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CanvasImage.h"

namespace {

// Clearing the lowest bit turns 7 into 6; the floor of 2 keeps a side of 1 from becoming 0.
int EvenDown(int V) { return std::max(V & ~1, 2); }
int EvenUp(int V) { return V + (V & 1); }

// The placed length of a canvas edge: scaled, at least 1, at most the frame's.
int PlacedLength(int Length, double Scale, int Frame) {
  return std::clamp(static_cast<int>(std::lround(Length * Scale)), 1, Frame);
}

void FillPixels(std::uint8_t* Row, int Count, std::uint32_t Colour) {
  for (int X = 0; X < Count; ++X) std::memcpy(Row + 4 * X, &Colour, 4);
}

}  // namespace

TFrameLayout::TFrameLayout(QSize Largest, QSize Asked, TEvenSides Even) {
  if (!Asked.isValid()) {
    FFrame = Largest;
    if (Even == TEvenSides::Yes) FFrame = {EvenUp(Largest.width()), EvenUp(Largest.height())};
    return;
  }
  FFrame = FittedSize(Largest, Asked);
  if (Even == TEvenSides::Yes) FFrame = {EvenDown(FFrame.width()), EvenDown(FFrame.height())};
  // The smaller ratio makes both sides fit, even after the sides were made even separately. With a
  // largest canvas of 300x200 and a frame of 150x98 the ratios are 0.5 and 0.49; 0.49 places it at
  // 147x98, with 1 column of background on the left and 2 on the right.
  FScale = std::min(static_cast<double>(FFrame.width()) / Largest.width(),
                    static_cast<double>(FFrame.height()) / Largest.height());
}

QRect TFrameLayout::Place(QSize Canvas) const {
  const int W = PlacedLength(Canvas.width(), FScale, FFrame.width());
  const int H = PlacedLength(Canvas.height(), FScale, FFrame.height());
  return {(FFrame.width() - W) / 2, (FFrame.height() - H) / 2, W, H};
}

void ComposeFrame(const TTCDC& Canvas, const TFrameLayout& Layout, TFrame& Frame) {
  const QSize Size = Layout.FrameSize();
  const QSize CanvasSize(Canvas.Width(), Canvas.Height());
  const QRect Place = Layout.Place(CanvasSize);
  Frame.Size = Size;
  Frame.Pixels.resize(static_cast<std::size_t>(Size.width()) * Size.height() * 4);

  // The surface's rows lie bottom-up and back to back, so a picture over them stands upside
  // down; so does its scaled copy, whose rows are then taken last first.
  QImage Scaled;
  if (Place.size() != CanvasSize && !CanvasSize.isEmpty()) {
    // The last row has the lowest address, so the image starts there and wraps the canvas memory
    // without copying it.
    const auto* Bottom = reinterpret_cast<const uchar*>(Canvas.PixelRow(Canvas.Height() - 1));
    const QImage Flipped(Bottom, Canvas.Width(), Canvas.Height(), Canvas.Width() * 4,
                         QImage::Format_RGB32);
    Scaled = Flipped.scaled(Place.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  const auto SourceRow = [&](int Y) -> const void* {
    if (Scaled.isNull()) return Canvas.PixelRow(Y);
    return Scaled.constScanLine(Scaled.height() - 1 - Y);
  };

  const int RowBytes = Size.width() * 4;
  for (int Y = 0; Y < Size.height(); ++Y) {
    std::uint8_t* Row = Frame.Pixels.data() + static_cast<std::size_t>(Y) * RowBytes;
    // An empty canvas still gets a place of at least 1x1, so it needs its own test to keep its
    // rows from being read.
    if (Y < Place.top() || Y > Place.bottom() || CanvasSize.isEmpty()) {
      FillPixels(Row, Size.width(), ViewBackground);
      continue;
    }
    FillPixels(Row, Place.left(), ViewBackground);
    std::memcpy(Row + 4 * Place.left(), SourceRow(Y - Place.top()), 4 * Place.width());
    FillPixels(Row + 4 * (Place.right() + 1), Size.width() - Place.right() - 1, ViewBackground);
  }
}
