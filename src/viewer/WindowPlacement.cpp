#include "WindowPlacement.h"

#include <algorithm>

#include <QGuiApplication>
#include <QMargins>
#include <QRegion>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace {

// The frame around the client area; nothing until the window system has framed the window.
QMargins FrameMargins(const QWidget& Window) {
  const QRect Frame = Window.frameGeometry();
  const QRect Client = Window.geometry();
  return {Client.left() - Frame.left(), Client.top() - Frame.top(),
          Frame.right() - Client.right(), Frame.bottom() - Client.bottom()};
}

// The start nearest to Start of a span of Length that lies within the span of AreaLength
// from AreaStart; the area's start when the span is longer than the area.
int Within(int Start, int Length, int AreaStart, int AreaLength) {
  return std::max(std::min(Start, AreaStart + AreaLength - Length), AreaStart);
}

QPoint Within(QPoint Start, QSize Size, const QRect& Area) {
  return {Within(Start.x(), Size.width(), Area.x(), Area.width()),
          Within(Start.y(), Size.height(), Area.y(), Area.height())};
}

}  // namespace

QRect ClientOnScreen(const QWidget& Window, QSize Client) {
  const QScreen* Screen = Window.screen();
  const QRect Current = Window.geometry();
  if (!Screen) return {Current.topLeft(), Client};
  const QMargins Frame = FrameMargins(Window);
  const QRect Available = Screen->availableGeometry();
  const QSize Size = Client.boundedTo(Available.marginsRemoved(Frame).size()).expandedTo({1, 1});
  const QSize Outer = Size.grownBy(Frame);
  const QPoint FrameAt = Within(Window.frameGeometry().topLeft(), Outer, Available);
  return {FrameAt + QPoint(Frame.left(), Frame.top()), Size};
}

bool IsFramed(const QWidget& Window) { return !FrameMargins(Window).isNull(); }

QPoint TitleBarOnScreen(const QWidget& Window, QPoint Wanted, const QWidget& Home) {
  // Before the window system has given the window its frame, the style's title bar stands in.
  const int TitleHeight = std::max(FrameMargins(Window).top(),
                                   Window.style()->pixelMetric(QStyle::PM_TitleBarHeight));
  const QRect TitleBar(Wanted, QSize(Window.frameGeometry().width(), TitleHeight));
  QRegion Screens;
  for (const QScreen* Screen : QGuiApplication::screens()) Screens += Screen->availableGeometry();
  const QScreen* HomeScreen = Home.screen();
  if (QRegion(TitleBar).subtracted(Screens).isEmpty() || !HomeScreen) return Wanted;
  return Within(Wanted, TitleBar.size(), HomeScreen->availableGeometry());
}
