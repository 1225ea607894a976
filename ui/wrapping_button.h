// A push button whose caption is centred and wraps onto further lines when
// it is wider than the button. Never a default button, so Enter does nothing.
#pragma once

#include <QPushButton>

namespace ravelko {

class WrappingButton : public QPushButton {
 public:
  WrappingButton(const QString& caption, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace ravelko
