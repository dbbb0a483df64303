#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include "PlayList.h"
#include "document/Replay.h"
#include "ViewWindow.h"
#include "ViewerServices.h"

class TForm2;

// The main window: shows the canvas with two scroll bars, replays the current recording
// from Qt's event loop, writes the progress into its caption and keeps the play list. It
// creates the play-list window last, so that window can dock to it.
class TForm1 : public QWidget {
  Q_OBJECT
public:
  explicit TForm1(TViewerServices Services);
  ~TForm1() override;

  TForm2& Form2() { return *FForm2; }
  TPlayList& PlayList() { return FPlayList; }
  // The start-up document until a file is opened, then the replay's.
  TPaper& Paper() { return FStartPaper ? *FStartPaper : FReplay.Paper(); }
  const TPaper& Paper() const { return FStartPaper ? *FStartPaper : FReplay.Paper(); }
  const TReplay& Replay() const { return FReplay; }
  TViewWindow& ViewWindow() { return FViewWindow; }

  bool Playing() const { return FPlaying; }
  bool AdvancePending() const { return FAdvancePending; }
  bool Dragging() const { return FDragging; }
  // Runs only while there is something to do.
  const QTimer& IdleTimer() const { return FIdleTimer; }
  // What every user action that opens a file does first.
  void StopPlayback();

  void OpenFile(const std::string& FileName);
  [[nodiscard]] bool FindFiles(const std::string& Folder);
  void SortByName();
  void SortByDate();
  // The order chosen in the play-list window: newest first, or by name.
  void SortByChosenOrder();
  // A play list of just this file, shown in the list box and selected.
  void ShowSingleFile(const std::string& Path);
  // A forwarded path, like one from the open dialog when it names an event file. Returns
  // the answer the sender waits for.
  int WMCopyData(const std::string& Path);
  void WMDropFiles(const std::vector<std::string>& Paths);
  void FormDblClick();
  // Raises the window and restores it when minimised.
  void BringToFront();

  // One turn of the playback loop; the idle timer calls it.
  void ApplicationIdle();
  // Keeps the play-list window docked while this window is the active one.
  void Timer1Timer();

  void UpdateScrollBars();
  void RefreshView();
  void RedrawCanvas();
  // Whether a step or a zoom also fits the window to the zoomed canvas.
  enum class TFit : bool { No, Yes };
  void RefreshAfterStep(TFit Fit);
  void ZoomInAt(TFit Fit, int X, int Y);
  void ZoomOutAt(TFit Fit, int X, int Y);

  QScrollBar ScrollBar1{Qt::Horizontal, this};
  QScrollBar ScrollBar2{Qt::Vertical, this};
  QTimer Timer1;

protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void keyReleaseEvent(QKeyEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

private:
  enum class TZooming { In, Out };

  bool IsNormalState() const;
  void SetStartScrollPositions();
  void ShowPlayList();
  void Resort(void (TPlayList::*Sort)());
  void OpenSingleFile(const std::string& Path);
  void ReportBrokenFile(const std::string& FileName);
  void AdvanceToNextFile();
  void DragStep();
  void ReplayStep();
  // The caption: the document's title, State and the milliseconds since the file opened.
  void ShowProgress(const QString& State);
  void UpdateIdleTimer();
  void ZoomAt(TZooming Direction, TFit Fit, int X, int Y);
  void ZoomAboutViewCentre(TZooming Direction, TFit Fit);
  void FitWindow();
  void SetDragging(bool Value);

  TViewerServices FServices;
  TViewWindow FViewWindow;
  TReplay FReplay;
  std::unique_ptr<TPaper> FStartPaper;
  TPlayList FPlayList;
  QTimer FIdleTimer;
  bool FPlaying = false;
  bool FDragging = false;
  bool FSpaceDown = false;  // tracked here: X11 repeats a held key as release and press
  int FWheelDelta = 0;
  int FDragX = 0;
  int FDragY = 0;
  std::uint32_t FStartTime = 0;
  std::uint32_t FLastStepTime = 0;
  bool FAdvancePending = false;
  std::uint32_t FEndTime = 0;
  bool FEnding = false;  // a broken file was met: its box comes, then the program ends
  std::unique_ptr<TForm2> FForm2;
};
