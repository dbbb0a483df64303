#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// One run of the ffmpeg program with an argument list (no shell). Writes block until ffmpeg
// has taken the bytes, so a slow encoder holds the writer back instead of piling data up;
// meanwhile its progress lines are read and a tick is called a few times a second. Failures
// come back as a message with ffmpeg's own words.
class TFfmpegProcess {
public:
  TFfmpegProcess(QString Program, QStringList Arguments, std::function<void()> Tick = {});
  ~TFfmpegProcess();  // kills a run that was neither finished nor failed
  TFfmpegProcess(const TFfmpegProcess&) = delete;
  TFfmpegProcess& operator=(const TFfmpegProcess&) = delete;

  [[nodiscard]] bool Start(QString& Error);
  // Hands Size bytes to ffmpeg's standard input and waits until it has read them.
  [[nodiscard]] bool Write(const void* Data, std::int64_t Size, QString& Error);
  // Ends the input, waits for ffmpeg to exit and checks that it succeeded.
  [[nodiscard]] bool Finish(QString& Error);

  // Frames ffmpeg reports as done, from its progress lines.
  std::int64_t FramesDone() const { return FFramesDone; }

private:
  void ReadOutput();
  QString Failure(const QString& What);

  QString FProgram;
  QStringList FArguments;
  std::function<void()> FTick;
  QProcess FProcess;
  QByteArray FErrorTail;  // the last part of what ffmpeg said on stderr
  std::int64_t FFramesDone = 0;
};
