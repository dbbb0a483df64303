#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <memory>

#include "FfmpegArguments.h"
#include "FfmpegProcess.h"
#include "FrameLayout.h"

// A hidden folder beside the output that an export writes into; only a finished export is
// renamed to the output's name, so nothing half-written ever stands there. The folder goes
// with whatever is left in it.
class TOutputStage {
public:
  explicit TOutputStage(const QString& Output);

  [[nodiscard]] bool Ready(QString& Error) const;
  QString Path(const QString& Name) const { return FDir.filePath(Name); }
  // Renames the staged file or folder Name to the output (a file there is replaced).
  [[nodiscard]] bool Commit(const QString& Name, QString& Error);

private:
  QString FOutput;
  QTemporaryDir FDir;
};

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

// Frames piped to an ffmpeg encode.
class TEncoderSink : public IFrameSink {
public:
  TEncoderSink(const QString& Program, const QStringList& Arguments, std::function<void()> Tick)
      : FProcess(Program, Arguments, std::move(Tick)) {}
  bool Start(QString& Error) override { return FProcess.Start(Error); }
  bool Write(const TFrame& Frame, QString& Error) override;
  bool Finish(QString& Error) override { return FProcess.Finish(Error); }
  std::int64_t FramesDone() const override { return FProcess.FramesDone(); }

private:
  TFfmpegProcess FProcess;
};

// Frames as numbered PNG files frame000001.png, ... in a folder.
class TPngFolderSink : public IFrameSink {
public:
  explicit TPngFolderSink(const QString& Folder) : FFolder(Folder) {}
  bool Start(QString& Error) override;
  bool Write(const TFrame& Frame, QString& Error) override;
  bool Finish(QString&) override { return true; }
  std::int64_t FramesDone() const override { return FDone; }

private:
  QString FileName(std::int64_t Number) const;

  QString FFolder;
  std::int64_t FDone = 0;
};
