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

using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point Start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
}

std::uint64_t FramesFor(double Seconds, const TFrameRate& Rate) {
  return static_cast<std::uint64_t>(std::llround(Seconds * Rate.PerSecond()));
}

// The box the frames fit into; invalid for the largest canvas itself.
QSize FrameBox(const TExportOptions& Options, TExportFormat Format, QSize Largest) {
  if (Options.Size.isValid()) return Options.Size;
  const QSize Box = SharingBox(Format);
  if (Options.OriginalSize || !Box.isValid()) return {};
  const bool Fits = Largest.width() <= Box.width() && Largest.height() <= Box.height();
  return Fits ? QSize() : Box;
}

// The clip to make: the frames' steps, how it opens and closes, and the frame layout.
struct TClipPlan {
  std::vector<std::uint8_t> Recording;
  std::size_t BudgetBytes = 0;
  TFrameRate Rate;
  TFrameSchedule Schedule = TFrameSchedule::Spread(1, 1, 1);
  TFrameLayout Layout{QSize(2, 2), QSize(), TEvenSides::No};
  std::uint64_t Last = 1;  // the step of the finished picture
  std::uint64_t CoverFrames = 0;
  std::uint64_t HoldFrames = 0;

  std::uint64_t TotalFrames() const { return CoverFrames + Schedule.Count() + HoldFrames; }
};

// The first pass: a walk over the records, no replay.
bool PlanClip(const TExportOptions& Options, TExportFormat Format, TClipPlan& Plan,
              QString& Error) {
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
  Plan.Rate = ClipRate(Format, Options.Fps);
  Plan.Schedule = Options.Every != 0
                      ? TFrameSchedule::Every(Range.First, Range.Last, Options.Every)
                      : TFrameSchedule::Spread(Range.First, Range.Last,
                                               FramesFor(Options.Duration, Plan.Rate));
  const bool Video = Format == TExportFormat::Mp4 || Format == TExportFormat::WebM;
  const QSize Largest(Range.LargestWidth, Range.LargestHeight);
  Plan.Layout = TFrameLayout(Largest, FrameBox(Options, Format, Largest),
                             Video ? TEvenSides::Yes : TEvenSides::No);
  Plan.CoverFrames = FramesFor(Options.Cover, Plan.Rate);
  Plan.HoldFrames = FramesFor(Options.Hold, Plan.Rate);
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
    TFrame Frame = FQueue.Spare();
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
TFfmpegSetup FfmpegSetup(const TExportOptions& Options, const TOutputStage& Stage) {
  return {Options.Ffmpeg, Stage.Folder(), Options.StallSeconds};
}

std::unique_ptr<IFrameSink> MakeSink(TExportFormat Format, const TExportOptions& Options,
                                     const TClipPlan& Plan, const TOutputStage& Stage,
                                     std::function<void()> Tick) {
  if (Format == TExportFormat::PngFolder) return std::make_unique<TPngFolderSink>(Stage, "frames");
  const TRawVideo Input{Plan.Layout.FrameSize(), Plan.Rate};
  const char* Target = Format == TExportFormat::Gif ? "clip.mkv" : "clip";
  return std::make_unique<TEncoderSink>(FfmpegSetup(Options, Stage),
                                        EncodeArguments(Format, Input, Options.Encoder, Target),
                                        Target, std::move(Tick));
}

// Hands every frame of the queue to the sink; on a failure the queue is cancelled.
bool WriteFrames(TFrameQueue& Queue, IFrameSink& Sink, TExportProgress& Progress,
                 TExportTimings& Timings, QString& Error) {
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
bool WriteGif(const TExportOptions& Options, const TOutputStage& Stage, TExportProgress& Progress,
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
bool ReadsBack(const TExportOptions& Options, const TOutputStage& Stage, std::uint64_t Frames,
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

bool IsEmptyFolder(const std::string& Path) {
  std::error_code Unreadable;
  return std::filesystem::is_empty(Path, Unreadable) && !Unreadable;
}

// Whether the folder holds nothing but frames, as an earlier export left them.
bool HoldsOnlyFrames(const std::string& Path) {
  namespace fs = std::filesystem;
  std::error_code Failed;
  for (fs::directory_iterator It(Path, Failed); !Failed && It != fs::directory_iterator();
       It.increment(Failed)) {
    const bool Frame = It->symlink_status(Failed).type() == fs::file_type::regular &&
                       TPngFolderSink::IsFrameName(It->path().filename().string());
    if (!Frame) return false;
  }
  return !Failed;
}

// What stands under the output's name and would keep a finished export from taking it.
QString OutputObstacle(const TOutputTarget& Target, TExportFormat Format, bool Force) {
  const bool Frames = Format == TExportFormat::PngFolder;
  switch (Target.Kind) {
    case TOutputKind::Missing: return {};
    case TOutputKind::Regular:
      return Frames ? "already exists and is not an empty folder" : QString();
    case TOutputKind::Folder:
      if (!Frames) return "is a folder";
      if (IsEmptyFolder(Target.Path)) return {};
      if (!Force)
        return "already exists and is not an empty folder (--force replaces a folder of the "
               "frames of an earlier export)";
      if (HoldsOnlyFrames(Target.Path)) return {};
      return "holds more than the frames of an earlier export, the only folder --force replaces";
    default: return "is neither a file nor a folder: an export writes only those";
  }
}

// Renames the staged output to its name. A folder of earlier frames there swaps names with
// the new one and goes with the stage, unless something else came into it meanwhile.
bool PutInPlace(TOutputStage& Stage, const TOutputTarget& Target, TExportFormat Format,
                QString& Error) {
  if (Format != TExportFormat::PngFolder) return Stage.Commit("clip", Error);
  if (Target.Kind != TOutputKind::Folder || IsEmptyFolder(Target.Path))
    return Stage.Commit("frames", Error);
  if (!Stage.Exchange("frames", Error)) return false;
  if (HoldsOnlyFrames(Stage.Path("frames"))) return true;
  QString Back;
  Error = "other files came into the folder meanwhile; " +
          (Stage.Exchange("frames", Back) ? QString("it is left as it was") : Back);
  return false;
}

// Runs the replay and the writer at once, then puts the output in place. On a failure,
// Error says why and Culprit names the file it concerns.
bool MakeClip(const TExportOptions& Options, const TOutputTarget& Target, TExportFormat Format,
              const TClipPlan& Plan, QTextStream& Err, TExportTimings& Timings, QString& Culprit,
              QString& Error) {
  Culprit = Options.Output;
  TOutputStage Stage(Target.Path);
  if (!Stage.Ready(Error)) return false;
  TExportProgress Progress(Err, Options.Progress, Plan.TotalFrames());
  const std::unique_ptr<IFrameSink> Sink = MakeSink(Format, Options, Plan, Stage, Progress.Tick());
  Progress.Phase("export", [&Sink] { return Sink->FramesDone(); });
  if (!Sink->Start(Error)) return false;

  TFrameQueue Queue(FrameQueueCapacity(Plan.Layout.FrameSize()));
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
  return Finished && PutInPlace(Stage, Target, Format, Error);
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

QSize SharingBox(TExportFormat Format) {
  switch (Format) {
    case TExportFormat::Mp4:
    case TExportFormat::WebM: return {1920, 1080};
    case TExportFormat::Gif: return {480, 480};
    default: return {};
  }
}

TFrameRate ClipRate(TExportFormat Format, double Fps) {
  if (Format != TExportFormat::Gif) return {Fps, 1};
  // A GIF's delay field holds up to 65535 hundredths.
  const double Hundredths = std::clamp(std::round(100 / Fps), 2.0, 65535.0);
  return {100, static_cast<int>(Hundredths)};
}

int RunExport(const TExportOptions& Options, QTextStream& Err, TExportTimings* Timings) {
  const auto Start = TClock::now();
  TExportTimings Unused;
  TExportTimings& T = Timings ? *Timings : Unused;
  T = {};
  TExportFormat Format{};
  if (!OutputFormat(Options.Output, Format))
    return Failure(Err, Options.Output,
                   "unknown kind of output: give .mp4, .webm, .gif or a folder");
  TOutputTarget Target;
  QString Error;
  if (!ResolveOutput(PathBytes(Options.Output), Target, Error))
    return Failure(Err, Options.Output, Error);
  const QString Obstacle = OutputObstacle(Target, Format, Options.Force);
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
