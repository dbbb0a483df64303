#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "ViewerHarness.h"

// The windows on whatever screens the platform offers: the suite runs these on Qt's default
// off-screen screen, on a laptop-sized one and on a large one with a second screen beside it.

namespace {

constexpr std::uint32_t Grey = 0xFF808080u;
constexpr std::uint32_t White = 0xFFFFFFFFu;

QRect Available(const QWidget& Window) { return Window.screen()->availableGeometry(); }

void ShowBoth(TViewerHarness& H) {
  H.Form1.show();
  H.Form2().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&H.Form1));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&H.Form2()));
  H.Form1.activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return H.Form1.isActiveWindow(); }));
}

void ZoomInFitting(TForm1& Form) {
  QTest::keyClick(&Form, Qt::Key_Plus, Qt::ControlModifier | Qt::AltModifier);
}

}  // namespace

TEST(OnScreen, FittedMainWindowStaysOnTheScreenAndScrollsOverWhatItCannotHold) {
  TViewerHarness H;
  ShowBoth(H);
  const QRect Screen = Available(H.Form1);
  const int M = ViewMargin(H.Form1.ViewWindow());

  // Larger than the screen: the frame fills it, and the far edge of the canvas scrolls in.
  H.Form1.WMCopyData(H.Recording("large.vur", Screen.width() + 100, Screen.height() + 100));
  EXPECT_EQ(H.Form1.frameGeometry(), Screen);
  H.Form1.ScrollBar1.setValue(H.Form1.ScrollBar1.maximum());
  const int ClientW = H.Form1.width();
  ASSERT_GT(ClientW, M);
  EXPECT_EQ(H.Form1.ViewWindow().Image().pixel(ClientW - M - 1, 100), White);
  EXPECT_EQ(H.Form1.ViewWindow().Image().pixel(ClientW - M, 100), Grey);

  // What fits gets the zoomed canvas plus 80, and a window that fits stays where it is.
  H.Form1.WMCopyData(H.Recording("small.vur", 101, 51));
  EXPECT_EQ(H.Form1.size(), QSize(181, 131));
  EXPECT_EQ(H.Form1.frameGeometry().topLeft(), Screen.topLeft());

  // Grown near the corner, it moves back just as far as its frame needs.
  const QSize Half(Screen.width() / 2, Screen.height() / 2);
  H.Form1.move(Screen.right() - 200, Screen.bottom() - 150);
  H.Form1.WMCopyData(H.Recording("half.vur", Half.width(), Half.height()));
  EXPECT_EQ(H.Form1.size(), Half + QSize(80, 80));
  EXPECT_EQ(H.Form1.frameGeometry().bottomRight(), Screen.bottomRight());

  // Fitting on zoom is capped the same way: at 200 % the canvas is wider than the screen.
  ZoomInFitting(H.Form1);
  ZoomInFitting(H.Form1);
  EXPECT_EQ(H.Form1.Paper().Display().Zoom(), 2);
  EXPECT_EQ(H.Form1.frameGeometry(), Screen);

  // A fit that keeps the size leaves a window that the user moved partly off the screen.
  H.Form1.move(Screen.left() - 300, Screen.top() + 10);
  const QRect Moved = H.Form1.frameGeometry();
  H.Form1.RefreshAfterStep(TForm1::TFit::Yes);
  EXPECT_EQ(H.Form1.frameGeometry(), Moved);
}

// Fitted before the window system has framed it, as when a file named on the command line
// opens at start, the window is placed again once it is shown with its frame.
TEST(OnScreen, WindowFittedBeforeItIsFramedSettlesOnTheScreen) {
  TViewerHarness H;
  const QRect Screen = Available(H.Form1);
  H.Form1.move(Screen.right() - 200, Screen.bottom() - 150);
  const QSize Half(Screen.width() / 2, Screen.height() / 2);
  H.Form1.WMCopyData(H.Recording("half.vur", Half.width(), Half.height()));
  ShowBoth(H);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return H.Form1.frameGeometry().bottomRight() == Screen.bottomRight(); }));
  EXPECT_EQ(H.Form1.size(), Half + QSize(80, 80));
}

TEST(OnScreen, PlayListWindowDocksUnlessItsTitleBarWouldLeaveTheScreens) {
  TViewerHarness H;
  ShowBoth(H);
  const QRect Screen = Available(H.Form1);
  const int Width = H.Form2().frameGeometry().width();
  const auto Docked = [&] {
    H.Form1.Timer1Timer();
    return H.Form2().frameGeometry().topLeft();
  };

  H.Form1.move(Screen.left() + Width + 40, Screen.top() + 60);
  EXPECT_EQ(Docked(), QPoint(Screen.left() + 40, Screen.top() + 60));
  // At the left edge it keeps level with the main window but stays on the screen.
  H.Form1.move(Screen.left() + 20, Screen.top() + 60);
  EXPECT_EQ(Docked(), QPoint(Screen.left(), Screen.top() + 60));
  // So it does with the main window's top above the screen.
  H.Form1.move(Screen.left() + Width + 40, Screen.top() - 50);
  EXPECT_EQ(Docked(), QPoint(Screen.left() + 40, Screen.top()));
  // The main window's screen filled by a large canvas.
  H.Form1.WMCopyData(H.Recording("large.vur", Screen.width() + 100, Screen.height() + 100));
  EXPECT_EQ(Docked(), Screen.topLeft());

  // Beside a screen to the left, the play-list window docks across onto that one.
  const QList<QScreen*> Screens = QGuiApplication::screens();
  for (const QScreen* Right : Screens) {
    const QRect Area = Right->availableGeometry();
    if (!QGuiApplication::screenAt(QPoint(Area.left() - 1, Area.top()))) continue;
    H.Form1.WMCopyData(H.Recording("small.vur", 101, 51));
    H.Form1.move(Area.left() + 10, Area.top());
    EXPECT_EQ(Docked(), QPoint(Area.left() + 10 - Width, Area.top()));
  }
}
