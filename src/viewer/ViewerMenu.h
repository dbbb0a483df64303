#pragma once

#include <string>

#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QWidget>

#include "ViewerControls.h"
#include "ViewerServices.h"

class TForm1;

// The period of the timers of both windows that keep them docked while window follow is on.
inline constexpr int FollowIntervalMs = 300;

// The play-list window, a tool window docked to the left of the main window: it shows the
// main window's play list, fills it from a folder, picks the file to replay and holds the
// settings the playback loop reads.
class TForm2 : public QWidget {
  Q_OBJECT
public:
  TForm2(TForm1& Main, TViewerServices& Services);

  // The file named on the command line (its own bytes), opened at the first activation.
  void SetCommandLineFile(const std::string& Path) { FCommandLineFile = Path; }
  bool FirstActivation() const { return FFirstActivation; }

  // Starts the follow timers and, the first time, opens the command-line file. The program
  // calls it once both windows are shown, since not every window system activates a tool
  // window; every later activation calls it again.
  void FormActivate();
  void Button1Click();
  void ListBox1Click();
  void RadioGroup1Click();
  void Image1Click();
  void Timer1Timer();
  // To the left of the main window, level with its top; elsewhere only where that would put
  // this window's title bar off the screens.
  void DockToMainWindow();

  QPushButton Button1{QStringLiteral("フォルダ指定後再生"), this};
  TListBox ListBox1{this};
  TRadioGroup RadioGroup1{QStringLiteral("ファイルリスト表示"),
                          {QStringLiteral("新しいファイル順"), QStringLiteral("名前順")}, this};
  QCheckBox CheckBox1{QStringLiteral("描画のウェイト"), this};
  QLabel Label1{QStringLiteral("次の画像まで"), this};
  QSpinBox SpinEdit1{this};
  QLabel Label2{QStringLiteral("秒"), this};
  QCheckBox CheckBox2{QStringLiteral("ウィンドウの追従"), this};
  TImage Image1{this};
  QTimer Timer1;

protected:
  bool event(QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  TForm1& FMain;
  TViewerServices& FServices;
  std::string FCommandLineFile;
  bool FFirstActivation = true;
};

// The Japanese user-interface font of the system at 12 pixels: "MS PGothic" where present,
// else an installed Japanese gothic face.
[[nodiscard]] QFont JapaneseUiFont();

// Our own 128 x 38 banner.
[[nodiscard]] QPixmap BannerPicture();

// The installed about page; the copy beside the executable when run from the build tree.
[[nodiscard]] QString AboutPagePath();
