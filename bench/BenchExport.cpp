#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include "demo/DemoRecording.h"
#include "export/Export.h"

namespace {

double ChildCpuMs() {
  rusage Usage{};
  getrusage(RUSAGE_CHILDREN, &Usage);
  const auto Ms = [](const timeval& T) { return T.tv_sec * 1000.0 + T.tv_usec / 1000.0; };
  return Ms(Usage.ru_utime) + Ms(Usage.ru_stime);
}

// The demo recording exported as the command does by default: MP4 at 30 frames a second,
// fitted into 20 seconds and held 2 more. The replay and ffmpeg run at once, so the wall
// time is about the slower of the two; the counters say where the time went. Replay and
// compose are the replay thread's work; writer waits are the time the writer spent handing
// frames to ffmpeg (the encoder behind) or waiting for the next frame (the replay behind);
// ffmpeg CPU is the encoder's own processor time over all its threads.
void BM_ExportDemoToMp4(benchmark::State& State) {
  QTemporaryDir Dir;
  const QString Input = Dir.filePath("demo.vur");
  if (!DemoRecording().SaveToFile(QFile::encodeName(Input).toStdString())) {
    State.SkipWithError("cannot write the demo recording");
    return;
  }
  ExportOptions Options;
  Options.Input = Input;
  Options.Output = Dir.filePath("demo.mp4");
  Options.Progress = TProgressShown::No;
  Options.BudgetBytes = std::size_t{1} << 30;
  ExportTimings Sum;
  double FfmpegCpuMs = 0;
  for (auto _ : State) {
    QString Errors;
    QTextStream Err(&Errors);
    ExportTimings T;
    const double CpuBefore = ChildCpuMs();
    if (RunExport(Options, Err, &T) != 0) {
      State.SkipWithError(Errors.toStdString().c_str());
      return;
    }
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
  State.counters["total_ms"] = Sum.TotalMs / N;
  State.counters["replay_ms"] = Sum.ReplayMs / N;
  State.counters["compose_ms"] = Sum.ComposeMs / N;
  State.counters["writer_waits_encoder_ms"] = Sum.EncoderMs / N;
  State.counters["writer_waits_replay_ms"] = Sum.FramesMs / N;
  State.counters["encoder_finish_ms"] = Sum.FinishMs / N;
  State.counters["ffmpeg_cpu_ms"] = FfmpegCpuMs / N;
}
BENCHMARK(BM_ExportDemoToMp4)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
