#include "RenderCommand.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <unistd.h>

#include "CanvasImage.h"
#include "CheckCommand.h"
#include "document/Replay.h"

namespace {

constexpr qint64 ProgressIntervalMs = 200;

// A progress line on a terminal, rewritten in place; nothing at all when stderr is a file.
class TProgressLine {
public:
  TProgressLine(QTextStream& Err, const QString& File)
      : FErr(Err), FFile(File), FShown(isatty(STDERR_FILENO) == 1) {
    FClock.start();
  }
  ~TProgressLine() {
    if (FShown && FWritten) FErr << "\n";
    FErr.flush();
  }
  // Final: the last word of a line already shown; a replay too short for one shows none.
  void Update(const TReplay& Replay, bool Final = false) {
    if (!FShown || (Final ? !FWritten : FClock.elapsed() < ProgressIntervalMs)) return;
    FClock.restart();
    FWritten = true;
    FErr << QString("\r%1: %2% (%3 steps)")
                .arg(FFile)
                .arg(static_cast<int>(Replay.Progress()))
                .arg(Replay.Steps());
    FErr.flush();
  }

private:
  QTextStream& FErr;
  QString FFile;
  bool FShown;
  bool FWritten = false;
  QElapsedTimer FClock;
};

bool ReachedStop(const RenderOptions& Options, const TReplay& Replay) {
  if (Options.Steps > 0 && Replay.Steps() >= static_cast<std::uint64_t>(Options.Steps)) return true;
  return Options.AtPercent >= 0 && Replay.Progress() >= Options.AtPercent;
}

int Failure(QTextStream& Err, const QString& File, const QString& Reason) {
  Err << "tessera: " << File << ": " << Reason << "\n";
  Err.flush();
  return 1;
}

}  // namespace

QSize ParseSize(const QString& Text) {
  static const QRegularExpression Pattern("^([0-9]{1,5})[xX]([0-9]{1,5})$");
  const QRegularExpressionMatch Match = Pattern.match(Text);
  if (!Match.hasMatch()) return {};
  const QSize Size(Match.captured(1).toInt(), Match.captured(2).toInt());
  return Size.width() > 0 && Size.height() > 0 ? Size : QSize();
}

int RunRender(const RenderOptions& Options, QTextStream& Err) {
  TReplay Replay(Options.BudgetBytes);
  if (!Replay.Open(QFile::encodeName(Options.Input).toStdString()))
    return Failure(Err, Options.Input, "broken (" + FaultText(Replay.ScanReport()) + ")");
  {
    TProgressLine Progress(Err, Options.Input);
    while (!ReachedStop(Options, Replay) && Replay.StepOnce()) Progress.Update(Replay);
    Progress.Update(Replay, true);
  }
  if (Replay.State() == TReplayState::OverBudget)
    return Failure(Err, Options.Input, QString::fromStdString(Replay.Error()));

  QImage Picture = CanvasImage(Replay.Paper().Canvas());
  if (Options.Size.isValid()) Picture = Thumbnail(Picture, Options.Size);
  QString Error;
  if (!SavePng(Picture, Options.Output, Error))
    return Failure(Err, Options.Output, "cannot write: " + Error);
  return 0;
}
