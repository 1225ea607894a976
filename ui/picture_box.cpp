/*
 * A widget that paints one image at its top-left corner over the window colour and calls a handler
 * when the left button is pressed.
 */
#include "ui/picture_box.h"

#include <QMouseEvent>
#include <QPainter>

namespace ravelko {

PictureBox::PictureBox(QImage picture, QWidget* parent)
    : QWidget(parent), picture_(std::move(picture)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  painter.drawImage(0, 0, picture_);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && pressed_) pressed_();
}

}  // namespace ravelko
