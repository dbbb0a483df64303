#include "Viewer.h"

#include <QCursor>

#include "ViewerMenu.h"

namespace {

constexpr int WaitingPoll = 10;

}  // namespace

// One turn of the playback loop. The idle timer runs only while there is something to do:
// back to back while replaying or dragging, at the drawing wait's pace with the wait on, and
// slowly while the pause before the next file runs out.
void TForm1::ApplicationIdle() {
  if (FAdvancePending) {
    const auto Delay = static_cast<std::uint32_t>(Form2().SpinEdit1.value()) * 1000u;
    if (FServices.Milliseconds() - FEndTime < Delay) {
      UpdateIdleTimer();
      return;
    }
    AdvanceToNextFile();
  }
  if (FDragging) DragStep();
  if (FPlaying) ReplayStep();
  UpdateIdleTimer();
}

void TForm1::AdvanceToNextFile() {
  FAdvancePending = false;
  FPlayList.Advance();
  Form2().ListBox1.SetItemIndex(FPlayList.CurrentIndex());
  OpenFile(FPlayList.FileList(FPlayList.CurrentIndex()));
}

void TForm1::DragStep() {
  const QPoint Cursor = QCursor::pos();
  const int DX = Cursor.x() - FDragX;
  const int DY = Cursor.y() - FDragY;
  if (DX == 0 && DY == 0) return;
  FDragX = Cursor.x();
  FDragY = Cursor.y();
  // Scrolling the other way moves the canvas with the cursor; the bars clamp to their ranges.
  const QSignalBlocker QuietH(&ScrollBar1);
  const QSignalBlocker QuietV(&ScrollBar2);
  ScrollBar1.setValue(ScrollBar1.value() - DX);
  ScrollBar2.setValue(ScrollBar2.value() - DY);
  RefreshView();
}

void TForm1::ReplayStep() {
  if (Form2().CheckBox1.isChecked()) {
    const std::uint32_t Now = FServices.Milliseconds();
    if (Now - FLastStepTime < DrawingWaitMs) return;
    FLastStepTime = Now;
  }
  FPlaying = FReplay.StepOnce(&FViewWindow);
  ShowProgress(QStringLiteral("ファイル再生中 :") +
               QString::number(static_cast<int>(FReplay.Progress())) + QStringLiteral("[%] : "));
  if (FReplay.LastNeedsRefresh()) RefreshAfterStep(TFit::Yes);
  if (FPlaying) return;
  ShowProgress(QStringLiteral("ファイル再生終了 : "));
  FAdvancePending = true;
  FEndTime = FServices.Milliseconds();
  // A replay stopped by the memory budget then waits for the next file like a finished one.
  // Its box comes last: a file handed over while it is open starts from a settled state.
  if (FReplay.State() == TReplayState::OverBudget)
    FServices.ShowError(this, QString::fromStdString(FReplay.Error()));
}

void TForm1::ShowProgress(const QString& State) {
  setWindowTitle(QString::fromStdString(Paper().GetTitle()) + QStringLiteral(" : <") + State +
                 QString::number(FServices.Milliseconds() - FStartTime) + QStringLiteral("[ms]>"));
}

void TForm1::UpdateIdleTimer() {
  int Interval = -1;
  Qt::TimerType Kind = Qt::CoarseTimer;
  if (FAdvancePending) {
    // The drag is not followed while waiting, so there is nothing to hurry for.
    Interval = WaitingPoll;
  } else if (FDragging || (FPlaying && !Form2().CheckBox1.isChecked())) {
    Interval = 0;
  } else if (FPlaying) {
    const std::uint32_t Since = FServices.Milliseconds() - FLastStepTime;
    Interval = Since < DrawingWaitMs ? static_cast<int>(DrawingWaitMs - Since) : 0;
    Kind = Qt::PreciseTimer;
  }
  if (Interval < 0) {
    FIdleTimer.stop();
    return;
  }
  if (FIdleTimer.isActive() && FIdleTimer.interval() == Interval && FIdleTimer.timerType() == Kind)
    return;
  FIdleTimer.setTimerType(Kind);
  FIdleTimer.start(Interval);
}
