#include "ui/main_window.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QWindow>
#include <algorithm>

#include "ui/stay_on_top.h"

namespace ravelko {
namespace {
constexpr int kFrameCheckIntervalMs = 10;
constexpr int kFrameChecks = 200;
}  // namespace

MainWindow::MainWindow(int outerWidth, int outerHeight)
    : QWidget(nullptr,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                  Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                  Qt::WindowCloseButtonHint),
      outerWidth_(outerWidth),
      outerHeight_(outerHeight) {
  setObjectName(QStringLiteral("MainWindow"));
  setFixedSize(outerWidth, outerHeight);  // until the frame is known
  // A bare Esc closes the window from anywhere in it; Shift, Ctrl or Alt
  // with Esc do not, since a shortcut matches its modifiers exactly.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, &QWidget::close);

  frameWatch_.setInterval(kFrameCheckIntervalMs);
  connect(&frameWatch_, &QTimer::timeout, this, [this] {
    if (fitOuterFrame() || ++frameChecks_ >= kFrameChecks) frameWatch_.stop();
  });
}

QWidget* MainWindow::control(const Text& name) const {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second.first;
}

void MainWindow::addControl(const Text& name, QWidget* widget, unsigned events) {
  controls_[name] = {widget, events};
}

bool MainWindow::bind(const Text& name, ControlEvent event, Handler handler) {
  auto it = controls_.find(name);
  if (it == controls_.end() || (it->second.second & event) == 0) return false;
  handlers_[{name, event}] = std::move(handler);
  return true;
}

void MainWindow::dispatch(const Text& name, ControlEvent event) {
  auto it = handlers_.find({name, event});
  if (it != handlers_.end() && it->second) it->second();
}

void MainWindow::setAlwaysOnTop(bool on) {
  alwaysOnTop_ = on;
  setStaysOnTop(this, on);
}

namespace {

// Where a window of that extent starts along one axis of the screen: centred
// on the whole screen while that keeps it within the available area (clear
// of panels), else pushed into that area, its start (the title bar's side)
// first when the window is larger than the area.
int placeAlong(int screenStart, int screenExtent, int availableStart, int availableExtent,
               int extent) {
  int centred = screenStart + (screenExtent - extent) / 2;
  int last = availableStart + availableExtent - extent;
  return std::max(availableStart, std::min(centred, last));
}

}  // namespace

QPoint MainWindow::startPosition(const QRect& screen, const QRect& available,
                                 const QSize& outer) {
  return {placeAlong(screen.x(), screen.width(), available.x(), available.width(), outer.width()),
          placeAlong(screen.y(), screen.height(), available.y(), available.height(),
                     outer.height())};
}

void MainWindow::showCentred() {
  QScreen* screen = QGuiApplication::primaryScreen();
  // A top-level's position is its frame's, so this places the outer frame
  // before the window manager has even framed it. Under a scale factor the
  // frame and the screen are both in scaled units.
  move(startPosition(screen->geometry(), screen->availableGeometry(),
                     QSize(outerWidth_, outerHeight_)));
  show();
}

bool MainWindow::event(QEvent* event) {
  bool handled = QWidget::event(event);
  if (event->type() == QEvent::Show && !frameWatch_.isActive() && frameChecks_ == 0) {
    frameWatch_.start();
  }
  return handled;
}

// The description gives the outer frame's size; the client area is what is
// left inside the window manager's frame, known only once it is framed.
bool MainWindow::fitOuterFrame() {
  QWindow* window = windowHandle();
  if (window == nullptr) return false;
  QMargins frame = window->frameMargins();
  if (frame.isNull()) return false;
  QPoint topLeft = pos();
  setFixedSize(outerWidth_ - frame.left() - frame.right(),
               outerHeight_ - frame.top() - frame.bottom());
  move(topLeft);
  return true;
}

}  // namespace ravelko
