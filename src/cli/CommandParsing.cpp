/*
 * Holds the parsing that the tool's commands have in common. A command adds its options to its own
 * QCommandLineParser and then calls ParseCommand or ParseFileCommand, which answer a help request
 * or a bad line themselves and give nothing back. Only after that parse can ReadMemoryLimit and
 * StartTimeLimit read their options from the same parser. Those two hand a complaint back instead
 * of printing it, and the caller turns it into an exit status through UsageError.
 */
#include "CommandParsing.h"

#include <QRegularExpression>

#include "CommandLine.h"
#include "export/Watchdog.h"

namespace {

constexpr double MaxTimeLimit = 1e7;  // about four months

}  // namespace

// Parser must have had addHelpOption called on it, since that call also defines help-all.
bool WantsHelp(const QCommandLineParser& Parser, const QCommandLineOption& Help) {
  return Parser.isSet(Help) || Parser.isSet("help-all");
}

QString OverwriteRule() {
  return "An output file is replaced, and only once the new one is whole; a folder of frames "
         "is filled only when it is new or empty, or, with export's --force, replaced when it "
         "holds nothing but the frames of an earlier export. A command that fails leaves what "
         "stood under the output's name as it was.";
}

int UsageError(QTextStream& Err, const QString& Message) {
  Err << "tessera: " << Message << "\nTry 'tessera --help'.\n";
  Err.flush();
  return UsageErrorStatus;
}

std::optional<QStringList> ParseCommand(QCommandLineParser& Parser, const QString& Program,
                                        const QString& Command, const QStringList& Rest,
                                        QTextStream& Out, QTextStream& Err, int& Status) {
  const QCommandLineOption Help = Parser.addHelpOption();
  // Stays 0 when help is printed, so asking for help counts as success.
  Status = 0;
  // parse() reports errors back, where process() would print them and end the program itself, past
  // Err and Status. An unknown option next to --help is therefore a usage error, as help is looked
  // at only after a good parse.
  if (!Parser.parse(QStringList{Program, Command} + Rest)) {
    Status = UsageError(Err, Parser.errorText());
    return std::nullopt;
  }
  if (WantsHelp(Parser, Help)) {
    Out << Parser.helpText();
    return std::nullopt;
  }
  // Drops the command name. With no further arguments this is an empty list, which differs from
  // nullopt: the command goes on and must check the count itself.
  return Parser.positionalArguments().mid(1);
}

std::optional<QString> ParseFileCommand(QCommandLineParser& Parser, const QString& Program,
                                        const QString& Command, const QString& Summary,
                                        const QStringList& Rest, QTextStream& Out, QTextStream& Err,
                                        int& Status) {
  // Positional arguments declared here only shape the help text; the parser does not enforce their
  // number, hence the size check below.
  Parser.addPositionalArgument(Command, Summary, Command);
  Parser.addPositionalArgument("file", "The event file (.vur); - reads standard input.", "FILE");
  const auto Files = ParseCommand(Parser, Program, Command, Rest, Out, Err, Status);
  if (!Files) return std::nullopt;
  if (Files->size() == 1) return Files->front();
  Status = UsageError(Err, Command + ": give exactly one event file");
  return std::nullopt;
}

bool ParseCount(const QString& Text, long long Low, long long High, long long& Value) {
  bool Ok = false;
  // Value is overwritten even when the answer is False, so callers may use it only after True.
  Value = Text.toLongLong(&Ok);
  return Ok && Value >= Low && Value <= High;
}

QSize ParseSize(const QString& Text) {
  // Five digits at most keep both numbers at 99999 or less, so toInt cannot overflow.
  static const QRegularExpression Pattern("^([0-9]{1,5})[xX]([0-9]{1,5})$");
  const QRegularExpressionMatch Match = Pattern.match(Text);
  if (!Match.hasMatch()) return {};
  const QSize Size(Match.captured(1).toInt(), Match.captured(2).toInt());
  // QSize counts a zero side as valid, so "0x600" has to be turned into the invalid QSize() here
  // for callers that test isValid().
  return Size.width() > 0 && Size.height() > 0 ? Size : QSize();
}

QCommandLineOption MemoryLimitOption(const QString& Default) {
  return {
      "memory-limit",
      "Stop the replay when its pictures need more than MB megabytes (default: " + Default + ").",
      "MB"};
}

QString ReadMemoryLimit(const QCommandLineParser& Parser, const QString& Command,
                        std::size_t& Budget, std::size_t Default) {
  Budget = Default;
  if (!Parser.isSet("memory-limit")) return {};
  long long Count = 0;
  // The upper bound of 2^30 megabytes comes to 2^50 bytes, which a 64-bit size_t holds; 512 gives
  // 536870912 bytes.
  if (!ParseCount(Parser.value("memory-limit"), 1, 1 << 30, Count))
    return Command + ": --memory-limit takes a whole number of megabytes, at least 1";
  Budget = static_cast<std::size_t>(Count) * 1024 * 1024;
  return {};
}

QCommandLineOption TimeLimitOption(const QString& Default) {
  const QString DefaultText = Default.isEmpty() ? QString() : " (default: " + Default + ")";
  return {"time-limit",
          "Stop with an error once the command has run this long" + DefaultText +
              "; nothing is written then.",
          "SECONDS"};
}

QString StartTimeLimit(const QCommandLineParser& Parser, const QString& Command,
                       const QString& File, double DefaultSeconds) {
  if (!Parser.isSet("time-limit")) {
    if (DefaultSeconds > 0) SetTimeLimit(DefaultSeconds, File);
    return {};
  }
  bool Ok = false;
  const double Seconds = Parser.value("time-limit").toDouble(&Ok);
  // The negated form also refuses "nan", for which both comparisons are false; "inf" fails the
  // upper bound.
  if (!Ok || !(Seconds > 0 && Seconds <= MaxTimeLimit))
    return Command + ": --time-limit takes a number of seconds above 0";
  SetTimeLimit(Seconds, File);
  return {};
}
