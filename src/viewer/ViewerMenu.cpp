/*
 * Runs the play-list window and turns its controls into calls on the main window, which holds the
 * play list and does the sorting, opening and replaying. Picking a folder or a row ends in the
 * same steps: stop the playback, then open the chosen file and make it the current one. Activating
 * this window starts the follow timers of both windows, and the one handled here moves the main
 * window to this window's right edge. The free functions supply the font, the banner and the about
 * page's path to the window.
 */
#include "ViewerMenu.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>

#include "Viewer.h"
#include "WindowPlacement.h"

namespace {

const QString Caption = QStringLiteral("[Ts] Viewer1.1- b13");
const QString FolderPrompt = QStringLiteral("VURファイルの存在するフォルダを選択してください");
constexpr int ClientWidth = 129;
constexpr int ClientHeight = 342;

// Our own faces first, then the proportional gothic faces, then any gothic face, then any
// sans face that covers Japanese.
QString JapaneseUiFamily() {
  const QStringList Families = QFontDatabase::families(QFontDatabase::Japanese);
  for (const QString& Wanted : {QStringLiteral("MS PGothic"), QStringLiteral("ＭＳ Ｐゴシック")})
    if (Families.contains(Wanted)) return Wanted;
  // Each part is tried against the whole list before the next one, so the order of the parts
  // outranks the order of the families: with "IPAGothic" listed before "IPAPGothic", the second is
  // returned because "PGothic" comes first.
  for (const QString& Part : {QStringLiteral("PGothic"), QStringLiteral("Pゴシック"),
                             QStringLiteral("Gothic"), QStringLiteral("ゴシック"),
                             QStringLiteral("Sans")})
    for (const QString& Family : Families)
      if (Family.contains(Part)) return Family;
  return Families.isEmpty() ? QString() : Families.first();
}

}  // namespace

QFont JapaneseUiFont() {
  QFont Font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  const QString Family = JapaneseUiFamily();
  // With no Japanese family installed the system font keeps its own family.
  if (!Family.isEmpty()) Font.setFamilies({Family});
  Font.setPixelSize(12);
  return Font;
}

QPixmap BannerPicture() {
  QPixmap Picture(128, 38);
  QPainter Painter(&Picture);
  QLinearGradient Sky(0, 0, 0, 38);
  Sky.setColorAt(0, QColor(0x2B, 0x3A, 0x55));
  Sky.setColorAt(1, QColor(0x10, 0x16, 0x24));
  Painter.fillRect(Picture.rect(), Sky);
  // A small mosaic: three rows of tesserae in warm and cool glazes.
  static constexpr QRgb Glazes[] = {0xD9A441, 0xC8553D, 0x4F9D69, 0x3E7CB1, 0xE8E1D1, 0x8E5572};
  // Tiles of 8 pixels at a step of 10 start at 5, 15 and 25 and end before the text at 38. The
  // colour index wraps only at the last tile: (2 * 2 + 2) % 6 = 0.
  for (int Row = 0; Row < 3; ++Row)
    for (int Col = 0; Col < 3; ++Col)
      Painter.fillRect(5 + Col * 10, 5 + Row * 10, 8, 8, QColor(Glazes[(Row * 2 + Col) % 6]));
  Painter.setPen(QColor(0xF2, 0xEE, 0xE6));
  QFont Name = JapaneseUiFont();
  Name.setPixelSize(15);
  Name.setBold(true);
  Painter.setFont(Name);
  Painter.drawText(QRect(38, 3, 88, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tessera"));
  Painter.setFont(JapaneseUiFont());
  Painter.drawText(QRect(38, 20, 88, 15), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Viewer 1.1"));
  return Picture;
}

QString AboutPagePath() {
  const QDir Here(QCoreApplication::applicationDirPath());
  const QString Installed = Here.filePath(QStringLiteral("../share/tessera-viewer/about.html"));
  if (QFileInfo::exists(Installed)) return QDir::cleanPath(Installed);
  // Returned without a check that the file exists.
  return Here.filePath(QStringLiteral("about.html"));
}

TForm2::TForm2(TForm1& Main, TViewerServices& Services)
    : QWidget(&Main, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FMain(Main), FServices(Services) {
  setWindowTitle(Caption);
  setFont(JapaneseUiFont());
  setFixedSize(ClientWidth, ClientHeight);

  Button1.setGeometry(4, 4, 121, 25);
  ListBox1.setGeometry(0, 32, 128, 153);
  RadioGroup1.setGeometry(0, 192, 129, 49);
  RadioGroup1.SetItemIndex(0);
  CheckBox1.setGeometry(8, 244, 97, 17);
  // The labels size themselves to their text, so the window's font has to be set before this.
  Label1.move(0, 266);
  Label1.adjustSize();
  SpinEdit1.setGeometry(72, 262, 41, 21);
  SpinEdit1.setRange(0, 60);
  SpinEdit1.setValue(3);
  Label2.move(116, 268);
  Label2.adjustSize();
  CheckBox2.setGeometry(8, 286, 113, 17);
  CheckBox2.setChecked(true);
  Image1.setGeometry(0, 304, 128, 38);
  Image1.setPixmap(BannerPicture());
  Image1.setCursor(Qt::PointingHandCursor);
  Timer1.setInterval(FollowIntervalMs);

  // Connected after the starting values are set, so setting them cannot reach a handler.
  connect(&Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
  connect(&ListBox1, &TListBox::Click, this, &TForm2::ListBox1Click);
  connect(&RadioGroup1, &TRadioGroup::Click, this, &TForm2::RadioGroup1Click);
  connect(&Image1, &TImage::Click, this, &TForm2::Image1Click);
  connect(&Timer1, &QTimer::timeout, this, &TForm2::Timer1Timer);

  DockToMainWindow();
}

void TForm2::DockToMainWindow() {
  const QRect MainFrame = FMain.frameGeometry();
  // With the main frame at x = 400 and this frame 129 wide, the wanted position is x = 271.
  move(TitleBarOnScreen(*this, {MainFrame.x() - frameGeometry().width(), MainFrame.y()}, FMain));
}

bool TForm2::event(QEvent* Event) {
  if (Event->type() == QEvent::WindowActivate) FormActivate();
  return QWidget::event(Event);
}

void TForm2::FormActivate() {
  FMain.Timer1.start();
  Timer1.start();
  if (!FFirstActivation) return;
  // Cleared first: a broken file's message box activates this window again.
  FFirstActivation = false;
  // The flag is already cleared here, so a command-line file set after the first activation is not
  // opened by a later one.
  if (!IsEventFileName(FCommandLineFile)) return;
  FMain.ShowSingleFile(FCommandLineFile);
  FMain.OpenFile(FCommandLineFile);
}

void TForm2::Button1Click() {
  const QString Folder = FServices.ChooseFolder(this, FolderPrompt);
  if (Folder.isEmpty()) return;
  std::string Path = QFile::encodeName(Folder).toStdString();
  // Path is not empty here, so back() is valid; "/home/a" becomes "/home/a/" while "/" stays as it
  // is.
  if (Path.back() != '/') Path += '/';
  if (!FMain.FindFiles(Path)) return;
  // Sorted before entry 0 is read, so the file opened is the first in the chosen order.
  FMain.SortByChosenOrder();
  FMain.StopPlayback();
  FMain.OpenFile(FMain.PlayList().FileList(0));
  FMain.PlayList().SetCurrentIndex(0);
  ListBox1.SetItemIndex(0);
}

void TForm2::ListBox1Click() {
  const int Index = ListBox1.ItemIndex();
  // The row can be -1 when none is current, and it must also lie within the play list.
  if (FMain.PlayList().FileCount() == 0 || Index < 0 || Index >= FMain.PlayList().FileCount())
    return;
  FMain.StopPlayback();
  FMain.PlayList().SetCurrentIndex(Index);
  FMain.OpenFile(FMain.PlayList().FileList(Index));
}

void TForm2::RadioGroup1Click() { FMain.SortByChosenOrder(); }

void TForm2::Image1Click() { FServices.OpenUrl(QUrl::fromLocalFile(AboutPagePath())); }

void TForm2::Timer1Timer() {
  // While the main window is the active one, this timer leaves it where it is.
  if (!isActiveWindow() || !CheckBox2.isChecked()) return;
  const QRect Own = frameGeometry();
  FMain.move(Own.x() + Own.width(), Own.y());
}

void TForm2::closeEvent(QCloseEvent* Event) {
  Event->accept();
  FMain.close();
}
