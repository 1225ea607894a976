// A container with pages whose tabs run in one row along its top edge.
// Controls of a page are placed in the tab control's own coordinates; only
// the current page's controls are shown. Each tab shows the page's hint as
// a tooltip once the pointer has rested on it for a set time.
#pragma once

#include <QTabBar>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace ravelko {

struct TabStrip {
  int top;
  int height;
  QFont font;
  int tooltipDelayMs;
};

class TabControl : public QWidget {
 public:
  TabControl(const QStringList& titles, const QString& hint, const TabStrip& strip,
             QWidget* parent);

  // The page's container, 1-based; controls of that page are its children.
  QWidget* page(int number) const { return pages_.at(static_cast<size_t>(number - 1)); }
  int pageCount() const { return static_cast<int>(pages_.size()); }
  int currentPage() const { return tabs_->currentIndex() + 1; }
  void setCurrentPage(int number) { tabs_->setCurrentIndex(number - 1); }
  QTabBar* tabBar() const { return tabs_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showPage(int index);

  QTabBar* tabs_;
  std::vector<QWidget*> pages_;
  QString hint_;
  QTimer hintTimer_;
  int stripBottom_;
};

}  // namespace ravelko
