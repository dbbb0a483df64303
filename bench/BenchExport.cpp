#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

#include <sys/resource.h>

#include "PaintingGenerator.h"
#include "demo/DemoRecording.h"
#include "export/Export.h"

namespace {

double ChildCpuMs() {
  rusage Usage{};
  getrusage(RUSAGE_CHILDREN, &Usage);
  const auto Ms = [](const timeval& T) { return T.tv_sec * 1000.0 + T.tv_usec / 1000.0; };
  return Ms(Usage.ru_utime) + Ms(Usage.ru_stime);
}

// A recording exported to MP4 at 30 frames a second, fitted into Duration seconds and held
// Hold more, its frames fitted into Size.
struct TExportCase {
  std::function<TEventWriter()> Recording;
  QSize Size;
  double Duration;
  double Hold;
};

// A stand-in of ffmpeg that passes the export's checks: as the encoder it leaves a file where
// ffmpeg would (its last argument), does Take with the frames on its standard input and
// reports an end; as the read-back it reports the frames counted in the file Count.
QString StandIn(const QString& Take, const QString& Count) {
  return QString(
             "case \" $* \" in\n"
             "*\" -f null \"*) printf 'frame=%s\\nprogress=end\\n' \"$(cat '%2')\"; exit 0;;\n"
             "esac\n"
             "for a; do last=$a; done\n"
             ": > \"$last\"\n"
             "%1\n"
             "printf 'total_size=0\\nprogress=end\\n'")
      .arg(Take, Count);
}

// Where one case's files go, and the stand-ins of ffmpeg that time the stages apart.
class TExportBench {
public:
  explicit TExportBench(const TExportCase& Case) {
    FOptions.Input = FDir.filePath("in.vur");
    FOptions.Output = FDir.filePath("out.mp4");
    FOptions.Size = Case.Size;
    FOptions.Duration = Case.Duration;
    FOptions.Hold = Case.Hold;
    FOptions.Progress = TProgressShown::No;
    FOptions.BudgetBytes = std::size_t{4} << 30;
    FReady = Case.Recording().SaveToFile(QFile::encodeName(FOptions.Input).toStdString());
  }

  bool Ready() const { return FReady; }

  // The replay and the frames, with an encoder that takes them at once.
  bool ReplayStage(double& Ms, QString& Error) {
    return Run(Script("null-ffmpeg", StandIn("cat > /dev/null", Path("count.txt"))), Ms, Error);
  }

  // Runs the export once with a stand-in that keeps ffmpeg's arguments and the frames, so
  // that EncoderStage can run the encoder alone on them.
  bool Capture(QString& Error) {
    // The frame count for the read-back, from the frames' size in the arguments.
    const QString Keep =
        QString("printf '%s\\n' \"$@\" > '%1'\ncat > '%2'\n"
                "prev=; for a; do [ \"$prev\" = -video_size ] && size=$a; prev=$a; done\n"
                "echo $(( $(wc -c < '%2') / (${size%x*} * ${size#*x} * 4) )) > '%3'")
            .arg(Path("args.txt"), Path("frames.raw"), Path("count.txt"));
    const QString Ffmpeg = Script("capture-ffmpeg", StandIn(Keep, Path("count.txt")));
    double Ms = 0;
    if (!Run(Ffmpeg, Ms, Error)) return false;
    QFile File(Path("args.txt"));
    if (!File.open(QIODevice::ReadOnly)) return false;
    FEncoderArguments = QString::fromUtf8(File.readAll()).split('\n', Qt::SkipEmptyParts);
    FEncoderArguments.back() = Path("alone.mp4");
    return true;
  }

  // The encoder alone, reading the captured frames.
  bool EncoderStage(double& Ms, QString& Error) {
    QProcess Encoder;
    Encoder.setStandardInputFile(Path("frames.raw"));
    Encoder.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer Clock;
    Clock.start();
    Encoder.start("ffmpeg", FEncoderArguments);
    const bool Done = Encoder.waitForFinished(-1) && Encoder.exitCode() == 0;
    Ms = static_cast<double>(Clock.nsecsElapsed()) / 1e6;
    if (!Done) Error = "ffmpeg alone: " + QString::fromUtf8(Encoder.readAllStandardError());
    return Done;
  }

  bool Export(TExportTimings& T, QString& Error) {
    QTextStream Err(&Error);
    FOptions.Ffmpeg = "ffmpeg";
    return RunExport(FOptions, Err, &T) == 0;
  }

private:
  QString Path(const QString& Name) const { return FDir.filePath(Name); }

  QString Script(const QString& Name, const QString& Body) const {
    QFile File(Path(Name));
    if (File.open(QIODevice::WriteOnly)) File.write(("#!/bin/sh\n" + Body + "\n").toUtf8());
    File.close();
    File.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return File.fileName();
  }

  bool Run(const QString& Ffmpeg, double& Ms, QString& Error) {
    QTextStream Err(&Error);
    FOptions.Ffmpeg = Ffmpeg;
    TExportTimings T;
    const bool Done = RunExport(FOptions, Err, &T) == 0;
    Ms = T.TotalMs;
    return Done;
  }

  QTemporaryDir FDir;
  TExportOptions FOptions;
  QStringList FEncoderArguments;
  bool FReady = false;
};

// An export and its two stages alone, each timed in every repeat: the replay with its frames
// (the encoder takes them at once) and the encoder on those frames read from a file. The
// export runs both at once, so it should take about as long as the slower stage alone:
// export_over_slower_stage says how much longer. Replay and compose are the replay thread's
// work within the export; writer waits are the time the writer spent handing frames to
// ffmpeg (the encoder behind) or waiting for the next frame (the replay behind); ffmpeg CPU
// is the encoder's processor time over all its threads.
void BM_ExportStages(benchmark::State& State, const TExportCase& Case) {
  TExportBench Bench(Case);
  QString Error;
  if (!Bench.Ready() || !Bench.Capture(Error)) {
    State.SkipWithError(("cannot capture the frames: " + Error).toStdString().c_str());
    return;
  }
  TExportTimings Sum;
  double ReplayStageMs = 0, EncoderStageMs = 0, FfmpegCpuMs = 0;
  for (auto _ : State) {
    double Replay = 0, Encoder = 0;
    TExportTimings T;
    const double CpuBefore = ChildCpuMs();
    if (!Bench.ReplayStage(Replay, Error) || !Bench.EncoderStage(Encoder, Error) ||
        !Bench.Export(T, Error)) {
      State.SkipWithError(Error.toStdString().c_str());
      return;
    }
    State.SetIterationTime(T.TotalMs / 1000);
    ReplayStageMs += Replay;
    EncoderStageMs += Encoder;
    FfmpegCpuMs += ChildCpuMs() - CpuBefore;
    Sum.TotalMs += T.TotalMs;
    Sum.ReplayMs += T.ReplayMs;
    Sum.ComposeMs += T.ComposeMs;
    Sum.EncoderMs += T.EncoderMs;
    Sum.FramesMs += T.FramesMs;
    Sum.FinishMs += T.FinishMs;
    Sum.Frames = T.Frames;
  }
  const double N = static_cast<double>(State.iterations());
  State.counters["frames"] = static_cast<double>(Sum.Frames);
  State.counters["export_ms"] = Sum.TotalMs / N;
  State.counters["replay_stage_ms"] = ReplayStageMs / N;
  State.counters["encoder_stage_ms"] = EncoderStageMs / N;
  State.counters["export_over_slower_stage"] =
      Sum.TotalMs / std::max(ReplayStageMs, EncoderStageMs);
  State.counters["replay_ms"] = Sum.ReplayMs / N;
  State.counters["compose_ms"] = Sum.ComposeMs / N;
  State.counters["writer_waits_encoder_ms"] = Sum.EncoderMs / N;
  State.counters["writer_waits_replay_ms"] = Sum.FramesMs / N;
  State.counters["encoder_finish_ms"] = Sum.FinishMs / N;
  // Both stages alone and the export, all three spawning ffmpeg or its stand-in.
  State.counters["ffmpeg_cpu_ms"] = FfmpegCpuMs / N;
}

TEventWriter Painting3000() { return TPaintingGenerator(3000, 3000, 10, 2).Make(200000); }

// The demo as the command exports it by default; the painting fitted into 1920 x 1080 as
// the command does, and at its own size over a shorter clip (its frames are 36 MB each).
const TExportCase Demo{DemoRecording, {800, 600}, 20, 2};
const TExportCase PaintingFitted{Painting3000, {1920, 1080}, 20, 2};
const TExportCase PaintingOriginal{Painting3000, {3000, 3000}, 4, 1};

BENCHMARK_CAPTURE(BM_ExportStages, demo_800x600, Demo)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_ExportStages, painting_3000_to_1080, PaintingFitted)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_ExportStages, painting_3000_original, PaintingOriginal)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

}  // namespace
