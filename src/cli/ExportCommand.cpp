/*
 * Turns the arguments of the export command into a TExportOptions and starts the export.
 * RunExportCommand declares the options, parses the line, fills in input and output, and lets
 * ReadExportOptions check the rest in groups: timing, picture, encoder and memory. The first
 * complaint ends the reading and becomes a usage error, so RunExport is reached only with options
 * that passed the checks here. Options that are not given leave the defaults of TExportOptions in
 * place.
 */
#include "ExportCommand.h"

#include <cmath>

#include "CommandParsing.h"
#include "export/Export.h"

namespace {

// The complaint in ReadTiming spells this number out, so the two must change together.
constexpr double MaxFps = 240;

// Reads a number in Low .. High from the option's value into Value when the option is set.
bool ReadNumber(const QCommandLineParser& Parser, const QString& Name, double Low, double High,
                double& Value) {
  // An unset option is no error: Value keeps the default it came with.
  if (!Parser.isSet(Name)) return true;
  bool Ok = false;
  const double Read = Parser.value(Name).toDouble(&Ok);
  // A NaN would slip through the two range comparisons, as both are false for it, so isfinite is
  // needed as well.
  if (!Ok || !std::isfinite(Read) || Read < Low || Read > High) return false;
  Value = Read;
  return true;
}

// The options that say when frames are taken.
QString ReadTiming(const QCommandLineParser& Parser, TExportOptions& Options) {
  // ReadNumber's range includes its lower end, so 0 passes there and is refused by the second
  // test. --duration works the same way.
  if (!ReadNumber(Parser, "fps", 0, MaxFps, Options.Fps) || Options.Fps <= 0)
    return "export: --fps takes a number above 0, at most 240";
  // Both options settle which steps become frames, so neither is allowed to win silently over the
  // other.
  if (Parser.isSet("duration") && Parser.isSet("every"))
    return "export: give --duration or --every, not both";
  if (!ReadNumber(Parser, "duration", 0, 1e6, Options.Duration) || Options.Duration <= 0)
    return "export: --duration takes a number of seconds above 0";
  long long Every = 0;
  if (Parser.isSet("every")) {
    if (!ParseCount(Parser.value("every"), 1, 1LL << 40, Every))
      return "export: --every takes a whole number of steps, at least 1";
    Options.Every = static_cast<std::uint64_t>(Every);
  }
  if (!ReadNumber(Parser, "hold", 0, 1e6, Options.Hold))
    return "export: --hold takes a number of seconds, 0 or more";
  if (!ReadNumber(Parser, "cover", 0, 1e6, Options.Cover))
    return "export: --cover takes a number of seconds, 0 or more";
  return {};
}

// The options that say what part of the stream is shown, and how large.
QString ReadPicture(const QCommandLineParser& Parser, TExportOptions& Options) {
  // Starting from the defaults lets a lone --from be compared with the default end, and a lone
  // --to with the default start. Options is written only after the order is known to be right:
  // --from 60 --to 40 is refused and changes nothing.
  double From = Options.From, To = Options.To;
  if (!ReadNumber(Parser, "from", 0, 100, From) || !ReadNumber(Parser, "to", 0, 100, To))
    return "export: --from and --to take a percentage from 0 to 100";
  if (From >= To) return "export: --from must lie before --to";
  Options.From = static_cast<float>(From);
  Options.To = static_cast<float>(To);
  if (!Parser.isSet("size")) return {};
  // Only the exact word "original" counts; other text goes on to ParseSize.
  Options.OriginalSize = Parser.value("size") == "original";
  if (Options.OriginalSize) return {};
  Options.Size = ParseSize(Parser.value("size"));
  // isValid() is enough to refuse a zero side, because ParseSize already turns such a size into an
  // invalid one.
  if (!Options.Size.isValid())
    return "export: --size takes WIDTHxHEIGHT, both at least 1, or original";
  return {};
}

// The options that say how the video encoder works.
QString ReadEncoder(const QCommandLineParser& Parser, TExportFormat Format,
                    TExportOptions& Options) {
  if (Parser.isSet("crf")) {
    // A maximum of 0 marks a format that has no --crf at all.
    if (MaxCrf(Format) == 0) return "export: --crf is for .mp4 and .webm";
    long long Crf = 0;
    // The upper limit depends on the format, so the output's name must have been resolved before
    // this. By the limits in the help text, 60 is accepted for .webm and refused for .mp4.
    if (!ParseCount(Parser.value("crf"), 0, MaxCrf(Format), Crf))
      return QString("export: --crf takes a whole number from 0 to %1 for this format")
          .arg(MaxCrf(Format));
    Options.Encoder.Crf = static_cast<int>(Crf);
  }
  if (!Parser.isSet("preset")) return {};
  if (Format != TExportFormat::Mp4) return "export: --preset is for .mp4 (H.264)";
  // Stored before it is checked, which does no harm because a complaint keeps RunExport from being
  // called.
  Options.Encoder.Preset = Parser.value("preset");
  if (H264Presets().contains(Options.Encoder.Preset)) return {};
  return "export: --preset takes one of " + H264Presets().join(", ");
}

void AddExportOptions(QCommandLineParser& Parser) {
  // The option names must match the strings that the reading functions pass to isSet and value, as
  // an undeclared name counts as not set. The defaults in these texts are plain words, not taken
  // from TExportOptions, so a changed default has to be changed here too.
  Parser.addOptions({
      {{"o", "output"},
       "The clip: .mp4 (H.264), .webm (VP9), .gif, or a folder for numbered "
       "PNG frames.",
       "OUT"},
      {"fps",
       "Frames per second (default 30). A GIF's frames last whole hundredths of a second, "
       "at least 2/100 s: a GIF is made at 100/N frames a second, N being 100/F rounded, so "
       "24 gives 25, 30 gives 33.3 and anything above 40 gives 50.",
       "F"},
      {"duration",
       "Fit the replay into this many seconds, frames taken at evenly spaced "
       "steps (default 20).",
       "SECONDS"},
      {"every", "Take a frame every N replay steps instead.", "N"},
      {"hold", "Show the finished picture this long at the end (default 2).", "SECONDS"},
      {"cover", "Open with the finished picture this long (default 0).", "SECONDS"},
      {"size",
       "Fit the frames into W x H, aspect kept, or keep the canvas size with 'original' "
       "(default: video fits into 1920x1080 and a GIF into 480x480, only ever made smaller; "
       "PNG frames keep the canvas size).",
       "WxH|original"},
      {"crf",
       "Quality of the video, lower is better and larger (default 20 for .mp4, 0 to 51; 32 "
       "for .webm, 0 to 63).",
       "N"},
      {"preset",
       "How long H.264 works on a smaller file: ultrafast ... medium ... veryslow (default "
       "medium).",
       "NAME"},
      {"from", "Start where P percent of the stream has been read (default 0).", "P"},
      {"to", "End where P percent of the stream has been read (default 100).", "P"},
      {"force", "Replace a folder that holds nothing but the frames of an earlier export."},
      {"quiet", "Show no progress."},
      {"ffmpeg", "The ffmpeg program to encode with (default: ffmpeg on the PATH).", "PROGRAM"},
      MemoryLimitOption(),
      TimeLimitOption(),
  });
}

// Fills Options from a parser that has read the export options; a complaint when they do not
// make sense, else empty.
QString ReadExportOptions(const QCommandLineParser& Parser, TExportOptions& Options) {
  // Options.Output must already be filled in by the caller, since the checks below judge the
  // format by it.
  QString Complaint = ReadTiming(Parser, Options);
  if (Complaint.isEmpty()) Complaint = ReadPicture(Parser, Options);
  if (!Complaint.isEmpty()) return Complaint;
  if (Parser.isSet("quiet")) Options.Progress = TProgressShown::No;
  Options.Force = Parser.isSet("force");
  // Tested ahead of OutputFormat so that '-' gets its own explanation.
  if (Options.Output == "-")
    return "export: a clip cannot go to standard output ('-'), as it is checked whole before "
           "it counts as written; name a file (.mp4, .webm, .gif) or a folder";
  if (Parser.isSet("ffmpeg")) Options.Ffmpeg = Parser.value("ffmpeg");
  TExportFormat Format{};
  // Format is needed by ReadEncoder, so this has to come before it.
  if (!OutputFormat(Options.Output, Format))
    return "export: the output must end in .mp4, .webm or .gif, or be a folder";
  Complaint = ReadEncoder(Parser, Format, Options);
  if (!Complaint.isEmpty()) return Complaint;
  return ReadMemoryLimit(Parser, "export", Options.BudgetBytes);
}

}  // namespace

int RunExportCommand(const QString& Program, const QStringList& Rest, QTextStream& Out,
                     QTextStream& Err) {
  QCommandLineParser Parser;
  Parser.setApplicationDescription(
      "Replays a recording once and writes it as a time-lapse clip, through the ffmpeg "
      "program for video. A canvas that changes size is letterboxed into one frame size.\n" +
      OverwriteRule() +
      "\nExit status: 0 when the clip was written; 1 when the recording is broken, the export "
      "passes the memory or time limit or the clip cannot be made whole (an existing output "
      "is left as it was); 2 for a usage error; 128 + N when stopped by signal N.");
  // Has to run before ParseFileCommand, which parses at once and would report undeclared options
  // as unknown.
  AddExportOptions(Parser);
  int Status = 0;
  const auto File = ParseFileCommand(Parser, Program, "export", "Replay a recording into a clip.",
                                     Rest, Out, Err, Status);
  if (!File) return Status;
  // QCommandLineParser has no required options, so a missing -o is caught by hand.
  if (!Parser.isSet("output")) return UsageError(Err, "export: no output given (-o)");
  TExportOptions Options;
  Options.Input = *File;
  Options.Output = Parser.value("output");
  QString Complaint = ReadExportOptions(Parser, Options);
  // Comes last so that the time limit starts only for a command line that is otherwise accepted.
  if (Complaint.isEmpty()) Complaint = StartTimeLimit(Parser, "export", Options.Input);
  if (!Complaint.isEmpty()) return UsageError(Err, Complaint);
  return RunExport(Options, Err);
}
