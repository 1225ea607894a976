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

  // A short second line under the caption in a smaller type (a cell's
  // hotkey, so the host learns them); empty for none.
  void setNote(const QString& note);
  const QString& note() const { return note_; }
  // A caption drawn dimmed while the button still works: the host's own sound
  // of a cell went missing and the cell plays its shipped clip instead.
  void setDimmed(bool dimmed);
  bool dimmed() const { return dimmed_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString note_;
  bool dimmed_ = false;
};

}  // namespace ravelko
