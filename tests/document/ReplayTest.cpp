#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "StepTestSupport.h"
#include "document/Replay.h"
#include "raster/PixelKernels.h"
#include "support/CombOutline.h"

namespace {

TEventWriter SmallPainting() {
  const TSample Stroke[] = {{5, 5, 200}, {20, 9, 700}, {30, 25, 1024}, {31, 26, 900}};
  const TPoint Hill[] = {{0, 40}, {30, 20}, {60, 40}};
  TEventWriter W;
  W.CanvasSetUp(60, 40).PaperColour(0xEEDDCC).FillRect(0, 0, 0, 60, 20, 0x87CEEB);
  W.FillPolygon(0, 0x228B22, Hill).AddLayer(1).StrokeRecord(0, SolidBrush(1, 3, 0x303030), Stroke);
  W.LayerOpacity(1, 128).UndoLayer(0).End();
  return W;
}

// Strokes of every tool at radii from below a pixel to past a tile, hard and soft, with and
// without pressure, on three layers, crossing tile and canvas edges.
TEventWriter EveryToolPainting() {
  TEventWriter W;
  W.CanvasSetUp(200, 150).FillRect(0, 0, 0, 200, 90, 0x87CEEB).AddLayer(1).AddLayer(2);
  const float Radii[] = {0.6f, 1.5f, 2.5f, 5, 12, 40};
  int K = 0;
  for (std::uint8_t Tool = 0; Tool <= 4; ++Tool)
    for (const float R : Radii) {
      TBrushBlock B = SolidBrush(static_cast<std::uint8_t>(K % 3), R, 0x305070 + 0x102030 * K);
      B.Flags = static_cast<std::uint8_t>(K % 8);
      B.MinSizePercent = Fixed88(20);
      B.MixPercent = Fixed88(15 * (K % 7));
      B.FollowPercent = Fixed88(40);
      B.FadeLength = Fixed88(1);
      const auto At = [&](int X, int Y, int P) {
        return TSample{static_cast<std::int16_t>(X), static_cast<std::int16_t>(Y),
                       static_cast<std::int16_t>(P)};
      };
      const TSample Path[] = {At(-10 + 7 * K, 5 + 4 * K, 300), At(60 + 3 * K, 70, 1024),
                              At(130, 140 - 2 * K, 700), At(210, 60 + K, 900)};
      W.StrokeRecord(Tool, B, Path);
      if (++K % 5 == 0) W.UndoLayer(static_cast<std::uint8_t>(K % 3));
    }
  return std::move(W.End());
}

// The row forms and vector kernels give the replay of the reference path: the same canvas,
// layer pixels, tiles and memory.
TEST(Replay, EveryKernelPathGivesTheSamePictureTilesAndMemory) {
  const TEventWriter W = EveryToolPainting();
  const auto Replayed = [&W](TKernelPath P) {
    const TKernelPathScope Path(P);
    auto R = std::make_unique<TReplay>();
    EXPECT_TRUE(R->OpenBytes(W.Bytes()));
    R->Run();
    EXPECT_EQ(R->State(), TReplayState::Ended);
    return R;
  };
  const auto Want = Replayed(TKernelPath::Reference);
  const TLayerMng& WantLayers = *Want->Paper().LayerMng();
  for (const TKernelPath P : {TKernelPath::Fast, TKernelPath::Wide}) {
    const auto Got = Replayed(P);
    const TLayerMng& GotLayers = *Got->Paper().LayerMng();
    EXPECT_TRUE(SameBitmap(Got->Paper().Canvas(), Want->Paper().Canvas()));
    EXPECT_EQ(Got->PeakTileBytes(), Want->PeakTileBytes());
    ASSERT_EQ(GotLayers.LastIndex(), WantLayers.LastIndex());
    for (int L = 0; L <= WantLayers.LastIndex(); ++L) {
      EXPECT_TRUE(SameBlock(GotLayers.Image(L), WantLayers.Image(L))) << "layer " << L;
      EXPECT_TRUE(SameBlock(GotLayers.WorkImage(L), WantLayers.WorkImage(L)))
          << "work image of layer " << L;
      EXPECT_TRUE(SameBlock(GotLayers.Coverage(L), WantLayers.Coverage(L), TPixelKind::Channel))
          << "coverage of layer " << L;
    }
  }
}

// Strokes on every layer of a stack of five, two in a row on each, with layers changed,
// shown, hidden and faded between the strokes.
TEventWriter StackPainting() {
  TEventWriter W;
  W.CanvasSetUp(260, 200).PaperColour(0xF0E8D0).FillRect(0, 0, 0, 260, 120, 0x87CEEB);
  W.AddLayer(1).AddLayer(2).AddLayer(0).AddLayer(1);
  for (int K = 0; K < 20; ++K) {
    const auto Layer = static_cast<std::uint8_t>((3 * (K / 2) + 2) % 5);
    TBrushBlock B = SolidBrush(Layer, static_cast<float>(2 + 7 * (K % 6)), 0x204060 + 0x132435 * K);
    B.Flags = static_cast<std::uint8_t>(K % 8);
    B.MixPercent = Fixed88(10 * (K % 5));
    const TSample Path[] = {{static_cast<std::int16_t>(-20 + 13 * K), 30, 400},
                            {90, static_cast<std::int16_t>(8 * K), 1024},
                            {static_cast<std::int16_t>(250 - 5 * K), 170, 800}};
    W.StrokeRecord(static_cast<std::uint8_t>(K % 5), B, Path);
    const auto Under = static_cast<std::uint8_t>(K % 4);
    switch (K % 5) {
      case 0: W.FillRect(Under, static_cast<std::int16_t>(9 * K), 40, 120, 90, 0x505050 + K); break;
      case 1: W.LayerOpacity(Under, static_cast<std::uint8_t>(60 + 40 * K)); break;
      case 2: W.LayerVisibility(Under, static_cast<std::uint8_t>(K % 3 != 2)); break;
      case 3: W.UndoLayer(Under); break;
      default: break;
    }
  }
  return std::move(W.End());
}

// Every step shows the reference path's canvas on the other paths: the composites of a
// stroke's samples, which keep the layers under the stroke, show what blending every layer
// afresh shows.
TEST(Replay, EveryStepShowsTheReferencePathsCanvas) {
  const TEventWriter W = StackPainting();
  const TKernelPath Paths[] = {TKernelPath::Reference, TKernelPath::Fast, TKernelPath::Wide};
  std::vector<std::unique_ptr<TStepper>> Steppers;
  for (std::size_t P = 0; P < std::size(Paths); ++P)
    Steppers.push_back(std::make_unique<TStepper>(W));
  for (int Step = 0;; ++Step) {
    bool More = false;
    for (std::size_t P = 0; P < std::size(Paths); ++P) {
      const TKernelPathScope Path(Paths[P]);
      More = Steppers[P]->Step();
    }
    for (std::size_t P = 1; P < std::size(Paths); ++P)
      ASSERT_TRUE(SameBitmap(Steppers[P]->Paper.Canvas(), Steppers[0]->Paper.Canvas()))
          << "step " << Step << " on kernel path " << static_cast<int>(Paths[P]);
    if (!More) break;
  }
}

TEST(Replay, RunsLikeTheMainWindowsLoop) {
  const TEventWriter W = SmallPainting();
  TStepper S(W);
  int Calls = 0;
  bool Refresh = false;
  for (bool More = true; More; ++Calls) {
    More = S.Paper.Step(S.Packet, S.Stroke, nullptr, Refresh);
    if (Calls == 0 || Refresh) S.Paper.RecompositeAll();
  }
  TReplay R;
  ASSERT_TRUE(R.OpenBytes(W.Bytes()));
  EXPECT_EQ(R.Steps(), 1u);
  R.Run();
  EXPECT_EQ(R.State(), TReplayState::Ended);
  EXPECT_EQ(R.Steps(), static_cast<std::uint64_t>(Calls));
  EXPECT_TRUE(R.LastNeedsRefresh());
  EXPECT_EQ(R.Progress(), 100.0f);
  EXPECT_TRUE(SameBitmap(R.Paper().Canvas(), S.Paper.Canvas()));
  EXPECT_FALSE(R.StepOnce());
  EXPECT_EQ(R.Steps(), static_cast<std::uint64_t>(Calls));
}

TEST(Replay, EveryStepThatNeedsRefreshIsComposited) {
  TEventWriter W;
  W.CanvasSetUp(30, 20).FillLayer(0, 0x102030).LayerOpacity(0, 0).End();
  TReplay R;
  ASSERT_TRUE(R.OpenBytes(W.Bytes()));
  EXPECT_TRUE(R.LastNeedsRefresh());
  ASSERT_TRUE(R.StepOnce());
  EXPECT_TRUE(R.LastNeedsRefresh());
  EXPECT_EQ(R.Paper().Canvas().GetPixel(29, 19), 0xFF102030u);
  ASSERT_TRUE(R.StepOnce());
  EXPECT_EQ(R.Paper().Canvas().GetPixel(29, 19), 0xFFFFFFFFu);
  EXPECT_FALSE(R.StepOnce());
  EXPECT_EQ(R.State(), TReplayState::Ended);
}

TEST(Replay, StopsAnywhere) {
  const TEventWriter W = SmallPainting();
  TReplay Full;
  ASSERT_TRUE(Full.OpenBytes(W.Bytes()));
  for (int Steps = 1; Full.Playing(); ++Steps) {
    TReplay Part;
    ASSERT_TRUE(Part.OpenBytes(W.Bytes()));
    while (Part.Steps() < static_cast<std::uint64_t>(Steps)) ASSERT_TRUE(Part.StepOnce());
    EXPECT_TRUE(SameBitmap(Part.Paper().Canvas(), Full.Paper().Canvas()))
        << "after " << Steps << " steps";
    EXPECT_EQ(Part.Progress(), Full.Progress());
    Full.StepOnce();
  }
}

TEST(Replay, LockedFilesAndWindows) {
  TEventWriter W;
  W.LockMarkers().CanvasSetUp(30, 20).StraightStroke(SolidBrush(0, 2, 0), 0, 1, 1, 20, 1).End();
  TRecordingWindow Wnd;
  TReplay R;
  ASSERT_TRUE(R.OpenBytes(W.Bytes(), &Wnd));
  EXPECT_EQ(R.Paper().GetTitle(), "<OFFLINE> <LOCKED> \"NONAME\" 30*20 : 100%");
  EXPECT_TRUE(Wnd.Calls.empty());
  ASSERT_TRUE(R.StepOnce(&Wnd));
  EXPECT_FALSE(R.LastNeedsRefresh());
  EXPECT_EQ(Wnd.Calls.size(), 1u);
}

TEST(Replay, BrokenFilesDoNotStart) {
  TEventWriter W;
  W.CanvasSetUp(30, 20).Code(7).End();
  TReplay R;
  EXPECT_FALSE(R.OpenBytes(W.Bytes()));
  EXPECT_EQ(R.State(), TReplayState::Broken);
  EXPECT_EQ(R.ScanReport().Fault, TScanFault::UnknownCode);
  EXPECT_EQ(R.Steps(), 0u);
  EXPECT_FALSE(R.StepOnce());
  EXPECT_FALSE(R.Open("/nonexistent/file.vur"));
  EXPECT_EQ(R.ScanReport().Fault, TScanFault::Unreadable);
}

TEST(Replay, OpensFiles) {
  const TEventWriter W = SmallPainting();
  const std::string Name = testing::TempDir() + "replay_test.vur";
  ASSERT_TRUE(W.SaveToFile(Name));
  TReplay FromFile, FromBytes;
  ASSERT_TRUE(FromFile.Open(Name));
  ASSERT_TRUE(FromBytes.OpenBytes(W.Bytes()));
  FromFile.Run();
  FromBytes.Run();
  EXPECT_EQ(FromFile.Steps(), FromBytes.Steps());
  EXPECT_TRUE(SameBitmap(FromFile.Paper().Canvas(), FromBytes.Paper().Canvas()));
  std::remove(Name.c_str());
}

// A stroke that paints every tile of a W x H canvas, row after row.
std::vector<TSample> SweepOver(int W, int H) {
  std::vector<TSample> Samples;
  for (int Y = 0; Y < H + 32; Y += 32)
    for (int X = 0; X < W + 16; X += 16)
      Samples.push_back({static_cast<std::int16_t>((Y / 32) % 2 ? W - X : X),
                         static_cast<std::int16_t>(Y), 1024});
  return Samples;
}

TEST(Replay, StopsCleanlyAtTheMemoryBudget) {
  // Each swept 640 x 480 layer holds 10 x 8 tiles of its own, 1.25 MiB.
  const std::vector<TSample> Sweep = SweepOver(640, 480);
  TEventWriter W;
  W.CanvasSetUp(640, 480);
  for (int L = 0; L < 6; ++L)
    W.AddLayer(0).StrokeRecord(0, SolidBrush(static_cast<std::uint8_t>(L + 1), 20, 0x405060),
                               Sweep);
  W.End();
  TReplay Roomy(64u << 20);
  ASSERT_TRUE(Roomy.OpenBytes(W.Bytes()));
  Roomy.Run();
  EXPECT_EQ(Roomy.State(), TReplayState::Ended);
  constexpr std::size_t Budget = 4u << 20;
  EXPECT_GT(Roomy.PeakTileBytes(), Budget);
  TReplay R(Budget);
  ASSERT_TRUE(R.OpenBytes(W.Bytes()));
  R.Run();
  EXPECT_EQ(R.State(), TReplayState::OverBudget);
  EXPECT_LE(R.PeakTileBytes(), Budget);  // the tile that would pass it is never made
  EXPECT_NE(R.Error().find("more than the memory budget of 4 MiB"), std::string::npos) << R.Error();
  const std::uint64_t Steps = R.Steps();
  EXPECT_LT(Steps, Roomy.Steps());
  EXPECT_FALSE(R.StepOnce());
  EXPECT_EQ(R.Steps(), Steps);
}

TEST(Replay, AStepThatWouldPassTheBudgetEndsTheReplayInsideIt) {
  // The polygon fills every tile of the canvas and of the selection mask in one step, each
  // with pixels of its own.
  TEventWriter W;
  W.CanvasSetUp(2048, 2048).FillRect(0, 0, 0, 10, 10, 0x102030);
  W.FillPolygon(0, 0x405060, CombOutline(2048));
  W.FillRect(0, 0, 0, 10, 10, 0x102030).End();
  constexpr std::size_t Budget = 8u << 20;
  TReplay R(Budget);
  ASSERT_TRUE(R.OpenBytes(W.Bytes()));
  R.Run();
  EXPECT_EQ(R.State(), TReplayState::OverBudget);
  EXPECT_EQ(R.Steps(), 3u) << "the polygon's step ends the replay";
  EXPECT_LE(R.PeakTileBytes(), Budget);
  EXPECT_NE(R.Error().find("more than the memory budget of 8 MiB"), std::string::npos) << R.Error();
  // The picture is the one before that step: the first fill, over the paper.
  EXPECT_EQ(R.Paper().Canvas().PixelRow(5)[5], 0xFF102030u);
  EXPECT_EQ(R.Paper().Canvas().PixelRow(500)[500], 0xFFFFFFFFu);
}

TEST(Replay, WholeStackEditsOfEmptyLayersFitASmallBudget) {
  // Every tile of 24 inverted empty layers turns black: a tile inside and three along the
  // edges per layer hold all of them, where one each would need 24 x 33 x 33 x 16 KiB.
  TEventWriter W;
  W.CanvasSetUp(2047, 2047);
  for (int L = 0; L < 23; ++L) W.AddLayer(0);
  W.EditVisibleLayers(TVisibleLayersEdit::Invert).EditVisibleLayers(TVisibleLayersEdit::Rotate180);
  W.EditVisibleLayers(TVisibleLayersEdit::FlipVertical).End();
  TReplay R(4u << 20);
  ASSERT_TRUE(R.OpenBytes(W.Bytes()));
  R.Run();
  EXPECT_EQ(R.State(), TReplayState::Ended) << R.Error();
  EXPECT_LT(R.PeakTileBytes(), 2u << 20);  // 1.5 MiB of layers, and the few tiles being made
  EXPECT_EQ(R.Paper().Canvas().PixelRow(1000)[1000], 0xFF000000u);
}

TEST(Replay, DefaultBudgetIsHalfThePhysicalMemory) {
  EXPECT_GT(DefaultMemoryBudget(), std::size_t{64} << 20);
  EXPECT_EQ(TReplay().MemoryBudget(), DefaultMemoryBudget());
}

}  // namespace
