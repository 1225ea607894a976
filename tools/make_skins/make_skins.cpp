// make_skins <description folder> <output folder>
// Writes skinNN.she for every skinNN.txt (NN = 01..33) of the description folder.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "skin/library/she_reader.h"
#include "skin/library/she_writer.h"
#include "skin/library/skin_library_abi.h"
#include "tools/make_skins/skin_description.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <description folder> <output folder>\n", argv[0]);
    return 2;
  }
  // The numbers 1..33 become skin01..skin33 through %02d padding. A description that cannot be
  // read stops the whole run with status 1, so skins made earlier stay written and later ones are
  // never made.
  for (int n = 1; n <= 33; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "skin%02d", n);
    const std::string in = std::string(argv[1]) + "/" + name + ".txt";
    const std::string out = std::string(argv[2]) + "/" + name + ".she";
    std::ifstream file(in);
    if (!file) {
      std::fprintf(stderr, "%s: cannot read\n", in.c_str());
      return 1;
    }
    std::stringstream text;
    text << file.rdbuf();
    try {
      std::vector<std::uint8_t> bytes =
          ravelko::she::writeSkin(ravelko::make_skins::skinFromDescription(text.str()));
      // What the library would refuse must never be written.
      ravelko::she::Skin check;
      // The check must come before the output is opened, because opening with trunc would already
      // empty an existing .she.
      if (ravelko::she::readSkin(bytes.data(), bytes.size(), check) != SKINH_OK) {
        std::fprintf(stderr, "%s: makes a skin the reader refuses\n", in.c_str());
        return 1;
      }
      std::ofstream output(out, std::ios::binary | std::ios::trunc);
      output.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
      // The stream's failed state covers both the open and the write, so this one test reports
      // either.
      if (!output) {
        std::fprintf(stderr, "%s: cannot write\n", out.c_str());
        return 1;
      }
    } catch (const std::exception& e) {
      // Description errors arrive here already prefixed with their line number; this adds the file
      // name in front.
      std::fprintf(stderr, "%s: %s\n", in.c_str(), e.what());
      return 1;
    }
  }
  return 0;
}
