#pragma once

#include <QSize>
#include <QString>
#include <QTextStream>

#include <cstddef>
#include <cstdint>

#include "Console.h"
#include "FfmpegArguments.h"
#include "FfmpegProcess.h"
#include "document/Replay.h"

// What `tessera export` was asked for.
struct ExportOptions {
  QString Input;
  QString Output;
  double Fps = 30;
  double Duration = 20;     // seconds the replay is fitted into
  std::uint64_t Every = 0;  // a frame every this many steps instead; 0: fit into Duration
  double Hold = 2;          // seconds of the finished picture at the end
  double Cover = 0;         // seconds of the finished picture at the start
  QSize Size;               // frames fit into this box; invalid: the largest canvas
  float From = 0;           // percent of the stream where the clip starts
  float To = 100;           // and where it ends
  TProgressShown Progress = TProgressShown::Yes;
  QString Ffmpeg = "ffmpeg";
  double StallSeconds = TFfmpegSetup().StallSeconds;  // see TFfmpegSetup
  TVp9Deadline Deadline = TVp9Deadline::Good;
  std::size_t BudgetBytes = DefaultMemoryBudget();  // of live tiles
};

// The kind of output a name asks for: by its extension .mp4, .webm or .gif; else a folder
// when it ends in a slash, names an existing folder or has no extension. False otherwise.
[[nodiscard]] bool OutputFormat(const QString& Output, TExportFormat& Format);

// Where an export spent its time, in milliseconds. The replay and the writer run at once, so
// the parts overlap.
struct ExportTimings {
  double TotalMs = 0;
  double ReplayMs = 0;   // replaying up to the frames' steps
  double ComposeMs = 0;  // making frames from the canvas
  double EncoderMs = 0;  // the writer handing frames over and waiting for the encoder
  double FramesMs = 0;   // the writer waiting for the replay's next frame
  double FinishMs = 0;   // the encoder finishing after the last frame, the GIF passes, the check
  std::int64_t Frames = 0;
};

// Replays the input once and writes its time-lapse. 0 on success; 1 when the input is
// broken, the replay passes the budget or the output cannot be made (nothing is left under
// the output's name then).
int RunExport(const ExportOptions& Options, QTextStream& Err, ExportTimings* Timings = nullptr);
