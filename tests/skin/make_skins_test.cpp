/*
 * Keeps the carried skins tied to their descriptions. The maker runs as a separate program into a
 * temporary folder, and its 33 outputs must equal the catalogue byte for byte. The catalogue
 * entries must differ pairwise, and the description parser must refuse faulty input with a message
 * that names the problem.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/file_io.h"
#include "skin/skin_catalogue.h"
#include "tools/make_skins/skin_description.h"

namespace ravelko {
namespace {

// The carried skins are the maker's output for the committed descriptions:
// a description changed without remaking the skins fails here.
TEST(MakeSkins, CarriedSkinsAreTheDescriptionsMadeAfresh) {
  // mkdtemp replaces the XXXXXX in place, so folder must be a writable array; afterwards it holds
  // the created path.
  char folder[] = "/tmp/ravelko-make-skins.XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string command = std::string(MAKE_SKINS) + " " + SKIN_DESCRIPTIONS + " " + folder;
  int status = std::system(command.c_str());
  // std::system returns a wait status; only a normal exit with code 0 counts as success.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  for (int n = 1; n <= 33; ++n) {
    char name[32];
    // Names run from skin01.she to skin33.she; the leading slash joins each name onto folder.
    std::snprintf(name, sizeof name, "/skin%02d.she", n);
    ByteSet made = readWholeFile(folder + std::string(name));
    std::span<const std::uint8_t> carried = skinCatalogue(n);
    // The four-iterator std::equal also compares lengths, so a made file that is shorter or longer
    // fails too.
    EXPECT_TRUE(std::equal(made.begin(), made.end(), carried.begin(), carried.end()))
        << "skin " << n << " differs from its description; run the update_skins target";
  }
  std::filesystem::remove_all(folder);
}

// Each pair with a<b is checked once, 33*32/2 = 528 comparisons.
TEST(MakeSkins, CarriedSkinsAreAllDifferent) {
  for (int a = 1; a <= 33; ++a) {
    for (int b = a + 1; b <= 33; ++b) {
      std::span<const std::uint8_t> x = skinCatalogue(a);
      std::span<const std::uint8_t> y = skinCatalogue(b);
      EXPECT_FALSE(std::equal(x.begin(), x.end(), y.begin(), y.end())) << a << " = " << b;
    }
  }
}

const char kTheme[] =
    "accent = #ff8a00\nsurface = #fffaf0\ntext = #40301f\nbutton = #ffd54f\n"
    "style = soft\nradius = 4\nborder = 1\nfont = 12 400 Sans\n";

struct BadDescription {
  const char* what;
  std::string text;
  const char* mentions;  // part of the error message
};

TEST(MakeSkins, RefusesFaultyDescriptionsNamingTheLine) {
  const BadDescription cases[] = {
      {"unknown key", std::string(kTheme) + "buton.fill = flat #ffffff\n", "line 9"},
      {"no equals sign", std::string(kTheme) + "accent #ffffff\n", "line 9"},
      {"bad colour", std::string(kTheme) + "base = #fffff\n", "line 9"},
      {"bad style", std::string(kTheme) + "style = shiny\n", "line 9: style must be"},
      {"missing theme key", "accent = #ff8a00\n", "theme key missing"},
      {"stop outside 0..100",
       std::string(kTheme) + "window.fill = vertical 0:#ffffff 120:#000000\n", "stop outside"},
      {"too many stops",
       std::string(kTheme) + "window.fill = vertical 0:#000000 20:#000000 40:#000000 60:#000000 "
                             "80:#000000\n",
       "stop count"},
      {"length too large", std::string(kTheme) + "button.radius = 65\n", "not a length"},
      {"family with a semicolon", std::string(kTheme) + "button.font = 12 400 Sans;x\n", "family"},
  };
  // Each case must throw std::runtime_error whose message contains mentions; a normal return is a
  // failure, and any other exception type escapes the loop.
  for (const BadDescription& c : cases) {
    try {
      make_skins::skinFromDescription(c.text);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos)
          << c.what << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace ravelko
