// The program's one window: holds its controls by name, hands each control
// event to the handler bound to it, closes on Esc and can be pinned above
// other windows. Built by buildMainWindow(); GUI thread only.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <utility>

#include "platform/text.h"
#include "ui/window_description.h"

namespace ravelko {

class MainWindow : public QWidget {
 public:
  using Handler = std::function<void()>;

  MainWindow(int outerWidth, int outerHeight);

  // The control of that name, or nullptr.
  QWidget* control(const Text& name) const;
  template <class Widget>
  Widget* controlAs(const Text& name) const {
    return dynamic_cast<Widget*>(control(name));
  }

  // Binds the handler of one control event. Returns false, binding nothing,
  // when the description gives that control no such event.
  bool bind(const Text& name, ControlEvent event, Handler handler);
  // Runs the handler bound to the event, if any.
  void dispatch(const Text& name, ControlEvent event);

  // Pins the window above all others (true) or returns it to the normal
  // band (false), in place: it is neither moved, resized nor activated.
  void setAlwaysOnTop(bool on);
  bool isAlwaysOnTop() const { return alwaysOnTop_; }

  // Shows the window for the first time, its outer frame centred on the
  // primary screen; a frame that would not fit in the screen's available
  // area is kept inside it, title bar first, so it can always be moved.
  void showCentred();
  // Where showCentred() puts the outer frame's top-left corner.
  static QPoint startPosition(const QRect& screen, const QRect& available, const QSize& outer);

  // Used by the builder.
  void addControl(const Text& name, QWidget* widget, unsigned events);

 protected:
  bool event(QEvent* event) override;

 private:
  bool fitOuterFrame();

  int outerWidth_;
  int outerHeight_;
  bool alwaysOnTop_ = false;
  QTimer frameWatch_;
  int frameChecks_ = 0;
  std::map<Text, std::pair<QWidget*, unsigned>> controls_;
  std::map<std::pair<Text, unsigned>, Handler> handlers_;
};

}  // namespace ravelko
