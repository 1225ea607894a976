// A label with no background: only its caption, in its own colour and font,
// left-aligned on one vertically centred line, so what lies beneath shows
// through between the letters. Reports left-button presses and releases.
#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

namespace ravelko {

class TransparentLabel : public QWidget {
 public:
  TransparentLabel(const QString& caption, const QColor& colour, QWidget* parent);
  QString text() const { return caption_; }
  QColor colour() const { return colour_; }

  void onLeftPressed(std::function<void()> handler) { pressed_ = std::move(handler); }
  void onLeftReleased(std::function<void()> handler) { released_ = std::move(handler); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString caption_;
  QColor colour_;
  std::function<void()> pressed_;
  std::function<void()> released_;
};

}  // namespace ravelko
