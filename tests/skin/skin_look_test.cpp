#include "skin/library/skin_look.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/library/she_reader.h"
#include "skin/library/skin_library_abi.h"
#include "skin/skin_catalogue.h"

namespace ravelko::she {
namespace {

struct Rule {
  std::string selector;
  std::string declarations;
};

// Splits a style sheet into its rules (no nesting in Qt style sheets).
std::vector<Rule> rulesOf(const std::string& css) {
  std::vector<Rule> rules;
  std::size_t at = 0;
  while (true) {
    std::size_t open = css.find('{', at);
    if (open == std::string::npos) break;
    std::size_t close = css.find('}', open);
    EXPECT_NE(close, std::string::npos);
    std::string selector = css.substr(at, open - at);
    selector.erase(0, selector.find_first_not_of(" \n"));
    selector.erase(selector.find_last_not_of(" \n") + 1);
    rules.push_back({selector, css.substr(open + 1, close - open - 1)});
    at = close + 1;
  }
  return rules;
}

std::vector<std::string> selectorsOf(const Rule& rule) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= rule.selector.size()) {
    std::size_t comma = rule.selector.find(',', start);
    if (comma == std::string::npos) comma = rule.selector.size();
    std::string one = rule.selector.substr(start, comma - start);
    one.erase(0, one.find_first_not_of(' '));
    out.push_back(one);
    start = comma + 1;
  }
  return out;
}

bool declares(const Rule& rule, const std::string& property) {
  std::size_t at = 0;
  while ((at = rule.declarations.find(property + ":", at)) != std::string::npos) {
    // A whole property name, not the tail of another ("selection-color").
    if (at == 0 || rule.declarations[at - 1] == ' ' || rule.declarations[at - 1] == ';') {
      return true;
    }
    ++at;
  }
  return false;
}

// The program's widgets set some things themselves; every carried skin must
// leave those to them.
TEST(SkinLook, LeavesTheProgramsOwnSettingsAlone) {
  for (int n = 1; n <= 33; ++n) {
    std::span<const std::uint8_t> bytes = skinCatalogue(n);
    Skin skin;
    ASSERT_EQ(readSkin(bytes.data(), bytes.size(), skin), SKINH_OK);
    for (const Rule& rule : rulesOf(styleSheetFor(skin))) {
      for (const std::string& selector : selectorsOf(rule)) {
        SCOPED_TRACE("skin " + std::to_string(n) + ": " + selector);
        // A blanket background would make the transparent labels opaque, and
        // a plain QLabel rule would reach the program's own labels.
        EXPECT_NE(selector, "*");
        if (selector != "QWidget#MainWindow") {
          EXPECT_EQ(selector.find("QWidget"), std::string::npos);
        }
        EXPECT_NE(selector.substr(0, 6), "QLabel");
        // Item rules would beat the list box's own colours.
        EXPECT_EQ(selector.find("::item"), std::string::npos);
        if (selector == "QListWidget") {
          EXPECT_FALSE(declares(rule, "color"));
          EXPECT_FALSE(declares(rule, "background"));
          EXPECT_FALSE(declares(rule, "background-color"));
        }
        // The list box and the tab captions keep their own fonts.
        if (selector.rfind("QListWidget", 0) == 0 || selector.rfind("QTabBar", 0) == 0 ||
            selector.rfind("QTabWidget", 0) == 0) {
          EXPECT_FALSE(declares(rule, "font"));
          EXPECT_FALSE(declares(rule, "font-family"));
          EXPECT_FALSE(declares(rule, "font-size"));
        }
      }
    }
  }
}

TEST(SkinLook, FillsAndColoursInStyleSheetSyntax) {
  EXPECT_EQ(cssColour(Colour{0x80FF0010}), "rgba(255, 0, 16, 128)");
  EXPECT_EQ(cssFill(Fill{Direction::Flat, {{0, Colour{0xFF102030}}}}), "rgba(16, 32, 48, 255)");
  EXPECT_EQ(
      cssFill(Fill{Direction::Horizontal, {{0, Colour{0xFF000000}}, {255, Colour{0xFFFFFFFF}}}}),
      "qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0.000 rgba(0, 0, 0, 255), "
      "stop:1.000 rgba(255, 255, 255, 255))");
}

struct MiddleCase {
  Fill fill;
  std::uint32_t expected;
};

TEST(SkinLook, RepresentativeColourIsTheFillsMiddle) {
  const MiddleCase cases[] = {
      {{Direction::Flat, {{0, Colour{0xFF123456}}}}, 0xFF123456},
      {{Direction::Vertical, {{0, Colour{0xFF000000}}, {255, Colour{0xFF000000}}}}, 0xFF000000},
      // Halfway between black and white, up to rounding of 128/255.
      {{Direction::Vertical, {{0, Colour{0xFF000000}}, {255, Colour{0xFFFEFEFE}}}}, 0xFF7F7F7F},
      // A stop at the middle wins over the ends.
      {{Direction::Vertical,
        {{0, Colour{0xFF000000}}, {128, Colour{0xFF00FF00}}, {255, Colour{0xFFFFFFFF}}}},
       0xFF00FF00},
  };
  for (const MiddleCase& c : cases) {
    EXPECT_EQ(representativeColour(c.fill).argb, c.expected) << cssFill(c.fill);
  }
}

}  // namespace
}  // namespace ravelko::she
