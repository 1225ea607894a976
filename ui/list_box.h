// The playlist's list: single column, single selection, unsorted, a sunken
// border and a vertical scroll bar; each item is one pixel taller than the
// font's standard line. Reports double-clicks anywhere in the list.
#pragma once

#include <QListWidget>
#include <functional>

namespace ravelko {

class ListBox : public QListWidget {
 public:
  ListBox(const QFont& font, int extraItemPixels, QWidget* parent);
  void onDoubleClicked(std::function<void()> handler) { doubleClicked_ = std::move(handler); }

  // The selected item's text, or an empty string when nothing is selected.
  QString selectedText() const;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  std::function<void()> doubleClicked_;
};

}  // namespace ravelko
