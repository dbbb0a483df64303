#include "Viewer.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWheelEvent>

#include "ViewerMenu.h"

namespace {

constexpr int WheelNotch = 120;

// The hourglass for as long as a drop is being taken in, even when opening the file ends in
// a message box.
class TBusyCursor {
public:
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

bool IsZoomInKey(int Key) { return Key == Qt::Key_Plus || Key == Qt::Key_Equal; }

// Alt held with a zoom fits the window to the zoomed canvas.
TForm1::TFit FitAsked(const QInputEvent& Event) {
  return (Event.modifiers() & Qt::AltModifier) != 0 ? TForm1::TFit::Yes : TForm1::TFit::No;
}

// The file name's own bytes: decoded text would lose a name that is not valid UTF-8, which a
// file manager sends percent-encoded.
std::string LocalFileBytes(const QUrl& Url) {
  return QByteArray::fromPercentEncoding(Url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

}  // namespace

void TForm1::SetDragging(bool Value) {
  FDragging = Value;
  if (Value)
    setCursor(Qt::ClosedHandCursor);
  else
    unsetCursor();
  UpdateIdleTimer();
}

void TForm1::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Space) {
    FSpaceDown = true;
    setCursor(Qt::OpenHandCursor);
    return;
  }
  if (!(Event->modifiers() & Qt::ControlModifier)) return;
  const TFit Fit = FitAsked(*Event);
  if (IsZoomInKey(Event->key()))
    ZoomAboutViewCentre(TZooming::In, Fit);
  else if (Event->key() == Qt::Key_Minus)
    ZoomAboutViewCentre(TZooming::Out, Fit);
}

void TForm1::keyReleaseEvent(QKeyEvent* Event) {
  if (Event->isAutoRepeat()) return;
  if (Event->key() == Qt::Key_Space) FSpaceDown = false;
  SetDragging(false);
}

void TForm1::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton || !FSpaceDown) {
    SetDragging(false);
    return;
  }
  const QPoint Cursor = QCursor::pos();
  FDragX = Cursor.x();
  FDragY = Cursor.y();
  SetDragging(true);
}

void TForm1::mouseReleaseEvent(QMouseEvent*) { SetDragging(false); }

void TForm1::mouseDoubleClickEvent(QMouseEvent*) { FormDblClick(); }

void TForm1::wheelEvent(QWheelEvent* Event) {
  if (!(Event->modifiers() & Qt::ControlModifier)) return;
  // With Alt held some systems turn the wheel sideways.
  const QPoint Angle = Event->angleDelta();
  FWheelDelta += Angle.y() != 0 ? Angle.y() : Angle.x();
  const TFit Fit = FitAsked(*Event);
  for (; FWheelDelta >= WheelNotch; FWheelDelta -= WheelNotch)
    ZoomAboutViewCentre(TZooming::In, Fit);
  for (; FWheelDelta <= -WheelNotch; FWheelDelta += WheelNotch)
    ZoomAboutViewCentre(TZooming::Out, Fit);
  Event->accept();
}

void TForm1::dragEnterEvent(QDragEnterEvent* Event) {
  if (Event->mimeData()->hasUrls()) Event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* Event) {
  std::vector<std::string> Paths;
  for (const QUrl& Url : Event->mimeData()->urls())
    if (Url.isLocalFile()) Paths.push_back(LocalFileBytes(Url));
  Event->acceptProposedAction();
  WMDropFiles(Paths);
}

void TForm1::WMDropFiles(const std::vector<std::string>& Paths) {
  const TBusyCursor Busy;
  Form2().ListBox1.Clear();
  if (FPlayList.AddDroppedFiles(Paths) == 0) return;
  ShowPlayList();
  SortByChosenOrder();
  StopPlayback();
  Form2().ListBox1.SetItemIndex(0);
  FPlayList.SetCurrentIndex(0);
  OpenFile(FPlayList.FileList(0));
}
