#include "CanvasImage.h"

#include <QBuffer>

#include "PathBytes.h"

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

QByteArray PngBytes(const QImage& Picture) {
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  if (!Picture.save(&Buffer, "PNG")) return {};
  return Bytes;
}

TWriteResult SavePng(const QImage& Picture, const QString& Path, QString& Error) {
  const QByteArray Bytes = PngBytes(Picture);
  if (Bytes.isEmpty()) {
    Error = "the PNG could not be encoded";
    return TWriteResult::Failed;
  }
  return WriteOutputFile(PathBytes(Path), Bytes, Error);
}
