#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include <QString>
#include <QUrl>

class QWidget;

// The services that block, reach outside the program or tell the time. The program uses the
// platform's; tests put their own in place, so no dialog waits and no clock runs.
struct TViewerServices {
  // Milliseconds of a steady clock; differences are taken in unsigned 32-bit arithmetic.
  std::function<std::uint32_t()> Milliseconds;
  std::function<void(QWidget* Owner, const QString& Text)> ShowError;
  // Empty when the user cancels.
  std::function<QString(QWidget* Owner)> ChooseEventFile;
  std::function<QString(QWidget* Owner, const QString& Prompt)> ChooseFolder;
  std::function<void(const QUrl& Address)> OpenUrl;
  // Bytes of tiles a replay may hold before it is stopped.
  std::size_t MemoryBudget = 0;
};

[[nodiscard]] TViewerServices PlatformServices();

// The application's title, also the title of its message boxes.
inline const QString ApplicationTitle = QStringLiteral("[Ts] Viewer1.1");
