#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTextStream>

#include <functional>

#include "OutputFile.h"
#include "eventfile/EventPacket.h"

// What the commands say on the terminal besides their results.

// Prints "tessera: File: Reason" and gives the exit status of a failed command, 1.
int Failure(QTextStream& Err, const QString& File, const QString& Reason);

// The exit status of a command that ends by writing an output with Result: 0 when written;
// when not, 1 with "cannot write" and Error told; when the reader of a pipe went away,
// ReaderGoneStatus without a word, as a tool ended by SIGPIPE would.
int OutputStatus(TWriteResult Result, QTextStream& Err, const QString& File, const QString& Error);
inline constexpr int ReaderGoneStatus = 128 + 13;

// "broken (why)" for a file that failed validation.
QString BrokenText(const TScanReport& Report);

// Whether a command shows its progress line at all.
enum class TProgressShown : bool { No, Yes };

// WhenDue: at most every 200 ms. Final: the last word of a line already shown; a run too
// short for a line shows none.
enum class TLineUpdate : bool { WhenDue, Final };

// A progress line on a terminal, rewritten in place; nothing at all when stderr is not a
// terminal or the line is not wanted.
class TProgressLine {
public:
  explicit TProgressLine(QTextStream& Err, TProgressShown Wanted = TProgressShown::Yes);
  ~TProgressLine();
  TProgressLine(const TProgressLine&) = delete;
  TProgressLine& operator=(const TProgressLine&) = delete;

  // Text is asked for only when the line is to be written, so callers may call this often.
  void Update(const std::function<QString()>& Text, TLineUpdate When = TLineUpdate::WhenDue);

private:
  QTextStream& FErr;
  bool FShown;
  qsizetype FLength = 0;  // of the text shown last; 0 before the first
  QElapsedTimer FClock;
};
