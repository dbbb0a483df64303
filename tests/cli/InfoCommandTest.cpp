/*
 * Tests the info command at three levels: the built tool run on recordings saved to temporary
 * paths, SurveySteps called on a stream in memory, and TReplayEstimate fed with step times by
 * hand. Runs of the tool are judged by exit status and by pieces of their text or JSON. Painting()
 * feeds both the text test and the JSON test, so its step numbers, stroke counts and final canvas
 * size are repeated in their expectations and must change together with them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/InfoCommand.h"
#include "support/CombOutline.h"
#include "support/QtPrinting.h"
#include "support/ToolRun.h"

namespace {

TBrushBlock Brush(std::uint8_t Layer) {
  TBrushBlock B;
  B.Layer = Layer;
  B.BrushSize = Fixed88(2.0);
  return B;
}

// 40 x 20, two more layers, strokes of three kinds (a straight one naming no kind keeps the
// Blur of the stroke before it), then a quarter turn at step 10 of 11.
TEventWriter Painting() {
  // The first stroke takes all three samples and the second just the first one, which gives the 3
  // + 1 = 4 stroke samples the text test expects; the straight strokes add none.
  const TSample Samples[] = {{2, 2, 1024}, {6, 4, 900}, {10, 8, 1024}};
  TEventWriter W;
  W.CanvasSetUp(40, 20).AddLayer(0).AddLayer(1);
  W.StrokeRecord(1, Brush(1), Samples);                      // steps 4 to 6
  W.StrokeRecord(2, Brush(2), std::span(Samples).first(1));  // step 7
  W.StraightStroke(Brush(0), 9, 1, 1, 30, 10);               // step 8, Blur
  // Kind 3 is named here, so the Blur carried over ends: two Blur strokes in all, the recorded one
  // and the straight one above.
  W.StraightStroke(Brush(0), 3, 1, 15, 30, 15);              // step 9, Eraser
  W.RotateCanvas(TCanvasRotation::Clockwise).End();          // steps 10 and 11
  return W;
}

TEST(Info, TellsWhatIsInARecordingAndHowItReplays) {
  TempPath File, Thumb(".png");
  const QString Path = Saved(File, Painting());
  const QString ThumbPath = QString::fromStdString(Thumb.Path());
  const ToolResult R = Tessera({"info", Path, "--thumbnail", ThumbPath, "--size", "64x64"});
  ASSERT_EQ(R.Status, 0) << R.Err.toStdString();
  // Where a figure depends on how fast the machine replays, the expected piece stops before the
  // number.
  const char* Lines[] = {
      ": valid, not locked, canvas 40 x 20\n",
      "  stroke samples: 4\n",
      "  replay steps: 11\n",
      "  canvas sizes:\n    40 x 20 from step 1\n    20 x 40 from step 10 (",
      "  strokes: 4 (Mixer 1, Blur 2, Eraser 1), 2 of them straight\n",
      "  layers at the end: 3\n",
      "  replay in the viewer: about ",
      " with the drawing wait (painting not counted)\n",
      "  thumbnail: ",
  };
  for (const char* Line : Lines)
    EXPECT_TRUE(R.Out.contains(Line)) << Line << "\nin\n" << R.Out.toStdString();
  // The quarter turn leaves the canvas 20 x 40; fitted into 64 x 64 it grows by 64 / 40 = 1.6 to
  // 32 x 64.
  EXPECT_EQ(QImage(ThumbPath).size(), QSize(32, 64));
}

TEST(Info, FollowsEveryChangeOfTheCanvasSize) {
  TEventWriter W;
  W.CanvasSetUp(10, 10).CanvasResize(20, 10, 0).CanvasResize(20, 10, 4).CanvasScale(0, 5);
  W.RotateCanvas(TCanvasRotation::Anticlockwise).AlternativeSetUp(10, 10).End();
  TMyMemory Stream(16);
  Stream.Write(W.Bytes().data(), static_cast<int>(W.Size()));
  // The survey has to meet the recording from its first byte, so the stream goes back to the start
  // after the write.
  Stream.Rewind();
  const TStepSurvey S = SurveySteps(Stream);
  // Holds the three compared fields with a defaulted ==, so that whole lists can be compared at
  // once.
  struct TSpan {
    std::uint64_t Step;
    int Width, Height;
    bool operator==(const TSpan&) const = default;
  };
  std::vector<TSpan> Got;
  for (const TCanvasSpan& C : S.Canvases) Got.push_back({C.Step, C.Width, C.Height});
  // The same size again is no change; an edge of 0 becomes 2 as on the canvas surface.
  const std::vector<TSpan> Want = {{1, 10, 10}, {2, 20, 10}, {4, 2, 5}, {5, 5, 2}, {6, 10, 10}};
  EXPECT_EQ(Got, Want);
  EXPECT_EQ(S.CanvasSpans, 5u);
  // The six canvas events and the End make seven steps, while step 3 (the repeated 20 x 10) and
  // the End open no span, which leaves five.
  EXPECT_EQ(S.Steps, 7u);
}

// StepsMs is the plain sum of the step times; WaitedMs counts a step as 8 ms when it was quicker
// than that. For 1, 8 and 12 ms the sums are 21 and 8 + 8 + 12 = 28.
TEST(Info, ReplayEstimatesPaceStepsByTheDrawingWait) {
  const struct {
    const char* Name;
    std::vector<double> StepMs;
    double Steps, Waited;
  } Cases[] = {
      {"no steps", {}, 0, 0},
      {"quick steps wait", {1, 2, 0.5}, 3.5, 24},
      {"slow steps take their time", {10, 20}, 30, 30},
      {"mixed", {1, 8, 12}, 21, 28},
  };
  for (const auto& C : Cases) {
    TReplayEstimate E;
    for (double Ms : C.StepMs) E.Add(Ms);
    // Exact comparison of doubles holds here because the times and their sums are whole or half
    // numbers, which binary stores without rounding.
    EXPECT_EQ(E.StepsMs, C.Steps) << C.Name;
    EXPECT_EQ(E.WaitedMs, C.Waited) << C.Name;
  }
}

TEST(Info, ABrokenRecordingIsTold) {
  TempPath File;
  TEventWriter W;
  // The set-up takes the first six bytes, so the unknown code is reported at offset 6.
  W.CanvasSetUp(8, 8).Code(1000).End();
  const ToolResult R = Tessera({"info", Saved(File, W)});
  EXPECT_EQ(R.Status, 1);
  EXPECT_TRUE(R.Out.contains("broken (unknown code 1000 at offset 6)")) << R.Out.toStdString();
  // A broken recording gets its fault told on standard output and no survey after it.
  EXPECT_FALSE(R.Out.contains("replay steps")) << R.Out.toStdString();
}

TEST(Info, AReplayOverTheMemoryLimitIsTold) {
  TempPath File;
  TEventWriter W;
  // The canvas needs 2048 x 2048 x 4 bytes once the comb has touched its tiles, far over the limit
  // of 1 given below.
  W.CanvasSetUp(2048, 2048).FillPolygon(0, 0x808080, CombOutline(2048)).End();  // 16 MB
  const ToolResult R = Tessera({"info", Saved(File, W), "--memory-limit", "1"});
  EXPECT_EQ(R.Status, 1);
  // The steps (set-up, fill, End) are counted even though the replay itself cannot finish.
  EXPECT_TRUE(R.Out.contains("replay steps: 3")) << R.Out.toStdString();
  EXPECT_TRUE(R.Out.contains("replay stopped: ")) << R.Out.toStdString();
  EXPECT_TRUE(R.Out.contains("memory budget")) << R.Out.toStdString();
}

TEST(Info, TellsEachFileAsOneJsonObjectWithWhatCheckTells) {
  TempPath Good, Broken, Large, Thumb(".png");
  TEventWriter Bad;
  Bad.CanvasSetUp(8, 8).Code(1000).End();
  TEventWriter Big;
  Big.CanvasSetUp(2048, 2048).FillPolygon(0, 0x808080, CombOutline(2048)).End();  // 16 MB
  const QStringList Files = {Saved(Good, Painting()), Saved(Broken, Bad), Saved(Large, Big)};
  const ToolResult R = Tessera(QStringList{"info", "--json", "--memory-limit", "1"} + Files);
  // One bad file among several is enough for status 1, yet the good one is still told in full.
  EXPECT_EQ(R.Status, 1);
  const QStringList Lines = R.Out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(Lines.size(), 3) << R.Out.toStdString();
  std::vector<QJsonObject> Json;
  for (const QString& Line : Lines) Json.push_back(QJsonDocument::fromJson(Line.toUtf8()).object());

  // Every file: check's own object within it.
  for (int I = 0; I < 3; ++I) {
    // The loop goes over the keys of check's object, so info is free to add keys of its own but
    // not to change a value that check gives.
    const QJsonObject Check = CheckObject(CheckFile(Files[I]));
    for (auto It = Check.begin(); It != Check.end(); ++It)
      EXPECT_EQ(Json[I][It.key()], It.value()) << I << ": " << It.key().toStdString();
  }
  const QJsonObject& G = Json[0];
  EXPECT_EQ(G["steps"].toInt(), 11);
  const QJsonArray Sizes = G["canvas_sizes"].toArray();
  ASSERT_EQ(Sizes.size(), 2);
  EXPECT_EQ(Sizes[1].toObject()["step"].toInt(), 10);
  EXPECT_EQ(Sizes[1].toObject()["width"].toInt(), 20);
  EXPECT_EQ(Sizes[1].toObject()["height"].toInt(), 40);
  EXPECT_GT(Sizes[1].toObject()["percent"].toDouble(), 50);
  EXPECT_EQ(G["canvas_size_count"].toInt(), 2);
  EXPECT_EQ(G["strokes"].toObject(),
            (QJsonObject{{"pen", 0}, {"mixer", 1}, {"blur", 2}, {"eraser", 1}, {"soften", 0}}));
  EXPECT_EQ(G["stroke_count"].toInt(), 4);
  EXPECT_EQ(G["straight_strokes"].toInt(), 2);
  EXPECT_TRUE(G["replay_error"].isNull());
  EXPECT_EQ(G["layers_at_end"].toInt(), 3);
  // A bound from below, as the real time varies by machine: eleven steps take no less than ten
  // drawing waits, and the division turns milliseconds into seconds.
  EXPECT_GE(G["replay_seconds_with_wait"].toDouble(), 10 * DrawingWaitMs / 1000);
  EXPECT_FALSE(G.contains("thumbnail"));

  EXPECT_EQ(Json[1]["fault"].toString(), "unknown_code");
  EXPECT_FALSE(Json[1].contains("steps"));
  EXPECT_TRUE(Json[2]["replay_error"].toString().contains("memory budget"));
  // The final layer count comes from a finished replay, so the key is missing when the memory
  // budget stopped it, while replay_error is set.
  EXPECT_FALSE(Json[2].contains("layers_at_end"));

  // A thumbnail is told in the object; it is for one file only.
  const QString ThumbPath = QString::fromStdString(Thumb.Path());
  const ToolResult One = Tessera({"info", "--json", Files[0], "--thumbnail", ThumbPath});
  ASSERT_EQ(One.Status, 0) << One.Err.toStdString();
  // Without --size the 20 x 40 canvas is enlarged 6.4 times, to 128 x 256.
  EXPECT_EQ(QJsonDocument::fromJson(One.Out.toUtf8()).object()["thumbnail"].toObject(),
            (QJsonObject{{"file", ThumbPath}, {"width", 128}, {"height", 256}}));  // turned
  // These are mistakes in the arguments and end with status 2, unlike the status 1 of a file that
  // is broken or cannot be replayed.
  const struct {
    QStringList Arguments;
    const char* Said;
  } Refused[] = {
      {{Files[0], Files[0], "--thumbnail", ThumbPath}, "--thumbnail is for one file"},
      {{Files[0], "--thumbnail", "-"}, "cannot go to standard output"},
      {{Files[0], "--thumbnail", ThumbPath + ".tif"}, "must end in .png"},
  };
  for (const auto& C : Refused) {
    const ToolResult R = Tessera(QStringList{"info"} + C.Arguments);
    EXPECT_EQ(R.Status, 2) << C.Said;
    EXPECT_TRUE(R.Err.contains(C.Said)) << R.Err.toStdString();
  }
}

}  // namespace
