#include "ExportSinks.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cstdio>

TOutputStage::TOutputStage(const QString& Output)
    : FOutput(Output), FDir(QFileInfo(Output).absoluteDir().filePath(".tessera-export-XXXXXX")) {}

bool TOutputStage::Ready(QString& Error) const {
  if (FDir.isValid()) return true;
  Error = "cannot write beside it: " + FDir.errorString();
  return false;
}

bool TOutputStage::Commit(const QString& Name, QString& Error) {
  // rename() replaces a file, or an empty folder, in one step.
  if (std::rename(QFile::encodeName(Path(Name)).constData(),
                  QFile::encodeName(FOutput).constData()) == 0)
    return true;
  Error = QString("cannot put the result in place: %1").arg(qt_error_string(errno));
  return false;
}

bool TEncoderSink::Write(const TFrame& Frame, QString& Error) {
  for (std::uint64_t I = 0; I < Frame.Repeat; ++I) {
    if (!FProcess.Write(Frame.Pixels.data(), static_cast<std::int64_t>(Frame.Pixels.size()), Error))
      return false;
  }
  return true;
}

bool TPngFolderSink::Start(QString& Error) {
  if (QDir().mkpath(FFolder)) return true;
  Error = "cannot make the frame folder " + FFolder;
  return false;
}

QString TPngFolderSink::FileName(std::int64_t Number) const {
  return QDir(FFolder).filePath(QString("frame%1.png").arg(Number, 6, 10, QChar('0')));
}

bool TPngFolderSink::Write(const TFrame& Frame, QString& Error) {
  const QImage Picture(Frame.Pixels.data(), Frame.Size.width(), Frame.Size.height(),
                       Frame.Size.width() * 4, QImage::Format_RGB32);
  const QString First = FileName(FDone + 1);
  if (!Picture.save(First, "PNG")) {
    Error = "cannot write " + First;
    return false;
  }
  ++FDone;
  // The same picture again is the same file again.
  for (std::uint64_t I = 1; I < Frame.Repeat; ++I, ++FDone) {
    if (!QFile::copy(First, FileName(FDone + 1))) {
      Error = "cannot write " + FileName(FDone + 1);
      return false;
    }
  }
  return true;
}
