#include "CommandLine.h"

#include <QCommandLineParser>

#include "CheckCommand.h"
#include "DemoCommand.h"

namespace {

constexpr const char* Commands =
    "Commands:\n"
    "  check [--json] FILE...  Validate event files and tell what is in them.\n"
    "  demo OUT.vur            Write a sample recording of 800 x 600.\n"
    "\n"
    "Run 'tessera COMMAND --help' for a command's options.";

// The parser's own --help-all counts as --help.
bool WantsHelp(const QCommandLineParser& Parser, const QCommandLineOption& Help) {
  return Parser.isSet(Help) || Parser.isSet("help-all");
}

int UsageError(QTextStream& Err, const QString& Message) {
  Err << "tessera: " << Message << "\nTry 'tessera --help'.\n";
  Err.flush();
  return UsageErrorStatus;
}

// Parses a command's own arguments; the command name stays the first positional argument.
bool ParseCommand(QCommandLineParser& Parser, const QString& Program, const QString& Command,
                  const QStringList& Rest, QTextStream& Err, int& Status) {
  if (!Parser.parse(QStringList{Program, Command} + Rest)) {
    Status = UsageError(Err, Parser.errorText());
    return false;
  }
  return true;
}

int RunCheckCommand(const QString& Program, const QStringList& Rest, QTextStream& Out,
                    QTextStream& Err) {
  QCommandLineParser Parser;
  Parser.setApplicationDescription(
      "Validates event files. For each file: valid or broken (and why), locked or not, the "
      "canvas size, the records by kind and the stroke samples.\nExit status: 0 when every "
      "file is valid, 1 when any is broken, 2 for a usage error.");
  const QCommandLineOption Help = Parser.addHelpOption();
  const QCommandLineOption Json("json", "Print one JSON object per file, one per line.");
  Parser.addOption(Json);
  Parser.addPositionalArgument("check", "Validate event files.", "check");
  Parser.addPositionalArgument("files", "The event files (.vur).", "FILE...");
  int Status = 0;
  if (!ParseCommand(Parser, Program, "check", Rest, Err, Status)) return Status;
  if (WantsHelp(Parser, Help)) {
    Out << Parser.helpText();
    return 0;
  }
  const QStringList Files = Parser.positionalArguments().mid(1);
  if (Files.isEmpty()) return UsageError(Err, "check: no files given");
  return RunCheck(Files, Parser.isSet(Json) ? CheckFormat::Json : CheckFormat::Text, Out);
}

int RunDemoCommand(const QString& Program, const QStringList& Rest, QTextStream& Out,
                   QTextStream& Err) {
  QCommandLineParser Parser;
  Parser.setApplicationDescription("Writes a small sample recording of 800 x 600.");
  const QCommandLineOption Help = Parser.addHelpOption();
  Parser.addPositionalArgument("demo", "Write a sample recording.", "demo");
  Parser.addPositionalArgument("out", "The file to write.", "OUT.vur");
  int Status = 0;
  if (!ParseCommand(Parser, Program, "demo", Rest, Err, Status)) return Status;
  if (WantsHelp(Parser, Help)) {
    Out << Parser.helpText();
    return 0;
  }
  const QStringList Files = Parser.positionalArguments().mid(1);
  if (Files.size() != 1) return UsageError(Err, "demo: give exactly one output file");
  return RunDemo(Files.front(), Out, Err);
}

}  // namespace

int RunCommandLine(const QStringList& Arguments, QTextStream& Out, QTextStream& Err) {
  QCommandLineParser Parser;
  Parser.setApplicationDescription(
      "Tessera Viewer's command-line tool for .vur painting recordings.\n\n" +
      QString(Commands));
  const QCommandLineOption Help = Parser.addHelpOption();
  const QCommandLineOption Version = Parser.addVersionOption();
  Parser.addPositionalArgument("command", "check or demo.", "COMMAND [ARGS...]");
  // Everything from the command on belongs to the command.
  Parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
  if (!Parser.parse(Arguments)) return UsageError(Err, Parser.errorText());
  if (Parser.isSet(Version)) {
    Out << "tessera " << TESSERA_VERSION << "\n";
    return 0;
  }
  const QStringList Positional = Parser.positionalArguments();
  if (WantsHelp(Parser, Help) && Positional.isEmpty()) {
    Out << Parser.helpText();
    return 0;
  }
  if (Positional.isEmpty()) return UsageError(Err, "no command given");
  const QString Program = Arguments.value(0, "tessera");
  QStringList Rest = Positional.mid(1);
  if (WantsHelp(Parser, Help)) Rest.prepend("--help");
  const QString Command = Positional.front();
  if (Command == "check") return RunCheckCommand(Program, Rest, Out, Err);
  if (Command == "demo") return RunDemoCommand(Program, Rest, Out, Err);
  return UsageError(Err, QString("unknown command '%1'").arg(Command));
}
