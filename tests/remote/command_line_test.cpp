// What each command line asks for, and which are refused with the usage.
#include "remote/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace ravelko {
namespace {

using K = CommandLine::Kind;

// Each row holds the arguments after the program name and the kind they must parse to. Row and
// column are checked only for PlayCell, and the caption only for PlayCaption.
struct Case {
  std::vector<const char*> args;  // after the program name
  K kind;
  int row = 0, column = 0;
  const char* caption = "";
};

// A place is accepted only with both numbers from 1 to 7, and spaces around them are trimmed, as
// in " 7 , 1 ". "3,x" is no place, so it falls through to a caption. Empty or blank values, an
// overflowing number, a newline, extra arguments and unknown flags all give Bad.
const Case kCases[] = {
    {{}, K::RunBoard},
    {{"--play", "3,4"}, K::PlayCell, 3, 4},
    {{"--play=1,7"}, K::PlayCell, 1, 7},
    {{"--play", " 7 , 1 "}, K::PlayCell, 7, 1},
    {{"--play", "救护车"}, K::PlayCaption, 0, 0, "救护车"},
    {{"--play", "Belmor笑"}, K::PlayCaption, 0, 0, "Belmor笑"},
    {{"--play", "3,x"}, K::PlayCaption, 0, 0, "3,x"},  // not a place: may be a caption
    {{"--pause"}, K::Pause},
    {{"--list"}, K::List},
    {{"--help"}, K::Help},
    {{"-h"}, K::Help},
    // Refused: usage, status 2.
    {{"--play"}, K::Bad},
    {{"--play", ""}, K::Bad},
    {{"--play", "   "}, K::Bad},
    {{"--play", "0,1"}, K::Bad},
    {{"--play", "8,1"}, K::Bad},
    {{"--play", "1,8"}, K::Bad},
    {{"--play", "99999999999,1"}, K::Bad},
    {{"--play", "two\nlines"}, K::Bad},
    {{"--play", "3,4", "5,6"}, K::Bad},
    {{"--pause", "now"}, K::Bad},
    {{"--list", "--pause"}, K::Bad},
    {{"--bogus"}, K::Bad},
    {{"x.mp3"}, K::Bad},
    {{"-platform", "offscreen"}, K::Bad},
};

TEST(CommandLine, EachLineAsksForItsCommand) {
  for (const Case& c : kCases) {
    // argv[0] holds a program name, as a real main would receive it, so that the parser has
    // something to skip.
    std::vector<const char*> argv{"ravelko"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string shown;
    // Each argument is put in brackets so that empty and blank arguments still show up in a
    // failure message.
    for (const char* a : c.args) shown += std::string("[") + a + "]";
    const CommandLine line = parseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(line.kind, c.kind) << shown;
    if (c.kind == K::PlayCell) {
      EXPECT_EQ(line.row, c.row) << shown;
      EXPECT_EQ(line.column, c.column) << shown;
    }
    if (c.kind == K::PlayCaption) {
      EXPECT_EQ(line.caption, c.caption) << shown;
    }
    if (c.kind == K::Bad) {
      // Every refused line must carry a non-empty problem text.
      EXPECT_FALSE(line.problem.empty()) << shown;
    }
  }
}

// A caption of 5000 'a's is refused as early as parsing, never turned into a request.
TEST(CommandLine, ACaptionTooLongForARequestIsRefused) {
  const std::string longCaption(5000, 'a');
  const char* argv[] = {"ravelko", "--play", longCaption.c_str()};
  EXPECT_EQ(parseCommandLine(3, argv).kind, K::Bad);
}

TEST(CommandLine, TheUsageNamesEveryCommandAndTheExitStatuses) {
  const std::string usage = usageText();
  // Each word is searched for as a substring, so "2 bad" checks that the usage ties exit status 2
  // to bad command lines.
  for (const char* word :
       {"--play R,C", "--play CAPTION", "--pause", "--list", "--help", "2 bad"}) {
    EXPECT_NE(usage.find(word), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace ravelko
