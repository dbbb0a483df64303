#include "Viewer.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>

#include "ViewerMenu.h"
#include "eventfile/MyStream.h"
#include "platform/InputFile.h"

namespace {

constexpr int StartClientWidth = 341;
constexpr int StartClientHeight = 333;
const std::string StartName = "NONAME";
constexpr int StartCanvasSize = 256;

QString FromNative(const std::string& Path) {
  return QFile::decodeName(QByteArray::fromStdString(Path));
}

}  // namespace

TForm1::TForm1(TViewerServices Services)
    : FServices(std::move(Services)),
      FViewWindow(*this, [this](const QString& Text) { FServices.ShowError(this, Text); }),
      FReplay(FServices.MemoryBudget), FStartPaper(std::make_unique<TPaper>()) {
  setAcceptDrops(true);
  setFont(JapaneseUiFont());
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(StartClientWidth, StartClientHeight);
  if (const QScreen* Screen = screen()) move(Screen->availableGeometry().center() - rect().center());

  for (QScrollBar* Bar : {&ScrollBar1, &ScrollBar2}) {
    Bar->setFocusPolicy(Qt::NoFocus);
    // Only the user's scrolling arrives here: the program sets positions with signals blocked.
    connect(Bar, &QScrollBar::valueChanged, this, &TForm1::RefreshView);
  }
  Timer1.setInterval(FollowIntervalMs);
  connect(&Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
  connect(&FIdleTimer, &QTimer::timeout, this, &TForm1::ApplicationIdle);

  FStartPaper->SetUp(StartName, StartCanvasSize, StartCanvasSize);
  RedrawCanvas();
  RefreshView();
  SetStartScrollPositions();

  FForm2 = std::make_unique<TForm2>(*this, FServices);
  connect(&FForm2->CheckBox1, &QCheckBox::toggled, this, &TForm1::UpdateIdleTimer);
}

TForm1::~TForm1() = default;

void TForm1::StopPlayback() {
  FPlaying = false;
  FAdvancePending = false;
}

void TForm1::OpenFile(const std::string& FileName) {
  FDragging = false;
  // Never over a running replay (every opener stops it first), nor once a broken file is
  // ending the program.
  if (FPlaying || FEnding) return;
  // Read by the one rule for inputs, so a FIFO or a device never holds this thread; one that
  // cannot be read leaves no bytes, which the replay rejects like a broken file. The replay
  // makes a fresh document, validates the bytes, applies the lock, takes the first step
  // (which sets the canvas up) and composites the canvas.
  const TInputFile Input = ReadInputFile(FileName, MaxStreamBytes);
  FStartPaper.reset();
  if (!FReplay.OpenBytes(Input.Bytes, &FViewWindow)) {
    ReportBrokenFile(FileName);
    return;
  }
  if (IsNormalState()) FitWindow();
  RefreshView();
  SetStartScrollPositions();
  FPlaying = true;
  FStartTime = FServices.Milliseconds();
  FLastStepTime = FStartTime;
  UpdateIdleTimer();
}

// The box runs an event loop of its own, so it comes once the opener has returned: the
// handler of a second start's socket or of a drop must never run that loop, in which the
// socket or the drop may go away under it. The sender has had its answer by then.
void TForm1::ReportBrokenFile(const std::string& FileName) {
  FEnding = true;
  const QString Text =
      QStringLiteral("ファイルが壊れています <") + FromNative(FileName) + QStringLiteral(">");
  QTimer::singleShot(0, this, [this, Text] {
    FServices.ShowError(this, Text);
    close();
  });
}

bool TForm1::FindFiles(const std::string& Folder) {
  if (!FPlayList.FindFiles(Folder)) return false;
  ShowPlayList();
  return true;
}

void TForm1::ShowPlayList() {
  TListBox& List = Form2().ListBox1;
  List.Clear();
  for (const std::string& Name : FPlayList.Names()) List.AddItem(FromNative(Name));
}

void TForm1::Resort(void (TPlayList::*Sort)()) {
  if (FPlayList.FileCount() < 2) return;
  (FPlayList.*Sort)();
  ShowPlayList();
  Form2().ListBox1.SetItemIndex(FPlayList.CurrentIndex());
}

void TForm1::SortByName() { Resort(&TPlayList::SortByName); }

void TForm1::SortByDate() { Resort(&TPlayList::SortByDate); }

void TForm1::SortByChosenOrder() {
  if (Form2().RadioGroup1.ItemIndex() == 0)
    SortByDate();
  else
    SortByName();
}

void TForm1::ShowSingleFile(const std::string& Path) {
  FPlayList.SetSingleFile(Path);
  ShowPlayList();
  Form2().ListBox1.SetItemIndex(0);
}

void TForm1::OpenSingleFile(const std::string& Path) {
  ShowSingleFile(Path);
  StopPlayback();
  OpenFile(Path);
}

void TForm1::FormDblClick() {
  const QString File = FServices.ChooseEventFile(this);
  if (!File.isEmpty()) OpenSingleFile(QFile::encodeName(File).toStdString());
}

int TForm1::WMCopyData(const std::string& Path) {
  if (IsEventFileName(Path)) OpenSingleFile(Path);
  return 1;
}

void TForm1::BringToFront() {
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

bool TForm1::IsNormalState() const {
  return !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

void TForm1::Timer1Timer() {
  if (isActiveWindow() && Form2().CheckBox2.isChecked()) Form2().DockToMainWindow();
}

void TForm1::paintEvent(QPaintEvent* Event) {
  QPainter Painter(this);
  Painter.drawImage(Event->rect(), FViewWindow.Image(), Event->rect());
  FViewWindow.SettleOnScreen();
}

void TForm1::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  RefreshView();
}

void TForm1::closeEvent(QCloseEvent* Event) {
  FIdleTimer.stop();
  Timer1.stop();
  Form2().hide();
  Event->accept();
  // The play-list window keeps no loop alive on its own; closing this one ends the program.
  QCoreApplication::quit();
}
