#include "RenderCommand.h"

#include <QFile>
#include <QRegularExpression>

#include <unistd.h>

#include <memory>

#include "CanvasImage.h"
#include "CheckCommand.h"
#include "HeadlessReplay.h"
#include "ProgressLine.h"

namespace {

constexpr std::size_t MiB = 1024 * 1024;

bool ReachedStop(const RenderOptions& Options, const THeadlessReplay& Replay) {
  if (Options.Steps > 0 && Replay.Steps() >= Options.Steps) return true;
  return Options.AtPercent >= 0 && Replay.Packet().Progress() >= Options.AtPercent;
}

int Failure(QTextStream& Err, const QString& File, const QString& Reason) {
  Err << "tessera: " << File << ": " << Reason << "\n";
  Err.flush();
  return 1;
}

}  // namespace

std::size_t DefaultBudgetBytes() {
  const long Pages = sysconf(_SC_PHYS_PAGES);
  const long PageSize = sysconf(_SC_PAGE_SIZE);
  if (Pages <= 0 || PageSize <= 0) return 1024 * MiB;
  return static_cast<std::size_t>(Pages) * static_cast<std::size_t>(PageSize) / 2;
}

QSize ParseSize(const QString& Text) {
  static const QRegularExpression Pattern("^([0-9]{1,5})[xX]([0-9]{1,5})$");
  const QRegularExpressionMatch Match = Pattern.match(Text);
  if (!Match.hasMatch()) return {};
  const QSize Size(Match.captured(1).toInt(), Match.captured(2).toInt());
  return Size.width() > 0 && Size.height() > 0 ? Size : QSize();
}

int RunRender(const RenderOptions& Options, QTextStream& Err) {
  auto Packet = std::make_unique<TEventPacket>();
  bool Locked = false;
  TScanReport Report;
  if (!Packet->LoadFromFile(QFile::encodeName(Options.Input).toStdString(), Locked, &Report))
    return Failure(Err, Options.Input, "broken (" + FaultText(Report) + ")");

  THeadlessReplay Replay(std::move(Packet), Locked, Options.BudgetBytes);
  {
    TProgressLine Progress(Err);
    const auto Text = [&] {
      return QString("%1: %2% (%3 steps)")
          .arg(Options.Input)
          .arg(static_cast<int>(Replay.Packet().Progress()))
          .arg(Replay.Steps());
    };
    while (Replay.Step() && !ReachedStop(Options, Replay)) Progress.Update(Text);
    Progress.Update(Text, true);
  }
  if (Replay.OverBudget()) {
    return Failure(Err, Options.Input,
                   QString("replay stopped at step %1: the picture needs more than the memory "
                           "limit of %2 MB")
                       .arg(Replay.Steps())
                       .arg(Replay.BudgetBytes() / MiB));
  }

  QImage Picture = CanvasImage(Replay.Paper().Canvas());
  if (Options.Size.isValid()) Picture = Thumbnail(Picture, Options.Size);
  QString Error;
  if (!SavePng(Picture, Options.Output, Error))
    return Failure(Err, Options.Output, "cannot write: " + Error);
  return 0;
}
