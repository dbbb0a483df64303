#include "ViewWindow.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <QRect>
#include <QWidget>

namespace {

constexpr std::uint32_t Opaque = 0xFF000000u;
constexpr std::uint32_t NewAreaColour = 0x808080u;

// For each of Count window positions from First (relative to the stretch's start), the
// surface position it shows; -1 outside the surface.
std::vector<int> StretchMap(int SX, int SW, int DW, int First, int Count, int SurfaceSize) {
  // The exact factor K / D behind the sizes: a whole multiple, or 3 / 2.
  std::int64_t K = DW;
  std::int64_t D = SW;
  if (DW % SW == 0) {
    K = DW / SW;
    D = 1;
  } else if (DW == 3 * SW / 2) {
    K = 3;
    D = 2;
  }
  const std::int64_t Origin = K * SX / D;
  std::vector<int> Map(Count);
  for (int I = 0; I < Count; ++I) {
    // The largest x with (K x) div D <= G.
    const std::int64_t G = Origin + First + I;
    const std::int64_t X = std::clamp<std::int64_t>((D * (G + 1) - 1) / K, SX, SX + SW - 1);
    Map[I] = X >= 0 && X < SurfaceSize ? static_cast<int>(X) : -1;
  }
  return Map;
}

}  // namespace

TViewWindow::TViewWindow(QWidget& Client, std::function<void(const QString&)> ShowError)
    : FClient(Client), FShowError(std::move(ShowError)) {}

void TViewWindow::ClientSize(int& Width, int& Height) const {
  Width = FClient.width();
  Height = FClient.height();
}

void TViewWindow::SetClientSize(int Width, int Height) { FClient.resize(Width, Height); }

const QImage& TViewWindow::Image() {
  Track();
  return FImage;
}

void TViewWindow::Track() {
  if (FImage.size() == FClient.size()) return;
  FImage = QImage(FClient.size(), QImage::Format_RGB32);
  FImage.fill(Opaque | NewAreaColour);
}

void TViewWindow::CopyRect(const TTC& Surface, int SX, int SY, int W, int H, int DX, int DY) {
  Track();
  // The part of the source inside the surface, moved to the window and clipped there.
  const QRect Source = QRect(SX, SY, W, H).intersected(QRect(0, 0, Surface.Width(), Surface.Height()));
  const QRect Target = Source.translated(DX - SX, DY - SY).intersected(FImage.rect());
  if (Target.isEmpty()) return;
  const int FromX = Target.x() - DX + SX;
  for (int Y = 0; Y < Target.height(); ++Y) {
    const std::uint32_t* From = Surface.PixelRow(Target.y() - DY + SY + Y) + FromX;
    std::transform(From, From + Target.width(), Line(Target.y() + Y) + Target.x(),
                   [](std::uint32_t C) { return C | Opaque; });
  }
  FClient.update(Target);
}

void TViewWindow::StretchRect(const TTC& Surface, int SX, int SY, int SW, int SH, int DX, int DY,
                              int DW, int DH) {
  Track();
  if (SW <= 0 || SH <= 0) return;
  const QRect Target = QRect(DX, DY, DW, DH).intersected(FImage.rect());
  if (Target.isEmpty()) return;
  const std::vector<int> Columns =
      StretchMap(SX, SW, DW, Target.x() - DX, Target.width(), Surface.Width());
  const std::vector<int> Rows =
      StretchMap(SY, SH, DH, Target.y() - DY, Target.height(), Surface.Height());
  for (int Y = 0; Y < Target.height(); ++Y) {
    std::uint32_t* To = Line(Target.y() + Y) + Target.x();
    if (Rows[Y] < 0) continue;
    const std::uint32_t* From = Surface.PixelRow(Rows[Y]);
    for (int X = 0; X < Target.width(); ++X)
      if (Columns[X] >= 0) To[X] = From[Columns[X]] | Opaque;
  }
  FClient.update(Target);
}

void TViewWindow::FillRect(int X, int Y, int W, int H, std::uint32_t Colour) {
  Track();
  const QRect Area = QRect(X, Y, W, H).intersected(FImage.rect());
  if (Area.isEmpty()) return;
  const std::uint32_t Pixel = Opaque | Colour;
  for (int Row = Area.top(); Row <= Area.bottom(); ++Row)
    std::fill(Line(Row) + Area.left(), Line(Row) + Area.left() + Area.width(), Pixel);
  FClient.update(Area);
}

void TViewWindow::ShowError(std::string_view Text) {
  FShowError(QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())));
}
