/*
 * Checks the play-list window, Form2, together with the main window, Form1, which holds the play
 * list and the replay. Each test builds its own TViewerHarness, so settings, lists and timers
 * start fresh, and then calls event handlers directly or sends real mouse and key events. A choice
 * made in a Form2 control ends up in Form1's play list and replay, and the checks read it back
 * from there. Selecting a list row from code raises no click, so the tests call the handler
 * themselves afterwards. The canvas width tells which file is replaying.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <QFile>
#include <QFontDatabase>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "ViewerHarness.h"

namespace {

// toStdString gives UTF-8, so the Japanese texts compare with plain literals and a failed check
// prints them readably.
std::string Text(const QString& S) { return S.toStdString(); }

QRect Geometry(int X, int Y, int W, int H) { return QRect(X, Y, W, H); }

}  // namespace

TEST(PlayListWindow, IsAToolWindowWithTheFixedCaptionSizeAndFont) {
  TViewerHarness H;
  TForm2& F = H.Form2();
  EXPECT_EQ(Text(F.windowTitle()), "[Ts] Viewer1.1- b13");
  EXPECT_EQ(F.windowType(), Qt::Tool);
  EXPECT_EQ(F.size(), QSize(129, 342));
  // Equal minimum and maximum sizes are what stop the user from resizing the window.
  EXPECT_EQ(F.minimumSize(), F.maximumSize());
  EXPECT_EQ(F.font().pixelSize(), 12);
  const QString Family = F.font().families().value(0);
  // The first family of the font must itself cover Japanese, since the captions and labels are
  // Japanese.
  EXPECT_TRUE(QFontDatabase::writingSystems(Family).contains(QFontDatabase::Japanese))
      << Text(Family);
  // Stays true until FormActivate has run once; a command-line file is opened on that first run.
  EXPECT_TRUE(F.FirstActivation());
}

TEST(PlayListWindow, ControlsStartWithTheirPlacesTextsAndValues) {
  TViewerHarness H;
  TForm2& F = H.Form2();
  struct TCase {
    const char* Name;
    QWidget& Control;
    QRect Place;
  };
  // Control is a QWidget reference, so one loop can compare the geometry of controls of different
  // classes.
  const TCase Cases[] = {
      {"Button1", F.Button1, Geometry(4, 4, 121, 25)},
      {"ListBox1", F.ListBox1, Geometry(0, 32, 128, 153)},
      {"RadioGroup1", F.RadioGroup1, Geometry(0, 192, 129, 49)},
      {"CheckBox1", F.CheckBox1, Geometry(8, 244, 97, 17)},
      {"SpinEdit1", F.SpinEdit1, Geometry(72, 262, 41, 21)},
      {"CheckBox2", F.CheckBox2, Geometry(8, 286, 113, 17)},
      {"Image1", F.Image1, Geometry(0, 304, 128, 38)},
  };
  for (const TCase& Case : Cases) EXPECT_EQ(Case.Control.geometry(), Case.Place) << Case.Name;
  // For the two labels the position is checked but not the size.
  EXPECT_EQ(F.Label1.pos(), QPoint(0, 266));
  EXPECT_EQ(F.Label2.pos(), QPoint(116, 268));

  EXPECT_EQ(Text(F.Button1.text()), "フォルダ指定後再生");
  EXPECT_EQ(F.ListBox1.count(), 0);
  EXPECT_EQ(Text(F.RadioGroup1.title()), "ファイルリスト表示");
  // The order of the two buttons matters: index 0 is newest first and index 1 is by name, and
  // other tests pick the order by these indexes.
  const QList<QRadioButton*> Items = F.RadioGroup1.findChildren<QRadioButton*>();
  ASSERT_EQ(Items.size(), 2);
  EXPECT_EQ(Text(Items[0]->text()), "新しいファイル順");
  EXPECT_EQ(Text(Items[1]->text()), "名前順");
  EXPECT_EQ(F.RadioGroup1.ItemIndex(), 0);
  EXPECT_EQ(Text(F.CheckBox1.text()), "描画のウェイト");
  EXPECT_FALSE(F.CheckBox1.isChecked());
  EXPECT_EQ(Text(F.Label1.text()), "次の画像まで");
  EXPECT_EQ(F.SpinEdit1.minimum(), 0);
  EXPECT_EQ(F.SpinEdit1.maximum(), 60);
  // The pause between files in seconds; with this default the play list advances 3000 ms after a
  // file has ended.
  EXPECT_EQ(F.SpinEdit1.value(), 3);
  EXPECT_EQ(Text(F.Label2.text()), "秒");
  EXPECT_EQ(Text(F.CheckBox2.text()), "ウィンドウの追従");
  EXPECT_TRUE(F.CheckBox2.isChecked());
  EXPECT_EQ(F.Image1.pixmap().size(), QSize(128, 38));
  EXPECT_EQ(F.Image1.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(F.Timer1.interval(), 300);
  // Both timers are set up but stand still until FormActivate starts them.
  EXPECT_FALSE(F.Timer1.isActive());
  EXPECT_EQ(H.Form1.Timer1.interval(), 300);
  EXPECT_FALSE(H.Form1.Timer1.isActive());
}

TEST(PlayListWindow, StartsDockedToTheLeftOfTheMainWindow) {
  TViewerHarness H;
  const QRect Main = H.Form1.frameGeometry();
  const QRect Own = H.Form2().frameGeometry();
  // x() + width() is the first column right of the window; QRect::right() would be one less and
  // leave an overlap of a pixel.
  EXPECT_EQ(Own.x() + Own.width(), Main.x());
  EXPECT_EQ(Own.y(), Main.y());
}

TEST(PlayListWindow, ListRowsSetByTheProgramDoNotClick) {
  TViewerHarness H;
  TListBox& List = H.Form2().ListBox1;
  QSignalSpy Clicks(&List, &TListBox::Click);
  for (const char* Name : {"a.vur", "b.vur", "c.vur"}) List.AddItem(QString::fromLatin1(Name));
  List.SetItemIndex(1);
  // Row 1 is selected here, so this also covers the selection that disappears when the list is
  // cleared.
  List.Clear();
  for (const char* Name : {"a.vur", "b.vur", "c.vur"}) List.AddItem(QString::fromLatin1(Name));
  EXPECT_EQ(Clicks.count(), 0);

  H.Form2().show();
  // Row positions and mouse events need a window that is laid out and on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&H.Form2()));
  const QPoint Row2 = List.visualItemRect(List.item(2)).center();
  QTest::mouseClick(List.viewport(), Qt::LeftButton, {}, Row2);
  EXPECT_EQ(Clicks.count(), 1);
  EXPECT_EQ(List.ItemIndex(), 2);
  // A second click on the row already selected must count too, so Click cannot be tied to a change
  // of the selection alone.
  QTest::mouseClick(List.viewport(), Qt::LeftButton, {}, Row2);
  EXPECT_EQ(Clicks.count(), 2);
  // Moving by key from row 2 to row 1 counts as a click as well.
  QTest::keyClick(&List, Qt::Key_Up);
  EXPECT_EQ(Clicks.count(), 3);
  EXPECT_EQ(List.ItemIndex(), 1);
}

TEST(PlayListWindow, FirstActivationOpensACommandLineEventFileInAnyLetterCase) {
  struct TCase {
    const char* Name;
    const char* Argument;
    bool Opens;
  };
  const TCase Cases[] = {
      {"lower", "a.vur", true}, {"upper", "A.VUR", true}, {"other", "a.txt", false},
      {"none", "", false},      {"a name that is not valid text", "latin\351.vur", true},
  };
  for (const TCase& Case : Cases) {
    TViewerHarness H;
    // The a.txt case holds a genuine recording, so it is the name and not the content that keeps
    // it from opening.
    const std::string Path = Case.Argument[0] ? H.Recording(Case.Argument, 77) : std::string();
    H.Form2().SetCommandLineFile(Path);
    H.Form2().FormActivate();
    // The timers must start even when there is no file to open.
    EXPECT_TRUE(H.Form1.Timer1.isActive()) << Case.Name;
    EXPECT_TRUE(H.Form2().Timer1.isActive()) << Case.Name;
    EXPECT_FALSE(H.Form2().FirstActivation()) << Case.Name;
    EXPECT_EQ(H.Form1.Playing(), Case.Opens) << Case.Name;
    // 256 is the width of the blank canvas, which stays when nothing was opened.
    EXPECT_EQ(H.CanvasWidth(), Case.Opens ? 77 : 256) << Case.Name;
    if (!Case.Opens) continue;
    EXPECT_EQ(H.Form1.PlayList().FileCount(), 1) << Case.Name;
    EXPECT_EQ(H.Form1.PlayList().FileList(0), Path) << Case.Name;
    // decodeName turns the raw bytes into text the way Qt does for file names, so the byte 351
    // (octal), which is not valid UTF-8, is shown the same way on both sides.
    EXPECT_EQ(H.Form2().ListBox1.item(0)->text(), QFile::decodeName(Case.Argument)) << Case.Name;
    EXPECT_EQ(H.Form2().ListBox1.ItemIndex(), 0) << Case.Name;
    // A later activation only starts the timers again.
    H.Idle();
    H.Form2().FormActivate();
    // Opening takes the set-up step and the idle turn one more, which makes 2; opening the file
    // again would put the count back to 1.
    EXPECT_EQ(H.Steps(), 2) << Case.Name;
  }
}

TEST(PlayListWindow, FolderButtonPlaysTheFolderNewestFirst) {
  TViewerHarness H;
  // FolderToChoose is still empty, which stands for a cancelled dialog: the prompt was shown but
  // nothing plays.
  H.Form2().Button1Click();
  EXPECT_EQ(Text(H.FolderPrompt), "VURファイルの存在するフォルダを選択してください");
  EXPECT_FALSE(H.Form1.Playing());

  QTemporaryDir Folder;
  const std::string Dir = Folder.path().toStdString() + "/";
  TEventWriter W;
  using namespace std::chrono;
  // Explicit times make the order independent of how fast the files are written: new.vur gets
  // Base, mid.vur Base - 10 s and old.vur Base - 20 s.
  const auto Base = file_clock::now() - hours(1);
  struct TFile {
    const char* Name;
    int Width;
    int Age;
  };
  // Written as old, new, mid and by name mid, new, old; the expected new, mid, old matches
  // neither, so the dates alone can produce it.
  for (const TFile& F : {TFile{"old.vur", 10, 20}, TFile{"new.vur", 20, 0}, TFile{"mid.vur", 30, 10}}) {
    // A fresh writer for each file, so that no events of the previous recording are carried along.
    W = TEventWriter();
    W.CanvasSetUp(static_cast<std::uint16_t>(F.Width), 9).End();
    ASSERT_TRUE(W.SaveToFile(Dir + F.Name));
    std::filesystem::last_write_time(Dir + F.Name, Base - seconds(F.Age));
  }
  H.FolderToChoose = Folder.path();
  H.Form2().Button1Click();
  ASSERT_EQ(H.Form1.PlayList().FileCount(), 3);
  EXPECT_EQ(H.CanvasWidth(), 20);
  EXPECT_EQ(Text(H.Form2().ListBox1.item(0)->text()), "new.vur");
  EXPECT_EQ(Text(H.Form2().ListBox1.item(1)->text()), "mid.vur");
  EXPECT_EQ(Text(H.Form2().ListBox1.item(2)->text()), "old.vur");
  EXPECT_EQ(H.Form2().ListBox1.ItemIndex(), 0);
  EXPECT_EQ(H.Form1.PlayList().CurrentIndex(), 0);
  EXPECT_TRUE(H.Form1.Playing());
}

TEST(PlayListWindow, FolderWithoutEventFilesKeepsTheReplayAndTheList) {
  TViewerHarness H;
  H.Form1.WMDropFiles({H.Recording("keep.vur", 11)});
  QTemporaryDir Empty;
  H.FolderToChoose = Empty.path();
  // Unlike a drop without event files, which empties the list box, a folder without them leaves
  // the list box as it was.
  H.Form2().Button1Click();
  EXPECT_EQ(H.CanvasWidth(), 11);
  EXPECT_EQ(H.Steps(), 1);
  EXPECT_TRUE(H.Form1.Playing());
  ASSERT_EQ(H.Form2().ListBox1.count(), 1);
  EXPECT_EQ(Text(H.Form2().ListBox1.item(0)->text()), "keep.vur");
}

TEST(PlayListWindow, PickingARowAbandonsTheReplayForThatFile) {
  TViewerHarness H;
  // Sorting by name puts a.vur first whatever the modification times are.
  H.Form2().RadioGroup1.SetItemIndex(1);
  H.Form1.WMDropFiles({H.Recording("a.vur", 21), H.Recording("b.vur", 22)});
  ASSERT_EQ(H.CanvasWidth(), 21);
  ASSERT_TRUE(H.Form1.Playing());
  H.Form2().ListBox1.SetItemIndex(1);
  // SetItemIndex raised no click, so the handler is called as a user's click would call it.
  H.Form2().ListBox1Click();
  EXPECT_EQ(H.CanvasWidth(), 22);
  EXPECT_EQ(H.Form1.PlayList().CurrentIndex(), 1);
  EXPECT_TRUE(H.Form1.Playing());
}

TEST(PlayListWindow, ChangingTheOrderResortsAndKeepsTheReplayingFileSelected) {
  TViewerHarness H;
  const std::string A = H.Recording("a.vur", 31);
  const std::string B = H.Recording("b.vur", 32);
  using namespace std::chrono;
  std::filesystem::last_write_time(A, file_clock::now() - minutes(5));
  std::filesystem::last_write_time(B, file_clock::now() - minutes(9));
  // b is passed first but is four minutes older, so a must start.
  H.Form1.WMDropFiles({B, A});  // newest first: a, b
  ASSERT_EQ(H.CanvasWidth(), 31);
  H.Form2().RadioGroup1.SetItemIndex(1);
  H.Form2().RadioGroup1Click();  // by name: a, b
  H.Form2().ListBox1.SetItemIndex(1);
  H.Form2().ListBox1Click();  // now b replays
  // Takes b to step 2, so that a restart caused by sorting again would show as step 1 below.
  H.Idle();
  H.Form2().RadioGroup1.SetItemIndex(0);
  H.Form2().RadioGroup1Click();  // newest first: a, b
  // Both orders are a, b, so the replaying file has to stay at row 1 in the play list and in the
  // list box.
  EXPECT_EQ(H.Form1.PlayList().CurrentIndex(), 1);
  EXPECT_EQ(H.Form2().ListBox1.ItemIndex(), 1);
  EXPECT_EQ(Text(H.Form2().ListBox1.item(1)->text()), "b.vur");
  EXPECT_EQ(H.CanvasWidth(), 32);
  EXPECT_EQ(H.Steps(), 2);
  EXPECT_TRUE(H.Form1.Playing());
}

TEST(PlayListWindow, BannerOpensTheAboutPage) {
  TViewerHarness H;
  H.Form2().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&H.Form2()));
  QTest::mouseClick(&H.Form2().Image1, Qt::LeftButton);
  // The harness records the address instead of opening a browser.
  ASSERT_EQ(H.OpenedUrls.size(), 1u);
  EXPECT_TRUE(H.OpenedUrls[0].isLocalFile());
  EXPECT_EQ(Text(H.OpenedUrls[0].fileName()), "about.html");
}

// Rows stay 12 pixels apart, and what a name has below its baseline is drawn inside its
// row: a name that ends in an underscore looks different from the name without it.
TEST(PlayListWindow, FileNamesKeepTheirUnderscores) {
  TViewerHarness H;
  TListBox& List = H.Form2().ListBox1;
  List.AddItem(QStringLiteral("10_grow"));
  List.AddItem(QStringLiteral("10_grow_"));
  H.Form2().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&H.Form2()));
  const QRect Plain = List.visualItemRect(List.item(0));
  const QRect Underscored = List.visualItemRect(List.item(1));
  EXPECT_EQ(Plain.height(), 12);
  EXPECT_EQ(Underscored.top() - Plain.top(), 12);
  // visualItemRect answers in viewport coordinates, so the row rectangles can cut their rows
  // straight out of the viewport's picture.
  const QImage Shown = List.viewport()->grab().toImage();
  EXPECT_NE(Shown.copy(Plain), Shown.copy(Underscored));
}

TEST(PlayListWindow, WindowsFollowEachOtherOnlyWithFollowOn) {
  TViewerHarness H;
  H.Form1.show();
  H.Form2().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&H.Form2()));
  H.Form2().activateWindow();
  // Activation is up to the window system and arrives later, and which window is active decides
  // which one leads.
  ASSERT_TRUE(QTest::qWaitFor([&] { return H.Form2().isActiveWindow(); }));
  H.Form2().move(200, 120);
  // Called directly, so the test need not wait for the 300 ms interval.
  H.Form2().Timer1Timer();
  const QRect Own = H.Form2().frameGeometry();
  EXPECT_EQ(H.Form1.frameGeometry().topLeft(), QPoint(Own.x() + Own.width(), Own.y()));
  // The main window's timer moves nothing while the play-list window is the active one.
  H.Form1.move(500, 400);
  H.Form1.Timer1Timer();
  EXPECT_EQ(H.Form2().frameGeometry().topLeft(), Own.topLeft());

  H.Form2().CheckBox2.setChecked(false);
  H.Form2().move(260, 150);
  H.Form2().Timer1Timer();
  // With following off, the main window stays where it was put although the play-list window is
  // active and has moved.
  EXPECT_EQ(H.Form1.frameGeometry().topLeft(), QPoint(500, 400));

  H.Form2().CheckBox2.setChecked(true);
  H.Form1.activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return H.Form1.isActiveWindow(); }));
  H.Form1.Timer1Timer();
  // Now the main window leads and the other docks to its left: a frame 129 wide would go to x =
  // 500 - 129 = 371.
  EXPECT_EQ(H.Form2().frameGeometry().topLeft(),
            QPoint(500 - H.Form2().frameGeometry().width(), 400));
}

TEST(PlayListWindow, ClosingItClosesTheMainWindow) {
  TViewerHarness H;
  H.Form1.show();
  H.Form2().show();
  H.Form2().close();
  // The main window must go too, or the program would be left running without its play list.
  EXPECT_FALSE(H.Form1.isVisible());
  EXPECT_FALSE(H.Form2().isVisible());
}
