#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <QWidget>

#include "raster/TrueCnvs.h"
#include "support/PixelCompare.h"
#include "viewer/ViewWindow.h"

namespace {

constexpr std::uint32_t Sentinel = 0xFF123456u;

// A surface whose every pixel tells where it is: 0x00XXYY plus a top byte that is not 0xFF.
void MarkSurface(TTC& Surface, int W, int H) {
  Surface.SetSize(W, H);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      Surface.SetPixel(X, Y, 0x3C000000u | static_cast<std::uint32_t>(X << 8 | Y));
}

std::uint32_t Shown(int X, int Y) { return 0xFF000000u | static_cast<std::uint32_t>(X << 8 | Y); }

// A client area of W x H filled with the sentinel.
struct TWindow {
  TWindow(int W, int H) : View(Client, [this](const QString& Text) { Errors.push_back(Text); }) {
    Client.resize(W, H);
    View.FillRect(0, 0, W, H, Sentinel);
  }
  std::uint32_t At(int X, int Y) { return View.Image().pixel(X, Y); }
  // The whole window, each pixel as At gives it, against Expected(x, y).
  template <class TExpected>
  testing::AssertionResult Shows(TExpected Expected) {
    const QSize Size = Client.size();
    const auto Pixel = [this](int X, int Y) { return At(X, Y); };
    return SamePixels({0, 0, Size.width(), Size.height()}, Pixel, Expected);
  }

  QWidget Client;
  std::vector<QString> Errors;
  TViewWindow View;
};

}  // namespace

TEST(ViewWindow, CopyShowsTheSurfaceRowsTopDownOpaqueAndClipped) {
  TTC Surface;
  MarkSurface(Surface, 6, 5);
  TWindow Window(8, 6);
  // Two columns and a row of the source lie outside the surface; one column of the target
  // lies outside the window.
  Window.View.CopyRect(Surface, -2, 1, 10, 5, 1, 2);
  for (int Y = 0; Y < 6; ++Y) {
    for (int X = 0; X < 8; ++X) {
      const int SX = X - 1 - 2;
      const int SY = Y - 2 + 1;
      const bool Inside = SX >= 0 && SX < 6 && SY >= 1 && SY < 5 && Y >= 2;
      EXPECT_EQ(Window.At(X, Y), Inside ? Shown(SX, SY) : Sentinel) << "pixel " << X << "," << Y;
    }
  }
}

TEST(ViewWindow, FillIsClippedAndOpaque) {
  TWindow Window(5, 4);
  Window.View.FillRect(-3, 2, 5, 10, 0x00808080u);
  for (int Y = 0; Y < 4; ++Y)
    for (int X = 0; X < 5; ++X)
      EXPECT_EQ(Window.At(X, Y), X < 2 && Y >= 2 ? 0xFF808080u : Sentinel) << X << "," << Y;
}

// The canvas pixel whose grid cell holds window position G, measured from the origin:
// pixel i covers (K i) div D to (K (i + 1)) div D - 1; -1 outside the canvas.
int CellOf(int G, int K, int D, int Size) {
  for (int I = 0; I < Size; ++I)
    if (G >= K * I / D && G < K * (I + 1) / D) return I;
  return -1;
}

// The whole canvas stretched shows every pixel in its grid cell; any rectangle stretched on
// its own fills exactly the cells of its pixels with what the whole stretch shows there, at
// every factor and from odd and even corners, so repaints leave no seams and no stale
// columns. Rectangles reaching outside the canvas show only their part on it.
TEST(ViewWindow, StretchedRectanglesFillExactlyTheirCellsOfTheWholeCanvasGrid) {
  struct TFactor {
    const char* Name;
    int K;
    int D;
  };
  const TFactor Factors[] = {{"150%", 3, 2}, {"200%", 2, 1}, {"300%", 3, 1},
                             {"400%", 4, 1}, {"600%", 6, 1}, {"800%", 8, 1}};
  constexpr int CW = 7;
  constexpr int CH = 5;
  constexpr int OX = 3;
  constexpr int OY = 2;
  TTC Canvas;
  MarkSurface(Canvas, CW, CH);
  for (const TFactor& F : Factors) {
    const TZoomRatio Ratio{F.K, F.D};
    const int WW = OX + F.K * CW / F.D + 2;
    const int WH = OY + F.K * CH / F.D + 2;
    TWindow Whole(WW, WH);
    Whole.View.StretchRect(Canvas, 0, 0, CW, CH, OX, OY, Ratio);
    const auto Grid = [&](int X, int Y) {
      const int CX = CellOf(X - OX, F.K, F.D, CW);
      const int CY = CellOf(Y - OY, F.K, F.D, CH);
      return CX >= 0 && CY >= 0 ? Shown(CX, CY) : Sentinel;
    };
    ASSERT_TRUE(Whole.Shows(Grid)) << F.Name << " whole";
    for (int RY = -1; RY < CH; ++RY)
      for (int RX = -2; RX < CW; ++RX)
        for (int RH = 1; RY + RH <= CH + 1; ++RH)
          for (int RW = 1; RX + RW <= CW + 1; ++RW) {
            TWindow Part(WW, WH);
            Part.View.StretchRect(Canvas, RX, RY, RW, RH, OX, OY, Ratio);
            const auto Cut = [&](int X, int Y) {
              const int CX = CellOf(X - OX, F.K, F.D, CW);
              const int CY = CellOf(Y - OY, F.K, F.D, CH);
              const bool InPart =
                  CX >= 0 && CY >= 0 && CX >= RX && CX < RX + RW && CY >= RY && CY < RY + RH;
              return InPart ? Whole.At(X, Y) : Sentinel;
            };
            ASSERT_TRUE(Part.Shows(Cut))
                << F.Name << " rect " << RX << "," << RY << " " << RW << "x" << RH;
          }
  }
}

TEST(ViewWindow, StretchFromAnOriginLeftOfTheWindowFollowsTheSameGrid) {
  // Scrolled, the view's stretch starts at the scroll position and the canvas origin lies
  // left of the window.
  TTC Canvas;
  MarkSurface(Canvas, 9, 3);
  for (const int ScrollX : {1, 2, 3}) {
    TWindow Window(12, 4);
    const int OX = -(3 * ScrollX / 2);
    Window.View.StretchRect(Canvas, ScrollX, 0, 9 - ScrollX, 3, OX, 0, TZoomRatio{3, 2});
    for (int X = 0; X < 12; ++X) {
      const int CX = CellOf(X - OX, 3, 2, 9);
      EXPECT_EQ(Window.At(X, 0), CX >= ScrollX ? Shown(CX, 0) : Sentinel)
          << "scroll " << ScrollX << ", column " << X;
    }
  }
}

TEST(ViewWindow, ReportsWhatTheSurfaceCannotShowAndSizesItsClient) {
  TWindow Window(4, 4);
  Window.View.ShowError("表示用画像ではありません");
  ASSERT_EQ(Window.Errors.size(), 1u);
  EXPECT_EQ(Window.Errors[0].toStdString(), "表示用画像ではありません");
  int W = 0;
  int H = 0;
  Window.View.ClientSize(W, H);
  EXPECT_EQ(W, 4);
  EXPECT_EQ(H, 4);
  Window.View.SetClientSize(7, 3);
  Window.View.ClientSize(W, H);
  EXPECT_EQ(W, 7);
  EXPECT_EQ(H, 3);
  EXPECT_EQ(Window.View.Image().size(), QSize(7, 3));
}
