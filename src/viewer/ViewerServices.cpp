/*
 * Supplies the real clock, dialogs, message box and URL opener behind the service table.
 * PlatformServices fills every entry, and callers reach the system only through the table it
 * returns by value.
 */
#include "ViewerServices.h"

#include <chrono>

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>

#include "document/Replay.h"

namespace {

std::uint32_t SteadyMilliseconds() {
  using namespace std::chrono;
  // The count is cut to 32 bits and wraps after about 49.7 days; an unsigned difference stays
  // right across the wrap, as 4 - 4294967290 gives 10.
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

QString ChooseEventFile(QWidget* Owner) {
  QFileDialog Dialog(Owner);
  Dialog.setFileMode(QFileDialog::ExistingFile);
  Dialog.setNameFilter(QStringLiteral("[Ts] イベント (*.vur)"));
  Dialog.setDefaultSuffix(QStringLiteral("vur"));
  // Cancelling gives an empty string, which callers take as no choice.
  if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return {};
  return Dialog.selectedFiles().first();
}

QString ChooseFolder(QWidget* Owner, const QString& Prompt) {
  return QFileDialog::getExistingDirectory(
      Owner, Prompt, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

}  // namespace

TViewerServices PlatformServices() {
  TViewerServices Services;
  Services.Milliseconds = SteadyMilliseconds;
  Services.ShowError = [](QWidget* Owner, const QString& Text) {
    QMessageBox::critical(Owner, ApplicationTitle, Text);
  };
  Services.ChooseEventFile = ChooseEventFile;
  Services.ChooseFolder = ChooseFolder;
  Services.OpenUrl = [](const QUrl& Address) { QDesktopServices::openUrl(Address); };
  Services.MemoryBudget = DefaultMemoryBudget();
  return Services;
}
