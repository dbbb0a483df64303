#include "FfmpegProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

constexpr int PollMs = 200;
constexpr qsizetype ErrorTailBytes = 4000;
constexpr int PipeBytes = 1 << 20;

// ffmpeg starts in another folder: a program named by a relative path is found from ours.
QString ProgramPath(const QString& Program) {
  if (!Program.contains('/') || Program.startsWith('/')) return Program;
  return QDir::current().absoluteFilePath(Program);
}

// The processor time a process has used, in clock ticks; -1 when it cannot be read.
long long ProcessorTicks(qint64 Process) {
  QFile Stat(QString("/proc/%1/stat").arg(Process));
  if (!Stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray Line = Stat.readAll();
  // After the name in parentheses: the state, then ten fields, then user and system time.
  const QList<QByteArray> Fields = Line.mid(Line.lastIndexOf(')') + 2).split(' ');
  if (Fields.size() < 13) return -1;
  return Fields[11].toLongLong() + Fields[12].toLongLong();
}

// Runs in the child between fork and exec; only async-signal-safe calls.
void PrepareChild(pid_t Parent, int Folder, int Input) {
  // Dies with the thread that started it; a parent gone before this line is seen here.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != Parent) _exit(127);
  // ffmpeg gets the signals our threads leave to the watchdog, and SIGPIPE's default.
  sigset_t None;
  sigemptyset(&None);
  sigprocmask(SIG_SETMASK, &None, nullptr);
  signal(SIGPIPE, SIG_DFL);
  if (Folder >= 0 && fchdir(Folder) != 0) _exit(127);
  // Our pipe in place of the one QProcess made (after its own redirections).
  if (dup2(Input, STDIN_FILENO) < 0) _exit(127);
}

}  // namespace

TFfmpegProcess::TFfmpegProcess(const TFfmpegSetup& Setup, QStringList Arguments,
                               std::function<void()> Tick)
    : FSetup(Setup), FArguments(std::move(Arguments)), FTick(std::move(Tick)) {}

TFfmpegProcess::~TFfmpegProcess() {
  if (FProcess.state() != QProcess::NotRunning) Stop();
  CloseInput();
}

bool TFfmpegProcess::Start(QString& Error) {
  // Frames go into a pipe of our own, straight from their storage: QProcess would copy each
  // into a buffer of its own first, a fresh one for a large frame, and hand it over in small
  // pieces. Ours is as large as the system grants without privileges (1 MB unless set
  // otherwise), where a pipe of 64 KB would take a frame in dozens of turns. Our end does
  // not block, so a stalled ffmpeg is seen; a write to an ffmpeg gone fails with EPIPE
  // (SIGPIPE is ignored, as QProcess itself would).
  int Pipe[2] = {-1, -1};
  if (pipe2(Pipe, O_CLOEXEC) != 0) {
    Error = QString("cannot make a pipe to ffmpeg: %1").arg(std::strerror(errno));
    return false;
  }
  FInput = Pipe[1];
  fcntl(FInput, F_SETPIPE_SZ, PipeBytes);
  fcntl(FInput, F_SETFL, O_NONBLOCK);
  signal(SIGPIPE, SIG_IGN);
  const pid_t Parent = getpid();
  const int Folder = FSetup.Folder;
  const int Input = Pipe[0];
  FProcess.setStandardInputFile(QProcess::nullDevice());
  FProcess.setChildProcessModifier(
      [Parent, Folder, Input] { PrepareChild(Parent, Folder, Input); });
  FProcess.start(ProgramPath(FSetup.Program), FArguments);
  close(Input);
  if (FProcess.waitForStarted()) {
    FWatched = std::make_unique<TWatchedChild>(static_cast<pid_t>(FProcess.processId()));
    FLastSign.start();
    return true;
  }
  CloseInput();
  Error = QString("cannot run ffmpeg '%1': %2 (install ffmpeg, or name it with --ffmpeg)")
              .arg(FSetup.Program, FProcess.errorString());
  return false;
}

bool TFfmpegProcess::Write(const void* Data, std::int64_t Size, QString& Error) {
  const char* Left = static_cast<const char*>(Data);
  FLastSign.restart();
  while (Size > 0) {
    pollfd Room{FInput, POLLOUT, 0};
    const bool Ready = poll(&Room, 1, PollMs) > 0;
    const ssize_t Written = Ready ? write(FInput, Left, static_cast<std::size_t>(Size)) : 0;
    if (Written < 0 && errno != EAGAIN && errno != EINTR) break;  // ffmpeg's end is closed
    if (Written > 0) {
      Left += Written;
      Size -= Written;
    }
    FProcess.waitForReadyRead(0);  // takes in what ffmpeg said meanwhile
    const bool Sign = ReadOutput() || Written > 0;
    if (FTick) FTick();
    if (FProcess.state() != QProcess::Running) break;
    if (StoppedStalled(Sign, Error)) return false;
  }
  if (Size == 0) return true;
  FProcess.waitForFinished();
  FWatched.reset();
  ReadOutput();
  Error = Failure("stopped before it had all frames");
  return false;
}

bool TFfmpegProcess::Finish(QString& Error) {
  CloseInput();
  FLastSign.restart();
  while (!FProcess.waitForFinished(PollMs)) {
    const bool Sign = ReadOutput();
    if (FTick) FTick();
    if (FProcess.state() == QProcess::NotRunning) break;
    if (StoppedStalled(Sign, Error)) return false;
  }
  FWatched.reset();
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

bool TFfmpegProcess::ReadOutput() {
  bool Came = false;
  while (FProcess.canReadLine()) {
    const QByteArray Line = FProcess.readLine().trimmed();
    Came = true;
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
  return Came;
}

bool TFfmpegProcess::StoppedStalled(bool Sign, QString& Error) {
  if (Sign || FLastSign.elapsed() <= static_cast<qint64>(FSetup.StallSeconds * 1000)) {
    if (Sign) FLastSign.restart();
    return false;
  }
  // Quiet for the stall time; still at work if it used the processor since last asked.
  const long long Ticks = ProcessorTicks(FProcess.processId());
  if (Ticks != FLastTicks) {
    FLastTicks = Ticks;
    FLastSign.restart();
    return false;
  }
  Stop();
  const QString Said = QString::fromUtf8(FErrorTail).trimmed();
  Error = QString("ffmpeg stalled: no sign of work for %1 s, so it was stopped%2")
              .arg(FSetup.StallSeconds)
              .arg(Said.isEmpty() ? "" : ": " + Said);
  return true;
}

void TFfmpegProcess::Stop() {
  FProcess.kill();
  FProcess.waitForFinished();
  FWatched.reset();
}

void TFfmpegProcess::CloseInput() {
  if (FInput >= 0) close(FInput);
  FInput = -1;
}

QString TFfmpegProcess::Failure(const QString& What) {
  const QString Said = QString::fromUtf8(FErrorTail).trimmed();
  QString Status = FProcess.exitStatus() == QProcess::NormalExit
                       ? QString("exit status %1").arg(FProcess.exitCode())
                       : QString("it crashed");
  return QString("ffmpeg %1 (%2)%3").arg(What, Status, Said.isEmpty() ? "" : ": " + Said);
}
