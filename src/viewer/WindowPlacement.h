#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where the program's windows go so that they stay usable on the screens there are. The
// system the viewer was designed for keeps a window's size within the screen by itself;
// window systems here leave that to the program.

// The client geometry that gives Window a client area of Client, at most what the available
// geometry of the window's screen holds besides the frame, nearest to where the window is
// with its frame within that geometry.
[[nodiscard]] QRect ClientOnScreen(const QWidget& Window, QSize Client);

// Whether the window system has given Window its frame yet; until then (and without a
// window manager) the frame's size is unknown and taken as nothing.
[[nodiscard]] bool IsFramed(const QWidget& Window);

// The frame position for Window nearest to Wanted that leaves its title bar on the screens:
// Wanted itself while the title bar lies on them, else the nearest place within the
// available geometry of Home's screen.
[[nodiscard]] QPoint TitleBarOnScreen(const QWidget& Window, QPoint Wanted, const QWidget& Home);
