// The control protocol's lines, read back, and the reader's bound.
#include "remote/control_protocol.h"

#include <gtest/gtest.h>

namespace ravelko {
namespace {

using K = ControlRequest::Kind;

// Each request goes out through requestLine and comes back through parseRequestLine. The line must
// end in '\n', which is stripped before parsing, and a caption holding a space and a tab must come
// back whole.
TEST(ControlProtocol, RequestsAreReadAsTheyWereWritten) {
  const ControlRequest requests[] = {
      {K::PlayCell, 1, 1, ""},
      {K::PlayCell, 7, 7, ""},
      {K::PlayCaption, 0, 0, "救护车"},
      {K::PlayCaption, 0, 0, "a b\tc"},
      {K::Pause, 0, 0, ""},
      {K::List, 0, 0, ""},
      {K::Raise, 0, 0, ""},
  };
  for (const ControlRequest& sent : requests) {
    std::string line = requestLine(sent);
    ASSERT_EQ(line.back(), '\n');
    line.pop_back();
    const ControlRequest read = parseRequestLine(line);
    EXPECT_EQ(read.kind, sent.kind) << line;
    EXPECT_EQ(read.row, sent.row) << line;
    EXPECT_EQ(read.column, sent.column) << line;
    EXPECT_EQ(read.caption, sent.caption) << line;
  }
}

TEST(ControlProtocol, LinesThatAreNoRequestAreUnknown) {
  // The parser is strict. It takes only exact lowercase verbs, with no trailing text, space or
  // '\r'. Row and column must be joined by a comma, and each must lie from 1 to 7, which is why
  // "13,4" is refused.
  for (const char* line :
       {"", "play", "play ", "play 0,1", "play 8,1", "play 1,8", "play 3,4 ", "play 34", "play 3;4",
        "play 13,4", "PAUSE", "pause now", "list all", "raise\r", "play-caption"}) {
    EXPECT_EQ(parseRequestLine(line).kind, K::Unknown) << "[" << line << "]";
  }
}

TEST(ControlProtocol, RepliesAreOneLineEach) {
  EXPECT_EQ(dataLine("1,1\t手枪声音\tCtrl+F5"), "line 1,1\t手枪声音\tCtrl+F5\n");
  // Each newline and carriage return inside a reply turns into a space, so a reply never spans two
  // lines: "two\nlines\r" becomes "two lines ".
  EXPECT_EQ(dataLine("two\nlines\r"), "line two lines \n");
  EXPECT_EQ(errorLine("bad\nthing"), "error bad thing\n");
  EXPECT_EQ(okLine(), "ok\n");
}

// add() takes bytes in chunks of any size. next() gives back each whole line without its '\n', an
// empty line included, and gives nothing while a line is still unfinished.
TEST(LineReader, SplitsLinesWhereverTheBytesBreak) {
  LineReader reader;
  ASSERT_TRUE(reader.add("pa"));
  EXPECT_FALSE(reader.next());
  ASSERT_TRUE(reader.add("use\nli"));
  EXPECT_EQ(reader.next(), "pause");
  EXPECT_FALSE(reader.next());
  ASSERT_TRUE(reader.add("st\n\n"));
  EXPECT_EQ(reader.next(), "list");
  EXPECT_EQ(reader.next(), "");
  EXPECT_FALSE(reader.next());
}

TEST(LineReader, ALineLongerThanTheBoundSpendsTheReader) {
  LineReader reader;
  // The two halves fill the open line up to kMaxLineBytes. One more byte with no newline goes past
  // the bound, and add() returns false.
  const std::string chunk(kMaxLineBytes / 2, 'x');
  EXPECT_TRUE(reader.add(chunk));
  EXPECT_TRUE(reader.add(chunk));
  EXPECT_FALSE(reader.add("x"));
  EXPECT_FALSE(reader.next());
  // A spent reader stays spent. Even a well-formed line is refused, and next() yields nothing.
  EXPECT_FALSE(reader.add("pause\n"));  // spent: nothing more is taken
  EXPECT_FALSE(reader.next());
}

TEST(LineReader, WholeLinesDoNotCountAgainstTheBound) {
  LineReader reader;
  std::string many;
  for (int i = 0; i < 100; ++i) many += "pause\n";
  // One add of 100 complete lines is accepted, and next() then yields all 100 of them.
  EXPECT_TRUE(reader.add(many));
  int lines = 0;
  while (reader.next()) ++lines;
  EXPECT_EQ(lines, 100);
}

}  // namespace
}  // namespace ravelko
