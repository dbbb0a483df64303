/*
 * Writes messages and progress to the error stream and turns results into exit statuses. The
 * progress line returns to its start with "\r" on each update, and the destructor ends it with a
 * newline so that later output begins on a fresh line.
 */
#include "Console.h"

#include <unistd.h>

#include <algorithm>

#include "eventfile/RecordNames.h"

namespace {

constexpr qint64 ProgressIntervalMs = 200;

}  // namespace

TProgressLine::TProgressLine(QTextStream& Err, TProgressShown Wanted)
    : FErr(Err), FShown(Wanted == TProgressShown::Yes && isatty(STDERR_FILENO) == 1) {
  FClock.start();
}

TProgressLine::~TProgressLine() {
  if (FShown && FLength > 0) FErr << "\n";
  FErr.flush();
}

void TProgressLine::Update(const std::function<QString()>& Text, TLineUpdate When) {
  if (!FShown) return;
  // The clock starts with the object, so even the first line waits for the interval.
  if (When == TLineUpdate::Final ? FLength == 0 : FClock.elapsed() < ProgressIntervalMs) return;
  FClock.restart();
  const QString Line = Text();
  // Blanks over the rest of a longer line shown before.
  FErr << "\r" << Line << QString(std::max<qsizetype>(FLength - Line.size(), 0), ' ');
  // At least 1, so that an empty text still counts as a line shown, for Final and for the
  // destructor.
  FLength = std::max<qsizetype>(Line.size(), 1);
  FErr.flush();
}

int Failure(QTextStream& Err, const QString& File, const QString& Reason) {
  Err << "tessera: " << File << ": " << Reason << "\n";
  Err.flush();
  return 1;
}

int OutputStatus(TWriteResult Result, QTextStream& Err, const QString& File, const QString& Error) {
  switch (Result) {
    case TWriteResult::Written: return 0;
    case TWriteResult::ReaderGone: return ReaderGoneStatus;
    case TWriteResult::Failed: break;
  }
  return Failure(Err, File, "cannot write: " + Error);
}

QString BrokenText(const TScanReport& Report) {
  return "broken (" + QString::fromStdString(FaultText(Report)) + ")";
}
