// A push button whose caption is centred and wraps onto further lines when
// it is wider than the button. Never a default button, so Enter does nothing.
// A click with the mouse is reported before the button is drawn raised:
// QAbstractButton repaints synchronously, and on X waits for the server,
// before it emits clicked, and a sound effect must not wait for a paint.
#pragma once

#include <QPushButton>

namespace ravelko {

class WrappingButton : public QPushButton {
 public:
  WrappingButton(const QString& caption, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace ravelko
