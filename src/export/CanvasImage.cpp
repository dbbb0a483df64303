/*
 * Copies a surface into a Qt image, scales images and encodes them as picture files. PictureKinds
 * ties file extensions to Qt's format names and qualities: PictureFormat finds a row by extension,
 * and SavePicture finds one again by format to learn the quality. The picture is encoded in memory
 * first, so a failed encoding is told before anything is written to the output.
 */
#include "CanvasImage.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

#include "PathBytes.h"

QImage CanvasImage(const TTC& Surface) {
  QImage Picture(Surface.Width(), Surface.Height(), QImage::Format_RGB888);
  for (int Y = 0; Y < Surface.Height(); ++Y) {
    const std::uint32_t* Source = Surface.PixelRow(Y);  // rows are stored bottom-up
    // Asked for on each row because QImage pads its lines to multiples of 4 bytes: 5 pixels take
    // 15 bytes but fill 16.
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
  // Scaling a 1000 x 2 picture into 100 x 100 rounds down to 100 x 0, which becomes 100 x 1. A
  // picture smaller than the box is enlarged.
  return Picture.scaled(Box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage Thumbnail(const QImage& Picture, QSize Box) {
  return Picture.scaled(FittedSize(Picture.size(), Box), Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
}

namespace {

struct TPictureKind {
  const char* Extension;
  const char* Format;  // Qt's name
  int Quality;         // -1: the format's own
};

// Lossy kinds at a quality that shows no blocks on flat paint.
constexpr TPictureKind PictureKinds[] = {
    {"png", "png", -1}, {"jpg", "jpeg", 90}, {"jpeg", "jpeg", 90},
    {"webp", "webp", 90}, {"bmp", "bmp", -1},
};

// Qt's image formats can come from plugins, so the answer depends on the system the program runs
// on.
bool Writable(const TPictureKind& Kind) {
  return QImageWriter::supportedImageFormats().contains(Kind.Format);
}

const TPictureKind* PictureKindOf(const QString& Name) {
  const QString Suffix = QFileInfo(Name).suffix().toLower();
  const QString Extension = Suffix.isEmpty() ? QString("png") : Suffix;
  for (const TPictureKind& Kind : PictureKinds)
    if (Extension == Kind.Extension && Writable(Kind)) return &Kind;
  return nullptr;
}

// Takes the first row with the format, so the two "jpeg" rows need the same quality. A format that
// matches no row falls back to PNG.
const TPictureKind& PictureKindNamed(const QByteArray& Format) {
  for (const TPictureKind& Kind : PictureKinds)
    if (Format == Kind.Format) return Kind;
  return PictureKinds[0];
}

QByteArray PictureBytes(const QImage& Picture, const TPictureKind& Kind) {
  QByteArray Bytes;
  QBuffer Buffer(&Bytes);
  Buffer.open(QIODevice::WriteOnly);
  // A failure drops any bytes already written, so an empty result is the sign of it.
  if (!Picture.save(&Buffer, Kind.Format, Kind.Quality)) return {};
  return Bytes;
}

}  // namespace

// Relies on PNG being the first row of the table, as PictureKindNamed does.
QByteArray PngBytes(const QImage& Picture) { return PictureBytes(Picture, PictureKinds[0]); }

QByteArray PictureFormat(const QString& Name) {
  const TPictureKind* Kind = PictureKindOf(Name);
  return Kind ? QByteArray(Kind->Format) : QByteArray();
}

QString PictureExtensions() {
  QStringList Extensions;
  for (const TPictureKind& Kind : PictureKinds)
    if (Writable(Kind)) Extensions << QString(".") + Kind.Extension;
  return Extensions.join(", ");
}

TWriteResult SavePicture(const QImage& Picture, const QString& Path, const QByteArray& Format,
                         QString& Error) {
  const QByteArray Bytes = PictureBytes(Picture, PictureKindNamed(Format));
  if (Bytes.isEmpty()) {
    Error = "the picture could not be encoded";
    return TWriteResult::Failed;
  }
  return WriteOutputFile(Path == "-" ? std::string("/dev/stdout") : PathBytes(Path), Bytes,
                         Error);
}
