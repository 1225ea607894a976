// Shows one picture at its top-left corner, with no border. Reports
// left-button presses.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

namespace ravelko {

class PictureBox : public QWidget {
 public:
  PictureBox(QImage picture, QWidget* parent);
  const QImage& picture() const { return picture_; }
  void onLeftPressed(std::function<void()> handler) { pressed_ = std::move(handler); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QImage picture_;
  std::function<void()> pressed_;
};

}  // namespace ravelko
