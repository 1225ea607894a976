/*
 * Turns a Skin's values into Qt style sheet text, with no state kept between calls. cssColour and
 * cssFill produce the colour and brush values, and styleSheetFor assembles them into one rule per
 * widget kind and sub-control. representativeColour reduces a fill to the single colour at its
 * middle, for palette roles that take no gradient.
 */
#include "skin/library/skin_look.h"

#include <cstdio>

namespace ravelko::she {
namespace {

std::string px(std::uint16_t pixels) { return std::to_string(pixels) + "px"; }

// font-family with every name quoted, and the size and weight.
std::string cssFont(const Font& font) {
  std::string families;
  std::size_t start = 0;
  // The test is <= so the text after the last comma is also emitted. An empty family yields one ""
  // and a trailing comma an empty name. Names are not trimmed: "Segoe UI,Arial" gives "Segoe UI",
  // "Arial", while "A, B" keeps the space in " B".
  while (start <= font.family.size()) {
    std::size_t comma = font.family.find(',', start);
    if (comma == std::string::npos) comma = font.family.size();
    if (!families.empty()) families += ", ";
    families += '"' + font.family.substr(start, comma - start) + '"';
    start = comma + 1;
  }
  return "font-family: " + families + "; font-size: " + px(font.pixels) +
         "; font-weight: " + std::to_string(font.weight) + ";";
}

std::string border(std::uint16_t width, Colour colour) {
  return "border: " + px(width) + " solid " + cssColour(colour) + ";";
}

}  // namespace

std::string cssColour(Colour colour) {
  // The longest output, "rgba(255, 255, 255, 255)", is 24 characters, well within the buffer.
  char text[40];
  // Alpha is the top byte written as an integer 0..255: 0x80FF0000 gives "rgba(255, 0, 0, 128)".
  std::snprintf(text, sizeof text, "rgba(%u, %u, %u, %u)", (colour.argb >> 16) & 0xFFu,
                (colour.argb >> 8) & 0xFFu, colour.argb & 0xFFu, colour.argb >> 24);
  return text;
}

std::string cssFill(const Fill& fill) {
  // Requires at least one stop. A single stop is a flat colour whatever the direction says.
  if (fill.direction == Direction::Flat || fill.stops.size() == 1) {
    return cssColour(fill.stops.front().colour);
  }
  // Vertical runs top to bottom and every other direction left to right, over the widget's
  // bounding box.
  std::string css = fill.direction == Direction::Vertical
                        ? "qlineargradient(x1:0, y1:0, x2:0, y2:1"
                        : "qlineargradient(x1:0, y1:0, x2:1, y2:0";
  for (const Stop& stop : fill.stops) {
    char position[16];
    // Positions map 0..255 to 0..1 with three decimals: 128 becomes "0.502" and 255 "1.000".
    std::snprintf(position, sizeof position, "%.3f", stop.position / 255.0);
    css += std::string(", stop:") + position + " " + cssColour(stop.colour);
  }
  return css + ")";
}

Colour representativeColour(const Fill& fill) {
  if (fill.stops.size() == 1) return fill.stops.front().colour;
  // The colour at the fill's middle, blended between the stops around it.
  const Stop* before = &fill.stops.front();
  const Stop* after = &fill.stops.back();
  // before ends as the last stop at or below 128 and after as the first at or above it. If every
  // stop lies to one side, both end on the same stop, span is 0 and that stop's colour is returned
  // unchanged.
  for (const Stop& stop : fill.stops) {
    if (stop.position <= 128) before = &stop;
    if (stop.position >= 128) {
      after = &stop;
      break;
    }
  }
  int span = after->position - before->position;
  // t is in 256ths. For black at 0 and white at 255: span 255, t = 128*256/255 = 128, and each
  // colour channel is 0 + 255*128/256 = 127, giving 0xFF7F7F7F. Alpha is blended like the other
  // channels.
  int t = span == 0 ? 0 : (128 - before->position) * 256 / span;
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    int a = static_cast<int>(before->colour.argb >> shift & 0xFF);
    int b = static_cast<int>(after->colour.argb >> shift & 0xFF);
    out |= static_cast<std::uint32_t>(a + (b - a) * t / 256) << shift;
  }
  return Colour{out};
}

std::string styleSheetFor(const Skin& s) {
  using P = Property;
  std::string css;

  // The window's own background, by its object name only: a rule for every
  // QWidget would paint the transparent labels opaque.
  css += "QWidget#MainWindow { background: " + cssFill(s.fill(P::WindowFill)) + "; }\n";

  // The pseudo-state rules below set only the properties that change. They come after this rule so
  // that, at equal specificity, they override it. Pressed comes last so its background wins over
  // hover.
  css += "QPushButton { background: " + cssFill(s.fill(P::ButtonFill)) +
         "; color: " + cssColour(s.colour(P::ButtonText)) + "; " +
         border(s.length(P::ButtonBorderWidth), s.colour(P::ButtonBorder)) +
         " border-radius: " + px(s.length(P::ButtonRadius)) + "; padding: 0px 2px; " +
         cssFont(s.font(P::ButtonFont)) + " }\n";
  css += "QPushButton:focus { border-color: " + cssColour(s.colour(P::ButtonFocusBorder)) + "; }\n";
  css += "QPushButton:hover { background: " + cssFill(s.fill(P::ButtonHoverFill)) +
         "; border-color: " + cssColour(s.colour(P::ButtonHoverBorder)) + "; }\n";
  css += "QPushButton:pressed { background: " + cssFill(s.fill(P::ButtonPressedFill)) +
         "; color: " + cssColour(s.colour(P::ButtonPressedText)) + "; }\n";
  css += "QPushButton:disabled { color: " + cssColour(s.colour(P::InputBorder)) + "; }\n";

  // Frame and selection only: the list's text colour, background and font are
  // its own (set on the widget), and item rules would override them.
  css += "QListWidget, QListView, QTreeView { " +
         border(s.length(P::ListBorderWidth), s.colour(P::ListBorder)) +
         " border-radius: " + px(s.length(P::ListRadius)) +
         "; selection-background-color: " + cssFill(s.fill(P::ListSelectionFill)) +
         "; selection-color: " + cssColour(s.colour(P::ListSelectionText)) + "; }\n";

  // The same length sets the vertical bar's width and the horizontal bar's height.
  const std::string scrollWidth = px(s.length(P::ScrollWidth));
  const std::string scrollRadius = px(s.length(P::ScrollRadius));
  css += "QScrollBar:vertical { background: " + cssFill(s.fill(P::ScrollTrack)) +
         "; width: " + scrollWidth + "; margin: 0px; border: none; border-radius: " + scrollRadius +
         "; }\n";
  css += "QScrollBar:horizontal { background: " + cssFill(s.fill(P::ScrollTrack)) +
         "; height: " + scrollWidth +
         "; margin: 0px; border: none; border-radius: " + scrollRadius + "; }\n";
  css += "QScrollBar::handle { background: " + cssFill(s.fill(P::ScrollHandle)) +
         "; border-radius: " + scrollRadius + "; }\n";
  // Keeps the handle grabbable on a long list, where its proportional size would shrink towards
  // nothing.
  css += "QScrollBar::handle:vertical { min-height: 24px; }\n";
  css += "QScrollBar::handle:horizontal { min-width: 24px; }\n";
  css +=
      "QScrollBar::handle:hover { background: " + cssFill(s.fill(P::ScrollHandleHover)) + "; }\n";
  // The arrows would be drawn unstyled next to the styled track; the list
  // scrolls by wheel, track and handle.
  css +=
      "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; "
      "background: none; }\n";
  // Without a background, the pages on either side of the handle show the track's fill.
  css += "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n";

  const std::string tabRadius = px(s.length(P::TabRadius));
  // The negative top moves the pane up by one border width, so the pane's top border and the tabs'
  // bottom border coincide instead of doubling.
  css += "QTabWidget::pane { background: " + cssFill(s.fill(P::TabPaneFill)) + "; " +
         border(s.length(P::TabBorderWidth), s.colour(P::TabPaneBorder)) +
         " border-radius: " + tabRadius + "; top: -" + px(s.length(P::TabBorderWidth)) + "; }\n";
  css += "QTabBar::tab { background: " + cssFill(s.fill(P::TabFill)) +
         "; color: " + cssColour(s.colour(P::TabText)) + "; " +
         border(s.length(P::TabBorderWidth), s.colour(P::TabPaneBorder)) +
         " border-top-left-radius: " + tabRadius + "; border-top-right-radius: " + tabRadius +
         "; padding: 0px 8px; margin-right: 2px; }\n";
  css += "QTabBar::tab:hover { background: " + cssFill(s.fill(P::TabHoverFill)) + "; }\n";
  css += "QTabBar::tab:selected { background: " + cssFill(s.fill(P::TabSelectedFill)) +
         "; color: " + cssColour(s.colour(P::TabSelectedText)) + "; }\n";

  // Qt's own dialogs: the message box and the non-native file dialog.
  css += "QMessageBox, QFileDialog { background: " + cssFill(s.fill(P::DialogFill)) +
         "; color: " + cssColour(s.colour(P::DialogText)) + "; " + cssFont(s.font(P::TextFont)) +
         " }\n";
  // Transparent so the dialog's fill shows through behind its text.
  css += "QMessageBox QLabel, QFileDialog QLabel { color: " + cssColour(s.colour(P::LabelText)) +
         "; background: transparent; }\n";
  // Shared by the editable inputs below. Their border is always 1px, whatever the skin's border
  // widths are.
  const std::string input = "background: " + cssColour(s.colour(P::InputFill)) +
                            "; color: " + cssColour(s.colour(P::InputText)) + "; " +
                            border(1, s.colour(P::InputBorder)) +
                            " border-radius: " + px(s.length(P::InputRadius)) + ";";
  css += "QLineEdit, QComboBox, QSpinBox { " + input + " padding: 1px 4px; }\n";
  // The general list rule above sets only frame and selection, so the file dialog's lists take
  // their background and text from the input colours here.
  css += "QFileDialog QListView, QFileDialog QTreeView { background: " +
         cssColour(s.colour(P::InputFill)) + "; color: " + cssColour(s.colour(P::InputText)) +
         "; }\n";
  css += "QToolTip { background: " + cssFill(s.fill(P::TooltipFill)) +
         "; color: " + cssColour(s.colour(P::TooltipText)) + "; " +
         border(1, s.colour(P::TooltipBorder)) + " border-radius: 3px; padding: 2px; }\n";
  return css;
}

}  // namespace ravelko::she
