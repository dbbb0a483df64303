/*
 * Checks how TDisplay turns its zoom index, offset and scroll into factors, canvas coordinates and
 * window sizes, without a real window. Each test reaches a zoom by repeated ZoomIn or ZoomOut from
 * a new display, so the index has to be right before the derived values can be.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "RecordingWindow.h"
#include "document/Display.h"

namespace {

TEST(Display, ZoomFactorsAndLimits) {
  TDisplay D;
  const float Factors[] = {0.25f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f};
  while (D.ZoomOut()) {
  }
  EXPECT_EQ(D.Zoom(), -2);
  EXPECT_FALSE(D.ZoomOut());
  for (int I = 0; I < 9; ++I) {
    EXPECT_EQ(D.ZoomFactor(), Factors[I]) << "zoom index " << D.Zoom();
    // Starting at index -2, the first eight calls succeed; the ninth, at 8.0, must return false
    // and leave the index at 6.
    EXPECT_EQ(D.ZoomIn(), I < 8);
  }
  EXPECT_EQ(D.Zoom(), 6);
}

TEST(Display, ViewCentreAndCanvasOrigin) {
  struct TCase {
    const char* Name;
    int ZoomSteps;  // from 100 %
    int OffsetX, ScrollX, ClientW;
    int WantCX, WantOriginX;
  };
  // Scroll counts canvas pixels and is scaled before it moves the origin: 7 at 150 % is 10.5, cut
  // to 10, so the origin is -10. The centre runs the other way: with a margin of 40, (200 / 2 -
  // 40) / 0.5 gives 120.
  const TCase Cases[] = {
      {"200 %, no margin, no scroll", 2, 0, 0, 301, 75, 0},
      {"50 % with a margin", -1, 40, 0, 200, 120, 40},
      {"100 % scrolled", 0, 0, 30, 200, 130, -30},
      {"150 % scrolled", 1, 0, 7, 100, 40, -10},
  };
  for (const TCase& C : Cases) {
    TDisplay D;
    for (int I = 0; I < C.ZoomSteps; ++I) ASSERT_TRUE(D.ZoomIn());
    for (int I = 0; I > C.ZoomSteps; --I) ASSERT_TRUE(D.ZoomOut());
    D.SetOffset(C.OffsetX, C.OffsetX);
    D.SetScroll(C.ScrollX, C.ScrollX);
    int CX = 0, CY = 0;
    D.ViewCenter(C.ClientW, C.ClientW, CX, CY);
    EXPECT_EQ(CX, C.WantCX) << C.Name;
    EXPECT_EQ(CY, C.WantCX) << C.Name;
    EXPECT_EQ(D.CanvasOriginX(), C.WantOriginX) << C.Name;
    EXPECT_EQ(D.CanvasOriginY(), C.WantOriginX) << C.Name;
  }
}

// Each zoom's exact fraction and caption text equal its factor, and its grid is the one the
// window draws on: offset G shows the coordinate whose cell [Start(x), Start(x + 1)) holds G.
TEST(Display, RatiosMatchTheFactorsAndTheirGridsPartitionTheWindow) {
  TDisplay D;
  while (D.ZoomOut()) {
  }
  do {
    const TZoomRatio R = D.Ratio();
    EXPECT_EQ(static_cast<float>(R.Times) / static_cast<float>(R.Parts), D.ZoomFactor())
        << "zoom index " << D.Zoom();
    char Percent[8];
    std::snprintf(Percent, sizeof Percent, "%3d%%", static_cast<int>(D.ZoomFactor() * 100));
    EXPECT_STREQ(ZoomLevelOf(D.Zoom())->Text, Percent) << "zoom index " << D.Zoom();
    // The partition is checked only at 100 % and above, where a canvas pixel covers at least one
    // window pixel. In a do loop, continue goes to the condition, so ZoomIn still runs.
    if (R.Times < R.Parts) continue;
    for (int G = 0; G < 2000; ++G) {
      const int X = R.Source(G);
      ASSERT_TRUE(R.Start(X) <= G && G < R.Start(X + 1))
          << "zoom index " << D.Zoom() << ", offset " << G << " gives " << X;
    }
  } while (D.ZoomIn());
}

// The client becomes the zoomed canvas plus 80 each way; a 101 x 51 canvas at 150 % gives
// 231 x 156.
TEST(Display, FitWindowSizesTheClientToTheZoomedCanvas) {
  struct TCase {
    int Zoom;
    int W, H;
  };
  // Fractions are dropped before the 80 is added: 51 at 25 % is 12.75, so 12 + 80.
  const TCase Cases[] = {{-2, 25 + 80, 12 + 80}, {-1, 50 + 80, 25 + 80}, {0, 181, 131},
                         {1, 231, 156},          {2, 282, 182},          {3, 383, 233},
                         {4, 484, 284},          {5, 686, 386},          {6, 888, 488}};
  TTCDC Canvas;
  Canvas.SetSize(101, 51);
  for (const TCase& C : Cases) {
    TDisplay D;
    for (int I = 0; I < C.Zoom; ++I) ASSERT_TRUE(D.ZoomIn());
    for (int I = 0; I > C.Zoom; --I) ASSERT_TRUE(D.ZoomOut());
    TRecordingWindow Form;
    D.FitWindow(Canvas, Form);
    EXPECT_EQ(Form.ClientW, C.W) << "zoom index " << C.Zoom;
    EXPECT_EQ(Form.ClientH, C.H) << "zoom index " << C.Zoom;
    EXPECT_TRUE(Form.Calls.empty());
  }
}

}  // namespace
