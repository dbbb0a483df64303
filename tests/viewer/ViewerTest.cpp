/*
 * Checks the main window from start-up to replay, play list, scrolling, zoom and drawn pixels.
 * Each test sets up a TViewerHarness, hands Form1 a recording through WMCopyData, WMDropFiles,
 * OpenFile or a double click, and then drives the replay by moving the harness clock and calling
 * Idle. Opening a file already takes its set-up step, so the step count is 1 before the first idle
 * turn. The clock must be moved before the idle turn that is meant to notice it. When a file ends,
 * AdvancePending holds until the pause is over and the next file opens.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMimeData>
#include <QScreen>
#include <QTest>

#include "ViewerHarness.h"
#include "support/Fifo.h"
#include "support/PictureCompare.h"

namespace {

// Opaque 0xAARRGGBB values, the form in which QImage::pixel returns a colour.
constexpr std::uint32_t Grey = 0xFF808080u;
constexpr std::uint32_t White = 0xFFFFFFFFu;

std::string Text(const QString& S) { return S.toStdString(); }

// X and Y count from the top left of the window's picture, not of the canvas.
std::uint32_t Pixel(TForm1& Form, int X, int Y) { return Form.ViewWindow().Image().pixel(X, Y); }

// Ctrl + wheel, one notch.
void Wheel(TForm1& Form, int Delta, Qt::KeyboardModifiers Modifiers) {
  // Delta is the angle in eighths of a degree, 120 for a notch. The pixel delta stays empty, so
  // the angle is all the window can go by.
  QWheelEvent Event(QPointF(50, 50), Form.mapToGlobal(QPointF(50, 50)), QPoint(),
                    QPoint(0, Delta), Qt::NoButton, Modifiers, Qt::NoScrollPhase, false);
  // sendEvent delivers before it returns, so the caller can check the result at once.
  QApplication::sendEvent(&Form, &Event);
}

void SpaceRelease(TForm1& Form, bool AutoRepeat) {
  // Built by hand because QTest::keyRelease has no argument for auto-repeat.
  QKeyEvent Event(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "),
                  AutoRepeat);
  QApplication::sendEvent(&Form, &Event);
}

// Drags Mime onto the window and drops it there; False when the window refused the drag.
bool Drop(TForm1& Form, QMimeData& Mime) {
  // The event keeps a pointer to Mime, which stays the caller's and must outlive both events.
  QDragEnterEvent Enter(QPoint(10, 10), Qt::CopyAction, &Mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Form, &Enter);
  if (!Enter.isAccepted()) return false;
  // Sent after an accepted drag alone, as Qt does for a real one.
  QDropEvent Dropped(QPointF(10, 10), Qt::CopyAction, &Mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Form, &Dropped);
  return true;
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
  // The canvas starts at 32, so column 31 is still the grey band and column 32 the first white
  // one; the rows are the same.
  EXPECT_EQ(H.Form1.Paper().Display().OffsetX(), 32);
  EXPECT_EQ(H.Form1.Paper().Display().OffsetY(), 32);
  EXPECT_EQ(Pixel(H.Form1, 31, 100), Grey);
  EXPECT_EQ(Pixel(H.Form1, 32, 100), White);
  EXPECT_EQ(Pixel(H.Form1, 100, 31), Grey);
  EXPECT_EQ(Pixel(H.Form1, 100, 32), White);
  // Both bars are 16 thick and stop 16 short of the corner, so they do not overlap: 325 long at
  // the bottom and 317 at the right.
  EXPECT_EQ(H.Form1.ScrollBar1.geometry(), QRect(0, 333 - 16, 341 - 16, 16));
  EXPECT_EQ(H.Form1.ScrollBar2.geometry(), QRect(341 - 16, 0, 16, 333 - 16));
  // A scroll bar with the focus would receive keys that are meant for the window, such as the
  // space key for dragging.
  EXPECT_EQ(H.Form1.ScrollBar1.focusPolicy(), Qt::NoFocus);
}

TEST(MainWindow, CaptionShowsProgressWhileReplayingAndTheTimeAtTheEnd) {
  TViewerHarness H;
  TEventWriter W;
  W.CanvasSetUp(64, 48).SelectLayer(0);
  // The size up to here is what has been read after two steps: the set-up taken on opening and the
  // layer selection of the first idle turn.
  const std::size_t Read = W.Size();
  W.SelectLayer(0).End();
  // The way through double and float to a truncated int matters, as rounding to float can move a
  // value across a whole number.
  const int Percent = static_cast<int>(static_cast<float>(static_cast<double>(Read) / W.Size() * 100.0));
  ASSERT_EQ(H.Form1.WMCopyData(H.Save("a.vur", W)), 1);
  ASSERT_TRUE(H.Form1.Playing());
  H.Now += 5;
  H.Idle();
  EXPECT_EQ(Text(H.Form1.windowTitle()), "<OFFLINE>  \"NONAME\" 64*48 : 100% : <ファイル再生中 :" +
                                             std::to_string(Percent) + "[%] : 5[ms]>");
  // The clock is now 5 + 7 = 12 ms past the opening, and the two turns take the last layer
  // selection and the end.
  H.Now += 7;
  H.Idle(2);
  EXPECT_EQ(Text(H.Form1.windowTitle()),
            "<OFFLINE>  \"NONAME\" 64*48 : 100% : <ファイル再生終了 : 12[ms]>");
  EXPECT_FALSE(H.Form1.Playing());
  EXPECT_TRUE(H.Form1.AdvancePending());
}

TEST(MainWindow, LockedRecordingSaysSoInTheCaption) {
  TViewerHarness H;
  TEventWriter W;
  // Two layer selections keep the replay from ending in the single idle turn, so the caption is
  // still the one of a running replay.
  W.LockMarkers().CanvasSetUp(10, 20).SelectLayer(0).SelectLayer(0).End();
  H.Form1.WMCopyData(H.Save("l.vur", W));
  H.Idle();
  EXPECT_TRUE(H.Form1.windowTitle().startsWith(
      QStringLiteral("<OFFLINE> <LOCKED> \"NONAME\" 10*20 : 100% : <ファイル再生中 :")))
      << Text(H.Form1.windowTitle());
}

TEST(MainWindow, TakesOneStepPerIdleTurnOrOnePer8msWithTheDrawingWait) {
  struct TCase {
    const char* Name;
    bool Wait;
    int Turns;
    std::uint32_t TickPerTurn;
    int Steps;
  };
  // With the wait, a step is due once 8 ms have passed since the last one, and the time is then
  // counted from that turn. At 3 ms per turn a step comes after 9 ms, every third turn, so 40
  // turns give 13; carrying the spare millisecond over would give 120 / 8 = 15. At 1 ms per turn
  // it is 40 / 8 = 5.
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
    H.Form2().CheckBox1.setChecked(Case.Wait);
    // A thousand layer selections, so that no case reaches the end of the file.
    H.Form1.WMCopyData(H.Recording("long.vur", 40, 30, 1000));
    for (int I = 0; I < Case.Turns; ++I) {
      H.Now += Case.TickPerTurn;
      H.Idle();
    }
    // One is taken off for the set-up step, which opening the file took before the loop.
    EXPECT_EQ(H.Steps() - 1, Case.Steps) << Case.Name;
  }
}

TEST(MainWindow, DrawingWaitSwitchedDuringAReplayAppliesAtOnce) {
  TViewerHarness H;
  H.Form1.WMCopyData(H.Recording("long.vur", 40, 30, 1000));
  H.Idle(3);
  H.Form2().CheckBox1.setChecked(true);
  // The clock has not moved since the last step, so the wait holds back all three turns.
  H.Idle(3);
  EXPECT_EQ(H.Steps() - 1, 3);
  H.Now += 8;
  // The first turn uses up the 8 ms and the other two find none left, so one step is added.
  H.Idle(3);
  EXPECT_EQ(H.Steps() - 1, 4);
}

TEST(MainWindow, IdleTimerRunsOnlyWhileThereIsSomethingToDo) {
  TViewerHarness H;
  EXPECT_FALSE(H.Form1.IdleTimer().isActive());
  H.Form1.WMCopyData(H.Recording("a.vur", 40, 30, 1));
  ASSERT_TRUE(H.Form1.IdleTimer().isActive());
  // Without the drawing wait the next step is due at once.
  EXPECT_EQ(H.Form1.IdleTimer().interval(), 0);
  H.Form2().CheckBox1.setChecked(true);
  H.Now += 3;
  H.Idle();
  // 3 of the 8 ms have passed, so the timer is set for the 5 that remain.
  EXPECT_EQ(H.Form1.IdleTimer().interval(), 5);
  EXPECT_EQ(H.Form1.IdleTimer().timerType(), Qt::PreciseTimer);
  // Completes the 8 ms for the layer selection; the 8 ms after it bring the end of the file.
  H.Now += 5;
  H.Idle();
  H.Now += 8;
  H.Idle();
  ASSERT_TRUE(H.Form1.AdvancePending());
  // While waiting for the next file the timer keeps running at 10 ms, so that the end of the pause
  // is noticed.
  EXPECT_EQ(H.Form1.IdleTimer().interval(), 10);
  // Nothing is pending after this, and with the next idle turn the timer must have stopped.
  H.Form1.StopPlayback();
  H.Idle();
  EXPECT_FALSE(H.Form1.IdleTimer().isActive());
}

TEST(MainWindow, PlayListAdvancesAfterThePauseAndWraps) {
  TViewerHarness H;
  H.Form2().RadioGroup1.SetItemIndex(1);
  // Without layer selections a recording has two steps, the set-up on opening and the end on the
  // first idle turn.
  H.Form1.WMDropFiles({H.Recording("a.vur", 41, 9, 0), H.Recording("b.vur", 42, 9, 0)});
  H.Idle();  // the end of a
  ASSERT_TRUE(H.Form1.AdvancePending());
  // One millisecond short of the 3 s pause, so a must still be shown.
  H.Now += 2999;
  H.Idle();
  EXPECT_EQ(H.CanvasWidth(), 41);
  H.Now += 1;
  H.Idle();
  EXPECT_EQ(H.CanvasWidth(), 42);
  EXPECT_EQ(H.Form1.PlayList().CurrentIndex(), 1);
  EXPECT_EQ(H.Form2().ListBox1.ItemIndex(), 1);
  // The same turn takes the new file's next step, which ends it.
  EXPECT_TRUE(H.Form1.AdvancePending());
  // b ended in the turn that opened it, so its pause runs from that same clock value; after the
  // last file the list goes back to index 0.
  H.Now += 3000;
  H.Idle();
  EXPECT_EQ(H.CanvasWidth(), 41);
  EXPECT_EQ(H.Form1.PlayList().CurrentIndex(), 0);
  EXPECT_EQ(H.Form2().ListBox1.ItemIndex(), 0);
}

TEST(MainWindow, PauseIsReadAfreshFromTheSecondsBox) {
  TViewerHarness H;
  H.Form1.WMCopyData(H.Recording("one.vur", 40, 9, 1));
  H.Idle(2);
  ASSERT_TRUE(H.Form1.AdvancePending());
  ASSERT_EQ(H.Steps(), 3);
  // One second is less than the default pause of 3, so the count stays at the finished file's 3
  // steps.
  H.Now += 1000;
  H.Idle();
  EXPECT_EQ(H.Steps(), 3);
  // The clock stands still from here on, so it is the new value alone that ends the pause.
  H.Form2().SpinEdit1.setValue(0);
  H.Idle();
  // A list of one file replays it again.
  EXPECT_EQ(H.Steps(), 2);
  EXPECT_TRUE(H.Form1.Playing());
}

TEST(MainWindow, DragScrollsWhileReplayingButNotWhileWaiting) {
  TViewerHarness H;
  H.Form1.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&H.Form1));
  // Larger than the window, so both scroll bars have a range. After the set-up two steps are left:
  // the first move below takes one and the idle turn after it the end.
  H.Form1.WMCopyData(H.Recording("big.vur", 2000, 1500, 1));
  // The drag follows the position of the cursor on the screen, read during idle turns, so the test
  // moves the real cursor and sends no move events.
  QCursor::setPos(300, 300);
  QTest::keyPress(&H.Form1, Qt::Key_Space);
  QTest::mousePress(&H.Form1, Qt::LeftButton, {}, QPoint(20, 20));
  ASSERT_TRUE(H.Form1.Dragging());
  const QPoint Start(H.Form1.ScrollBar1.value(), H.Form1.ScrollBar2.value());
  const auto MoveTo = [&](int X, int Y) {
    QCursor::setPos(X, Y);
    H.Idle();
    return QPoint(H.Form1.ScrollBar1.value(), H.Form1.ScrollBar2.value());
  };
  // The canvas goes with the cursor, so the scroll values change the other way: 10 to the right
  // gives -10 and 7 up gives +7.
  EXPECT_EQ(MoveTo(310, 293), Start + QPoint(-10, 7));
  // An auto-repeated release of the held space key does not end the drag.
  SpaceRelease(H.Form1, true);
  EXPECT_TRUE(H.Form1.Dragging());

  H.Idle();  // the end
  ASSERT_TRUE(H.Form1.AdvancePending());
  // While the next file is awaited the drag is still on, but moving the cursor no longer scrolls.
  EXPECT_EQ(MoveTo(330, 280), Start + QPoint(-10, 7));
  SpaceRelease(H.Form1, false);
  EXPECT_FALSE(H.Form1.Dragging());
}

TEST(MainWindow, DropsPlayTheirEventFilesOnly) {
  TViewerHarness H;
  // Event files lie between other files, and one has its extension in capitals; both must be
  // found.
  const std::vector<std::string> Mixed = {H.File("1.txt"), H.Recording("b.vur", 51),
                                          H.File("2.txt"), H.Recording("a.VUR", 52),
                                          H.File("3.png")};
  // By name a.VUR comes before b.vur, the reverse of the order in which they are dropped.
  H.Form2().RadioGroup1.SetItemIndex(1);
  QMimeData Mime;
  QList<QUrl> Urls;
  for (const std::string& Path : Mixed) Urls.push_back(QUrl::fromLocalFile(QString::fromStdString(Path)));
  Mime.setUrls(Urls);
  ASSERT_TRUE(Drop(H.Form1, Mime));
  ASSERT_EQ(H.Form1.PlayList().FileCount(), 2);
  EXPECT_EQ(H.Form1.PlayList().FileList(0), Mixed[3]);
  EXPECT_EQ(H.Form1.PlayList().FileList(1), Mixed[1]);
  EXPECT_EQ(H.CanvasWidth(), 52);
  ASSERT_EQ(H.Form2().ListBox1.count(), 2);
  EXPECT_EQ(H.Form2().ListBox1.ItemIndex(), 0);
  EXPECT_TRUE(H.Form1.Playing());

  // Nothing to play: the list box empties and the replay goes on.
  H.Form1.WMDropFiles({H.File("4.txt")});
  // From here the list box and the play list differ: the box is empty while the play list keeps
  // its 2 files for the running replay.
  EXPECT_EQ(H.Form2().ListBox1.count(), 0);
  EXPECT_EQ(H.Form1.PlayList().FileCount(), 2);
  EXPECT_EQ(H.Steps(), 1);
  EXPECT_TRUE(H.Form1.Playing());

  // A name that is not valid UTF-8 comes percent-encoded and is opened by its bytes.
  const std::string Latin = H.Recording("latin\351.vur", 53);
  QMimeData LatinMime;
  // The slashes are left out of the encoding so that the path keeps its parts; the byte 351
  // (octal) becomes %E9.
  LatinMime.setUrls(
      {QUrl::fromEncoded("file://" + QByteArray::fromStdString(Latin).toPercentEncoding("/"))});
  ASSERT_TRUE(Drop(H.Form1, LatinMime));
  EXPECT_EQ(H.Form1.PlayList().FileList(0), Latin);
  EXPECT_EQ(H.CanvasWidth(), 53);
}

TEST(MainWindow, ForwardedPathsPlayOnlyEventFilesAndAreAlwaysAnswered) {
  TViewerHarness H;
  H.Form1.WMDropFiles({H.Recording("first.vur", 61, 9, 100), H.Recording("second.vur", 62)});
  // The answer 1 means that the message was taken, not that something plays: a text file and an
  // empty path get it too.
  EXPECT_EQ(H.Form1.WMCopyData(H.File("notes.txt")), 1);
  EXPECT_EQ(H.Form1.WMCopyData(""), 1);
  EXPECT_EQ(H.CanvasWidth(), 61);
  // Still at the set-up step, so neither of the two refused paths moved the replay on.
  EXPECT_EQ(H.Steps(), 1);
  EXPECT_EQ(H.Form1.PlayList().FileCount(), 2);
  // An event file abandons the running replay; the list is then that one file.
  EXPECT_EQ(H.Form1.WMCopyData(H.Recording("OTHER.VUR", 63)), 1);
  EXPECT_EQ(H.CanvasWidth(), 63);
  EXPECT_EQ(H.Form1.PlayList().FileCount(), 1);
  ASSERT_EQ(H.Form2().ListBox1.count(), 1);
  EXPECT_EQ(Text(H.Form2().ListBox1.item(0)->text()), "OTHER.VUR");
  // A name that is not valid text plays all the same.
  const std::string Latin = H.Recording("latin\351.vur", 64);
  EXPECT_EQ(H.Form1.WMCopyData(Latin), 1);
  EXPECT_EQ(H.CanvasWidth(), 64);
  EXPECT_EQ(H.Form1.PlayList().FileList(0), Latin);
}

TEST(MainWindow, OpeningOverARunningReplayDoesNothing) {
  TViewerHarness H;
  H.Form1.WMCopyData(H.Recording("a.vur", 71, 9, 100));
  // OpenFile itself gives way to a running replay, whereas WMCopyData and WMDropFiles abandon it
  // for the new file.
  H.Form1.OpenFile(H.Recording("b.vur", 72));
  EXPECT_EQ(H.CanvasWidth(), 71);
}

TEST(MainWindow, DoubleClickOpensTheChosenFile) {
  TViewerHarness H;
  // FileToChoose is still empty, as after a cancelled dialog, so nothing opens.
  QTest::mouseDClick(&H.Form1, Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_FALSE(H.Form1.Playing());
  H.FileToChoose = QString::fromStdString(H.Recording("chosen.vur", 81));
  QTest::mouseDClick(&H.Form1, Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_EQ(H.CanvasWidth(), 81);
  EXPECT_EQ(H.Form1.PlayList().FileCount(), 1);
  // A file chosen this way is listed with the date 0.0 instead of its modification time.
  EXPECT_EQ(H.Form1.PlayList().FileDates(0), 0.0);
  EXPECT_EQ(Text(H.Form2().ListBox1.item(0)->text()), "chosen.vur");
}

TEST(MainWindow, BrokenFileIsReportedAndEndsTheProgram) {
  TViewerHarness H;
  H.Form1.show();
  H.Form2().show();
  TEventWriter W;
  // Code(7) makes the recording one that the viewer must treat as broken.
  W.CanvasSetUp(30, 20).Code(7).End();
  const std::string File = H.Save("broken.vur", W);
  H.Form1.WMCopyData(File);
  // The box comes once the opener has returned; until then nothing else opens.
  EXPECT_TRUE(H.Errors.empty());
  // A sound file handed over while the report is still due must be ignored.
  H.Form1.WMCopyData(H.Recording("good.vur", 40));
  EXPECT_FALSE(H.Form1.Playing());
  // qWaitFor runs the event loop, which is what lets the delayed message come.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !H.Errors.empty(); }));
  EXPECT_EQ(H.Errors, std::vector<QString>{QString::fromStdString("ファイルが壊れています <" + File + ">")});
  // Once the message has been answered both windows close, which ends the program.
  EXPECT_FALSE(H.Form1.isVisible());
  EXPECT_FALSE(H.Form2().isVisible());
  EXPECT_FALSE(H.Form1.Playing());
}

// Whatever cannot be read is reported like a broken file, and a FIFO never holds the window:
// handed over, dropped, or reached by the play list.
TEST(MainWindow, FilesThatCannotBeReadAreReportedLikeBrokenFilesWithoutWaiting) {
  struct TCase {
    const char* Name;
    std::function<void(TViewerHarness&, const std::string&)> Open;
  };
  const TCase Cases[] = {
      {"handed over", [](TViewerHarness& H, const std::string& P) { H.Form1.WMCopyData(P); }},
      {"dropped", [](TViewerHarness& H, const std::string& P) { H.Form1.WMDropFiles({P}); }},
      {"next in the play list",
       [](TViewerHarness& H, const std::string& P) {
         // a.vur sorts before the z- names and has no layer selections: the first idle turn ends
         // it, and after the 3 s pause the next turn opens the unreadable path.
         H.Form1.WMDropFiles({H.Recording("a.vur", 40, 9, 0), P});
         H.Idle();
         H.Now += 3000;
         H.Idle();
       }},
  };
  for (const TCase& Case : Cases) {
    for (const char* Kind : {"fifo", "folder", "missing"}) {
      // A new viewer for each pair, since a reported file closes the windows.
      TViewerHarness H;
      H.Form2().RadioGroup1.SetItemIndex(1);
      const std::string Path = H.Folder() + "z-" + Kind + ".vur";
      // Filled for the fifo kind alone; the missing kind creates nothing, so its path does not
      // exist.
      std::optional<TFifo> Fifo;
      if (Kind == std::string("fifo")) Fifo.emplace(Path);
      if (Kind == std::string("folder")) std::filesystem::create_directory(Path);
      Case.Open(H, Path);
      ASSERT_TRUE(QTest::qWaitFor([&] { return !H.Errors.empty(); }, 5000))
          << Case.Name << ", " << Kind;
      EXPECT_EQ(Text(H.Errors.front()), "ファイルが壊れています <" + Path + ">")
          << Case.Name << ", " << Kind;
      EXPECT_FALSE(H.Form1.Playing()) << Case.Name << ", " << Kind;
      if (!Fifo) continue;
      // A plain open of a FIFO for reading blocks until a writer comes. Done is called before
      // Rescued is read, and a rescue would mean that the window had been stuck there.
      Fifo->Done();
      EXPECT_FALSE(Fifo->Rescued()) << Case.Name << ": the window waited for a writer";
    }
  }
}

TEST(MainWindow, ReplayStoppedByTheMemoryBudgetSaysWhyAndWaitsForTheNextFile) {
  // A budget of 1 is too small for the replay, which stops by the first idle turn with the later
  // events still unplayed.
  TViewerHarness H(1);
  H.Form1.show();
  TEventWriter W;
  W.CanvasSetUp(64, 48).FillRect(0, 0, 0, 10, 10, 0x102030).SelectLayer(0).End();
  H.Form1.WMCopyData(H.Save("big.vur", W));
  H.Idle();
  EXPECT_FALSE(H.Form1.Playing());
  // This is not handled like a broken file: the window stays open and the play list still goes on
  // to the next file after the pause.
  EXPECT_TRUE(H.Form1.AdvancePending());
  ASSERT_EQ(H.Errors.size(), 1u);
  EXPECT_EQ(H.Errors[0].toStdString(), H.Form1.Replay().Error());
  EXPECT_TRUE(H.Form1.windowTitle().contains(QStringLiteral("<ファイル再生終了 : ")));
  EXPECT_TRUE(H.Form1.isVisible());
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
  // Wheel angles add up: a single 60 does nothing, while two make 120 and one zoom step. The
  // equals key counts as plus, and nothing zooms without Ctrl.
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
    // A new window for each case, so that zoom starts at 0 and no half notch is left from the case
    // before.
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
  // Ten steps up from 0 must stop at 6, and the twelve down from there at -2 instead of -6.
  for (int I = 0; I < 10; ++I)
    QTest::keyClick(&H.Form1, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_EQ(H.Form1.Paper().Display().Zoom(), 6);
  for (int I = 0; I < 12; ++I) QTest::keyClick(&H.Form1, Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(H.Form1.Paper().Display().Zoom(), -2);
}

TEST(MainWindow, AltZoomFitsTheWindowToTheZoomedCanvas) {
  TViewerHarness H;
  H.Form1.WMCopyData(H.Recording("fit.vur", 101, 51));
  // The window is fitted to the canvas plus 80 each way, as much as two bands of 32 and a scroll
  // bar of 16: 101 + 80 = 181 and 51 + 80 = 131.
  EXPECT_EQ(H.Form1.size(), QSize(181, 131));
  QTest::keyClick(&H.Form1, Qt::Key_Plus, Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier);
  // At 150 % the canvas is 151 x 76 with the fractions cut off, which with the 80 added gives 231
  // x 156.
  EXPECT_EQ(H.Form1.size(), QSize(231, 156));
  // Without Alt the zoom changes but the window keeps its size.
  QTest::keyClick(&H.Form1, Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(H.Form1.size(), QSize(231, 156));
  H.Form1.showMaximized();
  ASSERT_TRUE(QTest::qWaitFor([&] { return H.Form1.isMaximized(); }));
  const QSize Maximised = H.Form1.size();
  // Zoom goes back from 2 to 1, but a maximised window must not be resized even with Alt.
  QTest::keyClick(&H.Form1, Qt::Key_Minus, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(H.Form1.Paper().Display().Zoom(), 1);
  EXPECT_EQ(H.Form1.size(), Maximised);
}

TEST(MainWindow, ASecondStartRestoresAMinimisedWindow) {
  TViewerHarness H;
  H.Form1.showMinimized();
  ASSERT_TRUE(H.Form1.isMinimized());
  // Has to undo the minimising as well as raise the window, or the user would see no effect of the
  // second start.
  H.Form1.BringToFront();
  EXPECT_FALSE(H.Form1.isMinimized());
  EXPECT_TRUE(H.Form1.isVisible());
}

// The scroll ranges, page steps, margins and fitted sizes of a 101 x 51 canvas in a 600 x 500
// client at each zoom; m, the margin, is half the primary screen's width and read here. The
// fitted size is capped to what the screen holds besides the frame.
TEST(MainWindow, ViewGeometryAtEachZoom) {
  struct TCase {
    const char* Name;
    int Zoom;
    int ZoomedW;  // Trunc(101 Z), Trunc(51 Z)
    int ZoomedH;
    // 584 and 484 are the 600 x 500 client without its 16-pixel scroll bars. At 800 %, 584 / 8 =
    // 73 and 484 / 8 = 60.5, cut to 60.
    int PageW;  // Trunc(584 / Z), Trunc(484 / Z)
    int PageH;
    QSize Fitted;
  };
  const TCase Cases[] = {
      {"25%", -2, 25, 12, 2336, 1936, QSize(105, 92)},
      {"50%", -1, 50, 25, 1168, 968, QSize(130, 105)},
      {"100%", 0, 101, 51, 584, 484, QSize(181, 131)},
      {"150%", 1, 151, 76, 389, 322, QSize(231, 156)},
      {"800%", 6, 808, 408, 73, 60, QSize(888, 488)},
  };
  for (const TCase& Case : Cases) {
    TViewerHarness H;
    const int M = ViewMargin(H.Form1.ViewWindow());
    ASSERT_GT(M, 0);
    H.Form1.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&H.Form1));
    H.Form1.WMCopyData(H.Recording("view.vur", 101, 51));
    // At most one of the two loops runs, depending on the sign of the zoom; at 0 neither does.
    for (int Z = 0; Z < Case.Zoom; ++Z) H.Form1.ZoomInAt(TForm1::TFit::Yes, 0, 0);
    for (int Z = 0; Z > Case.Zoom; --Z) H.Form1.ZoomOutAt(TForm1::TFit::Yes, 0, 0);
    ASSERT_EQ(H.Form1.Paper().Display().Zoom(), Case.Zoom) << Case.Name;
    // Taken after the window is shown, when the window system has given it its frame.
    const QSize Frame = H.Form1.frameGeometry().size() - H.Form1.size();
    const QSize Largest = H.Form1.screen()->availableGeometry().size() - Frame;
    EXPECT_EQ(H.Form1.size(), Case.Fitted.boundedTo(Largest)) << Case.Name;

    H.Form1.resize(600, 500);
    // The range covers the zoomed canvas with a margin on both sides, less the client. With M =
    // 400 at 100 % that is 101 + 800 - 600 = 301; a negative result means no range.
    EXPECT_EQ(H.Form1.ScrollBar1.maximum(), std::max(Case.ZoomedW + 2 * M - 600, 0)) << Case.Name;
    EXPECT_EQ(H.Form1.ScrollBar2.maximum(), std::max(Case.ZoomedH + 2 * M - 500, 0)) << Case.Name;
    // The page step is in canvas pixels, so it shrinks as the zoom grows, while the maximum above
    // is in window pixels.
    EXPECT_EQ(H.Form1.ScrollBar1.pageStep(), Case.PageW) << Case.Name;
    EXPECT_EQ(H.Form1.ScrollBar2.pageStep(), Case.PageH) << Case.Name;

    // At the start of both ranges the canvas begins m pixels in, after a grey margin (the
    // view surface's background below 100 %).
    H.Form1.ScrollBar1.setValue(0);
    H.Form1.ScrollBar2.setValue(0);
    const TDisplay& View = H.Form1.Paper().Display();
    EXPECT_EQ(View.OffsetX(), M) << Case.Name;
    EXPECT_EQ(View.OffsetY(), M) << Case.Name;
    EXPECT_EQ(View.ScrollX(), 0) << Case.Name;
    const std::uint32_t Outside = Case.Zoom < 0 ? 0xFF000000u | ViewBackground : Grey;
    // M is used as a row too, and the picture has 500 of them.
    if (M < 500) {
      EXPECT_EQ(Pixel(H.Form1, M - 1, M), Outside) << Case.Name;
      EXPECT_EQ(Pixel(H.Form1, M, M - 1), Outside) << Case.Name;
      EXPECT_EQ(Pixel(H.Form1, M, M), White) << Case.Name;
    }
    // Enlarged, the canvas ends exactly at its zoomed size.
    if (Case.Zoom >= 0 && M + Case.ZoomedW < 600 && M + Case.ZoomedH < 500) {
      EXPECT_EQ(Pixel(H.Form1, M + Case.ZoomedW - 1, M + Case.ZoomedH - 1), White) << Case.Name;
      EXPECT_EQ(Pixel(H.Form1, M + Case.ZoomedW, M), Grey) << Case.Name;
      EXPECT_EQ(Pixel(H.Form1, M, M + Case.ZoomedH), Grey) << Case.Name;
    }
    // At the end the canvas stops at the right edge of its range; past m the view scrolls.
    H.Form1.ScrollBar1.setValue(H.Form1.ScrollBar1.maximum());
    // The scroll position uses up the margin first and then scrolls the canvas. With M = 400, 100
    // % gives P = 301, so the offset is 99 and the scroll 0; 800 % gives P = 1008, so the offset
    // is 0 and the scroll (1008 - 400) / 8 = 76.
    const int P = Case.ZoomedW + 2 * M - 600;
    EXPECT_EQ(View.OffsetX(), P < M ? M - P : 0) << Case.Name;
    EXPECT_EQ(View.ScrollX(), P < M ? 0 : static_cast<int>(static_cast<float>(P - M) / View.ZoomFactor()))
        << Case.Name;
    if (Case.Zoom >= 0 && M < 600) {
      // The right margin is fully in view at the end, so the canvas stops at 600 - M; with M = 400
      // at 100 % that is 99 + 101 = 200.
      EXPECT_EQ(Pixel(H.Form1, 600 - M - 1, M), White) << Case.Name;
      EXPECT_EQ(Pixel(H.Form1, 600 - M, M), Grey) << Case.Name;
    }
  }
}

// The window shows what the view must show of the document as it stands: below 100 % the
// view rendered afresh about the view centre, from 100 % the canvas on the zoom's grid and
// the grey margin elsewhere.
testing::AssertionResult ShowsTheDocument(TForm1& Form) {
  const TPaper& Paper = Form.Paper();
  const TDisplay& View = Paper.Display();
  const QImage& Shown = Form.ViewWindow().Image();
  const int Width = Shown.width();
  const int Height = Shown.height();
  const bool ZoomedOut = View.Zoom() < 0;
  // Given a size and drawn below 100 % alone; from 100 % up the expected rows come straight from
  // the canvas.
  TTC Rendered;
  if (ZoomedOut) {
    int CX = 0;
    int CY = 0;
    View.ViewCenter(Width, Height, CX, CY);
    Rendered.SetSize(Width, Height);
    // The last argument is the inverse of the zoom factor, so it is 2 at 50 %.
    Paper.Canvas().RenderView(Rendered, CX, CY, 0.0f, 1.0f / View.ZoomFactor());
  }
  const TZoomRatio Ratio = View.Ratio();
  const int OX = View.CanvasOriginX();
  const int OY = View.CanvasOriginY();
  // Turns a distance from the canvas origin into a canvas column or row, or -1 for the margin on
  // either side. At 100 % with a size of 101, 100 is the last column and 101 already margin.
  const auto Cell = [&](int G, int Size) {
    const int C = G >= 0 ? Ratio.Source(G) : -1;
    return C < Size ? C : -1;
  };
  // Worked out once, as the columns are the same in each row.
  std::vector<int> Columns(Width);
  for (int X = 0; X < Width; ++X) Columns[X] = Cell(X - OX, Paper.Canvas().Width());
  std::vector<std::uint32_t> Expected(Width);
  // -2 matches neither a canvas row nor the margin, so the first row asked for is always built.
  int ExpectedFor = -2;  // the canvas row Expected shows (-1: the margin), while zoomed in
  // Gives back the one shared buffer, so a row is valid only until the next call. Zoomed in,
  // neighbouring window rows often show the same canvas row and the buffer is then reused; at 800
  // % eight rows share one.
  const auto ExpectedRow = [&](int Y) {
    const int CY = Cell(Y - OY, Paper.Canvas().Height());
    if (ZoomedOut) {
      const std::uint32_t* Row = Rendered.PixelRow(Y);
      // The alpha is forced to opaque, because the window's picture is opaque and the comparison
      // covers the whole value.
      for (int X = 0; X < Width; ++X) Expected[X] = Row[X] | 0xFF000000u;
    } else if (CY != ExpectedFor) {
      ExpectedFor = CY;
      const std::uint32_t* Row = CY >= 0 ? Paper.Canvas().PixelRow(CY) : nullptr;
      for (int X = 0; X < Width; ++X)
        Expected[X] = Row && Columns[X] >= 0 ? Row[Columns[X]] | 0xFF000000u : Grey;
    }
    return static_cast<const std::uint32_t*>(Expected.data());
  };
  if (auto R = SameRows({0, 0, Width, Height}, ScanLines(Shown), ExpectedRow); !R)
    return R << " in the window";
  return testing::AssertionSuccess();
}

// Strokes repaint only their rectangles, yet at every zoom the window shows the canvas as it
// stands throughout the replay, pixel for pixel: no seams, nothing stale.
class DemoShownPixelForPixel : public testing::TestWithParam<int> {};

TEST_P(DemoShownPixelForPixel, ThroughoutItsReplay) {
  const int Zoom = GetParam();
  TViewerHarness H;
  H.Form1.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&H.Form1));
  // The path of the demo recording is set by the build.
  H.Form1.WMCopyData(TESSERA_DEMO_RECORDING);
  ASSERT_TRUE(H.Form1.Playing());
  // Read after opening, since the set-up step gives the canvas its size; the middle serves as the
  // zoom point.
  const int W = H.Form1.Paper().Canvas().Width();
  const int Ht = H.Form1.Paper().Canvas().Height();
  while (H.Form1.Paper().Display().Zoom() < Zoom) H.Form1.ZoomInAt(TForm1::TFit::No, W / 2, Ht / 2);
  while (H.Form1.Paper().Display().Zoom() > Zoom) H.Form1.ZoomOutAt(TForm1::TFit::No, W / 2, Ht / 2);
  // The limit makes a replay that never ends fail at the check below instead of hanging the test.
  for (int Turn = 1; Turn < 1'000'000 && H.Form1.Playing(); ++Turn) {
    // No event loop runs between this turn and the comparison, so the turn itself must have
    // brought the picture up to date.
    H.Idle();
    // Comparing the whole window is slow, so it is done on every seventh turn; the check after the
    // loop covers the turns left over.
    if (Turn % 7 == 0) {
      ASSERT_TRUE(ShowsTheDocument(H.Form1)) << "turn " << Turn;
    }
  }
  ASSERT_TRUE(H.Form1.AdvancePending());
  // A replay stopped by the memory budget also leaves an advance pending, so the empty error list
  // is what shows that the demo ran to its end.
  EXPECT_TRUE(H.Errors.empty());
  EXPECT_TRUE(ShowsTheDocument(H.Form1)) << "at the end";
}

INSTANTIATE_TEST_SUITE_P(MainWindow, DemoShownPixelForPixel, testing::Values(-1, 0, 1, 3),
                         [](const testing::TestParamInfo<int>& Info) {
                           // Test names may hold letters, digits and underscores but no percent
                           // sign, hence At50Percent for -1 and At150Percent for 1. The result is
                           // dereferenced unchecked, so the values listed must be existing zoom
                           // levels, -2 to 6.
                           const float Factor = ZoomLevelOf(Info.param)->Factor;
                           return "At" + std::to_string(static_cast<int>(Factor * 100)) + "Percent";
                         });
