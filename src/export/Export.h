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
struct TExportOptions {
  QString Input;
  QString Output;
  double Fps = 30;          // asked for; a GIF is made at ClipRate's rate
  double Duration = 20;     // seconds the replay is fitted into
  std::uint64_t Every = 0;  // a frame every this many steps instead; 0: fit into Duration
  double Hold = 2;          // seconds of the finished picture at the end
  double Cover = 0;         // seconds of the finished picture at the start
  QSize Size;               // frames fit into this box, aspect kept; invalid: as below
  bool OriginalSize = false;  // without Size: the largest canvas, else the SharingBox
  float From = 0;           // percent of the stream where the clip starts
  float To = 100;           // and where it ends
  TProgressShown Progress = TProgressShown::Yes;
  QString Ffmpeg = "ffmpeg";
  bool Force = false;  // replace a folder that holds nothing but the frames of an earlier export
  double StallSeconds = TFfmpegSetup().StallSeconds;  // see TFfmpegSetup
  TEncoderSettings Encoder;
  std::size_t BudgetBytes = DefaultMemoryBudget();  // of live tiles
};

// The kind of output a name asks for: by its extension .mp4, .webm or .gif; else a folder
// when it ends in a slash, names an existing folder or has no extension. False otherwise.
[[nodiscard]] bool OutputFormat(const QString& Output, TExportFormat& Format);

// The box that the frames of Format fit into unless a size is asked for, so that clips are
// fit for sharing: video 1920 x 1080 (H.264 at a level that phones and sites take), GIF
// 480 x 480; frames are only ever made smaller to fit. PNG frames keep the canvas size: an
// invalid box.
QSize SharingBox(TExportFormat Format);

// The rate that a clip of Format is made at when Fps frames a second are asked for: Fps, but
// for a GIF 100/N, N being 100 / Fps rounded and at least 2. A GIF's frames last whole
// hundredths of a second, and browsers slow frames of less than 2/100 s down to 1/10 s.
TFrameRate ClipRate(TExportFormat Format, double Fps);

// Where an export spent its time, in milliseconds. The replay and the writer run at once, so
// the parts overlap.
struct TExportTimings {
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
int RunExport(const TExportOptions& Options, QTextStream& Err, TExportTimings* Timings = nullptr);
