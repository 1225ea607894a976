/*
 * Checks key combinations and turns them into what the two delivery services take. parse()
 * normalises hand-written text into a QKeySequence and hands its single combination to
 * fromCombination(), which applies isValid(). x11KeySymbol() maps a Qt key to an X key symbol in
 * one of three ways: through the F-key range, through the named-key table, or from the key's
 * lower-cased character via libxkbcommon. portalTrigger() builds the portal's text from that
 * symbol's name.
 */
#include "hotkeys/hotkey.h"

#include <xkbcommon/xkbcommon.h>

#include <QChar>
#include <QKeySequence>
#include <QRegularExpression>
#include <QStringList>
#include <array>
#include <utility>

namespace ravelko {
namespace {

constexpr Qt::KeyboardModifiers kAllowed =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
// kHolding leaves out Shift: Shift alone does not make a key fit to take globally, so "Shift+A" is
// refused while "Ctrl+A" passes.
constexpr Qt::KeyboardModifiers kHolding = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool isFunctionKey(Qt::Key key) { return key >= Qt::Key_F1 && key <= Qt::Key_F35; }

// Keys outside Unicode, with their X key symbols (X11/keysymdef.h and
// XF86keysym.h); printable keys are found from their character.
constexpr std::array<std::pair<Qt::Key, std::uint32_t>, 32> kNamedKeys{{
    {Qt::Key_Escape, 0xff1b},
    {Qt::Key_Tab, 0xff09},
    {Qt::Key_Backspace, 0xff08},
    {Qt::Key_Return, 0xff0d},
    {Qt::Key_Enter, 0xff8d},
    {Qt::Key_Insert, 0xff63},
    {Qt::Key_Delete, 0xffff},
    {Qt::Key_Pause, 0xff13},
    {Qt::Key_Print, 0xff61},
    {Qt::Key_SysReq, 0xff15},
    {Qt::Key_Clear, 0xff0b},
    {Qt::Key_Home, 0xff50},
    {Qt::Key_Left, 0xff51},
    {Qt::Key_Up, 0xff52},
    {Qt::Key_Right, 0xff53},
    {Qt::Key_Down, 0xff54},
    {Qt::Key_PageUp, 0xff55},
    {Qt::Key_PageDown, 0xff56},
    {Qt::Key_End, 0xff57},
    {Qt::Key_Menu, 0xff67},
    {Qt::Key_Help, 0xff6a},
    {Qt::Key_VolumeDown, 0x1008ff11},
    {Qt::Key_VolumeMute, 0x1008ff12},
    {Qt::Key_VolumeUp, 0x1008ff13},
    {Qt::Key_MediaPlay, 0x1008ff14},
    {Qt::Key_MediaStop, 0x1008ff15},
    {Qt::Key_MediaPrevious, 0x1008ff16},
    {Qt::Key_MediaNext, 0x1008ff17},
    {Qt::Key_MediaPause, 0x1008ff31},
    {Qt::Key_HomePage, 0x1008ff18},
    {Qt::Key_Search, 0x1008ff1b},
    {Qt::Key_Calculator, 0x1008ff1d},
}};

bool isValid(QKeyCombination combination) {
  Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
  if ((modifiers & ~kAllowed) != Qt::NoModifier) return false;
  // A zero symbol means neither service can take the key. This also refuses modifier keys pressed
  // alone, whose Qt codes are at or above 0x01000000.
  if (x11KeySymbol(combination.key()) == 0) return false;
  return (modifiers & kHolding) != Qt::NoModifier || isFunctionKey(combination.key());
}

}  // namespace

std::optional<Hotkey> Hotkey::parse(const QString& text) {
  // Qt reads no spaces around '+', which a hand edit may well put there.
  static const QRegularExpression spacedPlus(QStringLiteral("\\s*\\+\\s*"));
  QString joined = text.trimmed();
  joined.replace(spacedPlus, QStringLiteral("+"));
  QKeySequence sequence(joined, QKeySequence::PortableText);
  // Both no combination at all (empty or unreadable text) and a multi-step sequence such as
  // "Ctrl+A, Ctrl+B" are refused.
  if (sequence.count() != 1) return std::nullopt;
  return fromCombination(sequence[0]);
}

std::optional<Hotkey> Hotkey::fromCombination(QKeyCombination combination) {
  if (!isValid(combination)) return std::nullopt;
  return Hotkey(combination);
}

QString Hotkey::text() const {
  return QKeySequence(combination_).toString(QKeySequence::PortableText);
}

std::uint32_t x11KeySymbol(Qt::Key key) {
  // F keys are contiguous in Qt, so the offset from F1 is added: F5 gives 0xffbe + 4 = 0xffc2.
  if (isFunctionKey(key)) return 0xffbe + static_cast<std::uint32_t>(key - Qt::Key_F1);
  for (const auto& [named, symbol] : kNamedKeys) {
    if (named == key) return symbol;
  }
  auto code = static_cast<char32_t>(key);
  // Qt's own non-character keys (modifiers, media keys not above) start here.
  if (code >= 0x01000000 || code <= 0x20 - 1 || QChar::isSurrogate(code)) return 0;
  // Qt names letters by their upper case (Qt::Key_A is 'A'), so lowering gives the unshifted
  // symbol that the header promises.
  return xkb_utf32_to_keysym(QChar::toLower(code));
}

QString portalTrigger(const Hotkey& hotkey) {
  std::uint32_t symbol = x11KeySymbol(hotkey.key());
  char name[64];
  // xkb_keysym_get_name returns a non-positive count when it has no name for the symbol; that case
  // or a zero symbol gives the empty trigger.
  if (symbol == 0 || xkb_keysym_get_name(symbol, name, sizeof name) <= 0) return {};
  QStringList parts;
  // The order and names of the shortcut portal's trigger text.
  if (hotkey.modifiers() & Qt::ShiftModifier) parts << QStringLiteral("SHIFT");
  if (hotkey.modifiers() & Qt::ControlModifier) parts << QStringLiteral("CTRL");
  if (hotkey.modifiers() & Qt::AltModifier) parts << QStringLiteral("ALT");
  if (hotkey.modifiers() & Qt::MetaModifier) parts << QStringLiteral("LOGO");
  parts << QString::fromLatin1(name);
  return parts.join(QLatin1Char('+'));
}

}  // namespace ravelko
