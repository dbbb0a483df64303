#include "Export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

#include "ExportSinks.h"
#include "FrameQueue.h"
#include "FrameSchedule.h"
#include "document/Replay.h"
#include "eventfile/StepWalk.h"

namespace {

// About nine hours at 30 frames a second.
constexpr std::uint64_t MaxFrames = 1'000'000;
// Frames waiting for the encoder: a few, and not more than this many bytes unless one alone.
constexpr std::size_t MaxQueuedFrames = 4;
constexpr std::size_t MaxQueuedBytes = std::size_t{64} << 20;

using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point Start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
}

std::uint64_t FramesFor(double Seconds, double Fps) {
  return static_cast<std::uint64_t>(std::llround(Seconds * Fps));
}

// The clip to make: the frames' steps, how it opens and closes, and the frame layout.
struct TClipPlan {
  std::string Input;
  std::size_t BudgetBytes = 0;
  TFrameSchedule Schedule = TFrameSchedule::Spread(1, 1, 1);
  TFrameLayout Layout{QSize(2, 2), QSize(), TEvenSides::No};
  std::uint64_t Last = 1;  // the step of the finished picture
  std::uint64_t CoverFrames = 0;
  std::uint64_t HoldFrames = 0;

  std::uint64_t TotalFrames() const { return CoverFrames + Schedule.Count() + HoldFrames; }
};

// The first pass: a walk over the records, no replay.
bool PlanClip(const ExportOptions& Options, TExportFormat Format, TClipPlan& Plan, QString& Error) {
  Plan.Input = QFile::encodeName(Options.Input).toStdString();
  Plan.BudgetBytes = Options.BudgetBytes;
  TEventPacket Packet;
  bool Locked = false;
  TScanReport Report;
  if (!Packet.LoadFromFile(Plan.Input, Locked, &Report)) {
    Error = BrokenText(Report);
    return false;
  }
  const TStepRange Range = FindStepRange(Packet.Buffer(), Options.From, Options.To);
  Plan.Last = Range.Last;
  Plan.Schedule = Options.Every != 0
                      ? TFrameSchedule::Every(Range.First, Range.Last, Options.Every)
                      : TFrameSchedule::Spread(Range.First, Range.Last,
                                               FramesFor(Options.Duration, Options.Fps));
  const bool Video = Format == TExportFormat::Mp4 || Format == TExportFormat::WebM;
  Plan.Layout = TFrameLayout(QSize(Range.LargestWidth, Range.LargestHeight), Options.Size,
                             Video ? TEvenSides::Yes : TEvenSides::No);
  Plan.CoverFrames = FramesFor(Options.Cover, Options.Fps);
  Plan.HoldFrames = FramesFor(Options.Hold, Options.Fps);
  if (Plan.TotalFrames() <= MaxFrames) return true;
  Error =
      QString("the clip would have %1 frames, more than %2").arg(Plan.TotalFrames()).arg(MaxFrames);
  return false;
}

// Replays the input once (twice with a cover, whose finished picture comes first) and makes
// the clip's frames into the queue; runs on a thread of its own.
class TFrameProducer {
public:
  TFrameProducer(const TClipPlan& Plan, TFrameQueue& Queue) : FPlan(Plan), FQueue(Queue) {}

  void Run() {
    if (FPlan.CoverFrames == 0 || Picture(FPlan.Last, FPlan.CoverFrames)) Clip();
    FQueue.Close();
  }
  const QString& Error() const { return FError; }
  double ReplayMs() const { return FReplayMs; }
  double ComposeMs() const { return FComposeMs; }

private:
  // The finished picture alone, Repeat times.
  bool Picture(std::uint64_t Step, std::uint64_t Repeat) {
    TReplay Replay(FPlan.BudgetBytes);
    return Open(Replay) && Advance(Replay, Step) && Emit(Replay, Repeat);
  }

  void Clip() {
    TReplay Replay(FPlan.BudgetBytes);
    if (!Open(Replay)) return;
    const TFrameSchedule& S = FPlan.Schedule;
    for (std::uint64_t I = 0; I < S.Count();) {
      const std::uint64_t Step = S.Step(I);
      std::uint64_t Next = I + 1;
      while (Next < S.Count() && S.Step(Next) == Step) ++Next;
      const std::uint64_t Repeat = Next - I + (Next == S.Count() ? FPlan.HoldFrames : 0);
      if (!Advance(Replay, Step) || !Emit(Replay, Repeat)) return;
      I = Next;
    }
  }

  bool Open(TReplay& Replay) {
    const auto Start = TClock::now();
    const bool Opened = Replay.Open(FPlan.Input);
    FReplayMs += MsSince(Start);
    if (!Opened) FError = BrokenText(Replay.ScanReport());
    return Opened;
  }

  bool Advance(TReplay& Replay, std::uint64_t Step) {
    const auto Start = TClock::now();
    while (Replay.Steps() < Step && Replay.StepOnce()) {
    }
    FReplayMs += MsSince(Start);
    if (Replay.State() == TReplayState::OverBudget) {
      FError = QString::fromStdString(Replay.Error());
      return false;
    }
    if (Replay.Steps() >= Step) return true;
    FError = QString("the replay ended at step %1, before step %2").arg(Replay.Steps()).arg(Step);
    return false;
  }

  bool Emit(const TReplay& Replay, std::uint64_t Repeat) {
    const auto Start = TClock::now();
    TFrame Frame;
    ComposeFrame(Replay.Paper().Canvas(), FPlan.Layout, Frame);
    Frame.Repeat = Repeat;
    Frame.Progress = Replay.Progress();
    FComposeMs += MsSince(Start);
    return FQueue.Push(std::move(Frame));  // False: the writer gave up and says why
  }

  const TClipPlan& FPlan;
  TFrameQueue& FQueue;
  QString FError;
  double FReplayMs = 0;
  double FComposeMs = 0;
};

// The progress line of an export: how far the stream and the frames are, and the time left
// of the current phase, judged by its frames.
class TExportProgress {
public:
  TExportProgress(QTextStream& Err, TProgressShown Shown, std::uint64_t Frames)
      : FLine(Err, Shown), FFrames(Frames) {}

  void Phase(const QString& Name, std::function<std::int64_t()> FramesDone) {
    FName = Name;
    FPercent = -1;
    FFramesDone = std::move(FramesDone);
    FStart = TClock::now();
  }
  void SetStreamPercent(float Percent) { FPercent = Percent; }
  void Update(TLineUpdate When = TLineUpdate::WhenDue) {
    FLine.Update([this] { return Text(); }, When);
  }
  std::function<void()> Tick() {
    return [this] { Update(); };
  }

private:
  QString Text() const {
    const std::int64_t Done = FFramesDone ? FFramesDone() : 0;
    QString Line = FName + ": ";
    if (FPercent >= 0) Line += QString("%1% of the stream, ").arg(static_cast<int>(FPercent));
    Line += QString("%1 of %2 frames").arg(Done).arg(FFrames);
    if (Done <= 0) return Line;
    const double LeftMs = MsSince(FStart) * (static_cast<double>(FFrames) - Done) / Done;
    const auto Seconds = static_cast<long long>(LeftMs / 1000);
    return Line + QString(", %1:%2 left").arg(Seconds / 60).arg(Seconds % 60, 2, 10, QChar('0'));
  }

  TProgressLine FLine;
  std::uint64_t FFrames;
  QString FName;
  std::function<std::int64_t()> FFramesDone;
  float FPercent = -1;  // below 0: not shown
  TClock::time_point FStart = TClock::now();
};

std::unique_ptr<IFrameSink> MakeSink(TExportFormat Format, const ExportOptions& Options,
                                     const TClipPlan& Plan, const TOutputStage& Stage,
                                     std::function<void()> Tick) {
  if (Format == TExportFormat::PngFolder)
    return std::make_unique<TPngFolderSink>(Stage.Path("frames"));
  const TRawVideo Input{Plan.Layout.FrameSize(), Options.Fps};
  const QString Target = Stage.Path(Format == TExportFormat::Gif ? "clip.mkv" : "clip");
  return std::make_unique<TEncoderSink>(
      Options.Ffmpeg, EncodeArguments(Format, Input, Options.Deadline, Target), std::move(Tick));
}

// Hands every frame of the queue to the sink; on a failure the queue is cancelled.
bool WriteFrames(TFrameQueue& Queue, IFrameSink& Sink, TExportProgress& Progress,
                 ExportTimings& Timings, QString& Error) {
  TFrame Frame;
  for (;;) {
    auto Start = TClock::now();
    const bool Got = Queue.Pop(Frame);
    Timings.FramesMs += MsSince(Start);
    if (!Got) return true;
    Progress.SetStreamPercent(Frame.Progress);
    Start = TClock::now();
    const bool Written = Sink.Write(Frame, Error);
    Timings.EncoderMs += MsSince(Start);
    if (!Written) {
      Queue.Cancel();
      return false;
    }
    Progress.Update();
  }
}

// The GIF's two passes over the staged clip: its palette, then the picture.
bool WriteGif(const ExportOptions& Options, const TOutputStage& Stage, TExportProgress& Progress,
              QString& Error) {
  const QString Clip = Stage.Path("clip.mkv");
  const QString Palette = Stage.Path("palette.png");
  const QStringList Passes[] = {PaletteArguments(Clip, Palette),
                                GifArguments(Clip, Palette, Stage.Path("clip"))};
  const char* Names[] = {"palette", "gif"};
  for (int I = 0; I < 2; ++I) {
    TFfmpegProcess Pass(Options.Ffmpeg, Passes[I], Progress.Tick());
    Progress.Phase(Names[I], [&Pass] { return Pass.FramesDone(); });
    if (!Pass.Start(Error) || !Pass.Finish(Error)) return false;
  }
  return true;
}

std::size_t QueueCapacity(QSize Frame) {
  const std::size_t Bytes = static_cast<std::size_t>(Frame.width()) * Frame.height() * 4;
  return std::clamp<std::size_t>(MaxQueuedBytes / std::max<std::size_t>(Bytes, 1), 1,
                                 MaxQueuedFrames);
}

// What stands under the output's name and would keep a finished export from taking it.
QString OutputObstacle(const QString& Output, TExportFormat Format) {
  const QFileInfo Info(Output);
  if (!Info.exists()) return {};
  if (Format != TExportFormat::PngFolder) return Info.isDir() ? "is a folder" : QString();
  if (Info.isDir() && QDir(Output).isEmpty()) return {};
  return "already exists and is not an empty folder";
}

// Runs the replay and the writer at once, then puts the output in place. On a failure,
// Error says why and Culprit names the file it concerns.
bool MakeClip(const ExportOptions& Options, TExportFormat Format, const TClipPlan& Plan,
              QTextStream& Err, ExportTimings& Timings, QString& Culprit, QString& Error) {
  Culprit = Options.Output;
  TOutputStage Stage(Options.Output);
  if (!Stage.Ready(Error)) return false;
  TExportProgress Progress(Err, Options.Progress, Plan.TotalFrames());
  const std::unique_ptr<IFrameSink> Sink = MakeSink(Format, Options, Plan, Stage, Progress.Tick());
  Progress.Phase("export", [&Sink] { return Sink->FramesDone(); });
  if (!Sink->Start(Error)) return false;

  TFrameQueue Queue(QueueCapacity(Plan.Layout.FrameSize()));
  TFrameProducer Producer(Plan, Queue);
  std::thread Replay([&Producer] { Producer.Run(); });
  const bool Written = WriteFrames(Queue, *Sink, Progress, Timings, Error);
  Replay.join();
  Timings.ReplayMs = Producer.ReplayMs();
  Timings.ComposeMs = Producer.ComposeMs();
  if (!Producer.Error().isEmpty()) {
    Culprit = Options.Input;
    Error = Producer.Error();
    return false;
  }
  if (!Written) return false;

  const auto Start = TClock::now();
  const bool Finished = Sink->Finish(Error) &&
                        (Format != TExportFormat::Gif || WriteGif(Options, Stage, Progress, Error));
  Timings.FinishMs = MsSince(Start);
  Progress.Update(TLineUpdate::Final);
  return Finished && Stage.Commit(Format == TExportFormat::PngFolder ? "frames" : "clip", Error);
}

}  // namespace

bool OutputFormat(const QString& Output, TExportFormat& Format) {
  const QFileInfo Info(Output);
  const QString Suffix = Info.suffix().toLower();
  if (Suffix == "mp4")
    Format = TExportFormat::Mp4;
  else if (Suffix == "webm")
    Format = TExportFormat::WebM;
  else if (Suffix == "gif")
    Format = TExportFormat::Gif;
  else if (Output.endsWith('/') || Info.isDir() || Suffix.isEmpty())
    Format = TExportFormat::PngFolder;
  else
    return false;
  return true;
}

int RunExport(const ExportOptions& Options, QTextStream& Err, ExportTimings* Timings) {
  const auto Start = TClock::now();
  ExportTimings Unused;
  ExportTimings& T = Timings ? *Timings : Unused;
  T = {};
  TExportFormat Format{};
  if (!OutputFormat(Options.Output, Format))
    return Failure(Err, Options.Output,
                   "unknown kind of output: give .mp4, .webm, .gif or a folder");
  const QString Obstacle = OutputObstacle(Options.Output, Format);
  if (!Obstacle.isEmpty()) return Failure(Err, Options.Output, Obstacle);
  TClipPlan Plan;
  QString Error;
  if (!PlanClip(Options, Format, Plan, Error)) return Failure(Err, Options.Input, Error);
  QString Culprit;
  if (!MakeClip(Options, Format, Plan, Err, T, Culprit, Error)) return Failure(Err, Culprit, Error);
  T.Frames = static_cast<std::int64_t>(Plan.TotalFrames());
  T.TotalMs = MsSince(Start);
  return 0;
}
