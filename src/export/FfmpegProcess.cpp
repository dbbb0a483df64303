#include "FfmpegProcess.h"

#include <utility>

namespace {

constexpr int PollMs = 200;
constexpr qsizetype ErrorTailBytes = 4000;

}  // namespace

TFfmpegProcess::TFfmpegProcess(QString Program, QStringList Arguments, std::function<void()> Tick)
    : FProgram(std::move(Program)), FArguments(std::move(Arguments)), FTick(std::move(Tick)) {}

TFfmpegProcess::~TFfmpegProcess() {
  if (FProcess.state() == QProcess::NotRunning) return;
  FProcess.kill();
  FProcess.waitForFinished();
}

bool TFfmpegProcess::Start(QString& Error) {
  FProcess.start(FProgram, FArguments);
  if (FProcess.waitForStarted()) return true;
  Error = QString("cannot run ffmpeg '%1': %2 (install ffmpeg, or name it with --ffmpeg)")
              .arg(FProgram, FProcess.errorString());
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
  if (FProcess.exitStatus() == QProcess::NormalExit && FProcess.exitCode() == 0) return true;
  Error = Failure("failed");
  return false;
}

void TFfmpegProcess::ReadOutput() {
  while (FProcess.canReadLine()) {
    const QByteArray Line = FProcess.readLine().trimmed();
    if (Line.startsWith("frame=")) FFramesDone = Line.mid(6).toLongLong();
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
