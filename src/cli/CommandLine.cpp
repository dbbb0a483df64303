#include "CommandLine.h"

#include <QCommandLineParser>

#include <climits>

#include "CheckCommand.h"
#include "CommandParsing.h"
#include "DemoCommand.h"
#include "ExportCommandLine.h"
#include "InfoCommand.h"
#include "RenderCommand.h"
#include "document/Replay.h"

namespace {

constexpr const char* Commands =
    "Commands:\n"
    "  check [--json] FILE...  Validate event files and tell what is in them.\n"
    "  demo OUT.vur            Write a sample recording of 800 x 600.\n"
    "  export FILE -o OUT      Replay a recording into a time-lapse clip.\n"
    "  info FILE               Tell what is in a recording and how it replays.\n"
    "  render FILE -o OUT.png  Replay a recording and save its canvas as a picture.\n"
    "\n"
    "Run 'tessera COMMAND --help' for a command's options.";

int RunCheckCommand(const QString& Program, const QStringList& Rest, QTextStream& Out,
                    QTextStream& Err) {
  QCommandLineParser Parser;
  Parser.setApplicationDescription(
      "Validates event files. For each file: valid or broken (and why), locked or not, the "
      "canvas size, the records by kind and the stroke samples.\nExit status: 0 when every "
      "file is valid, 1 when any is broken, 2 for a usage error.");
  const QCommandLineOption Json("json", "Print one JSON object per file, one per line.");
  Parser.addOption(Json);
  Parser.addPositionalArgument("check", "Validate event files.", "check");
  Parser.addPositionalArgument("files", "The event files (.vur).", "FILE...");
  int Status = 0;
  const auto Files = ParseCommand(Parser, Program, "check", Rest, Out, Err, Status);
  if (!Files) return Status;
  if (Files->isEmpty()) return UsageError(Err, "check: no files given");
  return RunCheck(*Files, Parser.isSet(Json) ? CheckFormat::Json : CheckFormat::Text, Out);
}

int RunDemoCommand(const QString& Program, const QStringList& Rest, QTextStream& Out,
                   QTextStream& Err) {
  QCommandLineParser Parser;
  Parser.setApplicationDescription("Writes a small sample recording of 800 x 600.");
  Parser.addPositionalArgument("demo", "Write a sample recording.", "demo");
  Parser.addPositionalArgument("out", "The file to write.", "OUT.vur");
  int Status = 0;
  const auto Files = ParseCommand(Parser, Program, "demo", Rest, Out, Err, Status);
  if (!Files) return Status;
  if (Files->size() != 1) return UsageError(Err, "demo: give exactly one output file");
  return RunDemo(Files->front(), Out, Err);
}

// Fills Options from the parsed render options; a usage complaint otherwise.
QString ReadRenderOptions(const QCommandLineParser& Parser, RenderOptions& Options) {
  if (Parser.isSet("steps") && Parser.isSet("at")) return "render: give --steps or --at, not both";
  long long Count = 0;
  if (Parser.isSet("steps")) {
    if (!ParseCount(Parser.value("steps"), 1, INT_MAX, Count))
      return "render: --steps takes a whole number of at least 1";
    Options.Steps = static_cast<int>(Count);
  }
  if (Parser.isSet("at")) {
    bool Ok = false;
    Options.AtPercent = Parser.value("at").toFloat(&Ok);
    if (!Ok || !(Options.AtPercent >= 0 && Options.AtPercent <= 100))
      return "render: --at takes a percentage from 0 to 100";
  }
  if (Parser.isSet("size")) {
    Options.Size = ParseSize(Parser.value("size"));
    if (!Options.Size.isValid()) return "render: --size takes WIDTHxHEIGHT, both at least 1";
  }
  return ReadMemoryLimit(Parser, "render", Options.BudgetBytes);
}

int RunRenderCommand(const QString& Program, const QStringList& Rest, QTextStream& Out,
                     QTextStream& Err) {
  QCommandLineParser Parser;
  Parser.setApplicationDescription(
      "Replays a recording as the viewer does and writes its canvas as an 8-bit RGB PNG.\n"
      "Exit status: 0 when the picture was written, 1 when the recording is broken or its "
      "replay passes the memory limit (no picture is written then), 2 for a usage error.");
  Parser.addOptions({
      {{"o", "output"}, "The picture to write.", "OUT.png"},
      {"steps", "Stop after N replay steps, the canvas set-up counting as the first.", "N"},
      {"at", "Stop after the first step at which P percent of the stream has been read.", "P"},
      {"size", "Write a smoothly scaled thumbnail that fits in W x H, aspect kept.", "WxH"},
      MemoryLimitOption(),
  });
  int Status = 0;
  const auto File = ParseFileCommand(Parser, Program, "render",
                                     "Replay a recording into a picture.", Rest, Out, Err, Status);
  if (!File) return Status;
  if (!Parser.isSet("output")) return UsageError(Err, "render: no output picture given (-o)");
  RenderOptions Options;
  Options.Input = *File;
  Options.Output = Parser.value("output");
  const QString Complaint = ReadRenderOptions(Parser, Options);
  if (!Complaint.isEmpty()) return UsageError(Err, Complaint);
  return RunRender(Options, Err);
}

}  // namespace

int RunCommandLine(const QStringList& Arguments, QTextStream& Out, QTextStream& Err) {
  QCommandLineParser Parser;
  Parser.setApplicationDescription(
      "Tessera Viewer's command-line tool for .vur painting recordings.\n\n" + QString(Commands));
  const QCommandLineOption Help = Parser.addHelpOption();
  const QCommandLineOption Version = Parser.addVersionOption();
  Parser.addPositionalArgument("command", "check, demo, export, info or render.", "COMMAND [ARGS...]");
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
  if (Command == "render") return RunRenderCommand(Program, Rest, Out, Err);
  if (Command == "export") return RunExportCommand(Program, Rest, Out, Err);
  if (Command == "info") return RunInfoCommand(Program, Rest, Out, Err);
  return UsageError(Err, QString("unknown command '%1'").arg(Command));
}
