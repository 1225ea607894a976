#include "ui/wrapping_button.h"

#include <QMouseEvent>
#include <QPointer>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace ravelko {

WrappingButton::WrappingButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {
  setAutoDefault(false);
  setDefault(false);
}

void WrappingButton::paintEvent(QPaintEvent*) {
  // The style draws the bevel for the current state (and the skin's look);
  // the caption is drawn here because QPushButton never wraps.
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  painter.drawControl(QStyle::CE_PushButton, option);

  QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
  if (isDown()) {
    area.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                   style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
  }
  const bool lookDisabled = !isEnabled() || dimmed_;
  painter.setPen(palette().color(lookDisabled ? QPalette::Disabled : QPalette::Active,
                                 QPalette::ButtonText));
  if (note_.isEmpty()) {
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text());
    return;
  }
  // The note takes one line of a smaller type at the bottom; the caption
  // stays centred in what is left above it.
  QFont small = font();
  small.setPixelSize(std::max(8, QFontInfo(font()).pixelSize() * 3 / 4));
  const int noteHeight = QFontMetrics(small).height();
  painter.drawText(area.adjusted(0, 0, 0, -noteHeight), Qt::AlignCenter | Qt::TextWordWrap, text());
  painter.setFont(small);
  painter.drawText(area, Qt::AlignHCenter | Qt::AlignBottom, note_);
}

void WrappingButton::setNote(const QString& note) {
  if (note == note_) return;
  note_ = note;
  update();
}

void WrappingButton::setDimmed(bool dimmed) {
  if (dimmed == dimmed_) return;
  dimmed_ = dimmed;
  update();
}

void WrappingButton::mouseReleaseEvent(QMouseEvent* event) {
  // The same click QAbstractButton would make (left button, released over
  // the pressed button), with the raised look scheduled rather than painted
  // first. Checkable and repeating buttons keep Qt's own handling.
  const bool click = event->button() == Qt::LeftButton && isDown() && !isCheckable() &&
                     !autoRepeat() && hitButton(event->position().toPoint());
  if (!click) {
    QPushButton::mouseReleaseEvent(event);
    return;
  }
  setDown(false);  // an update, not a repaint
  const QPointer<WrappingButton> guard(this);
  emit released();
  if (guard) emit clicked(false);
  if (!guard) return;
  // No longer down: Qt only ends the press, and would pass the event on.
  QPushButton::mouseReleaseEvent(event);
  event->accept();
}

}  // namespace ravelko
