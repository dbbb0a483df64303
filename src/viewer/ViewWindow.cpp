/*
 * Draws document pixels into an image in memory and asks the widget to repaint just what changed.
 * CopyRect, StretchRect and FillRect share one path: bring the image to the client's size, clip
 * the rectangle, write opaque pixels, then update the clipped area. Clipping comes before a row
 * pointer is taken, so rectangles that reach outside are cut or ignored. SetClientSize may run
 * before the window has its frame; SettleOnScreen then corrects the place once.
 */
#include "ViewWindow.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "WindowPlacement.h"
#include "document/Display.h"

namespace {

// The surface coordinate shown at each of Count window positions from First, on the grid
// of Ratio laid from Origin.
std::vector<int> GridSources(TZoomRatio Ratio, int Origin, int First, int Count) {
  // Looked up once per column and once per row, so StretchRect need not convert coordinates for
  // each pixel.
  std::vector<int> Map(Count);
  for (int I = 0; I < Count; ++I) Map[I] = Ratio.Source(First + I - Origin);
  return Map;
}

}  // namespace

TViewWindow::TViewWindow(QWidget& Client, std::function<void(const QString&)> ShowError)
    : FClient(Client), FShowError(std::move(ShowError)) {}

void TViewWindow::ClientSize(int& Width, int& Height) const {
  Width = FClient.width();
  Height = FClient.height();
}

void TViewWindow::SetClientSize(int Width, int Height) {
  const QRect Placed = ClientOnScreen(FClient, QSize(Width, Height));
  if (Placed.size() == FClient.size()) return;
  FClient.setGeometry(Placed);
  FPlacedUnframed = !IsFramed(FClient);
}

void TViewWindow::SettleOnScreen() {
  if (!FPlacedUnframed || !IsFramed(FClient)) return;
  // Cleared before the timer is set, so further paints in the meantime don't queue a second move.
  FPlacedUnframed = false;
  // Moved after the paint that asked, not in the middle of it.
  QTimer::singleShot(0, &FClient, [this] {
    const QRect Placed = ClientOnScreen(FClient, FClient.size());
    if (Placed != FClient.geometry()) FClient.setGeometry(Placed);
  });
}

int TViewWindow::FullScreenWidth() const {
  const QScreen* Screen = QGuiApplication::primaryScreen();
  return Screen ? Screen->availableGeometry().width() : 0;
}

const QImage& TViewWindow::Image() {
  Track();
  return FImage;
}

void TViewWindow::Track() {
  // A change of size discards the old pixels, so the document has to be painted again afterwards.
  if (FImage.size() == FClient.size()) return;
  FImage = QImage(FClient.size(), QImage::Format_RGB32);
  FImage.fill(Opaque(MarginColour));
}

void TViewWindow::CopyRect(const TTC& Surface, int SX, int SY, int W, int H, int DX, int DY) {
  Track();
  // The part of the source inside the surface, moved to the window and clipped there.
  const QRect Source = QRect(SX, SY, W, H).intersected(QRect(0, 0, Surface.Width(), Surface.Height()));
  const QRect Target = Source.translated(DX - SX, DY - SY).intersected(FImage.rect());
  if (Target.isEmpty()) return;
  // Undoes the shift for the clipped left edge. With SX 10, DX -5 and W 20, on a surface and
  // window wide enough, the target starts at 0 and reading starts at 0 + 5 + 10 = 15, past the
  // five columns left of the window.
  const int FromX = Target.x() - DX + SX;
  for (int Y = 0; Y < Target.height(); ++Y) {
    const std::uint32_t* From = Surface.PixelRow(Target.y() - DY + SY + Y) + FromX;
    std::transform(From, From + Target.width(), Line(Target.y() + Y) + Target.x(),
                   [](std::uint32_t C) { return Opaque(C); });
  }
  FClient.update(Target);
}

void TViewWindow::StretchRect(const TTC& Surface, int SX, int SY, int SW, int SH, int OX, int OY,
                              TZoomRatio Ratio) {
  Track();
  const QRect Source = QRect(SX, SY, SW, SH).intersected(QRect(0, 0, Surface.Width(), Surface.Height()));
  if (Source.isEmpty()) return;
  // The grid cells of the source's pixels, clipped to the window.
  const QRect Cells(QPoint(OX + Ratio.Start(Source.left()), OY + Ratio.Start(Source.top())),
                    QPoint(OX + Ratio.Start(Source.right() + 1) - 1,
                           OY + Ratio.Start(Source.bottom() + 1) - 1));
  // QRect corners are inclusive, so Cells ends one short of where the next source pixel starts;
  // rectangles side by side on the same grid meet without gap or overlap.
  const QRect Target = Cells.intersected(FImage.rect());
  if (Target.isEmpty()) return;
  // Counted from OX and OY, not from the clipped corner, so a partial repaint picks the same
  // source pixels as a full one.
  const std::vector<int> Columns = GridSources(Ratio, OX, Target.x(), Target.width());
  const std::vector<int> Rows = GridSources(Ratio, OY, Target.y(), Target.height());
  for (int Y = 0; Y < Target.height(); ++Y) {
    const std::uint32_t* From = Surface.PixelRow(Rows[Y]);
    std::uint32_t* To = Line(Target.y() + Y) + Target.x();
    for (int X = 0; X < Target.width(); ++X) To[X] = Opaque(From[Columns[X]]);
  }
  FClient.update(Target);
}

void TViewWindow::FillRect(int X, int Y, int W, int H, std::uint32_t Colour) {
  Track();
  const QRect Area = QRect(X, Y, W, H).intersected(FImage.rect());
  if (Area.isEmpty()) return;
  const std::uint32_t Pixel = Opaque(Colour);
  for (int Row = Area.top(); Row <= Area.bottom(); ++Row)
    std::fill(Line(Row) + Area.left(), Line(Row) + Area.left() + Area.width(), Pixel);
  FClient.update(Area);
}

// The length is passed along because a string_view need not end in a zero byte.
void TViewWindow::ShowError(std::string_view Text) {
  FShowError(QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())));
}
