#include "ui/look.h"

#include <QApplication>
#include <QStringList>

#include "ui/window_description.h"

namespace ravelko {

QColor colourFrom(std::uint32_t bbggrr, const QColor& fallback) {
  if (bbggrr == kDefaultColour) return fallback;
  return QColor(bbggrr & 0xFF, (bbggrr >> 8) & 0xFF, (bbggrr >> 16) & 0xFF);
}

QFont fontFrom(int pixelHeight) {
  if (pixelHeight <= 0) return QApplication::font();
  QFont font;
  // "宋体" first; on machines without it fontconfig and these faces keep
  // the Chinese captions readable instead of boxes.
  font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                    QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
  font.setPixelSize(pixelHeight);
  font.setWeight(QFont::Normal);
  return font;
}

}  // namespace ravelko
