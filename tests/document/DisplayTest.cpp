#include <gtest/gtest.h>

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
    EXPECT_EQ(D.ZoomIn(), I < 8);
  }
  EXPECT_EQ(D.Zoom(), 6);
}

TEST(Display, ViewCentreAndCanvasOrigin) {
  struct Case {
    const char* Name;
    int ZoomSteps;  // from 100 %
    int OffsetX, ScrollX, ClientW;
    int WantCX, WantOriginX;
  };
  const Case Cases[] = {
      {"200 %, no margin, no scroll", 2, 0, 0, 301, 75, 0},
      {"50 % with a margin", -1, 40, 0, 200, 120, 40},
      {"100 % scrolled", 0, 0, 30, 200, 130, -30},
      {"150 % scrolled", 1, 0, 7, 100, 40, -10},
  };
  for (const Case& C : Cases) {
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

}  // namespace
