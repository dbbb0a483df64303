/*
 * Delivers finished frames either as raw bytes into ffmpeg's pipe or as numbered PNG files in a
 * new folder. A caller starts a sink once, then writes frames in order. The PNG folder's counter
 * of finished files also supplies the next file's number, so numbering continues without gaps from
 * one write to the next.
 */
#include "ExportSinks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

#include "CanvasImage.h"

bool TEncoderSink::Write(const TFrame& Frame, QString& Error) {
  // Raw video carries no timestamps, so a held picture is sent in full Repeat times.
  for (std::uint64_t I = 0; I < Frame.Repeat; ++I) {
    if (!FProcess.Write(Frame.Pixels.data(), static_cast<std::int64_t>(Frame.Pixels.size()), Error))
      return false;
  }
  return true;
}

TPngFolderSink::~TPngFolderSink() {
  // Only the folder opened here is closed; FStage is borrowed from the stage, which must outlive
  // the sink's use of it.
  if (FFolder >= 0) close(FFolder);
}

bool TPngFolderSink::Start(QString& Error) {
  // An existing folder makes mkdirat fail, so FFolder stays -1 and frames never mix with older
  // contents.
  if (mkdirat(FStage, FName.c_str(), 0777) == 0)
    FFolder = openat(FStage, FName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (FFolder >= 0) return true;
  Error = QString("cannot make the frame folder: %1").arg(std::strerror(errno));
  return false;
}

bool TPngFolderSink::Write(const TFrame& Frame, QString& Error) {
  // QImage wraps the pixels without copying, so Frame must outlive Picture.
  const QImage Picture(Frame.Pixels.data(), Frame.Size.width(), Frame.Size.height(),
                       Frame.Size.width() * 4, QImage::Format_RGB32);
  const QByteArray Png = PngBytes(Picture);
  // Fixed before FDone grows: with FDone 4 and Repeat 3, frame000005.png is written and 6 and 7
  // link to it.
  const std::string First = FrameName(FDone + 1);
  const auto Failed = [&](const std::string& Name, const QString& Why) {
    Error = QString("cannot write %1: %2").arg(QString::fromStdString(Name), Why);
    return false;
  };
  if (Png.isEmpty() && Frame.Repeat > 0) return Failed(First, "the PNG could not be encoded");
  for (std::uint64_t I = 0; I < Frame.Repeat; ++I) {
    const std::string Name = FrameName(FDone + 1);
    // The same picture again is the same file again: a link where the file system has them.
    const bool Linked = I > 0 && linkat(FFolder, First.c_str(), FFolder, Name.c_str(), 0) == 0;
    if (!Linked && !WriteFileAt(FFolder, Name, Png, Error)) return Failed(Name, Error);
    // Counted only once the file exists.
    ++FDone;
  }
  return true;
}

bool TPngFolderSink::IsFrameName(const std::string& Name) {
  // Six digits or more, because FrameName pads to six but lets frame 1000000 take seven.
  static const QRegularExpression Pattern("^frame[0-9]{6,}\\.png$");
  return Pattern.match(QString::fromStdString(Name)).hasMatch();
}

std::string TPngFolderSink::FrameName(std::int64_t Number) {
  return QString("frame%1.png").arg(Number, 6, 10, QChar('0')).toStdString();
}
