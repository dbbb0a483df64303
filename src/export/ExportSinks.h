#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

#include "FfmpegArguments.h"
#include "FfmpegProcess.h"
#include "FrameLayout.h"
#include "OutputFile.h"

// Where the frames of an export go, one after another.
class IFrameSink {
public:
  virtual ~IFrameSink() = default;
  [[nodiscard]] virtual bool Start(QString& Error) = 0;
  // Takes the frame Frame.Repeat times.
  [[nodiscard]] virtual bool Write(const TFrame& Frame, QString& Error) = 0;
  [[nodiscard]] virtual bool Finish(QString& Error) = 0;
  virtual std::int64_t FramesDone() const = 0;
};

// Frames piped to an ffmpeg encode into the file Target of ffmpeg's folder; finished when
// the file holds every byte ffmpeg wrote.
class TEncoderSink : public IFrameSink {
public:
  TEncoderSink(const TFfmpegSetup& Setup, const QStringList& Arguments, std::string Target,
               std::function<void()> Tick)
      : FProcess(Setup, Arguments, std::move(Tick)), FTarget(std::move(Target)) {}
  bool Start(QString& Error) override { return FProcess.Start(Error); }
  bool Write(const TFrame& Frame, QString& Error) override;
  bool Finish(QString& Error) override {
    return FProcess.Finish(Error) && FProcess.HoldsAllBytes(FTarget, Error);
  }
  std::int64_t FramesDone() const override { return FProcess.FramesDone(); }

private:
  TFfmpegProcess FProcess;
  std::string FTarget;
};

// Frames as numbered PNG files frame000001.png, ... in the folder Name of a stage.
class TPngFolderSink : public IFrameSink {
public:
  TPngFolderSink(const TOutputStage& Stage, std::string Name)
      : FStage(Stage.Folder()), FName(std::move(Name)) {}
  ~TPngFolderSink() override;
  bool Start(QString& Error) override;
  bool Write(const TFrame& Frame, QString& Error) override;
  bool Finish(QString&) override { return true; }
  std::int64_t FramesDone() const override { return FDone; }

private:
  int FStage;
  std::string FName;
  int FFolder = -1;
  std::int64_t FDone = 0;
};
