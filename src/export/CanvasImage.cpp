#include "CanvasImage.h"

#include <QSaveFile>

QImage CanvasImage(const TTC& Surface) {
  QImage Picture(Surface.Width(), Surface.Height(), QImage::Format_RGB888);
  for (int Y = 0; Y < Surface.Height(); ++Y) {
    const std::uint32_t* Source = Surface.PixelRow(Y);  // rows are stored bottom-up
    uchar* Target = Picture.scanLine(Y);
    for (int X = 0; X < Surface.Width(); ++X) {
      const std::uint32_t C = Source[X];
      Target[3 * X] = static_cast<uchar>(C >> 16);
      Target[3 * X + 1] = static_cast<uchar>(C >> 8);
      Target[3 * X + 2] = static_cast<uchar>(C);
    }
  }
  return Picture;
}

QSize FittedSize(QSize Picture, QSize Box) {
  return Picture.scaled(Box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage Thumbnail(const QImage& Picture, QSize Box) {
  return Picture.scaled(FittedSize(Picture.size(), Box), Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
}

bool SavePng(const QImage& Picture, const QString& Path, QString& Error) {
  QSaveFile File(Path);
  if (!File.open(QIODevice::WriteOnly)) {
    Error = File.errorString();
    return false;
  }
  if (!Picture.save(&File, "PNG")) {
    File.cancelWriting();
    Error = "the PNG could not be encoded";
    return false;
  }
  if (!File.commit()) {
    Error = File.errorString();
    return false;
  }
  return true;
}
