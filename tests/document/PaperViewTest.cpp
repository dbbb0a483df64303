/*
 * Checks where a document lands in a window: which canvas rectangle goes to which window
 * rectangle, how scroll positions turn into margins and offsets, and what is rendered when zoomed
 * out. The paper draws through TRecordingWindow, whose Calls are compared with exact expected
 * records; loops clear them before each case, since the window and the paper are shared between
 * cases. At 100 % the canvas is copied and above that it is stretched, while below it is first
 * rendered into the view surface, which is then copied. Zoom indices run from -2 (25 %) over 0
 * (100 %) to 6 (800 %).
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "RecordingWindow.h"
#include "document/Paper.h"
#include "support/PixelCompare.h"

namespace {

using TCall = TRecordingWindow::TCall;
using TKind = TRecordingWindow::TKind;

constexpr TZoomRatio Unit{1, 1};
// Three window pixels for two canvas pixels: column n starts at 3n div 2, so columns are
// alternately one and two wide.
constexpr TZoomRatio Half{3, 2};

// Steps from the current zoom, so cases may come in any order. ASSERT_TRUE returns from this
// helper when a step is refused, which ends the loop instead of repeating it for ever; the calling
// test itself goes on.
void ZoomTo(TPaper& P, int Index) {
  while (P.Display().Zoom() < Index) ASSERT_TRUE(P.Display().ZoomIn());
  while (P.Display().Zoom() > Index) ASSERT_TRUE(P.Display().ZoomOut());
}

// Builds the record that TRecordingWindow::FillRect makes, with no surface and an empty source, so
// that whole records can be compared.
TCall Grey(int X, int Y, int W, int H) {
  return {TKind::Fill, nullptr, 0, 0, 0, 0, X, Y, W, H, MarginColour};
}

// A 100 x 80 canvas in a 200 x 150 client.
class PaperView : public testing::Test {
protected:
  void SetUp() override { P.SetUp("NONAME", 100, 80); }
  TPaper P;
  TRecordingWindow Wnd;
};

TEST_F(PaperView, RepaintAtEachEnlargementCopiesOrStretchesOnTheExactGrid) {
  struct TCase {
    const char* Name;
    int Zoom;
    TKind Kind;
    int DX, DY, DW, DH;
    TZoomRatio Ratio;
  };
  const TCase Cases[] = {
      {"100 %", 0, TKind::Copy, 40, 30, 5, 5, Unit},
      {"150 %", 1, TKind::Stretch, 45, 35, 7, 7, Half},
      {"200 %", 2, TKind::Stretch, 50, 40, 10, 10, {2, 1}},
      {"300 %", 3, TKind::Stretch, 60, 50, 15, 15, {3, 1}},
      {"400 %", 4, TKind::Stretch, 70, 60, 20, 20, {4, 1}},
      {"600 %", 5, TKind::Stretch, 90, 80, 30, 30, {6, 1}},
      {"800 %", 6, TKind::Stretch, 110, 100, 40, 40, {8, 1}},
  };
  // With this offset pixel (10, 10) starts at 30 + 10 x Z and 20 + 10 x Z, which is (110, 100) at
  // 800 %. At 150 % the five pixels run from 15 to 22, so they are 7 wide.
  P.Display().SetOffset(30, 20);
  for (const TCase& C : Cases) {
    ZoomTo(P, C.Zoom);
    Wnd.Calls.clear();
    P.RepaintRect(&Wnd, 10, 10, 5, 5);
    ASSERT_EQ(Wnd.Calls.size(), 1u) << C.Name;
    EXPECT_EQ(Wnd.Calls[0],
              (TCall{C.Kind, &P.Canvas(), 10, 10, 5, 5, C.DX, C.DY, C.DW, C.DH, 0, C.Ratio}))
        << C.Name;
  }
}

// At 150 % a pixel covers one or two window columns; a repaint covers all of them for
// each of its pixels, from any corner and scrolled too.
TEST_F(PaperView, RepaintAt150PercentCoversTheCellsOfAllItsPixels) {
  struct TCase {
    const char* Name;
    int OffsetX, ScrollX;  // the same on both axes
    int X, Y, W, H;
    int DX, DY, DW, DH;
  };
  // Widths are differences of cell starts: columns 1 to 3 run from 1 to (3 x 4) div 2 = 6, which
  // makes 5, where 3 x 1.5 cut to a whole number would give 4. For negative columns the div cuts
  // towards zero as well.
  const TCase Cases[] = {
      {"even corner", 30, 0, 10, 10, 5, 5, 45, 45, 7, 7},
      {"odd corner, odd size", 30, 0, 1, 3, 3, 1, 31, 34, 5, 2},
      {"odd corner, even size", 30, 0, 1, 1, 2, 2, 31, 31, 3, 3},
      // Origin -10: the corner -3 begins at (3 x -3) div 2 = -4.
      {"scrolled, reaching off the canvas", 0, 7, -3, 1, 5, 3, -14, -9, 7, 5},
  };
  ZoomTo(P, 1);
  for (const TCase& C : Cases) {
    P.Display().SetOffset(C.OffsetX, C.OffsetX);
    P.Display().SetScroll(C.ScrollX, C.ScrollX);
    Wnd.Calls.clear();
    P.RepaintRect(&Wnd, C.X, C.Y, C.W, C.H);
    ASSERT_EQ(Wnd.Calls.size(), 1u) << C.Name;
    EXPECT_EQ(Wnd.Calls[0], (TCall{TKind::Stretch, &P.Canvas(), C.X, C.Y, C.W, C.H, C.DX, C.DY,
                                   C.DW, C.DH, 0, Half}))
        << C.Name;
  }
}

TEST_F(PaperView, RepaintZoomedOutRendersTheSquareAroundTheRectangle) {
  ZoomTo(P, -1);
  // No Paint runs here to fit the view surface to the client, so the test sizes it. Its pixels
  // start out opaque black, which the last check relies on outside the square.
  P.ViewSurface().SetSize(200, 150);
  P.LayerMng()->FillRect(0, 0, 0, 100, 80, 0x00204060);
  P.RecompositeAll();
  P.RepaintRect(&Wnd, 20, 30, 10, 4);
  // The window's middle shows canvas (200, 150), so the rectangle's centre (25, 32) is at
  // window (12.5, 16); r = Trunc(0.5 x 10 x 1.414 / 2) + 1 = 4.
  ASSERT_EQ(Wnd.Calls.size(), 1u);
  // The square reaches r = 4 to each side of the centre: 12.5 - 4 is cut to 8 and 16 - 4 gives 12,
  // with a side of 2r = 8.
  EXPECT_EQ(Wnd.Calls[0], (TCall{TKind::Copy, &P.ViewSurface(), 8, 12, 8, 8, 8, 12, 8, 8}));
  TTC Want;
  Want.SetSize(200, 150);
  // This is the whole view at two canvas pixels per window pixel; the partial repaint must give
  // the same pixels inside its square.
  P.Canvas().RenderView(Want, 200, 150, 0.0f, 2.0f);
  ASSERT_TRUE(BitmapIs(P.ViewSurface(), [&](int X, int Y) {
    const bool InSquare = X >= 8 && X < 16 && Y >= 12 && Y < 20;
    return InSquare ? Want.PixelRow(Y)[X] : 0xFF000000u;
  })) << "the view surface";
}

// The visible part of the canvas only: what fits the client from the scroll position, and
// enlarged also the pixel the client's edge cuts, but never past the canvas.
TEST_F(PaperView, PaintShowsTheVisiblePartOfTheCanvas) {
  struct TCase {
    const char* Name;
    int Zoom;
    int OffsetX, OffsetY, ScrollX, ScrollY;
    int ClientW, ClientH;
    TCall Want;
  };
  // Records compare surfaces by address, so the expected ones must point at the paper's own
  // canvas.
  const TTC* C = &P.Canvas();
  // Enlarged, the count is Trunc(client / Z) + 1, cut at the canvas edge: 205 / 8 gives 25 + 1 =
  // 26 columns, or 208 window pixels. The offset is not subtracted: at 200 % with offset 10, 150 /
  // 2 + 1 = 76 rows are drawn and the last ones fall outside the client.
  const TCase Cases[] = {
      {"100 %, margins", 0, 30, 20, 0, 0, 200, 150,
       {TKind::Copy, C, 0, 0, 100, 80, 30, 20, 100, 80}},
      {"100 %, scrolled", 0, 0, 0, 10, 5, 50, 40, {TKind::Copy, C, 10, 5, 50, 40, 0, 0, 50, 40}},
      {"150 %, scrolled to odd pixels", 1, 0, 0, 7, 3, 50, 40,
       {TKind::Stretch, C, 7, 3, 34, 27, 0, 0, 51, 41, 0, Half}},
      {"200 %, stops at the canvas edge", 2, 0, 10, 60, 0, 200, 150,
       {TKind::Stretch, C, 60, 0, 40, 76, 0, 10, 80, 152, 0, {2, 1}}},
      {"800 %, the pixel cut by the edge", 6, 0, 0, 50, 60, 205, 150,
       {TKind::Stretch, C, 50, 60, 26, 19, 0, 0, 208, 152, 0, {8, 1}}},
  };
  for (const TCase& K : Cases) {
    ZoomTo(P, K.Zoom);
    P.Display().SetOffset(K.OffsetX, K.OffsetY);
    P.Display().SetScroll(K.ScrollX, K.ScrollY);
    Wnd.ClientW = K.ClientW;
    Wnd.ClientH = K.ClientH;
    Wnd.Calls.clear();
    P.Paint(&Wnd);
    EXPECT_EQ(Wnd.Calls, std::vector<TCall>{K.Want}) << K.Name;
  }
}

TEST_F(PaperView, PaintZoomedOutRendersTheWholeClientAboutTheViewCentre) {
  P.LayerMng()->FillRect(0, 10, 20, 30, 40, 0x00C08040);
  P.RecompositeAll();
  ZoomTo(P, -1);
  P.Display().SetOffset(40, 0);
  P.Display().SetScroll(0, 10);
  // Two client sizes in turn, the second smaller, show that Paint fits the view surface to the
  // client each time.
  for (const auto& [W, H] : {std::pair{200, 150}, std::pair{120, 90}}) {
    Wnd.ClientW = W;
    Wnd.ClientH = H;
    Wnd.Calls.clear();
    P.Paint(&Wnd);
    ASSERT_EQ(Wnd.Calls, (std::vector<TCall>{{TKind::Copy, &P.ViewSurface(), 0, 0, W, H, 0, 0, W, H}}))
        << W << "x" << H;
    int CX = 0, CY = 0;
    P.Display().ViewCenter(W, H, CX, CY);
    TTC Want;
    Want.SetSize(W, H);
    P.Canvas().RenderView(Want, CX, CY, 0.0f, 2.0f);
    ASSERT_TRUE(SameBitmap(P.ViewSurface(), Want)) << W << "x" << H << ", the view surface";
  }
}

TEST_F(PaperView, WithoutWindowNothingHappensAndWithoutDCNothingIsDrawn) {
  P.Paint(nullptr);
  P.RepaintRect(nullptr, 0, 0, 10, 10);
  // A canvas this large gets no DC. The two calls after it then report one error each to the
  // window and draw nothing.
  P.Canvas().SetSize(40000, 40000);
  P.RepaintRect(&Wnd, 0, 0, 10, 10);
  P.Paint(&Wnd);
  EXPECT_TRUE(Wnd.Calls.empty());
  ASSERT_EQ(Wnd.Errors.size(), 2u);
  EXPECT_EQ(Wnd.Errors[0], TTCDC::NoDCMessage);
  EXPECT_EQ(Wnd.Errors[1], TTCDC::NoDCMessage);
}

// A 400 x 300 canvas in a 200 x 150 client with a margin m of 50.
class PaperViewGeometry : public testing::Test {
protected:
  void SetUp() override {
    P.SetUp("NONAME", 400, 300);
    // The margin is half the full-screen width, cut to a whole number: 101 / 2 gives 50.
    Wnd.ScreenW = 101;
  }
  TPaper P;
  TRecordingWindow Wnd;
};

TEST_F(PaperViewGeometry, ScrollRangesHoldTheZoomedCanvasAndBothMargins) {
  struct TCase {
    int Zoom;
    TScrollRange Horizontal, Vertical;
  };
  // Max = Trunc(size x Z) + 2m, LargeChange = Trunc((client - 16) / Z), page = client.
  const TCase Cases[] = {
      {-2, {200, 736, 200}, {175, 536, 150}}, {-1, {300, 368, 200}, {250, 268, 150}},
      {0, {500, 184, 200}, {400, 134, 150}},  {1, {700, 122, 200}, {550, 89, 150}},
      {6, {3300, 23, 200}, {2500, 16, 150}},
  };
  ASSERT_EQ(ViewMargin(Wnd), 50);
  for (const TCase& C : Cases) {
    ZoomTo(P, C.Zoom);
    const TViewRanges R = P.ScrollRanges(Wnd);
    EXPECT_EQ(R.Horizontal.Max, C.Horizontal.Max) << "zoom index " << C.Zoom;
    EXPECT_EQ(R.Horizontal.LargeChange, C.Horizontal.LargeChange) << "zoom index " << C.Zoom;
    EXPECT_EQ(R.Horizontal.PageSize, C.Horizontal.PageSize) << "zoom index " << C.Zoom;
    EXPECT_EQ(R.Vertical.Max, C.Vertical.Max) << "zoom index " << C.Zoom;
    EXPECT_EQ(R.Vertical.LargeChange, C.Vertical.LargeChange) << "zoom index " << C.Zoom;
    EXPECT_EQ(R.Vertical.PageSize, C.Vertical.PageSize) << "zoom index " << C.Zoom;
  }
}

// Before m the canvas sits after a grey margin; past it the view scrolls; at the end of
// the range a grey margin follows the canvas. The margins are filled before the canvas is
// painted.
TEST_F(PaperViewGeometry, ShowViewFillsTheMarginsSetsTheViewAndPaints) {
  struct TCase {
    const char* Name;
    int Zoom;
    int PositionX, PositionY;
    int OffsetX, OffsetY, ScrollX, ScrollY;
    std::vector<TCall> Want;
  };
  const TTC* C = &P.Canvas();
  const TTC* V = &P.ViewSurface();
  // Position 0 leaves the whole margin as offset, and 120 scrolls by 120 - 50 = 70. Positions stop
  // at Max minus the page, here 500 - 200 = 300, so 999 gives the same view as 300. Side margins
  // are filled before those above and below, and the strips overlap in the corners.
  const TCase Cases[] = {
      {"100 %, at the start", 0, 0, 0, 50, 50, 0, 0,
       {Grey(0, 0, 50, 150), Grey(0, 0, 200, 50), {TKind::Copy, C, 0, 0, 200, 150, 50, 50, 200, 150}}},
      {"100 %, inside", 0, 120, 70, 0, 0, 70, 20, {{TKind::Copy, C, 70, 20, 200, 150, 0, 0, 200, 150}}},
      {"100 %, at the end", 0, 300, 250, 0, 0, 250, 200,
       {Grey(150, 0, 50, 150), Grey(0, 100, 200, 50), {TKind::Copy, C, 250, 200, 150, 100, 0, 0, 150, 100}}},
      {"100 %, past the end", 0, 999, 999, 0, 0, 250, 200,
       {Grey(150, 0, 50, 150), Grey(0, 100, 200, 50), {TKind::Copy, C, 250, 200, 150, 100, 0, 0, 150, 100}}},
      {"150 %, at the start", 1, 0, 0, 50, 50, 0, 0,
       {Grey(0, 0, 50, 150), Grey(0, 0, 200, 50),
        {TKind::Stretch, C, 0, 0, 134, 101, 50, 50, 201, 151, 0, Half}}},
      // Scroll Trunc(350 / 1.5) = 233 starts at window row 349 - 349 = 0.
      {"150 %, at the end", 1, 500, 400, 0, 0, 300, 233,
       {Grey(150, 0, 50, 150), Grey(0, 100, 200, 50),
        {TKind::Stretch, C, 300, 233, 100, 67, 0, 0, 150, 101, 0, Half}}},
      // The whole 100 x 75 canvas fits, with margins all round.
      {"25 %, at the start", -2, 0, 0, 50, 50, 0, 0,
       {Grey(0, 0, 50, 150), Grey(150, 0, 50, 150), Grey(0, 0, 200, 50), Grey(0, 125, 200, 25),
        {TKind::Copy, V, 0, 0, 200, 150, 0, 0, 200, 150}}},
  };
  for (const TCase& K : Cases) {
    ZoomTo(P, K.Zoom);
    Wnd.Calls.clear();
    P.ShowView(Wnd, K.PositionX, K.PositionY);
    // The order of the records counts too: at the end at 150 % the stretch is 101 rows high and
    // has to cover the first row of the margin, which was filled from row 100.
    EXPECT_EQ(Wnd.Calls, K.Want) << K.Name;
    EXPECT_EQ(P.Display().OffsetX(), K.OffsetX) << K.Name;
    EXPECT_EQ(P.Display().OffsetY(), K.OffsetY) << K.Name;
    EXPECT_EQ(P.Display().ScrollX(), K.ScrollX) << K.Name;
    EXPECT_EQ(P.Display().ScrollY(), K.ScrollY) << K.Name;
  }
}

// m + Trunc(C x Z) - Trunc(client / 2) on each axis.
TEST_F(PaperViewGeometry, CentredPositionsPutThePointInTheMiddle) {
  struct TCase {
    int Zoom;
    int X, Y;
    int WantX, WantY;
  };
  // At 150 % this is 50 + 150 - 100 = 100 and 50 + 90 - 75 = 65. Points near the canvas's start
  // give negative positions, which come back unclamped, as in 50 + 25 - 100 = -25.
  const TCase Cases[] = {{1, 100, 60, 100, 65}, {-2, 100, 60, -25, -10}, {6, 10, 3, 30, -1}};
  for (const TCase& C : Cases) {
    ZoomTo(P, C.Zoom);
    int PX = 0, PY = 0;
    P.CentredPositions(Wnd, C.X, C.Y, PX, PY);
    EXPECT_EQ(PX, C.WantX) << "zoom index " << C.Zoom;
    EXPECT_EQ(PY, C.WantY) << "zoom index " << C.Zoom;
  }
}

}  // namespace
