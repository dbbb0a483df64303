#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>

#include "ViewerHarness.h"

namespace {

constexpr std::uint32_t Grey = 0xFF808080u;
constexpr std::uint32_t White = 0xFFFFFFFFu;

std::string Text(const QString& S) { return S.toStdString(); }

std::uint32_t Pixel(TForm1& Form, int X, int Y) { return Form.ViewWindow().Image().pixel(X, Y); }

// Ctrl + wheel, one notch.
void Wheel(TForm1& Form, int Delta, Qt::KeyboardModifiers Modifiers) {
  QWheelEvent Event(QPointF(50, 50), Form.mapToGlobal(QPointF(50, 50)), QPoint(),
                    QPoint(0, Delta), Qt::NoButton, Modifiers, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&Form, &Event);
}

void SpaceRelease(TForm1& Form, bool AutoRepeat) {
  QKeyEvent Event(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "),
                  AutoRepeat);
  QApplication::sendEvent(&Form, &Event);
}

}  // namespace

TEST(MainWindow, StartsIdleWithTheBlankCanvasAndAGreyBandOf32) {
  TViewerHarness H;
  H.Form1.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&H.Form1));
  EXPECT_EQ(Text(H.Form1.windowTitle()), "");
  EXPECT_EQ(H.Form1.size(), QSize(341, 333));
  EXPECT_EQ(H.Form1.Paper().Canvas().Width(), 256);
  EXPECT_EQ(H.Form1.Paper().Canvas().Height(), 256);
  EXPECT_FALSE(H.Form1.Playing());
  EXPECT_FALSE(H.Form1.AdvancePending());
  EXPECT_FALSE(H.Form1.IdleTimer().isActive());
  EXPECT_EQ(H.Form1.Paper().Display().OffsetX(), 32);
  EXPECT_EQ(H.Form1.Paper().Display().OffsetY(), 32);
  EXPECT_EQ(Pixel(H.Form1, 31, 100), Grey);
  EXPECT_EQ(Pixel(H.Form1, 32, 100), White);
  EXPECT_EQ(Pixel(H.Form1, 100, 31), Grey);
  EXPECT_EQ(Pixel(H.Form1, 100, 32), White);
  EXPECT_EQ(H.Form1.ScrollBar1.geometry(), QRect(0, 333 - 16, 341 - 16, 16));
  EXPECT_EQ(H.Form1.ScrollBar2.geometry(), QRect(341 - 16, 0, 16, 333 - 16));
  EXPECT_EQ(H.Form1.ScrollBar1.focusPolicy(), Qt::NoFocus);
}

TEST(MainWindow, CaptionShowsProgressWhileReplayingAndTheTimeAtTheEnd) {
  TViewerHarness H;
  const std::string File = H.File("a.vur");
  H.Recordings[File] = {.Width = 64, .Height = 48, .Steps = 3};
  EXPECT_EQ(H.Form1.WMCopyData(File), 1);
  ASSERT_TRUE(H.Form1.Playing());
  H.Now += 5;
  H.Idle();
  EXPECT_EQ(Text(H.Form1.windowTitle()),
            "<OFFLINE>  \"NONAME\" 64*48 : 100% : <ファイル再生中 :66[%] : 5[ms]>");
  H.Now += 7;
  H.Idle();
  EXPECT_EQ(Text(H.Form1.windowTitle()),
            "<OFFLINE>  \"NONAME\" 64*48 : 100% : <ファイル再生終了 : 12[ms]>");
  EXPECT_FALSE(H.Form1.Playing());
  EXPECT_TRUE(H.Form1.AdvancePending());
}

TEST(MainWindow, LockedRecordingSaysSoInTheCaption) {
  TViewerHarness H;
  const std::string File = H.File("l.vur");
  H.Recordings[File] = {.Width = 10, .Height = 20, .Steps = 9, .Locked = true};
  H.Form1.WMCopyData(File);
  H.Idle();
  EXPECT_EQ(Text(H.Form1.windowTitle()),
            "<OFFLINE> <LOCKED> \"NONAME\" 10*20 : 100% : <ファイル再生中 :22[%] : 0[ms]>");
}

TEST(MainWindow, TakesOneStepPerIdleTurnOrOnePer8msWithTheDrawingWait) {
  struct TCase {
    const char* Name;
    bool Wait;
    int Turns;
    std::uint32_t TickPerTurn;
    int Steps;
  };
  const TCase Cases[] = {
      {"no wait, clock still", false, 10, 0, 10},
      {"no wait, clock running", false, 10, 3, 10},
      {"wait, clock still", true, 10, 0, 0},
      {"wait, 1 ms per turn", true, 40, 1, 5},
      {"wait, 3 ms per turn", true, 40, 3, 13},
      {"wait, 8 ms per turn", true, 6, 8, 6},
  };
  for (const TCase& Case : Cases) {
    TViewerHarness H;
    const std::string File = H.File("long.vur");
    H.Recordings[File] = {.Steps = 1000};
    H.Form2().CheckBox1.setChecked(Case.Wait);
    H.Form1.WMCopyData(File);
    const int AtStart = H.StepsTaken;
    for (int I = 0; I < Case.Turns; ++I) {
      H.Now += Case.TickPerTurn;
      H.Idle();
    }
    EXPECT_EQ(H.StepsTaken - AtStart, Case.Steps) << Case.Name;
  }
}

TEST(MainWindow, DrawingWaitSwitchedDuringAReplayAppliesAtOnce) {
  TViewerHarness H;
  const std::string File = H.File("long.vur");
  H.Recordings[File] = {.Steps = 1000};
  H.Form1.WMCopyData(File);
  const int AtStart = H.StepsTaken;
  H.Idle(3);
  H.Form2().CheckBox1.setChecked(true);
  H.Idle(3);
  EXPECT_EQ(H.StepsTaken - AtStart, 3);
  H.Now += 8;
  H.Idle(3);
  EXPECT_EQ(H.StepsTaken - AtStart, 4);
}

TEST(MainWindow, IdleTimerRunsOnlyWhileThereIsSomethingToDo) {
  TViewerHarness H;
  const std::string File = H.File("a.vur");
  H.Recordings[File] = {.Steps = 3};
  EXPECT_FALSE(H.Form1.IdleTimer().isActive());
  H.Form1.WMCopyData(File);
  ASSERT_TRUE(H.Form1.IdleTimer().isActive());
  EXPECT_EQ(H.Form1.IdleTimer().interval(), 0);
  H.Form2().CheckBox1.setChecked(true);
  H.Now += 3;
  H.Idle();
  EXPECT_EQ(H.Form1.IdleTimer().interval(), 5);
  EXPECT_EQ(H.Form1.IdleTimer().timerType(), Qt::PreciseTimer);
  H.Now += 5;
  H.Idle();
  H.Now += 8;
  H.Idle();
  ASSERT_TRUE(H.Form1.AdvancePending());
  EXPECT_EQ(H.Form1.IdleTimer().interval(), 10);
  H.Form1.StopPlayback();
  H.Idle();
  EXPECT_FALSE(H.Form1.IdleTimer().isActive());
}

TEST(MainWindow, PlayListAdvancesAfterThePauseAndWraps) {
  TViewerHarness H;
  const std::vector<std::string> Files = {H.File("a.vur"), H.File("b.vur")};
  for (const std::string& File : Files) H.Recordings[File] = {.Steps = 2};
  H.Form2().RadioGroup1.SetItemIndex(1);
  H.Form1.WMDropFiles(Files);
  H.Idle();  // the end of a
  ASSERT_TRUE(H.Form1.AdvancePending());
  H.Now += 2999;
  H.Idle();
  EXPECT_EQ(H.Loaded.size(), 1u);
  H.Now += 1;
  H.Idle();
  EXPECT_EQ(H.Loaded, (std::vector<std::string>{Files[0], Files[1]}));
  EXPECT_EQ(H.Form1.PlayList().CurrentIndex(), 1);
  EXPECT_EQ(H.Form2().ListBox1.ItemIndex(), 1);
  // The same turn replays the new file's next step, which ends it.
  EXPECT_TRUE(H.Form1.AdvancePending());
  H.Now += 3000;
  H.Idle();
  EXPECT_EQ(H.Loaded.back(), Files[0]);
  EXPECT_EQ(H.Form1.PlayList().CurrentIndex(), 0);
  EXPECT_EQ(H.Form2().ListBox1.ItemIndex(), 0);
}

TEST(MainWindow, PauseIsReadAfreshFromTheSecondsBox) {
  TViewerHarness H;
  const std::string File = H.File("one.vur");
  H.Recordings[File] = {.Steps = 2};
  H.Form1.WMCopyData(File);
  H.Idle();
  ASSERT_TRUE(H.Form1.AdvancePending());
  H.Now += 1000;
  H.Idle();
  EXPECT_EQ(H.Loaded.size(), 1u);
  H.Form2().SpinEdit1.setValue(0);
  H.Idle();
  // A list of one file replays it again.
  EXPECT_EQ(H.Loaded, (std::vector<std::string>{File, File}));
}

TEST(MainWindow, DragScrollsWhileReplayingButNotWhileWaiting) {
  TViewerHarness H;
  const std::string File = H.File("big.vur");
  H.Recordings[File] = {.Width = 2000, .Height = 1500, .Steps = 3};
  H.Form1.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&H.Form1));
  H.Form1.WMCopyData(File);
  QCursor::setPos(300, 300);
  QTest::keyPress(&H.Form1, Qt::Key_Space);
  QTest::mousePress(&H.Form1, Qt::LeftButton, {}, QPoint(20, 20));
  ASSERT_TRUE(H.Form1.Dragging());
  const int X0 = H.Form1.ScrollBar1.value();
  const int Y0 = H.Form1.ScrollBar2.value();
  QCursor::setPos(310, 293);
  H.Idle();
  EXPECT_EQ(H.Form1.ScrollBar1.value(), X0 - 10);
  EXPECT_EQ(H.Form1.ScrollBar2.value(), Y0 + 7);
  // An auto-repeated release of the held space key does not end the drag.
  SpaceRelease(H.Form1, true);
  EXPECT_TRUE(H.Form1.Dragging());

  H.Idle();  // the end
  ASSERT_TRUE(H.Form1.AdvancePending());
  QCursor::setPos(330, 280);
  H.Idle();
  EXPECT_EQ(H.Form1.ScrollBar1.value(), X0 - 10);
  EXPECT_EQ(H.Form1.ScrollBar2.value(), Y0 + 7);
  SpaceRelease(H.Form1, false);
  EXPECT_FALSE(H.Form1.Dragging());
}

TEST(MainWindow, DropsPlayTheirEventFilesOnly) {
  TViewerHarness H;
  const std::vector<std::string> Mixed = {H.File("1.txt"), H.File("b.vur"), H.File("2.txt"),
                                          H.File("a.VUR"), H.File("3.png")};
  H.Form2().RadioGroup1.SetItemIndex(1);
  QMimeData Mime;
  QList<QUrl> Urls;
  for (const std::string& Path : Mixed) Urls.push_back(QUrl::fromLocalFile(QString::fromStdString(Path)));
  Mime.setUrls(Urls);
  QDragEnterEvent Enter(QPoint(10, 10), Qt::CopyAction, &Mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&H.Form1, &Enter);
  ASSERT_TRUE(Enter.isAccepted());
  QDropEvent Drop(QPointF(10, 10), Qt::CopyAction, &Mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&H.Form1, &Drop);
  ASSERT_EQ(H.Form1.PlayList().FileCount(), 2);
  EXPECT_EQ(H.Form1.PlayList().FileList(0), Mixed[3]);
  EXPECT_EQ(H.Form1.PlayList().FileList(1), Mixed[1]);
  EXPECT_EQ(H.Loaded, std::vector<std::string>{Mixed[3]});
  ASSERT_EQ(H.Form2().ListBox1.count(), 2);
  EXPECT_EQ(H.Form2().ListBox1.ItemIndex(), 0);
  EXPECT_TRUE(H.Form1.Playing());

  // Nothing to play: the list box empties and the replay goes on.
  H.Form1.WMDropFiles({H.File("4.txt")});
  EXPECT_EQ(H.Form2().ListBox1.count(), 0);
  EXPECT_EQ(H.Form1.PlayList().FileCount(), 2);
  EXPECT_EQ(H.Loaded.size(), 1u);
  EXPECT_TRUE(H.Form1.Playing());
}

TEST(MainWindow, ForwardedPathsPlayOnlyEventFilesAndAreAlwaysAnswered) {
  TViewerHarness H;
  const std::string First = H.File("first.vur");
  H.Recordings[First] = {.Steps = 100};
  H.Form1.WMDropFiles({First, H.File("second.vur")});
  EXPECT_EQ(H.Form1.WMCopyData(H.File("notes.txt")), 1);
  EXPECT_EQ(H.Form1.WMCopyData(""), 1);
  EXPECT_EQ(H.Loaded.size(), 1u);
  EXPECT_EQ(H.Form1.PlayList().FileCount(), 2);
  // An event file abandons the running replay; the list is then that one file.
  const std::string Other = H.File("OTHER.VUR");
  EXPECT_EQ(H.Form1.WMCopyData(Other), 1);
  EXPECT_EQ(H.Loaded.back(), Other);
  EXPECT_EQ(H.Form1.PlayList().FileCount(), 1);
  ASSERT_EQ(H.Form2().ListBox1.count(), 1);
  EXPECT_EQ(Text(H.Form2().ListBox1.item(0)->text()), "OTHER.VUR");
}

TEST(MainWindow, OpeningOverARunningReplayDoesNothing) {
  TViewerHarness H;
  const std::string File = H.File("a.vur");
  H.Recordings[File] = {.Steps = 100};
  H.Form1.WMCopyData(File);
  H.Form1.OpenFile(H.File("b.vur"));
  EXPECT_EQ(H.Loaded, std::vector<std::string>{File});
}

TEST(MainWindow, DoubleClickOpensTheChosenFile) {
  TViewerHarness H;
  QTest::mouseDClick(&H.Form1, Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_TRUE(H.Loaded.empty());
  const std::string File = H.File("chosen.vur");
  H.FileToChoose = QString::fromStdString(File);
  QTest::mouseDClick(&H.Form1, Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_EQ(H.Loaded, std::vector<std::string>{File});
  EXPECT_EQ(H.Form1.PlayList().FileCount(), 1);
  EXPECT_EQ(H.Form1.PlayList().FileDates(0), 0.0);
  EXPECT_EQ(Text(H.Form2().ListBox1.item(0)->text()), "chosen.vur");
}

TEST(MainWindow, BrokenFileIsReportedAndEndsTheProgram) {
  TViewerHarness H;
  H.Form1.show();
  H.Form2().show();
  const std::string File = H.File("broken.vur");
  H.Recordings[File].Broken = true;
  H.Form1.WMCopyData(File);
  EXPECT_EQ(H.Errors, std::vector<QString>{QString::fromStdString("ファイルが壊れています <" + File + ">")});
  EXPECT_FALSE(H.Form1.isVisible());
  EXPECT_FALSE(H.Form2().isVisible());
  EXPECT_FALSE(H.Form1.Playing());
}

TEST(MainWindow, ZoomKeysAndWheelStepWithinTheLimits) {
  struct TCase {
    const char* Name;
    int Key;    // 0: the wheel
    int Wheel;  // angle per wheel event
    int Events;
    Qt::KeyboardModifiers Modifiers;
    int Zoom;
  };
  const TCase Cases[] = {
      {"keypad plus", Qt::Key_Plus, 0, 1, Qt::ControlModifier | Qt::KeypadModifier, 1},
      {"keypad minus", Qt::Key_Minus, 0, 1, Qt::ControlModifier | Qt::KeypadModifier, -1},
      {"main plus", Qt::Key_Plus, 0, 1, Qt::ControlModifier, 1},
      {"main equals", Qt::Key_Equal, 0, 1, Qt::ControlModifier, 1},
      {"main minus", Qt::Key_Minus, 0, 1, Qt::ControlModifier, -1},
      {"plus without ctrl", Qt::Key_Plus, 0, 1, Qt::NoModifier, 0},
      {"wheel up", 0, 120, 1, Qt::ControlModifier, 1},
      {"wheel down", 0, -120, 1, Qt::ControlModifier, -1},
      {"half a notch", 0, 60, 1, Qt::ControlModifier, 0},
      {"two half notches", 0, 60, 2, Qt::ControlModifier, 1},
      {"wheel without ctrl", 0, 120, 1, Qt::NoModifier, 0},
  };
  for (const TCase& Case : Cases) {
    TViewerHarness H;
    for (int I = 0; I < Case.Events; ++I) {
      if (Case.Key)
        QTest::keyClick(&H.Form1, static_cast<Qt::Key>(Case.Key), Case.Modifiers);
      else
        Wheel(H.Form1, Case.Wheel, Case.Modifiers);
    }
    EXPECT_EQ(H.Form1.Paper().Display().Zoom(), Case.Zoom) << Case.Name;
  }

  TViewerHarness H;
  for (int I = 0; I < 10; ++I)
    QTest::keyClick(&H.Form1, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_EQ(H.Form1.Paper().Display().Zoom(), 6);
  for (int I = 0; I < 12; ++I) QTest::keyClick(&H.Form1, Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(H.Form1.Paper().Display().Zoom(), -2);
}

TEST(MainWindow, AltZoomFitsTheWindowToTheZoomedCanvas) {
  TViewerHarness H;
  const std::string File = H.File("fit.vur");
  H.Recordings[File] = {.Width = 101, .Height = 51, .Steps = 5};
  H.Form1.WMCopyData(File);
  EXPECT_EQ(H.Form1.size(), QSize(181, 131));
  QTest::keyClick(&H.Form1, Qt::Key_Plus, Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier);
  EXPECT_EQ(H.Form1.size(), QSize(231, 156));
  QTest::keyClick(&H.Form1, Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(H.Form1.size(), QSize(231, 156));
  H.Form1.showMaximized();
  ASSERT_TRUE(QTest::qWaitFor([&] { return H.Form1.isMaximized(); }));
  const QSize Maximised = H.Form1.size();
  QTest::keyClick(&H.Form1, Qt::Key_Minus, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(H.Form1.Paper().Display().Zoom(), 1);
  EXPECT_EQ(H.Form1.size(), Maximised);
}

TEST(MainWindow, ASecondStartRestoresAMinimisedWindow) {
  TViewerHarness H;
  H.Form1.showMinimized();
  ASSERT_TRUE(H.Form1.isMinimized());
  H.Form1.BringToFront();
  EXPECT_FALSE(H.Form1.isMinimized());
  EXPECT_TRUE(H.Form1.isVisible());
}
