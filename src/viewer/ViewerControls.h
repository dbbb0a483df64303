#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QStringList>
#include <QStyledItemDelegate>

#include <memory>
#include <vector>



// A list box whose Click reports only what the user picks (a press on a row, a keyboard
// move); rows set or cleared by the program stay silent, so refilling the list after a sort
// never restarts a replay.
class TListBox : public QListWidget {
  Q_OBJECT
public:
  explicit TListBox(QWidget* Parent);

  int ItemIndex() const { return currentRow(); }
  void SetItemIndex(int Index);
  void Clear();
  void AddItem(const QString& Text);

signals:
  void Click();

protected:
  void mousePressEvent(QMouseEvent* Event) override;

private:
  std::unique_ptr<QStyledItemDelegate> FRows;
};

// A captioned group of exclusive radio buttons addressed by index.
class TRadioGroup : public QGroupBox {
  Q_OBJECT
public:
  TRadioGroup(const QString& Caption, const QStringList& Items, QWidget* Parent);

  int ItemIndex() const;
  void SetItemIndex(int Index);

signals:
  // The user chose an item.
  void Click();

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  QButtonGroup FButtons;
  std::vector<std::unique_ptr<QRadioButton>> FItems;  // leave the group before it goes
};

// A picture that reports clicks.
class TImage : public QLabel {
  Q_OBJECT
public:
  explicit TImage(QWidget* Parent);

signals:
  void Click();

protected:
  void mouseReleaseEvent(QMouseEvent* Event) override;
};
