#include "FfmpegProcess.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace {

constexpr int PollMs = 200;
constexpr qsizetype ErrorTailBytes = 4000;
constexpr int PipeBytes = 1 << 20;

}  // namespace

TFfmpegProcess::TFfmpegProcess(QString Program, QStringList Arguments, std::function<void()> Tick)
    : FProgram(std::move(Program)), FArguments(std::move(Arguments)), FTick(std::move(Tick)) {}

TFfmpegProcess::~TFfmpegProcess() {
  if (FProcess.state() == QProcess::NotRunning) return;
  FProcess.kill();
  FProcess.waitForFinished();
}

bool TFfmpegProcess::Start(QString& Error) {
  // A pipe of 64 KB takes a frame in dozens of turns, each a wait of ffmpeg's reading thread
  // for ours; the largest pipe that the system grants without privileges (1 MB unless set
  // otherwise) takes it in a few. Resized from the child's end, which is the same pipe.
  FProcess.setChildProcessModifier([] { fcntl(STDIN_FILENO, F_SETPIPE_SZ, PipeBytes); });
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
