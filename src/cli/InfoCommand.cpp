#include "InfoCommand.h"

#include <chrono>

#include "CommandParsing.h"
#include "document/Replay.h"
#include "export/CanvasImage.h"
#include "export/Console.h"
#include "export/RecordingInput.h"

namespace {

using TClock = std::chrono::steady_clock;

constexpr const char* ToolNames[] = {"Pen", "Mixer", "Blur", "Eraser", "Soften"};

QString Seconds(double Ms) { return QString::number(Ms / 1000, 'f', 1) + " s"; }

QString CanvasLines(const TStepSurvey& S) {
  QString Text = "  canvas sizes:\n";
  for (const TCanvasSpan& C : S.Canvases) {
    Text += QString("    %1 x %2 from step %3").arg(C.Width).arg(C.Height).arg(C.Step);
    if (C.Step > 1) Text += QString(" (%1 %)").arg(static_cast<int>(C.Progress));
    Text += "\n";
  }
  if (S.CanvasSpans > S.Canvases.size())
    Text += QString("    and %1 more changes\n").arg(S.CanvasSpans - S.Canvases.size());
  return Text;
}

QString StrokeLine(const TStepSurvey& S) {
  std::uint64_t Total = 0;
  QStringList Kinds;
  for (int K = 0; K < 5; ++K) {
    Total += S.Strokes[K];
    if (S.Strokes[K] != 0) Kinds << QString("%1 %2").arg(ToolNames[K]).arg(S.Strokes[K]);
  }
  QString Text = QString("  strokes: %1").arg(Total);
  if (!Kinds.isEmpty()) Text += " (" + Kinds.join(", ") + ")";
  if (S.StraightStrokes != 0) Text += QString(", %1 of them straight").arg(S.StraightStrokes);
  return Text + "\n";
}

// Replays the file to its end, timing every step after the first; the canvas stays in Replay.
void ReplayTimed(TReplay& Replay, const TInputFile& Input, RecordingInfo& Info) {
  if (!Replay.OpenBytes(Input.Bytes)) {
    Info.ReplayError = "the replay could not start";
    return;
  }
  for (bool More = Replay.Playing(); More;) {
    const auto Start = TClock::now();
    More = Replay.StepOnce();
    Info.Estimate.Add(std::chrono::duration<double, std::milli>(TClock::now() - Start).count());
  }
  if (Replay.State() == TReplayState::OverBudget)
    Info.ReplayError = QString::fromStdString(Replay.Error());
  const TLayerMng* Layers = Replay.Paper().LayerMng();
  Info.LayersAtEnd = Layers ? Layers->LastIndex() + 1 : 0;
}

}  // namespace

QString InfoText(const RecordingInfo& Info) {
  QString Text = CheckText(Info.Check);
  if (!Info.Check.Valid) return Text;
  const TStepSurvey& S = Info.Survey;
  Text += QString("  replay steps: %1\n").arg(S.Steps);
  Text += CanvasLines(S);
  Text += StrokeLine(S);
  if (!Info.ReplayError.isEmpty()) return Text + "  replay stopped: " + Info.ReplayError + "\n";
  Text += QString("  layers at the end: %1\n").arg(Info.LayersAtEnd);
  Text += QString(
              "  replay in the viewer: about %1, %2 with the drawing wait (painting not "
              "counted)\n")
              .arg(Seconds(Info.Estimate.StepsMs), Seconds(Info.Estimate.WaitedMs));
  return Text;
}

int RunInfo(const InfoOptions& Options, QTextStream& Out, QTextStream& Err) {
  RecordingInfo Info;
  const FileCheck& Check = Info.Check;
  const TInputFile Input = ReadRecording(Options.Input);
  {
    TEventPacket Packet;
    Info.Check = CheckInput(Options.Input, Input, Packet);
    if (Check.Valid) Info.Survey = SurveySteps(Packet.Buffer());
  }
  TReplay Replay(Options.BudgetBytes);
  if (Check.Valid) ReplayTimed(Replay, Input, Info);
  Out << InfoText(Info);
  Out.flush();
  if (!Check.Valid || !Info.ReplayError.isEmpty()) return 1;
  if (Options.Thumbnail.isEmpty()) return 0;
  const QImage Picture = Thumbnail(CanvasImage(Replay.Paper().Canvas()), Options.ThumbnailBox);
  QString Error;
  const TWriteResult Written = SavePng(Picture, Options.Thumbnail, Error);
  if (Written != TWriteResult::Written) return OutputStatus(Written, Err, Options.Thumbnail, Error);
  Out << QString("  thumbnail: %1 (%2 x %3)\n")
             .arg(Options.Thumbnail)
             .arg(Picture.width())
             .arg(Picture.height());
  Out.flush();
  return 0;
}

int RunInfoCommand(const QString& Program, const QStringList& Rest, QTextStream& Out,
                   QTextStream& Err) {
  QCommandLineParser Parser;
  Parser.setApplicationDescription(
      "Tells what is in a recording: what check tells, and the replay steps, the canvas sizes "
      "over time, the strokes by tool kind, the layers at the end and how long the viewer "
      "would replay it, with and without its drawing wait. The file is replayed once.\n"
      "Exit status: 0 for a valid recording that replays to its end within the limits, 1 "
      "otherwise, 2 for a usage error, 128 + N when stopped by signal N.");
  Parser.addOptions({
      {"thumbnail", "Also write the finished picture as a small PNG.", "OUT.png"},
      {"size", "Fit the thumbnail into W x H, aspect kept (default 256x256).", "WxH"},
      MemoryLimitOption(),
      TimeLimitOption(),
  });
  int Status = 0;
  const auto File = ParseFileCommand(Parser, Program, "info", "Tell what is in a recording.", Rest,
                                     Out, Err, Status);
  if (!File) return Status;
  InfoOptions Options;
  Options.Input = *File;
  Options.Thumbnail = Parser.value("thumbnail");
  if (Parser.isSet("size")) {
    Options.ThumbnailBox = ParseSize(Parser.value("size"));
    if (!Options.ThumbnailBox.isValid())
      return UsageError(Err, "info: --size takes WIDTHxHEIGHT, both at least 1");
  }
  QString Complaint = ReadMemoryLimit(Parser, "info", Options.BudgetBytes);
  if (Complaint.isEmpty()) Complaint = StartTimeLimit(Parser, "info", Options.Input);
  if (!Complaint.isEmpty()) return UsageError(Err, Complaint);
  return RunInfo(Options, Out, Err);
}
