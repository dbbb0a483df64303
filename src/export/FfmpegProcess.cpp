#include "FfmpegProcess.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

#include <utility>

namespace {

constexpr int PollMs = 200;
constexpr qsizetype ErrorTailBytes = 4000;

// ffmpeg starts in another folder: a program named by a relative path is found from ours.
QString ProgramPath(const QString& Program) {
  if (!Program.contains('/') || Program.startsWith('/')) return Program;
  return QDir::current().absoluteFilePath(Program);
}

}  // namespace

TFfmpegProcess::TFfmpegProcess(const TFfmpegSetup& Setup, QStringList Arguments,
                               std::function<void()> Tick)
    : FSetup(Setup), FArguments(std::move(Arguments)), FTick(std::move(Tick)) {}

TFfmpegProcess::~TFfmpegProcess() {
  if (FProcess.state() == QProcess::NotRunning) return;
  FProcess.kill();
  FProcess.waitForFinished();
}

bool TFfmpegProcess::Start(QString& Error) {
  const int Folder = FSetup.Folder;
  FProcess.setChildProcessModifier([Folder] {
    if (Folder >= 0 && fchdir(Folder) != 0) _exit(127);
  });
  FProcess.start(ProgramPath(FSetup.Program), FArguments);
  if (FProcess.waitForStarted()) return true;
  Error = QString("cannot run ffmpeg '%1': %2 (install ffmpeg, or name it with --ffmpeg)")
              .arg(FSetup.Program, FProcess.errorString());
  return false;
}

bool TFfmpegProcess::Write(const void* Data, std::int64_t Size, QString& Error) {
  bool Running = FProcess.state() == QProcess::Running &&
                 FProcess.write(static_cast<const char*>(Data), Size) == Size;
  while (Running && FProcess.bytesToWrite() > 0) {
    Running = FProcess.waitForBytesWritten(PollMs) || FProcess.state() == QProcess::Running;
    ReadOutput();
    if (FTick) FTick();
  }
  if (Running) return true;
  FProcess.waitForFinished();
  ReadOutput();
  Error = Failure("stopped before it had all frames");
  return false;
}

bool TFfmpegProcess::Finish(QString& Error) {
  FProcess.closeWriteChannel();
  while (!FProcess.waitForFinished(PollMs)) {
    ReadOutput();
    if (FTick) FTick();
    if (FProcess.state() == QProcess::NotRunning) break;
  }
  ReadOutput();
  if (FProcess.exitStatus() != QProcess::NormalExit || FProcess.exitCode() != 0) {
    Error = Failure("failed");
  } else if (!FErrorTail.trimmed().isEmpty()) {
    Error = Failure("reported errors");
  } else if (!FEnded) {
    Error = Failure("ended without its final report");
  } else {
    return true;
  }
  return false;
}

bool TFfmpegProcess::HoldsAllBytes(const std::string& Name, QString& Error) const {
  struct stat Info {};
  if (fstatat(FSetup.Folder, Name.c_str(), &Info, 0) != 0) {
    Error = "ffmpeg reported success but made no file";
    return false;
  }
  if (Info.st_size == FBytesWritten) return true;
  Error = QString("the file holds %1 bytes, but ffmpeg reports writing %2")
              .arg(static_cast<qint64>(Info.st_size))
              .arg(FBytesWritten);
  return false;
}

void TFfmpegProcess::ReadOutput() {
  while (FProcess.canReadLine()) {
    const QByteArray Line = FProcess.readLine().trimmed();
    if (Line.startsWith("frame=")) FFramesDone = Line.mid(6).toLongLong();
    if (Line.startsWith("total_size=")) {
      bool Known = false;
      FBytesWritten = Line.mid(11).toLongLong(&Known);
      if (!Known) FBytesWritten = -1;
    }
    if (Line == "progress=end") FEnded = true;
  }
  FErrorTail += FProcess.readAllStandardError();
  if (FErrorTail.size() > ErrorTailBytes) FErrorTail = FErrorTail.right(ErrorTailBytes);
}

QString TFfmpegProcess::Failure(const QString& What) {
  const QString Said = QString::fromUtf8(FErrorTail).trimmed();
  QString Status = FProcess.exitStatus() == QProcess::NormalExit
                       ? QString("exit status %1").arg(FProcess.exitCode())
                       : QString("it crashed");
  return QString("ffmpeg %1 (%2)%3").arg(What, Status, Said.isEmpty() ? "" : ": " + Said);
}
