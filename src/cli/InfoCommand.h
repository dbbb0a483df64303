#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cstddef>
#include <optional>

#include "CheckCommand.h"
#include "document/Replay.h"
#include "eventfile/StepWalk.h"

// What the viewer would spend replaying the steps after the first (the one that opens the
// file), judged by the cost of each step in a headless replay: without the drawing wait,
// the sum of the costs; with it, each step takes the longer of its cost and the wait.
// Painting on screen comes on top of both.
struct TReplayEstimate {
  double StepsMs = 0;
  double WaitedMs = 0;
  void Add(double StepMs) {
    StepsMs += StepMs;
    WaitedMs += std::max(StepMs, double{DrawingWaitMs});
  }
};

// What `tessera info` was asked for.
struct TInfoOptions {
  QStringList Inputs;
  TCheckFormat Format = TCheckFormat::Text;
  QString Thumbnail;                                // a picture of one input; empty for none
  QByteArray ThumbnailFormat;                       // its kind, by its extension
  QSize ThumbnailBox{256, 256};                     // the thumbnail fits into it
  std::size_t BudgetBytes = DefaultMemoryBudget();  // of live tiles
};

// Everything `tessera info` tells about a recording.
struct TRecordingInfo {
  TFileCheck Check;
  TStepSurvey Survey;   // of a valid file
  int LayersAtEnd = 0;  // after the replay
  TReplayEstimate Estimate;
  QString ReplayError;  // why the replay stopped early; empty when it ran to its end
  QString Thumbnail;    // the thumbnail written, with its size; empty for none
  QSize ThumbnailSize;
};

QString InfoText(const TRecordingInfo& Info);
// What check's JSON holds, and for a valid file "steps", "canvas_sizes" (the first 64, each
// with "step", "percent", "width" and "height"), "canvas_size_count", "strokes" by tool,
// "stroke_count", "straight_strokes" and "replay_error" (null when it replayed to its end);
// then "layers_at_end", "replay_seconds" and "replay_seconds_with_wait" for a replay that
// ended, and "thumbnail" with "file", "width" and "height" when one was written.
QJsonObject InfoObject(const TRecordingInfo& Info);

// Checks each file, walks its records and replays it once, and prints what it found. 0 when
// every file is valid and replays to its end (and the thumbnail, when asked for, was
// written); 1 otherwise.
int RunInfo(const TInfoOptions& Options, QTextStream& Out, QTextStream& Err);

// `tessera info [--json] FILE... [--thumbnail OUT.png]`: its arguments after the command
// name.
int RunInfoCommand(const QString& Program, const QStringList& Rest, QTextStream& Out,
                   QTextStream& Err);
