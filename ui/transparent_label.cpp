#include "ui/transparent_label.h"

#include <QMouseEvent>
#include <QPainter>

namespace ravelko {

TransparentLabel::TransparentLabel(const QString& caption, const QColor& colour, QWidget* parent)
    : QWidget(parent), caption_(caption), colour_(colour) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);
}

void TransparentLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(colour_);
  painter.setFont(font());
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                   caption_);
}

void TransparentLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && pressed_) pressed_();
}

void TransparentLabel::mouseReleaseEvent(QMouseEvent* event) {
  // Only a release over the label counts, as with a button-up message sent
  // to the window under the pointer.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
      released_) {
    released_();
  }
}

}  // namespace ravelko
