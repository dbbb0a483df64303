/*
 * Tallies strokes by tool and collects canvas sizes in one pass over the records.
 */
#include "RecordingInfo.h"

#include "StepWalk.h"

TStepSurvey SurveySteps(TMyMemory& Stream) {
  TStepSurvey Survey;
  TStepWalk Walk(Stream);
  int Width = 0, Height = 0;  // of the last span
  while (Walk.Next()) {
    const bool Straight = Walk.Record() == TRecordKind::StraightStroke;
    if (Straight || Walk.Record() == TRecordKind::FreehandStroke) {
      ++Survey.Strokes[Walk.ToolKind()];
      Survey.StraightStrokes += Straight ? 1 : 0;
    }
    // A size that returns counts as a new span: 800x600, 400x300, 800x600 gives three. Past
    // MaxCanvasSpans only the count goes on.
    if (Walk.CanvasWidth() == Width && Walk.CanvasHeight() == Height) continue;
    Width = Walk.CanvasWidth();
    Height = Walk.CanvasHeight();
    ++Survey.CanvasSpans;
    if (Survey.Canvases.size() < MaxCanvasSpans)
      Survey.Canvases.push_back({Walk.Steps(), Walk.Progress(), Width, Height});
  }
  Survey.Steps = Walk.Steps();
  return Survey;
}
