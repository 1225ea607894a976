/*
 * Implements ListBox on QListWidget. The constructor fixes its look and behaviour, a private
 * delegate sets every row's height, and left double-clicks go to the handler set with
 * onDoubleClicked.
 */
#include "ui/list_box.h"

#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace ravelko {
namespace {

class TallerItems : public QStyledItemDelegate {
 public:
  TallerItems(int extra, QObject* parent) : QStyledItemDelegate(parent), extra_(extra) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The height ignores the style's own value: it is the font's line height plus extra_, so a
    // 12-pixel line with 1 extra makes 13-pixel rows.
    size.setHeight(option.fontMetrics.height() + extra_);
    return size;
  }

 private:
  int extra_;
};

}  // namespace

ListBox::ListBox(const QFont& font, int extraItemPixels, QWidget* parent) : QListWidget(parent) {
  setFont(font);
  setItemDelegate(new TallerItems(extraItemPixels, this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSortingEnabled(false);
  // Every row gets the same height from the delegate, so the view may measure one row for all of
  // them.
  setUniformItemSizes(true);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

QString ListBox::selectedText() const {
  const QList<QListWidgetItem*> items = selectedItems();
  return items.isEmpty() ? QString() : items.first()->text();
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QListWidget::mouseDoubleClickEvent(event);
  // The base class handles the event first; with no handler set, nothing runs.
  if (event->button() == Qt::LeftButton && doubleClicked_) doubleClicked_();
}

}  // namespace ravelko
