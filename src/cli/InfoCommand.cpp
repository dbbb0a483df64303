/*
 * Tells what recordings contain and how long they take to replay, as text or JSON. For each file,
 * InfoOnFile reads the bytes, checks them, surveys the steps and replays the stream, gathering the
 * findings in one TRecordingInfo that InfoText or InfoObject then prints. A file that fails the
 * check is neither surveyed nor replayed, and one whose replay fails gets no thumbnail. The
 * printers leave out the fields of stages that were not reached, so they must test the same
 * conditions in the same order.
 */
#include "InfoCommand.h"

#include <QCommandLineParser>
#include <QJsonArray>

#include <algorithm>
#include <chrono>

#include "CommandParsing.h"
#include "document/Replay.h"
#include "export/CanvasImage.h"
#include "export/Console.h"
#include "export/RecordingInput.h"

namespace {

using TClock = std::chrono::steady_clock;

// The position of a name is the index of its count in TStepSurvey::Strokes, so the order matters.
// In lower case the names are also the keys of the JSON output, and renaming one changes that
// format.
constexpr const char* ToolNames[] = {"Pen", "Mixer", "Blur", "Eraser", "Soften"};
// Bounds the loops that index both ToolNames and Strokes, so it must match the number of names.
constexpr int ToolCount = 5;

// Takes milliseconds: 12345 gives "12.3 s".
QString Seconds(double Ms) { return QString::number(Ms / 1000, 'f', 1) + " s"; }

std::uint64_t StrokeTotal(const TStepSurvey& S) {
  std::uint64_t Total = 0;
  for (std::uint64_t Count : S.Strokes) Total += Count;
  return Total;
}

QString CanvasLines(const TStepSurvey& S) {
  QString Text = "  canvas sizes:\n";
  for (const TCanvasSpan& C : S.Canvases) {
    Text += QString("    %1 x %2 from step %3").arg(C.Width).arg(C.Height).arg(C.Step);
    // The percentage is cut, not rounded, so 42.9 shows as 42; the JSON output keeps the full
    // value. A canvas set up by the first step gets no percentage.
    if (C.Step > 1) Text += QString(" (%1 %)").arg(static_cast<int>(C.Progress));
    Text += "\n";
  }
  // Canvases may list fewer entries than CanvasSpans counted. With 70 spans and 64 listed, the
  // line says "and 6 more changes".
  if (S.CanvasSpans > S.Canvases.size())
    Text += QString("    and %1 more changes\n").arg(S.CanvasSpans - S.Canvases.size());
  return Text;
}

QString StrokeLine(const TStepSurvey& S) {
  QStringList Kinds;
  for (int K = 0; K < ToolCount; ++K) {
    // Kinds without strokes are left out here, while the JSON output lists them with 0.
    if (S.Strokes[K] != 0) Kinds << QString("%1 %2").arg(ToolNames[K]).arg(S.Strokes[K]);
  }
  // Ten pen and two eraser strokes, three of them straight, give "strokes: 12 (Pen 10, Eraser 2),
  // 3 of them straight".
  QString Text = QString("  strokes: %1").arg(StrokeTotal(S));
  if (!Kinds.isEmpty()) Text += " (" + Kinds.join(", ") + ")";
  if (S.StraightStrokes != 0) Text += QString(", %1 of them straight").arg(S.StraightStrokes);
  return Text + "\n";
}

// Replays the file to its end, timing every step after the first; the canvas stays in Replay.
void ReplayTimed(TReplay& Replay, const TInputFile& Input, TRecordingInfo& Info) {
  if (!Replay.OpenBytes(Input.Bytes)) {
    Info.ReplayError = "the replay could not start";
    return;
  }
  // Playing() is asked first, so a replay that is already over after opening is not stepped again.
  // The step that ends the replay is still timed, as More is tested only after Add.
  for (bool More = Replay.Playing(); More;) {
    const auto Start = TClock::now();
    More = Replay.StepOnce();
    Info.Estimate.Add(std::chrono::duration<double, std::milli>(TClock::now() - Start).count());
  }
  if (Replay.State() == TReplayState::OverBudget)
    Info.ReplayError = QString::fromStdString(Replay.Error());
  // LastIndex() counts from 0, so a last index of 2 means 3 layers; without a layer manager the
  // number is 0.
  const TLayerMng* Layers = Replay.Paper().LayerMng();
  Info.LayersAtEnd = Layers ? Layers->LastIndex() + 1 : 0;
}

// Writes the finished picture as the thumbnail asked for; the exit status of that.
int WriteThumbnail(const TReplay& Replay, const TInfoOptions& Options, TRecordingInfo& Info,
                   QTextStream& Err) {
  // Reads the canvas as the replay left it, so this may run only after ReplayTimed has finished
  // without an error.
  const QImage Picture = Thumbnail(CanvasImage(Replay.Paper().Canvas()), Options.ThumbnailBox);
  QString Error;
  const TWriteResult Written =
      SavePicture(Picture, Options.Thumbnail, Options.ThumbnailFormat, Error);
  // Info.Thumbnail stays empty on failure, so the output does not mention a thumbnail, though the
  // rest is still printed.
  if (Written != TWriteResult::Written) return OutputStatus(Written, Err, Options.Thumbnail, Error);
  Info.Thumbnail = Options.Thumbnail;
  Info.ThumbnailSize = Picture.size();
  return 0;
}

// Tells about one file; 0 when it is valid and replays to its end (and the thumbnail, when
// asked for, was written), else the exit status of what failed.
int InfoOnFile(const QString& Path, const TInfoOptions& Options, QTextStream& Out,
               QTextStream& Err) {
  TRecordingInfo Info;
  // A reference into Info, so it sees the result that CheckInput's assignment stores further down.
  const TFileCheck& Check = Info.Check;
  const TInputFile Input = ReadRecording(Path);
  {
    // The block ends Packet's life before the replay starts. The replay opens Input.Bytes afresh,
    // so Input has to outlive the block.
    TEventPacket Packet;
    Info.Check = CheckInput(Path, Input, Packet);
    if (Check.Valid) Info.Survey = SurveySteps(Packet.Buffer());
  }
  // Declared here and not in ReplayTimed because the thumbnail is drawn from its canvas
  // afterwards.
  TReplay Replay(Options.BudgetBytes);
  if (Check.Valid) ReplayTimed(Replay, Input, Info);
  const bool Replayed = Check.Valid && Info.ReplayError.isEmpty();
  // WriteThumbnail runs inside this expression and fills in Info's thumbnail fields, so Status
  // must be worked out before Info is printed.
  const int Status = !Replayed                    ? 1
                     : Options.Thumbnail.isEmpty() ? 0
                                                   : WriteThumbnail(Replay, Options, Info, Err);
  if (Options.Format == TCheckFormat::Json)
    Out << QString::fromUtf8(JsonLine(InfoObject(Info))) << "\n";
  else
    Out << InfoText(Info);
  // Puts out each file's result before the next file's replay begins, which may take long.
  Out.flush();
  return Status;
}

}  // namespace

QString InfoText(const TRecordingInfo& Info) {
  QString Text = CheckText(Info.Check);
  // Survey was not filled for an invalid file, so nothing below may be printed.
  if (!Info.Check.Valid) return Text;
  const TStepSurvey& S = Info.Survey;
  Text += QString("  replay steps: %1\n").arg(S.Steps);
  Text += CanvasLines(S);
  Text += StrokeLine(S);
  // Layers and times would describe only part of the recording after a stopped replay, so the text
  // ends here; InfoObject returns at the same point.
  if (!Info.ReplayError.isEmpty()) return Text + "  replay stopped: " + Info.ReplayError + "\n";
  Text += QString("  layers at the end: %1\n").arg(Info.LayersAtEnd);
  Text += QString(
              "  replay in the viewer: about %1, %2 with the drawing wait (painting not "
              "counted)\n")
              .arg(Seconds(Info.Estimate.StepsMs), Seconds(Info.Estimate.WaitedMs));
  if (!Info.Thumbnail.isEmpty())
    Text += QString("  thumbnail: %1 (%2 x %3)\n")
                .arg(Info.Thumbnail)
                .arg(Info.ThumbnailSize.width())
                .arg(Info.ThumbnailSize.height());
  return Text;
}

QJsonObject InfoObject(const TRecordingInfo& Info) {
  QJsonObject Json = CheckObject(Info.Check);
  if (!Info.Check.Valid) return Json;
  const TStepSurvey& S = Info.Survey;
  QJsonArray Canvases;
  for (const TCanvasSpan& C : S.Canvases) {
    // QJsonValue takes signed 64-bit integers but not unsigned ones, hence the casts here and
    // below.
    Canvases.append(QJsonObject{{"step", static_cast<qint64>(C.Step)},
                                {"percent", C.Progress},
                                {"width", C.Width},
                                {"height", C.Height}});
  }
  QJsonObject Strokes;
  for (int K = 0; K < ToolCount; ++K)
    Strokes[QString(ToolNames[K]).toLower()] = static_cast<qint64>(S.Strokes[K]);
  Json["steps"] = static_cast<qint64>(S.Steps);
  Json["canvas_sizes"] = Canvases;
  // May be larger than the length of canvas_sizes, which tells a reader that the list is cut
  // short.
  Json["canvas_size_count"] = static_cast<qint64>(S.CanvasSpans);
  Json["strokes"] = Strokes;
  Json["stroke_count"] = static_cast<qint64>(StrokeTotal(S));
  Json["straight_strokes"] = static_cast<qint64>(S.StraightStrokes);
  // Present for every valid file, with null meaning that the replay reached its end. The keys
  // added further down exist only in that case.
  Json["replay_error"] = Info.ReplayError.isEmpty() ? QJsonValue() : QJsonValue(Info.ReplayError);
  if (!Info.ReplayError.isEmpty()) return Json;
  Json["layers_at_end"] = Info.LayersAtEnd;
  Json["replay_seconds"] = Info.Estimate.StepsMs / 1000;
  Json["replay_seconds_with_wait"] = Info.Estimate.WaitedMs / 1000;
  if (!Info.Thumbnail.isEmpty()) {
    Json["thumbnail"] = QJsonObject{{"file", Info.Thumbnail},
                                    {"width", Info.ThumbnailSize.width()},
                                    {"height", Info.ThumbnailSize.height()}};
  }
  return Json;
}

int RunInfo(const TInfoOptions& Options, QTextStream& Out, QTextStream& Err) {
  int Status = 0;
  // A failing file does not stop the others, and the highest status wins: 0, 1, 0 gives 1.
  for (const QString& Input : Options.Inputs)
    Status = std::max(Status, InfoOnFile(Input, Options, Out, Err));
  return Status;
}

int RunInfoCommand(const QString& Program, const QStringList& Rest, QTextStream& Out,
                   QTextStream& Err) {
  QCommandLineParser Parser;
  Parser.setApplicationDescription(
      "Tells what is in recordings: what check tells, and the replay steps, the canvas sizes "
      "over time, the strokes by tool kind, the layers at the end and how long the viewer "
      "would replay it, with and without its drawing wait. Each file is replayed once.\n"
      + OverwriteRule() + "\n"
      "Exit status: 0 when every file is a valid recording that replays to its end within "
      "the limits, 1 otherwise, 2 for a usage error, 128 + N when stopped by signal N.");
  Parser.addOptions({
      {"json", "Print one JSON object per file, one per line."},
      {"thumbnail",
       "Also write the finished picture as a small picture, of the kind its extension names "
       "as for render (of one file).",
       "OUT"},
      {"size", "Fit the thumbnail into W x H, aspect kept (default 256x256).", "WxH"},
      MemoryLimitOption(),
      TimeLimitOption(),
  });
  Parser.addPositionalArgument("info", "Tell what is in recordings.", "info");
  Parser.addPositionalArgument("files", "The event files (.vur).", "FILE...");
  int Status = 0;
  const auto Files = ParseCommand(Parser, Program, "info", Rest, Out, Err, Status);
  if (!Files) return Status;
  if (Files->isEmpty()) return UsageError(Err, "info: no files given");
  TInfoOptions Options;
  Options.Inputs = *Files;
  if (Parser.isSet("json")) Options.Format = TCheckFormat::Json;
  // Empty when the option is not given, and an empty name stands for no thumbnail from here on.
  Options.Thumbnail = Parser.value("thumbnail");
  if (!Options.Thumbnail.isEmpty()) {
    if (Files->size() > 1) return UsageError(Err, "info: --thumbnail is for one file");
    if (Options.Thumbnail == "-")
      return UsageError(Err,
                        "info: the thumbnail cannot go to standard output, which has the text");
    // The format is settled before any file is read, so an unusable name is refused without
    // waiting for a replay.
    Options.ThumbnailFormat = PictureFormat(Options.Thumbnail);
    if (Options.ThumbnailFormat.isEmpty())
      return UsageError(Err, "info: the thumbnail must end in " + PictureExtensions());
  }
  // Checked even without --thumbnail, though the box is used only when a thumbnail is written.
  if (Parser.isSet("size")) {
    Options.ThumbnailBox = ParseSize(Parser.value("size"));
    if (!Options.ThumbnailBox.isValid())
      return UsageError(Err, "info: --size takes WIDTHxHEIGHT, both at least 1");
  }
  QString Complaint = ReadMemoryLimit(Parser, "info", Options.BudgetBytes);
  // The limit is started once, ahead of the loop over the files, so several files share it and it
  // goes by the command's name instead of one file's.
  const QString Named = Files->size() == 1 ? Files->front() : QString("info");
  if (Complaint.isEmpty()) Complaint = StartTimeLimit(Parser, "info", Named);
  if (!Complaint.isEmpty()) return UsageError(Err, Complaint);
  return RunInfo(Options, Out, Err);
}
