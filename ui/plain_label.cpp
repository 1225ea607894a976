/*
 * A widget that fills itself with the palette's button colour and draws its caption in black,
 * word-wrapped from the top left.
 */
#include "ui/plain_label.h"

#include <QPainter>

namespace ravelko {

PlainLabel::PlainLabel(const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(caption) {}

void PlainLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
  painter.setPen(Qt::black);
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, caption_);
}

}  // namespace ravelko
