#include "Viewer.h"

#include <algorithm>

#include <QSignalBlocker>

namespace {

constexpr int StartBand = 32;

// The design's maximum includes the page; Qt's excludes it.
void SetBar(QScrollBar& Bar, const TScrollRange& Range) {
  const QSignalBlocker Quiet(&Bar);
  Bar.setPageStep(std::max(Range.LargeChange, 0));
  Bar.setRange(0, std::max(Range.Max - Range.PageSize, 0));
}

void SetPosition(QScrollBar& Bar, int Position) {
  const QSignalBlocker Quiet(&Bar);
  Bar.setValue(Position);
}

}  // namespace

void TForm1::UpdateScrollBars() {
  const int W = width();
  const int H = height();
  ScrollBar1.setGeometry(0, H - ScrollBarSize, W - ScrollBarSize, ScrollBarSize);
  ScrollBar2.setGeometry(W - ScrollBarSize, 0, ScrollBarSize, H - ScrollBarSize);
  const TViewRanges Ranges = Paper().ScrollRanges(FViewWindow);
  SetBar(ScrollBar1, Ranges.Horizontal);
  SetBar(ScrollBar2, Ranges.Vertical);
}

void TForm1::SetStartScrollPositions() {
  const TViewRanges Ranges = Paper().ScrollRanges(FViewWindow);
  SetPosition(ScrollBar1, Ranges.Horizontal.Max / 2 - Paper().Canvas().Width() / 2 - StartBand);
  SetPosition(ScrollBar2, Ranges.Vertical.Max / 2 - Paper().Canvas().Height() / 2 - StartBand);
}

void TForm1::RefreshView() {
  UpdateScrollBars();
  Paper().ShowView(FViewWindow, ScrollBar1.value(), ScrollBar2.value());
}

void TForm1::FitWindow() { Paper().Display().FitWindow(Paper().Canvas(), FViewWindow); }

void TForm1::RedrawCanvas() {
  Paper().RecompositeAll();
  Paper().Paint(&FViewWindow);
}

// The replay has composited the canvas after such a step already, and the view update
// paints it; compositing and painting it once more first would show the same picture.
void TForm1::RefreshAfterStep(TFit Fit) {
  if (Fit == TFit::Yes && IsNormalState()) FitWindow();
  RefreshView();
}

void TForm1::ZoomAt(TZooming Direction, TFit Fit, int X, int Y) {
  // At 800 % and 25 % the step does nothing and the view is only centred again.
  static_cast<void>(Direction == TZooming::In ? Paper().Display().ZoomIn()
                                               : Paper().Display().ZoomOut());
  if (Fit == TFit::Yes && IsNormalState()) FitWindow();
  // The ranges first, so the new positions are not clamped to the old zoom's.
  UpdateScrollBars();
  int PositionX = 0;
  int PositionY = 0;
  Paper().CentredPositions(FViewWindow, X, Y, PositionX, PositionY);
  SetPosition(ScrollBar1, PositionX);
  SetPosition(ScrollBar2, PositionY);
  RefreshView();
}

void TForm1::ZoomInAt(TFit Fit, int X, int Y) { ZoomAt(TZooming::In, Fit, X, Y); }

void TForm1::ZoomOutAt(TFit Fit, int X, int Y) { ZoomAt(TZooming::Out, Fit, X, Y); }

void TForm1::ZoomAboutViewCentre(TZooming Direction, TFit Fit) {
  int CX = 0;
  int CY = 0;
  Paper().Display().ViewCenter(width(), height(), CX, CY);
  ZoomAt(Direction, Fit, CX, CY);
}
