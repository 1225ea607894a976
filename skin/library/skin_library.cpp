// SkinH_EL.dll: gives the application a skin's look through Qt's own
// machinery (an application style sheet and palette).
//
// The host unloads this library while its QApplication still lives, so
// nothing of the library may stay referenced by Qt after the call: no style,
// event filter or other QObject of ours, no static Qt object, and no string
// whose characters lie in our read-only data (QStringLiteral would hand Qt a
// pointer into this library). Every QString given to Qt is built at run
// time, so Qt owns a heap copy.
#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <string>

#include "skin/library/she_reader.h"
#include "skin/library/skin_library_abi.h"
#include "skin/library/skin_look.h"

namespace {

using ravelko::she::Colour;
using ravelko::she::Property;
using ravelko::she::Skin;

QColor qColour(Colour colour) { return QColor::fromRgba(static_cast<QRgb>(colour.argb)); }

QPalette paletteFor(const Skin& s) {
  using ravelko::she::representativeColour;
  QPalette palette = QApplication::palette();
  const QColor window = qColour(representativeColour(s.fill(Property::WindowFill)));
  const QColor button = qColour(representativeColour(s.fill(Property::ButtonFill)));
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Window, window);
    palette.setColor(group, QPalette::WindowText, qColour(s.colour(Property::WindowText)));
    palette.setColor(group, QPalette::Base, qColour(s.colour(Property::Base)));
    palette.setColor(group, QPalette::AlternateBase, window);
    palette.setColor(group, QPalette::Text, qColour(s.colour(Property::InputText)));
    palette.setColor(group, QPalette::Button, button);
    palette.setColor(group, QPalette::ButtonText, qColour(s.colour(Property::ButtonText)));
    palette.setColor(group, QPalette::Highlight, qColour(s.colour(Property::Highlight)));
    palette.setColor(group, QPalette::HighlightedText, qColour(s.colour(Property::HighlightText)));
    palette.setColor(group, QPalette::ToolTipBase,
                     qColour(representativeColour(s.fill(Property::TooltipFill))));
    palette.setColor(group, QPalette::ToolTipText, qColour(s.colour(Property::TooltipText)));
  }
  return palette;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int SkinH_AttachRes(
    const unsigned char* data, int size, const char* /*text*/, int /*reserved1*/, int /*reserved2*/,
    int /*reserved3*/) {
  if (size < 0 || (data == nullptr && size != 0)) return SKINH_E_ARGUMENT;
  if (data == nullptr) return SKINH_OK;  // no skin: the default look stays
  Skin skin;
  int result = ravelko::she::readSkin(data, static_cast<std::size_t>(size), skin);
  if (result != SKINH_OK) return result;
  // Checked after the data so that a bad skin reports what is wrong with it.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    return SKINH_E_NO_APPLICATION;
  }

  QApplication::setPalette(paletteFor(skin));
  const std::string css = ravelko::she::styleSheetFor(skin);
  qApp->setStyleSheet(QString::fromUtf8(css.data(), static_cast<qsizetype>(css.size())));
  // A QWidget subclass paints a style sheet background only when asked to;
  // the window's own class may not, so ask for it here once.
  const QString mainWindowName = QString::fromLatin1("MainWindow");
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == mainWindowName) {
      widget->setAttribute(Qt::WA_StyledBackground, true);
      widget->update();
    }
  }
  return SKINH_OK;
}
