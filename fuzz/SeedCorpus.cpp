// Writes the fuzzer's seed corpus into the folder given as the argument: small recordings
// that each exercise one kind of record (over a canvas with two layers and some paint),
// one that holds every kind, a locked one and the demo recording.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "demo/DemoRecording.h"
#include "eventfile/EventWriter.h"

namespace {

using TRecords = std::function<void(TEventWriter&)>;

// Records appends one seed's records to a writer that already holds the opening from Canvas. main
// runs it twice, on a writer of the seed's own and on the shared one behind "everything", so it
// must keep no state between calls and must not write the end record: that would cut "everything"
// short.
struct TSeed {
  // Becomes the file name with ".vur" added, so it has to be unique in the list and differ from
  // the names main saves itself: "everything", "locked", "alternative-first" and "demo". A
  // repeated name would write to the same path.
  const char* Name;
  TRecords Records;
};

// Varies just the three values the seeds care about. Layer is not checked, so a seed can name a
// layer that does not exist, such as 9. The designated initialisers have to stay in the order in
// which TBrushBlock declares its fields.
TBrushBlock Brush(std::uint8_t Layer, std::uint8_t Flags, double Radius) {
  return {.Layer = Layer,
          .Colour = 0x3366CC,
          .Flags = Flags,
          .MinSizePercent = Fixed88(30),
          .BrushSize = Fixed88(Radius),
          .PressureGamma = Fixed88(1.5),
          .MixPercent = Fixed88(60),
          .FollowPercent = Fixed88(40),
          .FadeLength = Fixed88(2)};
}

// The path stays inside the 64 x 48 canvas. The last two samples share the point (58, 18) and
// differ in pressure alone, which gives a segment of zero length.
const std::vector<TSample> Wave = {{4, 30, 200},  {12, 20, 700}, {22, 26, 1024}, {34, 12, 900},
                                   {46, 28, 600}, {58, 18, 300}, {58, 18, 100}};

const TPoint Triangle[] = {{5, 40}, {30, 3}, {60, 44}};

constexpr std::uint8_t AllFlags = BrushFlag::PressureSize | BrushFlag::PressureOpacity |
                                  BrushFlag::SoftEdge;

// The order matters for "everything", where each entry acts on the layers and canvas size left by
// the entries before it. In its own file an entry starts from what Canvas wrote.
const std::vector<TSeed>& Seeds() {
  static const std::vector<TSeed> List = {
      {"pen", [](TEventWriter& W) { W.StrokeRecord(0, Brush(0, AllFlags, 4), Wave); }},
      {"pen-thin", [](TEventWriter& W) { W.StrokeRecord(0, Brush(1, 1, 1.5), Wave); }},
      {"mixer", [](TEventWriter& W) { W.StrokeRecord(1, Brush(0, AllFlags, 9), Wave); }},
      {"blur", [](TEventWriter& W) { W.StrokeRecord(2, Brush(0, 0, 6), Wave); }},
      {"eraser", [](TEventWriter& W) { W.StrokeRecord(3, Brush(1, AllFlags, 2), Wave); }},
      {"soften", [](TEventWriter& W) { W.StrokeRecord(4, Brush(0, 0, 5), Wave); }},
      {"stroke-no-samples",
       [](TEventWriter& W) {
         // Writes the header alone, with its one inline point, and no sample list after it.
         W.StrokeHeader(0, Brush(0, 0, 3), {10, 10, 1024}, 0);
       }},
      {"stroke-missing-layer", [](TEventWriter& W) { W.StrokeRecord(0, Brush(9, 0, 3), Wave); }},
      {"straight-pen", [](TEventWriter& W) { W.StraightStroke(Brush(0, 0, 3), 0, -5, 4, 70, 40); }},
      {"straight-mixer", [](TEventWriter& W) { W.StraightStroke(Brush(0, 4, 6), 1, 2, 2, 60, 2); }},
      {"straight-bad-tool",
       [](TEventWriter& W) { W.StraightStroke(Brush(1, 0, 3), 9, 0, 0, 9, 9); }},
      {"add-layers", [](TEventWriter& W) { W.AddLayer(1).AddLayer(2).AddLayer(3).AddLayer(7); }},
      {"delete-layer", [](TEventWriter& W) { W.DeleteLayer(1).DeleteLayer(0).DeleteLayer(0); }},
      {"merge-visible", [](TEventWriter& W) { W.MergeVisible(); }},
      {"duplicate-layer", [](TEventWriter& W) { W.DuplicateLayer(1).DuplicateLayer(30); }},
      {"move-layer", [](TEventWriter& W) { W.MoveLayer(0, 1).MoveLayer(1, 5); }},
      {"merge-down", [](TEventWriter& W) { W.MergeDown(1).MergeDown(0); }},
      {"undo", [](TEventWriter& W) { W.UndoLayer(0).UndoLayer(0).UndoLayer(1).UndoLayer(4); }},
      {"select-layer", [](TEventWriter& W) { W.SelectLayer(0).SelectLayer(3); }},
      {"visibility", [](TEventWriter& W) { W.LayerVisibility(0, 0).LayerVisibility(1, 2); }},
      {"opacity", [](TEventWriter& W) { W.LayerOpacity(1, 128).LayerOpacity(0, 0); }},
      {"layer-mode", [](TEventWriter& W) { W.LayerMode(1, 2).LayerMode(0, 3).LayerMode(1, 9); }},
      {"solo", [](TEventWriter& W) { W.SoloLayer(1).SoloLayer(1).SoloLayer(0); }},
      {"layer-edits",
       [](TEventWriter& W) {
         W.EditLayer(TLayerEdit::FlipVertical, 0).EditLayer(TLayerEdit::FlipHorizontal, 1);
         W.EditLayer(TLayerEdit::Rotate180, 0).EditLayer(TLayerEdit::Invert, 1);
         // Clearing comes last, so that the flip and the rotation of layer 0 work on painted
         // pixels.
         W.EditLayer(TLayerEdit::Clear, 0);
       }},
      {"fill-layer", [](TEventWriter& W) { W.FillLayer(1, 0x80FF40); }},
      {"offset-layer", [](TEventWriter& W) { W.OffsetLayer(0, 7, -5).OffsetLayer(1, -300, 90); }},
      {"erase-rect",
       [](TEventWriter& W) { W.EraseRect(0, -10, 5, 30, 20).EraseRect(1, 5, 5, -4, 9); }},
      {"fill-rect", [](TEventWriter& W) { W.FillRect(1, 40, 30, 50, 50, 0xFF0000); }},
      {"erase-polygon", [](TEventWriter& W) { W.ErasePolygon(0, Triangle).ErasePolygon(0, {}); }},
      {"fill-polygon", [](TEventWriter& W) { W.FillPolygon(1, 0x00AA00, Triangle); }},
      {"paper-colour", [](TEventWriter& W) { W.PaperColour(0x202830); }},
      {"canvas-resize",
       [](TEventWriter& W) {
         // Widths run from 40 to 67 in steps of 3 at a constant height of 30. In the seed's own
         // file the first resize shrinks the 64 x 48 canvas and the other nine widen it.
         for (std::uint8_t Anchor = 0; Anchor <= 9; ++Anchor)
           W.CanvasResize(static_cast<std::uint16_t>(40 + 3 * Anchor), 30, Anchor);
       }},
      {"canvas-scale", [](TEventWriter& W) { W.CanvasScale(97, 13).CanvasScale(0, 20); }},
      {"canvas-rotate",
       [](TEventWriter& W) {
         // Two turns cancel and the third remains: 64 x 48 becomes 48 x 64, then 64 x 48, then 48
         // x 64 again.
         W.RotateCanvas(TCanvasRotation::Clockwise).RotateCanvas(TCanvasRotation::Anticlockwise);
         W.RotateCanvas(TCanvasRotation::Clockwise);
       }},
      {"clear-undo", [](TEventWriter& W) { W.ClearAllUndo().ClearLayerUndo(1).UndoLayer(0); }},
      {"second-set-up", [](TEventWriter& W) { W.CanvasSetUp(20, 70).AlternativeSetUp(33, 9); }},
      {"visible-edits",
       [](TEventWriter& W) {
         // The two flips together equal a half turn, so the rotation after them puts the pixels
         // back in place and the inversion is the lasting change.
         W.EditVisibleLayers(TVisibleLayersEdit::FlipVertical);
         W.EditVisibleLayers(TVisibleLayersEdit::FlipHorizontal);
         W.EditVisibleLayers(TVisibleLayersEdit::Rotate180);
         W.EditVisibleLayers(TVisibleLayersEdit::Invert);
       }},
      {"marker-runs", [](TEventWriter& W) { W.LockMarkers().LayerOpacity(1, 50).LockMarkers(); }},
      {"extreme-coordinates",
       [](TEventWriter& W) {
         // Corners at the limits of a signed 16-bit value. The edge from 32767 to -32768 spans
         // 65535, which no longer fits in 16 signed bits.
         const TPoint Far[] = {{-32768, -32768}, {32767, 0}, {0, 32767}, {-32768, 32767}};
         W.FillPolygon(0, 0x123456, Far).ErasePolygon(1, Far);
         W.FillRect(0, -32768, -32768, 32767, 32767, 0x654321).EraseRect(1, 32767, 32767, 32767, 1);
         // Pressure goes to the limits too, negative included, where Wave stays between 100 and
         // 1024.
         const TSample Wild[] = {{-32768, 32767, -32768}, {32767, -32768, 32767}, {0, 0, 0}};
         W.StrokeRecord(0, Brush(0, AllFlags, 255.99), Wild)
             .StrokeRecord(1, Brush(0, 1, 200), Wild);
         W.OffsetLayer(0, -32768, 32767)
             .StraightStroke(Brush(1, 0, 255.99), 3, -32768, 0, 32767, 9);
       }},
      {"many-layers",
       [](TEventWriter& W) {
         // Two layers and 26 duplicates ask for 28, more than the 24 that the fuzz target's memory
         // budget reckons with. Cycling through 0, 1 and 2 is valid from the start, as layer 2
         // exists after the first duplicate.
         for (int I = 0; I < 26; ++I) W.DuplicateLayer(static_cast<std::uint8_t>(I % 3));
         // Hides some layers first, so that the merge meets hidden and visible ones.
         for (int I = 0; I < 5; ++I) W.LayerVisibility(static_cast<std::uint8_t>(I), 0);
         W.MergeVisible().MergeDown(23).MoveLayer(23, 0).DeleteLayer(12).SoloLayer(3);
       }},
      {"shrink-and-grow",
       [](TEventWriter& W) {
         // On a 1 x 1 canvas the samples of Wave all lie outside, the nearest x being 4. The edges
         // stop at 1024 because the fuzz target skips a recording that asks for more.
         W.CanvasScale(1, 1).StrokeRecord(4, Brush(0, 0, 3), Wave).CanvasResize(1024, 3, 8);
         W.RotateCanvas(TCanvasRotation::Clockwise).CanvasScale(2, 1024).UndoLayer(0);
         W.StrokeRecord(1, Brush(0, AllFlags, 40), Wave).UndoLayer(0).UndoLayer(0);
       }},
      {"long-polygon",
       [](TEventWriter& W) {
         // X runs from -3 to 51 and Y from -1 to 48, so points fall just outside the left, top and
         // bottom edges. The pattern repeats after 350 points (7 x 50), so many edges coincide
         // exactly.
         std::vector<TPoint> Zigzag;
         for (int I = 0; I < 2000; ++I) Zigzag.push_back({I % 7 * 9 - 3, I % 50 - 1});
         W.FillPolygon(0, 0x00FF00, Zigzag).ErasePolygon(1, Zigzag);
       }},
  };
  return List;
}

// Two layers, the upper one multiplied at half strength, with a little paint on both.
void Canvas(TEventWriter& W) {
  // Writes no end record; the caller adds its records after this and then ends the recording.
  W.CanvasSetUp(64, 48).AddLayer(0).FillRect(0, 8, 8, 30, 20, 0xC08040);
  W.StraightStroke(Brush(1, 0, 2.5), 0, 2, 40, 60, 10).LayerOpacity(1, 128);
}

bool Save(const std::filesystem::path& Folder, const std::string& Name, const TEventWriter& W) {
  if (W.SaveToFile((Folder / (Name + ".vur")).string())) return true;
  std::fprintf(stderr, "seed-corpus: cannot write %s\n", Name.c_str());
  return false;
}

}  // namespace

int main(int Argc, char** Argv) {
  if (Argc != 2) {
    std::fprintf(stderr, "usage: seed-corpus FOLDER\n");
    return 2;
  }
  const std::filesystem::path Folder = Argv[1];
  std::error_code Error;
  // This overload reports failure through Error instead of throwing. A folder that could not be
  // made shows up as failed saves below.
  std::filesystem::create_directories(Folder, Error);
  bool Ok = true;
  TEventWriter Everything;
  // Written once, ahead of the loop, so the seeds pile up on a single canvas.
  Canvas(Everything);
  for (const TSeed& Seed : Seeds()) {
    TEventWriter W;
    Canvas(W);
    Seed.Records(W);
    // Save stands before "&& Ok" so that it still runs after an earlier failure; the other order
    // would skip the remaining files.
    Ok = Save(Folder, Seed.Name, W.End()) && Ok;
    Seed.Records(Everything);
  }
  Ok = Save(Folder, "everything", Everything.End()) && Ok;

  TEventWriter Locked;
  // The marker has to come ahead of the canvas set-up, as the first record of the file.
  Locked.LockMarkers();
  Canvas(Locked);
  Ok = Save(Folder, "locked", Locked.End()) && Ok;
  TEventWriter Alternative;
  Alternative.AlternativeSetUp(50, 40).FillRect(0, 0, 0, 25, 40, 0x102030).End();
  // End was already written above, so these three bytes trail the end record.
  Ok = Save(Folder, "alternative-first", Alternative.Raw(std::vector<std::uint8_t>{1, 2, 3})) && Ok;
  Ok = Save(Folder, "demo", DemoRecording()) && Ok;
  return Ok ? 0 : 1;
}
