#include "CommandParsing.h"

#include "CommandLine.h"
#include "RenderCommand.h"

bool WantsHelp(const QCommandLineParser& Parser, const QCommandLineOption& Help) {
  return Parser.isSet(Help) || Parser.isSet("help-all");
}

int UsageError(QTextStream& Err, const QString& Message) {
  Err << "tessera: " << Message << "\nTry 'tessera --help'.\n";
  Err.flush();
  return UsageErrorStatus;
}

bool ParseCommand(QCommandLineParser& Parser, const QString& Program, const QString& Command,
                  const QStringList& Rest, QTextStream& Err, int& Status) {
  if (!Parser.parse(QStringList{Program, Command} + Rest)) {
    Status = UsageError(Err, Parser.errorText());
    return false;
  }
  return true;
}

bool ParseCount(const QString& Text, long long Low, long long High, long long& Value) {
  bool Ok = false;
  Value = Text.toLongLong(&Ok);
  return Ok && Value >= Low && Value <= High;
}

QCommandLineOption MemoryLimitOption() {
  return {"memory-limit",
          "Stop the replay when its pictures need more than MB megabytes (default: half of "
          "the physical memory).",
          "MB"};
}

QString ReadMemoryLimit(const QCommandLineParser& Parser, const QString& Command,
                        std::size_t& Budget) {
  Budget = DefaultBudgetBytes();
  if (!Parser.isSet("memory-limit")) return {};
  long long Count = 0;
  if (!ParseCount(Parser.value("memory-limit"), 1, 1 << 30, Count))
    return Command + ": --memory-limit takes a whole number of megabytes, at least 1";
  Budget = static_cast<std::size_t>(Count) * 1024 * 1024;
  return {};
}
