#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "eventfile/EventFormat.h"
#include "eventfile/MyStream.h"

// Walks a validated stream step by step exactly as TPaper.Step consumes it, without
// replaying anything: a step is one record (a run of lock markers joins the record after it)
// or one further sample of a freehand stroke, and the end record is the last step. The walk
// follows the canvas surface's size through the canvas records and the brush's tool kind
// through the stroke records. It moves the stream's cursor, which must start at 0.
class TStepWalk {
public:
  explicit TStepWalk(TMyMemory& Stream) : FStream(Stream) {}

  // Takes one step; False, and nothing taken, once the end has been stepped over.
  bool Next();

  std::uint64_t Steps() const { return FSteps; }
  bool Ended() const { return FEnded; }
  float Progress() const { return FStream.Progress(); }  // as the replay's packet reports it
  int CanvasWidth() const { return FWidth; }
  int CanvasHeight() const { return FHeight; }
  // The record read by the last step; empty when it read a stroke's further sample.
  std::optional<TRecordKind> Record() const { return FRecord; }
  // The brush's tool kind 0..4 after the last step.
  int ToolKind() const { return FToolKind; }

private:
  void Interpret(TRecordKind Kind, std::uint16_t Code, const std::uint8_t* Payload);
  void SetCanvas(int Width, int Height);

  TMyMemory& FStream;
  std::uint64_t FSteps = 0;
  bool FEnded = false;
  int FPointsLeft = 0;
  int FWidth = 4;  // a document's canvas before its set-up
  int FHeight = 4;
  std::optional<TRecordKind> FRecord;
  int FToolKind = 0;
};

// What a clip from From to To percent of the stream shows: the first step at which the
// stream has been read From percent or more, the first at which it has been read To percent
// or more (the end record reaches 100), and the largest canvas width and height that the
// steps between them, both included, leave. Steps count from 1, the set-up being the first.
struct TStepRange {
  std::uint64_t First = 0;
  std::uint64_t Last = 0;
  int LargestWidth = 0;
  int LargestHeight = 0;
};

TStepRange FindStepRange(TMyMemory& Stream, float From, float To);

// A canvas size and the step from which the canvas has it.
struct TCanvasSpan {
  std::uint64_t Step = 0;
  float Progress = 0;  // of the stream after that step
  int Width = 0;
  int Height = 0;
};

inline constexpr std::size_t MaxCanvasSpans = 64;

// What a walk over the records tells about a valid stream, without replaying it.
struct TStepSurvey {
  std::uint64_t Steps = 0;
  std::vector<TCanvasSpan> Canvases;       // the first MaxCanvasSpans sizes in order
  std::uint64_t CanvasSpans = 0;           // all of them
  std::array<std::uint64_t, 5> Strokes{};  // freehand and straight strokes by tool kind
  std::uint64_t StraightStrokes = 0;
};

// Walks Stream from its start to its end record.
TStepSurvey SurveySteps(TMyMemory& Stream);
