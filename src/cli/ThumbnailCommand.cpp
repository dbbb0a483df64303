/*
 * Maps the three positional arguments onto render options and leaves replay, scaling and saving to
 * RunRender. The arguments and both limits are settled first, and a complaint about one of them
 * ends the command as a usage error before the replay starts.
 */
#include "ThumbnailCommand.h"

#include <QCommandLineParser>

#include <climits>

#include "CommandParsing.h"
#include "RenderCommand.h"

int RunThumbnailCommand(const QString& Program, const QStringList& Rest, QTextStream& Out,
                        QTextStream& Err) {
  QCommandLineParser Parser;
  Parser.setApplicationDescription(
      "Replays a recording to its end and writes its picture as a PNG thumbnail that fits in "
      "SIZE x SIZE, aspect kept; a smaller picture keeps its size. OUT is written as PNG "
      "whatever its name ends with. File managers run it through the thumbnailer entry as "
      "'tessera thumbnail -- %i %o %s'.\n" +
      OverwriteRule() +
      "\nExit status: 0 when the thumbnail was written; 1 when the recording is broken, the "
      "replay passes the memory or time limit or the thumbnail cannot be written (nothing "
      "is written then); 2 for a usage error; 128 + N when stopped by signal N.");
  // The shift by 20 turns bytes into units of 1048576 for the help text: 512 << 20 bytes are shown
  // as 512.
  Parser.addOptions({
      MemoryLimitOption(QString::number(ThumbnailBudgetBytes >> 20)),
      TimeLimitOption(QString::number(ThumbnailSeconds)),
  });
  Parser.addPositionalArgument("thumbnail", "Write a recording's thumbnail.", "thumbnail");
  Parser.addPositionalArgument("in", "The event file (.vur); - reads standard input.", "IN");
  Parser.addPositionalArgument("out", "The thumbnail to write (PNG).", "OUT");
  Parser.addPositionalArgument("size", "The side of the box it fits in, in pixels.", "SIZE");
  int Status = 0;
  const auto Arguments = ParseCommand(Parser, Program, "thumbnail", Rest, Out, Err, Status);
  if (!Arguments) return Status;
  if (Arguments->size() != 3) return UsageError(Err, "thumbnail: give IN, OUT and SIZE");
  long long Side = 0;
  // The bound INT_MAX makes the casts of Side to int below exact.
  if (!ParseCount(Arguments->at(2), 1, INT_MAX, Side))
    return UsageError(Err, "thumbnail: SIZE takes a whole number of pixels, at least 1");
  // Format is left at its default "png", which is why the ending of OUT has no effect here.
  TRenderOptions Options;
  Options.Input = Arguments->at(0);
  Options.Output = Arguments->at(1);
  Options.Size = QSize(static_cast<int>(Side), static_cast<int>(Side));
  // With SIZE 256 a 100x80 picture stays 100x80, while an 800x600 one shrinks to 256x192.
  Options.Enlarge = false;
  QString Complaint =
      ReadMemoryLimit(Parser, "thumbnail", Options.BudgetBytes, ThumbnailBudgetBytes);
  if (Complaint.isEmpty())
    Complaint = StartTimeLimit(Parser, "thumbnail", Options.Input, ThumbnailSeconds);
  if (!Complaint.isEmpty()) return UsageError(Err, Complaint);
  return RunRender(Options, Err);
}
