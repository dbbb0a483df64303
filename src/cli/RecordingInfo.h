#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CheckCommand.h"
#include "eventfile/MyStream.h"

// A canvas size and the step from which the canvas has it.
struct TCanvasSpan {
  std::uint64_t Step = 0;
  float Progress = 0;  // of the stream after that step
  int Width = 0;
  int Height = 0;
};

// What a walk over the records tells about a valid stream, without replaying it.
struct TStepSurvey {
  std::uint64_t Steps = 0;
  std::vector<TCanvasSpan> Canvases;       // the first MaxCanvasSpans sizes in order
  std::uint64_t CanvasSpans = 0;           // all of them
  std::array<std::uint64_t, 5> Strokes{};  // freehand and straight strokes by tool kind
  std::uint64_t StraightStrokes = 0;
};

inline constexpr std::size_t MaxCanvasSpans = 64;

// Walks Stream from its start to its end record.
TStepSurvey SurveySteps(TMyMemory& Stream);

// The viewer's drawing wait: at most one step per this many milliseconds.
inline constexpr double DrawingWaitMs = 8;

// What the viewer would spend replaying the steps after the first (the one that opens the
// file), judged by the cost of each step in a headless replay: without the drawing wait,
// the sum of the costs; with it, each step takes the longer of its cost and the wait.
// Painting on screen comes on top of both.
struct TReplayEstimate {
  double StepsMs = 0;
  double WaitedMs = 0;
  void Add(double StepMs) {
    StepsMs += StepMs;
    WaitedMs += StepMs > DrawingWaitMs ? StepMs : DrawingWaitMs;
  }
};
