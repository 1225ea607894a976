// A label that paints its own background in the default colour and its
// caption in black at the top left, wrapping words onto new lines.
#pragma once

#include <QWidget>

namespace ravelko {

class PlainLabel : public QWidget {
 public:
  PlainLabel(const QString& caption, QWidget* parent);
  QString text() const { return caption_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
};

}  // namespace ravelko
