#include "ViewerControls.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QPainter>

namespace {

constexpr int ListItemHeight = 12;
// Radio items inside the group, below its caption.
constexpr int RadioLeft = 8;
constexpr int RadioTop = 15;
constexpr int RadioPitch = 16;
constexpr int CaptionLeft = 6;

// The largest size of Font whose line, ascent and descent, fits into Height pixels. A face
// whose 12-pixel line is taller than 12 pixels would otherwise lose what lies below the
// baseline, underscores first.
QFont FittingFont(QFont Font, int Height) {
  if (Font.pixelSize() <= 0) Font.setPixelSize(Height);
  while (Font.pixelSize() > 1 && QFontMetrics(Font).height() > Height)
    Font.setPixelSize(Font.pixelSize() - 1);
  return Font;
}

// Rows of a fixed pitch whose text fits them.
class TFixedItemHeight : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    QSize Size = QStyledItemDelegate::sizeHint(Option, Index);
    Size.setHeight(ListItemHeight);
    return Size;
  }

protected:
  void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override {
    QStyledItemDelegate::initStyleOption(Option, Index);
    Option->font = FittingFont(Option->font, ListItemHeight);
    Option->fontMetrics = QFontMetrics(Option->font);
  }
};

}  // namespace

TListBox::TListBox(QWidget* Parent)
    : QListWidget(Parent), FRows(std::make_unique<TFixedItemHeight>()) {
  setItemDelegate(FRows.get());
  setUniformItemSizes(true);
  connect(this, &QListWidget::currentRowChanged, this, [this] { emit Click(); });
}

void TListBox::SetItemIndex(int Index) {
  const QSignalBlocker Quiet(this);
  setCurrentRow(Index < count() ? Index : -1);
}

void TListBox::Clear() {
  const QSignalBlocker Quiet(this);
  clear();
}

void TListBox::AddItem(const QString& Text) {
  const QSignalBlocker Quiet(this);
  addItem(Text);
}

void TListBox::mousePressEvent(QMouseEvent* Event) {
  // A press on the row already chosen picks it again; a new row reports through the
  // change of the current row.
  const int Before = currentRow();
  QListWidget::mousePressEvent(Event);
  if (currentRow() == Before && Before >= 0 && indexAt(Event->position().toPoint()).isValid())
    emit Click();
}

TRadioGroup::TRadioGroup(const QString& Caption, const QStringList& Items, QWidget* Parent)
    : QGroupBox(Caption, Parent) {
  for (int I = 0; I < Items.size(); ++I) {
    FItems.push_back(std::make_unique<QRadioButton>(Items[I], this));
    FItems.back()->move(RadioLeft, RadioTop + I * RadioPitch);
    FButtons.addButton(FItems.back().get(), I);
  }
  connect(&FButtons, &QButtonGroup::idClicked, this, [this] { emit Click(); });
}

// The caption interrupts the frame's top line, as on the system this window comes from; the
// style's own group box puts it above the frame, where two rows no longer fit in 49 pixels.
void TRadioGroup::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  const int CaptionHeight = fontMetrics().height();
  Painter.setPen(palette().color(QPalette::Mid));
  Painter.drawRect(rect().adjusted(0, CaptionHeight / 2, -1, -1));
  const QRect Caption(CaptionLeft, 0, fontMetrics().horizontalAdvance(title()) + 4, CaptionHeight);
  Painter.fillRect(Caption, palette().window());
  Painter.setPen(palette().color(QPalette::WindowText));
  Painter.drawText(Caption, Qt::AlignCenter, title());
}

int TRadioGroup::ItemIndex() const { return FButtons.checkedId(); }

void TRadioGroup::SetItemIndex(int Index) {
  if (QAbstractButton* Button = FButtons.button(Index)) Button->setChecked(true);
}

TImage::TImage(QWidget* Parent) : QLabel(Parent) {}

void TImage::mouseReleaseEvent(QMouseEvent* Event) {
  QLabel::mouseReleaseEvent(Event);
  if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
    emit Click();
}
