#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include <QImage>
#include <QString>

#include "document/PaintWindow.h"

class QWidget;

// The main window's client area as the document paints it: a backing image of the client's
// size that the painting calls draw into and that the window's paint event only shows. Each
// call schedules a repaint of just the rectangle it changed. Pixels reach the image with
// their top byte set, since an RGB32 image carries that byte into whatever it is drawn on.
class TViewWindow final : public IPaintWindow {
public:
  TViewWindow(QWidget& Client, std::function<void(const QString&)> ShowError);

  void ClientSize(int& Width, int& Height) const override;
  // At most what the window's screen holds; a window that changes its size moves onto the
  // screen, one that keeps it stays where the user put it.
  void SetClientSize(int Width, int Height) override;
  // Places the window once more when it was sized before the window system framed it, now
  // that the frame is known. The client calls it whenever it is painted: by then the window
  // system has shown it, and framed it if it frames windows at all.
  void SettleOnScreen();
  // The primary screen's available width.
  int FullScreenWidth() const override;

  void CopyRect(const TTC& Surface, int SX, int SY, int W, int H, int DX, int DY) override;
  void StretchRect(const TTC& Surface, int SX, int SY, int SW, int SH, int OX, int OY,
                   TZoomRatio Ratio) override;
  void FillRect(int X, int Y, int W, int H, std::uint32_t Colour) override;
  void ShowError(std::string_view Text) override;

  // The backing image, at the client's size.
  const QImage& Image();

private:
  // Brings the backing image to the client's size; a new one starts grey.
  void Track();
  std::uint32_t* Line(int Y) { return reinterpret_cast<std::uint32_t*>(FImage.scanLine(Y)); }

  QWidget& FClient;
  std::function<void(const QString&)> FShowError;
  QImage FImage;
  bool FPlacedUnframed = false;
};
