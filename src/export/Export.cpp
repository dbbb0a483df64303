#include "Export.h"

#include <sys/stat.h>

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "ExportSinks.h"
#include "FrameQueue.h"
#include "FrameSchedule.h"
#include "PathBytes.h"
#include "RecordingInput.h"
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
  std::vector<std::uint8_t> Recording;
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
  TInputFile Input = ReadRecording(Options.Input);
  Plan.BudgetBytes = Options.BudgetBytes;
  TEventPacket Packet;
  bool Locked = false;
  TScanReport Report;
  if (!Packet.LoadFromBytes(Input.Bytes, Locked, &Report)) {
    Error = RecordingFault(Input, Report);
    return false;
  }
  Plan.Recording = std::move(Input.Bytes);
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
    const bool Opened = Replay.OpenBytes(FPlan.Recording);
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

// ffmpeg runs in the stage folder and names its files relative to it.
TFfmpegSetup FfmpegSetup(const ExportOptions& Options, const TOutputStage& Stage) {
  return {Options.Ffmpeg, Stage.Folder(), Options.StallSeconds};
}

std::unique_ptr<IFrameSink> MakeSink(TExportFormat Format, const ExportOptions& Options,
                                     const TClipPlan& Plan, const TOutputStage& Stage,
                                     std::function<void()> Tick) {
  if (Format == TExportFormat::PngFolder) return std::make_unique<TPngFolderSink>(Stage, "frames");
  const TRawVideo Input{Plan.Layout.FrameSize(), Options.Fps};
  const char* Target = Format == TExportFormat::Gif ? "clip.mkv" : "clip";
  return std::make_unique<TEncoderSink>(FfmpegSetup(Options, Stage),
                                        EncodeArguments(Format, Input, Options.Deadline, Target),
                                        Target, std::move(Tick));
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

// Runs one pass of ffmpeg over the staged files, shown as the phase Name.
bool RunPass(TFfmpegProcess& Pass, const QString& Name, TExportProgress& Progress, QString& Error) {
  Progress.Phase(Name, [&Pass] { return Pass.FramesDone(); });
  return Pass.Start(Error) && Pass.Finish(Error);
}

// The GIF's two passes over the staged clip: its palette, then the picture. The palette is a
// picture, whose writer reports no size; a broken one fails the second pass.
bool WriteGif(const ExportOptions& Options, const TOutputStage& Stage, TExportProgress& Progress,
              QString& Error) {
  TFfmpegProcess Palette(FfmpegSetup(Options, Stage), PaletteArguments("clip.mkv", "palette.png"),
                         Progress.Tick());
  if (!RunPass(Palette, "palette", Progress, Error)) return false;
  TFfmpegProcess Gif(FfmpegSetup(Options, Stage), GifArguments("clip.mkv", "palette.png", "clip"),
                     Progress.Tick());
  return RunPass(Gif, "gif", Progress, Error) && Gif.HoldsAllBytes("clip", Error);
}

// Whether the staged clip reads back whole, with all of its frames: a clip cut short by a
// full disk may lack its index or its last frames.
bool ReadsBack(const ExportOptions& Options, const TOutputStage& Stage, std::uint64_t Frames,
               TExportProgress& Progress, QString& Error) {
  TFfmpegProcess Reading(FfmpegSetup(Options, Stage), ReadBackArguments("clip"), Progress.Tick());
  if (!RunPass(Reading, "check", Progress, Error)) {
    Error = "the clip does not read back: " + Error;
    return false;
  }
  if (Reading.FramesDone() == static_cast<std::int64_t>(Frames)) return true;
  Error = QString("the clip holds %1 of its %2 frames").arg(Reading.FramesDone()).arg(Frames);
  return false;
}

std::size_t QueueCapacity(QSize Frame) {
  const std::size_t Bytes = static_cast<std::size_t>(Frame.width()) * Frame.height() * 4;
  return std::clamp<std::size_t>(MaxQueuedBytes / std::max<std::size_t>(Bytes, 1), 1,
                                 MaxQueuedFrames);
}

bool IsEmptyFolder(const std::string& Path) {
  std::error_code Unreadable;
  return std::filesystem::is_empty(Path, Unreadable) && !Unreadable;
}

// What stands under the output's name and would keep a finished export from taking it.
QString OutputObstacle(const TOutputTarget& Target, TExportFormat Format) {
  const bool Frames = Format == TExportFormat::PngFolder;
  switch (Target.Kind) {
    case TOutputKind::Missing: return {};
    case TOutputKind::Regular:
      return Frames ? "already exists and is not an empty folder" : QString();
    case TOutputKind::Folder:
      if (!Frames) return "is a folder";
      return IsEmptyFolder(Target.Path) ? QString() : "already exists and is not an empty folder";
    default: return "is neither a file nor a folder: an export writes only those";
  }
}

// Runs the replay and the writer at once, then puts the output in place. On a failure,
// Error says why and Culprit names the file it concerns.
bool MakeClip(const ExportOptions& Options, const TOutputTarget& Target, TExportFormat Format,
              const TClipPlan& Plan, QTextStream& Err, ExportTimings& Timings, QString& Culprit,
              QString& Error) {
  Culprit = Options.Output;
  TOutputStage Stage(Target.Path);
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
  const bool Video = Format != TExportFormat::PngFolder;
  const bool Finished =
      Sink->Finish(Error) &&
      (Format != TExportFormat::Gif || WriteGif(Options, Stage, Progress, Error)) &&
      (!Video || ReadsBack(Options, Stage, Plan.TotalFrames(), Progress, Error));
  Timings.FinishMs = MsSince(Start);
  Progress.Update(TLineUpdate::Final);
  return Finished && Stage.Commit(Format == TExportFormat::PngFolder ? "frames" : "clip", Error);
}

}  // namespace

bool OutputFormat(const QString& Output, TExportFormat& Format) {
  const QString Suffix = QFileInfo(Output).suffix().toLower();
  struct stat Info {};
  const bool Folder = stat(PathBytes(Output).c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
  if (Suffix == "mp4")
    Format = TExportFormat::Mp4;
  else if (Suffix == "webm")
    Format = TExportFormat::WebM;
  else if (Suffix == "gif")
    Format = TExportFormat::Gif;
  else if (Output.endsWith('/') || Folder || Suffix.isEmpty())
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
  TOutputTarget Target;
  QString Error;
  if (!ResolveOutput(PathBytes(Options.Output), Target, Error))
    return Failure(Err, Options.Output, Error);
  const QString Obstacle = OutputObstacle(Target, Format);
  if (!Obstacle.isEmpty()) return Failure(Err, Options.Output, Obstacle);
  TClipPlan Plan;
  if (!PlanClip(Options, Format, Plan, Error)) return Failure(Err, Options.Input, Error);
  QString Culprit;
  if (!MakeClip(Options, Target, Format, Plan, Err, T, Culprit, Error))
    return Failure(Err, Culprit, Error);
  T.Frames = static_cast<std::int64_t>(Plan.TotalFrames());
  T.TotalMs = MsSince(Start);
  return 0;
}
