/*
 * Counts the steps of a stream by reading each record's code and skipping its payload, and finds
 * from that the steps of a clip or the sizes and strokes of a whole stream. Next does the moving;
 * FindStepRange and SurveySteps each run a walk of their own and look at its state after each
 * step. Neither rewinds the stream, so the cursor has to be put back to 0 between two walks.
 */
#include "eventfile/StepWalk.h"

#include <algorithm>
#include <utility>

namespace {

std::uint16_t WordAt(const std::uint8_t* P) { return static_cast<std::uint16_t>(P[0] | P[1] << 8); }

}  // namespace

bool TStepWalk::Next() {
  if (FEnded) return false;
  ++FSteps;
  FRecord.reset();
  if (FPointsLeft > 0) {
    FStream.Skip(StrokeSampleBytes);
    --FPointsLeft;
    return true;
  }
  TRecordKind Kind = TRecordKind::Invalid;
  std::uint16_t Code = 0;
  do {
    if (FStream.Remaining() < 2) break;
    Code = FStream.ReadWord();
    Kind = RecordKindOf(Code);
  } while (Kind == TRecordKind::LockMarker);
  FRecord = Kind;
  const int Length =
      Kind == TRecordKind::Invalid ? -1 : PayloadLength(Kind, FStream.Current(), FStream.Remaining());
  // The step that meets the end still returns true, so callers can see Ended() once; the next call
  // returns false.
  if (Kind == TRecordKind::End || Length < 0) {
    FEnded = true;
    return true;
  }
  // Has to run before the skip, since it reads the payload at the cursor and sets FPointsLeft.
  // With 3 further samples the skip stops 3 * StrokeSampleBytes before the payload's end, and the
  // next three calls take one sample each.
  Interpret(Kind, Code, FStream.Current());
  // A stroke's further samples are the steps that follow.
  FStream.Skip(FPointsLeft > 0 ? Length - FPointsLeft * StrokeSampleBytes : Length);
  return true;
}

void TStepWalk::Interpret(TRecordKind Kind, std::uint16_t Code, const std::uint8_t* Payload) {
  switch (Kind) {
    case TRecordKind::FreehandStroke:
      FToolKind = Code;
      FPointsLeft = WordAt(Payload + RecordShapeOf(Kind).Fixed);
      return;
    case TRecordKind::StraightStroke: {
      const auto Tool = static_cast<std::int16_t>(WordAt(Payload + BrushBlockBytes));
      // Any other value keeps the tool of the strokes before. SurveySteps uses the kind as an
      // index into five counters.
      if (Tool >= 0 && Tool <= 4) FToolKind = Tool;
      return;
    }
    case TRecordKind::CanvasSetUp:
    case TRecordKind::AlternativeSetUp:
    case TRecordKind::CanvasResize:
    case TRecordKind::CanvasScale: SetCanvas(WordAt(Payload), WordAt(Payload + 2)); return;
    case TRecordKind::RotateCanvas: std::swap(FWidth, FHeight); return;
    default: return;
  }
}

// The canvas surface's own rule: an edge of 0 becomes 2.
void TStepWalk::SetCanvas(int Width, int Height) {
  FWidth = Width < 1 ? 2 : Width;
  FHeight = Height < 1 ? 2 : Height;
}

TStepRange FindStepRange(TMyMemory& Stream, float From, float To) {
  TStepRange Range;
  TStepWalk Walk(Stream);
  while (Walk.Next()) {
    // Steps count from 1, so 0 means not found yet. If steps reach 40, 55 and 80 percent, From 50
    // and To 75 give First 2 and Last 3.
    if (Range.First == 0 && (Walk.Progress() >= From || Walk.Ended())) Range.First = Walk.Steps();
    if (Range.First == 0) continue;
    Range.LargestWidth = std::max(Range.LargestWidth, Walk.CanvasWidth());
    Range.LargestHeight = std::max(Range.LargestHeight, Walk.CanvasHeight());
    if (Walk.Progress() >= To || Walk.Ended()) {
      Range.Last = Walk.Steps();
      break;
    }
  }
  return Range;
}

TStepSurvey SurveySteps(TMyMemory& Stream) {
  TStepSurvey Survey;
  TStepWalk Walk(Stream);
  // No canvas has an edge of 0, so the first step always opens a span.
  int Width = 0, Height = 0;  // of the last span
  while (Walk.Next()) {
    const bool Straight = Walk.Record() == TRecordKind::StraightStroke;
    if (Straight || Walk.Record() == TRecordKind::FreehandStroke) {
      ++Survey.Strokes[Walk.ToolKind()];
      Survey.StraightStrokes += Straight ? 1 : 0;
    }
    if (Walk.CanvasWidth() == Width && Walk.CanvasHeight() == Height) continue;
    Width = Walk.CanvasWidth();
    Height = Walk.CanvasHeight();
    ++Survey.CanvasSpans;
    // Only the list is limited; CanvasSpans goes on counting.
    if (Survey.Canvases.size() < MaxCanvasSpans)
      Survey.Canvases.push_back({Walk.Steps(), Walk.Progress(), Width, Height});
  }
  Survey.Steps = Walk.Steps();
  return Survey;
}
