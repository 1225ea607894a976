// board.ini's text: what each kind of line gives, and edits that change one
// cell and keep every other byte.
#include "board/board_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/playlist/test_support.h"

namespace ravelko {
namespace {

using testing::shown;

// One line in the cell [2,3]: what the cell holds afterwards, or the problem.
struct LineCase {
  // Written without a line end; the loop below adds the "\n".
  std::string line;
  CellCustomisation cell;   // empty: the line gives nothing
  std::string problemSays;  // empty: no problem
};

TEST(BoardText, EachLineInACellSectionGivesItsValueOrOneProblem) {
  const std::string longPath = "/" + std::string(kMaxSoundPathBytes, 'a');
  // Spaces around the key and value are trimmed but inner spaces are kept. The caption limit
  // counts characters, not bytes: twelve CJK characters pass, thirteen fail, just as with ASCII
  // letters. Gains from -60 to 20 are accepted, ends included, while nan, inf, exponents and
  // decimal commas are refused. Keys are case-sensitive. Lines starting with ; or # and blank
  // lines give nothing and raise no problem. The "\x01" "b" split keeps b out of the hex escape.
  const std::vector<LineCase> cases = {
      {"sound=/home/me/sounds/a.wav", {.sound = "/home/me/sounds/a.wav"}, ""},
      {"  sound =  /a b/c.flac  ", {.sound = "/a b/c.flac"}, ""},
      {"sound=/路径/声音.ogg", {.sound = "/路径/声音.ogg"}, ""},
      {"sound=relative/a.wav", {}, "not an absolute path"},
      {"sound=", {}, "not an absolute path"},
      {"sound=" + longPath, {}, "longer than the system allows"},
      {"sound=/a\x01"
       "b",
       {},
       "holds a character"},
      {"caption=我的掌声", {.caption = "我的掌声"}, ""},
      {"caption=一二三四五六七八九十一二", {.caption = "一二三四五六七八九十一二"}, ""},
      {"caption=一二三四五六七八九十一二三", {}, "longer than 12 characters"},
      {"caption=abcdefghijkl", {.caption = "abcdefghijkl"}, ""},
      {"caption=abcdefghijklm", {}, "longer than 12 characters"},
      {"caption=", {}, "caption is empty"},
      {"caption=a\tb", {}, "control character"},
      {"gain_db=-4.5", {.gainDb = -4.5}, ""},
      {"gain_db=+3", {.gainDb = 3.0}, ""},
      {"gain_db = 20", {.gainDb = 20.0}, ""},
      {"gain_db=-60", {.gainDb = -60.0}, ""},
      {"gain_db=20.001", {}, "not a number from -60 to 20"},
      {"gain_db=-61", {}, "not a number from -60 to 20"},
      {"gain_db=nan", {}, "not a number"},
      {"gain_db=inf", {}, "not a number"},
      {"gain_db=1e1", {}, "not a number"},
      {"gain_db=3,5", {}, "not a number"},
      {"gain_db=", {}, "not a number"},
      {"gain_db=loud", {}, "not a number"},
      {"hotkey=Ctrl+Shift+F5", {.hotkey = "Ctrl+Shift+F5"}, ""},
      {"hotkey=" + std::string(kMaxHotkeyBytes + 1, 'x'), {}, "hotkey is longer"},
      {"hotkey=", {}, "hotkey is empty"},
      {"volume=3", {}, "unknown key volume"},
      {"Sound=/a.wav", {}, "unknown key Sound"},
      {"just some words", {}, "neither a [row,column] header nor key=value"},
      {"caption=\xE6\x88\x91\xFF", {}, "not UTF-8"},
      {"caption=\xC0\xAF", {}, "not UTF-8"},  // an overlong '/'
      {"; a comment", {}, ""},
      {"# sound=/not/this.wav", {}, ""},
      {"", {}, ""},
      {"   \t ", {}, ""},
  };
  for (const LineCase& c : cases) {
    const BoardReading reading = readBoardText("[2,3]\n" + c.line + "\n");
    const auto found = reading.cells.find({2, 3});
    // A missing [2,3] entry compares as an empty customisation, so "gives nothing" and "opens no
    // cell" test alike.
    const CellCustomisation got =
        found == reading.cells.end() ? CellCustomisation{} : found->second;
    EXPECT_EQ(got, c.cell) << shown(c.line);
    if (c.problemSays.empty()) {
      // The streamed message indexing problems[0] is evaluated only when the expectation fails,
      // that is, when at least one problem exists.
      EXPECT_TRUE(reading.problems.empty())
          << shown(c.line) << " said " << reading.problems[0].reason;
    } else {
      ASSERT_EQ(reading.problems.size(), 1u) << shown(c.line);
      EXPECT_EQ(reading.problems[0].line, 2u);
      // The problem quotes the line exactly as written, spaces included.
      EXPECT_EQ(reading.problems[0].text, c.line);
      EXPECT_NE(reading.problems[0].reason.find(c.problemSays), std::string::npos)
          << shown(c.line) << " said " << reading.problems[0].reason;
    }
  }
}

// A header line: the cell it opens (when it opens one), or its problem.
struct HeaderCase {
  std::string header;
  bool opens;
  CellAddress cell;
};

// Rows and columns run from 1 to 7; inner and outer spaces and leading zeros are allowed. Trailing
// text, a third number, a fraction or a number too large to hold is refused.
TEST(BoardText, OnlyHeadersOfTheBoardsCellsOpenASection) {
  const std::vector<HeaderCase> cases = {
      {"[1,1]", true, {1, 1}},
      {"[7,7]", true, {7, 7}},
      {"[ 3 , 4 ]", true, {3, 4}},
      {"  [2,5]  ", true, {2, 5}},
      {"[07,1]", true, {7, 1}},
      {"[0,1]", false, {}},
      {"[1,8]", false, {}},
      {"[8,1]", false, {}},
      {"[-1,2]", false, {}},
      {"[1,2,3]", false, {}},
      {"[1]", false, {}},
      {"[a,b]", false, {}},
      {"[1,2", false, {}},
      {"[1,2] x", false, {}},
      {"[]", false, {}},
      {"[general]", false, {}},
      {"[9999999999,1]", false, {}},
      {"[1.5,2]", false, {}},
      {"[1,1]\xFF", false, {}},  // not UTF-8, yet a header: its section ends the one before
  };
  for (const HeaderCase& c : cases) {
    const BoardReading reading = readBoardText(c.header + "\ncaption=x\n");
    if (c.opens) {
      EXPECT_TRUE(reading.problems.empty()) << shown(c.header);
      ASSERT_EQ(reading.cells.size(), 1u) << shown(c.header);
      EXPECT_EQ(reading.cells.begin()->first, c.cell) << shown(c.header);
    } else {
      // The header is one problem; the line under it goes with its section, unsaid.
      ASSERT_EQ(reading.problems.size(), 1u) << shown(c.header);
      EXPECT_EQ(reading.problems[0].line, 1u);
      EXPECT_TRUE(reading.cells.empty()) << shown(c.header);
    }
  }
}

TEST(BoardText, ABadLineCostsOnlyItselfAndTheOtherCellsStay) {
  const std::string file =
      "\xEF\xBB\xBF"
      "caption=before any section\n"
      "[1,1]\r\n"
      "sound=/s/one.wav\r\n"
      "gain_db=bad\r\n"
      "gain_db=-2\r\n"
      "caption=一\r\n"
      "caption=二\r\n"
      "\n"
      "[1,9]\n"
      "caption=skipped with its header\n"
      "[1,1]\n"
      "caption=second section of a cell\n"
      "[7,7]\n"
      "\xFF\xFE garbage\n"
      "hotkey=F7";
  const BoardReading reading = readBoardText(file);
  const BoardCustomisation expected = {
      {{1, 1}, {.sound = "/s/one.wav", .caption = "一", .gainDb = -2.0}},
      {{7, 7}, {.hotkey = "F7"}},
  };
  EXPECT_EQ(reading.cells, expected);
  std::vector<std::size_t> lines;
  for (const BoardProblem& problem : reading.problems) lines.push_back(problem.line);
  EXPECT_EQ(lines, (std::vector<std::size_t>{1, 4, 7, 9, 11, 14}));
}

// A section gives a cell only if one of its lines is readable: [4,4] has no lines, and [5,5] has
// only a bad gain.
TEST(BoardText, ASectionWithNothingReadableIsNoChange) {
  EXPECT_TRUE(readBoardText("[4,4]\n[5,5]\ngain_db=x\n").cells.empty());
  EXPECT_TRUE(readBoardText("").cells.empty());
}

TEST(BoardText, GainsAreWrittenSoTheyReadBackExactly) {
  // These values include one just below 20 and values with many digits, so each one must be
  // written with enough digits to read back as the identical double.
  for (double gain : {0.0, -4.5, 19.999999999999996, -16.02345678901, 0.1, -0.0, 20.0, -60.0}) {
    const std::string file = withCellValues("", {3, 3}, {.gainDb = gain});
    const BoardReading reading = readBoardText(file);
    ASSERT_EQ(reading.cells.count({3, 3}), 1u) << file;
    EXPECT_EQ(reading.cells.at({3, 3}).gainDb, gain) << file;
  }
}

TEST(BoardText, SettingANewCellAddsItsSectionAtTheEnd) {
  // The keys of a new section come in the order sound, gain_db, caption. A blank line separates it
  // from earlier text, and a missing final newline is supplied first.
  EXPECT_EQ(withCellValues("", {2, 5}, {.sound = "/s/a.wav", .caption = "掌声", .gainDb = -4.5}),
            "[2,5]\nsound=/s/a.wav\ngain_db=-4.5\ncaption=掌声\n");
  EXPECT_EQ(withCellValues("; mine\n[1,1]\ncaption=x", {2, 5}, {.caption = "y"}),
            "; mine\n[1,1]\ncaption=x\n\n[2,5]\ncaption=y\n");
  // A file that already ends in a blank line gets no second one.
  EXPECT_EQ(withCellValues("[1,1]\ncaption=x\n\n", {2, 5}, {.caption = "y"}),
            "[1,1]\ncaption=x\n\n[2,5]\ncaption=y\n");
}

// The first sound line is rewritten in place with its own CRLF and without spaces around '='. The
// second sound line is removed, while the unknown key and the caption (not being set) are kept.
// The new gain_db goes after the section's last key, with "\n", before the blank line.
TEST(BoardText, SettingACellReplacesItsKeysInPlaceAndKeepsEverythingElse) {
  const std::string file =
      "# my board\n"
      "[2,5]\r\n"
      "sound = /old.wav\r\n"
      "future_key=kept\r\n"
      "sound=/second.wav\r\n"
      "caption=旧\r\n"
      "\r\n"
      "[3,3]\n"
      "caption=other\n";
  EXPECT_EQ(withCellValues(file, {2, 5}, {.sound = "/new.wav", .gainDb = 2.5}),
            "# my board\n"
            "[2,5]\r\n"
            "sound=/new.wav\r\n"
            "future_key=kept\r\n"
            "caption=旧\r\n"
            "gain_db=2.5\n"
            "\r\n"
            "[3,3]\n"
            "caption=other\n");
}

TEST(BoardText, AReplacedLineKeepsOnlyItsLineEnd) {
  // Only the final "\r\n" survives as the line end; the extra "\r" goes with the old value.
  EXPECT_EQ(withCellValues("[1,1]\ncaption=x\r\r\n[2,2]\n", {1, 1}, {.caption = "y"}),
            "[1,1]\ncaption=y\r\n[2,2]\n");
  // Even at the end of the text, the replaced line gets a line end, so the added hotkey starts on
  // a line of its own.
  EXPECT_EQ(withCellValues("[1,1]\ncaption=x\r", {1, 1}, {.caption = "y", .hotkey = "F1"}),
            "[1,1]\ncaption=y\r\nhotkey=F1\n");
}

// The byte order mark before the first header stays when that section goes. Both [2,5] sections
// go, while the blank line ending [1,1] stays with it. An absent cell leaves the text byte for
// byte.
TEST(BoardText, ResettingACellRemovesEachOfItsSectionsAndNothingElse) {
  const std::string file =
      "\xEF\xBB\xBF[2,5]\n"
      "caption=a\n"
      "[1,1]\n"
      "caption=b\n"
      "\n"
      "[2,5]\n"
      "caption=c\n";
  EXPECT_EQ(withoutCell(file, {2, 5}), "\xEF\xBB\xBF[1,1]\ncaption=b\n\n");
  EXPECT_EQ(withoutCell(file, {4, 4}), file);
}

// Clearing sound removes gain_db too, as the first and third cases show. The comment line stays
// while its section keeps any key, and it goes when the section is dropped for having no keys
// left.
TEST(BoardText, ClearingFieldsKeepsTheOthersAndDropsASectionLeftEmpty) {
  const std::string file =
      "[2,5]\n"
      "; my applause=loud\n"
      "sound=/s/a.wav\n"
      "gain_db=-3\n"
      "caption=a\n"
      "hotkey=Ctrl+K\n"
      "[1,1]\n"
      "caption=b\n";
  struct Case {
    std::initializer_list<CellField> fields;
    const char* left;
  };
  const Case cases[] = {
      {{CellField::sound, CellField::caption},
       "[2,5]\n; my applause=loud\nhotkey=Ctrl+K\n[1,1]\ncaption=b\n"},
      {{CellField::hotkey},
       "[2,5]\n; my applause=loud\nsound=/s/a.wav\ngain_db=-3\ncaption=a\n[1,1]\ncaption=b\n"},
      {{CellField::sound, CellField::caption, CellField::hotkey}, "[1,1]\ncaption=b\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(withoutCellFields(file, {2, 5}, c.fields), c.left);
  EXPECT_EQ(withoutCellFields(file, {4, 4}, {CellField::caption}), file);
}

// Five set-and-reset rounds leave a single blank line, since each new section after a file ending
// in a blank line adds no further one.
TEST(BoardText, SetAndResetOverAndOverDoNotGrowTheFile) {
  std::string file = "[1,1]\ncaption=keep\n";
  for (int i = 0; i < 5; ++i) {
    file = withoutCell(withCellValues(file, {6, 6}, {.caption = "x"}), {6, 6});
  }
  EXPECT_EQ(file, "[1,1]\ncaption=keep\n\n");
}

// whyNotStorable gives nothing for a storable cell and a reason otherwise: a relative sound, a
// gain above 20, a caption with leading space or a line break, or an empty hotkey.
TEST(BoardText, WhatCannotBeStoredIsNamed) {
  EXPECT_FALSE(whyNotStorable({.sound = "/a.wav", .caption = "好", .gainDb = 1, .hotkey = "F1"}));
  EXPECT_TRUE(whyNotStorable({.sound = "a.wav"}));
  EXPECT_TRUE(whyNotStorable({.sound = "/a.wav", .gainDb = 21}));
  EXPECT_TRUE(whyNotStorable({.caption = " padded"}));
  EXPECT_TRUE(whyNotStorable({.caption = "line\nbreak"}));
  EXPECT_TRUE(whyNotStorable({.hotkey = ""}));
}

}  // namespace
}  // namespace ravelko
