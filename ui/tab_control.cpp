#include "ui/tab_control.h"

#include <QCursor>
#include <QEvent>
#include <QResizeEvent>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QToolTip>

namespace ravelko {

TabControl::TabControl(const QStringList& titles, const QString& hint, const TabStrip& strip,
                       QWidget* parent)
    : QWidget(parent),
      tabs_(new QTabBar(this)),
      hint_(hint),
      stripBottom_(strip.top + strip.height) {
  tabs_->setFont(strip.font);
  tabs_->setExpanding(false);
  tabs_->setDrawBase(false);
  tabs_->setUsesScrollButtons(true);
  for (const QString& title : titles) tabs_->addTab(title);
  // The strip lies under the banner, so the user can neither see nor reach
  // it: it never holds the keyboard focus, and no key switches the page.
  tabs_->setFocusPolicy(Qt::NoFocus);
  for (QWidget* scrollButton : tabs_->findChildren<QWidget*>()) {
    scrollButton->setFocusPolicy(Qt::NoFocus);
  }
  tabs_->setGeometry(0, strip.top, width(), strip.height);
  // Qt's own tooltip wake-up time is a style setting; timing it here gives
  // every tab the same rest time whatever the style.
  tabs_->setMouseTracking(true);
  tabs_->installEventFilter(this);
  hintTimer_.setSingleShot(true);
  hintTimer_.setInterval(strip.tooltipDelayMs);
  connect(&hintTimer_, &QTimer::timeout, this, [this] {
    if (tabs_->underMouse()) QToolTip::showText(QCursor::pos(), hint_, tabs_);
  });

  for (int i = 0; i < titles.size(); ++i) {
    // Pages span the whole control: their controls use its coordinates.
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("page%1").arg(i + 1));
    page->setAttribute(Qt::WA_TranslucentBackground);
    pages_.push_back(page);
  }
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { showPage(index); });
  showPage(0);
}

void TabControl::showPage(int index) {
  for (size_t i = 0; i < pages_.size(); ++i) {
    pages_[i]->setVisible(static_cast<int>(i) == index);
  }
}

void TabControl::resizeEvent(QResizeEvent*) {
  tabs_->setGeometry(0, tabs_->y(), width(), tabs_->height());
  for (QWidget* page : pages_) page->setGeometry(rect());
}

bool TabControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tabs_) {
    switch (event->type()) {
      case QEvent::MouseMove:
        hintTimer_.start();
        break;
      case QEvent::Leave:
        hintTimer_.stop();
        QToolTip::hideText();
        break;
      case QEvent::ToolTip:
        return true;  // our own timer decides when the hint appears
      case QEvent::KeyPress:
      case QEvent::Shortcut:
      case QEvent::Wheel:
        return true;  // the page changes only when the program asks
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TabControl::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(this);
  frame.rect = QRect(0, stripBottom_, width(), height() - stripBottom_);
  frame.shape = QTabBar::RoundedNorth;
  frame.tabBarSize = tabs_->sizeHint();
  frame.tabBarRect = tabs_->geometry();
  painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
}

}  // namespace ravelko
