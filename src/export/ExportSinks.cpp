#include "ExportSinks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>

#include <cerrno>
#include <cstring>

#include "CanvasImage.h"

bool TEncoderSink::Write(const TFrame& Frame, QString& Error) {
  for (std::uint64_t I = 0; I < Frame.Repeat; ++I) {
    if (!FProcess.Write(Frame.Pixels.data(), static_cast<std::int64_t>(Frame.Pixels.size()), Error))
      return false;
  }
  return true;
}

TPngFolderSink::~TPngFolderSink() {
  if (FFolder >= 0) close(FFolder);
}

bool TPngFolderSink::Start(QString& Error) {
  if (mkdirat(FStage, FName.c_str(), 0777) == 0)
    FFolder = openat(FStage, FName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (FFolder >= 0) return true;
  Error = QString("cannot make the frame folder: %1").arg(std::strerror(errno));
  return false;
}

bool TPngFolderSink::Write(const TFrame& Frame, QString& Error) {
  const QImage Picture(Frame.Pixels.data(), Frame.Size.width(), Frame.Size.height(),
                       Frame.Size.width() * 4, QImage::Format_RGB32);
  const QByteArray Png = PngBytes(Picture);
  // The same picture again is the same file again.
  for (std::uint64_t I = 0; I < Frame.Repeat; ++I) {
    const QString Name = QString("frame%1.png").arg(FDone + 1, 6, 10, QChar('0'));
    if (Png.isEmpty() || !WriteFileAt(FFolder, Name.toStdString(), Png, Error)) {
      Error = "cannot write " + Name + ": " + (Png.isEmpty() ? "the PNG could not be encoded" : Error);
      return false;
    }
    ++FDone;
  }
  return true;
}
