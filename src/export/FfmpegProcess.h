#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <QElapsedTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Watchdog.h"

// How the ffmpeg program is run for one export.
struct TFfmpegSetup {
  QString Program = "ffmpeg";
  // The folder ffmpeg runs in, open; its files are named relative to it, so that no name of
  // the user's reaches ffmpeg's arguments (where "%d" would be read as a pattern). -1: ours.
  int Folder = -1;
  // ffmpeg has stalled when, while we wait for it, it shows no sign of work for this long:
  // no progress line, no input taken, no processor time used. (A palette pass reports
  // nothing until it ends, however long it takes.)
  double StallSeconds = 60;
};

// One run of the ffmpeg program with an argument list (no shell). Writes block until ffmpeg
// has taken the bytes, so a slow encoder holds the writer back instead of piling data up;
// meanwhile its progress lines are read and a tick is called a few times a second. A run
// succeeds only when ffmpeg exits with 0, says no error and gives its final report: ffmpeg
// exits with 0 even when its output could not be written. A stalled ffmpeg is killed.
// Failures come back as a message with ffmpeg's own words. ffmpeg dies with the thread that
// started it (a parent-death signal), so even a killed tessera leaves no ffmpeg behind.
class TFfmpegProcess {
public:
  TFfmpegProcess(const TFfmpegSetup& Setup, QStringList Arguments, std::function<void()> Tick = {});
  ~TFfmpegProcess();  // kills a run that was neither finished nor failed
  TFfmpegProcess(const TFfmpegProcess&) = delete;
  TFfmpegProcess& operator=(const TFfmpegProcess&) = delete;

  [[nodiscard]] bool Start(QString& Error);
  // Hands Size bytes to ffmpeg's standard input and waits until it has read them.
  [[nodiscard]] bool Write(const void* Data, std::int64_t Size, QString& Error);
  // Ends the input, waits for ffmpeg to exit and checks that it succeeded.
  [[nodiscard]] bool Finish(QString& Error);
  // After Finish: whether the file Name in ffmpeg's folder holds every byte ffmpeg reports
  // having written to it.
  [[nodiscard]] bool HoldsAllBytes(const std::string& Name, QString& Error) const;

  // Frames ffmpeg reports as done, from its progress lines.
  std::int64_t FramesDone() const { return FFramesDone; }

private:
  bool ReadOutput();  // True when a line came
  // Stops ffmpeg when it showed no sign of work for the stall time, with Error saying so;
  // Sign: a progress line came or input was taken.
  bool StoppedStalled(bool Sign, QString& Error);
  void Stop();  // kills a run and waits for it
  void CloseInput();
  QString Failure(const QString& What);

  TFfmpegSetup FSetup;
  QStringList FArguments;
  std::function<void()> FTick;
  QProcess FProcess;
  int FInput = -1;  // our end of the pipe to ffmpeg's standard input
  std::unique_ptr<TWatchedChild> FWatched;  // while it runs
  QElapsedTimer FLastSign;
  long long FLastTicks = -1;  // of processor time, when last seen
  QByteArray FErrorTail;      // the last part of what ffmpeg said on stderr
  std::int64_t FFramesDone = 0;
  std::int64_t FBytesWritten = -1;  // by the last progress report; -1 before one
  bool FEnded = false;              // the final progress report came
};
