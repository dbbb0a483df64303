#include "RenderCommand.h"

#include <QFile>
#include <QRegularExpression>

#include "CanvasImage.h"
#include "CheckCommand.h"
#include "ProgressLine.h"
#include "document/Replay.h"

namespace {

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
    TProgressLine Progress(Err);
    const auto Text = [&] {
      return QString("%1: %2% (%3 steps)")
          .arg(Options.Input)
          .arg(static_cast<int>(Replay.Progress()))
          .arg(Replay.Steps());
    };
    while (!ReachedStop(Options, Replay) && Replay.StepOnce()) Progress.Update(Text);
    Progress.Update(Text, TLineUpdate::Final);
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
