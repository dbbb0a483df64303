/*
 * Turns a recording into a picture file: the options are parsed and checked, the recording is
 * stepped up to the asked stop, and the canvas is copied, scaled if a size was given, and saved.
 * RunRenderCommand does the parsing and ends in RunRender, which needs nothing but filled-in
 * options. Complaints travel as strings, empty for none, so the first one found ends the checks
 * with a usage error. Failures of the replay are told where they occur and reach RunRender as a
 * null picture.
 */
#include "RenderCommand.h"

#include <unistd.h>

#include <QCommandLineParser>

#include <climits>

#include "CommandParsing.h"
#include "document/Replay.h"
#include "export/CanvasImage.h"
#include "export/Console.h"
#include "export/RecordingInput.h"

namespace {

bool ReachedStop(const TRenderOptions& Options, const TReplay& Replay) {
  // The test for a positive count comes first because the cast would turn a negative one into a
  // huge limit. With Steps = 3 the replay goes on at a count of 2 and stops at 3.
  if (Options.Steps > 0 && Replay.Steps() >= static_cast<std::uint64_t>(Options.Steps)) return true;
  return Options.AtPercent >= 0 && Replay.Progress() >= Options.AtPercent;
}

// Fills Options from the parsed render options; a usage complaint otherwise.
QString ReadRenderOptions(const QCommandLineParser& Parser, TRenderOptions& Options) {
  if (Parser.isSet("steps") && Parser.isSet("at")) return "render: give --steps or --at, not both";
  long long Count = 0;
  if (Parser.isSet("steps")) {
    // The upper bound INT_MAX keeps the cast to int below from losing digits.
    if (!ParseCount(Parser.value("steps"), 1, INT_MAX, Count))
      return "render: --steps takes a whole number of at least 1";
    Options.Steps = static_cast<int>(Count);
  }
  if (Parser.isSet("at")) {
    bool Ok = false;
    Options.AtPercent = Parser.value("at").toFloat(&Ok);
    // Written as a negated range so that "nan", which compares false with both bounds, is refused
    // too.
    if (!Ok || !(Options.AtPercent >= 0 && Options.AtPercent <= 100))
      return "render: --at takes a percentage from 0 to 100";
  }
  if (Parser.isSet("size")) {
    Options.Size = ParseSize(Parser.value("size"));
    if (!Options.Size.isValid()) return "render: --size takes WIDTHxHEIGHT, both at least 1";
  }
  return ReadMemoryLimit(Parser, "render", Options.BudgetBytes);
}

// Why the output cannot be taken; empty when it can.
QString OutputComplaint(const TRenderOptions& Options) {
  if (Options.Format.isEmpty())
    return "render: the picture must end in " + PictureExtensions() + " (or have none)";
  if (Options.Output == "-" && isatty(STDOUT_FILENO) == 1)
    return "render: standard output is a terminal; send the picture to a file or a program";
  return {};
}

// Replays the input as far as asked and gives the canvas; a null picture once a failure
// has been told. The replay is gone before the picture is scaled and encoded, so that its
// tiles are not held beside the copies those make.
QImage ReplayedCanvas(const TRenderOptions& Options, QTextStream& Err) {
  TReplay Replay(Options.BudgetBytes);
  const TInputFile Input = ReadRecording(Options.Input);
  if (!Replay.OpenBytes(Input.Bytes)) {
    Failure(Err, Options.Input, RecordingFault(Input, Replay.ScanReport()));
    return {};
  }
  {
    // The block ends the progress line's life before a failure below is written to the same
    // stream.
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
  // Going over the budget is the one end of the loop treated as a failure; after any other end the
  // canvas is taken as it stands.
  if (Replay.State() == TReplayState::OverBudget) {
    Failure(Err, Options.Input, QString::fromStdString(Replay.Error()));
    return {};
  }
  return CanvasImage(Replay.Paper().Canvas());
}

}  // namespace

int RunRender(const TRenderOptions& Options, QTextStream& Err) {
  QImage Picture = ReplayedCanvas(Options, Err);
  if (Picture.isNull()) return 1;  // told already
  if (Options.Size.isValid()) {
    // boundedTo takes the smaller value per side, so without Enlarge an 800x600 picture and a
    // 1000x1000 box give an 800x600 box, and nothing grows.
    const QSize Box = Options.Enlarge ? Options.Size : Options.Size.boundedTo(Picture.size());
    Picture = Thumbnail(Picture, Box);
  }
  QString Error;
  return OutputStatus(SavePicture(Picture, Options.Output, Options.Format, Error), Err,
                      Options.Output, Error);
}

int RunRenderCommand(const QString& Program, const QStringList& Rest, QTextStream& Out,
                     QTextStream& Err) {
  QCommandLineParser Parser;
  Parser.setApplicationDescription(
      "Replays a recording as the viewer does and writes its canvas as a picture of the kind "
      "that the output's extension names: " + PictureExtensions() + " (a name without one, "
      "and '-' for standard output, get PNG, 8-bit RGB).\n" + OverwriteRule() + "\n"
      "Exit status: 0 when the picture was written; 1 when the recording is broken, the "
      "replay passes the memory or time limit or the picture cannot be written (an existing "
      "picture is left as it was); 2 for a usage error; 128 + N when stopped by signal N, "
      "141 when the reader of the picture went away.");
  Parser.addOptions({
      {{"o", "output"}, "The picture to write; '-' for standard output.", "OUT"},
      {"steps", "Stop after N replay steps, the canvas set-up counting as the first.", "N"},
      {"at", "Stop after the first step at which P percent of the stream has been read.", "P"},
      {"size", "Write a smoothly scaled thumbnail that fits in W x H, aspect kept.", "WxH"},
      MemoryLimitOption(),
      TimeLimitOption(),
  });
  int Status = 0;
  // When no file comes back, Status already holds the exit status to return.
  const auto File = ParseFileCommand(Parser, Program, "render",
                                     "Replay a recording into a picture.", Rest, Out, Err, Status);
  if (!File) return Status;
  if (!Parser.isSet("output")) return UsageError(Err, "render: no output picture given (-o)");
  TRenderOptions Options;
  Options.Input = *File;
  Options.Output = Parser.value("output");
  Options.Format = PictureFormat(Options.Output);
  // Each check runs only if the ones before it found nothing. StartTimeLimit stands last, so it is
  // reached only with options that are otherwise accepted.
  QString Complaint = OutputComplaint(Options);
  if (Complaint.isEmpty()) Complaint = ReadRenderOptions(Parser, Options);
  if (Complaint.isEmpty()) Complaint = StartTimeLimit(Parser, "render", Options.Input);
  if (!Complaint.isEmpty()) return UsageError(Err, Complaint);
  return RunRender(Options, Err);
}
