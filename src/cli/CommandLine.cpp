/*
 * Handles the tool's own options, then passes the remaining arguments to the function of the named
 * command. One table drives the lookup, the help text and the list of names, so they cannot
 * disagree about which commands exist. The parser here stops at the command name, which leaves
 * later options for the command's own parser.
 */
#include "CommandLine.h"

#include <QCommandLineParser>

#include "CheckCommand.h"
#include "CommandParsing.h"
#include "DemoCommand.h"
#include "ExportCommand.h"
#include "InfoCommand.h"
#include "RenderCommand.h"
#include "ThumbnailCommand.h"

namespace {

using TCommandRun = int (*)(const QString& Program, const QStringList& Rest, QTextStream& Out,
                            QTextStream& Err);

// One row of the command table; all commands share the signature of Run, so the dispatcher needs
// no special cases.
struct TCommand {
  const char* Name;
  const char* Usage;    // the command and its chief arguments
  const char* Summary;  // what it does, for the tool's help
  TCommandRun Run;
};

// The order of the rows is the order shown in the help.
constexpr TCommand Commands[] = {
    {"check", "check [--json] FILE...", "Validate event files and tell what is in them.",
     RunCheckCommand},
    {"demo", "demo OUT.vur", "Write a sample recording of 800 x 600.", RunDemoCommand},
    {"export", "export FILE -o OUT", "Replay a recording into a time-lapse clip.",
     RunExportCommand},
    {"info", "info [--json] FILE...", "Tell what is in recordings and how they replay.",
     RunInfoCommand},
    {"render", "render FILE -o OUT.png", "Replay a recording and save its canvas as a picture.",
     RunRenderCommand},
    {"thumbnail", "thumbnail IN OUT SIZE",
     "Write a recording's finished picture as a file manager's thumbnail.", RunThumbnailCommand},
};

QString CommandsHelp() {
  QString Text = "Commands:\n";
  // Usages are padded to 22 characters, the length of the longest ones here; a longer one would
  // not be cut but would push its summary out of the column.
  for (const TCommand& C : Commands)
    Text += QString("  %1  %2\n").arg(QString(C.Usage).leftJustified(22)).arg(C.Summary);
  return Text + "\nRun 'tessera COMMAND --help' for a command's options.";
}

QString CommandNames() {
  QStringList Names;
  for (const TCommand& C : Commands) Names << C.Name;
  // Commas join all names but the last, giving "check, demo, export, info, render or thumbnail".
  // The table must not be empty, because back() needs an element.
  return Names.mid(0, Names.size() - 1).join(", ") + " or " + Names.back();
}

const TCommand* FindCommand(const QString& Name) {
  for (const TCommand& C : Commands)
    if (Name == C.Name) return &C;
  return nullptr;
}

}  // namespace

int RunCommandLine(const QStringList& Arguments, QTextStream& Out, QTextStream& Err) {
  QCommandLineParser Parser;
  Parser.setApplicationDescription(
      "Tessera Viewer's command-line tool for .vur painting recordings.\n\n" + CommandsHelp());
  const QCommandLineOption Help = Parser.addHelpOption();
  const QCommandLineOption Version = Parser.addVersionOption();
  Parser.addPositionalArgument("command", CommandNames() + ".", "COMMAND [ARGS...]");
  // Everything from the command on belongs to the command.
  Parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
  // parse() reports failure to the caller, where process() would print and exit by itself, so
  // errors reach Err and the status is returned.
  if (!Parser.parse(Arguments)) return UsageError(Err, Parser.errorText());
  // Tested first, so the version option wins over help and over a command after it.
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
  // Help asked for before the command is passed on to it: "tessera --help render" runs render with
  // --help as its first argument.
  if (WantsHelp(Parser, Help)) Rest.prepend("--help");
  const TCommand* Command = FindCommand(Positional.front());
  if (!Command) return UsageError(Err, QString("unknown command '%1'").arg(Positional.front()));
  return Command->Run(Program, Rest, Out, Err);
}
